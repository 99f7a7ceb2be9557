#pragma once

// A piece of rendering work that a script or a native extension runs at a
// fixed stage of the 3D renderer's frame. The resource owns one compositor
// effect of the rendering server, tells it the stage and the intermediate
// buffers the work needs, and registers a callable that the renderer calls at
// that stage; the callable forwards to the overridable _render_callback.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "core/templates/rid.h"
#include "servers/rendering/storage/render_data.h"

class CompositorEffect : public Resource {
	OVCLASS(CompositorEffect, Resource);

public:
	// Values 0 to 4 are the rendering server's callback types.
	enum EffectCallbackType : int32_t {
		EFFECT_CALLBACK_TYPE_PRE_OPAQUE,
		EFFECT_CALLBACK_TYPE_POST_OPAQUE,
		EFFECT_CALLBACK_TYPE_POST_SKY,
		EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT,
		EFFECT_CALLBACK_TYPE_POST_TRANSPARENT,
		EFFECT_CALLBACK_TYPE_MAX
	};

private:
	RID rid;
	bool enabled = true;
	EffectCallbackType effect_callback_type = EFFECT_CALLBACK_TYPE_POST_TRANSPARENT;

	bool access_resolved_color = false;
	bool access_resolved_depth = false;
	bool needs_motion_vectors = false;
	bool needs_normal_roughness = false;
	bool needs_separate_specular = false;

	// Registers a new callable for the current callback type with the server.
	void _register_callback();
	// Sends one flag bit; stops silently without a server object.
	void _send_flag(int p_flag, bool p_set, const char *p_function);

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

	// Not entered in the class database: it is found by name when called.
	OVVIRTUAL(_render_callback, int, RenderData *)

public:
	// What the renderer's callable calls: the script's _render_callback, else
	// the extension's, else nothing. Runs on the thread that renders.
	void invoke_render_callback(int p_effect_callback_type, RenderData *p_render_data);

	void set_enabled(bool p_enabled);
	bool get_enabled() const;

	// Any value is stored and sent as it is.
	void set_effect_callback_type(EffectCallbackType p_callback_type);
	EffectCallbackType get_effect_callback_type() const;

	void set_access_resolved_color(bool p_enabled);
	bool get_access_resolved_color() const;
	void set_access_resolved_depth(bool p_enabled);
	bool get_access_resolved_depth() const;
	void set_needs_motion_vectors(bool p_enabled);
	bool get_needs_motion_vectors() const;
	void set_needs_normal_roughness(bool p_enabled);
	bool get_needs_normal_roughness() const;
	void set_needs_separate_specular(bool p_enabled);
	bool get_needs_separate_specular() const;

	RID get_rid() const override;

	CompositorEffect();
	~CompositorEffect() override;
};

VARIANT_ENUM_CAST(CompositorEffect::EffectCallbackType)
