#include "platform/macos/display_server_macos.h"

#include "core/object/callable_method_pointer.h"
#include "core/os/os.h"
#include "core/variant/typed_array.h"
#include "platform/host/alert.h"
#include "platform/host/dialogs.h"
#include "platform/host/system_info.h"
#include "platform/macos/orvex_open_save_delegate.h"
#include "platform/macos/orvex_window.h"
#include "platform/macos/macos_callback.h"

#include <string>
#include <vector>

namespace {

const char *const dialogs_bookmarks_key = "sec_bookmarks";

// The exclusive bound of the file dialog modes.
constexpr int FILE_DIALOG_MODE_SAVE_MAX = 5;

std::string dialogs_utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Whether a stored bookmark resolves, fresh, to the path.
bool dialogs_bookmark_matches(const std::vector<uint8_t> &p_data, const std::string &p_path) {
	std::string resolved;
	bool stale = false;
	if (host::system_info::bookmark_resolve(p_data, resolved, stale) != 0 || stale) {
		return false;
	}
	return resolved == p_path;
}

bool dialogs_has_bookmark(const std::vector<std::vector<uint8_t>> &p_bookmarks, const std::string &p_path) {
	for (const std::vector<uint8_t> &data : p_bookmarks) {
		if (dialogs_bookmark_matches(data, p_path)) {
			return true;
		}
	}
	return false;
}

// Remembers the chosen locations of a confirmed panel so that later runs
// regain access to them. A missing array counts as an empty one.
void dialogs_update_bookmarks(const host::SavePanel &p_panel) {
	std::vector<std::vector<uint8_t>> stored;
	host::system_info::defaults_get_data_array(dialogs_bookmarks_key, stored);

	if (!p_panel.is_open_panel()) {
		// The folder that holds the saved file.
		const std::string &location = p_panel.directory_url;
		if (dialogs_has_bookmark(stored, location)) {
			return;
		}
		std::vector<uint8_t> data = host::system_info::bookmark_create(location);
		if (data.empty()) {
			return;
		}
		stored.push_back(data);
		host::system_info::defaults_set_data_array(dialogs_bookmarks_key, stored);
		return;
	}

	const host::OpenPanel &open_panel = static_cast<const host::OpenPanel &>(p_panel);
	std::vector<std::vector<uint8_t>> updated = stored;
	for (const std::string &location : open_panel.urls) {
		if (dialogs_has_bookmark(stored, location)) {
			continue;
		}
		std::vector<uint8_t> data = host::system_info::bookmark_create(location);
		if (!data.empty()) {
			updated.push_back(data);
		}
	}
	host::system_info::defaults_set_data_array(dialogs_bookmarks_key, updated);
}

} // namespace

Error DisplayServerMacOS::dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) {
	MutexLock lock(display_server_lock);

	host::Alert alert;
	for (const String &button : p_buttons) {
		alert.add_button(dialogs_utf8(button));
	}
	alert.message_text = dialogs_utf8(p_title);
	alert.informative_text = dialogs_utf8(p_description);
	alert.style = host::Alert::STYLE_INFORMATIONAL;

	const int button_pressed = alert.run_modal() - host::Alert::FIRST_BUTTON_RETURN;

	if (p_callback.is_valid()) {
		const Variant button = button_pressed;
		const Variant *args[1] = { &button };
		MACOS_CALL_REPORTING(p_callback, args, 1, "dialog callback", nullptr);
	}
	return OK;
}

Error DisplayServerMacOS::dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) {
	MutexLock lock(display_server_lock);

	host::Alert alert;
	std::shared_ptr<host::TextField> input = std::make_shared<host::TextField>();
	input->frame = host::Rect(0, 0, 250, 30);

	alert.add_button("OK");
	alert.message_text = dialogs_utf8(p_title);
	alert.informative_text = dialogs_utf8(p_description);
	alert.style = host::Alert::STYLE_INFORMATIONAL;

	input->string_value = dialogs_utf8(p_partial);
	alert.accessory_text_field = input;

	alert.run_modal();

	const String text = String::utf8(input->string_value.c_str());
	if (p_callback.is_valid()) {
		const Variant value = text;
		const Variant *args[1] = { &value };
		MACOS_CALL_REPORTING(p_callback, args, 1, "input dialog callback", nullptr);
	}
	return OK;
}

