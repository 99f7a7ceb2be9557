// CanvasTexture: the textures of lit 2D drawing over one canvas texture of
// the rendering server. Every setter returns early on an unchanged value;
// otherwise it stores the value, keeps the server object in step, then emits
// "changed". Kept apart from canvas_item.cpp, with which it shares its header.

#include "scene/main/canvas_item.h"

#include "core/object/class_db_binding.h"

CanvasTexture::CanvasTexture() {
	canvas_texture = RenderingServer::get_singleton()->canvas_texture_create();
}

CanvasTexture::~CanvasTexture() {
	// Without the server the handle cannot be freed; the textures are still released.
	if (RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(canvas_texture);
	} else {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"RenderingServer::get_singleton()\" is null.");
	}
	// Released in this order: specular, normal, diffuse.
	specular_texture.unref();
	normal_texture.unref();
	diffuse_texture.unref();
}

void CanvasTexture::set_diffuse_texture(const Ref<Texture2D> &p_diffuse) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_diffuse.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	if (diffuse_texture == p_diffuse) {
		return;
	}
	diffuse_texture = p_diffuse;
	const RID rid = diffuse_texture.is_valid() ? diffuse_texture->get_rid() : RID();
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, rid);
	emit_changed();
}

Ref<Texture2D> CanvasTexture::get_diffuse_texture() const {
	return diffuse_texture;
}

void CanvasTexture::set_normal_texture(const Ref<Texture2D> &p_normal) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_normal.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	if (normal_texture == p_normal) {
		return;
	}
	normal_texture = p_normal;
	const RID rid = normal_texture.is_valid() ? normal_texture->get_rid() : RID();
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL, rid);
	emit_changed();
}

Ref<Texture2D> CanvasTexture::get_normal_texture() const {
	return normal_texture;
}

void CanvasTexture::set_specular_texture(const Ref<Texture2D> &p_specular) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_specular.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	if (specular_texture == p_specular) {
		return;
	}
	specular_texture = p_specular;
	const RID rid = specular_texture.is_valid() ? specular_texture->get_rid() : RID();
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR, rid);
	emit_changed();
}

Ref<Texture2D> CanvasTexture::get_specular_texture() const {
	return specular_texture;
}

void CanvasTexture::set_specular_color(const Color &p_color) {
	// Exact comparison of all four components: a change of alpha alone counts.
	if (specular_color.r == p_color.r && specular_color.g == p_color.g && specular_color.b == p_color.b && specular_color.a == p_color.a) {
		return;
	}
	specular_color = p_color;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular_color, specular_shininess);
	emit_changed();
}

Color CanvasTexture::get_specular_color() const {
	return specular_color;
}

void CanvasTexture::set_specular_shininess(real_t p_shininess) {
	// Not clamped: the 0 to 1 range is an editing hint only.
	if (specular_shininess == p_shininess) {
		return;
	}
	specular_shininess = p_shininess;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular_color, specular_shininess);
	emit_changed();
}

real_t CanvasTexture::get_specular_shininess() const {
	return specular_shininess;
}

// The sampling modes are checked like a canvas item's: a scene file or a
// script can hold any integer, and the server indexes its sampler tables
// with the value.
void CanvasTexture::set_texture_filter(CanvasItem::TextureFilter p_texture_filter) {
	ERR_FAIL_INDEX(p_texture_filter, CanvasItem::TEXTURE_FILTER_MAX);
	if (texture_filter == p_texture_filter) {
		return;
	}
	texture_filter = p_texture_filter;
	RenderingServer::get_singleton()->canvas_texture_set_texture_filter(canvas_texture, RenderingServer::CanvasItemTextureFilter(texture_filter));
	emit_changed();
}

CanvasItem::TextureFilter CanvasTexture::get_texture_filter() const {
	return texture_filter;
}

void CanvasTexture::set_texture_repeat(CanvasItem::TextureRepeat p_texture_repeat) {
	ERR_FAIL_INDEX(p_texture_repeat, CanvasItem::TEXTURE_REPEAT_MAX);
	if (texture_repeat == p_texture_repeat) {
		return;
	}
	texture_repeat = p_texture_repeat;
	RenderingServer::get_singleton()->canvas_texture_set_texture_repeat(canvas_texture, RenderingServer::CanvasItemTextureRepeat(texture_repeat));
	emit_changed();
}

CanvasItem::TextureRepeat CanvasTexture::get_texture_repeat() const {
	return texture_repeat;
}

RID CanvasTexture::get_rid() const {
	return canvas_texture;
}

/* Size, alpha and image come from the diffuse texture, asked each time. */

int CanvasTexture::get_width() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_width() : 1;
}

int CanvasTexture::get_height() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_height() : 1;
}

bool CanvasTexture::is_pixel_opaque(int p_x, int p_y) const {
	return diffuse_texture.is_valid() ? diffuse_texture->is_pixel_opaque(p_x, p_y) : false;
}

bool CanvasTexture::has_alpha() const {
	return diffuse_texture.is_valid() ? diffuse_texture->has_alpha() : false;
}

Ref<Image> CanvasTexture::get_image() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_image() : Ref<Image>();
}

void CanvasTexture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_diffuse_texture", "texture"), &CanvasTexture::set_diffuse_texture);
	ClassDB::bind_method(D_METHOD("get_diffuse_texture"), &CanvasTexture::get_diffuse_texture);
	ClassDB::bind_method(D_METHOD("set_normal_texture", "texture"), &CanvasTexture::set_normal_texture);
	ClassDB::bind_method(D_METHOD("get_normal_texture"), &CanvasTexture::get_normal_texture);
	ClassDB::bind_method(D_METHOD("set_specular_texture", "texture"), &CanvasTexture::set_specular_texture);
	ClassDB::bind_method(D_METHOD("get_specular_texture"), &CanvasTexture::get_specular_texture);
	ClassDB::bind_method(D_METHOD("set_specular_color", "color"), &CanvasTexture::set_specular_color);
	ClassDB::bind_method(D_METHOD("get_specular_color"), &CanvasTexture::get_specular_color);
	ClassDB::bind_method(D_METHOD("set_specular_shininess", "shininess"), &CanvasTexture::set_specular_shininess);
	ClassDB::bind_method(D_METHOD("get_specular_shininess"), &CanvasTexture::get_specular_shininess);
	ClassDB::bind_method(D_METHOD("set_texture_filter", "filter"), &CanvasTexture::set_texture_filter);
	ClassDB::bind_method(D_METHOD("get_texture_filter"), &CanvasTexture::get_texture_filter);
	ClassDB::bind_method(D_METHOD("set_texture_repeat", "repeat"), &CanvasTexture::set_texture_repeat);
	ClassDB::bind_method(D_METHOD("get_texture_repeat"), &CanvasTexture::get_texture_repeat);

	ADD_GROUP("Diffuse", "diffuse_");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "diffuse_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_diffuse_texture", "get_diffuse_texture");
	ADD_GROUP("NormalMap", "normal_");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "normal_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_normal_texture", "get_normal_texture");
	ADD_GROUP("Specular", "specular_");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "specular_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_specular_texture", "get_specular_texture");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "specular_color", PROPERTY_HINT_COLOR_NO_ALPHA), "set_specular_color", "get_specular_color");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "specular_shininess", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_specular_shininess", "get_specular_shininess");
	ADD_GROUP("Texture", "texture_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic"), "set_texture_filter", "get_texture_filter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_repeat", PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror"), "set_texture_repeat", "get_texture_repeat");
}
