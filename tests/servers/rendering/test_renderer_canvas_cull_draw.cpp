#include "servers/rendering/renderer_canvas_cull.h"

#include "support/canvas_cull_doubles.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

typedef RendererCanvasRender::Item::Command CanvasCommand;
typedef RendererCanvasRender::Item::CommandRect CanvasCommandRect;
typedef RendererCanvasRender::Item::CommandPrimitive CanvasCommandPrimitive;
typedef RendererCanvasRender::Item::CommandPolygon CanvasCommandPolygon;

class CanvasCullDrawTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	CanvasCullHarness h;
	RendererCanvasCull *cull = h.cull;
	RID item;

	void SetUp() override { item = h.item(); }
	void TearDown() override { cull->free(item); }

	std::vector<CanvasCommand *> commands() {
		std::vector<CanvasCommand *> out;
		for (CanvasCommand *c = h.get(item)->commands; c; c = c->next) {
			out.push_back(c);
		}
		return out;
	}
	const RecordingCanvasRender::PolygonData &polygon_of(CanvasCommand *p_command) {
		const RecordingCanvasRender::PolygonData *data = h.canvas_render.polygon(static_cast<CanvasCommandPolygon *>(p_command));
		EXPECT_NE(data, nullptr);
		static RecordingCanvasRender::PolygonData empty;
		return data ? *data : empty;
	}
};

TEST_F(CanvasCullDrawTest, RecordsFillFourKilobyteBlocksInOrder) {
	RendererCanvasCull::Item *ci = h.get(item);
	ci->rect_dirty = false;
	cull->canvas_item_add_clip_ignore(item, true);
	EXPECT_TRUE(ci->rect_dirty);
	EXPECT_TRUE(ci->blocks.is_empty()); // The first record is allocated on its own.

	for (int i = 0; i < 100; i++) {
		cull->canvas_item_add_set_transform(item, Transform2D(0, Vector2(i, 0)));
	}
	ASSERT_GE(ci->blocks.size(), 2);
	// Each record sits inside a block, back to back, and no block overflows.
	std::vector<CanvasCommand *> list = commands();
	ASSERT_EQ(list.size(), 101u);
	EXPECT_EQ((uint8_t *)list[1], ci->blocks[0].memory);
	for (int b = 0; b < ci->blocks.size(); b++) {
		EXPECT_LE(ci->blocks[b].usage, 4096u);
	}
	for (size_t i = 1; i < list.size(); i++) {
		EXPECT_EQ(static_cast<RendererCanvasRender::Item::CommandTransform *>(list[i])->xform.get_origin().x, (float)(i - 1));
		EXPECT_EQ((uintptr_t)list[i] % 16, 0u);
	}
	// A record that does not fit starts the next block.
	const uint32_t last_usage = ci->blocks[ci->blocks.size() - 1].usage;
	EXPECT_GT(last_usage, 0u);
	EXPECT_LT(ci->blocks[0].usage + sizeof(RendererCanvasRender::Item::CommandTransform), 4096u + 64u);
}

