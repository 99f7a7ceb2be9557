// Physics object picking: the order in which 2D hits receive events, the
// mouse enter/exit bookkeeping, the 3D ray and capture, and objects or
// canvas layers freed inside their own callbacks.

#include "scene/3d/node_3d_test.h"

#include "core/input/input_event.h"
#include "scene/2d/physics/collision_object_2d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/physics/collision_object_3d.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"
#include "support/recording_physics_server_2d.h"
#include "support/recording_physics_server_3d.h"
#include "support/recording_rendering_server.h"

#include <functional>

namespace viewport_picking_test {

// Everything the picked objects were told, as "name:what", in order.
inline std::vector<std::string> pick_log;

class PickObject2D : public CollisionObject2D {
	OVCLASS(PickObject2D, CollisionObject2D);

public:
	std::function<void(PickObject2D *)> on_event;

	void rec(const std::string &p_what) { pick_log.push_back(to_std(String(get_name())) + ":" + p_what); }
	void _mouse_enter() override { rec("enter"); }
	void _mouse_exit() override { rec("exit"); }
	void _mouse_shape_enter(int p_shape) override { rec("shape_enter" + std::to_string(p_shape)); }
	void _mouse_shape_exit(int p_shape) override { rec("shape_exit" + std::to_string(p_shape)); }
	void _input_event_call(Viewport *, const Ref<InputEvent> &p_event, int p_shape) override {
		rec(std::string(Object::cast_to<InputEventMouseButton>(p_event.ptr()) ? "button" : "motion") + std::to_string(p_shape));
		if (on_event) {
			std::function<void(PickObject2D *)> f = on_event;
			f(this);
		}
	}
};

class PickObject3D : public CollisionObject3D {
	OVCLASS(PickObject3D, CollisionObject3D);

public:
	std::function<void(PickObject3D *)> on_event;

	void rec(const std::string &p_what) { pick_log.push_back(to_std(String(get_name())) + ":" + p_what); }
	void _mouse_enter() override { rec("enter"); }
	void _mouse_exit() override { rec("exit"); }
	void _input_event_call(Camera3D *, const Ref<InputEvent> &p_event, const Vector3 &, const Vector3 &, int) override {
		rec(Object::cast_to<InputEventMouseButton>(p_event.ptr()) ? "button" : "motion");
		if (on_event) {
			std::function<void(PickObject3D *)> f = on_event;
			f(this);
		}
	}
};

// Answers every point query with the colliders listed, and records the
// points and canvases asked for.
class PickSpace2D : public PhysicsDirectSpaceState2D {
	OVCLASS(PickSpace2D, PhysicsDirectSpaceState2D);

public:
	std::vector<Object *> hits;
	std::vector<std::pair<Vector2, ObjectID>> queries;

	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override {
		queries.emplace_back(p_parameters.position, p_parameters.canvas_instance_id);
		EXPECT_TRUE(p_parameters.pickable_only);
		EXPECT_TRUE(p_parameters.collide_with_areas);
		int n = 0;
		for (Object *o : hits) {
			if (n == p_result_max) {
				break;
			}
			r_results[n].collider = o;
			r_results[n].collider_id = o->get_instance_id();
			r_results[n].shape = n;
			n++;
		}
		return n;
	}
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, float &, float &) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector2 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

// Answers every ray with the collider set (none when null) and counts rays.
class PickSpace3D : public PhysicsDirectSpaceState3D {
	OVCLASS(PickSpace3D, PhysicsDirectSpaceState3D);

public:
	Object *hit = nullptr;
	int rays = 0;

	bool intersect_ray(const RayParameters &, RayResult &r_result) override {
		rays++;
		if (hit == nullptr) {
			return false;
		}
		r_result.collider = hit;
		r_result.collider_id = hit->get_instance_id();
		r_result.shape = 0;
		return true;
	}
	int intersect_point(const PointParameters &, ShapeResult *, int) override { return 0; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector3 *, int, int &) override { return false; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID, const Vector3) const override { return Vector3(); }
};

class ViewportPickingTest : public Node3DFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	RecordingPhysicsServer2D *ps2d = nullptr;
	RecordingPhysicsServer3D *ps3d = nullptr;
	PickSpace2D *space2d = nullptr;
	PickSpace3D *space3d = nullptr;
	uint64_t next_rid = 7000;

