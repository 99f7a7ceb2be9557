#include "scene/3d/camera_3d.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/3d/velocity_tracker_3d.h"
#include "scene/main/viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/camera_attributes.h"
#include "scene/resources/compositor.h"
#include "scene/resources/environment.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/rendering/rendering_server.h"

Camera3D::Camera3D() {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs) {
		camera = rs->camera_create();
	}
	set_perspective(75.0f, 0.05f, 4000.0f);
	if (rs) {
		rs->camera_set_cull_mask(camera, layers);
	}
	velocity_tracker.instantiate();
	set_notify_transform(true);
	set_disable_scale(true);
}

Camera3D::~Camera3D() {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs == nullptr) {
		ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		return;
	}
	rs->free_rid(camera);
	if (pyramid_shape.is_valid()) {
		PhysicsServer3D *ps = PhysicsServer3D::get_singleton();
		ERR_FAIL_NULL(PhysicsServer3D::get_singleton());
		ps->free_rid(pyramid_shape);
	}
}

Viewport *Camera3D::_registered_viewport() const {
	return Object::cast_to<Viewport>(ObjectDB::get_instance(registered_viewport));
}

// Projection.

void Camera3D::set_perspective(real_t p_fovy_degrees, real_t p_z_near, real_t p_z_far) {
	if (!force_reapply && fov == p_fovy_degrees && near == p_z_near && far == p_z_far && mode == PROJECTION_PERSPECTIVE) {
		return;
	}
	fov = p_fovy_degrees;
	near = p_z_near;
	far = p_z_far;
	mode = PROJECTION_PERSPECTIVE;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_perspective(camera, fov, near, far);
	}
	force_reapply = false;
	update_gizmos();
}

void Camera3D::set_orthogonal(real_t p_size, real_t p_z_near, real_t p_z_far) {
	if (!force_reapply && size == p_size && near == p_z_near && far == p_z_far && mode == PROJECTION_ORTHOGONAL) {
		return;
	}
	size = p_size;
	near = p_z_near;
	far = p_z_far;
	mode = PROJECTION_ORTHOGONAL;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_orthogonal(camera, size, near, far);
	}
	force_reapply = false;
	update_gizmos();
}

void Camera3D::set_frustum(real_t p_size, Vector2 p_offset, real_t p_z_near, real_t p_z_far) {
	if (!force_reapply && size == p_size && frustum_offset == p_offset && near == p_z_near && far == p_z_far && mode == PROJECTION_FRUSTUM) {
		return;
	}
	size = p_size;
	frustum_offset = p_offset;
	near = p_z_near;
	far = p_z_far;
	mode = PROJECTION_FRUSTUM;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_frustum(camera, size, frustum_offset, near, far);
	}
	force_reapply = false;
	update_gizmos();
}

void Camera3D::_update_camera_mode() {
	force_reapply = true;
	switch (mode) {
		case PROJECTION_PERSPECTIVE:
			set_perspective(fov, near, far);
			break;
		case PROJECTION_ORTHOGONAL:
			set_orthogonal(size, near, far);
			break;
		case PROJECTION_FRUSTUM:
			set_frustum(size, frustum_offset, near, far);
			break;
	}
	fti_notify_node_changed(false);
}

void Camera3D::set_projection(ProjectionType p_mode) {
	if (uint32_t(p_mode) > uint32_t(PROJECTION_FRUSTUM)) {
		return;
	}
	mode = p_mode;
	_update_camera_mode();
	notify_property_list_changed();
}

void Camera3D::set_fov(real_t p_fov) {
	ERR_FAIL_COND(p_fov < 1 || p_fov > 179);
	fov = p_fov;
	_update_camera_mode();
}

void Camera3D::set_size(real_t p_size) {
	ERR_FAIL_COND(p_size <= 0.00001);
	size = p_size;
	_update_camera_mode();
}

void Camera3D::set_near(real_t p_near) {
	near = p_near;
	_update_camera_mode();
}

void Camera3D::set_far(real_t p_far) {
	far = p_far;
	_update_camera_mode();
}

void Camera3D::set_frustum_offset(Vector2 p_offset) {
	frustum_offset = p_offset;
	_update_camera_mode();
}

