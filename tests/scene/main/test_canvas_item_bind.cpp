// What scripts, scene files and extensions see of CanvasItem: its bound
// methods with their argument types, results and defaults, the older
// signatures kept for compatibility, its properties, signals, constants and
// enumerations, all compared with tables of the published interface.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/texture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canvas_item_bind_test {

// One argument: its value type and, for objects and enumerations, the class
// or enumeration that qualifies it.
struct Arg {
	Variant::Type type;
	const char *qualifier = nullptr;
	Arg(Variant::Type p_type, const char *p_qualifier = nullptr) :
			type(p_type), qualifier(p_qualifier) {}
};

// The result of a method that returns nothing.
constexpr Variant::Type NONE = Variant::VARIANT_MAX;

struct Row {
	const char *name;
	std::vector<Arg> args;
	Variant::Type result;
	bool is_const;
	std::vector<Variant> defaults;
	const char *result_class = nullptr;
};

constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type S = Variant::STRING;
constexpr Variant::Type SN = Variant::STRING_NAME;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type R2 = Variant::RECT2;
constexpr Variant::Type C = Variant::COLOR;
constexpr Variant::Type T2 = Variant::TRANSFORM2D;
constexpr Variant::Type RD = Variant::RID;
constexpr Variant::Type ANY = Variant::NIL;
constexpr Variant::Type PV2 = Variant::PACKED_VECTOR2_ARRAY;
constexpr Variant::Type PC = Variant::PACKED_COLOR_ARRAY;

const Arg FONT(Variant::OBJECT, "Font");
const Arg TEX(Variant::OBJECT, "Texture2D");
const Arg ALIGN(I, "HorizontalAlignment");
const Arg JUST(I, "TextServer.JustificationFlag");
const Arg BREAK(I, "TextServer.LineBreakFlag");
const Arg DIR(I, "TextServer.Direction");
const Arg ORIENT(I, "TextServer.Orientation");
const Arg FILTER(I, "CanvasItem.TextureFilter");
const Arg REPEAT(I, "CanvasItem.TextureRepeat");
const Arg CLIP(I, "CanvasItem.ClipChildrenMode");

Variant white() { return Color(1, 1, 1, 1); }
Variant no_texture() { return Variant(); }
Variant no_uvs() { return PackedVector2Array(); }

