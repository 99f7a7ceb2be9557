#include "platform/macos/orvex_application_delegate.h"

#include "core/os/main_loop.h"
#include "core/variant/variant.h"
#include "platform/host/notifier.h"
#include "platform/host/url.h"
#include "platform/host/workspace.h"
#include "core/input/input.h"
#include "platform/host/event.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/os_macos.h"
#include "platform/macos/macos_callback.h"

static const char *const THEME_CHANGED = "AppleInterfaceThemeChangedNotification";
static const char *const COLOR_PREFERENCES_CHANGED = "AppleColorPreferencesChangedNotification";

OrvexApplicationDelegate::OrvexApplicationDelegate(OS_MacOS_NSApp *p_os) :
		os_mac(p_os) {
	host::Workspace &workspace = host::Workspace::shared();
	// The observation's token is this object, private to the delegate.
	workspace.add_voice_over_observer(this, [this](bool p_old, bool p_new) {
		voice_over = host::Workspace::shared().get_accessibility().voice_over;
	});
	host::Notifier::workspace().add_observer(this, host::ACCESSIBILITY_DISPLAY_OPTIONS_NOTIFICATION, [this]() { _read_display_options(); });
	_read_display_options();
	voice_over = workspace.get_accessibility().voice_over;
	host::Notifier::distributed().add_observer(this, THEME_CHANGED, [this]() { system_theme_changed(); });
	host::Notifier::distributed().add_observer(this, COLOR_PREFERENCES_CHANGED, [this]() { system_theme_changed(); });
}

OrvexApplicationDelegate::~OrvexApplicationDelegate() {
	host::Notifier::distributed().remove_observer(this, THEME_CHANGED);
	host::Notifier::distributed().remove_observer(this, COLOR_PREFERENCES_CHANGED);
	host::Workspace::shared().remove_voice_over_observer(this);
	host::Notifier::workspace().remove_observer(this, host::ACCESSIBILITY_DISPLAY_OPTIONS_NOTIFICATION);
}

void OrvexApplicationDelegate::_read_display_options() {
	const host::Workspace::Accessibility settings = host::Workspace::shared().get_accessibility();
	high_contrast = settings.increase_contrast;
	reduce_motion = settings.reduce_motion;
	reduce_transparency = settings.reduce_transparency;
}

void OrvexApplicationDelegate::system_theme_changed() {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds) {
		ds->emit_system_theme_changed();
	}
}

void OrvexApplicationDelegate::application_did_finish_launching() {
	os_mac->start_main();
}

host::ApplicationDelegate::TerminateReply OrvexApplicationDelegate::application_should_terminate() {
	if (os_mac->is_terminating()) {
		return TERMINATE_NOW;
	}
	// The engine decides: the main window gets a close request, which the
	// game may honour by quitting.
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds && ds->has_window(DisplayServer::MAIN_WINDOW_ID)) {
		ds->send_window_event(ds->get_window(DisplayServer::MAIN_WINDOW_ID), DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	}
	return TERMINATE_CANCEL;
}

void OrvexApplicationDelegate::application_will_terminate() {
	os_mac->cleanup();
	host::exit_process(os_mac->get_exit_code());
}

void OrvexApplicationDelegate::application_did_become_active() {
	if (MainLoop *main_loop = os_mac->get_main_loop()) {
		main_loop->notification(MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
	}
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds == nullptr || Input::get_singleton() == nullptr) {
		return;
	}
	// Modifiers pressed while another application was active reach the
	// engine as pressed now. Shift, Control, Option or Command:
	const uint32_t flags = (uint32_t)host::event_state::modifier_flags();
	if ((flags & 0x1E0000) == 0) {
		return;
	}
	// Command, right Command, Shift, right Shift, Option, right Option,
	// Control, right Control.
	static const uint32_t modifier_codes[] = { 55, 54, 56, 60, 58, 61, 59, 62 };
	for (uint32_t code : modifier_codes) {
		if (!host::event_state::key_state((int)code)) {
			continue;
		}
		Ref<InputEventKey> k;
		k.instantiate();
		k->set_window_id(ds->get_keyboard_focus_window());
		k->set_echo(false);
		k->set_pressed(true);
		DisplayServerMacOS::apply_modifier_state(flags, k.ptr());
		k->set_keycode(KeyboardMapMacOS::key_for_code_in_layout(code, flags, false));
		k->set_physical_keycode(KeyboardMapMacOS::physical_key_for_code(code));
		k->set_key_label(KeyboardMapMacOS::key_for_code_in_layout(code, flags, true));
		k->set_location(KeyboardMapMacOS::location_for_code(code));
		Input::get_singleton()->parse_input_event(k);
	}
}