	void configure() override {
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		for (const char *op : { "viewport_create", "scenario_create", "canvas_create", "camera_create", "canvas_item_create" }) {
			rs->replies[op] = fresh;
		}
		space2d = memnew(PickSpace2D);
		space3d = memnew(PickSpace3D);
		ps2d = memnew(RecordingPhysicsServer2D);
		ps2d->replies["space_get_direct_state"] = Variant((Object *)space2d);
		ps3d = memnew(RecordingPhysicsServer3D);
		ps3d->pointer_replies["space_get_direct_state"] = space3d;
		if (!ClassDB::class_exists("CanvasItem")) {
			ClassDB::register_abstract_class<CanvasItem>();
		}
		if (!ClassDB::class_exists("CanvasLayer")) {
			ClassDB::register_class<CanvasLayer>();
		}
		if (!ClassDB::class_exists("CollisionObject2D")) {
			ClassDB::register_class<CollisionObject2D>();
		}
		if (!ClassDB::class_exists("CollisionObject3D")) {
			ClassDB::register_class<CollisionObject3D>();
		}
		if (!ClassDB::class_exists("PickObject2D")) {
			ClassDB::register_class<PickObject2D>();
		}
		if (!ClassDB::class_exists("PickObject3D")) {
			ClassDB::register_class<PickObject3D>();
		}
		if (!ClassDB::class_exists("Camera3D")) {
			ClassDB::register_class<Camera3D>();
		}
		pick_log.clear();
	}
	void TearDown() override {
		Node3DFixture::TearDown();
		memdelete(ps3d);
		memdelete(ps2d);
		memdelete(space3d);
		memdelete(space2d);
		memdelete(rs);
		pick_log.clear();
	}

	Window *picking_root() {
		Window *w = root();
		w->set_physics_object_picking(true);
		w->notification(Node::NOTIFICATION_VP_MOUSE_ENTER);
		return w;
	}
	PickObject2D *object_2d(const char *p_name, int p_z = 0) {
		PickObject2D *o = make<PickObject2D>(p_name, root());
		o->set_z_index(p_z);
		return o;
	}
	static Ref<InputEventMouseButton> left(bool p_pressed, Vector2 p_pos = Vector2(5, 5)) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_button_index(MouseButton::LEFT);
		mb->set_pressed(p_pressed);
		mb->set_position(p_pos);
		mb->set_global_position(p_pos);
		return mb;
	}
	static Ref<InputEventMouseMotion> motion(Vector2 p_pos) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_position(p_pos);
		mm->set_global_position(p_pos);
		return mm;
	}
};

TEST_F(ViewportPickingTest, TwoDimensionalHitsAreDispatchedInQueryOrderOrFrontToBack) {
	struct Case {
		bool sort;
		bool first_only;
		std::vector<std::string> events;
	};
	const Case cases[] = {
		{ false, false, { "Back:button0", "Front:button1" } },
		// Each hit keeps its shape index through the sort.
		{ true, false, { "Front:button1", "Back:button0" } },
		{ true, true, { "Front:button1" } },
		{ false, true, { "Back:button0" } },
	};
	Window *w = picking_root();
	PickObject2D *back = object_2d("Back", 0);
	PickObject2D *front = object_2d("Front", 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "sort " << c.sort << " first only " << c.first_only);
		tree->physics_process(0.016);
		space2d->hits = { back, front };
		w->set_physics_object_picking_sort(c.sort);
		w->set_physics_object_picking_first_only(c.first_only);
		pick_log.clear();
		w->push_input(left(true));
		w->_process_picking();
		std::vector<std::string> events;
		for (const std::string &line : pick_log) {
			if (line.find("button") != std::string::npos) {
				events.push_back(line);
			}
		}
		EXPECT_EQ(events, c.events);
		// Nothing hit any more: whoever was hovered leaves.
		space2d->hits.clear();
		tree->physics_process(0.016);
		w->push_input(motion(Vector2(6, 6)));
		w->_process_picking();
	}
}

