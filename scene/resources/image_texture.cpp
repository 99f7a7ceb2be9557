#include "scene/resources/image_texture.h"

#include "core/object/class_db_binding.h"

void ImageTexture::_bind_methods() {
	ClassDB::bind_static_method("ImageTexture", D_METHOD("create_from_image", "image"), &ImageTexture::create_from_image);
}

Ref<ImageTexture> ImageTexture::create_from_image(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), Ref<ImageTexture>(), "Invalid image: image is empty.");
	ERR_FAIL_COND_V_MSG(p_image->is_empty(), Ref<ImageTexture>(), "Invalid image: image is empty.");
	Ref<ImageTexture> texture;
	texture.instantiate();
	texture->image.instantiate();
	texture->image->copy_internals_from(p_image);
	texture->width = p_image->get_width();
	texture->height = p_image->get_height();
	return texture;
}

Ref<Image> ImageTexture::get_image() const {
	if (image.is_null()) {
		return Ref<Image>();
	}
	Ref<Image> copy;
	copy.instantiate();
	copy->copy_internals_from(image);
	return copy;
}