TEST_F(CanvasCullDrawTest, TextureRectanglesStoreFlipsTilingAndTranspose) {
	const RID tex = RID::from_uint64(3);
	typedef RendererCanvasRender R;
	struct Case {
		const char *what;
		std::function<void()> call;
		Rect2 rect;
		Rect2 source;
		uint16_t flags;
	} cases[] = {
		{ "negative width", [&] { cull->canvas_item_add_texture_rect(item, Rect2(0, 0, -10, 20), tex); }, Rect2(0, 0, 10, 20), Rect2(), R::RECT_FLAG_FLIP_H },
		{ "tiled", [&] { cull->canvas_item_add_texture_rect(item, Rect2(0, 0, -10, 20), tex, true); }, Rect2(0, 0, 10, 20), Rect2(0, 0, 10, 20), R::RECT_FLAG_REGION | R::RECT_FLAG_TILE | R::RECT_FLAG_FLIP_H },
		{ "transposed after flips", [&] { cull->canvas_item_add_texture_rect(item, Rect2(0, 0, 4, -8), tex, false, Color(1, 1, 1), true); }, Rect2(0, 0, 8, 4), Rect2(), R::RECT_FLAG_FLIP_V | R::RECT_FLAG_TRANSPOSE },
		{ "double flip cancels", [&] { cull->canvas_item_add_texture_rect_region(item, Rect2(0, 0, -10, 5), tex, Rect2(0, 0, -3, 4), Color(1, 1, 1), false, false); }, Rect2(0, 0, 10, 5), Rect2(0, 0, 3, 4), R::RECT_FLAG_REGION },
		{ "region clip uv", [&] { cull->canvas_item_add_texture_rect_region(item, Rect2(0, 0, 1, -1), tex, Rect2(0, 0, 1, 1)); }, Rect2(0, 0, 1, 1), Rect2(0, 0, 1, 1), R::RECT_FLAG_REGION | R::RECT_FLAG_FLIP_V | R::RECT_FLAG_CLIP_UV },
		{ "lcd", [&] { cull->canvas_item_add_lcd_texture_rect_region(item, Rect2(0, 0, 2, 2), tex, Rect2(0, 0, 1, -1), Color(1, 1, 1)); }, Rect2(0, 0, 2, 2), Rect2(0, 0, 1, 1), R::RECT_FLAG_REGION | R::RECT_FLAG_LCD | R::RECT_FLAG_FLIP_V },
	};
	for (const Case &c : cases) {
		cull->canvas_item_clear(item);
		c.call();
		ASSERT_EQ(commands().size(), 1u) << c.what;
		CanvasCommandRect *r = static_cast<CanvasCommandRect *>(commands()[0]);
		EXPECT_EQ(r->rect, c.rect) << c.what;
		EXPECT_EQ(r->source, c.source) << c.what;
		EXPECT_EQ(r->flags, c.flags) << c.what;
		EXPECT_EQ(r->texture, tex) << c.what;
	}
	cull->canvas_item_clear(item);
	cull->canvas_item_add_msdf_texture_rect_region(item, Rect2(0, 0, 1, 1), tex, Rect2(0, 0, 1, 1), Color(1, 1, 1), 4, 3.0, 2.0);
	CanvasCommandRect *msdf = static_cast<CanvasCommandRect *>(commands()[0]);
	EXPECT_EQ(msdf->outline, 0.5f);
	EXPECT_EQ(msdf->px_range, 3.0f);
	EXPECT_EQ(msdf->flags, R::RECT_FLAG_REGION | R::RECT_FLAG_MSDF);
}

TEST_F(CanvasCullDrawTest, PrimitiveColoursFallBackToTheFirstOrWhite) {
	const Vector<Vector2> pts = { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) };
	cull->canvas_item_add_primitive(item, pts, Vector<Color>{ Color(1, 0, 0), Color(0, 1, 0) }, Vector<Vector2>{ Vector2(5, 5) }, RID());
	cull->canvas_item_add_primitive(item, pts, Vector<Color>(), Vector<Vector2>(), RID());
	CanvasCommandPrimitive *a = static_cast<CanvasCommandPrimitive *>(commands()[0]);
	CanvasCommandPrimitive *b = static_cast<CanvasCommandPrimitive *>(commands()[1]);
	EXPECT_EQ(a->point_count, 3u);
	EXPECT_EQ(a->colors[2], Color(1, 0, 0));
	EXPECT_EQ(a->colors[1], Color(0, 1, 0));
	EXPECT_EQ(a->uvs[0], Vector2(5, 5));
	EXPECT_EQ(a->uvs[1], Vector2());
	EXPECT_EQ(b->colors[0], Color(1, 1, 1, 1));
}