TEST_F(ViewportPickingTest, AStillMouseEntersOnceAndLeavesWhenNoLongerHit) {
	Window *w = picking_root();
	PickObject2D *area = object_2d("Area");
	space2d->hits = { area };

	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Area:enter", "Area:shape_enter0", "Area:motion0" }));
	pick_log.clear();
	// Later passive motions are not delivered again.
	w->_process_picking();
	w->_process_picking();
	EXPECT_TRUE(pick_log.empty());

	// A real motion of a later frame that no longer hits it ends the hover.
	space2d->hits.clear();
	tree->physics_process(0.016);
	w->push_input(motion(Vector2(50, 50)));
	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Area:exit", "Area:shape_exit0" }));
}

TEST_F(ViewportPickingTest, WithTheMouseOutsideQueuedEventsAreDroppedUnqueried) {
	Window *w = picking_root();
	space2d->hits = { object_2d("Area") };
	w->push_input(left(true));
	w->notification(Node::NOTIFICATION_VP_MOUSE_EXIT);
	w->_process_picking();
	w->notification(Node::NOTIFICATION_VP_MOUSE_ENTER);
	space2d->hits.clear();
	w->_process_picking();
	// Only the passive motion of the second pass was queried.
	EXPECT_EQ(space2d->queries.size(), 1u);
	EXPECT_TRUE(pick_log.empty());
}

TEST_F(ViewportPickingTest, ObjectsAndLayersFreedInsideAnInputCallbackAreSkipped) {
	Window *w = picking_root();
	CanvasLayer *layer = make<CanvasLayer>("Layer", root());
	layer->set_offset(Vector2(100, 0));
	PickObject2D *first = object_2d("First");
	PickObject2D *second = object_2d("Second");
	// The first one frees the second, itself and the canvas layer.
	first->on_event = [second, layer](PickObject2D *p_self) {
		memdelete(second);
		memdelete(layer);
		memdelete(p_self);
	};
	space2d->hits = { first, second };
	w->push_input(left(true));
	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "First:enter", "First:shape_enter0", "First:button0" }));
	// The layer freed before its turn is not queried; at most both canvases were.
	EXPECT_LE(space2d->queries.size(), 2u);

	// The freed objects' hover entries go without callbacks.
	pick_log.clear();
	space2d->hits.clear();
	tree->physics_process(0.016);
	w->push_input(motion(Vector2(1, 1)));
	w->_process_picking();
	EXPECT_TRUE(pick_log.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportPickingTest, ALayerQueryMapsThePointThroughTheLayerButTheEventKeepsItsPosition) {
	Window *w = picking_root();
	CanvasLayer *layer = make<CanvasLayer>("Layer", root());
	layer->set_offset(Vector2(100, 0));
	w->push_input(left(true, Vector2(130, 20)));
	w->_process_picking();
	ASSERT_EQ(space2d->queries.size(), 2u);
	bool saw_layer = false;
	for (const auto &q : space2d->queries) {
		if (q.second == layer->get_instance_id()) {
			saw_layer = true;
			EXPECT_EQ(q.first, Vector2(30, 20));
		} else {
			EXPECT_TRUE(q.second.is_null());
			EXPECT_EQ(q.first, Vector2(130, 20));
		}
	}
	EXPECT_TRUE(saw_layer);
}

TEST_F(ViewportPickingTest, ThreeDimensionalCaptureHoldsTheObjectUntilTheLeftRelease) {
	Window *w = picking_root();
	Camera3D *camera = make<Camera3D>("Camera", root());
	camera->make_current();
	PickObject3D *box = make<PickObject3D>("Box", root());
	box->set_capture_input_on_drag(true);
	space3d->hit = box;

	w->push_input(left(true, Vector2(5, 5)));
	// The same position again: no second ray, the same object.
	w->push_input(left(true, Vector2(5, 5)));
	w->_process_picking();
	EXPECT_EQ(space3d->rays, 1);
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Box:enter", "Box:button", "Box:button" }));

	// Off the object, the capture keeps the motion coming until the release.
	pick_log.clear();
	space3d->hit = nullptr;
	w->push_input(motion(Vector2(40, 40)));
	w->push_input(left(false, Vector2(41, 41)));
	w->push_input(motion(Vector2(42, 42)));
	w->_process_picking();
	// The release ends the capture; with nothing under the ray it reaches no one.
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Box:exit", "Box:motion" }));
}

