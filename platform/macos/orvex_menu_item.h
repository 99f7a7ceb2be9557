#pragma once

// The record the engine attaches to each of its menu items: the callbacks,
// the tag, the accelerator, the check and multistate data and the icon.

#include "core/io/image.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "platform/host/menu.h"

class OrvexMenuItem : public host::RepresentedObject {
public:
	Callable callback;
	Callable key_callback;
	Callable hover_callback;
	Variant meta;
	int32_t accel = 0;
	int32_t checkable_type = 0;
	bool checked = false;
	bool enabled = true;
	int32_t max_states = 0;
	int32_t state = 0;
	Ref<Image> img;
};
