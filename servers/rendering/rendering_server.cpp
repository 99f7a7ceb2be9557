#include "servers/rendering/rendering_server.h"

#include "core/object/property_info.h"

RenderingServer *RenderingServer::singleton = nullptr;

RenderingServer::RenderingServer() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

RenderingServer::~RenderingServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// Script wrappers of textures and shaders. Image arrays convert to vectors
// of image references and back; an element that is no image becomes an
// empty reference.

static Vector<Ref<Image>> _images_from_array(const TypedArray<Image> &p_array) {
	Vector<Ref<Image>> images;
	images.resize(p_array.size());
	for (int i = 0; i < p_array.size(); i++) {
		images.write[i] = Ref<Image>(Object::cast_to<Image>(p_array[i].operator Object *()));
	}
	return images;
}

RID RenderingServer::_texture_2d_layered_create(const TypedArray<Image> &p_layers, TextureLayeredType p_layered_type) {
	return texture_2d_layered_create(_images_from_array(p_layers), p_layered_type);
}

RID RenderingServer::_texture_3d_create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const TypedArray<Image> &p_data) {
	return texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, _images_from_array(p_data));
}

void RenderingServer::_texture_3d_update(RID p_texture, const TypedArray<Image> &p_data) {
	texture_3d_update(p_texture, _images_from_array(p_data));
}

TypedArray<Image> RenderingServer::_texture_3d_get(RID p_texture) const {
	const Vector<Ref<Image>> images = texture_3d_get(p_texture);
	TypedArray<Image> array;
	array.resize(images.size());
	for (int i = 0; i < images.size(); i++) {
		array[i] = Variant(static_cast<const Object *>(images[i].ptr()));
	}
	return array;
}

TypedArray<Dictionary> RenderingServer::_get_shader_parameter_list(RID p_shader) const {
	List<PropertyInfo> list;
	shader_get_parameter_list(p_shader, &list);
	TypedArray<Dictionary> array;
	for (const PropertyInfo &info : list) {
		array.push_back(Dictionary(info));
	}
	return array;
}