void Camera3D::set_keep_aspect_mode(KeepAspect p_aspect) {
	keep_aspect = p_aspect;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_use_vertical_aspect(camera, p_aspect == KEEP_WIDTH);
	}
	_update_camera_mode();
	notify_property_list_changed();
}

void Camera3D::set_cull_mask(uint32_t p_layers) {
	layers = p_layers;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_cull_mask(camera, layers);
	}
	_update_camera_mode();
}

void Camera3D::set_cull_mask_value(int p_layer_number, bool p_enable) {
	ERR_FAIL_COND_MSG(p_layer_number < 1, "Render layer number must be between 1 and 20 inclusive.");
	ERR_FAIL_COND_MSG(p_layer_number > 20, "Render layer number must be between 1 and 20 inclusive.");
	uint32_t mask = get_cull_mask();
	if (p_enable) {
		mask |= 1u << (p_layer_number - 1);
	} else {
		mask &= ~(1u << (p_layer_number - 1));
	}
	set_cull_mask(mask);
}

bool Camera3D::get_cull_mask_value(int p_layer_number) const {
	ERR_FAIL_COND_V_MSG(p_layer_number < 1, false, "Render layer number must be between 1 and 20 inclusive.");
	ERR_FAIL_COND_V_MSG(p_layer_number > 20, false, "Render layer number must be between 1 and 20 inclusive.");
	return layers & (1u << (p_layer_number - 1));
}

void Camera3D::set_environment(const Ref<Environment> &p_environment) {
	environment = p_environment;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_environment(camera, environment.is_valid() ? environment->get_rid() : RID());
	}
	_update_camera_mode();
}

Ref<Environment> Camera3D::get_environment() const {
	return environment;
}

void Camera3D::set_attributes(const Ref<CameraAttributes> &p_attributes) {
	if (Object::cast_to<CameraAttributesPhysical>(attributes.ptr())) {
		attributes->disconnect_changed(callable_mp(this, &Camera3D::_attributes_changed));
	}
	attributes = p_attributes;
	if (attributes.is_valid()) {
		if (Object::cast_to<CameraAttributesPhysical>(attributes.ptr())) {
			attributes->connect_changed(callable_mp(this, &Camera3D::_attributes_changed));
			_attributes_changed();
		}
	}
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_camera_attributes(camera, attributes.is_valid() ? attributes->get_rid() : RID());
	}
	notify_property_list_changed();
}

Ref<CameraAttributes> Camera3D::get_attributes() const {
	return attributes;
}

void Camera3D::_attributes_changed() {
	CameraAttributesPhysical *physical_attributes = Object::cast_to<CameraAttributesPhysical>(attributes.ptr());
	ERR_FAIL_NULL(physical_attributes);
	fov = physical_attributes->get_fov();
	near = physical_attributes->get_near();
	far = physical_attributes->get_far();
	keep_aspect = KEEP_HEIGHT;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_use_vertical_aspect(camera, false);
	}
	_update_camera_mode();
}

void Camera3D::set_compositor(const Ref<Compositor> &p_compositor) {
	compositor = p_compositor;
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_compositor(camera, compositor.is_valid() ? compositor->get_rid() : RID());
	}
	_update_camera_mode();
}

Ref<Compositor> Camera3D::get_compositor() const {
	return compositor;
}

void Camera3D::_validate_property(PropertyInfo &p_property) const {
	// Physical attributes supply these values: they are shown read-only and
	// not stored.
	if (Object::cast_to<CameraAttributesPhysical>(attributes.ptr())) {
		if (p_property.name == "near" || p_property.name == "far" || p_property.name == "fov" || p_property.name == "keep_aspect") {
			p_property.usage = PROPERTY_USAGE_READ_ONLY | PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_INTERNAL;
		}
	}
}

// Transform.

Transform3D Camera3D::_get_adjusted_camera_transform(const Transform3D &p_transform) const {
	Transform3D t = p_transform;
	t.orthonormalize();
	t.origin += t.basis.get_column(1) * v_offset + t.basis.get_column(0) * h_offset;
	return t;
}

Transform3D Camera3D::get_camera_transform() const {
	Engine *engine = Engine::get_singleton();
	const bool in_physics = engine && engine->in_physics_frame.is_set();
	if (is_physics_interpolated_and_enabled() && !in_physics) {
		return _get_adjusted_camera_transform(const_cast<Camera3D *>(this)->get_global_transform_interpolated());
	}
	return _get_adjusted_camera_transform(get_global_transform());
}

