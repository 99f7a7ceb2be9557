// The canvas item's drawing commands, read from the recording rendering
// server: what each sends, and what each refuses.

#include "core/math/math_defs.h"
#include "scene/main/canvas_draw_geometry.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/multimesh.h"
#include "scene/resources/style_box.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

struct CanvasItemDrawTestAccess {
	static void set_drawing(CanvasItem *p_item, bool p_drawing) { p_item->drawing = p_drawing; }

	// The older signatures, as their compatibility bindings call them.
	static void circle(CanvasItem *p_item, const Vector2 &p_pos, real_t p_radius, const Color &p_color) { p_item->_draw_circle_compat(p_pos, p_radius, p_color); }
	static void rect(CanvasItem *p_item, const Rect2 &p_rect, const Color &p_color, bool p_filled, real_t p_width) { p_item->_draw_rect_compat(p_rect, p_color, p_filled, p_width); }
	static void dashed_line(CanvasItem *p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, real_t p_width) { p_item->_draw_dashed_line_compat(p_from, p_to, p_color, p_width); }
	static void multiline(CanvasItem *p_item, const Vector<Vector2> &p_points, const Color &p_color, real_t p_width) { p_item->_draw_multiline_compat(p_points, p_color, p_width); }
	static void multiline_colors(CanvasItem *p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, real_t p_width) { p_item->_draw_multiline_colors_compat(p_points, p_colors, p_width); }
	static void string(CanvasItem *p_item, const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_text) { p_item->_draw_string_compat(p_font, p_pos, p_text); }
	static void character(CanvasItem *p_item, const Ref<Font> &p_font, const Vector2 &p_pos, const String &p_char) { p_item->_draw_char_compat(p_font, p_pos, p_char); }
};

namespace {

// Every call the fonts, style boxes and the server received, in order.
RecordingRenderingServer *canvas_draw_server = nullptr;

void canvas_draw_log(const char *p_name, std::initializer_list<Variant> p_args) {
	Array args;
	for (const Variant &arg : p_args) {
		args.push_back(arg);
	}
	canvas_draw_server->op_calls.push_back({ p_name, args });
}

// A texture of a fixed size and handle, drawn by the base drawing.
class CanvasDrawTexture : public Texture2D {
	OVCLASS(CanvasDrawTexture, Texture2D);

public:
	int width = 16;
	int height = 8;
	RID rid = RID::from_uint64(500);

