#include "platform/macos/display_server_macos_base.h"

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"
#include "platform/host/appearance.h"
#include "platform/host/application.h"
#include "platform/host/image.h"
#include "platform/host/input_sources.h"
#include "platform/host/notifier.h"
#include "platform/host/pasteboard.h"
#include "platform/host/system_info.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/tts_macos.h"
#include "platform/macos/macos_callback.h"

#include <string>
#include <vector>

namespace {

std::string base_to_std(const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return std::string(utf8.get_data(), utf8.length());
}

String base_from_std(const std::string &p_text) {
	return String::utf8(p_text.c_str(), p_text.size());
}

const std::vector<std::string> &base_image_types() {
	static const std::vector<std::string> types = { host::Pasteboard::TYPE_TIFF, host::Pasteboard::TYPE_PNG };
	return types;
}

// The system colour under the application's appearance, or else outside any
// appearance the fallback colour; transparent black when neither exists.
Color base_system_color(host::appearance::SystemColor p_color, host::appearance::SystemColor p_fallback) {
	host::RGBAColor value;
	bool found = false;
	host::appearance::perform_as_current_drawing_appearance(host::appearance::effective(), [&]() {
		found = host::appearance::system_color(p_color, value);
	});
	if (!found) {
		found = host::appearance::system_color(p_fallback, value);
	}
	if (!found) {
		return Color(0, 0, 0, 0);
	}
	return Color((float)value.red, (float)value.green, (float)value.blue, (float)value.alpha);
}

// Selects the first enabled source of the type with the name.
void base_select_source_named(host::InputSource::Type p_type, const std::string &p_name) {
	for (const host::InputSource &source : host::input_sources::list(p_type)) {
		if (source.localized_name == p_name) {
			host::input_sources::select(source.id);
			break;
		}
	}
}

} // namespace

void DisplayServerMacOSBase::refresh_keyboard_layouts() {
	kbd_layouts.clear();
	current_layout_index = 0;

	host::InputSource current;
	const bool has_current = host::input_sources::current(current);

	// Input modes first, then plain layouts; the last entry that carries the
	// current source's name is the current one.
	const host::InputSource::Type types[2] = { host::InputSource::TYPE_KEYBOARD_INPUT_MODE, host::InputSource::TYPE_KEYBOARD_LAYOUT };
	for (host::InputSource::Type type : types) {
		for (const host::InputSource &source : host::input_sources::list(type)) {
			KeyboardLayoutEntry entry;
			entry.name = base_from_std(source.localized_name);
			// A source without languages gets an empty language.
			if (!source.languages.empty()) {
				entry.language = base_from_std(source.languages.front());
			}
			kbd_layouts.push_back(entry);
			if (has_current && source.localized_name == current.localized_name) {
				current_layout_index = kbd_layouts.size() - 1;
			}
		}
	}

	layouts_dirty = false;
}

void DisplayServerMacOSBase::ensure_tts() {
	tts = TTS_MacOS::create();
}

void DisplayServerMacOSBase::on_selected_input_source_changed() {
	DisplayServerMacOSBase *ds = Object::cast_to<DisplayServerMacOSBase>(DisplayServer::get_singleton());
	if (ds) {
		ds->layouts_dirty = true;
	}
}

/* text to speech */

bool DisplayServerMacOSBase::tts_is_speaking() const {
	if (!tts) {
		const_cast<DisplayServerMacOSBase *>(this)->ensure_tts();
	}
	ERR_FAIL_NULL_V(tts, false);
	return tts->is_speaking();
}

bool DisplayServerMacOSBase::tts_is_paused() const {
	if (!tts) {
		const_cast<DisplayServerMacOSBase *>(this)->ensure_tts();
	}
	ERR_FAIL_NULL_V(tts, false);
	return tts->is_paused();
}

TypedArray<Dictionary> DisplayServerMacOSBase::tts_get_voices() const {
	if (!tts) {
		const_cast<DisplayServerMacOSBase *>(this)->ensure_tts();
	}
	ERR_FAIL_NULL_V(tts, TypedArray<Dictionary>());
	return TypedArray<Dictionary>(tts->get_voices());
}

void DisplayServerMacOSBase::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	if (!tts) {
		ensure_tts();
	}
	ERR_FAIL_NULL(tts);
	tts->speak(p_text, p_voice, p_volume, p_pitch, p_rate, p_utterance_id, p_interrupt);
}

void DisplayServerMacOSBase::tts_pause() {
	if (!tts) {
		ensure_tts();
	}
	ERR_FAIL_NULL(tts);
	tts->pause_speaking();
}

void DisplayServerMacOSBase::tts_resume() {
	if (!tts) {
		ensure_tts();
	}
	ERR_FAIL_NULL(tts);
	tts->resume_speaking();
}

void DisplayServerMacOSBase::tts_stop() {
	if (!tts) {
		ensure_tts();
	}
	ERR_FAIL_NULL(tts);
	tts->stop_speaking();
}

/* theme */

bool DisplayServerMacOSBase::is_dark_mode_supported() const {
	return true;
}

bool DisplayServerMacOSBase::is_dark_mode() const {
	std::string style;
	if (!host::system_info::defaults_get_string("AppleInterfaceStyle", style)) {
		return false;
	}
	return style == "Dark";
}

Color DisplayServerMacOSBase::get_accent_color() const {
	return base_system_color(host::appearance::COLOR_CONTROL_ACCENT, host::appearance::COLOR_CONTROL_ACCENT);
}

Color DisplayServerMacOSBase::get_base_color() const {
	return base_system_color(host::appearance::COLOR_WINDOW_BACKGROUND, host::appearance::COLOR_CONTROL);
}

void DisplayServerMacOSBase::set_system_theme_change_callback(const Callable &p_callable) {
	theme_change_callback = p_callable;
}

