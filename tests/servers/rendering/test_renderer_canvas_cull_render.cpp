#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/engine.h"
#include "core/math/random_pcg.h"
#include "servers/rendering/rendering_server_default.h"
#include "support/canvas_cull_doubles.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CanvasCullRenderTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	CanvasCullHarness h;
	RendererCanvasCull *cull = h.cull;
	RID canvas;

	void SetUp() override { canvas = h.canvas(); }

	// An item under p_parent that draws a 10 by 10 square at the origin.
	RID drawn(RID p_parent, const Vector2 &p_pos = Vector2()) {
		RID rid = h.item(p_parent);
		cull->canvas_item_set_transform(rid, Transform2D(0, p_pos));
		cull->canvas_item_add_rect(rid, Rect2(0, 0, 10, 10), Color(1, 1, 1));
		return rid;
	}
	std::vector<RID> drawn_order(const Rect2 &p_clip = Rect2(0, 0, 1000, 1000), uint32_t p_mask = 0xffffffff, const Transform2D &p_canvas_xform = Transform2D()) {
		std::vector<RID> out;
		for (RendererCanvasRender::Item *item : h.render(canvas, p_clip, p_mask, p_canvas_xform)) {
			out.push_back(static_cast<RendererCanvasCull::Item *>(item)->self);
		}
		return out;
	}
};

TEST_F(CanvasCullRenderTest, ZLevelsOrderTheListWhateverTheTree) {
	RID a = drawn(canvas);
	RID a_child = drawn(a);
	RID b = drawn(canvas);
	cull->canvas_item_set_z_index(a, 10);
	cull->canvas_item_set_z_index(a_child, 4096); // Relative: 4106 clamps to 4096.
	cull->canvas_item_set_z_index(b, -3);
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ b, a, a_child }));
	EXPECT_EQ(h.get(a_child)->final_z, 4096);

	cull->canvas_item_set_z_index(a, -10);
	cull->canvas_item_set_z_index(a_child, -4096);
	EXPECT_EQ(drawn_order().front(), a_child);
	EXPECT_EQ(h.get(a_child)->final_z, -4096);

	cull->canvas_item_set_z_as_relative_to_parent(a_child, false);
	cull->canvas_item_set_z_index(a_child, 0);
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ a, b, a_child }));
}

TEST_F(CanvasCullRenderTest, SiblingsByDrawIndexAndBehindParent) {
	RID parent = drawn(canvas);
	RID first = drawn(parent);
	RID second = drawn(parent);
	RID behind = drawn(parent);
	cull->canvas_item_set_draw_index(first, 5);
	cull->canvas_item_set_draw_index(second, 1);
	cull->canvas_item_set_draw_behind_parent(behind, true);
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ behind, parent, second, first }));

	// An item with nothing to draw is not listed, but its children are walked.
	cull->canvas_item_clear(parent);
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ behind, second, first }));
}

TEST_F(CanvasCullRenderTest, ModulationAndClipThresholdsDropWholeSubtrees) {
	RID parent = drawn(canvas);
	RID child = drawn(parent);
	cull->canvas_item_set_modulate(child, Color(1, 1, 1, 100)); // Cannot bring the alpha back.

	struct AlphaCase {
		float alpha;
		size_t drawn;
	} alphas[] = { { 0.006f, 0 }, { 0.007f, 2 }, { 1.0f, 2 } };
	for (const AlphaCase &c : alphas) {
		cull->canvas_item_set_modulate(parent, Color(1, 1, 1, c.alpha));
		EXPECT_EQ(drawn_order().size(), c.drawn) << c.alpha;
	}

	// The clip rectangle is the item's screen bounds; thinner than half a pixel drops the subtree.
	cull->canvas_item_set_clip(parent, true);
	struct ClipCase {
		float width;
		size_t drawn;
	} clips[] = { { 0.4f, 0 }, { 0.5f, 2 } };
	for (const ClipCase &c : clips) {
		cull->canvas_item_clear(parent);
		cull->canvas_item_set_clip(parent, true);
		cull->canvas_item_add_rect(parent, Rect2(0.2, 0, c.width, 10), Color(1, 1, 1));
		EXPECT_EQ(drawn_order().size(), c.drawn) << c.width;
	}
	// Rounded half away from zero, and the children clip against the owner.
	RendererCanvasCull::Item *p = h.get(parent);
	EXPECT_EQ(p->final_clip_rect, Rect2(0, 0, 1, 10));
	EXPECT_EQ(h.get(child)->final_clip_owner, p);
}

