#include "scene/resources/multimesh.h"

#include "core/error/error_macros.h"
#include "servers/rendering/rendering_server.h"

RID MultiMesh::get_rid() const {
	return multimesh;
}

MultiMesh::MultiMesh() {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	multimesh = rs->multimesh_create();
}

MultiMesh::~MultiMesh() {
	if (multimesh.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(rs);
		rs->free_rid(multimesh);
	}
}