void Camera3D::_update_camera() {
	if (!is_inside_tree()) {
		return;
	}
	if (is_physics_interpolated_and_enabled()) {
		fti_notify_node_changed(true);
	} else if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->camera_set_transform(camera, get_camera_transform());
	}
	if (is_current()) {
		if (Viewport *viewport = get_viewport()) {
			viewport->_camera_3d_transform_changed_notify();
		}
	}
}

void Camera3D::_request_camera_update() {
	_update_camera();
}

void Camera3D::set_h_offset(real_t p_offset) {
	h_offset = p_offset;
	_update_camera();
}

void Camera3D::set_v_offset(real_t p_offset) {
	v_offset = p_offset;
	_update_camera();
}

// Interpolation hooks.

void Camera3D::fti_update_servers_xform() {
	if (camera.is_valid()) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->camera_set_transform(camera, _get_adjusted_camera_transform(get_global_transform_interpolated_cached()));
		}
	}
}

void Camera3D::fti_update_servers_property() {
	if (!camera.is_valid()) {
		return;
	}
	Engine *engine = Engine::get_singleton();
	const float f = engine ? float(engine->physics_interpolation_fraction.get()) : 0.0f;
	RenderingServer *rs = RenderingServer::get_singleton();
	// Every flagged value is interpolated: no short-circuit.
	bool changed = false;
	switch (mode) {
		case PROJECTION_PERSPECTIVE:
			changed |= fov.interpolate(f);
			changed |= near.interpolate(f);
			changed |= far.interpolate(f);
			if (changed && rs) {
				rs->camera_set_perspective(camera, fov.interpolated, near.interpolated, far.interpolated);
			}
			break;
		case PROJECTION_ORTHOGONAL:
			changed |= size.interpolate(f);
			changed |= near.interpolate(f);
			changed |= far.interpolate(f);
			if (changed && rs) {
				rs->camera_set_orthogonal(camera, size.interpolated, near.interpolated, far.interpolated);
			}
			break;
		case PROJECTION_FRUSTUM:
			changed |= size.interpolate(f);
			changed |= frustum_offset.interpolate(f);
			changed |= near.interpolate(f);
			changed |= far.interpolate(f);
			if (changed && rs) {
				rs->camera_set_frustum(camera, size.interpolated, frustum_offset.interpolated, near.interpolated, far.interpolated);
			}
			break;
	}
}

void Camera3D::fti_pump_property() {
	switch (mode) {
		case PROJECTION_PERSPECTIVE:
			fov.pump();
			break;
		case PROJECTION_ORTHOGONAL:
			size.pump();
			break;
		case PROJECTION_FRUSTUM:
			size.pump();
			frustum_offset.pump();
			break;
	}
	near.pump();
	far.pump();
}

void Camera3D::on_physics_interpolated_changed() {
	_update_internal_processing();
}

void Camera3D::_update_internal_processing() {
	set_process_internal(wants_internal_process);
	set_physics_process_internal(wants_internal_physics_process);
}

// Current camera.

bool Camera3D::is_current() const {
	if (is_inside_tree()) {
		Viewport *viewport = get_viewport();
		return viewport && viewport->get_camera_3d() == this;
	}
	return current;
}

void Camera3D::make_current() {
	current = true;
	if (!is_inside_tree()) {
		return;
	}
	if (Viewport *viewport = get_viewport()) {
		viewport->_camera_3d_set(this);
	}
}

void Camera3D::clear_current(bool p_enable_next) {
	current = false;
	if (!is_inside_tree()) {
		return;
	}
	Viewport *viewport = get_viewport();
	if (viewport && viewport->get_camera_3d() == this) {
		viewport->_camera_3d_set(nullptr);
		if (p_enable_next) {
			viewport->_camera_3d_make_next_current(this);
		}
	}
}

void Camera3D::set_current(bool p_enabled) {
	if (p_enabled) {
		make_current();
	} else {
		clear_current(true);
	}
}

// Doppler tracking.