TEST_F(CanvasCullDrawTest, LineGeometryAndFeathers) {
	const Color c(0.2, 0.4, 0.6, 1.0);
	const Color c0(0.2, 0.4, 0.6, 0.0);
	cull->canvas_item_add_line(item, Vector2(0, 0), Vector2(10, 0), c, 2.0, true);
	std::vector<CanvasCommand *> list = commands();
	ASSERT_EQ(list.size(), 9u);
	CanvasCommandPrimitive *line = static_cast<CanvasCommandPrimitive *>(list[0]);
	EXPECT_EQ(line->points[0], Vector2(0, 1));
	EXPECT_EQ(line->points[1], Vector2(0, -1));
	EXPECT_EQ(line->points[2], Vector2(10, -1));
	EXPECT_EQ(line->points[3], Vector2(10, 1));
	// Left band: A, A + F, D + F, D with F = (0, 1.25).
	CanvasCommandPrimitive *left = static_cast<CanvasCommandPrimitive *>(list[1]);
	EXPECT_EQ(left->points[1], Vector2(0, 2.25));
	EXPECT_EQ(left->points[2], Vector2(10, 2.25));
	EXPECT_EQ(left->colors[0], c);
	EXPECT_EQ(left->colors[1], c0);
	// Top-left corner: A, A + G, A + F + G, A + F with G = (-1.25, 0).
	CanvasCommandPrimitive *corner = static_cast<CanvasCommandPrimitive *>(list[5]);
	EXPECT_EQ(corner->points[2], Vector2(-1.25, 2.25));
	EXPECT_EQ(corner->colors[3], c0);

	// A thin line: two points, feathers of full width 1.25; width 0.4 gives 0.5.
	struct Case {
		float width;
		float feather;
		uint32_t points;
	} cases[] = { { -1.0f, 1.25f, 2 }, { 0.4f, 0.5f, 4 }, { 1.0f, 1.25f, 4 } };
	for (const Case &k : cases) {
		cull->canvas_item_clear(item);
		cull->canvas_item_add_line(item, Vector2(0, 0), Vector2(10, 0), c, k.width, true);
		list = commands();
		ASSERT_EQ(list.size(), 9u);
		EXPECT_EQ(static_cast<CanvasCommandPrimitive *>(list[0])->point_count, k.points);
		CanvasCommandPrimitive *band = static_cast<CanvasCommandPrimitive *>(list[1]);
		EXPECT_FLOAT_EQ(band->points[1].y - band->points[0].y, k.feather) << k.width;
	}

	// Multilines: one line per pair, or one line list when thin.
	cull->canvas_item_clear(item);
	const Vector<Vector2> pts = { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) };
	cull->canvas_item_add_multiline(item, pts, Vector<Color>{ c }, 2.0, true);
	EXPECT_EQ(commands().size(), 18u);
	cull->canvas_item_clear(item);
	cull->canvas_item_add_multiline(item, pts, Vector<Color>{ Color(1, 0, 0), Color(0, 1, 0) }, -1.0);
	ASSERT_EQ(commands().size(), 1u);
	EXPECT_EQ(static_cast<CanvasCommandPolygon *>(commands()[0])->primitive, RenderingServer::PRIMITIVE_LINES);
	EXPECT_EQ(polygon_of(commands()[0]).colors, (Vector<Color>{ Color(1, 0, 0), Color(1, 0, 0), Color(0, 1, 0), Color(0, 1, 0) }));
}

TEST_F(CanvasCullDrawTest, RectangleFeathersLieOutside) {
	struct Case {
		Rect2 rect;
		float feather;
	} cases[] = { { Rect2(0, 0, 0.5, 10), 0.625f }, { Rect2(0, 0, 100, 50), 1.25f } };
	for (const Case &k : cases) {
		cull->canvas_item_clear(item);
		cull->canvas_item_add_rect(item, k.rect, Color(1, 1, 1), true);
		std::vector<CanvasCommand *> list = commands();
		ASSERT_EQ(list.size(), 9u);
		EXPECT_EQ(static_cast<CanvasCommandRect *>(list[0])->rect, k.rect);
		// Top band (first feather) goes up by f from the top edge.
		CanvasCommandPrimitive *top = static_cast<CanvasCommandPrimitive *>(list[1]);
		EXPECT_FLOAT_EQ(top->points[1].y, -k.feather);
		// The last corner is the bottom-right square of size f.
		CanvasCommandPrimitive *br = static_cast<CanvasCommandPrimitive *>(list[8]);
		EXPECT_FLOAT_EQ(br->points[2].x, k.rect.size.x + k.feather);
		EXPECT_FLOAT_EQ(br->points[2].y, k.rect.size.y + k.feather);
	}
}

