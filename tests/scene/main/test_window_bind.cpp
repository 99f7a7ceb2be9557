// What scripts and scene files see of Window: its bound methods with their
// argument types, results and defaults, its properties and groups, signals,
// constants, enumerations and theme items, compared with tables of the
// published interface.

#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/theme/theme_db.h"
#include "support/bind_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window_bind_test {

using bind_table::Arg;
using bind_table::NONE;
using Row = bind_table::MethodRow;

constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type S = Variant::STRING;
constexpr Variant::Type SN = Variant::STRING_NAME;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type V2I = Variant::VECTOR2I;
constexpr Variant::Type R2I = Variant::RECT2I;
constexpr Variant::Type C = Variant::COLOR;
constexpr Variant::Type O = Variant::OBJECT;
constexpr Variant::Type PV2 = Variant::PACKED_VECTOR2_ARRAY;

const Arg MODE(I, "Window.Mode");
const Arg FLAG(I, "Window.Flags");
const Arg WIP(I, "Window.WindowInitialPosition");
const Arg CSM(I, "Window.ContentScaleMode");
const Arg CSA(I, "Window.ContentScaleAspect");
const Arg CSS(I, "Window.ContentScaleStretch");
const Arg LD(I, "Window.LayoutDirection");
const Arg EDGE(I, "DisplayServer.WindowResizeEdge");
const Arg NODE(O, "Node");
const Arg TEX(O, "Texture2D");
const Arg STYLE(O, "StyleBox");
const Arg FONT(O, "Font");
const Arg THEME(O, "Theme");