TEST_F(CanvasCullRenderTest, VisibilityLayerAndMaskHideSubtrees) {
	RID parent = drawn(canvas);
	RID child = drawn(parent);
	cull->canvas_item_set_visibility_layer(parent, 2);
	EXPECT_EQ(drawn_order(Rect2(0, 0, 1000, 1000), 1).size(), 0u);
	EXPECT_EQ(drawn_order(Rect2(0, 0, 1000, 1000), 2).size(), 2u);
	cull->canvas_item_set_visible(child, false);
	EXPECT_EQ(drawn_order(Rect2(0, 0, 1000, 1000), 2), (std::vector<RID>{ parent }));
	// Off screen: not listed.
	EXPECT_EQ(drawn_order(Rect2(500, 500, 10, 10), 2, Transform2D(0, Vector2(100, 0))).size(), 0u);
}

TEST_F(CanvasCullRenderTest, YSortOrdersDescendantsByTheirOrigin) {
	RID root = drawn(canvas);
	cull->canvas_item_set_sort_children_by_y(root, true);
	RID low = drawn(root, Vector2(0, 50));
	RID high = drawn(root, Vector2(0, 10));
	RID inner = drawn(root, Vector2(0, 30));
	cull->canvas_item_set_sort_children_by_y(inner, true);
	RID inner_child = drawn(inner, Vector2(0, -25)); // At y 5 under its parent: joins the outer sort.
	RID plain = drawn(root, Vector2(0, 40));
	RID plain_child = drawn(plain, Vector2(0, -35)); // Not y-sorting parent: drawn after it.

	EXPECT_EQ(drawn_order(), (std::vector<RID>{ root, inner_child, high, inner, plain, plain_child, low }));
	EXPECT_EQ(h.get(inner_child)->final_transform.get_origin(), Vector2(0, 5));
	EXPECT_EQ(h.get(root)->y_sort_descendant_count, 5);

	// Hiding by layer shrinks only this cull's array; hiding by visibility changes the count.
	cull->canvas_item_set_visibility_layer(inner, 2);
	EXPECT_EQ(drawn_order(Rect2(0, 0, 1000, 1000), 1), (std::vector<RID>{ root, high, plain, plain_child, low }));
	EXPECT_EQ(h.get(root)->y_sort_descendant_count, 5);
	cull->canvas_item_set_visible(high, false);
	EXPECT_EQ(h.get(root)->y_sort_descendant_count, -1);
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ root, inner_child, inner, plain, plain_child, low }));
	EXPECT_EQ(h.get(root)->y_sort_descendant_count, 4);

	// Origins closer than the tolerance keep their collection order.
	cull->canvas_item_set_transform(low, Transform2D(0, Vector2(0, 100000.5)));
	cull->canvas_item_set_transform(plain, Transform2D(0, Vector2(0, 100000)));
	std::vector<RID> order = drawn_order(Rect2(-1e6, -1e6, 2e6, 2e6));
	EXPECT_LT(std::find(order.begin(), order.end(), low), std::find(order.begin(), order.end(), plain));
}

TEST_F(CanvasCullRenderTest, AYSortRootWithAZeroColourComponentKeepsItsColour) {
	RID root = drawn(canvas);
	RID child = drawn(root, Vector2(0, 5));
	cull->canvas_item_set_sort_children_by_y(root, true);
	cull->canvas_item_set_modulate(root, Color(0, 1, 0.5, 1));
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ root, child }));
	EXPECT_EQ(h.get(root)->final_modulate, Color(0, 1, 0.5, 1));
	EXPECT_EQ(h.get(child)->final_modulate, Color(0, 1, 0.5, 1));
}

