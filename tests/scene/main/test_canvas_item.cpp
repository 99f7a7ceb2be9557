// CanvasItem: tree life, visibility, the draw pass, ordering, sampling,
// clipping, material and instance shader values, cached transforms,
// coordinate queries and teardown, read from a recording rendering server.

#include "scene/main/canvas_item.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/material.h"
#include "scene/resources/world_2d.h"
#include "support/recording_rendering_server.h"
#include "support/scene_tree_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

struct CanvasItemTestAccess {
	static int32_t index_in_parent(const CanvasItem *p_item) { return p_item->index_in_parent; }
	static void set_index_in_parent(CanvasItem *p_item, int32_t p_index) { p_item->index_in_parent = p_index; }
	static std::vector<CanvasItem *> child_items(const CanvasItem *p_item) {
		return std::vector<CanvasItem *>(p_item->child_items.begin(), p_item->child_items.end());
	}
	static bool dirty(const CanvasItem *p_item) { return p_item->global_transform_dirty.load(); }
	static bool parent_visible(const CanvasItem *p_item) { return p_item->parent_visible; }
	static bool linked(const CanvasItem *p_item) { return p_item->transform_change_entry.in_list(); }
	static StringName root_group(const CanvasItem *p_item) { return p_item->root_canvas_group; }
};

namespace canvas_item_test {

// Hands out distinct RIDs for the objects canvas items, layers, worlds and
// viewports create, and answers the instance parameter list from a field.
class CanvasServer : public RecordingRenderingServer {
public:
	uint64_t next_rid = 1000;
	List<PropertyInfo> instance_params;

	CanvasServer() {
		for (const char *op : { "canvas_item_create", "canvas_create", "viewport_create", "canvas_texture_create" }) {
			replies[op] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		}
	}

	void canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const override {
		for (const PropertyInfo &pi : instance_params) {
			p_parameters->push_back(pi);
		}
	}

	// The argument lists of an operation addressed to one server object.
	std::vector<Array> calls_for(const std::string &p_op, RID p_rid) const {
		std::vector<Array> out;
		for (const Array &args : calls_of(p_op)) {
			if (args.size() > 0 && RID(args[0]) == p_rid) {
				out.push_back(args);
			}
		}
		return out;
	}
	void forget() {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		op_calls.clear();
	}
};

// A canvas item with a settable local transform that counts its notifications
// and the signals it hears.
class Item : public CanvasItem {
	OVCLASS(Item, CanvasItem);

public:
	Transform2D xform;
	std::vector<int> notes;
	int hidden_heard = 0;
	std::function<void(Item *)> on_draw;

	Transform2D get_transform() const override { return xform; }

	void set_position(const Vector2 &p_position) {
		xform.set_origin(p_position);
		propagate_transform_change();
	}

	int count(int p_what) const {
		int n = 0;
		for (int w : notes) {
			n += w == p_what;
		}
		return n;
	}

	void heard_hidden() { hidden_heard++; }

	void hide_clip_children() { set_clip_children_hidden(true); }
	PropertyInfo validated(PropertyInfo p_property) const {
		_validate_property_chain(p_property);
		return p_property;
	}

	// Moves itself by one unit each time it is processed, on whatever thread
	// processes its group.
	bool move_on_process = false;

	void _notification(int p_what) {
		notes.push_back(p_what);
		if (p_what == NOTIFICATION_DRAW && on_draw) {
			on_draw(this);
		}
		if (p_what == NOTIFICATION_PROCESS && move_on_process) {
			(void)get_global_transform(); // Clean, so that the move enlists the item.
			set_position(xform.get_origin() + Vector2(1, 0));
		}
	}