// Every bound method of the class, in registration order.
std::vector<Row> window_rows() {
	const Variant none_type = StringName();
	return {
		{ "set_title", { S }, NONE, false, {} },
		{ "get_title", {}, S, true, {} },
		{ "set_initial_position", { WIP }, NONE, false, {} },
		{ "get_initial_position", {}, I, true, {}, "Window.WindowInitialPosition" },
		{ "set_current_screen", { I }, NONE, false, {} },
		{ "get_current_screen", {}, I, true, {} },
		{ "set_position", { V2I }, NONE, false, {} },
		{ "get_position", {}, V2I, true, {} },
		{ "move_to_center", {}, NONE, false, {} },
		{ "set_size", { V2I }, NONE, false, {} },
		{ "get_size", {}, V2I, true, {} },
		{ "reset_size", {}, NONE, false, {} },
		{ "get_position_with_decorations", {}, V2I, true, {} },
		{ "get_size_with_decorations", {}, V2I, true, {} },
		{ "set_max_size", { V2I }, NONE, false, {} },
		{ "get_max_size", {}, V2I, true, {} },
		{ "set_min_size", { V2I }, NONE, false, {} },
		{ "get_min_size", {}, V2I, true, {} },
		{ "set_mode", { MODE }, NONE, false, {} },
		{ "get_mode", {}, I, true, {}, "Window.Mode" },
		{ "set_flag", { FLAG, B }, NONE, false, {} },
		{ "get_flag", { FLAG }, B, true, {} },
		{ "is_maximize_allowed", {}, B, true, {} },
		{ "request_attention", {}, NONE, false, {} },
		{ "move_to_foreground", {}, NONE, false, {} },
		{ "set_visible", { B }, NONE, false, {} },
		{ "is_visible", {}, B, true, {} },
		{ "hide", {}, NONE, false, {} },
		{ "show", {}, NONE, false, {} },
		{ "set_transient", { B }, NONE, false, {} },
		{ "is_transient", {}, B, true, {} },
		{ "set_transient_to_focused", { B }, NONE, false, {} },
		{ "is_transient_to_focused", {}, B, true, {} },
		{ "set_exclusive", { B }, NONE, false, {} },
		{ "is_exclusive", {}, B, true, {} },
		{ "set_unparent_when_invisible", { B }, NONE, false, {} },
		{ "can_draw", {}, B, true, {} },
		{ "has_focus", {}, B, true, {} },
		{ "grab_focus", {}, NONE, false, {} },
		{ "start_drag", {}, NONE, false, {} },
		{ "start_resize", { EDGE }, NONE, false, {} },
		{ "set_ime_active", { B }, NONE, false, {} },
		{ "set_ime_position", { V2I }, NONE, false, {} },
		{ "is_embedded", {}, B, true, {} },
		{ "get_contents_minimum_size", {}, V2, true, {} },
		{ "set_force_native", { B }, NONE, false, {} },
		{ "get_force_native", {}, B, true, {} },
		{ "set_content_scale_size", { V2I }, NONE, false, {} },
		{ "get_content_scale_size", {}, V2I, true, {} },
		{ "set_content_scale_mode", { CSM }, NONE, false, {} },
		{ "get_content_scale_mode", {}, I, true, {}, "Window.ContentScaleMode" },
		{ "set_content_scale_aspect", { CSA }, NONE, false, {} },
		{ "get_content_scale_aspect", {}, I, true, {}, "Window.ContentScaleAspect" },
		{ "set_content_scale_stretch", { CSS }, NONE, false, {} },
		{ "get_content_scale_stretch", {}, I, true, {}, "Window.ContentScaleStretch" },
		{ "set_nonclient_area", { R2I }, NONE, false, {} },
		{ "get_nonclient_area", {}, R2I, true, {} },
		{ "set_keep_title_visible", { B }, NONE, false, {} },
		{ "get_keep_title_visible", {}, B, true, {} },
		{ "set_content_scale_factor", { F }, NONE, false, {} },
		{ "get_content_scale_factor", {}, F, true, {} },
		{ "set_mouse_passthrough_polygon", { PV2 }, NONE, false, {} },
		{ "get_mouse_passthrough_polygon", {}, PV2, true, {} },
		{ "set_wrap_controls", { B }, NONE, false, {} },
		{ "is_wrapping_controls", {}, B, true, {} },
		{ "child_controls_changed", {}, NONE, false, {} },
		{ "set_theme", { THEME }, NONE, false, {} },
		{ "get_theme", {}, O, true, {}, "Theme" },
		{ "set_theme_type_variation", { SN }, NONE, false, {} },
		{ "get_theme_type_variation", {}, SN, true, {} },
		{ "begin_bulk_theme_override", {}, NONE, false, {} },
		{ "end_bulk_theme_override", {}, NONE, false, {} },
		{ "add_theme_icon_override", { SN, TEX }, NONE, false, {} },
		{ "add_theme_stylebox_override", { SN, STYLE }, NONE, false, {} },
		{ "add_theme_font_override", { SN, FONT }, NONE, false, {} },
		{ "add_theme_font_size_override", { SN, I }, NONE, false, {} },
		{ "add_theme_color_override", { SN, C }, NONE, false, {} },
		{ "add_theme_constant_override", { SN, I }, NONE, false, {} },
		{ "remove_theme_icon_override", { SN }, NONE, false, {} },
		{ "remove_theme_stylebox_override", { SN }, NONE, false, {} },
		{ "remove_theme_font_override", { SN }, NONE, false, {} },
		{ "remove_theme_font_size_override", { SN }, NONE, false, {} },
		{ "remove_theme_color_override", { SN }, NONE, false, {} },
		{ "remove_theme_constant_override", { SN }, NONE, false, {} },
		{ "get_theme_icon", { SN, SN }, O, true, { none_type }, "Texture2D" },
		{ "get_theme_stylebox", { SN, SN }, O, true, { none_type }, "StyleBox" },
		{ "get_theme_font", { SN, SN }, O, true, { none_type }, "Font" },
		{ "get_theme_font_size", { SN, SN }, I, true, { none_type } },
		{ "get_theme_color", { SN, SN }, C, true, { none_type } },
		{ "get_theme_constant", { SN, SN }, I, true, { none_type } },
		{ "has_theme_icon_override", { SN }, B, true, {} },
		{ "has_theme_stylebox_override", { SN }, B, true, {} },
		{ "has_theme_font_override", { SN }, B, true, {} },
		{ "has_theme_font_size_override", { SN }, B, true, {} },
		{ "has_theme_color_override", { SN }, B, true, {} },
		{ "has_theme_constant_override", { SN }, B, true, {} },
		{ "has_theme_icon", { SN, SN }, B, true, { none_type } },
		{ "has_theme_stylebox", { SN, SN }, B, true, { none_type } },
		{ "has_theme_font", { SN, SN }, B, true, { none_type } },
		{ "has_theme_font_size", { SN, SN }, B, true, { none_type } },
		{ "has_theme_color", { SN, SN }, B, true, { none_type } },
		{ "has_theme_constant", { SN, SN }, B, true, { none_type } },
		{ "get_theme_default_base_scale", {}, F, true, {} },
		{ "get_theme_default_font", {}, O, true, {}, "Font" },
		{ "get_theme_default_font_size", {}, I, true, {} },
		{ "get_window_id", {}, I, true, {} },
		{ "set_accessibility_name", { S }, NONE, false, {} },
		{ "get_accessibility_name", {}, S, true, {} },
		{ "set_accessibility_description", { S }, NONE, false, {} },
		{ "get_accessibility_description", {}, S, true, {} },
		{ "get_focused_window", {}, O, false, {}, "Window" },
		{ "set_layout_direction", { LD }, NONE, false, {} },
		{ "get_layout_direction", {}, I, true, {}, "Window.LayoutDirection" },
		{ "is_layout_rtl", {}, B, true, {} },
		{ "set_auto_translate", { B }, NONE, false, {} },
		{ "is_auto_translating", {}, B, true, {} },
		{ "set_use_font_oversampling", { B }, NONE, false, {} },
		{ "is_using_font_oversampling", {}, B, true, {} },
		{ "popup", { R2I }, NONE, false, { Rect2i() } },
		{ "popup_on_parent", { R2I }, NONE, false, {} },
		{ "popup_centered", { V2I }, NONE, false, { Vector2i() } },
		{ "popup_centered_ratio", { F }, NONE, false, { 0.8 } },
		{ "popup_centered_clamped", { V2I, F }, NONE, false, { Vector2i(), 0.75 } },
		{ "popup_exclusive", { NODE, R2I }, NONE, false, { Rect2i() } },
		{ "popup_exclusive_on_parent", { NODE, R2I }, NONE, false, {} },
		{ "popup_exclusive_centered", { NODE, V2I }, NONE, false, { Vector2i() } },
		{ "popup_exclusive_centered_ratio", { NODE, F }, NONE, false, { 0.8 } },
		{ "popup_exclusive_centered_clamped", { NODE, V2I, F }, NONE, false, { Vector2i(), 0.75 } },
	};
}

class WindowBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		Window::initialize_class();
	}
};

TEST_F(WindowBindTest, MethodsMatchTheTableInOrder) {
	const std::vector<Row> rows = window_rows();
	ASSERT_EQ(rows.size(), 128u);

	bind_table::expect_methods("Window", rows);
	EXPECT_TRUE(ClassDB::get_method("Window", "get_focused_window")->is_static());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(WindowBindTest, PropertiesAndGroupsInOrder) {
	using bind_table::PropertyRow;
	const uint32_t UD = PROPERTY_USAGE_DEFAULT;
	const uint32_t GROUP = PROPERTY_USAGE_GROUP;
	const PropertyHint NO = PROPERTY_HINT_NONE;
	const PropertyRow rows[] = {
		{ "mode", I, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", "set_mode", "get_mode" },
		{ "title", S, NO, "", "set_title", "get_title" },
		{ "initial_position", I, PROPERTY_HINT_ENUM, "Absolute,Center of Primary Screen,Center of Main Window Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus", "set_initial_position", "get_initial_position" },
		{ "position", V2I, NO, "suffix:px", "set_position", "get_position" },
		{ "size", V2I, NO, "suffix:px", "set_size", "get_size" },
		{ "current_screen", I, PROPERTY_HINT_RANGE, "0,64,1,or_greater", "set_current_screen", "get_current_screen" },
		{ "nonclient_area", R2I, NO, "", "set_nonclient_area", "get_nonclient_area" },
		{ "mouse_passthrough_polygon", PV2, NO, "", "set_mouse_passthrough_polygon", "get_mouse_passthrough_polygon" },
		{ "Flags", Variant::NIL, NO, "", "", "", GROUP },
		{ "visible", B, NO, "", "set_visible", "is_visible" },
		{ "wrap_controls", B, NO, "", "set_wrap_controls", "is_wrapping_controls" },
		{ "transient", B, NO, "", "set_transient", "is_transient" },
		{ "transient_to_focused", B, NO, "", "set_transient_to_focused", "is_transient_to_focused" },
		{ "exclusive", B, NO, "", "set_exclusive", "is_exclusive" },
		{ "unresizable", B, NO, "", "set_flag", "get_flag", UD, 0 },
		{ "borderless", B, NO, "", "set_flag", "get_flag", UD, 1 },
		{ "always_on_top", B, NO, "", "set_flag", "get_flag", UD, 2 },
		{ "transparent", B, NO, "", "set_flag", "get_flag", UD, 3 },
		{ "unfocusable", B, NO, "", "set_flag", "get_flag", UD, 4 },
		{ "popup_window", B, NO, "", "set_flag", "get_flag", UD, 5 },
		{ "extend_to_title", B, NO, "", "set_flag", "get_flag", UD, 6 },
		{ "mouse_passthrough", B, NO, "", "set_flag", "get_flag", UD, 7 },
		{ "sharp_corners", B, NO, "", "set_flag", "get_flag", UD, 8 },
		{ "exclude_from_capture", B, NO, "", "set_flag", "get_flag", UD, 9 },
		{ "popup_wm_hint", B, NO, "", "set_flag", "get_flag", UD, 10 },
		{ "minimize_disabled", B, NO, "", "set_flag", "get_flag", UD, 11 },
		{ "maximize_disabled", B, NO, "", "set_flag", "get_flag", UD, 12 },
		{ "force_native", B, NO, "", "set_force_native", "get_force_native" },
		{ "Limits", Variant::NIL, NO, "", "", "", GROUP },
		{ "min_size", V2I, NO, "suffix:px", "set_min_size", "get_min_size" },
		{ "max_size", V2I, NO, "suffix:px", "set_max_size", "get_max_size" },
		{ "keep_title_visible", B, NO, "", "set_keep_title_visible", "get_keep_title_visible" },
		{ "Content Scale", Variant::NIL, NO, "content_scale_", "", "", GROUP },
		{ "content_scale_size", V2I, NO, "", "set_content_scale_size", "get_content_scale_size" },
		{ "content_scale_mode", I, PROPERTY_HINT_ENUM, "Disabled,Canvas Items,Viewport", "set_content_scale_mode", "get_content_scale_mode" },
		{ "content_scale_aspect", I, PROPERTY_HINT_ENUM, "Ignore,Keep,Keep Width,Keep Height,Expand", "set_content_scale_aspect", "get_content_scale_aspect" },
		{ "content_scale_stretch", I, PROPERTY_HINT_ENUM, "Fractional,Integer", "set_content_scale_stretch", "get_content_scale_stretch" },
		{ "content_scale_factor", F, PROPERTY_HINT_RANGE, "0.5,8.0,0.01", "set_content_scale_factor", "get_content_scale_factor" },
		{ "auto_translate", B, NO, "", "set_auto_translate", "is_auto_translating", PROPERTY_USAGE_NONE },
		{ "Accessibility", Variant::NIL, NO, "accessibility_", "", "", GROUP },
		{ "accessibility_name", S, NO, "", "set_accessibility_name", "get_accessibility_name" },
		{ "accessibility_description", S, NO, "", "set_accessibility_description", "get_accessibility_description" },
		{ "Theme", Variant::NIL, NO, "theme_", "", "", GROUP },
		{ "theme", O, PROPERTY_HINT_RESOURCE_TYPE, "Theme", "set_theme", "get_theme" },
		{ "theme_type_variation", S, PROPERTY_HINT_ENUM_SUGGESTION, "", "set_theme_type_variation", "get_theme_type_variation" },
	};

	bind_table::expect_properties("Window", rows);
}

TEST_F(WindowBindTest, SignalsConstantsAndEnumerations) {
	struct SignalRow {
		const char *name;
		Variant::Type arg_type; // NIL: no argument.
		const char *arg_name;
		const char *hint_string;
	};
	const SignalRow signals[] = {
		{ "window_input", O, "event", "InputEvent" },
		{ "nonclient_window_input", O, "event", "InputEvent" },
		{ "files_dropped", Variant::PACKED_STRING_ARRAY, "files", "" },
		{ "mouse_entered", Variant::NIL, "", "" },
		{ "mouse_exited", Variant::NIL, "", "" },
		{ "focus_entered", Variant::NIL, "", "" },
		{ "focus_exited", Variant::NIL, "", "" },
		{ "close_requested", Variant::NIL, "", "" },
		{ "go_back_requested", Variant::NIL, "", "" },
		{ "visibility_changed", Variant::NIL, "", "" },
		{ "about_to_popup", Variant::NIL, "", "" },
		{ "theme_changed", Variant::NIL, "", "" },
		{ "dpi_changed", Variant::NIL, "", "" },
		{ "titlebar_changed", Variant::NIL, "", "" },
		{ "title_changed", Variant::NIL, "", "" },
	};
	List<MethodInfo> signal_list;
	ClassDB::get_signal_list("Window", &signal_list, true);
	ASSERT_EQ(signal_list.size(), (int)std::size(signals));
	int i = 0;
	for (const MethodInfo &info : signal_list) {
		const SignalRow &row = signals[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(String(info.name)), row.name);
		if (row.arg_type == Variant::NIL) {
			EXPECT_TRUE(info.arguments.is_empty());
			continue;
		}
		ASSERT_EQ(info.arguments.size(), 1);
		EXPECT_EQ(info.arguments[0].type, row.arg_type);
		EXPECT_EQ(to_std(String(info.arguments[0].name)), row.arg_name);
		EXPECT_EQ(to_std(info.arguments[0].hint_string), row.hint_string);
	}

	struct ConstantRow {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const ConstantRow constants[] = {
		{ "NOTIFICATION_VISIBILITY_CHANGED", 30, "" },
		{ "NOTIFICATION_THEME_CHANGED", 32, "" },
		{ "MODE_WINDOWED", 0, "Mode" },
		{ "MODE_MINIMIZED", 1, "Mode" },
		{ "MODE_MAXIMIZED", 2, "Mode" },
		{ "MODE_FULLSCREEN", 3, "Mode" },
		{ "MODE_EXCLUSIVE_FULLSCREEN", 4, "Mode" },
		{ "FLAG_RESIZE_DISABLED", 0, "Flags" },
		{ "FLAG_BORDERLESS", 1, "Flags" },
		{ "FLAG_ALWAYS_ON_TOP", 2, "Flags" },
		{ "FLAG_TRANSPARENT", 3, "Flags" },
		{ "FLAG_NO_FOCUS", 4, "Flags" },
		{ "FLAG_POPUP", 5, "Flags" },
		{ "FLAG_EXTEND_TO_TITLE", 6, "Flags" },
		{ "FLAG_MOUSE_PASSTHROUGH", 7, "Flags" },
		{ "FLAG_SHARP_CORNERS", 8, "Flags" },
		{ "FLAG_EXCLUDE_FROM_CAPTURE", 9, "Flags" },
		{ "FLAG_POPUP_WM_HINT", 10, "Flags" },
		{ "FLAG_MINIMIZE_DISABLED", 11, "Flags" },
		{ "FLAG_MAXIMIZE_DISABLED", 12, "Flags" },
		{ "FLAG_MAX", 13, "Flags" },
		{ "CONTENT_SCALE_MODE_DISABLED", 0, "ContentScaleMode" },
		{ "CONTENT_SCALE_MODE_CANVAS_ITEMS", 1, "ContentScaleMode" },
		{ "CONTENT_SCALE_MODE_VIEWPORT", 2, "ContentScaleMode" },
		{ "CONTENT_SCALE_ASPECT_IGNORE", 0, "ContentScaleAspect" },
		{ "CONTENT_SCALE_ASPECT_KEEP", 1, "ContentScaleAspect" },
		{ "CONTENT_SCALE_ASPECT_KEEP_WIDTH", 2, "ContentScaleAspect" },
		{ "CONTENT_SCALE_ASPECT_KEEP_HEIGHT", 3, "ContentScaleAspect" },
		{ "CONTENT_SCALE_ASPECT_EXPAND", 4, "ContentScaleAspect" },
		{ "CONTENT_SCALE_STRETCH_FRACTIONAL", 0, "ContentScaleStretch" },
		{ "CONTENT_SCALE_STRETCH_INTEGER", 1, "ContentScaleStretch" },
		{ "LAYOUT_DIRECTION_INHERITED", 0, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_APPLICATION_LOCALE", 1, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_LTR", 2, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_RTL", 3, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_SYSTEM_LOCALE", 4, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_MAX", 5, "LayoutDirection" },
		{ "LAYOUT_DIRECTION_LOCALE", 1, "LayoutDirection" },
		{ "WINDOW_INITIAL_POSITION_ABSOLUTE", 0, "WindowInitialPosition" },
		{ "WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN", 1, "WindowInitialPosition" },
		{ "WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN", 2, "WindowInitialPosition" },
		{ "WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN", 3, "WindowInitialPosition" },
		{ "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS", 4, "WindowInitialPosition" },
		{ "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS", 5, "WindowInitialPosition" },
	};
	List<String> constant_names;
	ClassDB::get_integer_constant_list("Window", &constant_names, true);
	std::vector<std::string> expected_names;
	for (const ConstantRow &row : constants) {
		expected_names.push_back(row.name);
		SCOPED_TRACE(row.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Window", row.name, &found), row.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(to_std(String(ClassDB::get_integer_constant_enum("Window", row.name, true))), row.enumeration);
	}
	EXPECT_EQ(to_std_list(constant_names), expected_names);

	List<StringName> enums;
	ClassDB::get_enum_list("Window", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enums) {
		enum_names.push_back(to_std(String(name)));
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "Mode", "Flags", "ContentScaleMode", "ContentScaleAspect", "ContentScaleStretch", "LayoutDirection", "WindowInitialPosition" }));
}

TEST_F(WindowBindTest, ThemeItemsBindOnceInOrder) {
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	ThemeDB *db = memnew(ThemeDB);
	struct ItemRow {
		const char *name;
		Theme::DataType data_type;
	};
	const ItemRow items[] = {
		{ "embedded_border", Theme::DATA_TYPE_STYLEBOX },
		{ "embedded_unfocused_border", Theme::DATA_TYPE_STYLEBOX },
		{ "title_font", Theme::DATA_TYPE_FONT },
		{ "title_font_size", Theme::DATA_TYPE_FONT_SIZE },
		{ "title_color", Theme::DATA_TYPE_COLOR },
		{ "title_height", Theme::DATA_TYPE_CONSTANT },
		{ "title_outline_modulate", Theme::DATA_TYPE_COLOR },
		{ "title_outline_size", Theme::DATA_TYPE_CONSTANT },
		{ "close", Theme::DATA_TYPE_ICON },
		{ "close_pressed", Theme::DATA_TYPE_ICON },
		{ "close_h_offset", Theme::DATA_TYPE_CONSTANT },
		{ "close_v_offset", Theme::DATA_TYPE_CONSTANT },
		{ "resize_margin", Theme::DATA_TYPE_CONSTANT },
	};
	// A database made after the class was registered gets the items from the
	// first window refresh; a second refresh binds nothing again.
	Window *w = memnew(Window);
	w->notification(Window::NOTIFICATION_THEME_CHANGED);
	List<ThemeItemBinding> bound;
	db->list_class_theme_items("Window", &bound);
	ASSERT_EQ(bound.size(), (int)std::size(items));
	int i = 0;
	for (const ThemeItemBinding &binding : bound) {
		const ItemRow &row = items[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(String(binding.item_name)), row.name);
		EXPECT_EQ(binding.data_type, row.data_type);
		EXPECT_EQ(to_std(String(binding.class_name)), "Window");
		EXPECT_TRUE(binding.type_name == StringName());
	}
	EXPECT_TRUE(capture.errors.empty());
	memdelete(w);
	memdelete(db);
	if (owned_queue) {
		memdelete(owned_queue);
	} else {
		MessageQueue::get_main_singleton()->flush();
	}
}

TEST_F(WindowBindTest, PropertiesReachTheirAccessors) {
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	Window *w = memnew(Window);
	EXPECT_EQ(w->get("size"), Variant(Vector2i(100, 100)));
	EXPECT_EQ(w->get("visible"), Variant(true));
	EXPECT_EQ(w->get("content_scale_factor"), Variant(1.0));
	EXPECT_EQ(w->get("mode"), Variant((int64_t)Window::MODE_WINDOWED));
	EXPECT_EQ(w->get("current_screen"), Variant(0));

	// Each flag property reaches set_flag and get_flag with its index alone.
	const char *flag_properties[] = { "unresizable", "borderless", "always_on_top", "transparent", "unfocusable", "popup_window", "extend_to_title", "mouse_passthrough", "sharp_corners", "exclude_from_capture", "popup_wm_hint", "minimize_disabled", "maximize_disabled" };
	static_assert(std::size(flag_properties) == Window::FLAG_MAX);
	for (int flag = 0; flag < Window::FLAG_MAX; flag++) {
		SCOPED_TRACE(flag_properties[flag]);
		w->set(flag_properties[flag], true);
		for (int other = 0; other < Window::FLAG_MAX; other++) {
			EXPECT_EQ(w->get_flag(Window::Flags(other)), other == flag);
		}
		w->set_flag(Window::Flags(flag), false);
		EXPECT_EQ(w->get(flag_properties[flag]), Variant(false));
		w->set_flag(Window::Flags(flag), true);
		EXPECT_EQ(w->get(flag_properties[flag]), Variant(true));
		w->set_flag(Window::Flags(flag), false);
	}

	w->set("theme_type_variation", String("Tinted"));
	EXPECT_TRUE(w->get_theme_type_variation() == StringName("Tinted"));

	w->set("auto_translate", false);
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_DISABLED);
	w->set("auto_translate", true);
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_ALWAYS);

	// Called by name with the name alone, the theme type is the empty one.
	w->add_theme_constant_override("title_height", 9);
	EXPECT_EQ(w->call("get_theme_constant", StringName("title_height")), Variant(9));
	EXPECT_EQ(w->call("has_theme_constant", StringName("title_height")), Variant(true));
	memdelete(w);
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

} // namespace window_bind_test
