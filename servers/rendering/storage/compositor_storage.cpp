#include "servers/rendering/storage/compositor_storage.h"

#include "core/templates/local_vector.h"

RendererCompositorStorage *RendererCompositorStorage::singleton = nullptr;

RendererCompositorStorage::RendererCompositorStorage() {
	compositor_effects_owner.set_description("CompositorEffect");
	compositor_owner.set_description("Compositor");
	if (singleton == nullptr) {
		singleton = this;
	}
}

RendererCompositorStorage::~RendererCompositorStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Compositor effects. */

RID RendererCompositorStorage::compositor_effect_allocate() {
	return compositor_effects_owner.allocate_rid();
}

void RendererCompositorStorage::compositor_effect_initialize(RID p_rid) {
	compositor_effects_owner.initialize_rid(p_rid, CompositorEffect());
}

void RendererCompositorStorage::compositor_effect_free(RID p_rid) {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(effect);

	// Take the effect out of every compositor that lists it.
	LocalVector<RID> compositors;
	compositor_owner.get_owned_list(&compositors);
	for (const RID &compositor_rid : compositors) {
		Compositor *compositor = compositor_owner.get_or_null(compositor_rid);
		if (compositor != nullptr) {
			compositor->compositor_effects.erase(p_rid);
		}
	}

	if (effect->is_enabled && (effect->flags & RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS)) {
		num_compositor_effects_with_motion_vectors--;
	}

	compositor_effects_owner.free(p_rid);
}

bool RendererCompositorStorage::is_compositor_effect(RID p_effect) const {
	return compositor_effects_owner.owns(p_effect);
}

void RendererCompositorStorage::compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	effect->callback_type = p_callback_type;
	effect->callback = p_callback;
}

void RendererCompositorStorage::compositor_effect_set_enabled(RID p_effect, bool p_enabled) {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	if (effect->is_enabled != p_enabled && (effect->flags & RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS)) {
		num_compositor_effects_with_motion_vectors += p_enabled ? 1 : -1;
	}
	effect->is_enabled = p_enabled;
}

void RendererCompositorStorage::compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	if (p_flag == RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS && effect->is_enabled) {
		const bool was_set = (effect->flags & RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS) != 0;
		if (was_set != p_set) {
			num_compositor_effects_with_motion_vectors += p_set ? 1 : -1;
		}
	}
	if (p_set) {
		effect->flags |= p_flag;
	} else {
		effect->flags &= ~(uint32_t)p_flag;
	}
}

Callable RendererCompositorStorage::compositor_effect_get_callback(RID p_effect) const {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, Callable());
	return effect->callback;
}

bool RendererCompositorStorage::compositor_effect_get_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag) const {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, false);
	return (effect->flags & p_flag) != 0;
}

bool RendererCompositorStorage::compositor_effect_get_enabled(RID p_effect) const {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, false);
	return effect->is_enabled;
}

RenderingServer::CompositorEffectCallbackType RendererCompositorStorage::compositor_effect_get_callback_type(RID p_effect) const {
	CompositorEffect *effect = compositor_effects_owner.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, (RenderingServer::CompositorEffectCallbackType)5);
	return effect->callback_type;
}

/* Compositors. */

RID RendererCompositorStorage::compositor_allocate() {
	return compositor_owner.allocate_rid();
}

void RendererCompositorStorage::compositor_initialize(RID p_rid) {
	compositor_owner.initialize_rid(p_rid, Compositor());
}

void RendererCompositorStorage::compositor_free(RID p_rid) {
	compositor_owner.free(p_rid);
}

bool RendererCompositorStorage::is_compositor(RID p_compositor) const {
	return compositor_owner.owns(p_compositor);
}

void RendererCompositorStorage::compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects) {
	Compositor *compositor = compositor_owner.get_or_null(p_compositor);
	ERR_FAIL_NULL(compositor);

	compositor->compositor_effects.clear();
	for (const RID &effect : p_effects) {
		if (compositor_effects_owner.get_or_null(effect) != nullptr) {
			compositor->compositor_effects.push_back(effect);
		}
	}
}

Vector<RID> RendererCompositorStorage::compositor_get_compositor_effects(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type, bool p_enabled_only) const {
	Compositor *compositor = compositor_owner.get_or_null(p_compositor);
	ERR_FAIL_NULL_V(compositor, Vector<RID>());

	if (!p_enabled_only && p_callback_type == RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY) {
		return compositor->compositor_effects;
	}

	Vector<RID> effects;
	for (const RID &effect : compositor->compositor_effects) {
		if (p_enabled_only && !compositor_effect_get_enabled(effect)) {
			continue;
		}
		if (p_callback_type != RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY && compositor_effect_get_callback_type(effect) != p_callback_type) {
			continue;
		}
		effects.push_back(effect);
	}
	return effects;
}