	static Item *make(const char *p_name) {
		Item *item = memnew(Item);
		item->set_name(p_name);
		static const StringName hidden("hidden", true);
		if (!item->has_signal(hidden)) {
			item->add_user_signal(MethodInfo("hidden"));
		}
		item->connect(hidden, callable_mp(item, &Item::heard_hidden));
		return item;
	}
};

class CanvasItemTest : public SceneTreeFixture<CanvasServer> {
protected:
	RID world_canvas() { return root()->find_world_2d()->get_canvas(); }
	static Item *make(const char *p_name) { return Item::make(p_name); }
	static std::vector<CanvasItem *> listed(const CanvasItem *p_item) { return CanvasItemTestAccess::child_items(p_item); }
};

TEST_F(CanvasItemTest, EnteringAttachesToTheParentItemOrTheCanvasAndLeavingDetaches) {
	Item *a = make("A");
	Item *b = make("B");
	Node *plain = memnew(Node);
	Item *c = make("C");
	a->add_child(b);
	a->add_child(plain);
	plain->add_child(c);
	root()->add_child(a);

	// A hangs on the world canvas and joins its root group; B under A; C,
	// below a plain node, is a root of the canvas too.
	const String group = "_root_canvas" + String::num_uint64(world_canvas().get_id());
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", a->get_canvas_item()).back()[1], Variant(world_canvas()));
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", b->get_canvas_item()).back()[1], Variant(a->get_canvas_item()));
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", c->get_canvas_item()).back()[1], Variant(world_canvas()));
	EXPECT_TRUE(a->is_in_group(group));
	EXPECT_FALSE(b->is_in_group(group));
	EXPECT_TRUE(c->is_in_group(group));
	EXPECT_EQ(listed(a), std::vector<CanvasItem *>({ b }));
	EXPECT_EQ(a->count(CanvasItem::NOTIFICATION_ENTER_CANVAS), 1);
	EXPECT_TRUE(a->is_visible_in_tree());
	EXPECT_TRUE(c->is_visible_in_tree());
	EXPECT_EQ(a->get_parent_item(), nullptr);
	EXPECT_EQ(b->get_parent_item(), a);
	EXPECT_EQ(c->get_parent_item(), nullptr);

	rs->forget();
	root()->remove_child(a);
	EXPECT_FALSE(a->is_in_group(group));
	EXPECT_FALSE(c->is_in_group(group));
	EXPECT_EQ(CanvasItemTestAccess::root_group(a), StringName());
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", a->get_canvas_item()).back()[1], Variant(RID()));
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", b->get_canvas_item()).back()[1], Variant(RID()));
	EXPECT_EQ(a->count(CanvasItem::NOTIFICATION_EXIT_CANVAS), 1);
	EXPECT_TRUE(listed(a).empty());
	EXPECT_EQ(CanvasItemTestAccess::index_in_parent(b), -1);
	EXPECT_FALSE(a->is_visible_in_tree());
	EXPECT_TRUE(capture.errors.empty());
	memdelete(a);
}

TEST_F(CanvasItemTest, RemovingAChildMovesTheLastEntryIntoItsSlot) {
	Item *p = make("P");
	Item *c[3] = { make("C0"), make("C1"), make("C2") };
	root()->add_child(p);
	for (Item *child : c) {
		p->add_child(child);
	}
	p->remove_child(c[0]);
	EXPECT_EQ(listed(p), std::vector<CanvasItem *>({ c[2], c[1] }));
	EXPECT_EQ(CanvasItemTestAccess::index_in_parent(c[2]), 0);
	EXPECT_EQ(CanvasItemTestAccess::index_in_parent(c[1]), 1);
	memdelete(c[0]);

	// A slot that went stale is reported, and the item is still taken out of
	// the list, so the parent keeps no pointer to an item that left.
	CanvasItemTestAccess::set_index_in_parent(c[1], 7);
	p->remove_child(c[1]);
	EXPECT_EQ(listed(p), std::vector<CanvasItem *>({ c[2] }));
	EXPECT_EQ(capture.errors.size(), 1u);
	capture.clear();
	memdelete(c[1]);

	CanvasItemTestAccess::set_index_in_parent(c[2], -1);
	p->remove_child(c[2]);
	EXPECT_TRUE(listed(p).empty());
	EXPECT_EQ(count_text(capture, "CanvasItem index_in_parent unset at EXIT_TREE."), 1);
	memdelete(c[2]);
}

TEST_F(CanvasItemTest, VisibilityPropagatesThroughVisibleCanvasItems) {
	// Outside the tree the item is hidden in tree: changes notify only itself.
	Item *loose = make("Loose");
	loose->set_visible(false);
	loose->set_visible(true);
	EXPECT_EQ(loose->count(CanvasItem::NOTIFICATION_VISIBILITY_CHANGED), 2);
	EXPECT_EQ(loose->hidden_heard, 0);
	EXPECT_TRUE(rs->calls_for("canvas_item_set_visible", loose->get_canvas_item()).empty());
	memdelete(loose);

	// P > A > B, P > H (hidden) > D.
	Item *p = make("P");
	Item *a = make("A");
	Item *b = make("B");
	Item *h = make("H");
	Item *d = make("D");
	p->add_child(a);
	a->add_child(b);
	p->add_child(h);
	h->add_child(d);
	h->set_visible(false);
	root()->add_child(p);
	EXPECT_FALSE(d->is_visible_in_tree());
	EXPECT_EQ(d->count(CanvasItem::NOTIFICATION_VISIBILITY_CHANGED), 0);

	rs->forget();
	p->hide();
	EXPECT_EQ(p->hidden_heard, 1);
	EXPECT_EQ(a->hidden_heard, 1);
	EXPECT_EQ(b->hidden_heard, 1);
	EXPECT_EQ(h->hidden_heard, 0);
	EXPECT_EQ(d->hidden_heard, 0);
	EXPECT_FALSE(CanvasItemTestAccess::parent_visible(b));
	EXPECT_FALSE(CanvasItemTestAccess::parent_visible(h));
	EXPECT_FALSE(CanvasItemTestAccess::parent_visible(d)); // Hidden since it entered under H.
	EXPECT_EQ(rs->calls_for("canvas_item_set_visible", b->get_canvas_item()).back()[1], Variant(false));
	EXPECT_TRUE(rs->calls_for("canvas_item_set_visible", h->get_canvas_item()).empty());

	p->show();
	EXPECT_TRUE(b->is_visible_in_tree());
	EXPECT_FALSE(d->is_visible_in_tree());
	h->show();
	EXPECT_TRUE(d->is_visible_in_tree());
	EXPECT_EQ(rs->calls_for("canvas_item_set_visible", d->get_canvas_item()).back()[1], Variant(true));
}

TEST_F(CanvasItemTest, AnItemUnderAWindowFollowsTheWindowAndOneUnderALayerFollowsTheLayer) {
	// The main window cannot be hidden: a window below it stands in.
	Window *win = memnew(Window);
	win->set_visible(false);
	root()->add_child(win);
	Node *plain = memnew(Node);
	Item *w = make("W");
	plain->add_child(w);
	win->add_child(plain);
	EXPECT_FALSE(w->is_visible_in_tree());
	EXPECT_EQ(w->count(CanvasItem::NOTIFICATION_VISIBILITY_CHANGED), 0);

	win->set_visible(true);
	EXPECT_TRUE(w->is_visible_in_tree());
	EXPECT_EQ(w->count(CanvasItem::NOTIFICATION_VISIBILITY_CHANGED), 1);
	flush();
	EXPECT_EQ(w->count(CanvasItem::NOTIFICATION_DRAW), 1);

	CanvasLayer *layer = memnew(CanvasLayer);
	Item *l = make("L");
	layer->add_child(l);
	root()->add_child(layer);
	EXPECT_EQ(l->get_canvas_layer_node(), layer);
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", l->get_canvas_item()).back()[1], Variant(layer->get_canvas()));
	EXPECT_TRUE(l->is_visible_in_tree());
	layer->hide();
	EXPECT_FALSE(l->is_visible_in_tree());
	EXPECT_EQ(l->hidden_heard, 1);
	EXPECT_EQ(rs->calls_for("canvas_item_set_visible", l->get_canvas_item()).back()[1], Variant(false));

	// Leaving disconnects the window: hiding it later reaches nothing.
	win->remove_child(plain);
	const size_t before = w->notes.size();
	win->set_visible(false);
	EXPECT_EQ(w->notes.size(), before);
	win->set_visible(true);
	memdelete(plain);
}

TEST_F(CanvasItemTest, RedrawRequestsCoalesceIntoOneDrawPass) {
	Item *a = make("A");
	root()->add_child(a);
	flush();
	a->notes.clear();
	rs->forget();

	int passes = 0;
	CanvasItem *drawn_during_pass = nullptr;
	bool drawing_during_pass = false;
	a->on_draw = [&](Item *p_item) {
		passes++;
		drawn_during_pass = CanvasItem::get_current_item_drawn();
		drawing_during_pass = p_item->is_drawing();
		p_item->queue_redraw(); // Swallowed: the pass clears the request last.
	};
	for (int i = 0; i < 10; i++) {
		a->queue_redraw();
	}
	flush();
	flush();
	EXPECT_EQ(passes, 1);
	EXPECT_EQ(drawn_during_pass, a);
	EXPECT_TRUE(drawing_during_pass);
	EXPECT_EQ(CanvasItem::get_current_item_drawn(), nullptr);
	EXPECT_EQ(CanvasItem::get_current_draw_oversampling(), 0.0);
	EXPECT_FALSE(a->is_drawing());
	// The commands of the pass made on entering were cleared first.
	EXPECT_EQ(rs->calls_for("canvas_item_clear", a->get_canvas_item()).size(), 1u);

	// A hidden item's pass clears the old commands and draws nothing.
	a->set_visible(false);
	a->queue_redraw();
	flush();
	EXPECT_EQ(passes, 1);
	EXPECT_EQ(rs->calls_for("canvas_item_clear", a->get_canvas_item()).size(), 2u);
	// Showing it queues a redraw.
	a->set_visible(true);
	flush();
	EXPECT_EQ(passes, 2);

	// A request outside the tree does nothing.
	root()->remove_child(a);
	a->queue_redraw();
	flush();
	EXPECT_EQ(passes, 2);
	memdelete(a);
}

TEST_F(CanvasItemTest, TheDrawPassGlobalsBelongToTheDrawingThread) {
	Item *a = make("A");
	root()->add_child(a);
	CanvasItem *seen_by_other_thread = a;
	double oversampling_on_other_thread = -1.0;
	double oversampling = 0.0;
	a->on_draw = [&](Item *) {
		oversampling = CanvasItem::get_current_draw_oversampling();
		std::thread other([&]() {
			seen_by_other_thread = CanvasItem::get_current_item_drawn();
			oversampling_on_other_thread = CanvasItem::get_current_draw_oversampling();
		});
		other.join();
	};
	a->queue_redraw();
	flush();
	EXPECT_EQ(oversampling, double(root()->get_oversampling()));
	EXPECT_EQ(seen_by_other_thread, nullptr);
	EXPECT_EQ(oversampling_on_other_thread, 0.0);
}

TEST_F(CanvasItemTest, SettersCheckTheirRangesAndSendOnlyChangesWhereSpecified) {
	Item *a = make("A");
	const RID ci = a->get_canvas_item();

	struct ZCase {
		int z;
		bool accepted;
		const char *report;
	};
	const ZCase z_cases[] = {
		{ 4096, true, nullptr },
		{ -4096, true, nullptr },
		{ 4097, false, "Condition \"p_z > RenderingServer::CANVAS_ITEM_Z_MAX\" is true." },
		{ -4097, false, "Condition \"p_z < RenderingServer::CANVAS_ITEM_Z_MIN\" is true." },
	};
	for (const ZCase &c : z_cases) {
		a->set_z_index(7);
		capture.clear();
		a->set_z_index(c.z);
		EXPECT_EQ(a->get_z_index(), c.accepted ? c.z : 7) << c.z;
		if (c.report) {
			EXPECT_EQ(count_text(capture, c.report), 1) << c.z;
		} else {
			EXPECT_TRUE(capture.errors.empty()) << c.z;
		}
	}

	// Unsigned tests: negative values are refused like large ones.
	struct IndexCase {
		std::function<void()> call;
		std::function<bool()> unchanged;
		const char *name;
	};
	a->set_visibility_layer(1);
	a->set_visibility_layer_bit(31, true);
	EXPECT_EQ(a->get_visibility_layer(), 0x80000001u);
	EXPECT_TRUE(a->get_visibility_layer_bit(31));
	EXPECT_EQ(rs->calls_for("canvas_item_set_visibility_layer", ci).back()[1], Variant(int64_t(0x80000001u)));
	a->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST);
	a->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MIRROR);
	a->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_ONLY);
	const IndexCase index_cases[] = {
		{ [&] { a->set_visibility_layer_bit(32, true); }, [&] { return a->get_visibility_layer() == 0x80000001u; }, "p_visibility_layer" },
		{ [&] { a->set_visibility_layer_bit(uint32_t(-1), false); }, [&] { return a->get_visibility_layer() == 0x80000001u; }, "p_visibility_layer" },
		{ [&] { EXPECT_FALSE(a->get_visibility_layer_bit(40)); }, [] { return true; }, "p_visibility_layer" },
		{ [&] { a->set_texture_filter(CanvasItem::TEXTURE_FILTER_MAX); }, [&] { return a->get_texture_filter() == CanvasItem::TEXTURE_FILTER_NEAREST; }, "p_texture_filter" },
		{ [&] { a->set_texture_filter(CanvasItem::TextureFilter(-1)); }, [&] { return a->get_texture_filter() == CanvasItem::TEXTURE_FILTER_NEAREST; }, "p_texture_filter" },
		{ [&] { a->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MAX); }, [&] { return a->get_texture_repeat() == CanvasItem::TEXTURE_REPEAT_MIRROR; }, "p_texture_repeat" },
		{ [&] { a->set_texture_repeat(CanvasItem::TextureRepeat(-2)); }, [&] { return a->get_texture_repeat() == CanvasItem::TEXTURE_REPEAT_MIRROR; }, "p_texture_repeat" },
		{ [&] { a->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_MAX); }, [&] { return a->get_clip_children_mode() == CanvasItem::CLIP_CHILDREN_ONLY; }, "Condition \"p_clip_mode >= CLIP_CHILDREN_MAX\" is true." },
		{ [&] { a->set_clip_children_mode(CanvasItem::ClipChildrenMode(-1)); }, [&] { return a->get_clip_children_mode() == CanvasItem::CLIP_CHILDREN_ONLY; }, "Condition \"p_clip_mode >= CLIP_CHILDREN_MAX\" is true." },
	};
	for (const IndexCase &c : index_cases) {
		rs->forget();
		capture.clear();
		c.call();
		EXPECT_TRUE(c.unchanged()) << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_NE(capture.texts()[0].find(c.name), std::string::npos) << capture.texts()[0];
		EXPECT_TRUE(rs->op_calls.empty()) << c.name;
	}

	// Compared setters send changes only; the others send every time.
	rs->forget();
	a->set_modulate(Color(1, 1, 1, 1));
	a->set_self_modulate(Color(1, 1, 1, 1));
	a->set_light_mask(1);
	a->set_z_as_relative(true);
	a->set_draw_behind_parent(false);
	a->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_ONLY);
	EXPECT_TRUE(rs->op_calls.empty());
	a->set_y_sort_enabled(false);
	a->set_use_parent_material(false);
	a->set_visibility_layer(0x80000001u);
	EXPECT_EQ(rs->op_calls.size(), 3u);
	a->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_AND_DRAW);
	const Array group_mode = rs->calls_for("canvas_item_set_canvas_group_mode", ci).back();
	EXPECT_EQ(group_mode, Array(std::initializer_list<Variant>{ ci, 2, 5.0, false, 0.0, false }));
	memdelete(a);
}

