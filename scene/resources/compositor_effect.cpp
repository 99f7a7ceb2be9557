#include "scene/resources/compositor_effect.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/render_data.h"

void CompositorEffect::_register_callback() {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	// A new callable every time; the server drops the previous one. It reaches
	// this effect through its id, so a call after the effect is gone stops there.
	rs->compositor_effect_set_callback(rid, RenderingServer::CompositorEffectCallbackType(effect_callback_type), callable_mp(this, &CompositorEffect::invoke_render_callback));
}

void CompositorEffect::_send_flag(int p_flag, bool p_set, const char *p_function) {
	if (!rid.is_valid()) {
		// Made without a rendering server: the value is only stored.
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs == nullptr) {
		_err_print_error(p_function, __FILE__, __LINE__, "Parameter \"rs\" is null.");
		return;
	}
	rs->compositor_effect_set_flag(rid, RenderingServer::CompositorEffectFlags(p_flag), p_set);
}

void CompositorEffect::invoke_render_callback(int p_effect_callback_type, RenderData *p_render_data) {
	// The renderer calls from its own thread: the effect holds a reference to
	// itself for the length of the call, so that the main thread dropping its
	// last reference meanwhile frees it only afterwards. A dying effect is not
	// called.
	if (!reference()) {
		return;
	}
	struct Release {
		CompositorEffect *effect;
		~Release() {
			if (effect->unreference()) {
				memdelete(effect);
			}
		}
	} release{ this };
	// The script's override first, then the extension's (looked up once and
	// cached, including the finding that there is none). Neither is an error.
	_ovvirtual__render_callback_call(p_effect_callback_type, p_render_data);
}

void CompositorEffect::set_enabled(bool p_enabled) {
	enabled = p_enabled;
	if (!rid.is_valid()) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	rs->compositor_effect_set_enabled(rid, enabled);
}

bool CompositorEffect::get_enabled() const {
	return enabled;
}

void CompositorEffect::set_effect_callback_type(EffectCallbackType p_callback_type) {
	effect_callback_type = p_callback_type;
	// Notified before the server check, so also when the send then fails.
	notify_property_list_changed();
	if (!rid.is_valid()) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	_register_callback();
}

CompositorEffect::EffectCallbackType CompositorEffect::get_effect_callback_type() const {
	return effect_callback_type;
}

void CompositorEffect::set_access_resolved_color(bool p_enabled) {
	access_resolved_color = p_enabled;
	_send_flag(RenderingServer::COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR, access_resolved_color, FUNCTION_STR);
}

bool CompositorEffect::get_access_resolved_color() const {
	return access_resolved_color;
}

void CompositorEffect::set_access_resolved_depth(bool p_enabled) {
	access_resolved_depth = p_enabled;
	_send_flag(RenderingServer::COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH, access_resolved_depth, FUNCTION_STR);
}

bool CompositorEffect::get_access_resolved_depth() const {
	return access_resolved_depth;
}

void CompositorEffect::set_needs_motion_vectors(bool p_enabled) {
	needs_motion_vectors = p_enabled;
	_send_flag(RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS, needs_motion_vectors, FUNCTION_STR);
}

bool CompositorEffect::get_needs_motion_vectors() const {
	return needs_motion_vectors;
}

void CompositorEffect::set_needs_normal_roughness(bool p_enabled) {
	needs_normal_roughness = p_enabled;
	_send_flag(RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS, needs_normal_roughness, FUNCTION_STR);
}

bool CompositorEffect::get_needs_normal_roughness() const {
	return needs_normal_roughness;
}

void CompositorEffect::set_needs_separate_specular(bool p_enabled) {
	needs_separate_specular = p_enabled;
	_send_flag(RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR, needs_separate_specular, FUNCTION_STR);
}

bool CompositorEffect::get_needs_separate_specular() const {
	return needs_separate_specular;
}

RID CompositorEffect::get_rid() const {
	return rid;
}

void CompositorEffect::_validate_property(PropertyInfo &p_property) const {
	// The resolved buffers do not exist after the transparent pass, and the
	// separate specular only after the sky: such flags are neither shown nor
	// stored then.
	if ((p_property.name == "access_resolved_color" || p_property.name == "access_resolved_depth") && effect_callback_type == EFFECT_CALLBACK_TYPE_POST_TRANSPARENT) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
	if (p_property.name == "needs_separate_specular" && effect_callback_type != EFFECT_CALLBACK_TYPE_POST_SKY) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

void CompositorEffect::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_enabled"), &CompositorEffect::set_enabled);
	ClassDB::bind_method(D_METHOD("get_enabled"), &CompositorEffect::get_enabled);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "get_enabled");

	ClassDB::bind_method(D_METHOD("set_effect_callback_type"), &CompositorEffect::set_effect_callback_type);
	ClassDB::bind_method(D_METHOD("get_effect_callback_type"), &CompositorEffect::get_effect_callback_type);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "effect_callback_type", PROPERTY_HINT_ENUM, "Pre Opaque,Post Opaque,Post Sky,Pre Transparent,Post Transparent"), "set_effect_callback_type", "get_effect_callback_type");

	ClassDB::bind_method(D_METHOD("set_access_resolved_color"), &CompositorEffect::set_access_resolved_color);
	ClassDB::bind_method(D_METHOD("get_access_resolved_color"), &CompositorEffect::get_access_resolved_color);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "access_resolved_color"), "set_access_resolved_color", "get_access_resolved_color");

	ClassDB::bind_method(D_METHOD("set_access_resolved_depth"), &CompositorEffect::set_access_resolved_depth);
	ClassDB::bind_method(D_METHOD("get_access_resolved_depth"), &CompositorEffect::get_access_resolved_depth);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "access_resolved_depth"), "set_access_resolved_depth", "get_access_resolved_depth");

	ClassDB::bind_method(D_METHOD("set_needs_motion_vectors"), &CompositorEffect::set_needs_motion_vectors);
	ClassDB::bind_method(D_METHOD("get_needs_motion_vectors"), &CompositorEffect::get_needs_motion_vectors);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "needs_motion_vectors"), "set_needs_motion_vectors", "get_needs_motion_vectors");

	ClassDB::bind_method(D_METHOD("set_needs_normal_roughness"), &CompositorEffect::set_needs_normal_roughness);
	ClassDB::bind_method(D_METHOD("get_needs_normal_roughness"), &CompositorEffect::get_needs_normal_roughness);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "needs_normal_roughness"), "set_needs_normal_roughness", "get_needs_normal_roughness");

	ClassDB::bind_method(D_METHOD("set_needs_separate_specular"), &CompositorEffect::set_needs_separate_specular);
	ClassDB::bind_method(D_METHOD("get_needs_separate_specular"), &CompositorEffect::get_needs_separate_specular);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "needs_separate_specular"), "set_needs_separate_specular", "get_needs_separate_specular");

	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_POST_OPAQUE);
	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_POST_SKY);
	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT);
	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_POST_TRANSPARENT);
	BIND_ENUM_CONSTANT(EFFECT_CALLBACK_TYPE_MAX);
}

CompositorEffect::CompositorEffect() {
	// A new server effect is enabled and has no flags, as this resource: only
	// the callback is sent. Without a rendering server the effect has no
	// server object for its whole life and its setters only store values.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rid = rs->compositor_effect_create();
		_register_callback();
	}
}

CompositorEffect::~CompositorEffect() {
	// Silent when the server is gone.
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr && rid.is_valid()) {
		rs->free_rid(rid);
	}
}