TEST_F(CanvasCullDrawTest, PolylineStripsCapsAndMiters) {
	const Color c(1, 1, 1, 1);
	// A right angle: the joint's offset is √2 long.
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(0, 0), Vector2(10, 0), Vector2(10, 10) }, Vector<Color>{ c }, 2.0, false);
	const RecordingCanvasRender::PolygonData &strip = polygon_of(commands()[0]);
	ASSERT_EQ(strip.points.size(), 6);
	EXPECT_NEAR((strip.points[2] - Vector2(10, 0)).length(), Math::sqrt(2.0), 1e-5);
	EXPECT_EQ(static_cast<CanvasCommandPolygon *>(commands()[0])->primitive, RenderingServer::PRIMITIVE_TRIANGLE_STRIP);

	// Antialiased and open: main 2n + 4, bands 2n + 5, in the order main, left, right.
	cull->canvas_item_clear(item);
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(0, 0), Vector2(10, 0), Vector2(20, 0) }, Vector<Color>{ c }, 2.0, true);
	ASSERT_EQ(commands().size(), 3u);
	EXPECT_EQ(polygon_of(commands()[0]).points.size(), 10);
	EXPECT_EQ(polygon_of(commands()[1]).points.size(), 11);
	EXPECT_EQ(polygon_of(commands()[2]).points.size(), 11);
	// The start cap points back from the first segment by the feather.
	EXPECT_EQ(polygon_of(commands()[0]).points[0], Vector2(-1.25, -1)); // A_0 = p_0 + orthogonal((1, 0)) × w ÷ 2.

	// Closed: no caps, and the first and last pairs coincide.
	cull->canvas_item_clear(item);
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 0) }, Vector<Color>{ c }, 2.0, true);
	const RecordingCanvasRender::PolygonData &loop = polygon_of(commands()[0]);
	ASSERT_EQ(loop.points.size(), 8);
	EXPECT_TRUE(loop.points[0].is_equal_approx(loop.points[6]));

	// Thin: colours 0, 1, 1 for three points and two colours; white with none.
	cull->canvas_item_clear(item);
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }, Vector<Color>{ Color(1, 0, 0), Color(0, 1, 0) }, -1.0, true);
	EXPECT_EQ(count_text(errors, "Antialiasing is not supported for thin polylines drawn using line strips (`p_width < 0`)."), 1);
	EXPECT_EQ(polygon_of(commands()[0]).colors, (Vector<Color>{ Color(1, 0, 0), Color(0, 1, 0), Color(0, 1, 0) }));
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }, Vector<Color>(), -1.0);
	EXPECT_EQ(polygon_of(commands()[1]).colors, (Vector<Color>{ Color(1, 1, 1, 1) }));

	// Two coincident points count as closed and do not fail.
	errors.clear();
	cull->canvas_item_add_polyline(item, Vector<Vector2>{ Vector2(3, 3), Vector2(3, 3) }, Vector<Color>{ c }, 2.0, true);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(CanvasCullDrawTest, EllipseIsAFixedFan) {
	cull->canvas_item_add_ellipse(item, Vector2(5, 5), 0.2, 0.1, Color(1, 1, 1), true);
	ASSERT_EQ(commands().size(), 2u);
	const RecordingCanvasRender::PolygonData &fan = polygon_of(commands()[0]);
	EXPECT_EQ(fan.points.size(), 66);
	EXPECT_EQ(fan.indices.size(), 192);
	EXPECT_EQ(fan.points[65], Vector2(5, 5));
	EXPECT_EQ(fan.indices[0], 65);
	const RecordingCanvasRender::PolygonData &feather = polygon_of(commands()[1]);
	EXPECT_EQ(feather.points.size(), 130);
	// Radii 0.2 and 0.1 give a feather of 0.25 on both radii.
	EXPECT_FLOAT_EQ(feather.points[1].x, 5.0f + 0.45f);
}