TEST_F(CanvasItemTest, TextureFilterAndRepeatInheritDownNonTopLevelItems) {
	Item *p = make("P");
	Item *c = make("C");
	Item *g = make("G");
	Item *own = make("Own");
	Item *top = make("Top");
	p->add_child(c);
	c->add_child(g);
	p->add_child(own);
	p->add_child(top);
	own->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR);
	top->set_as_top_level(true);
	root()->add_child(p);
	EXPECT_EQ(g->resolve_texture_filter(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);

	flush();
	g->notes.clear();
	rs->forget();
	p->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST);
	EXPECT_EQ(c->resolve_texture_filter(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	EXPECT_EQ(g->resolve_texture_filter(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	EXPECT_EQ(own->resolve_texture_filter(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	EXPECT_EQ(top->resolve_texture_filter(), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);
	EXPECT_EQ(rs->calls_for("canvas_item_set_default_texture_filter", g->get_canvas_item()).back()[1], Variant(int64_t(1)));
	EXPECT_TRUE(rs->calls_for("canvas_item_set_default_texture_filter", own->get_canvas_item()).empty());
	EXPECT_TRUE(rs->calls_for("canvas_item_set_default_texture_filter", top->get_canvas_item()).empty());
	flush();
	EXPECT_EQ(g->count(CanvasItem::NOTIFICATION_DRAW), 1); // Each re-applied item redraws.

	p->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_ENABLED);
	EXPECT_EQ(g->resolve_texture_repeat(), RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_ENABLED);
	EXPECT_EQ(top->resolve_texture_repeat(), RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT);
}

TEST_F(CanvasItemTest, TopLevelItemsHangOnTheCanvasAndKeepTheirLayer) {
	CanvasLayer *layer = memnew(CanvasLayer);
	Item *p = make("P");
	Item *c = make("C");
	layer->add_child(p);
	p->add_child(c);
	root()->add_child(layer);
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", c->get_canvas_item()).back()[1], Variant(p->get_canvas_item()));

	c->set_as_top_level(true);
	EXPECT_EQ(c->get_canvas_layer_node(), layer);
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", c->get_canvas_item()).back()[1], Variant(layer->get_canvas()));
	EXPECT_EQ(c->get_parent_item(), nullptr);
	EXPECT_NE(CanvasItemTestAccess::root_group(c), StringName());
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_EXIT_CANVAS), 1);
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_ENTER_CANVAS), 2);

	c->set_as_top_level(false);
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", c->get_canvas_item()).back()[1], Variant(p->get_canvas_item()));
	EXPECT_EQ(CanvasItemTestAccess::root_group(c), StringName());
}

