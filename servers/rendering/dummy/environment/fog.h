#pragma once

// The dummy renderer's fog: fog volumes are not kept, so creations give the
// null RID and queries neutral answers.

#include "servers/rendering/environment/renderer_fog.h"

namespace RendererDummy {

class Fog : public RendererFog {
public:
	virtual RID fog_volume_allocate() override { return RID(); }
	virtual void fog_volume_initialize(RID p_rid) override {}
	virtual void fog_volume_free(RID p_rid) override {}
	virtual void fog_volume_set_shape(RID p_fog_volume, RenderingServer::FogVolumeShape p_shape) override {}
	virtual void fog_volume_set_size(RID p_fog_volume, const Vector3 &p_size) override {}
	virtual void fog_volume_set_material(RID p_fog_volume, RID p_material) override {}
	virtual AABB fog_volume_get_aabb(RID p_fog_volume) const override { return AABB(); }
	virtual RenderingServer::FogVolumeShape fog_volume_get_shape(RID p_fog_volume) const override { return RenderingServer::FOG_VOLUME_SHAPE_BOX; }
};

} // namespace RendererDummy
