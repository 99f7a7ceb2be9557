#include "platform/macos/display_server_macos_base.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOSBase::refresh_keyboard_layouts() {
}

void DisplayServerMacOSBase::ensure_tts() {
}

void DisplayServerMacOSBase::on_selected_input_source_changed() {
}

bool DisplayServerMacOSBase::tts_is_speaking() const {
	return false;
}

bool DisplayServerMacOSBase::tts_is_paused() const {
	return false;
}

TypedArray<Dictionary> DisplayServerMacOSBase::tts_get_voices() const {
	return TypedArray<Dictionary>();
}

void DisplayServerMacOSBase::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
}

void DisplayServerMacOSBase::tts_pause() {
}

void DisplayServerMacOSBase::tts_resume() {
}

void DisplayServerMacOSBase::tts_stop() {
}

bool DisplayServerMacOSBase::is_dark_mode_supported() const {
	return true;
}

bool DisplayServerMacOSBase::is_dark_mode() const {
	return false;
}

Color DisplayServerMacOSBase::get_accent_color() const {
	return Color(0, 0, 0, 0);
}

Color DisplayServerMacOSBase::get_base_color() const {
	return Color(0, 0, 0, 0);
}

void DisplayServerMacOSBase::set_system_theme_change_callback(const Callable &p_callable) {
	theme_change_callback = p_callable;
}

void DisplayServerMacOSBase::emit_system_theme_changed() {
}

void DisplayServerMacOSBase::clipboard_set(const String &p_text) {
}

String DisplayServerMacOSBase::clipboard_get() const {
	return String();
}

Ref<Image> DisplayServerMacOSBase::clipboard_get_image() const {
	return Ref<Image>();
}

bool DisplayServerMacOSBase::clipboard_has() const {
	return false;
}

bool DisplayServerMacOSBase::clipboard_has_image() const {
	return false;
}

int DisplayServerMacOSBase::keyboard_get_layout_count() const {
	return 0;
}

int DisplayServerMacOSBase::keyboard_get_current_layout() const {
	return 0;
}

void DisplayServerMacOSBase::keyboard_set_current_layout(int p_index) {
}

String DisplayServerMacOSBase::keyboard_get_layout_language(int p_index) const {
	return String();
}

String DisplayServerMacOSBase::keyboard_get_layout_name(int p_index) const {
	return String();
}

Key DisplayServerMacOSBase::keyboard_get_keycode_from_physical(Key p_keycode) const {
	return p_keycode;
}

Key DisplayServerMacOSBase::keyboard_get_label_from_physical(Key p_keycode) const {
	return p_keycode;
}

void DisplayServerMacOSBase::show_emoji_and_symbol_picker() const {
}

DisplayServerMacOSBase::DisplayServerMacOSBase() {
}

DisplayServerMacOSBase::~DisplayServerMacOSBase() {
}