TEST_F(CanvasItemTest, ChildOrderChangesResendTheDrawIndex) {
	Item *p = make("P");
	Item *a = make("A");
	Item *b = make("B");
	p->add_child(a);
	p->add_child(b);
	root()->add_child(p);
	flush();
	rs->forget();
	p->move_child(b, 0);
	flush();
	EXPECT_EQ(rs->calls_for("canvas_item_set_draw_index", b->get_canvas_item()).back()[1], Variant(int64_t(0)));
	EXPECT_EQ(rs->calls_for("canvas_item_set_draw_index", a->get_canvas_item()).back()[1], Variant(int64_t(1)));

	rs->forget();
	b->move_to_front();
	flush();
	ASSERT_EQ(rs->calls_for("canvas_item_set_draw_index", b->get_canvas_item()).size(), 1u);
	EXPECT_EQ(rs->calls_for("canvas_item_set_draw_index", b->get_canvas_item()).back()[1], Variant(int64_t(1)));
	EXPECT_EQ(rs->calls_for("canvas_item_set_draw_index", a->get_canvas_item()).back()[1], Variant(int64_t(0)));
	EXPECT_EQ(a->compute_effective_z_index(), 0);
	p->set_z_index(3);
	a->set_z_index(2);
	EXPECT_EQ(a->compute_effective_z_index(), 5);
	a->set_z_as_relative(false);
	EXPECT_EQ(a->compute_effective_z_index(), 2);
}

