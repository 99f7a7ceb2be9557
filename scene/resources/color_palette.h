#pragma once

// An ordered list of colours kept as a resource, so that a set of colours can
// be saved to and loaded from a resource file.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/variant/variant.h"

class ColorPalette : public Resource {
	OVCLASS(ColorPalette, Resource);

	PackedColorArray colors;

protected:
	static void _bind_methods();

public:
	// Replaces the colours (the buffer is shared, copy-on-write); sends
	// nothing and emits no "changed".
	void set_colors(const PackedColorArray &p_colors);
	PackedColorArray get_colors() const;
};