TEST_F(CanvasCullDrawTest, PolygonDataIsCheckedAgainstTheVertexCount) {
	const Vector<Vector2> square = { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) };
	const Vector<Vector2> tri = { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) };
	struct Case {
		const char *what;
		std::function<void()> call;
		size_t records; // Appended despite the refusal.
	} refused[] = {
		{ "polygon with two colours for four points", [&] { cull->canvas_item_add_polygon(item, square, Vector<Color>{ Color(), Color() }); }, 0 },
		{ "polygon with short UVs", [&] { cull->canvas_item_add_polygon(item, square, Vector<Color>(), Vector<Vector2>{ Vector2() }); }, 0 },
		{ "triangle array index past the vertices", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, 1, 3 }, tri, Vector<Color>()); }, 1 },
		{ "triangle array negative index", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, -1, 2 }, tri, Vector<Color>()); }, 1 },
		{ "triangle count beyond the indices", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, 1, 2, 0, 1, 2, 0, 1, 2 }, tri, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), 5); }, 1 },
		{ "huge triangle count", [&] { cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, 1, 2 }, tri, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), 0x40000000); }, 1 },
	};
	for (const Case &c : refused) {
		cull->canvas_item_clear(item);
		errors.clear();
		const int polygons = h.canvas_render.polygons.size();
		c.call();
		EXPECT_EQ(errors.errors.size(), 1u) << c.what;
		EXPECT_EQ(commands().size(), c.records) << c.what;
		EXPECT_EQ(h.canvas_render.polygons.size(), polygons) << c.what;
	}

	// Accepted forms: one colour for all, all indices, or `count` triangles.
	errors.clear();
	cull->canvas_item_clear(item);
	cull->canvas_item_add_polygon(item, square, Vector<Color>{ Color(1, 0, 0) });
	cull->canvas_item_add_triangle_array(item, Vector<int>{ 0, 1, 2, 2, 1, 0 }, tri, Vector<Color>{ Color() }, Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), 1);
	EXPECT_TRUE(errors.errors.empty());
	EXPECT_EQ(polygon_of(commands()[0]).indices.size(), 6);
	EXPECT_EQ(polygon_of(commands()[1]).count, 3);
	EXPECT_EQ(static_cast<CanvasCommandPolygon *>(commands()[1])->polygon.rect_cache, Rect2(0, 0, 1, 1));

	// Clearing gives the polygons back to the renderer.
	cull->canvas_item_clear(item);
	EXPECT_EQ(h.canvas_render.polygons.size(), 0);
}

TEST_F(CanvasCullDrawTest, BoundsFollowTheCommandsAndTheirTransforms) {
	RendererCanvasCull::Item *ci = h.get(item);
	EXPECT_EQ(cull->_debug_canvas_item_get_rect(item), Rect2());
	cull->canvas_item_add_rect(item, Rect2(0, 0, 10, 10), Color(1, 1, 1));
	cull->canvas_item_add_set_transform(item, Transform2D(0, Vector2(100, 0)));
	cull->canvas_item_add_primitive(item, Vector<Vector2>{ Vector2(0, 0), Vector2(5, -5) }, Vector<Color>(), Vector<Vector2>(), RID());
	EXPECT_EQ(cull->_debug_canvas_item_get_rect(item), Rect2(0, -5, 105, 15));
	EXPECT_FALSE(ci->rect_dirty);
	cull->canvas_item_set_custom_rect(item, true, Rect2(1, 2, 3, 4));
	EXPECT_EQ(cull->_debug_canvas_item_get_rect(item), Rect2(1, 2, 3, 4));
}

} // namespace