TEST_F(CanvasItemTest, CanvasRootsReRankOnceThroughTheirGroupWhenTheOrderChanges) {
	Item *a = make("A");
	Item *b = make("B");
	root()->add_child(a);
	root()->add_child(b);
	flush();
	flush();
	rs->forget();

	root()->move_child(b, 0);
	// The unique group call lands at the tree's next step.
	flush();
	tree->process(0.0);
	// Each root takes the next value of the viewport's counter once, in tree order.
	const std::vector<Array> a_index = rs->calls_for("canvas_item_set_draw_index", a->get_canvas_item());
	const std::vector<Array> b_index = rs->calls_for("canvas_item_set_draw_index", b->get_canvas_item());
	ASSERT_EQ(a_index.size(), 1u);
	ASSERT_EQ(b_index.size(), 1u);
	EXPECT_LT(int(b_index[0][1]), int(a_index[0][1]));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasItemTest, MaterialAndInstanceShaderParameters) {
	Item *a = make("A");
	const RID ci = a->get_canvas_item();
	Ref<Material> m;
	m.instantiate();
	a->set_material(m);
	a->set_material(m);
	EXPECT_EQ(rs->calls_for("canvas_item_set_material", ci).size(), 2u);
	a->set_material(Ref<Material>());
	EXPECT_EQ(rs->calls_for("canvas_item_set_material", ci).back()[1], Variant(RID()));

	rs->reply("canvas_item_get_instance_shader_parameter_default_value", 0.5);
	rs->reply("canvas_item_get_instance_shader_parameter", 0.25);
	rs->instance_params.push_back(PropertyInfo(Variant::FLOAT, "glow"));

	auto usage = [&]() -> int {
		List<PropertyInfo> list;
		a->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == "instance_shader_parameters/glow") {
				return pi.usage;
			}
		}
		return -1;
	};
	EXPECT_EQ(usage(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE);
	a->set("instance_shader_parameters/glow", 0.75);
	EXPECT_EQ(rs->calls_for("canvas_item_set_instance_shader_parameter", ci).back(), Array(std::initializer_list<Variant>{ ci, StringName("glow"), 0.75 }));
	EXPECT_EQ(usage(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED);
	EXPECT_EQ(a->get("instance_shader_parameters/glow"), Variant(0.25)); // The server's value.

	// Nil restores the server default and unchecks the property.
	a->set_instance_shader_parameter("glow", Variant());
	EXPECT_EQ(rs->calls_for("canvas_item_set_instance_shader_parameter", ci).back(), Array(std::initializer_list<Variant>{ ci, StringName("glow"), 0.5 }));
	EXPECT_EQ(usage(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE);
	memdelete(a);
}

TEST_F(CanvasItemTest, GlobalTransformsAreCachedAndMarkedDirtyDownTheSubtree) {
	Item *p = make("P");
	Item *c = make("C");
	Item *top = make("Top");
	p->add_child(c);
	p->add_child(top);
	top->set_as_top_level(true);
	c->xform.set_origin(Vector2(1, 0));
	top->xform.set_origin(Vector2(0, 5));
	root()->add_child(p);

	EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(1, 0));
	EXPECT_EQ(top->get_global_transform().get_origin(), Vector2(0, 5));
	EXPECT_FALSE(CanvasItemTestAccess::dirty(p));
	p->set_position(Vector2(10, 0));
	EXPECT_TRUE(CanvasItemTestAccess::dirty(c));
	EXPECT_FALSE(CanvasItemTestAccess::dirty(top));
	EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(11, 0));
	EXPECT_FALSE(CanvasItemTestAccess::dirty(p)); // Refreshed on the way up.
	EXPECT_EQ(top->get_global_transform().get_origin(), Vector2(0, 5));

	// Peeking computes and stores, but leaves the mark.
	p->set_position(Vector2(20, 0));
	EXPECT_EQ(c->peek_global_transform().get_origin(), Vector2(21, 0));
	EXPECT_TRUE(CanvasItemTestAccess::dirty(c));

	// Outside the tree the same computation; the tree queries report.
	root()->remove_child(p);
	EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(21, 0));
	EXPECT_EQ(c->get_global_transform_with_canvas(), c->get_global_transform());
	capture.clear();
	EXPECT_EQ(c->get_screen_transform(), Transform2D());
	EXPECT_EQ(c->get_canvas_transform(), Transform2D());
	EXPECT_EQ(c->get_viewport_transform(), Transform2D());
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: Transform2D()"), 3);
	EXPECT_EQ(c->get_viewport_rect(), Rect2());
	EXPECT_EQ(c->get_canvas(), RID());
	EXPECT_TRUE(c->get_world_2d().is_null());
	EXPECT_EQ(c->make_canvas_position_local(Vector2(3, 4)), Vector2(3, 4));
	EXPECT_EQ(c->get_global_mouse_position(), Vector2());
	EXPECT_EQ(count_text(capture, "Parameter \"get_viewport()\" is null."), 1);
	capture.clear();
	EXPECT_TRUE(c->make_input_local(Ref<InputEvent>()).is_null());
	EXPECT_EQ(count_text(capture, "Required object \"rp_event\" is null."), 1);
	Ref<InputEventMouseButton> event;
	event.instantiate();
	EXPECT_EQ(c->make_input_local(event), Ref<InputEvent>(event));
	c->force_update_transform();
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true."), 1);
	memdelete(p);
}