TEST_F(CanvasCullRenderTest, LargeYSortsGrowTheirBufferAcrossFrames) {
	RID root = h.item(canvas);
	cull->canvas_item_set_sort_children_by_y(root, true);
	std::vector<RID> items;
	for (int i = 0; i < 3000; i++) {
		items.push_back(drawn(root, Vector2(i % 7, 3000 - i)));
	}
	std::vector<RID> order = drawn_order(Rect2(-10, -10, 5000, 5000));
	ASSERT_EQ(order.size(), items.size());
	EXPECT_EQ(order.front(), items.back());
	EXPECT_EQ(order.back(), items.front());
	// Adding children invalidates the cached count, so the array follows.
	for (int i = 0; i < 10; i++) {
		items.push_back(drawn(root, Vector2(0, -1 - i)));
	}
	order = drawn_order(Rect2(-10, -20, 5000, 5000));
	ASSERT_EQ(order.size(), items.size());
	EXPECT_EQ(order.front(), items.back());
}

TEST_F(CanvasCullRenderTest, RandomYSortedLayersMatchAPlainSort) {
	// Reference: a stable sort by y (exact ties keep the children's order)
	// and bounds from Transform2D::xform, over random rotated items.
	RandomPCG rng(77);
	for (int round = 0; round < 5; round++) {
		RID layer = h.item(canvas);
		cull->canvas_item_set_sort_children_by_y(layer, true);
		struct Expected {
			RID rid;
			float y;
			int order;
			Rect2 bounds;
		};
		std::vector<Expected> expected;
		const int count = 200 + round * 300;
		for (int i = 0; i < count; i++) {
			RID item = h.item(layer);
			cull->canvas_item_set_draw_index(item, i);
			const float y = 60.0f + (float)(rng.rand() % 64) * 8.0f; // Many exact ties.
			const Transform2D xform(rng.randf() * 6.0f, Vector2(60.0f + rng.randf() * 900.0f, y)); // Wholly on screen.
			const Rect2 rect(rng.randf() * 4.0f, rng.randf() * 4.0f, 1.0f + rng.randf() * 30.0f, 1.0f + rng.randf() * 30.0f);
			cull->canvas_item_set_transform(item, xform);
			cull->canvas_item_add_rect(item, rect, Color(1, 1, 1));
			expected.push_back({ item, y, i, xform.xform(rect) });
		}
		std::stable_sort(expected.begin(), expected.end(), [](const Expected &a, const Expected &b) { return a.y < b.y; });
		std::vector<RID> order = drawn_order(Rect2(0, 0, 2000, 2000));
		ASSERT_EQ(order.size(), expected.size());
		for (size_t i = 0; i < order.size(); i++) {
			ASSERT_EQ(order[i], expected[i].rid) << "round " << round << " position " << i;
			EXPECT_EQ(h.get(order[i])->global_rect, expected[i].bounds);
		}
		cull->free(layer);
		for (const Expected &e : expected) {
			cull->free(e.rid);
		}
	}
}

TEST_F(CanvasCullRenderTest, CanvasGroupFitsItsContent) {
	RID group = h.item(canvas);
	cull->canvas_item_set_canvas_group_mode(group, RenderingServer::CANVAS_GROUP_MODE_CLIP_AND_DRAW, 2.0, true, 3.0);
	RID a = drawn(group, Vector2(10, 10));
	RID b = drawn(group, Vector2(40, 20));
	cull->canvas_item_set_draw_behind_parent(b, false);

	// All children come first, then the group with one rectangle covering them.
	EXPECT_EQ(drawn_order(), (std::vector<RID>{ a, b, group }));
	RendererCanvasCull::Item *g = h.get(group);
	ASSERT_NE(g->commands, nullptr);
	EXPECT_EQ(g->commands->next, nullptr);
	RendererCanvasRender::Item::CommandRect *rect = static_cast<RendererCanvasRender::Item::CommandRect *>(g->commands);
	EXPECT_EQ(rect->flags, RendererCanvasRender::RECT_FLAG_GROUP);
	EXPECT_EQ(rect->rect, Rect2(7, 7, 46, 26)); // (10, 10)-(50, 30) grown by 3.
	EXPECT_EQ(g->global_rect, Rect2(5, 5, 50, 30)); // And by the clear margin 2.
	EXPECT_EQ(h.get(a)->canvas_group_owner, g);

	// Rebuilt, not appended to, on the next frame.
	drawn_order();
	EXPECT_EQ(g->commands->next, nullptr);
}

