#pragma once

// Shared pieces of the theme tests: a listener that counts a theme's (or a
// context's) change signals, and small resources to store as items.

#include "core/object/callable_method_pointer.h"
#include "core/object/object.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"

class ThemeSignalCounter : public Object {
	OVCLASS(ThemeSignalCounter, Object);

public:
	int changed = 0;
	int list_changed = 0;
	int fallback_changed = 0;

	void on_changed() { changed++; }
	void on_list_changed() { list_changed++; }
	void on_fallback_changed() { fallback_changed++; }

	// Counts "changed" and, when the object has it, "property_list_changed".
	void watch(Object *p_object) {
		p_object->connect("changed", callable_mp(this, &ThemeSignalCounter::on_changed));
		p_object->connect("property_list_changed", callable_mp(this, &ThemeSignalCounter::on_list_changed));
	}
	void reset() {
		changed = 0;
		list_changed = 0;
		fallback_changed = 0;
	}
};

// An icon of a fixed size.
class ThemeTestTexture : public Texture2D {
	OVCLASS(ThemeTestTexture, Texture2D);

public:
	int get_width() const override { return 8; }
	int get_height() const override { return 8; }
};

template <typename T>
Ref<T> theme_test_new() {
	Ref<T> ref;
	ref.instantiate();
	return ref;
}