TEST_F(ViewportPickingTest, AThreeDimensionalObjectFreedInItsCallbackLosesItsCaptureAndHover) {
	Window *w = picking_root();
	Camera3D *camera = make<Camera3D>("Camera", root());
	camera->make_current();
	PickObject3D *box = make<PickObject3D>("Box", root());
	box->set_capture_input_on_drag(true);
	box->on_event = [](PickObject3D *p_self) { memdelete(p_self); };
	space3d->hit = box;
	w->push_input(left(true, Vector2(5, 5)));
	w->push_input(left(true, Vector2(5, 5)));
	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Box:enter", "Box:button" }));
	space3d->hit = nullptr;
	pick_log.clear();
	w->push_input(motion(Vector2(9, 9)));
	w->_process_picking();
	EXPECT_TRUE(pick_log.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportPickingTest, AStillMouseOverAStillThreeDimensionalObjectCostsOneRayAndNoCallbacks) {
	Window *w = picking_root();
	Camera3D *camera = make<Camera3D>("Camera", root());
	camera->make_current();
	PickObject3D *box = make<PickObject3D>("Box", root());
	space3d->hit = box;
	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Box:enter", "Box:motion" }));
	pick_log.clear();
	w->_process_picking();
	w->_process_picking();
	EXPECT_EQ(space3d->rays, 3);
	EXPECT_TRUE(pick_log.empty());
	// Once the object moves, the passive motion reaches it again.
	box->set_position(Vector3(1, 0, 0));
	w->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Box:motion" }));

	// The mouse leaving the viewport ends the hover of both dimensions.
	PickObject2D *area = object_2d("Area");
	space2d->hits = { area };
	w->_process_picking();
	pick_log.clear();
	w->notification(Node::NOTIFICATION_VP_MOUSE_EXIT);
	EXPECT_EQ(pick_log, std::vector<std::string>({ "Area:exit", "Area:shape_exit0", "Box:exit" }));
}

TEST_F(ViewportPickingTest, AViewportFreedInsideAnInputCallbackEndsItsPass) {
	SubViewport *vp = make<SubViewport>("Sub", root());
	vp->set_physics_object_picking(true);
	vp->notification(Node::NOTIFICATION_VP_MOUSE_ENTER);
	PickObject2D *first = make<PickObject2D>("First", vp);
	PickObject2D *second = make<PickObject2D>("Second", vp);
	first->on_event = [vp](PickObject2D *) { memdelete(vp); };
	space2d->hits = { first, second };
	vp->push_input(left(true));
	vp->push_input(left(false));
	vp->_process_picking();
	EXPECT_EQ(pick_log, std::vector<std::string>({ "First:enter", "First:shape_enter0", "First:button0" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportPickingTest, WorldsMakeAndFreeTheirPhysicsSpaces) {
	const RID space_2d = RID::from_uint64(4242);
	const RID space_3d = RID::from_uint64(4343);
	ps2d->replies["space_create"] = Variant(space_2d);
	ps3d->replies["space_create"] = Variant(space_3d);
	{
		Ref<World2D> world_2d = memnew(World2D);
		Ref<World3D> world_3d = memnew(World3D);
		EXPECT_EQ(world_2d->get_space(), space_2d);
		EXPECT_EQ(world_3d->get_space(), space_3d);
	}
	bool freed_2d = false;
	for (const RecordingPhysicsServer2D::Call &call : ps2d->calls) {
		freed_2d = freed_2d || (call.name == "free_rid" && RID(call.args[0]) == space_2d);
	}
	bool freed_3d = false;
	for (const RecordingPhysicsServer3D::Call &call : ps3d->calls) {
		freed_3d = freed_3d || (call.name == "free_rid" && RID(call.args[0]) == space_3d);
	}
	EXPECT_TRUE(freed_2d);
	EXPECT_TRUE(freed_3d);
}

} // namespace viewport_picking_test
