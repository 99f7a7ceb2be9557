#include "servers/rendering/rendering_device.h"

RenderingDevice *RenderingDevice::singleton = nullptr;

RenderingDevice::RenderingDevice() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

RenderingDevice::~RenderingDevice() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