void OrvexApplicationDelegate::application_did_resign_active() {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds) {
		ds->handle_popup_click(true);
	}
	if (MainLoop *main_loop = os_mac->get_main_loop()) {
		main_loop->notification(MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
	}
}

void OrvexApplicationDelegate::show_about() {
	if (MainLoop *main_loop = os_mac->get_main_loop()) {
		main_loop->notification(MainLoop::NOTIFICATION_WM_ABOUT);
	}
}

void OrvexApplicationDelegate::_open_arguments(const List<String> &p_args) {
	if (p_args.is_empty()) {
		return;
	}
	if (os_mac->get_main_loop()) {
		// Each path or URL is one element of the new instance's argument
		// vector; no shell ever reads them.
		os_mac->create_instance(p_args);
	} else if (os_mac->get_argc() == 0) {
		os_mac->set_cmdline_platform_args(p_args);
	}
}

void OrvexApplicationDelegate::application_open_urls(const std::vector<std::string> &p_urls) {
	List<String> args;
	for (const std::string &url : p_urls) {
		if (host::url::is_file_url(url)) {
			args.push_back(String::utf8(host::url::path(url).c_str()));
		} else {
			args.push_back(vformat("--uri=\"%s\"", String::utf8(url.c_str())));
		}
	}
	_open_arguments(args);
}

void OrvexApplicationDelegate::application_open_files(const std::vector<std::string> &p_files) {
	List<String> args;
	for (const std::string &file : p_files) {
		args.push_back(String::utf8(host::url::path(file).c_str()));
	}
	_open_arguments(args);
}

void OrvexApplicationDelegate::global_menu_callback(host::MenuItem *p_sender) {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds) {
		ds->menu_callback(p_sender);
	}
}

void OrvexApplicationDelegate::perform_action(const std::string &p_action, host::MenuItem *p_sender) {
	if (p_action == "globalMenuCallback:") {
		global_menu_callback(p_sender);
	}
}

void OrvexApplicationDelegate::search_for_items(const std::string &p_search, int p_limit, const std::function<void(const std::vector<std::vector<std::string>> &)> &p_handler) {
	std::vector<std::vector<std::string>> found;
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds && ds->get_help_search_callback().is_valid()) {
		const Callable callback = ds->get_help_search_callback();
		const Variant search = String::utf8(p_search.c_str());
		const Variant limit = p_limit;
		const Variant *args[2] = { &search, &limit };
		Variant ret;
		MACOS_CALL_REPORTING(callback, args, 2, "help search callback", &ret);
		const Dictionary results = ret;
		for (const KeyValue<Variant, Variant> &E : results) {
			const String key = E.key;
			const String value = E.value;
			if (!key.is_empty() && !value.is_empty()) {
				const CharString key_utf8 = key.utf8();
				const CharString value_utf8 = value.utf8();
				found.push_back({ std::string(key_utf8.get_data()), std::string(value_utf8.get_data()) });
			}
		}
	}
	if (p_handler) {
		p_handler(found);
	}
}

std::vector<std::string> OrvexApplicationDelegate::localized_titles_for_item(const std::vector<std::string> &p_item) {
	if (p_item.size() < 2) {
		return {};
	}
	return { p_item[1] };
}

void OrvexApplicationDelegate::perform_action_for_item(const std::vector<std::string> &p_item) {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds && ds->get_help_action_callback().is_valid() && !p_item.empty()) {
		const Callable callback = ds->get_help_action_callback();
		const Variant key = String::utf8(p_item[0].c_str());
		const Variant *args[1] = { &key };
		MACOS_CALL_REPORTING(callback, args, 1, "help action callback", nullptr);
	}
}
