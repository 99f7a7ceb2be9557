#include "servers/rendering/dummy/storage/mesh_storage.h"

#include "core/error/error_macros.h"

using namespace RendererDummy;

MeshStorage *MeshStorage::singleton = nullptr;

MeshStorage::MeshStorage() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

MeshStorage::~MeshStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

RID MeshStorage::mesh_allocate() {
	return mesh_owner.allocate_rid();
}

void MeshStorage::mesh_initialize(RID p_rid) {
	mesh_owner.initialize_rid(p_rid, DummyMesh());
}

void MeshStorage::mesh_free(RID p_rid) {
	DummyMesh *mesh = mesh_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(mesh);
	mesh->dependency.deleted_notify(p_rid);
	mesh_owner.free(p_rid);
}

void MeshStorage::mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	// The surfaces' blend-shape data was laid out for the count they were
	// added under.
	ERR_FAIL_COND(m->surfaces.size() != 0);
	ERR_FAIL_COND(p_blend_shape_count < 0);
	m->blend_shape_count = p_blend_shape_count;
}

void MeshStorage::mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->surfaces.push_back(RenderingServer::SurfaceData());
	RenderingServer::SurfaceData *s = &m->surfaces.write[m->surfaces.size() - 1];
	s->primitive = p_surface.primitive;
	s->format = p_surface.format;
	s->vertex_data = p_surface.vertex_data;
	s->attribute_data = p_surface.attribute_data;
	s->skin_data = p_surface.skin_data;
	s->vertex_count = p_surface.vertex_count;
	s->index_data = p_surface.index_data;
	s->index_count = p_surface.index_count;
	s->aabb = p_surface.aabb;
	s->lods = p_surface.lods;
	s->bone_aabbs = p_surface.bone_aabbs;
	s->surface_transform = p_surface.surface_transform;
	s->blend_shape_data = p_surface.blend_shape_data;
	s->uv_scale = p_surface.uv_scale;
	s->material = p_surface.material;

	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
}

int MeshStorage::mesh_get_blend_shape_count(RID p_mesh) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, 0);
	return m->blend_shape_count;
}

void MeshStorage::mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	ERR_FAIL_INDEX((int)p_mode, 2);
	m->blend_shape_mode = p_mode;
}

RenderingServer::BlendShapeMode MeshStorage::mesh_get_blend_shape_mode(RID p_mesh) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RenderingServer::BLEND_SHAPE_MODE_NORMALIZED);
	return m->blend_shape_mode;
}

void MeshStorage::mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	ERR_FAIL_INDEX(p_surface, m->surfaces.size());
	m->surfaces.write[p_surface].material = p_material;
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MATERIAL);
}

RID MeshStorage::mesh_surface_get_material(RID p_mesh, int p_surface) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RID());
	ERR_FAIL_INDEX_V(p_surface, m->surfaces.size(), RID());
	return m->surfaces[p_surface].material;
}

RenderingServer::SurfaceData MeshStorage::mesh_get_surface(RID p_mesh, int p_surface) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RenderingServer::SurfaceData());
	ERR_FAIL_INDEX_V(p_surface, m->surfaces.size(), RenderingServer::SurfaceData());
	return m->surfaces[p_surface];
}

Vector<uint8_t> *MeshStorage::_surface_array(RID p_mesh, int p_surface, Vector<uint8_t> RenderingServer::SurfaceData::*p_array) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, nullptr);
	ERR_FAIL_INDEX_V(p_surface, m->surfaces.size(), nullptr);
	return &(m->surfaces.write[p_surface].*p_array);
}

void MeshStorage::_update_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data, Vector<uint8_t> RenderingServer::SurfaceData::*p_array) {
	Vector<uint8_t> *array = _surface_array(p_mesh, p_surface, p_array);
	if (array == nullptr) {
		return;
	}
	ERR_FAIL_COND_MSG(p_offset < 0, vformat("Region offset %d is negative.", p_offset));
	// 64-bit sum: offset plus size cannot wrap.
	const int64_t end = int64_t(p_offset) + int64_t(p_data.size());
	ERR_FAIL_COND_MSG(end > int64_t(array->size()), vformat("Region of %d bytes at offset %d exceeds the surface's %d bytes.", p_data.size(), p_offset, array->size()));
	if (p_data.size() > 0) {
		memcpy(array->ptrw() + p_offset, p_data.ptr(), p_data.size());
	}
}

