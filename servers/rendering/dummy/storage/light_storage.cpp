#include "servers/rendering/dummy/storage/light_storage.h"

#include "servers/rendering/storage/render_scene_buffers.h"

using namespace RendererDummy;

LightStorage *LightStorage::singleton = nullptr;

LightStorage::LightStorage() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

LightStorage::~LightStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Ref<RenderSceneBuffers> LightStorage::reflection_probe_atlas_get_render_buffers(RID p_reflection_atlas) {
	return Ref<RenderSceneBuffers>();
}

RID LightStorage::lightmap_allocate() {
	return lightmap_owner.allocate_rid();
}

void LightStorage::lightmap_initialize(RID p_rid) {
	lightmap_owner.initialize_rid(p_rid, Lightmap());
}

void LightStorage::lightmap_free(RID p_rid) {
	lightmap_set_textures(p_rid, RID(), false);
	lightmap_owner.free(p_rid);
}

void LightStorage::lightmap_set_shadowmask_textures(RID p_lightmap, RID p_shadow) {
	Lightmap *lightmap = lightmap_owner.get_or_null(p_lightmap);
	ERR_FAIL_NULL(lightmap);
	lightmap->shadowmask_texture = p_shadow;
}

RenderingServer::ShadowmaskMode LightStorage::lightmap_get_shadowmask_mode(RID p_lightmap) {
	const Lightmap *lightmap = lightmap_owner.get_or_null(p_lightmap);
	ERR_FAIL_NULL_V(lightmap, RenderingServer::SHADOWMASK_MODE_NONE);
	return lightmap->shadowmask_mode;
}

void LightStorage::lightmap_set_shadowmask_mode(RID p_lightmap, RenderingServer::ShadowmaskMode p_mode) {
	Lightmap *lightmap = lightmap_owner.get_or_null(p_lightmap);
	ERR_FAIL_NULL(lightmap);
	lightmap->shadowmask_mode = p_mode;
}

RID LightStorage::lightmap_instance_create(RID p_lightmap) {
	LightmapInstance instance;
	instance.lightmap = p_lightmap;
	return lightmap_instance_owner.make_rid(instance);
}

void LightStorage::lightmap_instance_free(RID p_lightmap) {
	lightmap_instance_owner.free(p_lightmap);
}

bool LightStorage::free(RID p_rid) {
	if (owns_lightmap(p_rid)) {
		lightmap_free(p_rid);
		return true;
	}
	if (owns_lightmap_instance(p_rid)) {
		lightmap_instance_free(p_rid);
		return true;
	}
	return false;
}