void Camera3D::set_doppler_tracking(DopplerTracking p_tracking) {
	if (doppler_tracking == p_tracking) {
		return;
	}
	doppler_tracking = p_tracking;
	if (p_tracking != DOPPLER_TRACKING_DISABLED) {
		velocity_tracker->set_use_physics_steps(p_tracking == DOPPLER_TRACKING_PHYSICS_STEP);
		if (is_inside_tree()) {
			velocity_tracker->reset_history(get_global_transform().origin);
		}
	}
	_update_camera_mode();
}

Vector3 Camera3D::get_doppler_tracked_velocity() const {
	if (doppler_tracking == DOPPLER_TRACKING_DISABLED) {
		return Vector3();
	}
	return velocity_tracker->get_tracked_linear_velocity();
}

// Notifications.

void Camera3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_WORLD: {
			Viewport *viewport = get_viewport();
			ERR_FAIL_NULL(viewport);
			registered_viewport = viewport->get_instance_id();
			const bool first_camera = viewport->_camera_3d_add(this);
			if (current || first_camera) {
				viewport->_camera_3d_set(this);
			}
		} break;
		case NOTIFICATION_TRANSFORM_CHANGED: {
			_request_camera_update();
			if (doppler_tracking != DOPPLER_TRACKING_DISABLED) {
				velocity_tracker->push_position(get_global_transform().origin);
			}
		} break;
		case NOTIFICATION_EXIT_WORLD: {
			if (is_current()) {
				clear_current(true);
				current = true;
			} else {
				current = false;
			}
			if (Viewport *viewport = _registered_viewport()) {
				viewport->_camera_3d_remove(this);
			}
			registered_viewport = ObjectID();
		} break;
		case NOTIFICATION_CURRENT_GAINED: {
			if (Viewport *viewport = _registered_viewport()) {
				Ref<World3D> world = viewport->find_world_3d();
				if (world.is_valid()) {
					world->insert_camera(this);
				}
			}
			_update_internal_processing();
		} break;
		case NOTIFICATION_CURRENT_LOST: {
			if (Viewport *viewport = _registered_viewport()) {
				Ref<World3D> world = viewport->find_world_3d();
				if (world.is_valid()) {
					world->erase_camera(this);
				}
			}
			_update_internal_processing();
		} break;
		default:
			break;
	}
}

// Screen queries.

Projection Camera3D::_get_camera_projection(real_t p_near) const {
	const Vector2 viewport_size = get_viewport()->get_visible_rect().size;
	Projection cm;
	switch (mode) {
		case PROJECTION_PERSPECTIVE:
			cm.set_perspective(fov, viewport_size.aspect(), p_near, far, keep_aspect == KEEP_WIDTH);
			break;
		case PROJECTION_ORTHOGONAL:
			cm.set_orthogonal(size, viewport_size.aspect(), p_near, far, keep_aspect == KEEP_WIDTH);
			break;
		case PROJECTION_FRUSTUM:
			cm.set_frustum(size, viewport_size.aspect(), frustum_offset, p_near, far);
			break;
	}
	return cm;
}

Projection Camera3D::get_camera_projection() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Projection(), "Camera is not inside the scene tree.");
	return _get_camera_projection(near);
}

Vector3 Camera3D::project_local_ray_normal(const Vector2 &p_pos) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector3(), "Camera is not inside scene.");
	const Vector2 viewport_size = get_viewport()->get_camera_rect_size();
	const Vector2 cpos = get_viewport()->get_camera_coords(p_pos);
	if (mode == PROJECTION_ORTHOGONAL) {
		return Vector3(0, 0, -1);
	}
	const Vector2 screen_he = _get_camera_projection(near).get_viewport_half_extents();
	const Vector3 ray((double(cpos.x) * 2.0 / viewport_size.x - 1.0) * screen_he.x,
			((1.0 - double(cpos.y) / viewport_size.y) * 2.0 - 1.0) * screen_he.y, -near.current);
	return ray.normalized();
}

Vector3 Camera3D::project_ray_normal(const Vector2 &p_pos) const {
	const Vector3 ray = project_local_ray_normal(p_pos);
	if (!is_inside_tree()) {
		return ray; // Reported by the local query.
	}
	return get_camera_transform().basis.xform(ray).normalized();
}

