#pragma once

// The record the engine attaches to each of its native menu items (except
// separators): the item's callbacks, tag, accelerator, check and multistate
// data and its icon image. The menu item holds the only reference, so the
// record lives and dies with its item.

#include "core/io/image.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "platform/host/menu.h"

class OrvexMenuItem : public host::RepresentedObject {
public:
	enum CheckableType {
		CHECKABLE_TYPE_NONE = 0,
		CHECKABLE_TYPE_CHECK_BOX = 1,
		CHECKABLE_TYPE_RADIO_BUTTON = 2,
	};

	// Called with the tag when the item is chosen.
	Callable callback;
	// Called with the tag when the item's key equivalent is pressed.
	Callable key_callback;
	// Called with the tag when the item is highlighted.
	Callable hover_callback;
	Variant meta;
	// The accelerator as the engine gave it: a key code with modifier bits.
	int32_t accel = 0;
	int32_t checkable_type = CHECKABLE_TYPE_NONE;
	bool checked = false;
	bool enabled = true;
	int32_t max_states = 0;
	int32_t state = 0;
	// The engine's own decompressed copy of the icon image.
	Ref<Image> img;

	// The record of a menu item, or null for an item without one.
	static OrvexMenuItem *of(const host::MenuItem *p_item);
};