void DisplayServerMacOS::beep() const {
	host::beep();
}

Error DisplayServerMacOS::file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id) {
	return _file_dialog_with_options_show(p_title, p_current_directory, String(), p_filename, p_show_hidden, p_mode, p_filters, TypedArray<Dictionary>(), p_callback, false, p_window_id);
}

Error DisplayServerMacOS::file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id) {
	return _file_dialog_with_options_show(p_title, p_current_directory, p_root, p_filename, p_show_hidden, p_mode, p_filters, p_options, p_callback, true, p_window_id);
}

Error DisplayServerMacOS::_file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback, bool p_options_in_cb, WindowID p_window_id) {
	MutexLock lock(display_server_lock);

	ERR_FAIL_INDEX_V(int(p_mode), FILE_DIALOG_MODE_SAVE_MAX, FAILED);

	// Neither panel shows a title.
	std::shared_ptr<host::Window> parent;
	if (windows.has(p_window_id) && !windows[p_window_id].is_popup) {
		parent = windows[p_window_id].window_object;
	}

	std::shared_ptr<OrvexOpenSaveDelegate> delegate = std::make_shared<OrvexOpenSaveDelegate>();
	if (!p_root.is_empty()) {
		delegate->set_root_path(p_root);
	}

	const bool save = p_mode == FILE_DIALOG_MODE_SAVE_FILE;
	std::shared_ptr<host::SavePanel> panel;
	std::shared_ptr<host::OpenPanel> open_panel;
	if (save) {
		panel = host::SavePanel::save_panel();
	} else {
		open_panel = host::OpenPanel::open_panel();
		panel = open_panel;
	}

	panel->directory_url = dialogs_utf8(p_current_directory);
	delegate->make_accessory_view(panel, p_filters, p_options);
	panel->extension_hidden = true;
	panel->can_select_hidden_extension = true;
	panel->can_create_directories = true;
	if (open_panel) {
		open_panel->can_choose_files = p_mode != FILE_DIALOG_MODE_OPEN_DIR;
		open_panel->can_choose_directories = p_mode == FILE_DIALOG_MODE_OPEN_DIR || p_mode == FILE_DIALOG_MODE_OPEN_ANY;
	}
	panel->shows_hidden_files = p_show_hidden;
	panel->delegate = delegate;
	if (p_filename != "") {
		panel->name_field_string_value = dialogs_utf8(p_filename);
	}
	if (open_panel) {
		open_panel->allows_multiple_selection = p_mode == FILE_DIALOG_MODE_OPEN_FILES;
	}

	// The handler owns the panel, the delegate and a copy of the callback
	// until it has run.
	const Callable callback = p_callback;
	const WindowID prev_window_id = p_window_id;
	std::function<void(int)> handler = [panel, delegate, callback, prev_window_id, p_options_in_cb](int p_response) {
		PackedStringArray files;
		const bool confirmed = p_response == host::SavePanel::RESPONSE_OK;
		if (confirmed) {
			if (OS::get_singleton() && OS::get_singleton()->is_sandboxed()) {
				dialogs_update_bookmarks(*panel);
			}
			if (panel->is_open_panel()) {
				for (const std::string &url : static_cast<const host::OpenPanel &>(*panel).urls) {
					files.push_back(delegate->validate_filename(String::utf8(url.c_str())));
				}
			} else {
				files.push_back(delegate->validate_filename(String::utf8(panel->url.c_str())));
			}
		}
		if (callback.is_valid()) {
			const Variant status = confirmed;
			const Variant paths = files;
			const Variant index = delegate->get_index();
			const Variant selection = delegate->get_selection();
			const Variant *args[4] = { &status, &paths, &index, &selection };
			const int argcount = p_options_in_cb ? 4 : 3;
			MACOS_CALL_REPORTING(callback, args, argcount, "file dialog callback", nullptr);
		}
		if (prev_window_id != INVALID_WINDOW_ID) {
			if (DisplayServer *ds = DisplayServer::get_singleton()) {
				callable_mp(ds, &DisplayServer::window_move_to_foreground).call_deferred(prev_window_id);
			}
		}
	};

	if (parent) {
		panel->begin_sheet(parent, handler);
	} else {
		panel->begin(handler);
	}
	return OK;
}
