// The soft-body rendering handler: each operation asks the script, then the
// extension, then reports the missing override once per process.

#include "servers/physics_3d/physics_server_3d.h"

#include "core/object/class_db_binding.h"

void PhysicsServer3DRenderingServerHandler::set_vertex(int p_vertex_id, const Vector3 &p_vertex) {
	_ovvirtual__set_vertex_call(p_vertex_id, p_vertex);
}

void PhysicsServer3DRenderingServerHandler::set_normal(int p_vertex_id, const Vector3 &p_normal) {
	_ovvirtual__set_normal_call(p_vertex_id, p_normal);
}

void PhysicsServer3DRenderingServerHandler::set_aabb(const AABB &p_aabb) {
	_ovvirtual__set_aabb_call(p_aabb);
}

void PhysicsServer3DRenderingServerHandler::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_vertex"), &PhysicsServer3DRenderingServerHandler::set_vertex);
	ClassDB::bind_method(D_METHOD("set_normal"), &PhysicsServer3DRenderingServerHandler::set_normal);
	ClassDB::bind_method(D_METHOD("set_aabb"), &PhysicsServer3DRenderingServerHandler::set_aabb);
}