// Every bound method of the class, in registration order.
std::vector<Row> bound_rows() {
	const Variant w = white();
	return {
		{ "_top_level_raise_self", {}, NONE, false, {} },
		{ "get_canvas_item", {}, RD, true, {} },
		{ "set_visible", { B }, NONE, false, {} },
		{ "is_visible", {}, B, true, {} },
		{ "is_visible_in_tree", {}, B, true, {} },
		{ "show", {}, NONE, false, {} },
		{ "hide", {}, NONE, false, {} },
		{ "queue_redraw", {}, NONE, false, {} },
		{ "move_to_front", {}, NONE, false, {} },
		{ "set_as_top_level", { B }, NONE, false, {} },
		{ "is_set_as_top_level", {}, B, true, {} },
		{ "set_light_mask", { I }, NONE, false, {} },
		{ "get_light_mask", {}, I, true, {} },
		{ "set_modulate", { C }, NONE, false, {} },
		{ "get_modulate", {}, C, true, {} },
		{ "set_self_modulate", { C }, NONE, false, {} },
		{ "get_self_modulate", {}, C, true, {} },
		{ "set_z_index", { I }, NONE, false, {} },
		{ "get_z_index", {}, I, true, {} },
		{ "set_z_as_relative", { B }, NONE, false, {} },
		{ "is_z_relative", {}, B, true, {} },
		{ "set_y_sort_enabled", { B }, NONE, false, {} },
		{ "is_y_sort_enabled", {}, B, true, {} },
		{ "set_draw_behind_parent", { B }, NONE, false, {} },
		{ "is_draw_behind_parent_enabled", {}, B, true, {} },
		// The drawing commands.
		{ "draw_line", { V2, V2, C, F, B }, NONE, false, { -1.0, false } },
		{ "draw_dashed_line", { V2, V2, C, F, F, B, B }, NONE, false, { -1.0, 2.0, true, false } },
		{ "draw_polyline", { PV2, C, F, B }, NONE, false, { -1.0, false } },
		{ "draw_polyline_colors", { PV2, PC, F, B }, NONE, false, { -1.0, false } },
		{ "draw_ellipse_arc", { V2, F, F, F, F, I, C, F, B }, NONE, false, { -1.0, false } },
		{ "draw_arc", { V2, F, F, F, I, C, F, B }, NONE, false, { -1.0, false } },
		{ "draw_multiline", { PV2, C, F, B }, NONE, false, { -1.0, false } },
		{ "draw_multiline_colors", { PV2, PC, F, B }, NONE, false, { -1.0, false } },
		{ "draw_rect", { R2, C, B, F, B }, NONE, false, { true, -1.0, false } },
		{ "draw_circle", { V2, F, C, B, F, B }, NONE, false, { true, -1.0, false } },
		{ "draw_ellipse", { V2, F, F, C, B, F, B }, NONE, false, { true, -1.0, false } },
		{ "draw_texture", { TEX, V2, C }, NONE, false, { w } },
		{ "draw_texture_rect", { TEX, R2, B, C, B }, NONE, false, { w, false } },
		{ "draw_texture_rect_region", { TEX, R2, R2, C, B, B }, NONE, false, { w, false, true } },
		{ "draw_msdf_texture_rect_region", { TEX, R2, R2, C, F, F, F }, NONE, false, { w, 0.0, 4.0, 1.0 } },
		{ "draw_lcd_texture_rect_region", { TEX, R2, R2, C }, NONE, false, { w } },
		{ "draw_style_box", { Arg(Variant::OBJECT, "StyleBox"), R2 }, NONE, false, {} },
		{ "draw_primitive", { PV2, PC, PV2, TEX }, NONE, false, { no_texture() } },
		{ "draw_polygon", { PV2, PC, PV2, TEX }, NONE, false, { no_uvs(), no_texture() } },
		{ "draw_colored_polygon", { PV2, C, PV2, TEX }, NONE, false, { no_uvs(), no_texture() } },
		{ "draw_string", { FONT, V2, S, ALIGN, F, I, C, JUST, DIR, ORIENT, F }, NONE, true, { 0, -1, 16, w, 3, 0, 0, 0.0 } },
		{ "draw_multiline_string", { FONT, V2, S, ALIGN, F, I, I, C, BREAK, JUST, DIR, ORIENT, F }, NONE, true, { 0, -1, 16, -1, w, 3, 3, 0, 0, 0.0 } },
		{ "draw_string_outline", { FONT, V2, S, ALIGN, F, I, I, C, JUST, DIR, ORIENT, F }, NONE, true, { 0, -1, 16, 1, w, 3, 0, 0, 0.0 } },
		{ "draw_multiline_string_outline", { FONT, V2, S, ALIGN, F, I, I, I, C, BREAK, JUST, DIR, ORIENT, F }, NONE, true, { 0, -1, 16, -1, 1, w, 3, 3, 0, 0, 0.0 } },
		{ "draw_char", { FONT, V2, S, I, C, F }, NONE, true, { 16, w, 0.0 } },
		{ "draw_char_outline", { FONT, V2, S, I, I, C, F }, NONE, true, { 16, -1, w, 0.0 } },
		{ "draw_mesh", { Arg(Variant::OBJECT, "Mesh"), TEX, T2, C }, NONE, false, { Transform2D(), w } },
		{ "draw_multimesh", { Arg(Variant::OBJECT, "MultiMesh"), TEX }, NONE, false, {} },
		{ "draw_set_transform", { V2, F, V2 }, NONE, false, { 0.0, Vector2(1, 1) } },
		{ "draw_set_transform_matrix", { T2 }, NONE, false, {} },
		{ "draw_animation_slice", { F, F, F, F }, NONE, false, { 0.0 } },
		{ "draw_end_animation", {}, NONE, false, {} },
		// Transforms, coordinates, material and the rest.
		{ "get_transform", {}, T2, true, {} },
		{ "get_global_transform", {}, T2, true, {} },
		{ "get_global_transform_with_canvas", {}, T2, true, {} },
		{ "get_viewport_transform", {}, T2, true, {} },
		{ "get_viewport_rect", {}, R2, true, {} },
		{ "get_canvas_transform", {}, T2, true, {} },
		{ "get_screen_transform", {}, T2, true, {} },
		{ "get_local_mouse_position", {}, V2, true, {} },
		{ "get_global_mouse_position", {}, V2, true, {} },
		{ "get_canvas", {}, RD, true, {} },
		{ "get_canvas_layer_node", {}, Variant::OBJECT, true, {}, "CanvasLayer" },
		{ "get_world_2d", {}, Variant::OBJECT, true, {}, "World2D" },
		{ "set_material", { Arg(Variant::OBJECT, "Material") }, NONE, false, {} },
		{ "get_material", {}, Variant::OBJECT, true, {}, "Material" },
		{ "set_instance_shader_parameter", { SN, ANY }, NONE, false, {} },
		{ "get_instance_shader_parameter", { SN }, ANY, true, {} },
		{ "set_use_parent_material", { B }, NONE, false, {} },
		{ "get_use_parent_material", {}, B, true, {} },
		{ "set_notify_local_transform", { B }, NONE, false, {} },
		{ "is_local_transform_notification_enabled", {}, B, true, {} },
		{ "set_notify_transform", { B }, NONE, false, {} },
		{ "is_transform_notification_enabled", {}, B, true, {} },
		{ "force_update_transform", {}, NONE, false, {} },
		{ "make_canvas_position_local", { V2 }, V2, true, {} },
		{ "make_input_local", { Arg(Variant::OBJECT, "InputEvent") }, Variant::OBJECT, true, {}, "InputEvent" },
		{ "set_visibility_layer", { I }, NONE, false, {} },
		{ "get_visibility_layer", {}, I, true, {} },
		{ "set_visibility_layer_bit", { I, B }, NONE, false, {} },
		{ "get_visibility_layer_bit", { I }, B, true, {} },
		{ "set_texture_filter", { FILTER }, NONE, false, {} },
		{ "get_texture_filter", {}, I, true, {}, "CanvasItem.TextureFilter" },
		{ "set_texture_repeat", { REPEAT }, NONE, false, {} },
		{ "get_texture_repeat", {}, I, true, {}, "CanvasItem.TextureRepeat" },
		{ "set_clip_children_mode", { CLIP }, NONE, false, {} },
		{ "get_clip_children_mode", {}, I, true, {}, "CanvasItem.ClipChildrenMode" },
	};
}

