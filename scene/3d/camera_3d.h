#pragma once

// The node through which a 3D scene is seen. It owns a rendering-server
// camera kept in step with its projection, transform, cull mask and
// environment, registers with the viewport it renders for (which picks the
// current camera), feeds a velocity tracker for doppler effects and
// interpolates its projection values between physics ticks. The screen
// queries map between viewport points and the world. Physical camera
// attributes drive its field of view, near and far distances.

#include "core/math/projection.h"
#include "core/math/vector2.h"
#include "core/variant/typed_array.h"
#include "scene/3d/node_3d.h"

class CameraAttributes;
class Compositor;
class Environment;
class VelocityTracker3D;

// A setting that can be interpolated between physics ticks.
template <typename T>
struct Camera3DInterpolatedValue {
	bool needs_interpolation = false;
	T interpolated = T();
	T current = T();
	T previous = T();

	Camera3DInterpolatedValue() {}
	explicit Camera3DInterpolatedValue(const T &p_value) :
			interpolated(p_value), current(p_value), previous(p_value) {}

	Camera3DInterpolatedValue &operator=(const T &p_value) {
		current = p_value;
		interpolated = p_value;
		needs_interpolation = true;
		return *this;
	}
	operator T() const { return current; }
	bool operator==(const T &p_value) const { return current == p_value; }
	bool operator!=(const T &p_value) const { return current != p_value; }

	void pump() {
		previous = current;
		needs_interpolation = false;
	}
	// Returns whether a value was interpolated.
	bool interpolate(float p_fraction) {
		if (!needs_interpolation) {
			return false;
		}
		interpolated = previous + (current - previous) * p_fraction;
		return true;
	}
};

class Camera3D : public Node3D {
	OVCLASS(Camera3D, Node3D);

public:
	enum ProjectionType : int32_t {
		PROJECTION_PERSPECTIVE,
		PROJECTION_ORTHOGONAL,
		PROJECTION_FRUSTUM,
	};

	enum KeepAspect : int32_t {
		KEEP_WIDTH,
		KEEP_HEIGHT,
	};

	enum DopplerTracking : int32_t {
		DOPPLER_TRACKING_DISABLED,
		DOPPLER_TRACKING_IDLE_STEP,
		DOPPLER_TRACKING_PHYSICS_STEP,
	};

	enum {
		NOTIFICATION_CURRENT_GAINED = 50,
		NOTIFICATION_CURRENT_LOST = 51,
	};

private:
	bool force_reapply = false;
	bool current = false;
	// The viewport this camera registered with on entering the world, by id:
	// a script may free it while the camera still refers to it.
	ObjectID registered_viewport;

	ProjectionType mode = PROJECTION_PERSPECTIVE;
	Camera3DInterpolatedValue<real_t> fov{ 75.0f };
	Camera3DInterpolatedValue<real_t> size{ 1.0f };
	Camera3DInterpolatedValue<Vector2> frustum_offset{ Vector2() };
	Camera3DInterpolatedValue<real_t> near{ 0.05f };
	Camera3DInterpolatedValue<real_t> far{ 4000.0f };
	real_t v_offset = 0.0f;
	real_t h_offset = 0.0f;
	KeepAspect keep_aspect = KEEP_HEIGHT;

	RID camera;
	uint32_t layers = 0xfffff;
	Ref<Environment> environment;
	Ref<CameraAttributes> attributes;
	Ref<Compositor> compositor;
	DopplerTracking doppler_tracking = DOPPLER_TRACKING_DISABLED;
	Ref<VelocityTracker3D> velocity_tracker;

	RID pyramid_shape;
	Vector<Vector3> pyramid_shape_points;

	bool wants_internal_process = false;
	bool wants_internal_physics_process = false;

