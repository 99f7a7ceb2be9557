#pragma once

// How a 3D camera exposes its image and blurs what is out of focus. Each
// resource owns one camera-attributes object of the rendering server, keeps
// every value on this side too, and sends the values whenever one changes.
// CameraAttributesPractical gives depth of field as distances and the
// automatic-exposure limits as sensitivities; CameraAttributesPhysical derives
// depth of field and the field of view from photographic quantities and gives
// the limits as exposure values at ISO 100.

#include "core/io/resource.h"
#include "core/templates/rid.h"

class RenderingServer;

class CameraAttributes : public Resource {
	OVCLASS(CameraAttributes, Resource);

	// Whether the constructor made the server object (a server existed).
	bool has_server_attributes = false;

protected:
	RID camera_attributes;

	float exposure_multiplier = 1.0f;
	float exposure_sensitivity = 100.0f; // ISO.

	bool auto_exposure_enabled = false;
	// Read by the subclasses as sensitivities (ISO) or exposure values (EV100);
	// each subclass's constructor replaces them.
	float auto_exposure_min = 0.01f;
	float auto_exposure_max = 64.0f;
	float auto_exposure_speed = 0.5f;
	float auto_exposure_scale = 0.4f;

	static void _bind_methods();

	// The rendering server, or null: a resource made without a server keeps
	// its values on this side only; one whose server went away reports it.
	RenderingServer *_server() const;

	// Sends the multiplier with the normalization that physical light units ask for.
	void apply_exposure();
	// Sends the automatic-exposure settings; a plain CameraAttributes sends none.
	virtual void apply_auto_exposure() {}

public:
	void set_exposure_multiplier(float p_multiplier);
	float get_exposure_multiplier() const;
	void set_exposure_sensitivity(float p_sensitivity);
	float get_exposure_sensitivity() const;

	void set_auto_exposure_enabled(bool p_enabled);
	bool is_auto_exposure_enabled() const;
	void set_auto_exposure_speed(float p_speed);
	float get_auto_exposure_speed() const;
	void set_auto_exposure_scale(float p_scale);
	float get_auto_exposure_scale() const;

	// The factor the exposure update sends when physical light units are on.
	virtual float get_exposure_normalization() const;

	RID get_rid() const override;

	CameraAttributes();
	~CameraAttributes() override;
};

class CameraAttributesPractical : public CameraAttributes {
	OVCLASS(CameraAttributesPractical, CameraAttributes);

	bool dof_blur_far_enabled = false;
	float dof_blur_far_distance = 10.0f;
	float dof_blur_far_transition = 5.0f;
	bool dof_blur_near_enabled = false;
	float dof_blur_near_distance = 2.0f;
	float dof_blur_near_transition = 1.0f;
	float dof_blur_amount = 0.1f;

	// All seven values travel together, whichever one changed.
	void _update_dof_blur();

protected:
	static void _bind_methods();
	void apply_auto_exposure() override;

public:
	void set_dof_blur_far_enabled(bool p_enabled);
	bool is_dof_blur_far_enabled() const;
	void set_dof_blur_far_distance(float p_distance);
	float get_dof_blur_far_distance() const;
	void set_dof_blur_far_transition(float p_transition);
	float get_dof_blur_far_transition() const;
	void set_dof_blur_near_enabled(bool p_enabled);
	bool is_dof_blur_near_enabled() const;
	void set_dof_blur_near_distance(float p_distance);
	float get_dof_blur_near_distance() const;
	void set_dof_blur_near_transition(float p_transition);
	float get_dof_blur_near_transition() const;
	void set_dof_blur_amount(float p_amount);
	float get_dof_blur_amount() const;

	void set_auto_exposure_max_sensitivity(float p_sensitivity);
	float get_auto_exposure_max_sensitivity() const;
	void set_auto_exposure_min_sensitivity(float p_sensitivity);
	float get_auto_exposure_min_sensitivity() const;

	float get_exposure_normalization() const override;

	CameraAttributesPractical();
};

class CameraAttributesPhysical : public CameraAttributes {
	OVCLASS(CameraAttributesPhysical, CameraAttributes);

	float exposure_aperture = 16.0f; // f-stop.
	float exposure_shutter_speed = 100.0f; // 1/s.

	float frustum_focal_length = 35.0f; // mm.
	float frustum_focus_distance = 10.0f; // m.
	float frustum_near = 0.05f;
	float frustum_far = 4000.0f;
	// Derived from the focal length by every frustum update.
	float frustum_fov = 75.0f;

	// Derives the field of view and sends the depth of field that the lens,
	// aperture and focus distance give.
	void apply_frustum();

protected:
	static void _bind_methods();
	void apply_auto_exposure() override;

public:
	void set_aperture(float p_aperture);
	float get_aperture() const;
	void set_shutter_speed(float p_shutter_speed);
	float get_shutter_speed() const;

	void set_focal_length(float p_focal_length);
	float get_focal_length() const;
	void set_focus_distance(float p_focus_distance);
	float get_focus_distance() const;
	void set_near(float p_near);
	float get_near() const;
	void set_far(float p_far);
	float get_far() const;
	float get_fov() const;

	void set_auto_exposure_max_exposure_value(float p_exposure_value);
	float get_auto_exposure_max_exposure_value() const;
	void set_auto_exposure_min_exposure_value(float p_exposure_value);
	float get_auto_exposure_min_exposure_value() const;

	float get_exposure_normalization() const override;

	CameraAttributesPhysical();
};