// The older signatures, in the order they are registered.
std::vector<Row> compatibility_rows() {
	const Variant w = white();
	return {
		{ "draw_string", { FONT, V2, S, ALIGN, F, I, C, JUST, DIR, ORIENT }, NONE, true, { 0, -1, 16, w, 3, 0, 0 } },
		{ "draw_multiline_string", { FONT, V2, S, ALIGN, F, I, I, C, BREAK, JUST, DIR, ORIENT }, NONE, true, { 0, -1, 16, -1, w, 3, 3, 0, 0 } },
		{ "draw_string_outline", { FONT, V2, S, ALIGN, F, I, I, C, JUST, DIR, ORIENT }, NONE, true, { 0, -1, 16, 1, w, 3, 0, 0 } },
		{ "draw_multiline_string_outline", { FONT, V2, S, ALIGN, F, I, I, I, C, BREAK, JUST, DIR, ORIENT }, NONE, true, { 0, -1, 16, -1, 1, w, 3, 3, 0, 0 } },
		{ "draw_char", { FONT, V2, S, I, C }, NONE, true, { 16, w } },
		{ "draw_char_outline", { FONT, V2, S, I, I, C }, NONE, true, { 16, -1, w } },
		{ "draw_circle", { V2, F, C }, NONE, false, {} },
		{ "draw_rect", { R2, C, B, F }, NONE, false, { true, -1.0 } },
		{ "draw_dashed_line", { V2, V2, C, F, F, B }, NONE, false, { -1.0, 2.0, true } },
		{ "draw_multiline", { PV2, C, F }, NONE, false, { -1.0 } },
		{ "draw_multiline_colors", { PV2, PC, F }, NONE, false, { -1.0 } },
	};
}

