#include "scene/resources/sky.h"

#include "servers/rendering/rendering_server.h"

RID Sky::get_rid() const {
	return sky;
}

void Sky::_bind_methods() {
}

Sky::Sky() {
}

Sky::~Sky() {
}
