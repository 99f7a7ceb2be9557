#include "servers/rendering/storage/render_data.h"

#include "core/object/class_db_binding.h"

void RenderData::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_render_scene_buffers"), &RenderData::get_render_scene_buffers);
	ClassDB::bind_method(D_METHOD("get_render_scene_data"), &RenderData::get_render_scene_data);
	ClassDB::bind_method(D_METHOD("get_environment"), &RenderData::get_environment);
	ClassDB::bind_method(D_METHOD("get_camera_attributes"), &RenderData::get_camera_attributes);
}

void RenderDataExtension::_bind_methods() {
	OVVIRTUAL_BIND(_get_render_scene_buffers);
	OVVIRTUAL_BIND(_get_render_scene_data);
	OVVIRTUAL_BIND(_get_environment);
	OVVIRTUAL_BIND(_get_camera_attributes);
}

Ref<RenderSceneBuffers> RenderDataExtension::get_render_scene_buffers() const {
	Ref<RenderSceneBuffers> ret;
	_ovvirtual__get_render_scene_buffers_call(ret);
	return ret;
}

RenderSceneData *RenderDataExtension::get_render_scene_data() const {
	RenderSceneData *ret = nullptr;
	_ovvirtual__get_render_scene_data_call(ret);
	return ret;
}

RID RenderDataExtension::get_environment() const {
	RID ret;
	_ovvirtual__get_environment_call(ret);
	return ret;
}

RID RenderDataExtension::get_camera_attributes() const {
	RID ret;
	_ovvirtual__get_camera_attributes_call(ret);
	return ret;
}
