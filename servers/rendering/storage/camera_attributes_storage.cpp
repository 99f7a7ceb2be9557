#include "servers/rendering/storage/camera_attributes_storage.h"

RendererCameraAttributes *RendererCameraAttributes::singleton = nullptr;
uint64_t RendererCameraAttributes::auto_exposure_counter = 2;

RendererCameraAttributes::RendererCameraAttributes() {
	camera_attributes_owner.set_description("CameraAttributes");
	if (singleton == nullptr) {
		singleton = this;
	}
}

RendererCameraAttributes::~RendererCameraAttributes() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

RID RendererCameraAttributes::camera_attributes_allocate() {
	return camera_attributes_owner.allocate_rid();
}

void RendererCameraAttributes::camera_attributes_initialize(RID p_rid) {
	camera_attributes_owner.initialize_rid(p_rid, CameraAttributes());
}

void RendererCameraAttributes::camera_attributes_free(RID p_rid) {
	camera_attributes_owner.free(p_rid);
}

bool RendererCameraAttributes::owns_camera_attributes(RID p_rid) const {
	return camera_attributes_owner.owns(p_rid);
}

void RendererCameraAttributes::camera_attributes_set_dof_blur_quality(RenderingServer::DOFBlurQuality p_quality, bool p_use_jitter) {
	dof_blur_quality = p_quality;
	dof_blur_use_jitter = p_use_jitter;
}

void RendererCameraAttributes::camera_attributes_set_dof_blur_bokeh_shape(RenderingServer::DOFBokehShape p_shape) {
	dof_blur_bokeh_shape = p_shape;
}

void RendererCameraAttributes::camera_attributes_set_dof_blur(RID p_camera_attributes, bool p_far_enable, float p_far_distance, float p_far_transition, bool p_near_enable, float p_near_distance, float p_near_transition, float p_amount) {
	CameraAttributes *cam_attributes = camera_attributes_owner.get_or_null(p_camera_attributes);
	ERR_FAIL_NULL(cam_attributes);
	cam_attributes->dof_blur_far_enabled = p_far_enable;
	cam_attributes->dof_blur_far_distance = p_far_distance;
	cam_attributes->dof_blur_far_transition = p_far_transition;
	cam_attributes->dof_blur_near_enabled = p_near_enable;
	cam_attributes->dof_blur_near_distance = p_near_distance;
	cam_attributes->dof_blur_near_transition = p_near_transition;
	cam_attributes->dof_blur_amount = p_amount;
}

void RendererCameraAttributes::camera_attributes_set_exposure(RID p_camera_attributes, float p_multiplier, float p_normalization) {
	CameraAttributes *cam_attributes = camera_attributes_owner.get_or_null(p_camera_attributes);
	ERR_FAIL_NULL(cam_attributes);
	cam_attributes->exposure_multiplier = p_multiplier;
	cam_attributes->exposure_normalization = p_normalization;
}

void RendererCameraAttributes::camera_attributes_set_auto_exposure(RID p_camera_attributes, bool p_enable, float p_min_sensitivity, float p_max_sensitivity, float p_speed, float p_scale) {
	CameraAttributes *cam_attributes = camera_attributes_owner.get_or_null(p_camera_attributes);
	ERR_FAIL_NULL(cam_attributes);
	// A fresh switch-on takes the next version, so the renderer can tell it
	// from a record that was on all along.
	if (p_enable && !cam_attributes->auto_exposure_enabled) {
		auto_exposure_counter++;
		cam_attributes->auto_exposure_version = auto_exposure_counter;
	}
	cam_attributes->auto_exposure_enabled = p_enable;
	cam_attributes->auto_exposure_min_sensitivity = p_min_sensitivity;
	cam_attributes->auto_exposure_max_sensitivity = p_max_sensitivity;
	cam_attributes->auto_exposure_adjust_speed = p_speed;
	cam_attributes->auto_exposure_scale = p_scale;
}

#define CAMERA_ATTRIBUTES_GETTER(m_type, m_name, m_field, m_invalid)                                                   \
	m_type RendererCameraAttributes::camera_attributes_get_##m_name(RID p_camera_attributes) const {                 \
		CameraAttributes *cam_attributes = camera_attributes_owner.get_or_null(p_camera_attributes);                 \
		ERR_FAIL_NULL_V(cam_attributes, m_invalid);                                                                   \
		return cam_attributes->m_field;                                                                                \
	}

CAMERA_ATTRIBUTES_GETTER(bool, dof_far_enabled, dof_blur_far_enabled, false)
CAMERA_ATTRIBUTES_GETTER(float, dof_far_distance, dof_blur_far_distance, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, dof_far_transition, dof_blur_far_transition, 0.0f)
CAMERA_ATTRIBUTES_GETTER(bool, dof_near_enabled, dof_blur_near_enabled, false)
CAMERA_ATTRIBUTES_GETTER(float, dof_near_distance, dof_blur_near_distance, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, dof_near_transition, dof_blur_near_transition, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, dof_blur_amount, dof_blur_amount, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, auto_exposure_min_sensitivity, auto_exposure_min_sensitivity, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, auto_exposure_max_sensitivity, auto_exposure_max_sensitivity, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, auto_exposure_adjust_speed, auto_exposure_adjust_speed, 0.0f)
CAMERA_ATTRIBUTES_GETTER(float, auto_exposure_scale, auto_exposure_scale, 0.0f)
CAMERA_ATTRIBUTES_GETTER(uint64_t, auto_exposure_version, auto_exposure_version, 0)

#undef CAMERA_ATTRIBUTES_GETTER

float RendererCameraAttributes::camera_attributes_get_exposure_normalization_factor(RID p_camera_attributes) const {
	CameraAttributes *cam_attributes = camera_attributes_owner.get_or_null(p_camera_attributes);
	ERR_FAIL_NULL_V(cam_attributes, 1.0f);
	return cam_attributes->exposure_multiplier * cam_attributes->exposure_normalization;
}