	Viewport *_registered_viewport() const;
	void _update_internal_processing();
	// Copies the field of view, near and far distances of physical attributes.
	void _attributes_changed();

protected:
	void _update_camera();
	void _update_camera_mode();
	void _notification(int p_what);
	void _validate_property(PropertyInfo &p_property) const;
	static void _bind_methods();
	TypedArray<Plane> _get_frustum_bind() const;

	void on_physics_interpolated_changed() override;

	Projection _get_camera_projection(real_t p_near) const;

public:
	// Interpolation hooks, called by SceneTreeFTI.
	void fti_update_servers_xform() override;
	void fti_update_servers_property() override;
	void fti_pump_property() override;

	virtual Transform3D _get_adjusted_camera_transform(const Transform3D &p_transform) const;
	virtual void _request_camera_update();
	virtual Transform3D get_camera_transform() const;
	virtual Projection get_camera_projection() const;
	virtual Vector3 project_ray_normal(const Vector2 &p_pos) const;
	virtual Vector3 project_ray_origin(const Vector2 &p_pos) const;
	virtual Vector3 project_local_ray_normal(const Vector2 &p_pos) const;
	virtual Vector2 unproject_position(const Vector3 &p_pos) const;
	virtual Vector3 project_position(const Vector2 &p_point, real_t p_z_depth) const;
	virtual Vector<Plane> get_frustum() const;

	void set_perspective(real_t p_fovy_degrees, real_t p_z_near, real_t p_z_far);
	void set_orthogonal(real_t p_size, real_t p_z_near, real_t p_z_far);
	void set_frustum(real_t p_size, Vector2 p_offset, real_t p_z_near, real_t p_z_far);
	void set_projection(ProjectionType p_mode);
	ProjectionType get_projection() const { return mode; }

	void make_current();
	void clear_current(bool p_enable_next = true);
	void set_current(bool p_enabled);
	bool is_current() const;

	RID get_camera_rid() const { return camera; }
	// The same, under the name the viewport uses.
	RID get_camera() const { return camera; }

	real_t get_fov() const { return fov.current; }
	real_t get_size() const { return size.current; }
	real_t get_far() const { return far.current; }
	real_t get_near() const { return near.current; }
	Vector2 get_frustum_offset() const { return frustum_offset.current; }

	void set_fov(real_t p_fov);
	void set_size(real_t p_size);
	void set_far(real_t p_far);
	void set_near(real_t p_near);
	void set_frustum_offset(Vector2 p_offset);

	void set_cull_mask(uint32_t p_layers);
	uint32_t get_cull_mask() const { return layers; }
	void set_cull_mask_value(int p_layer_number, bool p_enable);
	bool get_cull_mask_value(int p_layer_number) const;

	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;

	void set_attributes(const Ref<CameraAttributes> &p_attributes);
	Ref<CameraAttributes> get_attributes() const;

	void set_compositor(const Ref<Compositor> &p_compositor);
	Ref<Compositor> get_compositor() const;

	void set_keep_aspect_mode(KeepAspect p_aspect);
	KeepAspect get_keep_aspect_mode() const { return keep_aspect; }

	void set_v_offset(real_t p_offset);
	real_t get_v_offset() const { return v_offset; }
	void set_h_offset(real_t p_offset);
	real_t get_h_offset() const { return h_offset; }

	void set_doppler_tracking(DopplerTracking p_tracking);
	DopplerTracking get_doppler_tracking() const { return doppler_tracking; }
	Vector3 get_doppler_tracked_velocity() const;

	bool is_position_behind(const Vector3 &p_pos) const;
	bool is_position_in_frustum(const Vector3 &p_position) const;
	Vector<Vector3> get_near_plane_points() const;
	RID get_pyramid_shape_rid();

	Camera3D();
	~Camera3D() override;
};

VARIANT_ENUM_CAST(Camera3D::ProjectionType);
VARIANT_ENUM_CAST(Camera3D::KeepAspect);
VARIANT_ENUM_CAST(Camera3D::DopplerTracking);
