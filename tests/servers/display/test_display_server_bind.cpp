#include "servers/display/display_server.h"

#include "support/recording_display_server.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct ExpectedBinding {
	const char *name;
	int argument_count;
	std::vector<Variant> defaults;
};

// Every method that scripts can call on the display server, in the order of
// its areas, with its argument count and the defaults of its trailing
// arguments.
const std::vector<ExpectedBinding> &expected_bindings() {
	static const std::vector<ExpectedBinding> table = {
		{ "has_feature", 1, {} },
		{ "get_name", 0, {} },
		{ "help_set_search_callbacks", 2, {} },
		{ "global_menu_set_popup_callbacks", 3, {} },
		{ "global_menu_add_submenu_item", 4, { Variant(-1) } },
		{ "global_menu_add_item", 7, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_check_item", 7, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_radio_check_item", 7, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_icon_item", 8, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_icon_check_item", 8, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_icon_radio_check_item", 8, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_multistate_item", 9, { Variant(Callable()), Variant(Callable()), Variant(), Variant(0), Variant(-1) } },
		{ "global_menu_add_separator", 2, { Variant(-1) } },
		{ "global_menu_get_item_index_from_text", 2, {} },
		{ "global_menu_get_item_index_from_tag", 2, {} },
		{ "global_menu_is_item_checked", 2, {} },
		{ "global_menu_is_item_checkable", 2, {} },
		{ "global_menu_is_item_radio_checkable", 2, {} },
		{ "global_menu_is_item_disabled", 2, {} },
		{ "global_menu_is_item_hidden", 2, {} },
		{ "global_menu_get_item_callback", 2, {} },
		{ "global_menu_get_item_key_callback", 2, {} },
		{ "global_menu_get_item_tag", 2, {} },
		{ "global_menu_get_item_text", 2, {} },
		{ "global_menu_get_item_submenu", 2, {} },
		{ "global_menu_get_item_tooltip", 2, {} },
		{ "global_menu_get_item_accelerator", 2, {} },
		{ "global_menu_get_item_state", 2, {} },
		{ "global_menu_get_item_max_states", 2, {} },
		{ "global_menu_get_item_indentation_level", 2, {} },
		{ "global_menu_get_item_icon", 2, {} },
		{ "global_menu_set_item_checked", 3, {} },
		{ "global_menu_set_item_checkable", 3, {} },
		{ "global_menu_set_item_radio_checkable", 3, {} },
		{ "global_menu_set_item_disabled", 3, {} },
		{ "global_menu_set_item_hidden", 3, {} },
		{ "global_menu_set_item_callback", 3, {} },
		{ "global_menu_set_item_hover_callbacks", 3, {} },
		{ "global_menu_set_item_key_callback", 3, {} },
		{ "global_menu_set_item_tag", 3, {} },
		{ "global_menu_set_item_text", 3, {} },
		{ "global_menu_set_item_submenu", 3, {} },
		{ "global_menu_set_item_tooltip", 3, {} },
		{ "global_menu_set_item_accelerator", 3, {} },
		{ "global_menu_set_item_state", 3, {} },
		{ "global_menu_set_item_max_states", 3, {} },
		{ "global_menu_set_item_indentation_level", 3, {} },
		{ "global_menu_set_item_icon", 3, {} },
		{ "global_menu_get_item_count", 1, {} },
		{ "global_menu_remove_item", 2, {} },
		{ "global_menu_clear", 1, {} },
		{ "global_menu_get_system_menu_roots", 0, {} },
		{ "tts_is_speaking", 0, {} },
		{ "tts_is_paused", 0, {} },
		{ "tts_get_voices", 0, {} },
		{ "tts_get_voices_for_language", 1, {} },
		{ "tts_speak", 7, { Variant(50), Variant(1.0), Variant(1.0), Variant(0), Variant(false) } },
		{ "tts_pause", 0, {} },
		{ "tts_resume", 0, {} },
		{ "tts_stop", 0, {} },
		{ "tts_set_utterance_callback", 2, {} },
		{ "_tts_post_utterance_event", 3, {} },
		{ "is_dark_mode_supported", 0, {} },
		{ "is_dark_mode", 0, {} },
		{ "get_accent_color", 0, {} },
		{ "get_base_color", 0, {} },
		{ "set_system_theme_change_callback", 1, {} },
		{ "mouse_set_mode", 1, {} },
		{ "mouse_get_mode", 0, {} },
		{ "warp_mouse", 1, {} },
		{ "mouse_get_position", 0, {} },
		{ "mouse_get_button_state", 0, {} },
		{ "clipboard_set", 1, {} },
		{ "clipboard_set_primary", 1, {} },
		{ "clipboard_get", 0, {} },
		{ "clipboard_get_primary", 0, {} },
		{ "clipboard_get_image", 0, {} },
		{ "clipboard_has", 0, {} },
		{ "clipboard_has_image", 0, {} },
		{ "get_display_cutouts", 0, {} },
		{ "get_display_safe_area", 0, {} },
		{ "get_screen_count", 0, {} },
		{ "get_primary_screen", 0, {} },
		{ "get_keyboard_focus_screen", 0, {} },
		{ "get_screen_from_rect", 1, {} },
		{ "screen_get_position", 1, { Variant(-1) } },
		{ "screen_get_size", 1, { Variant(-1) } },
		{ "screen_get_usable_rect", 1, { Variant(-1) } },
		{ "screen_get_dpi", 1, { Variant(-1) } },
		{ "screen_get_scale", 1, { Variant(-1) } },
		{ "screen_get_refresh_rate", 1, { Variant(-1) } },
		{ "is_touchscreen_available", 0, {} },
		{ "screen_is_kept_on", 0, {} },
		{ "screen_get_max_scale", 0, {} },
		{ "screen_get_pixel", 1, {} },
		{ "screen_get_image", 1, { Variant(-1) } },
		{ "screen_get_image_rect", 1, {} },
		{ "screen_set_orientation", 2, { Variant(-1) } },
		{ "screen_get_orientation", 1, { Variant(-1) } },
		{ "screen_set_keep_on", 1, {} },
		{ "get_window_list", 0, {} },
		{ "get_window_at_screen_position", 1, {} },
		{ "window_get_native_handle", 2, { Variant(0) } },
		{ "window_get_active_popup", 0, {} },
		{ "window_set_popup_safe_rect", 2, {} },
		{ "window_get_popup_safe_rect", 1, {} },
		{ "window_set_title", 2, { Variant(0) } },
		{ "window_get_title_size", 2, { Variant(0) } },
		{ "window_set_mouse_passthrough", 2, { Variant(0) } },
		{ "window_get_current_screen", 1, { Variant(0) } },
		{ "window_set_current_screen", 2, { Variant(0) } },
		{ "window_get_position", 1, { Variant(0) } },
		{ "window_get_position_with_decorations", 1, { Variant(0) } },
		{ "window_get_size", 1, { Variant(0) } },
		{ "window_get_max_size", 1, { Variant(0) } },
		{ "window_get_min_size", 1, { Variant(0) } },
		{ "window_get_size_with_decorations", 1, { Variant(0) } },
		{ "window_set_position", 2, { Variant(0) } },
		{ "window_set_size", 2, { Variant(0) } },
		{ "window_set_max_size", 2, { Variant(0) } },
		{ "window_set_min_size", 2, { Variant(0) } },
		{ "window_set_window_buttons_offset", 2, { Variant(0) } },
		{ "window_set_ime_position", 2, { Variant(0) } },
		{ "window_set_rect_changed_callback", 2, { Variant(0) } },
		{ "window_set_window_event_callback", 2, { Variant(0) } },
		{ "window_set_input_event_callback", 2, { Variant(0) } },
		{ "window_set_input_text_callback", 2, { Variant(0) } },
		{ "window_set_drop_files_callback", 2, { Variant(0) } },
		{ "window_get_attached_instance_id", 1, { Variant(0) } },
		{ "window_get_mode", 1, { Variant(0) } },
		{ "window_set_mode", 2, { Variant(0) } },
		{ "window_set_flag", 3, { Variant(0) } },
		{ "window_get_flag", 2, { Variant(0) } },
		{ "window_get_safe_title_margins", 1, { Variant(0) } },
		{ "window_request_attention", 1, { Variant(0) } },
		{ "window_move_to_foreground", 1, { Variant(0) } },
		{ "window_start_drag", 1, { Variant(0) } },
		{ "window_is_focused", 1, { Variant(0) } },
		{ "window_can_draw", 1, { Variant(0) } },
		{ "window_is_maximize_allowed", 1, { Variant(0) } },
		{ "window_set_transient", 2, {} },
		{ "window_set_exclusive", 2, {} },
		{ "window_set_ime_active", 2, { Variant(0) } },
		{ "window_set_vsync_mode", 2, { Variant(0) } },
		{ "window_get_vsync_mode", 1, { Variant(0) } },
		{ "window_maximize_on_title_dbl_click", 0, {} },
		{ "window_minimize_on_title_dbl_click", 0, {} },
		{ "window_start_resize", 2, { Variant(0) } },
		{ "window_set_color", 1, {} },
		{ "accessibility_should_increase_contrast", 0, {} },
		{ "accessibility_should_reduce_animation", 0, {} },
		{ "accessibility_should_reduce_transparency", 0, {} },
		{ "accessibility_screen_reader_active", 0, {} },
		{ "accessibility_create_element", 2, {} },
		{ "accessibility_create_sub_element", 3, { Variant(-1) } },
		{ "accessibility_create_sub_text_edit_elements", 5, { Variant(-1), Variant(false) } },
		{ "accessibility_has_element", 1, {} },
		{ "accessibility_free_element", 1, {} },
		{ "accessibility_update_set_focus", 1, {} },
		{ "accessibility_element_set_meta", 2, {} },
		{ "accessibility_element_get_meta", 1, {} },
		{ "_accessibility_update_if_active", 1, {} },
		{ "accessibility_set_window_rect", 3, {} },
		{ "accessibility_set_window_focused", 2, {} },
		{ "accessibility_get_window_root", 1, {} },
		{ "accessibility_update_set_role", 2, {} },
		{ "accessibility_update_set_name", 2, {} },
		{ "accessibility_update_set_extra_info", 2, {} },
		{ "accessibility_update_set_description", 2, {} },
		{ "accessibility_update_set_value", 2, {} },
		{ "accessibility_update_set_tooltip", 2, {} },
		{ "accessibility_update_set_classname", 2, {} },
		{ "accessibility_update_set_placeholder", 2, {} },
		{ "accessibility_update_set_language", 2, {} },
		{ "accessibility_update_set_shortcut", 2, {} },
		{ "accessibility_update_set_url", 2, {} },
		{ "accessibility_update_set_role_description", 2, {} },
		{ "accessibility_update_set_state_description", 2, {} },
		{ "accessibility_update_set_bounds", 2, {} },
		{ "accessibility_update_set_transform", 2, {} },
		{ "accessibility_update_add_child", 2, {} },
		{ "accessibility_update_add_related_controls", 2, {} },
		{ "accessibility_update_add_related_details", 2, {} },
		{ "accessibility_update_add_related_described_by", 2, {} },
		{ "accessibility_update_add_related_flow_to", 2, {} },
		{ "accessibility_update_add_related_labeled_by", 2, {} },
		{ "accessibility_update_add_related_radio_group", 2, {} },
		{ "accessibility_update_set_active_descendant", 2, {} },
		{ "accessibility_update_set_next_on_line", 2, {} },
		{ "accessibility_update_set_previous_on_line", 2, {} },
		{ "accessibility_update_set_member_of", 2, {} },
		{ "accessibility_update_set_in_page_link_target", 2, {} },
		{ "accessibility_update_set_error_message", 2, {} },
		{ "accessibility_update_set_live", 2, {} },
		{ "accessibility_update_add_action", 3, {} },
		{ "accessibility_update_add_custom_action", 3, {} },
		{ "accessibility_update_set_table_row_count", 2, {} },
		{ "accessibility_update_set_table_column_count", 2, {} },
		{ "accessibility_update_set_table_row_index", 2, {} },
		{ "accessibility_update_set_table_column_index", 2, {} },
		{ "accessibility_update_set_list_item_count", 2, {} },
		{ "accessibility_update_set_list_item_index", 2, {} },
		{ "accessibility_update_set_list_item_level", 2, {} },
		{ "accessibility_update_set_table_cell_position", 3, {} },
		{ "accessibility_update_set_table_cell_span", 3, {} },
		{ "accessibility_update_set_list_item_selected", 2, {} },
		{ "accessibility_update_set_list_item_expanded", 2, {} },
		{ "accessibility_update_set_checked", 2, {} },
		{ "accessibility_update_set_text_orientation", 2, {} },
		{ "accessibility_update_set_list_orientation", 2, {} },
		{ "accessibility_update_set_popup_type", 2, {} },
		{ "accessibility_update_set_num_value", 2, {} },
		{ "accessibility_update_set_num_step", 2, {} },
		{ "accessibility_update_set_num_jump", 2, {} },
		{ "accessibility_update_set_scroll_x", 2, {} },
		{ "accessibility_update_set_scroll_y", 2, {} },
		{ "accessibility_update_set_num_range", 3, {} },
		{ "accessibility_update_set_scroll_x_range", 3, {} },
		{ "accessibility_update_set_scroll_y_range", 3, {} },
		{ "accessibility_update_set_text_decorations", 4, {} },
		{ "accessibility_update_set_text_align", 2, {} },
		{ "accessibility_update_set_text_selection", 5, {} },
		{ "accessibility_update_set_flag", 3, {} },
		{ "accessibility_update_set_color_value", 2, {} },
		{ "accessibility_update_set_background_color", 2, {} },
		{ "accessibility_update_set_foreground_color", 2, {} },
		{ "ime_get_selection", 0, {} },
		{ "ime_get_text", 0, {} },
		{ "virtual_keyboard_show", 6, { Variant(Rect2()), Variant(0), Variant(-1), Variant(-1), Variant(-1) } },
		{ "virtual_keyboard_hide", 0, {} },
		{ "virtual_keyboard_get_height", 0, {} },
		{ "has_hardware_keyboard", 0, {} },
		{ "set_hardware_keyboard_connection_change_callback", 1, {} },
		{ "cursor_set_shape", 1, {} },
		{ "cursor_get_shape", 0, {} },
		{ "cursor_set_custom_image", 3, { Variant(0), Variant(Vector2()) } },
		{ "get_swap_cancel_ok", 0, {} },
		{ "enable_for_stealing_focus", 1, {} },
		{ "dialog_show", 4, {} },
		{ "dialog_input_text", 4, {} },
		{ "file_dialog_show", 8, { Variant(0) } },
		{ "file_dialog_with_options_show", 10, { Variant(0) } },
		{ "beep", 0, {} },
		{ "keyboard_get_layout_count", 0, {} },
		{ "keyboard_get_current_layout", 0, {} },
		{ "keyboard_set_current_layout", 1, {} },
		{ "keyboard_get_layout_language", 1, {} },
		{ "keyboard_get_layout_name", 1, {} },
		{ "keyboard_get_keycode_from_physical", 1, {} },
		{ "keyboard_get_label_from_physical", 1, {} },
		{ "show_emoji_and_symbol_picker", 0, {} },
		{ "color_picker", 1, {} },
		{ "process_events", 0, {} },
		{ "force_process_and_drop_events", 0, {} },
		{ "set_native_icon", 1, {} },
		{ "set_icon", 1, {} },
		{ "create_status_indicator", 3, {} },
		{ "status_indicator_set_icon", 2, {} },
		{ "status_indicator_set_tooltip", 2, {} },
		{ "status_indicator_set_menu", 2, {} },
		{ "status_indicator_set_callback", 2, {} },
		{ "status_indicator_get_rect", 1, {} },
		{ "delete_status_indicator", 1, {} },
		{ "tablet_get_driver_count", 0, {} },
		{ "tablet_get_driver_name", 1, {} },
		{ "tablet_get_current_driver", 0, {} },
		{ "tablet_set_current_driver", 1, {} },
		{ "is_window_transparency_available", 0, {} },
		{ "register_additional_output", 1, {} },
		{ "unregister_additional_output", 1, {} },
		{ "has_additional_outputs", 0, {} },
	};
	return table;
}

class DisplayServerBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingDisplayServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<DisplayServer>();
		server = memnew(RecordingDisplayServer);
	}
	void TearDown() override {
		memdelete(server);
	}
};

TEST_F(DisplayServerBindTest, EveryMethodHasItsNameArgumentsAndDefaults) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("DisplayServer", &methods, true);
	std::set<std::string> bound;
	for (const MethodInfo &info : methods) {
		bound.insert(to_std(info.name));
	}
	EXPECT_EQ(bound.size(), 271u);
	EXPECT_EQ(expected_bindings().size(), 271u);

	for (const ExpectedBinding &expected : expected_bindings()) {
		SCOPED_TRACE(expected.name);
		EXPECT_EQ(bound.count(expected.name), 1u);
		MethodBind *method = ClassDB::get_method("DisplayServer", expected.name);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_argument_count(), expected.argument_count);
		const Vector<Variant> &defaults = method->get_default_arguments();
		ASSERT_EQ(defaults.size(), (int64_t)expected.defaults.size());
		for (int64_t i = 0; i < defaults.size(); i++) {
			EXPECT_EQ(defaults[i].get_type(), expected.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(defaults[i], expected.defaults[i]) << "default " << i;
		}
	}
}

struct BoundRow {
	const char *operation;
	const char *script_name;
	std::vector<TableArg> params;
};

