#pragma once

// Camera attributes of the 3D renderer: exposure, auto exposure and depth of
// field per record, plus three renderer-wide depth-of-field settings. A
// passive store read by the renderer while it renders a view. Allocation may
// run on any thread; everything else runs on the rendering thread.

#include "core/templates/rid_owner.h"
#include "servers/rendering/rendering_server.h"

class RendererCameraAttributes {
	static RendererCameraAttributes *singleton;

	RenderingServer::DOFBlurQuality dof_blur_quality = RenderingServer::DOF_BLUR_QUALITY_MEDIUM;
	RenderingServer::DOFBokehShape dof_blur_bokeh_shape = RenderingServer::DOF_BOKEH_HEXAGON;
	bool dof_blur_use_jitter = false;

	// Shared by every record: a switch-on of auto exposure takes the next
	// number as the record's version. Changed only on the rendering thread.
	static uint64_t auto_exposure_counter;

public:
	struct CameraAttributes {
		float exposure_multiplier = 1.0f;
		float exposure_normalization = 1.0f;

		bool auto_exposure_enabled = false;
		float auto_exposure_min_sensitivity = 50.0f;
		float auto_exposure_max_sensitivity = 800.0f;
		float auto_exposure_adjust_speed = 1.0f;
		float auto_exposure_scale = 1.0f;
		uint64_t auto_exposure_version = 0;

		bool dof_blur_far_enabled = false;
		float dof_blur_far_distance = 10.0f;
		float dof_blur_far_transition = 5.0f;
		bool dof_blur_near_enabled = false;
		float dof_blur_near_distance = 2.0f;
		float dof_blur_near_transition = 1.0f;
		float dof_blur_amount = 0.1f;
	};

private:
	mutable RID_Owner<CameraAttributes, true> camera_attributes_owner;

public:
	static RendererCameraAttributes *get_singleton() { return singleton; }

	RendererCameraAttributes();
	~RendererCameraAttributes();

	RID camera_attributes_allocate();
	void camera_attributes_initialize(RID p_rid);
	void camera_attributes_free(RID p_rid);
	bool owns_camera_attributes(RID p_rid) const;

	// Renderer-wide settings.
	void camera_attributes_set_dof_blur_quality(RenderingServer::DOFBlurQuality p_quality, bool p_use_jitter);
	RenderingServer::DOFBlurQuality camera_attributes_get_dof_blur_quality() const { return dof_blur_quality; }
	bool camera_attributes_get_dof_blur_use_jitter() const { return dof_blur_use_jitter; }
	void camera_attributes_set_dof_blur_bokeh_shape(RenderingServer::DOFBokehShape p_shape);
	RenderingServer::DOFBokehShape camera_attributes_get_dof_blur_bokeh_shape() const { return dof_blur_bokeh_shape; }

	// Per-record setters.
	void camera_attributes_set_dof_blur(RID p_camera_attributes, bool p_far_enable, float p_far_distance, float p_far_transition, bool p_near_enable, float p_near_distance, float p_near_transition, float p_amount);
	void camera_attributes_set_exposure(RID p_camera_attributes, float p_multiplier, float p_normalization);
	void camera_attributes_set_auto_exposure(RID p_camera_attributes, bool p_enable, float p_min_sensitivity, float p_max_sensitivity, float p_speed, float p_scale);

	// Per-record getters; an invalid RID gives the value in brackets.
	bool camera_attributes_get_dof_far_enabled(RID p_camera_attributes) const; // (false)
	float camera_attributes_get_dof_far_distance(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_dof_far_transition(RID p_camera_attributes) const; // (0)
	bool camera_attributes_get_dof_near_enabled(RID p_camera_attributes) const; // (false)
	float camera_attributes_get_dof_near_distance(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_dof_near_transition(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_dof_blur_amount(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_exposure_normalization_factor(RID p_camera_attributes) const; // (1)
	float camera_attributes_get_auto_exposure_min_sensitivity(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_auto_exposure_max_sensitivity(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_auto_exposure_adjust_speed(RID p_camera_attributes) const; // (0)
	float camera_attributes_get_auto_exposure_scale(RID p_camera_attributes) const; // (0)
	uint64_t camera_attributes_get_auto_exposure_version(RID p_camera_attributes) const; // (0)
};