// Compares one binding with its row: arguments, result, const flag and the
// default values with their script types.
void expect_bind_matches(MethodBind *p_bind, const Row &p_row) {
	ASSERT_NE(p_bind, nullptr);
	EXPECT_EQ(to_std(String(p_bind->get_name())), p_row.name);
	ASSERT_EQ(p_bind->get_argument_count(), (int)p_row.args.size());
	for (size_t i = 0; i < p_row.args.size(); i++) {
		SCOPED_TRACE("argument " + std::to_string(i));
		const PropertyInfo info = p_bind->get_argument_info((int)i);
		EXPECT_EQ(info.type, p_row.args[i].type);
		if (p_row.args[i].qualifier) {
			EXPECT_EQ(to_std(String(info.class_name)), p_row.args[i].qualifier);
			if (info.type == Variant::OBJECT) {
				// Objects are described as resources of the named class.
				EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
				EXPECT_EQ(to_std(info.hint_string), p_row.args[i].qualifier);
			}
		}
	}
	EXPECT_EQ(p_bind->has_return(), p_row.result != NONE);
	if (p_row.result != NONE) {
		EXPECT_EQ(p_bind->get_argument_type(-1), p_row.result);
		if (p_row.result_class) {
			EXPECT_EQ(to_std(String(p_bind->get_return_info().class_name)), p_row.result_class);
		}
	}
	EXPECT_EQ(p_bind->is_const(), p_row.is_const);
	const Vector<Variant> &defaults = p_bind->get_default_arguments();
	ASSERT_EQ(defaults.size(), (int64_t)p_row.defaults.size());
	for (int64_t i = 0; i < defaults.size(); i++) {
		SCOPED_TRACE("default " + std::to_string(i));
		EXPECT_EQ(defaults[i].get_type(), p_row.defaults[i].get_type());
		EXPECT_EQ(defaults[i], p_row.defaults[i]);
	}
}

class CanvasItemBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		CanvasItem::initialize_class();
	}
};

} // namespace canvas_item_bind_test

using namespace canvas_item_bind_test;

TEST_F(CanvasItemBindTest, MethodsMatchTheTableInOrder) {
	const std::vector<Row> rows = bound_rows();
	ASSERT_EQ(rows.size(), 92u);

	List<MethodInfo> methods;
	ClassDB::get_method_list("CanvasItem", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(to_std(String(info.name)));
	}
	std::vector<std::string> expected;
	for (const Row &row : rows) {
		expected.push_back(row.name);
	}
	EXPECT_EQ(names, expected);

	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		expect_bind_matches(ClassDB::get_method("CanvasItem", row.name), row);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasItemBindTest, OlderSignaturesResolveByTheirHash) {
	for (const Row &row : compatibility_rows()) {
		SCOPED_TRACE(row.name);
		const LocalVector<MethodBind *> *older = nullptr;
		{
			ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
			older = ClassDB::classes.getptr("CanvasItem")->compat_method_map.getptr(row.name);
		}
		ASSERT_NE(older, nullptr);
		ASSERT_EQ(older->size(), 1u);
		MethodBind *bind = (*older)[0];
		expect_bind_matches(bind, row);

		// A caller built against the older signature finds it by its hash; a
		// caller by name finds the current form.
		MethodBind *current = ClassDB::get_method("CanvasItem", row.name);
		ASSERT_NE(current, nullptr);
		EXPECT_NE(current->get_hash(), bind->get_hash());
		bool exists = false;
		EXPECT_EQ(ClassDB::get_method_with_compatibility("CanvasItem", row.name, bind->get_hash(), &exists), bind);
		EXPECT_TRUE(exists);
		EXPECT_EQ(ClassDB::get_method_with_compatibility("CanvasItem", row.name, current->get_hash(), &exists), current);
	}

	// No other method keeps an older form.
	ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
	EXPECT_EQ(ClassDB::classes.getptr("CanvasItem")->compat_method_map.size(), (uint32_t)compatibility_rows().size());
}

