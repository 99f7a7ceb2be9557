// CanvasLayer against the recording rendering server: attaching and stacking,
// the transform and its parts, following the viewport, custom viewports
// (also freed while set) and visibility passed on to canvas-item children.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "support/recording_rendering_server.h"
#include "support/scene_tree_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace canvas_layer_test {

// Hands out distinct RIDs for every object the nodes create.
class LayerServer : public RecordingRenderingServer {
public:
	uint64_t next_rid = 5000;
	LayerServer() {
		for (const char *op : { "canvas_item_create", "canvas_create", "viewport_create" }) {
			replies[op] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		}
	}
	void forget() {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		op_calls.clear();
	}
};

class LayerItem : public CanvasItem {
	OVCLASS(LayerItem, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};

class LayerSignalCounter : public Object {
	OVCLASS(LayerSignalCounter, Object);

public:
	int count = 0;
	void bump() { count++; }
};

class CanvasLayerTest : public SceneTreeFixture<LayerServer> {
protected:
	void SetUp() override {
		SceneTreeFixture::SetUp();
		rs->forget();
	}
	RID root_vp() { return root()->get_viewport_rid(); }
};

void expect_near_transform(const Transform2D &a, const Transform2D &b) {
	for (int c = 0; c < 3; c++) {
		EXPECT_NEAR(a.columns[c].x, b.columns[c].x, 1e-5) << "column " << c;
		EXPECT_NEAR(a.columns[c].y, b.columns[c].y, 1e-5) << "column " << c;
	}
}

TEST_F(CanvasLayerTest, ANewLayerHasItsDefaultsAndFreesItsCanvas) {
	CanvasLayer *l = memnew(CanvasLayer);
	EXPECT_EQ(rs->calls_of("canvas_create").size(), 1u);
	EXPECT_EQ(l->get_layer(), 1);
	EXPECT_TRUE(l->is_visible());
	EXPECT_EQ(l->get_transform(), Transform2D());
	EXPECT_EQ(l->get_offset(), Vector2());
	EXPECT_EQ(l->get_rotation(), 0);
	EXPECT_EQ(l->get_scale(), Vector2(1, 1));
	EXPECT_FALSE(l->is_following_viewport());
	EXPECT_EQ(l->get_follow_viewport_scale(), 1.0f);
	EXPECT_EQ(l->get_final_transform(), Transform2D());
	EXPECT_EQ(l->get_custom_viewport(), nullptr);
	// Outside the tree the size is (1, 1), without a report.
	EXPECT_EQ(l->get_viewport_size(), Vector2(1, 1));
	const RID canvas = l->get_canvas();
	memdelete(l);
	ASSERT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("free_rid")[0][0]), canvas);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, EnteringAttachesAndTheViewportsDeferredPassStacksSiblingsByIndex) {
	Node *holder = memnew(Node);
	root()->add_child(holder);
	CanvasLayer *a = memnew(CanvasLayer);
	CanvasLayer *b = memnew(CanvasLayer);
	b->set_layer(-3); // Outside the tree: only stored.
	EXPECT_TRUE(rs->calls_of("viewport_set_canvas_stacking").empty());
	holder->add_child(memnew(Node));
	holder->add_child(a);
	holder->add_child(b);
	EXPECT_EQ(a->get_viewport_rid(), root_vp());

	auto attach = rs->calls_of("viewport_attach_canvas");
	ASSERT_EQ(attach.size(), 2u);
	EXPECT_EQ(RID(attach[0][0]), root_vp());
	EXPECT_EQ(RID(attach[0][1]), a->get_canvas());
	auto xforms = rs->calls_of("viewport_set_canvas_transform");
	ASSERT_EQ(xforms.size(), 2u);
	EXPECT_EQ(Transform2D(xforms[1][2]), Transform2D());
	// Following is off: the canvas has no parent canvas.
	auto parents = rs->calls_of("canvas_set_parent");
	ASSERT_EQ(parents.size(), 2u);
	EXPECT_EQ(RID(parents[0][1]), RID());

	rs->forget();
	flush();
	auto stacking = rs->calls_of("viewport_set_canvas_stacking");
	ASSERT_EQ(stacking.size(), 2u);
	for (const Array &call : stacking) {
		const RID canvas = call[1];
		if (canvas == a->get_canvas()) {
			EXPECT_EQ(int(call[2]), 1);
			EXPECT_EQ(int(call[3]), 1);
		} else {
			EXPECT_EQ(canvas, b->get_canvas());
			EXPECT_EQ(int(call[2]), -3);
			EXPECT_EQ(int(call[3]), 2);
		}
	}

	// A change of the sibling order re-sends the keys in one deferred pass.
	rs->forget();
	holder->move_child(b, 0);
	holder->move_child(a, 1);
	EXPECT_TRUE(rs->calls_of("viewport_set_canvas_stacking").empty());
	flush();
	stacking = rs->calls_of("viewport_set_canvas_stacking");
	ASSERT_EQ(stacking.size(), 2u);
	for (const Array &call : stacking) {
		EXPECT_EQ(int(call[3]), RID(call[1]) == b->get_canvas() ? 0 : 1);
	}

	// set_layer inside the tree re-sends at once.
	rs->forget();
	a->set_layer(7);
	stacking = rs->calls_of("viewport_set_canvas_stacking");
	ASSERT_EQ(stacking.size(), 1u);
	EXPECT_EQ(int(stacking[0][2]), 7);
	EXPECT_EQ(int(stacking[0][3]), 1);

	// The reference-counted order connection stays until the last layer leaves.
	const StringName order_changed("child_order_changed");
	const Callable mark = callable_mp((Viewport *)root(), &Viewport::canvas_parent_mark_dirty).bind(holder);
	EXPECT_TRUE(holder->is_connected(order_changed, mark));
	holder->remove_child(a);
	EXPECT_TRUE(holder->is_connected(order_changed, mark));
	auto removed = rs->calls_of("viewport_remove_canvas");
	ASSERT_EQ(removed.size(), 1u);
	EXPECT_EQ(RID(removed[0][1]), a->get_canvas());
	EXPECT_EQ(a->get_viewport_rid(), RID());
	holder->remove_child(b);
	EXPECT_FALSE(holder->is_connected(order_changed, mark));
	memdelete(a);
	memdelete(b);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, TransformPartsDecomposeAndRebuild) {
	struct Case {
		const char *name;
		Transform2D t;
		real_t rotation;
		Vector2 scale;
		Vector2 offset;
	};
	const real_t half_pi = real_t(Math::HALF_PI);
	const Case cases[] = {
		{ "rotated 90 and scaled", Transform2D(half_pi, Vector2(2, 3), 0, Vector2(5, 6)), half_pi, Vector2(2, 3), Vector2(5, 6) },
		{ "mirrored", Transform2D(Vector2(1, 0), Vector2(0, -4), Vector2(1, 1)), 0, Vector2(1, -4), Vector2(1, 1) },
		{ "identity", Transform2D(), 0, Vector2(1, 1), Vector2() },
	};
	root()->add_child(memnew(Node)); // Something before the layer.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CanvasLayer *l = memnew(CanvasLayer);
		root()->add_child(l);
		rs->forget();
		l->set_transform(c.t);
		EXPECT_EQ(l->get_transform(), c.t);
		EXPECT_NEAR(l->get_rotation(), c.rotation, 1e-5);
		EXPECT_NEAR(l->get_scale().x, c.scale.x, 1e-5);
		EXPECT_NEAR(l->get_scale().y, c.scale.y, 1e-5);
		EXPECT_EQ(l->get_offset(), c.offset);
		auto sent = rs->calls_of("viewport_set_canvas_transform");
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(Transform2D(sent[0][2]), c.t);
		root()->remove_child(l);
		memdelete(l);
	}

	// A part set after a skewed transform rebuilds it without the skew.
	CanvasLayer *l = memnew(CanvasLayer);
	root()->add_child(l);
	Transform2D skewed(Vector2(1, 0), Vector2(0.5, 1), Vector2(3, 4));
	l->set_transform(skewed);
	rs->forget();
	l->set_offset(Vector2(10, 20));
	const real_t rot = skewed.get_rotation();
	const Vector2 sc = skewed.get_scale();
	Transform2D expected;
	expected.columns[0] = Vector2(std::cos(rot) * sc.x, std::sin(rot) * sc.x);
	expected.columns[1] = Vector2(-std::sin(rot) * sc.y, std::cos(rot) * sc.y);
	expected.columns[2] = Vector2(10, 20);
	expect_near_transform(l->get_transform(), expected);
	auto sent = rs->calls_of("viewport_set_canvas_transform");
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(Transform2D(sent[0][2]), l->get_transform());
	l->set_rotation(half_pi);
	l->set_scale(Vector2(2, 2));
	expect_near_transform(l->get_transform(), Transform2D(half_pi, Vector2(2, 2), 0, Vector2(10, 20)));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, FollowViewportParentsTheCanvasAndScalesTheFinalTransform) {
	CanvasLayer *l = memnew(CanvasLayer);
	const Transform2D own(0, Vector2(3, 4));
	l->set_transform(own);
	l->set_follow_viewport(true); // Outside the tree: only stored.
	EXPECT_TRUE(rs->calls_of("canvas_set_parent").empty());
	root()->add_child(l);
	const RID world_canvas = root()->find_world_2d()->get_canvas();
	auto parents = rs->calls_of("canvas_set_parent");
	ASSERT_EQ(parents.size(), 1u);
	EXPECT_EQ(RID(parents[0][1]), world_canvas);
	EXPECT_EQ(float(parents[0][2]), 1.0f);

	const Transform2D camera(0.5f, Vector2(100, 50));
	root()->set_canvas_transform(camera);
	rs->forget();
	l->set_follow_viewport_scale(2.0f);
	l->set_follow_viewport_scale(2.0f); // The same value is sent again.
	parents = rs->calls_of("canvas_set_parent");
	ASSERT_EQ(parents.size(), 2u);
	EXPECT_EQ(float(parents[1][2]), 2.0f);
	Transform2D follow;
	follow.scale(Vector2(2, 2));
	expect_near_transform(l->get_final_transform(), camera * follow * own);

	rs->forget();
	l->set_follow_viewport(true); // Unchanged: nothing sent.
	EXPECT_TRUE(rs->calls_of("canvas_set_parent").empty());
	l->set_follow_viewport(false);
	parents = rs->calls_of("canvas_set_parent");
	ASSERT_EQ(parents.size(), 1u);
	EXPECT_EQ(RID(parents[0][1]), RID());
	EXPECT_EQ(float(parents[0][2]), 1.0f);
	EXPECT_EQ(l->get_final_transform(), own);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, CustomViewportMovesTheCanvasAndAFreedOneIsDropped) {
	Window *custom = memnew(Window); // A viewport outside the tree.
	const RID custom_rid = custom->get_viewport_rid();
	CanvasLayer *l = memnew(CanvasLayer);
	root()->add_child(l);
	l->set_follow_viewport(true);
	rs->forget();

	l->set_custom_viewport(custom);
	EXPECT_EQ(l->get_custom_viewport(), custom);
	EXPECT_EQ(l->get_viewport_rid(), custom_rid);
	auto removed = rs->calls_of("viewport_remove_canvas");
	ASSERT_EQ(removed.size(), 1u);
	EXPECT_EQ(RID(removed[0][0]), root_vp());
	auto attach = rs->calls_of("viewport_attach_canvas");
	ASSERT_EQ(attach.size(), 1u);
	EXPECT_EQ(RID(attach[0][0]), custom_rid);
	auto stacking = rs->calls_of("viewport_set_canvas_stacking");
	ASSERT_EQ(stacking.size(), 1u);
	EXPECT_EQ(RID(stacking[0][0]), custom_rid);
	// The followed canvas moves with the layer.
	auto parents = rs->calls_of("canvas_set_parent");
	ASSERT_EQ(parents.size(), 1u);
	EXPECT_EQ(RID(parents[0][1]), custom->find_world_2d()->get_canvas());

	// Null is refused and changes nothing.
	capture.clear();
	l->set_custom_viewport(nullptr);
	EXPECT_EQ(count_text(capture, "Cannot set viewport to nullptr."), 1);
	EXPECT_EQ(l->get_custom_viewport(), custom);
	capture.clear();

	// The custom viewport is freed while the layer is attached to it: it is
	// no longer answered, the final transform ignores it, and leaving the
	// tree detaches without touching the freed viewport.
	custom->set_canvas_transform(Transform2D(0, Vector2(9, 9)));
	memdelete(custom);
	EXPECT_EQ(l->get_custom_viewport(), nullptr);
	EXPECT_EQ(l->get_final_transform(), Transform2D());
	rs->forget();
	root()->remove_child(l);
	EXPECT_TRUE(rs->calls_of("viewport_remove_canvas").empty());
	EXPECT_EQ(l->get_viewport_rid(), RID());
	EXPECT_TRUE(capture.errors.empty());

	// Entering again falls back to the node's own viewport.
	root()->add_child(l);
	EXPECT_EQ(l->get_viewport_rid(), root_vp());
	EXPECT_TRUE(capture.errors.empty());

	// A node that is not a viewport clears the custom viewport.
	Window *other = memnew(Window);
	l->set_custom_viewport(other);
	EXPECT_EQ(l->get_viewport_rid(), other->get_viewport_rid());
	Node *plain = memnew(Node);
	l->set_custom_viewport(plain);
	EXPECT_EQ(l->get_custom_viewport(), nullptr);
	EXPECT_EQ(l->get_viewport_rid(), root_vp());
	memdelete(plain);
	memdelete(other);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, VisibilityReachesDirectCanvasItemChildrenOnly) {
	CanvasLayer *l = memnew(CanvasLayer);
	root()->add_child(l);
	LayerItem *shown = memnew(LayerItem);
	LayerItem *hidden = memnew(LayerItem);
	hidden->set_visible(false);
	Node *plain = memnew(Node);
	LayerItem *deep = memnew(LayerItem);
	l->add_child(shown);
	l->add_child(hidden);
	l->add_child(plain);
	plain->add_child(deep);
	LayerSignalCounter counter;
	l->connect("visibility_changed", callable_mp(&counter, &LayerSignalCounter::bump));

	auto visible_calls = [&](CanvasItem *p_item) {
		std::vector<bool> out;
		for (const Array &call : rs->calls_of("canvas_item_set_visible")) {
			if (RID(call[0]) == p_item->get_canvas_item()) {
				out.push_back(bool(call[1]));
			}
		}
		return out;
	};

	rs->forget();
	l->set_visible(true); // Unchanged: nothing happens.
	EXPECT_EQ(counter.count, 0);
	EXPECT_TRUE(rs->calls_of("canvas_item_set_visible").empty());

	l->hide();
	EXPECT_EQ(counter.count, 1);
	EXPECT_EQ(visible_calls(shown), std::vector<bool>({ false, false }));
	EXPECT_EQ(visible_calls(hidden), std::vector<bool>({ false }));
	EXPECT_TRUE(visible_calls(deep).empty());
	EXPECT_FALSE(shown->is_visible_in_tree());

	rs->forget();
	l->show();
	EXPECT_EQ(counter.count, 2);
	// Each child's server visibility follows its own flag.
	EXPECT_EQ(visible_calls(hidden), std::vector<bool>({ false }));
	ASSERT_FALSE(visible_calls(shown).empty());
	EXPECT_TRUE(visible_calls(shown)[0]);
	EXPECT_TRUE(shown->is_visible_in_tree());
	EXPECT_TRUE(visible_calls(deep).empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CanvasLayerTest, SortIndexCountsFromZeroAndResets) {
	CanvasLayer *l = memnew(CanvasLayer);
	EXPECT_EQ(l->get_sort_index(), 0);
	EXPECT_EQ(l->get_sort_index(), 1);
	EXPECT_EQ(l->get_sort_index(), 2);
	l->reset_sort_index();
	EXPECT_EQ(l->get_sort_index(), 0);
	memdelete(l);
}

TEST_F(CanvasLayerTest, RegistrationListsThePropertiesInOrder) {
	if (!ClassDB::class_exists("CanvasLayer")) {
		ClassDB::register_class<CanvasLayer>();
	}
	CanvasLayer *l = memnew(CanvasLayer);
	List<PropertyInfo> props;
	l->get_property_list(&props);
	std::vector<std::string> names;
	bool in_class = false;
	for (const PropertyInfo &pi : props) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY) {
			in_class = pi.name == "CanvasLayer";
			continue;
		}
		if (in_class && pi.name != StringName("script")) {
			names.push_back(to_std(String(pi.name)));
		}
	}
	const std::vector<std::string> expected = { "Layer", "layer", "visible", "Transform", "offset", "rotation", "scale", "transform", "", "custom_viewport", "Follow Viewport", "follow_viewport_enabled", "follow_viewport_scale" };
	EXPECT_EQ(names, expected);
	EXPECT_TRUE(ClassDB::has_signal("CanvasLayer", "visibility_changed"));
	memdelete(l);
}

} // namespace canvas_layer_test
