#pragma once

// The rendering device, as far as the rendering server's interface needs it:
// its device-type enumeration and its singleton. No device exists until a
// renderer that drives one is built; until then get_singleton() is null and
// the server's callers answer that there is no device.

#include "core/object/object.h"

class RenderingDevice : public Object {
	OVCLASS(RenderingDevice, Object);

	static RenderingDevice *singleton;

public:
	enum DeviceType {
		DEVICE_TYPE_OTHER,
		DEVICE_TYPE_INTEGRATED_GPU,
		DEVICE_TYPE_DISCRETE_GPU,
		DEVICE_TYPE_VIRTUAL_GPU,
		DEVICE_TYPE_CPU,
		DEVICE_TYPE_MAX,
	};

	static RenderingDevice *get_singleton() { return singleton; }

	// A new device on the singleton's rendering context, owned by the
	// caller; null when it cannot be made.
	virtual RenderingDevice *create_local_device() = 0;

	// The first device made becomes the singleton; it is cleared only by
	// that device's own destruction.
	RenderingDevice();
	virtual ~RenderingDevice();
};

VARIANT_ENUM_CAST(RenderingDevice::DeviceType)
