#pragma once

// An ordered list of compositor effects, attached to a rendering scenario or
// camera. The resource owns one compositor of the rendering server and sends
// it the list of its effects' RIDs.

#include "core/io/resource.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "scene/resources/compositor_effect.h"

class Compositor : public Resource {
	OVCLASS(Compositor, Resource);

	RID compositor;
	// In the order given; may hold null entries.
	Vector<Ref<CompositorEffect>> effects;

protected:
	static void _bind_methods();

public:
	// Elements that are not effects become null entries; the server gets the
	// RIDs of the others, in order.
	void set_compositor_effects(const TypedArray<CompositorEffect> &p_compositor_effects);
	TypedArray<CompositorEffect> get_compositor_effects() const;

	RID get_rid() const override;

	Compositor();
	~Compositor() override;
};