Vector3 Camera3D::project_ray_origin(const Vector2 &p_pos) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector3(), "Camera is not inside scene.");
	const Vector2 viewport_size = get_viewport()->get_camera_rect_size();
	const Vector2 cpos = get_viewport()->get_camera_coords(p_pos);
	ERR_FAIL_COND_V(viewport_size.y == 0, Vector3());
	if (mode != PROJECTION_ORTHOGONAL) {
		return get_camera_transform().origin;
	}
	const Vector2 pos = cpos / viewport_size;
	const real_t aspect = viewport_size.x / viewport_size.y;
	real_t vsize;
	real_t hsize;
	if (keep_aspect == KEEP_WIDTH) {
		vsize = size / aspect;
		hsize = size;
	} else {
		hsize = size * aspect;
		vsize = size;
	}
	const Vector3 ray(pos.x * hsize - hsize / 2, (1.0f - pos.y) * vsize - vsize / 2, -near.current);
	return get_camera_transform().xform(ray);
}

Vector2 Camera3D::unproject_position(const Vector3 &p_pos) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector2(), "Camera is not inside scene.");
	const Vector2 viewport_size = get_viewport()->get_visible_rect().size;
	const Projection cm = _get_camera_projection(near);
	const Transform3D t = get_camera_transform();
	const Vector3 local = t.basis.transposed().xform(p_pos - t.origin);
	const Vector4 clip = cm.xform(Vector4(local.x, local.y, local.z, 1.0f));
	const Plane p(clip.x, clip.y, clip.z, clip.w);
	using Point2 = Vector2;
	ERR_FAIL_COND_V(p.d == 0, Point2());
	const double x = (double(p.normal.x) / p.d * 0.5 + 0.5) * viewport_size.x;
	const double y = (double(-p.normal.y) / p.d * 0.5 + 0.5) * viewport_size.y;
	return Vector2(x, y);
}

bool Camera3D::is_position_behind(const Vector3 &p_pos) const {
	const Transform3D t = get_global_transform();
	const Vector3 forward = -t.basis.get_column(2).normalized();
	return forward.dot(p_pos - t.origin) < near.current;
}

Vector3 Camera3D::project_position(const Vector2 &p_point, real_t p_z_depth) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector3(), "Camera is not inside scene.");
	if (p_z_depth == 0 && mode != PROJECTION_ORTHOGONAL) {
		return get_global_transform().origin;
	}
	const Vector2 viewport_size = get_viewport()->get_visible_rect().size;
	const Projection cm = _get_camera_projection(near);
	const Plane z_slice(Vector3(0, 0, 1), -p_z_depth);
	Vector3 res;
	z_slice.intersect_3(cm.get_projection_plane(Projection::PLANE_RIGHT), cm.get_projection_plane(Projection::PLANE_TOP), &res);
	const Vector2 point(real_t(double(p_point.x) * 2.0 / viewport_size.x - 1.0), real_t((1.0 - double(p_point.y) / viewport_size.y) * 2.0 - 1.0));
	const Vector3 local(point.x * res.x, point.y * res.y, -p_z_depth);
	return get_camera_transform().xform(local);
}

Vector<Vector3> Camera3D::get_near_plane_points() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector<Vector3>(), "Camera is not inside scene.");
	const Projection cm = _get_camera_projection(near);
	Vector3 endpoints[8];
	cm.get_endpoints(Transform3D(), endpoints);
	Vector<Vector3> points;
	points.push_back(Vector3());
	for (int i = 0; i < 4; i++) {
		points.push_back(endpoints[i + 4]);
	}
	return points;
}

Vector<Plane> Camera3D::get_frustum() const {
	ERR_FAIL_COND_V(!is_inside_world(), Vector<Plane>());
	const Projection cm = _get_camera_projection(near);
	return cm.get_projection_planes(get_camera_transform());
}

bool Camera3D::is_position_in_frustum(const Vector3 &p_position) const {
	const Vector<Plane> frustum = get_frustum();
	for (const Plane &plane : frustum) {
		if (plane.is_point_over(p_position)) {
			return false;
		}
	}
	return true;
}

