#include "scene/resources/world_2d.h"

#include "servers/physics_2d/physics_server_2d.h"

#include "core/object/class_db_binding.h"
#include "servers/rendering/rendering_server.h"

void World2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_canvas"), &World2D::get_canvas);

	ADD_PROPERTY(PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_canvas");
}

World2D::World2D() {
	// A world made while no rendering server exists has no canvas; it reports
	// nothing here, the users of the canvas get the null RID.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		canvas = rs->canvas_create();
	}
	if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
		space = ps->space_create();
	}
}

World2D::~World2D() {
	if (space.is_valid() && PhysicsServer2D::get_singleton()) {
		PhysicsServer2D::get_singleton()->free_rid(space);
	}
	if (canvas.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->free_rid(canvas);
	}
}