TEST_F(CanvasCullRenderTest, RepeatWidensTheBoundsOfTheSource) {
	RID item = drawn(canvas, Vector2(-60, 0)); // Off the clip rectangle on its own.
	EXPECT_EQ(drawn_order(Rect2(0, 0, 100, 100)).size(), 0u);
	cull->canvas_set_item_repeat(item, Vector2(100, 0), 3);
	drawn_order(Rect2(0, 0, 100, 100)); // First frame anchors the source transform.
	EXPECT_EQ(drawn_order(Rect2(0, 0, 100, 100)), (std::vector<RID>{ item }));
	EXPECT_EQ(h.get(item)->global_rect, Rect2(-160, 0, 310, 10));

	cull->canvas_set_item_mirroring(canvas, item, Vector2(100, 0));
	drawn_order(Rect2(0, 0, 100, 100));
	EXPECT_EQ(h.get(item)->global_rect, Rect2(-60, 0, 110, 10));
}

TEST_F(CanvasCullRenderTest, NotifiersEnterAndExitAfterTheFrame) {
	std::vector<std::string> calls;
	RID item = h.item(canvas);
	cull->canvas_item_set_visibility_notifier(item, true, Rect2(0, 0, 10, 10), CanvasFunctionCallable::make([&] { calls.push_back("enter"); }), CanvasFunctionCallable::make([&] { calls.push_back("exit"); }));

	h.compositor.frame = 1;
	drawn_order();
	EXPECT_TRUE(calls.empty());
	cull->update_visibility_notifiers();
	EXPECT_EQ(calls, (std::vector<std::string>{ "enter" }));
	h.compositor.frame = 2;
	drawn_order();
	cull->update_visibility_notifiers();
	EXPECT_EQ(calls.size(), 1u);

	h.compositor.frame = 3;
	drawn_order(Rect2(0, 0, 1000, 1000), 0xffffffff, Transform2D(0, Vector2(-100, 0)));
	cull->update_visibility_notifiers();
	EXPECT_EQ(calls, (std::vector<std::string>{ "enter", "exit" }));
	cull->update_visibility_notifiers();
	EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CanvasCullRenderTest, NotifierCallbacksMayFreeItems) {
	// Each enter callback frees the other items, whose records share the list.
	std::vector<RID> items;
	int entered = 0;
	for (int i = 0; i < 4; i++) {
		RID item = h.item(canvas);
		items.push_back(item);
		cull->canvas_item_set_visibility_notifier(item, true, Rect2(0, 0, 10, 10), CanvasFunctionCallable::make([&, i] {
			entered++;
			for (int j = 0; j < (int)items.size(); j++) {
				if (j != i && items[j].is_valid()) {
					cull->free(items[j]);
					items[j] = RID();
				}
			}
		}),
				Callable());
	}
	drawn_order();
	cull->update_visibility_notifiers();
	EXPECT_EQ(entered, 4); // Gathered before any callback ran.
	EXPECT_EQ(cull->canvas_item_owner.get_rid_count(), 0u);
	EXPECT_TRUE(errors.errors.empty());
	h.compositor.frame++;
	drawn_order();
	cull->update_visibility_notifiers();
}