TEST_F(CanvasItemBindTest, PropertiesGroupsAndClassDefault) {
	struct PropertyRow {
		const char *name; // A group when usage is PROPERTY_USAGE_GROUP.
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		const char *setter;
		const char *getter;
		uint32_t usage = PROPERTY_USAGE_DEFAULT;
	};
	const char *filters = "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic";
	const PropertyRow rows[] = {
		{ "Visibility", Variant::NIL, PROPERTY_HINT_NONE, "", "", "", PROPERTY_USAGE_GROUP },
		{ "visible", B, PROPERTY_HINT_NONE, "", "set_visible", "is_visible" },
		{ "modulate", C, PROPERTY_HINT_NONE, "", "set_modulate", "get_modulate" },
		{ "self_modulate", C, PROPERTY_HINT_NONE, "", "set_self_modulate", "get_self_modulate" },
		{ "show_behind_parent", B, PROPERTY_HINT_NONE, "", "set_draw_behind_parent", "is_draw_behind_parent_enabled" },
		{ "top_level", B, PROPERTY_HINT_NONE, "", "set_as_top_level", "is_set_as_top_level" },
		{ "clip_children", I, PROPERTY_HINT_ENUM, "Disabled,Clip Only,Clip + Draw", "set_clip_children_mode", "get_clip_children_mode" },
		{ "light_mask", I, PROPERTY_HINT_LAYERS_2D_RENDER, "", "set_light_mask", "get_light_mask" },
		{ "visibility_layer", I, PROPERTY_HINT_LAYERS_2D_RENDER, "", "set_visibility_layer", "get_visibility_layer" },
		{ "Ordering", Variant::NIL, PROPERTY_HINT_NONE, "", "", "", PROPERTY_USAGE_GROUP },
		{ "z_index", I, PROPERTY_HINT_RANGE, "-4096,4096,1", "set_z_index", "get_z_index" },
		{ "z_as_relative", B, PROPERTY_HINT_NONE, "", "set_z_as_relative", "is_z_relative" },
		{ "y_sort_enabled", B, PROPERTY_HINT_NONE, "", "set_y_sort_enabled", "is_y_sort_enabled" },
		{ "Texture", Variant::NIL, PROPERTY_HINT_NONE, "texture_", "", "", PROPERTY_USAGE_GROUP },
		{ "texture_filter", I, PROPERTY_HINT_ENUM, filters, "set_texture_filter", "get_texture_filter" },
		{ "texture_repeat", I, PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror", "set_texture_repeat", "get_texture_repeat" },
		{ "Material", Variant::NIL, PROPERTY_HINT_NONE, "", "", "", PROPERTY_USAGE_GROUP },
		{ "material", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "CanvasItemMaterial,ShaderMaterial", "set_material", "get_material" },
		{ "use_parent_material", B, PROPERTY_HINT_NONE, "", "set_use_parent_material", "get_use_parent_material" },
	};
	// The hint values scripts and scene files read.
	EXPECT_EQ(PROPERTY_HINT_RANGE, 1);
	EXPECT_EQ(PROPERTY_HINT_ENUM, 2);
	EXPECT_EQ(PROPERTY_HINT_LAYERS_2D_RENDER, 7);
	EXPECT_EQ(PROPERTY_HINT_RESOURCE_TYPE, 17);

	List<PropertyInfo> list;
	ClassDB::get_property_list("CanvasItem", &list, true);
	ASSERT_EQ(list.size(), (int)std::size(rows));
	int i = 0;
	for (const PropertyInfo &info : list) {
		const PropertyRow &row = rows[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(to_std(info.name), row.name);
		EXPECT_EQ(info.usage, row.usage);
		if (row.usage == PROPERTY_USAGE_GROUP) {
			EXPECT_EQ(to_std(info.hint_string), row.hint_string);
			continue;
		}
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(to_std(info.hint_string), row.hint_string);
		EXPECT_EQ(to_std(String(ClassDB::get_property_setter("CanvasItem", row.name))), row.setter);
		EXPECT_EQ(to_std(String(ClassDB::get_property_getter("CanvasItem", row.name))), row.getter);
	}

	// The inherited interpolation mode defaults to "inherit" for canvas items.
	bool valid = false;
	const Variant mode = ClassDB::get_property_default_value("CanvasItem", "physics_interpolation_mode", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(mode.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)mode, (int64_t)Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
}

TEST_F(CanvasItemBindTest, SignalsConstantsAndEnumerations) {
	// Signals carry no arguments.
	const char *signals[] = { "draw", "visibility_changed", "hidden", "item_rect_changed" };
	for (const char *name : signals) {
		SCOPED_TRACE(name);
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_signal("CanvasItem", name, &info));
		EXPECT_TRUE(info.arguments.is_empty());
	}
	List<MethodInfo> signal_list;
	ClassDB::get_signal_list("CanvasItem", &signal_list, true);
	std::vector<std::string> signal_names;
	for (const MethodInfo &info : signal_list) {
		signal_names.push_back(to_std(String(info.name)));
	}
	EXPECT_EQ(signal_names, std::vector<std::string>(std::begin(signals), std::end(signals)));

	struct ConstantRow {
		const char *name;
		int64_t value;
		const char *enumeration; // Empty for plain constants.
	};
	const ConstantRow constants[] = {
		{ "NOTIFICATION_TRANSFORM_CHANGED", 2000, "" },
		{ "NOTIFICATION_LOCAL_TRANSFORM_CHANGED", 35, "" },
		{ "NOTIFICATION_DRAW", 30, "" },
		{ "NOTIFICATION_VISIBILITY_CHANGED", 31, "" },
		{ "NOTIFICATION_ENTER_CANVAS", 32, "" },
		{ "NOTIFICATION_EXIT_CANVAS", 33, "" },
		{ "NOTIFICATION_WORLD_2D_CHANGED", 36, "" },
		{ "TEXTURE_FILTER_PARENT_NODE", 0, "TextureFilter" },
		{ "TEXTURE_FILTER_NEAREST", 1, "TextureFilter" },
		{ "TEXTURE_FILTER_LINEAR", 2, "TextureFilter" },
		{ "TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", 3, "TextureFilter" },
		{ "TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", 4, "TextureFilter" },
		{ "TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC", 5, "TextureFilter" },
		{ "TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC", 6, "TextureFilter" },
		{ "TEXTURE_FILTER_MAX", 7, "TextureFilter" },
		{ "TEXTURE_REPEAT_PARENT_NODE", 0, "TextureRepeat" },
		{ "TEXTURE_REPEAT_DISABLED", 1, "TextureRepeat" },
		{ "TEXTURE_REPEAT_ENABLED", 2, "TextureRepeat" },
		{ "TEXTURE_REPEAT_MIRROR", 3, "TextureRepeat" },
		{ "TEXTURE_REPEAT_MAX", 4, "TextureRepeat" },
		{ "CLIP_CHILDREN_DISABLED", 0, "ClipChildrenMode" },
		{ "CLIP_CHILDREN_ONLY", 1, "ClipChildrenMode" },
		{ "CLIP_CHILDREN_AND_DRAW", 2, "ClipChildrenMode" },
		{ "CLIP_CHILDREN_MAX", 3, "ClipChildrenMode" },
	};
	List<String> constant_names;
	ClassDB::get_integer_constant_list("CanvasItem", &constant_names, true);
	std::vector<std::string> expected_names;
	for (const ConstantRow &row : constants) {
		expected_names.push_back(row.name);
		SCOPED_TRACE(row.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("CanvasItem", row.name, &found), row.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(to_std(String(ClassDB::get_integer_constant_enum("CanvasItem", row.name, true))), row.enumeration);
	}
	EXPECT_EQ(to_std_list(constant_names), expected_names);

	List<StringName> enums;
	ClassDB::get_enum_list("CanvasItem", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enums) {
		enum_names.push_back(to_std(String(name)));
		EXPECT_FALSE(ClassDB::is_enum_bitfield("CanvasItem", name, true));
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "TextureFilter", "TextureRepeat", "ClipChildrenMode" }));
}