// The bound rows of the operation table, collected in the class's scope,
// where the table's type names resolve.
struct BoundRows : public DisplayServer {
	static std::vector<BoundRow> collect() {
		std::vector<BoundRow> rows;
#define BIND_ROW_NOBIND(...)
#define BIND_ROW_BIND(m_ret, m_name, m_const, m_params, m_script_name) \
	rows.push_back({ #m_name, #m_script_name, { OP_MAP_PARAMS(TEST_TABLE_ARG, m_params) } });
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(BIND_ROW_, m_bind, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
		return rows;
	}
};

// Each bound row of the operation table, called with its required arguments
// only, reaches its operation with the defaults filled in.
TEST_F(DisplayServerBindTest, EveryBoundOperationReceivesItsDefaults) {
	const std::vector<BoundRow> rows = BoundRows::collect();
	ASSERT_EQ(rows.size(), 268u);

	for (const BoundRow &row : rows) {
		SCOPED_TRACE(row.script_name);
		std::vector<Variant> required;
		for (const TableArg &param : row.params) {
			if (!param.has_default) {
				required.push_back(param.value);
			}
		}
		server->calls.clear();
		const BoundCallResult result = call_method("DisplayServer", server, row.script_name, required);
		ASSERT_EQ(result.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server->calls.size(), 1u);
		EXPECT_EQ(server->calls[0].name, row.operation);
		Array expected = array_of(required);
		for (const Variant &value : ClassDB::get_method("DisplayServer", row.script_name)->get_default_arguments()) {
			expected.push_back(value);
		}
		EXPECT_EQ(server->calls[0].args, expected);
	}
}

TEST_F(DisplayServerBindTest, CallsWithMissingArgumentsTakeDefaultsOrAreRefused) {
	// Without an argument, the main window and the screen of the main window.
	ASSERT_EQ(call_method("DisplayServer", server, "window_get_size", {}).error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(server->calls_of("window_get_size").back(), array_of({ 0 }));
	ASSERT_EQ(call_method("DisplayServer", server, "screen_get_size", {}).error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(server->calls_of("screen_get_size").back(), array_of({ -1 }));

	// window_set_transient needs both window ids.
	server->calls.clear();
	const BoundCallResult refused = call_method("DisplayServer", server, "window_set_transient", { 1 });
	EXPECT_EQ(refused.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_TRUE(server->calls.empty());

	// The speech defaults: volume 50, pitch and rate 1, id 0, no interrupt.
	call_method("DisplayServer", server, "tts_speak", { "hello", "voice" });
	EXPECT_EQ(server->calls_of("tts_speak").back(), array_of({ "hello", "voice", 50, 1.0, 1.0, 0, false }));

	// The value 17 names no feature but still reaches the operation.
	call_method("DisplayServer", server, "has_feature", { 17 });
	EXPECT_EQ(server->calls_of("has_feature").back(), array_of({ 17 }));
}

TEST_F(DisplayServerBindTest, OlderSignaturesReachTheCurrentOperations) {
	MethodBind *current = ClassDB::get_method("DisplayServer", "file_dialog_show");
	ASSERT_NE(current, nullptr);
	EXPECT_EQ(current->get_argument_count(), 8);

	struct Compat {
		const char *name;
		std::vector<Variant> args;
		std::vector<Variant> expected;
	};
	const Compat cases[] = {
		{ "file_dialog_show", { "t", "dir", "f", true, 4, PackedStringArray(), Callable() }, { "t", "dir", "f", true, 4, PackedStringArray(), Callable(), 0 } },
		{ "file_dialog_with_options_show", { "t", "dir", "root", "f", false, 1, PackedStringArray(), Array(), Callable() }, { "t", "dir", "root", "f", false, 1, PackedStringArray(), Array(), Callable(), 0 } },
		{ "accessibility_create_sub_text_edit_elements", { RID(), RID(), 2.5 }, { RID(), RID(), 2.5, -1, false } },
	};
	for (const Compat &compat : cases) {
		SCOPED_TRACE(compat.name);
		// Found by name and the hash of the older signature only.
		const int older_count = compat.name == std::string("accessibility_create_sub_text_edit_elements") ? 4 : (int)compat.args.size();
		MethodBind *older = nullptr;
		ClassDB::ClassRecord *record = ClassDB::classes.getptr("DisplayServer");
		ASSERT_NE(record, nullptr);
		const LocalVector<MethodBind *> *variants = record->compat_method_map.getptr(compat.name);
		ASSERT_NE(variants, nullptr);
		for (MethodBind *candidate : *variants) {
			if (candidate->get_argument_count() == older_count) {
				older = candidate;
			}
		}
		ASSERT_NE(older, nullptr);
		bool exists = false;
		EXPECT_EQ(ClassDB::get_method_with_compatibility("DisplayServer", compat.name, older->get_hash(), &exists), older);
		EXPECT_EQ(ClassDB::get_method("DisplayServer", compat.name)->get_argument_count(), older_count + 1);

		std::vector<const Variant *> pointers;
		for (const Variant &arg : compat.args) {
			pointers.push_back(&arg);
		}
		server->calls.clear();
		Callable::CallError error;
		older->call(server, pointers.data(), (int)pointers.size(), error);
		ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server->calls.size(), 1u);
		EXPECT_EQ(server->calls[0].args, array_of(compat.expected));
	}
}

TEST_F(DisplayServerBindTest, ConstantsAndEnumerations) {
	List<String> constants;
	ClassDB::get_integer_constant_list("DisplayServer", &constants, true);
	EXPECT_EQ(constants.size(), 231);

	// Enumeration sizes as scripts see them; no maximum except where named.
	const std::pair<const char *, int> enums[] = {
		{ "Feature", 34 }, { "AccessibilityRole", 46 }, { "AccessibilityPopupType", 4 }, { "AccessibilityFlags", 10 },
		{ "AccessibilityAction", 23 }, { "AccessibilityLiveMode", 3 }, { "AccessibilityScrollUnit", 2 },
		{ "AccessibilityScrollHint", 6 }, { "MouseMode", 6 }, { "ScreenOrientation", 7 }, { "VirtualKeyboardType", 8 },
		{ "CursorShape", 18 }, { "FileDialogMode", 5 }, { "WindowMode", 5 }, { "WindowFlags", 14 }, { "WindowEvent", 9 },
		{ "WindowResizeEdge", 9 }, { "VSyncMode", 4 }, { "HandleType", 6 }, { "TTSUtteranceEvent", 4 },
	};
	int enumerated = 0;
	for (const auto &[name, count] : enums) {
		SCOPED_TRACE(name);
		List<StringName> members;
		ClassDB::get_enum_constants("DisplayServer", name, &members, true);
		EXPECT_EQ(members.size(), count);
		EXPECT_FALSE(ClassDB::is_enum_bitfield("DisplayServer", name, true));
		enumerated += count;
	}
	EXPECT_EQ(enumerated + 8, 231);

	const std::pair<const char *, int64_t> values[] = {
		{ "FEATURE_SWAP_BUFFERS", 16 }, { "FEATURE_CLIPBOARD_PRIMARY", 18 }, { "FEATURE_ACCESSIBILITY_SCREEN_READER", 34 },
		{ "SCREEN_WITH_MOUSE_FOCUS", -4 }, { "SCREEN_WITH_KEYBOARD_FOCUS", -3 }, { "SCREEN_PRIMARY", -2 },
		{ "SCREEN_OF_MAIN_WINDOW", -1 }, { "INVALID_SCREEN", -1 }, { "MAIN_WINDOW_ID", 0 }, { "INVALID_WINDOW_ID", -1 },
		{ "INVALID_INDICATOR_ID", -1 }, { "CURSOR_MAX", 17 }, { "WINDOW_FLAG_MAX", 13 }, { "WINDOW_EDGE_MAX", 8 },
		{ "MOUSE_MODE_MAX", 5 }, { "ROLE_TOOLTIP", 45 }, { "ACTION_CUSTOM", 22 }, { "TTS_UTTERANCE_BOUNDARY", 3 },
		{ "EGL_CONFIG", 5 }, { "VSYNC_MAILBOX", 3 },
	};
	for (const auto &[name, value] : values) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("DisplayServer", name, &found), value) << name;
		EXPECT_TRUE(found) << name;
	}
	EXPECT_FALSE(ClassDB::has_integer_constant("DisplayServer", "TTS_UTTERANCE_MAX"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("DisplayServer", "MAIN_WINDOW_ID"), StringName());

	// The argument of has_feature names its enumeration with a point.
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("DisplayServer", "has_feature", &info));
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(to_std(info.arguments[0].class_name), "DisplayServer.Feature");

	// A second initialisation registers nothing twice.
	DisplayServer::initialize_class();
	List<MethodInfo> methods;
	ClassDB::get_method_list("DisplayServer", &methods, true);
	EXPECT_EQ(methods.size(), 271);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
