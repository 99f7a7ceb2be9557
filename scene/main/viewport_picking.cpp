// Physics object picking: pointer events queued by the input pipeline are
// matched against the 2D and 3D physics spaces at the next physics frame.

#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/templates/sort_array.h"
#include "scene/2d/physics/collision_object_2d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/physics/collision_object_3d.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

uint32_t Viewport::ObjectShapePair::hash(const ObjectShapePair &p_pair) {
	return hash_murmur3_one_32(uint32_t(p_pair.shape), HashMapHasherDefault::hash(p_pair.id));
}

void Viewport::set_physics_object_picking(bool p_enable) {
	static const StringName picking_group("_picking_viewports");
	physics_object_picking = p_enable;
	if (physics_object_picking) {
		add_to_group(picking_group);
	} else {
		picking_event_queue.clear();
		if (is_in_group(picking_group)) {
			remove_from_group(picking_group);
		}
	}
}

bool Viewport::get_physics_object_picking() const {
	return physics_object_picking;
}

void Viewport::set_physics_object_picking_sort(bool p_enable) {
	physics_object_picking_sort = p_enable;
}

bool Viewport::get_physics_object_picking_sort() const {
	return physics_object_picking_sort;
}

void Viewport::set_physics_object_picking_first_only(bool p_enable) {
	physics_object_picking_first_only = p_enable;
}

bool Viewport::get_physics_object_picking_first_only() const {
	return physics_object_picking_first_only;
}


namespace {

constexpr int PICKING_MAX_2D_RESULTS = 64;

// Orders 2D hits front to back: higher effective z index first, then later in
// tree order first. Hits whose colliders are not 2D collision objects keep no
// particular place.
struct PickingHitSort {
	bool operator()(const PhysicsDirectSpaceState2D::ShapeResult &p_a, const PhysicsDirectSpaceState2D::ShapeResult &p_b) const {
		CollisionObject2D *a = Object::cast_to<CollisionObject2D>(p_a.collider);
		CollisionObject2D *b = Object::cast_to<CollisionObject2D>(p_b.collider);
		if (a == nullptr || b == nullptr) {
			return false;
		}
		const int za = a->compute_effective_z_index();
		const int zb = b->compute_effective_z_index();
		if (za != zb) {
			return za > zb;
		}
		return a->is_greater_than(b);
	}
};

bool _picking_event_position(const Ref<InputEvent> &p_event, Vector2 &r_pos) {
	if (const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		r_pos = mm->get_position();
		return true;
	}
	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		r_pos = mb->get_position();
		return true;
	}
	if (const InputEventScreenDrag *sd = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		r_pos = sd->get_position();
		return true;
	}
	if (const InputEventScreenTouch *st = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		r_pos = st->get_position();
		return true;
	}
	return false;
}

bool _is_left_button(const Ref<InputEvent> &p_event, bool p_pressed) {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	return mb != nullptr && mb->get_button_index() == MouseButton::LEFT && mb->is_pressed() == p_pressed;
}

} // namespace

// The viewport whose input-handled flag one that does not keep its own uses:
// up the parents' viewports to the first window or parentless viewport.
static Viewport *_picking_input_flag_holder(Viewport *p_viewport) {
	Viewport *vp = p_viewport;
	while (vp->get_parent() != nullptr && !Object::cast_to<Window>(vp)) {
		Viewport *up = vp->get_parent()->get_viewport();
		if (up == nullptr) {
			break;
		}
		vp = up;
	}
	return vp;
}

