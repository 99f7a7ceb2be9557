// What scripts, scene files and extensions see of CanvasItem: its bound
// methods with their argument types, results and defaults, the older
// signatures kept for compatibility, its properties, signals, constants and
// enumerations, all compared with tables of the published interface.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/texture.h"
#include "support/bind_table.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace canvas_item_bind_test {

using bind_table::Arg;
using bind_table::NONE;
using Row = bind_table::MethodRow;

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

void expect_bind_matches(MethodBind *p_bind, const Row &p_row) {
	bind_table::expect_method(p_bind, p_row, bind_table::OBJECTS_AS_RESOURCES);
}

class CanvasItemBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		CanvasItem::initialize_class();
	}
};

Array array_of(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &value : p_values) {
		out.push_back(value);
	}
	return out;
}

// A canvas item with a local transform of its own that runs a test's calls
// inside its draw pass, as a script's _draw would.
class CanvasBindScriptedItem : public CanvasItem {
	OVCLASS(CanvasBindScriptedItem, CanvasItem);

public:
	Transform2D local = Transform2D(0.5, Vector2(5, 6));
	std::function<void(CanvasBindScriptedItem *)> on_draw;

	Transform2D get_transform() const override { return local; }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_DRAW && on_draw) {
			on_draw(this);
		}
	}
};

// A font that keeps the arguments of its last draw_string.
class CanvasBindFont : public Font {
	OVCLASS(CanvasBindFont, Font);

public:
	mutable Array last;
	void draw_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const override {
		last = array_of({ p_canvas_item, p_pos, p_text, (int64_t)p_alignment, p_width, p_font_size, p_modulate, (int64_t)p_jst_flags, (int64_t)p_direction, (int64_t)p_orientation, p_oversampling });
	}
};

// A tree whose root holds one scripted item, over a recording server.
class CanvasItemScriptCallTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *server = nullptr;
	MessageQueue *owned_queue = nullptr;
	SceneTree *tree = nullptr;
	CanvasBindScriptedItem *item = nullptr;

	void SetUp() override {
		server = memnew(RecordingRenderingServer);
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<CanvasBindScriptedItem>();
		Node::_init_node_hrcr_count();
		tree = memnew(SceneTree);
		tree->initialize();
		item = memnew(CanvasBindScriptedItem);
		item->set_name("Item");
		tree->get_root()->add_child(item);
		ASSERT_TRUE(item->is_inside_tree());
		MessageQueue::get_main_singleton()->flush();
		capture.clear();
	}
	void TearDown() override {
		tree->get_root()->remove_child(item);
		memdelete(item);
		MessageQueue::get_main_singleton()->flush();
		tree->finalize();
		memdelete(tree);
		if (owned_queue) {
			memdelete(owned_queue);
		}
		memdelete(server);
	}

	// Runs one draw pass of the item with p_calls inside it and returns the
	// server's calls of p_operation made during the pass.
	std::vector<Array> draw(const std::function<void(CanvasBindScriptedItem *)> &p_calls, const std::string &p_operation) {
		item->on_draw = p_calls;
		server->op_calls.clear();
		item->queue_redraw();
		MessageQueue::get_main_singleton()->flush();

		item->on_draw = nullptr;
		return server->calls_of(p_operation);
	}
};


TEST_F(CanvasItemBindTest, MethodsMatchTheTableInOrder) {
	const std::vector<Row> rows = bound_rows();
	ASSERT_EQ(rows.size(), 92u);

	bind_table::expect_methods("CanvasItem", rows, bind_table::OBJECTS_AS_RESOURCES);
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
	using bind_table::PropertyRow;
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

	bind_table::expect_properties("CanvasItem", rows);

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

TEST_F(CanvasItemScriptCallTest, CallsByNameFillTheRegisteredDefaults) {
	const RID rid = item->get_canvas_item();
	const Color red(1, 0, 0, 1);

	// Three arguments: width -1.0 and no antialiasing.
	std::vector<Array> lines = draw([&](CanvasBindScriptedItem *p_item) {
		p_item->call("draw_line", Vector2(1, 2), Vector2(3, 4), red);
	},
			"canvas_item_add_line");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], array_of({ rid, Vector2(1, 2), Vector2(3, 4), red, -1.0, false }));

	// The circle by name is the current form: filled, thin, not antialiased.
	std::vector<Array> circles = draw([&](CanvasBindScriptedItem *p_item) {
		p_item->call("draw_circle", Vector2(7, 8), 3.0, red);
	},
			"canvas_item_add_ellipse");
	ASSERT_EQ(circles.size(), 1u);
	EXPECT_EQ(circles[0], array_of({ rid, Vector2(7, 8), 3.0, 3.0, red, false }));

	// Text with three arguments: left, width -1, size 16, white, kashida and
	// word-bound justification, automatic direction, horizontal, oversampling 0.
	Ref<CanvasBindFont> font;
	font.instantiate();
	draw([&](CanvasBindScriptedItem *p_item) {
		p_item->call("draw_string", Variant(font.ptr()), Vector2(2, 3), "Hi");
	},
			"");
	EXPECT_EQ(font->last, array_of({ rid, Vector2(2, 3), "Hi", 0, -1.0, 16, Color(1, 1, 1, 1), 3, 0, 0, 0.0 }));

	// The script reaches the subclass's local transform through the binding.
	Callable::CallError error;
	const Variant transform = ClassDB::get_method("CanvasItem", "get_transform")->call(item, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(transform, Variant(item->local));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasItemScriptCallTest, CallersOfOlderSignaturesReachTheOlderForms) {
	const RID rid = item->get_canvas_item();
	const Color blue(0, 0, 1, 1);
	struct Case {
		const char *name;
		std::vector<Variant> args;
		const char *operation;
		Array expected;
	};
	const Case cases[] = {
		// Always filled and without antialiasing.
		{ "draw_circle", { Vector2(1, 1), 2.0, blue }, "canvas_item_add_ellipse", array_of({ rid, Vector2(1, 1), 2.0, 2.0, blue, false }) },
		{ "draw_multiline_colors", { PackedVector2Array({ Vector2(0, 0), Vector2(4, 0) }), PackedColorArray({ blue }) }, "canvas_item_add_multiline",
				array_of({ rid, PackedVector2Array({ Vector2(0, 0), Vector2(4, 0) }), PackedColorArray({ blue }), -1.0, false }) },
		{ "draw_rect", { Rect2(0, 0, 4, 5), blue }, "canvas_item_add_rect", array_of({ rid, Rect2(0, 0, 4, 5), blue, false }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const LocalVector<MethodBind *> *older = nullptr;
		{
			ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
			older = ClassDB::classes.getptr("CanvasItem")->compat_method_map.getptr(c.name);
		}
		ASSERT_NE(older, nullptr);
		MethodBind *bind = ClassDB::get_method_with_compatibility("CanvasItem", c.name, (*older)[0]->get_hash());
		ASSERT_EQ(bind, (*older)[0]);
		std::vector<Array> sent = draw([&](CanvasBindScriptedItem *p_item) {
			std::vector<const Variant *> argptrs;
			for (const Variant &arg : c.args) {
				argptrs.push_back(&arg);
			}
			Callable::CallError error;
			bind->call(p_item, argptrs.data(), (int)argptrs.size(), error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		},
				c.operation);
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0], c.expected);
	}
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace canvas_item_bind_test