TEST_F(CanvasCullRenderTest, InterpolatedItemsAreDrawnAtTheBlend) {
	Engine *engine = Engine::get_singleton() ? nullptr : memnew(Engine);
	cull->set_physics_interpolation_enabled(true);
	RID item = drawn(canvas);
	cull->canvas_item_set_transform(item, Transform2D(0, Vector2(100, 0)));
	Engine::get_singleton()->physics_interpolation_fraction.set(0.25);
	drawn_order();
	EXPECT_EQ(h.get(item)->final_transform.get_origin(), Vector2(25, 0));
	cull->tick();
	drawn_order();
	EXPECT_EQ(h.get(item)->final_transform.get_origin(), Vector2(100, 0));
	Engine::get_singleton()->physics_interpolation_fraction.set(0.0);
	if (engine) {
		memdelete(engine);
	}
}

TEST_F(CanvasCullRenderTest, VeryDeepTreesAreCutWithAReport) {
	RID parent = canvas;
	for (int i = 0; i < 600; i++) {
		parent = drawn(parent);
	}
	const size_t count = drawn_order().size();
	EXPECT_EQ(count, 512u);
	EXPECT_EQ(errors.errors.size(), 1u);
	drawn_order();
	EXPECT_EQ(errors.errors.size(), 2u); // Once per canvas drawn.
}

TEST_F(CanvasCullRenderTest, ItemSettingsShapeWhatIsDrawn) {
	const Transform2D canvas_xform(0, Vector2(100, 50));

	// A back-buffer copy is listed without commands, with its screen rectangle.
	RID copier = h.item(canvas);
	cull->canvas_item_set_copy_to_backbuffer(copier, true, Rect2(0, 0, 20, 20));
	// Identity transform: drawn with the canvas transform alone.
	RID hud = drawn(canvas, Vector2(7, 7));
	cull->canvas_item_set_use_identity_transform(hud, true);
	std::vector<RID> order = drawn_order(Rect2(0, 0, 1000, 1000), 0xffffffff, canvas_xform);
	EXPECT_EQ(order, (std::vector<RID>{ copier, hud }));
	EXPECT_EQ(h.get(copier)->copy_back_buffer->screen_rect, Rect2(100, 50, 20, 20));
	EXPECT_EQ(h.get(hud)->final_transform, canvas_xform);

	// Snapping rounds the origins of the local and parent transforms.
	cull->canvas_item_set_transform(hud, Transform2D(0, Vector2(10.4, 0.6)));
	cull->canvas_item_set_use_identity_transform(hud, false);
	RendererCanvasCull::Canvas *c = cull->canvas_owner.get_or_null(canvas);
	cull->render_canvas(RID(), c, Transform2D(0, Vector2(0.5, 0.2)), nullptr, nullptr, Rect2(0, 0, 1000, 1000), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED, true, false, 0xffffffff);
	EXPECT_EQ(h.get(hud)->final_transform.get_origin(), Vector2(11, 1));

	// Updating while visible asks for another frame, each frame it is on screen.
	cull->canvas_item_set_update_when_visible(hud, true);
	const int32_t before = RenderingServerDefault::changes.load();
	drawn_order();
	drawn_order();
	EXPECT_EQ(RenderingServerDefault::changes.load(), before + 2);
	drawn_order(Rect2(0, 0, 1000, 1000), 0xffffffff, Transform2D(0, Vector2(-5000, 0)));
	EXPECT_EQ(RenderingServerDefault::changes.load(), before + 2);
}

TEST_F(CanvasCullRenderTest, HandsCanvasStateToTheRenderer) {
	cull->canvas_set_modulate(canvas, Color(0.5, 0.5, 0.5));
	drawn(canvas);
	h.canvas_render.report_sdf = true;
	drawn_order();
	EXPECT_EQ(h.canvas_render.draws.back().modulate, Color(0.5, 0.5, 0.5));
	EXPECT_TRUE(cull->was_sdf_used());
	h.canvas_render.report_sdf = false;
	drawn_order();
	EXPECT_FALSE(cull->was_sdf_used());
	// Timestamps only while capturing.
	EXPECT_TRUE(h.utilities.timestamps.empty());
	h.utilities.capturing_timings = true;
	drawn_order();
	EXPECT_EQ(h.utilities.timestamps, (std::vector<std::string>{ "> Render Canvas", "Cull CanvasItem Tree", "Render CanvasItems", "< Render Canvas" }));
}

} // namespace