void Viewport::_process_picking() {
	if (!is_inside_tree() || !physics_object_picking) {
		return;
	}
	if (Object::cast_to<Window>(this) && Input::get_singleton() && Input::get_singleton()->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED) {
		return;
	}
	if (!gui.mouse_in_area || gui.hovered_subwindow != nullptr) {
		picking_event_queue.clear();
		return;
	}
	if (use_xr) {
		XRServer *xr = XRServer::get_singleton();
		if (xr != nullptr) {
			Ref<XRInterface> xr_interface = xr->get_primary_interface();
			if (xr_interface.is_valid() && xr_interface->get_view_count() > 1) {
				WARN_PRINT_ONCE("Object picking can't be used when stereo rendering, this will be turned off!");
				physics_object_picking = false;
				return;
			}
		}
	}

	const ObjectID self_id = get_instance_id();
	_drop_physics_mouseover(true);
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}

	Vector2 last_pos(1e20, 1e20);
	ObjectID last_id;
	bool has_last_object = false;
	PhysicsDirectSpaceState3D::RayResult result;
	result.shape = 0;
	result.face_index = -1;

	PhysicsDirectSpaceState2D *ss2d = nullptr;
	{
		Ref<World2D> world_2d = find_world_2d();
		if (world_2d.is_valid() && PhysicsServer2D::get_singleton()) {
			ss2d = PhysicsServer2D::get_singleton()->space_get_direct_state(world_2d->get_space());
		}
	}

	// A still mouse still hovers: a passive motion keeps the hover state fresh.
	if (gui.hovered_id.is_null()) {
		bool has_mouse_event = false;
		for (const Ref<InputEvent> &e : picking_event_queue) {
			if (Object::cast_to<InputEventMouse>(e.ptr())) {
				has_mouse_event = true;
				break;
			}
		}
		if (!has_mouse_event) {
			Ref<InputEventMouseMotion> mm;
			mm.instantiate();
			mm->set_device(InputEvent::DEVICE_ID_GENERATED);
			mm->set_position(get_mouse_position());
			mm->set_global_position(mm->get_position());
			if (Input *input = Input::get_singleton()) {
				mm->set_alt_pressed(input->is_key_pressed(Key::ALT));
				mm->set_shift_pressed(input->is_key_pressed(Key::SHIFT));
				mm->set_ctrl_pressed(input->is_key_pressed(Key::CTRL));
				mm->set_meta_pressed(input->is_key_pressed(Key::META));
				mm->set_button_mask(input->get_mouse_button_mask());
			}
			picking_event_queue.push_back(mm);
		}
	}

	while (!picking_event_queue.is_empty()) {
		input_handled_flag = false;
		if (!handle_input_locally) {
			if (Viewport *holder = _picking_input_flag_holder(this)) {
				holder->input_handled_flag = false;
			}
		}

		Ref<InputEvent> ev = picking_event_queue.front()->get();
		picking_event_queue.erase(picking_event_queue.front());

		Vector2 pos;
		const bool has_pos = _picking_event_position(ev, pos);
		const bool is_mouse = Object::cast_to<InputEventMouseMotion>(ev.ptr()) || Object::cast_to<InputEventMouseButton>(ev.ptr());
		const bool passive = ev->get_device() == InputEvent::DEVICE_ID_GENERATED && Object::cast_to<InputEventMouseMotion>(ev.ptr());

		if (ss2d != nullptr && has_pos) {
			const uint64_t frame = get_tree() ? uint64_t(get_tree()->get_frame()) : 0;
			// Callbacks may add, remove or free canvas layers: walk a copy, by id.
			LocalVector<ObjectID> layer_ids;
			for (CanvasLayer *layer : canvas_layers) {
				if (layer == nullptr) {
					layer_ids.push_back(ObjectID());
				} else {
					layer_ids.push_back(layer->get_instance_id());
				}
			}
			for (const ObjectID &layer_id : layer_ids) {
				Transform2D xform;
				ObjectID canvas_id;
				if (layer_id.is_null()) {
					xform = canvas_transform;
				} else {
					CanvasLayer *layer = Object::cast_to<CanvasLayer>(ObjectDB::get_instance(layer_id));
					if (layer == nullptr || !canvas_layers.has(layer)) {
						continue;
					}
					xform = layer->get_final_transform();
					canvas_id = layer_id;
				}

				PhysicsDirectSpaceState2D::PointParameters point_params;
				point_params.position = xform.affine_inverse().xform(pos);
				point_params.canvas_instance_id = canvas_id;
				point_params.collision_mask = 0xFFFFFFFF;
				point_params.collide_with_bodies = true;
				point_params.collide_with_areas = true;
				point_params.pickable_only = true;

				PhysicsDirectSpaceState2D::ShapeResult res[PICKING_MAX_2D_RESULTS];
				int rc = ss2d->intersect_point(point_params, res, PICKING_MAX_2D_RESULTS);
				rc = CLAMP(rc, 0, PICKING_MAX_2D_RESULTS);
				if (physics_object_picking_sort && rc > 1) {
					SortArray<PhysicsDirectSpaceState2D::ShapeResult, PickingHitSort> sorter;
					sorter.sort(res, rc);
				}
				for (int i = 0; i < rc; i++) {
					if (is_input_handled()) {
						break;
					}
					// Re-resolved by id: an earlier callback may have freed it.
					if (res[i].collider_id.is_null()) {
						continue;
					}
					CollisionObject2D *co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(res[i].collider_id));
					if (co == nullptr || !co->can_process()) {
						continue;
					}
					const ObjectID co_id = res[i].collider_id;
					bool send_event = true;
					if (is_mouse) {
						HashMap<ObjectID, uint64_t>::Iterator f = picking_hover_2d.find(co_id);
						if (!f) {
							picking_hover_2d.insert(co_id, frame);
							co->_mouse_enter();
							if (ObjectDB::get_instance(self_id) == nullptr) {
								return;
							}
						} else {
							f->value = frame;
							if (passive) {
								send_event = false;
							}
						}
						co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(co_id));
						if (co == nullptr) {
							continue;
						}
						const ObjectShapePair pair{ co_id, res[i].shape };
						HashMap<ObjectShapePair, uint64_t, ObjectShapePair>::Iterator sf = picking_hover_2d_shapes.find(pair);
						if (!sf) {
							picking_hover_2d_shapes.insert(pair, frame);
							co->_mouse_shape_enter(res[i].shape);
							if (ObjectDB::get_instance(self_id) == nullptr) {
								return;
							}
						} else {
							sf->value = frame;
						}
						co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(co_id));
						if (co == nullptr) {
							continue;
						}
					}
					if (send_event) {
						co->_input_event_call(this, ev, res[i].shape);
					}
					if (ObjectDB::get_instance(self_id) == nullptr) {
						return;
					}
					if (physics_object_picking_first_only) {
						break;
					}
				}
			}
			if (is_mouse) {
				_cleanup_mouseover_colliders(false, false, frame);
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
			}
		}

		if (physics_object_picking_first_only && is_input_handled()) {
			continue;
		}

		Camera3D *camera = get_camera_3d();
		if (picking_capture_3d.is_valid()) {
			CollisionObject3D *captured = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(picking_capture_3d));
			if (captured != nullptr && camera != nullptr && !_is_left_button(ev, false)) {
				last_id = picking_capture_3d;
				has_last_object = true;
			} else {
				picking_capture_3d = ObjectID();
			}
		}

		if (!has_pos) {
			continue;
		}

		if (pos == last_pos) {
			// The camera may have been freed by a callback since the last ray.
			CollisionObject3D *co = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(last_id));
			if (co != nullptr && has_last_object && camera != nullptr) {
				_collision_object_3d_input_event(co, camera, ev, result.position, result.normal, result.shape);
				co = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(last_id));
				if (co != nullptr && co->get_capture_input_on_drag() && _is_left_button(ev, true)) {
					picking_capture_3d = last_id;
				}
			}
		} else if (camera != nullptr) {
			const Vector3 from = camera->project_ray_origin(pos);
			const Vector3 dir = camera->project_ray_normal(pos);
			const real_t far = camera->get_far();

			PhysicsDirectSpaceState3D *space = nullptr;
			Ref<World3D> world_3d = find_world_3d();
			if (world_3d.is_valid() && PhysicsServer3D::get_singleton()) {
				space = PhysicsServer3D::get_singleton()->space_get_direct_state(world_3d->get_space());
			}
			if (space != nullptr) {
				PhysicsDirectSpaceState3D::RayParameters ray_params;
				ray_params.from = from;
				ray_params.to = from + dir * far;
				ray_params.collision_mask = 0xFFFFFFFF;
				ray_params.collide_with_bodies = true;
				ray_params.collide_with_areas = true;
				ray_params.hit_from_inside = false;
				ray_params.hit_back_faces = true;
				ray_params.pickable_only = true;

				ObjectID new_collider;
				CollisionObject3D *hit = nullptr;
				if (space->intersect_ray(ray_params, result)) {
					hit = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(result.collider_id));
					if (hit != nullptr && hit->can_process()) {
						new_collider = result.collider_id;
						if (picking_capture_3d.is_null()) {
							last_id = new_collider;
							has_last_object = true;
							if (hit->get_capture_input_on_drag() && _is_left_button(ev, true)) {
								picking_capture_3d = new_collider;
							}
						}
					} else {
						hit = nullptr;
					}
				}

				if (is_mouse && new_collider != picking_hover_3d) {
					// Stored before the callbacks, which may free this viewport.
					const ObjectID previous_id = picking_hover_3d;
					picking_hover_3d = new_collider;
					if (CollisionObject3D *previous = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(previous_id))) {
						previous->_mouse_exit();
						if (ObjectDB::get_instance(self_id) == nullptr) {
							return;
						}
					}
					if (CollisionObject3D *entered = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(new_collider))) {
						entered->_mouse_enter();
						if (ObjectDB::get_instance(self_id) == nullptr) {
							return;
						}
					}
				}

				const ObjectID target_id = picking_capture_3d.is_valid() ? picking_capture_3d : new_collider;
				if (CollisionObject3D *target = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(target_id))) {
					_collision_object_3d_input_event(target, camera, ev, result.position, result.normal, result.shape);
				}
			}
			last_pos = pos;
		}
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}
}