TEST_F(CanvasItemTest, TransformNotificationsAreSentOncePerFlushToItemsThatAskForThem) {
	Item *p = make("P");
	Item *c = make("C");
	Item *quiet = make("Quiet");
	p->add_child(c);
	p->add_child(quiet);
	root()->add_child(p);
	// Every item that enters gets one notification.
	tree->flush_transform_changes();
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 1);
	EXPECT_EQ(quiet->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 1);

	// Switching on cleans the cache, so the next change enlists the item.
	c->set_notify_transform(true);
	EXPECT_FALSE(CanvasItemTestAccess::dirty(c));
	p->set_position(Vector2(1, 0));
	p->set_position(Vector2(2, 0));
	(void)c->get_global_transform();
	p->set_position(Vector2(3, 0));
	EXPECT_TRUE(CanvasItemTestAccess::linked(c));
	EXPECT_FALSE(CanvasItemTestAccess::linked(quiet));
	tree->flush_transform_changes();
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 2);
	EXPECT_EQ(quiet->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 1);

	// Forcing sends at once; the flush then has nothing for the item.
	(void)c->get_global_transform();
	p->set_position(Vector2(4, 0));
	c->force_update_transform();
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 3);
	tree->flush_transform_changes();
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 3);
	c->force_update_transform();
	EXPECT_EQ(c->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 3);

	// Leaving unlinks.
	(void)c->get_global_transform();
	p->set_position(Vector2(5, 0));
	EXPECT_TRUE(CanvasItemTestAccess::linked(c));
	p->remove_child(c);
	EXPECT_FALSE(CanvasItemTestAccess::linked(c));
	memdelete(c);

	// A top-level change inside the tree sends the local notification when
	// asked for; the parenting that precedes entering sends none.
	Item *local = make("Local");
	local->set_notify_local_transform(true);
	p->add_child(local);
	EXPECT_EQ(local->count(CanvasItem::NOTIFICATION_LOCAL_TRANSFORM_CHANGED), 0);
	local->set_as_top_level(true);
	EXPECT_EQ(local->count(CanvasItem::NOTIFICATION_LOCAL_TRANSFORM_CHANGED), 1);
}

