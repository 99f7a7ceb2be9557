#pragma once

// The frame of one 3D view as compositor effects see it: its render buffers,
// its scene data, its environment and its camera attributes. Owned by the
// renderer that made it; a callback only borrows it.

#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "servers/rendering/storage/render_scene_buffers.h"
#include "servers/rendering/storage/render_scene_data.h"

class RenderData : public Object {
	OVCLASS(RenderData, Object);

protected:
	static void _bind_methods();

public:
	virtual Ref<RenderSceneBuffers> get_render_scene_buffers() const = 0;
	virtual RenderSceneData *get_render_scene_data() const = 0;

	virtual RID get_environment() const = 0;
	virtual RID get_camera_attributes() const = 0;
};

class RenderDataExtension : public RenderData {
	OVCLASS(RenderDataExtension, RenderData);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(Ref<RenderSceneBuffers>, _get_render_scene_buffers)
	OVVIRTUAL_RC(RenderSceneData *, _get_render_scene_data)
	OVVIRTUAL_RC(RID, _get_environment)
	OVVIRTUAL_RC(RID, _get_camera_attributes)

public:
	virtual Ref<RenderSceneBuffers> get_render_scene_buffers() const override;
	virtual RenderSceneData *get_render_scene_data() const override;

	virtual RID get_environment() const override;
	virtual RID get_camera_attributes() const override;
};
