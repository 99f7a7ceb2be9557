#include "scene/resources/compositor.h"

#include "core/object/class_db_binding.h"
#include "servers/rendering/rendering_server.h"

void Compositor::set_compositor_effects(const TypedArray<CompositorEffect> &p_compositor_effects) {
	// Dropping the old references first: an effect only this list held is
	// destroyed here.
	effects.clear();
	TypedArray<RID> rids;
	for (int64_t i = 0; i < p_compositor_effects.size(); i++) {
		Ref<CompositorEffect> effect = Object::cast_to<CompositorEffect>(p_compositor_effects[i].operator Object *());
		effects.push_back(effect);
		if (effect.is_valid()) {
			// An effect without a server object sends the null RID, which the
			// server leaves out.
			rids.push_back(effect->get_rid());
		}
	}
	if (!compositor.is_valid()) {
		// Made without a rendering server: the list is only stored.
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	rs->compositor_set_compositor_effects(compositor, rids);
}

TypedArray<CompositorEffect> Compositor::get_compositor_effects() const {
	TypedArray<CompositorEffect> out;
	for (const Ref<CompositorEffect> &effect : effects) {
		out.push_back(Variant(effect.ptr()));
	}
	return out;
}

RID Compositor::get_rid() const {
	return compositor;
}

void Compositor::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_compositor_effects"), &Compositor::set_compositor_effects);
	ClassDB::bind_method(D_METHOD("get_compositor_effects"), &Compositor::get_compositor_effects);
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "compositor_effects", PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "CompositorEffect")), "set_compositor_effects", "get_compositor_effects");
}

Compositor::Compositor() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		compositor = rs->compositor_create();
	}
}

Compositor::~Compositor() {
	// Silent when the server is gone. The effects are released afterwards,
	// each freeing its own server object with its last reference.
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr && compositor.is_valid()) {
		rs->free_rid(compositor);
	}
}
