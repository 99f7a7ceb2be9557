#include "servers/rendering/dummy/storage/utilities.h"

#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"

using namespace RendererDummy;

Utilities *Utilities::singleton = nullptr;

Utilities::Utilities() {
	if (singleton == nullptr) {
		singleton = this;
	}
	capturing_timings = false;
}

Utilities::~Utilities() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

RenderingServer::InstanceType Utilities::get_base_type(RID p_rid) const {
	MeshStorage *mesh_storage = MeshStorage::get_singleton();
	LightStorage *light_storage = LightStorage::get_singleton();
	if (mesh_storage && mesh_storage->owns_mesh(p_rid)) {
		return RenderingServer::INSTANCE_MESH;
	}
	if (mesh_storage && mesh_storage->owns_multimesh(p_rid)) {
		return RenderingServer::INSTANCE_MULTIMESH;
	}
	if (light_storage && light_storage->owns_lightmap(p_rid)) {
		return RenderingServer::INSTANCE_LIGHTMAP;
	}
	return RenderingServer::INSTANCE_NONE;
}

bool Utilities::free(RID p_rid) {
	LightStorage *light_storage = LightStorage::get_singleton();
	TextureStorage *texture_storage = TextureStorage::get_singleton();
	MaterialStorage *material_storage = MaterialStorage::get_singleton();
	MeshStorage *mesh_storage = MeshStorage::get_singleton();

	if (light_storage && light_storage->free(p_rid)) {
		return true;
	}
	if (texture_storage && texture_storage->free(p_rid)) {
		return true;
	}
	if (material_storage && material_storage->owns_shader(p_rid)) {
		material_storage->shader_free(p_rid);
		return true;
	}
	if (material_storage && material_storage->owns_material(p_rid)) {
		material_storage->material_free(p_rid);
		return true;
	}
	if (mesh_storage && mesh_storage->owns_mesh(p_rid)) {
		mesh_storage->mesh_free(p_rid);
		return true;
	}
	if (mesh_storage && mesh_storage->owns_multimesh(p_rid)) {
		mesh_storage->multimesh_free(p_rid);
		return true;
	}
	return false;
}

void Utilities::base_update_dependency(RID p_base, DependencyTracker *p_instance) {
	MeshStorage *mesh_storage = MeshStorage::get_singleton();
	if (mesh_storage && mesh_storage->owns_mesh(p_base)) {
		Dependency *dependency = mesh_storage->mesh_get_dependency(p_base);
		if (dependency) {
			p_instance->update_dependency(dependency);
		}
	}
}

bool Utilities::has_os_feature(const String &p_feature) const {
	return p_feature == "rgtc" || p_feature == "bptc" || p_feature == "s3tc" || p_feature == "etc2";
}