TEST_F(CanvasItemTest, OnlyAThreadThatMayTouchTheItemStoresItsCachedTransform) {
	Item *p = make("P");
	root()->add_child(p);
	p->set_position(Vector2(3, 0));
	ASSERT_TRUE(CanvasItemTestAccess::dirty(p));

	// Another thread computes the value but neither stores it nor cleans the
	// mark, and a change it makes is enlisted only through the deferred call.
	p->set_notify_transform(true);
	tree->flush_transform_changes();
	p->xform.set_origin(Vector2(6, 0));
	Vector2 seen;
	std::thread other([&]() {
		p->set_position(Vector2(7, 0));
		seen = p->get_global_transform().get_origin();
	});
	other.join();
	EXPECT_EQ(seen, Vector2(7, 0));
	EXPECT_TRUE(CanvasItemTestAccess::dirty(p));
	EXPECT_FALSE(CanvasItemTestAccess::linked(p));
	flush();
	EXPECT_TRUE(CanvasItemTestAccess::linked(p));
	EXPECT_EQ(p->get_global_transform().get_origin(), Vector2(7, 0));
	EXPECT_FALSE(CanvasItemTestAccess::dirty(p));
}

TEST_F(CanvasItemTest, CanvasLayerAndViewportTransformsComposeWithTheGlobalTransform) {
	CanvasLayer *layer = memnew(CanvasLayer);
	layer->set_transform(Transform2D(0, Vector2(100, 0)));
	Item *a = make("A");
	a->xform.set_origin(Vector2(10, 0));
	layer->add_child(a);
	root()->add_child(layer);
	EXPECT_EQ(a->get_global_transform_with_canvas().get_origin(), Vector2(110, 0));
	EXPECT_EQ(a->make_canvas_position_local(Vector2(110, 0)), Vector2(0, 0));
	Ref<InputEventMouseButton> click;
	click.instantiate();
	click->set_position(Vector2(111, 2));
	Ref<InputEventMouseButton> local = a->make_input_local(click);
	ASSERT_TRUE(local.is_valid());
	EXPECT_NE(local, click);
	EXPECT_EQ(local->get_position(), Vector2(1, 2));
	EXPECT_EQ(a->get_canvas(), layer->get_canvas());
	EXPECT_EQ(a->get_effective_canvas_layer(), 1);
	EXPECT_EQ(a->get_canvas_layer_id(), layer->get_instance_id());

	Item *b = make("B");
	b->xform.set_origin(Vector2(5, 5));
	root()->add_child(b);
	root()->set_canvas_transform(Transform2D(0, Vector2(0, 50)));
	EXPECT_EQ(b->get_global_transform_with_canvas().get_origin(), Vector2(5, 55));
	EXPECT_EQ(b->get_canvas_transform().get_origin(), Vector2(0, 50));
	EXPECT_EQ(b->get_canvas(), world_canvas());
	EXPECT_EQ(b->get_world_2d(), root()->find_world_2d());
	EXPECT_EQ(b->get_viewport_rid(), root()->get_viewport_rid());
	EXPECT_EQ(b->get_screen_transform(), root()->get_popup_base_transform() * b->get_global_transform_with_canvas());
	EXPECT_EQ(b->get_canvas_layer_id(), ObjectID());
}

TEST_F(CanvasItemTest, AStaleSlotOnEnteringUnderAPlainParentIsReportedAndReset) {
	Item *a = make("A");
	CanvasItemTestAccess::set_index_in_parent(a, 3);
	root()->add_child(a);
	EXPECT_EQ(count_text(capture, "CanvasItem ENTER_TREE detected without EXIT_TREE, recovering."), 1);
	EXPECT_EQ(CanvasItemTestAccess::index_in_parent(a), -1);
	EXPECT_TRUE(a->is_visible_in_tree());
}