	int get_width() const override { return width; }
	int get_height() const override { return height; }
	RID get_rid() const override { return rid; }
};

class CanvasDrawMesh : public Mesh {
	OVCLASS(CanvasDrawMesh, Mesh);

public:
	RID get_rid() const override { return RID::from_uint64(600); }
};

class CanvasDrawStyleBox : public StyleBox {
	OVCLASS(CanvasDrawStyleBox, StyleBox);

public:
	void draw(RID p_canvas_item, const Rect2 &p_rect) const override {
		canvas_draw_log("style_box_draw", { p_canvas_item, p_rect });
	}
};

class CanvasDrawFont : public Font {
	OVCLASS(CanvasDrawFont, Font);

public:
	void draw_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const override {
		canvas_draw_log("font_draw_string", { p_canvas_item, p_pos, p_text, (int)p_alignment, p_width, p_font_size, p_modulate, (int64_t)p_jst_flags, (int)p_direction, (int)p_orientation, p_oversampling });
	}
	void draw_multiline_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const override {
		canvas_draw_log("font_draw_multiline_string", { p_canvas_item, p_pos, p_text, (int)p_alignment, p_width, p_font_size, p_max_lines, p_modulate, (int64_t)p_brk_flags, (int64_t)p_jst_flags, (int)p_direction, (int)p_orientation, p_oversampling });
	}
	void draw_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const override {
		canvas_draw_log("font_draw_string_outline", { p_canvas_item, p_pos, p_text, (int)p_alignment, p_width, p_font_size, p_size, p_modulate, (int64_t)p_jst_flags, (int)p_direction, (int)p_orientation, p_oversampling });
	}
	void draw_multiline_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const override {
		canvas_draw_log("font_draw_multiline_string_outline", { p_canvas_item, p_pos, p_text, (int)p_alignment, p_width, p_font_size, p_max_lines, p_size, p_modulate, (int64_t)p_brk_flags, (int64_t)p_jst_flags, (int)p_direction, (int)p_orientation, p_oversampling });
	}
	void draw_char(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, const Color &p_modulate, float p_oversampling) const override {
		canvas_draw_log("font_draw_char", { p_canvas_item, p_pos, (int64_t)p_char, p_font_size, p_modulate, p_oversampling });
	}
	void draw_char_outline(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, int p_size, const Color &p_modulate, float p_oversampling) const override {
		canvas_draw_log("font_draw_char_outline", { p_canvas_item, p_pos, (int64_t)p_char, p_font_size, p_size, p_modulate, p_oversampling });
	}
};

// The least concrete canvas item.
class CanvasDrawItem : public CanvasItem {
	OVCLASS(CanvasDrawItem, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};

// One expected call: its name and arguments.
struct CanvasDrawCall {
	std::string name;
	Array args;
};

CanvasDrawCall canvas_draw_call(const char *p_name, std::initializer_list<Variant> p_args) {
	CanvasDrawCall call{ p_name, Array() };
	for (const Variant &arg : p_args) {
		call.args.push_back(arg);
	}
	return call;
}

PackedVector2Array canvas_draw_points(std::initializer_list<Vector2> p_points) {
	PackedVector2Array out;
	for (const Vector2 &point : p_points) {
		out.push_back(point);
	}
	return out;
}

PackedColorArray canvas_draw_colors(std::initializer_list<Color> p_colors) {
	PackedColorArray out;
	for (const Color &color : p_colors) {
		out.push_back(color);
	}
	return out;
}

class CanvasItemDrawTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	CanvasItem *item = nullptr;
	RID item_rid; // The item's server canvas item.
	const Color red = Color(1, 0, 0, 1);
	const Color white = Color(1, 1, 1, 1);

	Ref<CanvasDrawTexture> texture;
	Ref<CanvasDrawFont> font;

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		canvas_draw_server = rs;
		rs->reply("canvas_item_create", RID::from_uint64(42));
		rs->reply("multimesh_create", RID::from_uint64(700));
		item = memnew(CanvasDrawItem);
		item_rid = item->get_canvas_item();
		texture.instantiate();
		font.instantiate();
		CanvasItemDrawTestAccess::set_drawing(item, true);
		rs->op_calls.clear();
		capture.clear();
	}
	void TearDown() override {
		texture.unref();
		font.unref();
		memdelete(item);
		canvas_draw_server = nullptr;
		memdelete(rs);
	}

	// The calls recorded since the last look, then forgotten.
	std::vector<CanvasDrawCall> take_calls() {
		std::vector<CanvasDrawCall> out;
		for (const RecordingRenderingServer::Call &call : rs->op_calls) {
			out.push_back({ call.name, call.args });
		}
		rs->op_calls.clear();
		return out;
	}

	void expect_calls(const std::vector<CanvasDrawCall> &p_expected, const char *p_what) {
		const std::vector<CanvasDrawCall> calls = take_calls();
		ASSERT_EQ(calls.size(), p_expected.size()) << p_what;
		for (size_t i = 0; i < calls.size(); i++) {
			EXPECT_EQ(calls[i].name, p_expected[i].name) << p_what;
			EXPECT_EQ(Variant(calls[i].args), Variant(p_expected[i].args)) << p_what << ": " << to_std(Variant(calls[i].args).stringify()) << " vs " << to_std(Variant(p_expected[i].args).stringify());
		}
	}
};

