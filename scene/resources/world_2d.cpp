#include "scene/resources/world_2d.h"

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
}

World2D::~World2D() {
	if (canvas.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->free_rid(canvas);
	}
}