TEST_F(CanvasItemTest, WorldChangesReattachAndInterpolationAndIdentitySwitchesReachTheServer) {
	Item *a = make("A");
	root()->add_child(a);
	const RID ci = a->get_canvas_item();

	// A new world: the item detaches and attaches to the new canvas.
	Ref<World2D> world;
	world.instantiate();
	root()->set_world_2d(world);
	a->notification(CanvasItem::NOTIFICATION_WORLD_2D_CHANGED);
	EXPECT_EQ(rs->calls_for("canvas_item_set_parent", ci).back()[1], Variant(world->get_canvas()));
	EXPECT_TRUE(a->is_in_group("_root_canvas" + String::num_uint64(world->get_canvas().get_id())));
	EXPECT_EQ(a->get_world_2d(), world);

	a->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	EXPECT_EQ(rs->calls_for("canvas_item_set_interpolated", ci).back()[1], Variant(false));
	a->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	EXPECT_EQ(rs->calls_for("canvas_item_set_interpolated", ci).back()[1], Variant(true));

	// With interpolation on, an interpolated item that enters resets it.
	tree->set_physics_interpolation_enabled(true);
	Item *b = make("B");
	b->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	root()->add_child(b);
	tree->set_physics_interpolation_enabled(false);
	EXPECT_EQ(b->count(Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION), 1);
	EXPECT_FALSE(rs->calls_for("canvas_item_reset_physics_interpolation", b->get_canvas_item()).empty());

	a->xform = Transform2D(0, Vector2(4, 5));
	a->set_use_identity_transform(true);
	EXPECT_TRUE(a->is_using_identity_transform());
	EXPECT_EQ(rs->calls_for("canvas_item_set_use_identity_transform", ci).back()[1], Variant(true));
	EXPECT_EQ(rs->calls_for("canvas_item_set_transform", ci).back()[1], Variant(Transform2D()));
	a->set_use_identity_transform(false);
	EXPECT_EQ(rs->calls_for("canvas_item_set_transform", ci).back()[1], Variant(a->xform));
}

TEST_F(CanvasItemTest, ClippingUnderAClippingAncestorIsWarnedAboutAndAnItemWithoutAnElementReports) {
	Item *p = make("Outer");
	Node *plain = memnew(Node);
	Item *c = make("Inner");
	p->add_child(plain);
	plain->add_child(c);
	root()->add_child(p);
	c->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_ONLY);
	EXPECT_TRUE(c->get_configuration_warnings().is_empty());
	p->set_clip_children_mode(CanvasItem::CLIP_CHILDREN_AND_DRAW);
	const PackedStringArray warnings = c->get_configuration_warnings();
	ASSERT_EQ(warnings.size(), 1);
	EXPECT_EQ(warnings[0], "Ancestor \"Outer\" clips its children, so this node will not be able to clip its children.");

	// The hidden-clip switch of subclasses hides the property.
	PropertyInfo prop(Variant::INT, "clip_children");
	prop.usage = PROPERTY_USAGE_DEFAULT;
	EXPECT_EQ(c->validated(prop).usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	c->hide_clip_children();
	EXPECT_EQ(c->validated(prop).usage, uint32_t(PROPERTY_USAGE_NONE));

	capture.clear();
	c->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	// The node's handler reports it too.
	EXPECT_EQ(count_text(capture, "Condition \"ae.is_null()\" is true."), 2);
}

TEST_F(CanvasItemTest, TeardownWithoutARenderingServerReportsOnceAndReleasesTheRest) {
	Item *a = make("A");
	Ref<Material> m;
	m.instantiate();
	a->set_material(m);
	EXPECT_EQ(m->get_reference_count(), 2);

	// The tree's objects go first, then the server, then the item.
	tree->finalize();
	memdelete(tree);
	tree = nullptr;
	memdelete(rs);
	rs = nullptr;
	capture.clear();
	memdelete(a);
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
	EXPECT_EQ(m->get_reference_count(), 1);

	rs = memnew(CanvasServer);
	tree = memnew(SceneTree);
	tree->initialize();
}

TEST_F(CanvasItemTest, DestroyingAnItemFreesItsServerItem) {
	Item *a = make("A");
	const RID ci = a->get_canvas_item();
	EXPECT_TRUE(ci.is_valid());
	memdelete(a);
	EXPECT_EQ(rs->calls_of("free_rid").back()[0], Variant(ci));
}

class CanvasItemThreadTest : public CanvasItemTest {
protected:
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		if (WorkerThreadPool::get_singleton() == nullptr) {
			pool = memnew(WorkerThreadPool);
			pool->init(4);
		}
		CanvasItemTest::SetUp();
	}
	void TearDown() override {
		CanvasItemTest::TearDown();
		if (pool) {
			memdelete(pool);
		}
	}
};

TEST_F(CanvasItemThreadTest, ItemsOfSubThreadGroupsEnlistConcurrentlyAndAreEachNotifiedOnce) {
	std::vector<Item *> movers;
	for (int g = 0; g < 4; g++) {
		Item *owner = make("Owner");
		owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		for (int i = 0; i < 64; i++) {
			Item *m = make("Mover");
			m->set_notify_transform(true);
			m->move_on_process = true;
			m->set_process(true);
			owner->add_child(m);
			movers.push_back(m);
		}
		root()->add_child(owner, true);
	}
	tree->flush_transform_changes();
	for (Item *m : movers) {
		ASSERT_EQ(m->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 1);
	}

	// The groups' workers link their own items into the one tree-wide list.
	tree->process(0.0);
	for (Item *m : movers) {
		EXPECT_EQ(m->count(Node::NOTIFICATION_PROCESS), 1);
		EXPECT_EQ(m->count(CanvasItem::NOTIFICATION_TRANSFORM_CHANGED), 2);
		EXPECT_FALSE(CanvasItemTestAccess::linked(m));
		EXPECT_EQ(m->get_global_transform().get_origin(), Vector2(1, 0));
	}
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace canvas_item_test