TEST_F(CanvasItemDrawTest, EachCommandSendsItsServerCall) {
	const PackedVector2Array two = canvas_draw_points({ Vector2(0, 0), Vector2(5, 5) });
	const PackedVector2Array four = canvas_draw_points({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) });
	const PackedVector2Array tri = canvas_draw_points({ Vector2(0, 0), Vector2(4, 0), Vector2(0, 4) });
	const PackedVector2Array uvs = canvas_draw_points({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) });
	const PackedColorArray colors = canvas_draw_colors({ Color(0, 1, 0, 1), Color(0, 0, 1, 1) });
	const PackedColorArray one_red = canvas_draw_colors({ red });
	const RID tex = texture->get_rid();
	Ref<CanvasDrawMesh> mesh;
	mesh.instantiate();
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	Ref<CanvasDrawStyleBox> style_box;
	style_box.instantiate();
	rs->op_calls.clear();

	struct Case {
		const char *what;
		std::function<void()> draw;
		std::vector<CanvasDrawCall> calls;
	};
	const Case cases[] = {
		{ "line", [&] { item->draw_line(Vector2(1, 2), Vector2(3, 4), red, 2, true); },
				{ canvas_draw_call("canvas_item_add_line", { item_rid, Vector2(1, 2), Vector2(3, 4), red, 2.0, true }) } },
		{ "polyline", [&] { item->draw_polyline(two, red); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, two, one_red, -1.0, false }) } },
		{ "polyline colours", [&] { item->draw_polyline_colors(two, colors, 3, true); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, two, colors, 3.0, true }) } },
		{ "multiline", [&] { item->draw_multiline(four, red, 1); },
				{ canvas_draw_call("canvas_item_add_multiline", { item_rid, four, one_red, 1.0, false }) } },
		{ "multiline colours", [&] { item->draw_multiline_colors(four, colors, -1, true); },
				{ canvas_draw_call("canvas_item_add_multiline", { item_rid, four, colors, -1.0, true }) } },
		{ "filled rect, negative size", [&] { item->draw_rect(Rect2(10, 10, -4, -6), red); },
				{ canvas_draw_call("canvas_item_add_rect", { item_rid, Rect2(6, 4, 4, 6), red, false }) } },
		{ "outline wider than a side", [&] { item->draw_rect(Rect2(0, 0, 3, 10), red, false, 4); },
				{ canvas_draw_call("canvas_item_add_rect", { item_rid, Rect2(-2, -2, 7, 14), red, false }) } },
		{ "outline", [&] { item->draw_rect(Rect2(0, 0, 3, 10), red, false, 2, true); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, canvas_draw_points({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 10), Vector2(0, 10), Vector2(0, 0) }), one_red, 2.0, true }) } },
		{ "thin outline of a negative rect", [&] { item->draw_rect(Rect2(3, 10, -3, -10), red, false); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, canvas_draw_points({ Vector2(0, 0), Vector2(3, 0), Vector2(3, 10), Vector2(0, 10), Vector2(0, 0) }), one_red, -1.0, false }) } },
		{ "circle", [&] { item->draw_circle(Vector2(5, 6), 3, red); },
				{ canvas_draw_call("canvas_item_add_ellipse", { item_rid, Vector2(5, 6), 3.0, 3.0, red, false }) } },
		{ "ellipse ring closing its hole", [&] { item->draw_ellipse(Vector2(5, 6), 3, 5, red, false, 10); },
				{ canvas_draw_call("canvas_item_add_ellipse", { item_rid, Vector2(5, 6), 8.0, 10.0, red, false }) } },
		{ "ellipse ring", [&] { item->draw_ellipse(Vector2(5, 6), 3, 5, red, false, 9.9f); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, CanvasDrawGeometry::ellipse_outline(Vector2(5, 6), 3, 5), one_red, 9.9f, false }) } },
		{ "arc of two points, clamped to a turn", [&] { item->draw_arc(Vector2(), 2, 0, 10, 2, red); },
				{ canvas_draw_call("canvas_item_add_polyline", { item_rid, canvas_draw_points({ Vector2(2, 0), Vector2(2 * std::cos(Math::TAU), 2 * std::sin(Math::TAU)) }), one_red, -1.0, false }) } },
		{ "dashed line shorter than a dash", [&] { item->draw_dashed_line(Vector2(0, 0), Vector2(1, 0), red); },
				{ canvas_draw_call("canvas_item_add_line", { item_rid, Vector2(0, 0), Vector2(1, 0), red, -1.0, false }) } },
		{ "dashed line", [&] { item->draw_dashed_line(Vector2(0, 1), Vector2(9, 1), red, 2, 2, true, true); },
				{ canvas_draw_call("canvas_item_add_multiline", { item_rid, canvas_draw_points({ Vector2(0, 1), Vector2(1.5, 1), Vector2(3.5, 1), Vector2(5.5, 1), Vector2(7.5, 1), Vector2(9, 1) }), one_red, 2.0, true }) } },
		{ "primitive", [&] { item->draw_primitive(tri, colors, uvs); },
				{ canvas_draw_call("canvas_item_add_primitive", { item_rid, tri, colors, uvs, RID() }) } },
		{ "polygon", [&] { item->draw_polygon(tri, colors, uvs, texture); },
				{ canvas_draw_call("canvas_item_add_polygon", { item_rid, tri, colors, uvs, tex }) } },
		{ "coloured polygon", [&] { item->draw_colored_polygon(tri, red); },
				{ canvas_draw_call("canvas_item_add_polygon", { item_rid, tri, one_red, PackedVector2Array(), RID() }) } },
		{ "texture", [&] { item->draw_texture(texture, Vector2(3, 4), red); },
				{ canvas_draw_call("canvas_item_add_texture_rect", { item_rid, Rect2(3, 4, 16, 8), tex, false, red, false }) } },
		{ "texture rect", [&] { item->draw_texture_rect(texture, Rect2(1, 2, 3, 4), true, red, true); },
				{ canvas_draw_call("canvas_item_add_texture_rect", { item_rid, Rect2(1, 2, 3, 4), tex, true, red, true }) } },
		{ "texture rect region", [&] { item->draw_texture_rect_region(texture, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8)); },
				{ canvas_draw_call("canvas_item_add_texture_rect_region", { item_rid, Rect2(1, 2, 3, 4), tex, Rect2(0, 0, 8, 8), white, false, true }) } },
		{ "msdf region", [&] { item->draw_msdf_texture_rect_region(texture, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8), red, 2.9, 4.0, 1.5); },
				{ canvas_draw_call("canvas_item_add_msdf_texture_rect_region", { item_rid, Rect2(1, 2, 3, 4), tex, Rect2(0, 0, 8, 8), red, 2, 4.0, 1.5 }) } },
		{ "msdf region, negative outline", [&] { item->draw_msdf_texture_rect_region(texture, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8), red, -2.9); },
				{ canvas_draw_call("canvas_item_add_msdf_texture_rect_region", { item_rid, Rect2(1, 2, 3, 4), tex, Rect2(0, 0, 8, 8), red, -2, 4.0, 1.0 }) } },
		{ "msdf region, outline past the int range", [&] { item->draw_msdf_texture_rect_region(texture, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8), red, 1e300); },
				{ canvas_draw_call("canvas_item_add_msdf_texture_rect_region", { item_rid, Rect2(1, 2, 3, 4), tex, Rect2(0, 0, 8, 8), red, 2147483647, 4.0, 1.0 }) } },
		{ "lcd region", [&] { item->draw_lcd_texture_rect_region(texture, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8), red); },
				{ canvas_draw_call("canvas_item_add_lcd_texture_rect_region", { item_rid, Rect2(1, 2, 3, 4), tex, Rect2(0, 0, 8, 8), red }) } },
		{ "style box", [&] { item->draw_style_box(style_box, Rect2(1, 2, 3, 4)); },
				{ canvas_draw_call("style_box_draw", { item_rid, Rect2(1, 2, 3, 4) }) } },
		{ "mesh", [&] { item->draw_mesh(mesh, texture); },
				{ canvas_draw_call("canvas_item_add_mesh", { item_rid, RID::from_uint64(600), Transform2D(), white, tex }) } },
		{ "multimesh", [&] { item->draw_multimesh(multimesh, Ref<Texture2D>()); },
				{ canvas_draw_call("canvas_item_add_multimesh", { item_rid, RID::from_uint64(700), RID() }) } },
		{ "string", [&] { item->draw_string(font, Vector2(1, 2), "Hi"); },
				{ canvas_draw_call("font_draw_string", { item_rid, Vector2(1, 2), "Hi", 0, -1.0, 16, white, 3, 0, 0, 0.0 }) } },
		{ "multiline string", [&] { item->draw_multiline_string(font, Vector2(1, 2), "Hi", HORIZONTAL_ALIGNMENT_CENTER, 50, 12, 3, red, 1, 2, TextServer::DIRECTION_RTL, TextServer::ORIENTATION_VERTICAL, 2); },
				{ canvas_draw_call("font_draw_multiline_string", { item_rid, Vector2(1, 2), "Hi", 1, 50.0, 12, 3, red, 1, 2, 2, 1, 2.0 }) } },
		{ "string outline", [&] { item->draw_string_outline(font, Vector2(1, 2), "Hi"); },
				{ canvas_draw_call("font_draw_string_outline", { item_rid, Vector2(1, 2), "Hi", 0, -1.0, 16, 1, white, 3, 0, 0, 0.0 }) } },
		{ "multiline string outline", [&] { item->draw_multiline_string_outline(font, Vector2(1, 2), "Hi"); },
				{ canvas_draw_call("font_draw_multiline_string_outline", { item_rid, Vector2(1, 2), "Hi", 0, -1.0, 16, -1, 1, white, 3, 3, 0, 0, 0.0 }) } },
		{ "char", [&] { item->draw_char(font, Vector2(1, 2), String::utf8("é"), 20, red, 1.5); },
				{ canvas_draw_call("font_draw_char", { item_rid, Vector2(1, 2), 0xE9, 20, red, 1.5 }) } },
		{ "char outline", [&] { item->draw_char_outline(font, Vector2(1, 2), "A"); },
				{ canvas_draw_call("font_draw_char_outline", { item_rid, Vector2(1, 2), 65, 16, -1, white, 0.0 }) } },
		{ "transform", [&] { item->draw_set_transform(Vector2(7, 8), 0, Vector2(2, 3)); },
				{ canvas_draw_call("canvas_item_add_set_transform", { item_rid, Transform2D(2, 0, 0, 3, 7, 8) }) } },
		{ "transform matrix", [&] { item->draw_set_transform_matrix(Transform2D(1, 2, 3, 4, 5, 6)); },
				{ canvas_draw_call("canvas_item_add_set_transform", { item_rid, Transform2D(1, 2, 3, 4, 5, 6) }) } },
		{ "animation slice", [&] { item->draw_animation_slice(2, 0.5, 1, 0.25); },
				{ canvas_draw_call("canvas_item_add_animation_slice", { item_rid, 2.0, 0.5, 1.0, 0.25 }) } },
		{ "end of animation", [&] { item->draw_end_animation(); },
				{ canvas_draw_call("canvas_item_add_animation_slice", { item_rid, 1.0, 0.0, 2.0, 0.0 }) } },
		{ "older circle: always filled", [&] { CanvasItemDrawTestAccess::circle(item, Vector2(5, 6), 3, red); },
				{ canvas_draw_call("canvas_item_add_ellipse", { item_rid, Vector2(5, 6), 3.0, 3.0, red, false }) } },
		{ "older rect", [&] { CanvasItemDrawTestAccess::rect(item, Rect2(0, 0, 3, 10), red, false, 4); },
				{ canvas_draw_call("canvas_item_add_rect", { item_rid, Rect2(-2, -2, 7, 14), red, false }) } },
		{ "older dashed line", [&] { CanvasItemDrawTestAccess::dashed_line(item, Vector2(0, 0), Vector2(1, 0), red, 3); },
				{ canvas_draw_call("canvas_item_add_line", { item_rid, Vector2(0, 0), Vector2(1, 0), red, 3.0, false }) } },
		{ "older multiline", [&] { CanvasItemDrawTestAccess::multiline(item, four, red, 2); },
				{ canvas_draw_call("canvas_item_add_multiline", { item_rid, four, one_red, 2.0, false }) } },
		{ "older multiline colours", [&] { CanvasItemDrawTestAccess::multiline_colors(item, four, colors, 2); },
				{ canvas_draw_call("canvas_item_add_multiline", { item_rid, four, colors, 2.0, false }) } },
		{ "older string", [&] { CanvasItemDrawTestAccess::string(item, font, Vector2(1, 2), "Hi"); },
				{ canvas_draw_call("font_draw_string", { item_rid, Vector2(1, 2), "Hi", 0, -1.0, 16, white, 3, 0, 0, 0.0 }) } },
		{ "older char", [&] { CanvasItemDrawTestAccess::character(item, font, Vector2(1, 2), "A"); },
				{ canvas_draw_call("font_draw_char", { item_rid, Vector2(1, 2), 65, 16, white, 0.0 }) } },
	};
	for (const Case &c : cases) {
		c.draw();
		expect_calls(c.calls, c.what);
	}
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
}