void Viewport::_drop_physics_mouseover(bool p_paused_only) {
	_cleanup_mouseover_colliders(true, p_paused_only, 0);

	CollisionObject3D *co = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(picking_hover_3d));
	if (co == nullptr) {
		return;
	}
	if (co->is_inside_tree() && p_paused_only && co->can_process()) {
		return;
	}
	// Cleared before the callback, which may free this viewport.
	picking_hover_3d = ObjectID();
	picking_capture_3d = ObjectID();
	if (co->is_inside_tree()) {
		co->_mouse_exit();
	}
}

void Viewport::_cleanup_mouseover_colliders(bool p_clean_all_frames, bool p_paused_only, uint64_t p_frame_reference) {
	// Exits are called only after both maps are settled, since the callbacks
	// may free objects or start a new pass of their own.
	LocalVector<ObjectID> exited;
	LocalVector<ObjectID> erased;
	for (const KeyValue<ObjectID, uint64_t> &E : picking_hover_2d) {
		if (!p_clean_all_frames && E.value == p_frame_reference) {
			continue;
		}
		CollisionObject2D *co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(E.key));
		if (co != nullptr && co->is_inside_tree()) {
			if (p_clean_all_frames && p_paused_only && co->can_process()) {
				continue;
			}
			exited.push_back(E.key);
		}
		erased.push_back(E.key);
	}
	for (const ObjectID &id : erased) {
		picking_hover_2d.erase(id);
	}

	LocalVector<ObjectShapePair> shapes_exited;
	LocalVector<ObjectShapePair> shapes_erased;
	for (const KeyValue<ObjectShapePair, uint64_t> &E : picking_hover_2d_shapes) {
		if (!p_clean_all_frames && E.value == p_frame_reference) {
			continue;
		}
		CollisionObject2D *co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(E.key.id));
		if (co != nullptr && co->is_inside_tree()) {
			if (p_clean_all_frames && p_paused_only && co->can_process()) {
				continue;
			}
			shapes_exited.push_back(E.key);
		}
		shapes_erased.push_back(E.key);
	}
	for (const ObjectShapePair &pair : shapes_erased) {
		picking_hover_2d_shapes.erase(pair);
	}

	for (const ObjectID &id : exited) {
		if (CollisionObject2D *co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(id))) {
			co->_mouse_exit();
		}
	}
	for (const ObjectShapePair &pair : shapes_exited) {
		if (CollisionObject2D *co = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(pair.id))) {
			co->_mouse_shape_exit(pair.shape);
		}
	}
}

void Viewport::_collision_object_3d_input_event(CollisionObject3D *p_object, Camera3D *p_camera, const Ref<InputEvent> &p_input_event, const Vector3 &p_pos, const Vector3 &p_normal, int p_shape) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_NULL(p_camera);
	const Transform3D object_xform = p_object->get_global_transform();
	const Transform3D camera_xform = p_camera->get_global_transform();
	const ObjectID id = p_object->get_instance_id();

	if (object_xform == picking_last_object_xform && camera_xform == picking_last_camera_xform && id == picking_last_object_id) {
		const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_input_event.ptr());
		if (mm != nullptr && mm->get_device() == InputEvent::DEVICE_ID_GENERATED) {
			return;
		}
	}

	p_object->_input_event_call(get_camera_3d(), p_input_event, p_pos, p_normal, p_shape);
	picking_last_object_xform = object_xform;
	picking_last_camera_xform = camera_xform;
	picking_last_object_id = id;
}