void MeshStorage::mesh_surface_update_vertex_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) {
	_update_region(p_mesh, p_surface, p_offset, p_data, &RenderingServer::SurfaceData::vertex_data);
}

void MeshStorage::mesh_surface_update_attribute_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) {
	_update_region(p_mesh, p_surface, p_offset, p_data, &RenderingServer::SurfaceData::attribute_data);
}

void MeshStorage::mesh_surface_update_skin_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) {
	_update_region(p_mesh, p_surface, p_offset, p_data, &RenderingServer::SurfaceData::skin_data);
}

void MeshStorage::mesh_surface_update_index_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) {
	_update_region(p_mesh, p_surface, p_offset, p_data, &RenderingServer::SurfaceData::index_data);
}

int MeshStorage::mesh_get_surface_count(RID p_mesh) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, 0);
	return m->surfaces.size();
}

void MeshStorage::mesh_set_custom_aabb(RID p_mesh, const AABB &p_aabb) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->custom_aabb = p_aabb;
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_AABB);
}

AABB MeshStorage::mesh_get_custom_aabb(RID p_mesh) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, AABB());
	return m->custom_aabb;
}

void MeshStorage::mesh_surface_remove(RID p_mesh, int p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	// Checked before anyone is told of a change that will not happen.
	ERR_FAIL_INDEX(p_surface, m->surfaces.size());
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
	m->surfaces.remove_at(p_surface);
}

void MeshStorage::mesh_clear(RID p_mesh) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->surfaces.clear();
	// The bounds went with the surfaces; instances must drop theirs.
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
}

AABB MeshStorage::mesh_get_aabb(RID p_mesh, RID p_skeleton) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, AABB());
	if (m->custom_aabb != AABB()) {
		return m->custom_aabb;
	}
	AABB aabb;
	for (int i = 0; i < m->surfaces.size(); i++) {
		if (i == 0) {
			aabb = m->surfaces[i].aabb;
		} else {
			aabb.merge_with(m->surfaces[i].aabb);
		}
	}
	return aabb;
}

Dependency *MeshStorage::mesh_get_dependency(RID p_mesh) const {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, nullptr);
	return &m->dependency;
}

RID MeshStorage::_multimesh_allocate() {
	return multimesh_owner.allocate_rid();
}

void MeshStorage::_multimesh_initialize(RID p_rid) {
	multimesh_owner.initialize_rid(p_rid, DummyMultiMesh());
}

void MeshStorage::_multimesh_free(RID p_rid) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(multimesh);
	multimesh_interpolation_forget(p_rid);
	multimesh_owner.free(p_rid);
}

void MeshStorage::_multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL(multimesh);
	ERR_FAIL_COND_MSG(p_instances < 0, vformat("Multimesh instance count %d is negative.", p_instances));
	const int64_t stride = (p_transform_format == RenderingServer::MULTIMESH_TRANSFORM_2D ? 8 : 12) + (p_use_colors ? 4 : 0) + (p_use_custom_data ? 4 : 0);
	// 64-bit product: a large count cannot wrap to a small buffer.
	const int64_t floats = stride * int64_t(p_instances);
	ERR_FAIL_COND_MSG(floats > int64_t(INT32_MAX), vformat("Multimesh of %d instances needs %d floats, more than a buffer holds.", p_instances, floats));
	multimesh->allocated = true;
	multimesh->buffer_floats = floats;
	multimesh->buffer.clear();
}

void MeshStorage::_multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL(multimesh);
	ERR_FAIL_COND_MSG(multimesh->allocated && int64_t(p_buffer.size()) != multimesh->buffer_floats, vformat("Buffer should have %d elements, got %d instead.", multimesh->buffer_floats, p_buffer.size()));
	// A private copy: later changes to the caller's array do not reach it.
	multimesh->buffer.resize(p_buffer.size());
	if (p_buffer.size()) {
		memcpy(multimesh->buffer.ptrw(), p_buffer.ptr(), sizeof(float) * p_buffer.size());
	}
}

Vector<float> MeshStorage::_multimesh_get_buffer(RID p_multimesh) const {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL_V(multimesh, Vector<float>());
	return multimesh->buffer;
}