TEST_F(CanvasItemDrawTest, PolygonWithAnAtlasTextureDrawsTheAtlasOverItsRegion) {
	Ref<AtlasTexture> atlas_texture;
	atlas_texture.instantiate();
	texture->width = 128;
	texture->height = 64;
	atlas_texture->set_atlas(texture);
	atlas_texture->set_region(Rect2(32, 16, 32, 16));
	const PackedVector2Array tri = canvas_draw_points({ Vector2(0, 0), Vector2(4, 0), Vector2(0, 4) });
	const PackedVector2Array uvs = canvas_draw_points({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) });
	const PackedColorArray colors = canvas_draw_colors({ red });

	item->draw_polygon(tri, colors, uvs, atlas_texture);
	expect_calls({ canvas_draw_call("canvas_item_add_polygon", { item_rid, tri, colors, canvas_draw_points({ Vector2(0.25, 0.25), Vector2(0.5, 0.25), Vector2(0.25, 0.5) }), texture->get_rid() }) }, "atlas");
	EXPECT_EQ(uvs[1], Vector2(1, 0)); // The caller's UVs are left alone.

	// An atlas texture without an atlas is sent as it is.
	Ref<AtlasTexture> empty;
	empty.instantiate();
	item->draw_polygon(tri, colors, uvs, empty);
	expect_calls({ canvas_draw_call("canvas_item_add_polygon", { item_rid, tri, colors, uvs, RID() }) }, "no atlas");

	// An atlas of no size cannot take the UVs onto its region.
	texture->width = 0;
	item->draw_polygon(tri, colors, uvs, atlas_texture);
	expect_calls({}, "atlas of no size");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "draw_polygon");
}

