#pragma once

// The fog interface every renderer implements: fog volumes.

#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/utilities.h"

class RendererFog {
public:
	virtual ~RendererFog() {}

	// Fog volumes. fog_volume_allocate() reserves the RID on any thread;
	// fog_volume_initialize() builds the record.
	virtual RID fog_volume_allocate() = 0;
	virtual void fog_volume_initialize(RID p_rid) = 0;
	virtual void fog_volume_free(RID p_rid) = 0;

	virtual void fog_volume_set_shape(RID p_fog_volume, RenderingServer::FogVolumeShape p_shape) = 0;
	virtual void fog_volume_set_size(RID p_fog_volume, const Vector3 &p_size) = 0;
	virtual void fog_volume_set_material(RID p_fog_volume, RID p_material) = 0;
	virtual AABB fog_volume_get_aabb(RID p_fog_volume) const = 0;
	virtual RenderingServer::FogVolumeShape fog_volume_get_shape(RID p_fog_volume) const = 0;
};
