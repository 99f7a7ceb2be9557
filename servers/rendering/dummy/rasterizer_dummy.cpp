#include "servers/rendering/dummy/rasterizer_dummy.h"

void RasterizerDummy::begin_frame(double p_frame_step) {
	frame++;
	delta = p_frame_step;
	time += p_frame_step;
}

RasterizerDummy::RasterizerDummy() {
}

RasterizerDummy::~RasterizerDummy() {
}
