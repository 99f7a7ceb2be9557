#include "servers/rendering/storage/render_scene_data.h"

#include "core/object/class_db_binding.h"

void RenderSceneData::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_cam_transform"), &RenderSceneData::get_cam_transform);
	ClassDB::bind_method(D_METHOD("get_cam_projection"), &RenderSceneData::get_cam_projection);
	ClassDB::bind_method(D_METHOD("get_view_count"), &RenderSceneData::get_view_count);
	ClassDB::bind_method(D_METHOD("get_view_eye_offset", "view"), &RenderSceneData::get_view_eye_offset);
	ClassDB::bind_method(D_METHOD("get_view_projection", "view"), &RenderSceneData::get_view_projection);
	ClassDB::bind_method(D_METHOD("get_uniform_buffer"), &RenderSceneData::get_uniform_buffer);
}

void RenderSceneDataExtension::_bind_methods() {
	OVVIRTUAL_BIND(_get_cam_transform);
	OVVIRTUAL_BIND(_get_cam_projection);
	OVVIRTUAL_BIND(_get_view_count);
	OVVIRTUAL_BIND(_get_view_eye_offset, "view");
	OVVIRTUAL_BIND(_get_view_projection, "view");
	OVVIRTUAL_BIND(_get_uniform_buffer);
}

Transform3D RenderSceneDataExtension::get_cam_transform() const {
	Transform3D ret;
	_ovvirtual__get_cam_transform_call(ret);
	return ret;
}

Projection RenderSceneDataExtension::get_cam_projection() const {
	Projection ret;
	_ovvirtual__get_cam_projection_call(ret);
	return ret;
}

uint32_t RenderSceneDataExtension::get_view_count() const {
	uint32_t ret = 0;
	_ovvirtual__get_view_count_call(ret);
	return ret;
}

Vector3 RenderSceneDataExtension::get_view_eye_offset(uint32_t p_view) const {
	Vector3 ret;
	_ovvirtual__get_view_eye_offset_call(p_view, ret);
	return ret;
}

Projection RenderSceneDataExtension::get_view_projection(uint32_t p_view) const {
	Projection ret;
	_ovvirtual__get_view_projection_call(p_view, ret);
	return ret;
}

RID RenderSceneDataExtension::get_uniform_buffer() const {
	RID ret;
	_ovvirtual__get_uniform_buffer_call(ret);
	return ret;
}