void DisplayServerMacOSBase::emit_system_theme_changed() {
	if (!theme_change_callback.is_valid()) {
		return;
	}
	MACOS_CALL_REPORTING(theme_change_callback, nullptr, 0, "system theme changed callback", nullptr);
}

/* clipboard */

void DisplayServerMacOSBase::clipboard_set(const String &p_text) {
	MutexLock lock(display_server_lock);
	host::Pasteboard &pasteboard = host::Pasteboard::general();
	pasteboard.clear_contents();
	pasteboard.write_strings({ base_to_std(p_text) });
}

String DisplayServerMacOSBase::clipboard_get() const {
	MutexLock lock(display_server_lock);
	const host::Pasteboard &pasteboard = host::Pasteboard::general();
	if (!pasteboard.can_read_strings()) {
		return String();
	}
	std::vector<std::string> strings;
	if (!pasteboard.read_strings(strings) || strings.empty()) {
		return String();
	}
	return base_from_std(strings.front());
}

Ref<Image> DisplayServerMacOSBase::clipboard_get_image() const {
	Ref<Image> image;
	const host::Pasteboard &pasteboard = host::Pasteboard::general();
	const std::string type = pasteboard.available_type(base_image_types());
	if (type.empty()) {
		return image;
	}
	std::vector<uint8_t> data;
	if (!pasteboard.data_for_type(type, data)) {
		return image;
	}
	std::vector<uint8_t> png;
	if (std::shared_ptr<host::BitmapRep> rep = host::BitmapRep::from_data(data)) {
		png = rep->png_representation();
	}
	// Data that does not decode gives an empty image.
	image.instantiate();
	if (!png.empty()) {
		PNGDriverCommon::png_to_image(png.data(), png.size(), false, image);
	}
	return image;
}

bool DisplayServerMacOSBase::clipboard_has() const {
	return host::Pasteboard::general().can_read_strings();
}

bool DisplayServerMacOSBase::clipboard_has_image() const {
	return !host::Pasteboard::general().available_type(base_image_types()).empty();
}

/* keyboard layouts */

int DisplayServerMacOSBase::keyboard_get_layout_count() const {
	if (layouts_dirty) {
		const_cast<DisplayServerMacOSBase *>(this)->refresh_keyboard_layouts();
	}
	return kbd_layouts.size();
}

int DisplayServerMacOSBase::keyboard_get_current_layout() const {
	if (layouts_dirty) {
		const_cast<DisplayServerMacOSBase *>(this)->refresh_keyboard_layouts();
	}
	return current_layout_index;
}

void DisplayServerMacOSBase::keyboard_set_current_layout(int p_index) {
	if (layouts_dirty) {
		refresh_keyboard_layouts();
	}
	ERR_FAIL_INDEX(p_index, kbd_layouts.size());

	// Layouts are searched before input modes; both searches run.
	const std::string name = base_to_std(kbd_layouts[p_index].name);
	base_select_source_named(host::InputSource::TYPE_KEYBOARD_LAYOUT, name);
	base_select_source_named(host::InputSource::TYPE_KEYBOARD_INPUT_MODE, name);
}

String DisplayServerMacOSBase::keyboard_get_layout_language(int p_index) const {
	if (layouts_dirty) {
		const_cast<DisplayServerMacOSBase *>(this)->refresh_keyboard_layouts();
	}
	ERR_FAIL_INDEX_V(p_index, kbd_layouts.size(), "");
	return kbd_layouts[p_index].language;
}

String DisplayServerMacOSBase::keyboard_get_layout_name(int p_index) const {
	if (layouts_dirty) {
		const_cast<DisplayServerMacOSBase *>(this)->refresh_keyboard_layouts();
	}
	ERR_FAIL_INDEX_V(p_index, kbd_layouts.size(), "");
	return kbd_layouts[p_index].name;
}

namespace {

// Translates the key's code bits through the current layout and puts the
// modifier bits back; NONE and PAUSE (without modifiers) stay as they are.
Key base_translate_physical(Key p_keycode, bool p_label) {
	if (p_keycode == Key::PAUSE || p_keycode == Key::NONE) {
		return p_keycode;
	}
	const KeyModifierMask modifiers = KeyModifierMask((uint32_t)p_keycode & (uint32_t)KeyModifierMask::MODIFIER_MASK);
	const Key code = p_keycode & KeyModifierMask::CODE_MASK;
	const uint32_t macos_code = KeyboardMapMacOS::code_for_physical_key(code);
	return KeyboardMapMacOS::key_for_code_in_layout(macos_code, 0, p_label) | modifiers;
}

} // namespace

Key DisplayServerMacOSBase::keyboard_get_keycode_from_physical(Key p_keycode) const {
	return base_translate_physical(p_keycode, false);
}

Key DisplayServerMacOSBase::keyboard_get_label_from_physical(Key p_keycode) const {
	return base_translate_physical(p_keycode, true);
}

void DisplayServerMacOSBase::show_emoji_and_symbol_picker() const {
	if (host::Application *app = host::Application::shared()) {
		app->order_front_character_palette();
	}
}

DisplayServerMacOSBase::DisplayServerMacOSBase() {
	KeyboardMapMacOS::build_tables();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && bool(settings->get_setting_with_override("audio/general/text_to_speech"))) {
		tts = TTS_MacOS::create();
	}

	host::Notifier::distributed().add_observer(this, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED, &DisplayServerMacOSBase::on_selected_input_source_changed);
}

DisplayServerMacOSBase::~DisplayServerMacOSBase() {
	host::Notifier::distributed().remove_observer(this, host::SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
	theme_change_callback = Callable();
	kbd_layouts.clear();
	tts.reset();
}