TEST_F(CanvasItemDrawTest, RefusalsReportUnderTheCommandsNameAndSendNothing) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	const std::string guard = "Condition \"!drawing\" is true.";
	const std::string pass_only = "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW.";
	const PackedVector2Array tri = canvas_draw_points({ Vector2(0, 0), Vector2(4, 0), Vector2(0, 4) });

	struct Case {
		const char *what;
		bool drawing;
		std::function<void()> draw;
		std::string function;
		std::string error;
		std::string message; // Empty: checked to be empty.
	};
	const Case cases[] = {
		{ "line outside the pass", false, [&] { item->draw_line(Vector2(), Vector2(1, 1), red); }, "draw_line", guard, pass_only },
		{ "circle outside the pass", false, [&] { item->draw_circle(Vector2(), 1, red); }, "draw_circle", guard, pass_only },
		{ "arc outside the pass", false, [&] { item->draw_arc(Vector2(), 1, 0, 1, 8, red); }, "draw_arc", guard, pass_only },
		{ "coloured polygon outside the pass", false, [&] { item->draw_colored_polygon(tri, red); }, "draw_polygon", guard, pass_only },
		{ "string outside the pass", false, [&] { item->draw_string(font, Vector2(), "x"); }, "draw_string", guard, pass_only },
		{ "end of animation outside the pass", false, [&] { item->draw_end_animation(); }, "draw_end_animation", guard, pass_only },
		{ "older circle outside the pass", false, [&] { CanvasItemDrawTestAccess::circle(item, Vector2(), 1, red); }, "draw_circle", guard, pass_only },
		{ "older multiline colours outside the pass", false, [&] { CanvasItemDrawTestAccess::multiline_colors(item, tri, PackedColorArray(), 1); }, "draw_multiline_colors", guard, pass_only },
		{ "null texture", true, [&] { item->draw_texture(Ref<Texture2D>(), Vector2()); }, "draw_texture", "Required object \"rp_texture\" is null.", "" },
		{ "null msdf texture", true, [&] { item->draw_msdf_texture_rect_region(Ref<Texture2D>(), Rect2(), Rect2()); }, "draw_msdf_texture_rect_region", "Required object \"rp_texture\" is null.", "" },
		{ "null style box", true, [&] { item->draw_style_box(Ref<StyleBox>(), Rect2()); }, "draw_style_box", "Required object \"rp_style_box\" is null.", "" },
		{ "null font", true, [&] { item->draw_multiline_string(Ref<Font>(), Vector2(), "x"); }, "draw_multiline_string", "Required object \"rp_font\" is null.", "" },
		{ "null mesh", false, [&] { item->draw_mesh(Ref<Mesh>(), Ref<Texture2D>()); }, "draw_mesh", "Required object \"rp_mesh\" is null.", "" },
		{ "null multimesh", false, [&] { item->draw_multimesh(Ref<MultiMesh>(), Ref<Texture2D>()); }, "draw_multimesh", "Required object \"rp_multimesh\" is null.", "" },
		{ "two characters", true, [&] { item->draw_char(font, Vector2(), "ab"); }, "draw_char", "Condition \"p_char.length() != 1\" is true.", "" },
		{ "no character", true, [&] { item->draw_char_outline(font, Vector2(), ""); }, "draw_char_outline", "Condition \"p_char.length() != 1\" is true.", "" },
		{ "character checked before the font", true, [&] { item->draw_char(Ref<Font>(), Vector2(), "ab"); }, "draw_char", "Condition \"p_char.length() != 1\" is true.", "" },
		{ "one character, null font", true, [&] { item->draw_char(Ref<Font>(), Vector2(), "a"); }, "draw_char", "Required object \"rp_font\" is null.", "" },
		{ "dash of zero", true, [&] { item->draw_dashed_line(Vector2(), Vector2(10, 0), red, -1, 0); }, "draw_dashed_line", "Condition \"p_dash <= 0.0\" is true.", "" },
		{ "negative dash", true, [&] { item->draw_dashed_line(Vector2(), Vector2(10, 0), red, -1, -2); }, "draw_dashed_line", "Condition \"p_dash <= 0.0\" is true.", "" },
	};
	for (const Case &c : cases) {
		CanvasItemDrawTestAccess::set_drawing(item, c.drawing);
		capture.clear();
		c.draw();
		expect_calls({}, c.what);
		ASSERT_EQ(capture.errors.size(), 1u) << c.what;
		EXPECT_EQ(capture.errors[0].function, c.function) << c.what;
		EXPECT_EQ(capture.errors[0].error, c.error) << c.what;
		EXPECT_EQ(capture.errors[0].message, c.message) << c.what;
	}

	// Unbounded point counts and non-finite input are refused before any
	// point list is made.
	struct Refusal {
		const char *what;
		std::function<void()> draw;
		std::string function;
	};
	const Refusal refusals[] = {
		{ "dashed line from NaN", [&] { item->draw_dashed_line(Vector2(nan, 0), Vector2(10, 0), red); }, "draw_dashed_line" },
		{ "dashed line to infinity", [&] { item->draw_dashed_line(Vector2(), Vector2(inf, 0), red); }, "draw_dashed_line" },
		{ "NaN dash", [&] { item->draw_dashed_line(Vector2(), Vector2(10, 0), red, -1, nan); }, "draw_dashed_line" },
		{ "infinite dash", [&] { item->draw_dashed_line(Vector2(), Vector2(10, 0), red, -1, inf); }, "draw_dashed_line" },
		{ "a trillion dashes", [&] { item->draw_dashed_line(Vector2(), Vector2(1e9f, 0), red, -1, 1e-3f); }, "draw_dashed_line" },
		{ "a line too long to measure", [&] { item->draw_dashed_line(Vector2(-3e38f, 0), Vector2(3e38f, 0), red); }, "draw_dashed_line" },
		{ "arc of one point", [&] { item->draw_arc(Vector2(), 1, 0, 1, 1, red); }, "draw_ellipse_arc" },
		{ "arc of no points", [&] { item->draw_ellipse_arc(Vector2(), 1, 2, 0, 1, 0, red); }, "draw_ellipse_arc" },
		{ "arc of a negative count", [&] { item->draw_arc(Vector2(), 1, 0, 1, -5, red); }, "draw_ellipse_arc" },
		{ "arc past the point cap", [&] { item->draw_arc(Vector2(), 1, 0, 1, (int)CanvasDrawGeometry::MAX_POINTS + 1, red); }, "draw_ellipse_arc" },
		{ "arc with a NaN angle", [&] { item->draw_arc(Vector2(), 1, nan, 1, 8, red); }, "draw_ellipse_arc" },
		{ "arc with an infinite radius", [&] { item->draw_ellipse_arc(Vector2(), 1, inf, 0, 1, 8, red); }, "draw_ellipse_arc" },
		{ "arc round a NaN centre", [&] { item->draw_arc(Vector2(0, nan), 1, 0, 1, 8, red); }, "draw_ellipse_arc" },
	};
	CanvasItemDrawTestAccess::set_drawing(item, true);
	for (const Refusal &r : refusals) {
		capture.clear();
		r.draw();
		expect_calls({}, r.what);
		ASSERT_EQ(capture.errors.size(), 1u) << r.what;
		EXPECT_EQ(capture.errors[0].function, r.function) << r.what;
		EXPECT_FALSE(capture.errors[0].message.empty()) << r.what;
	}

	// The cap leaves room for long arcs.
	capture.clear();
	item->draw_arc(Vector2(), 1, 0, 1, 100000, red);
	const std::vector<CanvasDrawCall> calls = take_calls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(PackedVector2Array(calls[0].args[1]).size(), 100000);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasItemDrawTest, MeshesAreAcceptedOutsideTheDrawPass) {
	Ref<CanvasDrawMesh> mesh;
	mesh.instantiate();
	CanvasItemDrawTestAccess::set_drawing(item, false);
	item->draw_mesh(mesh, Ref<Texture2D>(), Transform2D(1, 0, 0, 1, 5, 5), Color(0, 0, 0, 1));
	expect_calls({ canvas_draw_call("canvas_item_add_mesh", { item_rid, RID::from_uint64(600), Transform2D(1, 0, 0, 1, 5, 5), Color(0, 0, 0, 1), RID() }) }, "mesh");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasItemDrawTest, WidthGivenWithAFilledShapeWarnsAndStillDraws) {
	item->draw_rect(Rect2(0, 0, 3, 3), red, true, 0);
	item->draw_ellipse(Vector2(), 3, 5, red, true, 2);
	item->draw_circle(Vector2(), 3, red, true, -1);
	const std::vector<CanvasDrawCall> calls = take_calls();
	ASSERT_EQ(calls.size(), 3u);
	EXPECT_EQ(calls[0].name, "canvas_item_add_rect");
	EXPECT_EQ(calls[1].name, "canvas_item_add_ellipse");
	EXPECT_EQ(calls[2].name, "canvas_item_add_ellipse");
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "draw_rect");
	EXPECT_EQ(capture.shown()[0], "The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
	EXPECT_EQ(capture.errors[1].function, "draw_ellipse");
	EXPECT_EQ(capture.shown()[1], "The \"width\" argument has no effect when \"filled\" is \"true\".");
}

} // namespace
