#pragma once

// Compositor effects (script rendering callbacks attached to one stage of the
// 3D pipeline) and compositors (ordered lists of effects). Allocation may run
// on any thread; everything else runs on the rendering thread.

#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"
#include "servers/rendering/rendering_server.h"

class RendererCompositorStorage {
	static RendererCompositorStorage *singleton;

	// Live effects that are enabled and need motion vectors.
	int32_t num_compositor_effects_with_motion_vectors = 0;

public:
	struct CompositorEffect {
		bool is_enabled = true;
		RenderingServer::CompositorEffectCallbackType callback_type = RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE;
		Callable callback;
		uint32_t flags = 0;
	};

	struct Compositor {
		Vector<RID> compositor_effects;
	};

private:
	mutable RID_Owner<CompositorEffect, true> compositor_effects_owner;
	mutable RID_Owner<Compositor, true> compositor_owner;

public:
	static RendererCompositorStorage *get_singleton() { return singleton; }

	RendererCompositorStorage();
	~RendererCompositorStorage();

	int32_t get_num_compositor_effects_with_motion_vectors() const { return num_compositor_effects_with_motion_vectors; }

	// Compositor effects.
	RID compositor_effect_allocate();
	void compositor_effect_initialize(RID p_rid);
	void compositor_effect_free(RID p_rid);
	bool is_compositor_effect(RID p_effect) const;

	void compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback);
	void compositor_effect_set_enabled(RID p_effect, bool p_enabled);
	void compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set);

	Callable compositor_effect_get_callback(RID p_effect) const;
	bool compositor_effect_get_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag) const;
	bool compositor_effect_get_enabled(RID p_effect) const;
	// 5, one past the last stage, for an invalid RID.
	RenderingServer::CompositorEffectCallbackType compositor_effect_get_callback_type(RID p_effect) const;

	// Compositors.
	RID compositor_allocate();
	void compositor_initialize(RID p_rid);
	void compositor_free(RID p_rid);
	bool is_compositor(RID p_compositor) const;

	void compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects);
	Vector<RID> compositor_get_compositor_effects(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type = RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, bool p_enabled_only = true) const;
};