RID Camera3D::get_pyramid_shape_rid() {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), RID(), "Camera is not inside scene.");
	const Vector<Vector3> points = get_near_plane_points();
	PhysicsServer3D *ps = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(PhysicsServer3D::get_singleton(), RID());
	if (pyramid_shape == RID()) {
		pyramid_shape_points = points;
		pyramid_shape = ps->convex_polygon_shape_create();
		ps->shape_set_data(pyramid_shape, pyramid_shape_points);
	} else if (points != pyramid_shape_points) {
		pyramid_shape_points = points;
		ps->shape_set_data(pyramid_shape, pyramid_shape_points);
	}
	return pyramid_shape;
}

TypedArray<Plane> Camera3D::_get_frustum_bind() const {
	TypedArray<Plane> planes;
	for (const Plane &plane : get_frustum()) {
		planes.push_back(plane);
	}
	return planes;
}

void Camera3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("project_ray_normal", "screen_point"), &Camera3D::project_ray_normal);
	ClassDB::bind_method(D_METHOD("project_local_ray_normal", "screen_point"), &Camera3D::project_local_ray_normal);
	ClassDB::bind_method(D_METHOD("project_ray_origin", "screen_point"), &Camera3D::project_ray_origin);
	ClassDB::bind_method(D_METHOD("unproject_position", "world_point"), &Camera3D::unproject_position);
	ClassDB::bind_method(D_METHOD("is_position_behind", "world_point"), &Camera3D::is_position_behind);
	ClassDB::bind_method(D_METHOD("project_position", "screen_point", "z_depth"), &Camera3D::project_position);
	ClassDB::bind_method(D_METHOD("set_perspective", "fov", "z_near", "z_far"), &Camera3D::set_perspective);
	ClassDB::bind_method(D_METHOD("set_orthogonal", "size", "z_near", "z_far"), &Camera3D::set_orthogonal);
	ClassDB::bind_method(D_METHOD("set_frustum", "size", "offset", "z_near", "z_far"), &Camera3D::set_frustum);
	ClassDB::bind_method(D_METHOD("make_current"), &Camera3D::make_current);
	ClassDB::bind_method(D_METHOD("clear_current", "enable_next"), &Camera3D::clear_current, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("set_current", "enabled"), &Camera3D::set_current);
	ClassDB::bind_method(D_METHOD("is_current"), &Camera3D::is_current);
	ClassDB::bind_method(D_METHOD("get_camera_transform"), &Camera3D::get_camera_transform);
	ClassDB::bind_method(D_METHOD("get_camera_projection"), &Camera3D::get_camera_projection);
	ClassDB::bind_method(D_METHOD("get_fov"), &Camera3D::get_fov);
	ClassDB::bind_method(D_METHOD("get_frustum_offset"), &Camera3D::get_frustum_offset);
	ClassDB::bind_method(D_METHOD("get_size"), &Camera3D::get_size);
	ClassDB::bind_method(D_METHOD("get_far"), &Camera3D::get_far);
	ClassDB::bind_method(D_METHOD("get_near"), &Camera3D::get_near);
	ClassDB::bind_method(D_METHOD("set_fov", "fov"), &Camera3D::set_fov);
	ClassDB::bind_method(D_METHOD("set_frustum_offset", "offset"), &Camera3D::set_frustum_offset);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &Camera3D::set_size);
	ClassDB::bind_method(D_METHOD("set_far", "far"), &Camera3D::set_far);
	ClassDB::bind_method(D_METHOD("set_near", "near"), &Camera3D::set_near);
	ClassDB::bind_method(D_METHOD("get_projection"), &Camera3D::get_projection);
	ClassDB::bind_method(D_METHOD("set_projection", "mode"), &Camera3D::set_projection);
	ClassDB::bind_method(D_METHOD("set_h_offset", "offset"), &Camera3D::set_h_offset);
	ClassDB::bind_method(D_METHOD("get_h_offset"), &Camera3D::get_h_offset);
	ClassDB::bind_method(D_METHOD("set_v_offset", "offset"), &Camera3D::set_v_offset);
	ClassDB::bind_method(D_METHOD("get_v_offset"), &Camera3D::get_v_offset);
	ClassDB::bind_method(D_METHOD("set_cull_mask", "mask"), &Camera3D::set_cull_mask);
	ClassDB::bind_method(D_METHOD("get_cull_mask"), &Camera3D::get_cull_mask);
	ClassDB::bind_method(D_METHOD("set_environment", "env"), &Camera3D::set_environment);
	ClassDB::bind_method(D_METHOD("get_environment"), &Camera3D::get_environment);
	ClassDB::bind_method(D_METHOD("set_attributes", "attributes"), &Camera3D::set_attributes);
	ClassDB::bind_method(D_METHOD("get_attributes"), &Camera3D::get_attributes);
	ClassDB::bind_method(D_METHOD("set_compositor", "compositor"), &Camera3D::set_compositor);
	ClassDB::bind_method(D_METHOD("get_compositor"), &Camera3D::get_compositor);
	ClassDB::bind_method(D_METHOD("set_keep_aspect_mode", "mode"), &Camera3D::set_keep_aspect_mode);
	ClassDB::bind_method(D_METHOD("get_keep_aspect_mode"), &Camera3D::get_keep_aspect_mode);
	ClassDB::bind_method(D_METHOD("set_doppler_tracking", "mode"), &Camera3D::set_doppler_tracking);
	ClassDB::bind_method(D_METHOD("get_doppler_tracking"), &Camera3D::get_doppler_tracking);
	ClassDB::bind_method(D_METHOD("get_frustum"), &Camera3D::_get_frustum_bind);
	ClassDB::bind_method(D_METHOD("is_position_in_frustum", "world_point"), &Camera3D::is_position_in_frustum);
	ClassDB::bind_method(D_METHOD("get_camera_rid"), &Camera3D::get_camera_rid);
	ClassDB::bind_method(D_METHOD("get_pyramid_shape_rid"), &Camera3D::get_pyramid_shape_rid);
	ClassDB::bind_method(D_METHOD("set_cull_mask_value", "layer_number", "value"), &Camera3D::set_cull_mask_value);
	ClassDB::bind_method(D_METHOD("get_cull_mask_value", "layer_number"), &Camera3D::get_cull_mask_value);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "keep_aspect", PROPERTY_HINT_ENUM, "Keep Width,Keep Height"), "set_keep_aspect_mode", "get_keep_aspect_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cull_mask", PROPERTY_HINT_LAYERS_3D_RENDER), "set_cull_mask", "get_cull_mask");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_environment", "get_environment");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "attributes", PROPERTY_HINT_RESOURCE_TYPE, "CameraAttributesPractical,CameraAttributesPhysical"), "set_attributes", "get_attributes");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "compositor", PROPERTY_HINT_RESOURCE_TYPE, "Compositor"), "set_compositor", "get_compositor");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "h_offset", PROPERTY_HINT_NONE, "suffix:m"), "set_h_offset", "get_h_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "v_offset", PROPERTY_HINT_NONE, "suffix:m"), "set_v_offset", "get_v_offset");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "doppler_tracking", PROPERTY_HINT_ENUM, "Disabled,Idle,Physics"), "set_doppler_tracking", "get_doppler_tracking");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "projection", PROPERTY_HINT_ENUM, "Perspective,Orthogonal,Frustum"), "set_projection", "get_projection");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "current"), "set_current", "is_current");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fov", PROPERTY_HINT_RANGE, "1,179,0.1,degrees"), "set_fov", "get_fov");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "size", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater,suffix:m"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "frustum_offset", PROPERTY_HINT_NONE, "suffix:m"), "set_frustum_offset", "get_frustum_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "near", PROPERTY_HINT_RANGE, "0.001,10,0.001,or_greater,exp,suffix:m"), "set_near", "get_near");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "far", PROPERTY_HINT_RANGE, "0.01,4000,0.01,or_greater,exp,suffix:m"), "set_far", "get_far");

	BIND_ENUM_CONSTANT(PROJECTION_PERSPECTIVE);
	BIND_ENUM_CONSTANT(PROJECTION_ORTHOGONAL);
	BIND_ENUM_CONSTANT(PROJECTION_FRUSTUM);
	BIND_ENUM_CONSTANT(KEEP_WIDTH);
	BIND_ENUM_CONSTANT(KEEP_HEIGHT);
	BIND_ENUM_CONSTANT(DOPPLER_TRACKING_DISABLED);
	BIND_ENUM_CONSTANT(DOPPLER_TRACKING_IDLE_STEP);
	BIND_ENUM_CONSTANT(DOPPLER_TRACKING_PHYSICS_STEP);
}
