#include "drivers/png/resource_saver_png.h"

#include "core/io/file_access.h"
#include "drivers/png/png_driver_common.h"

namespace {

// An image texture seen through its bound methods: the texture class lives
// in a later layer than the drivers, which only need its width and image.
struct ImageTextureCalls {
	Ref<Resource> resource;

	explicit ImageTextureCalls(const Ref<Resource> &p_resource) {
		if (p_resource.is_valid() && p_resource->is_class("ImageTexture")) {
			resource = p_resource;
		}
	}
	bool is_null() const { return resource.is_null(); }
	const ImageTextureCalls *operator->() const { return this; }
	int get_width() const { return int(resource->call("get_width")); }
	Ref<Image> get_image() const { return Ref<Image>(Object::cast_to<Image>(resource->call("get_image").get_validated_object())); }
};

} // namespace

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const ImageTextureCalls texture(p_resource);
	ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
	ERR_FAIL_COND_V_MSG(!texture->get_width(), ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");

	Ref<Image> img = texture->get_image();
	return save_image(p_path, img);
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));

	file->store_buffer(buffer.ptr(), uint64_t(buffer.size()));
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = PNGDriverCommon::image_to_png(p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}

bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (p_resource.is_valid() && p_resource->is_class("ImageTexture")) {
		p_extensions->push_back("png");
	}
}

ResourceSaverPNG::ResourceSaverPNG() {
	Image::save_png_func = &save_image;
	Image::save_png_buffer_func = &save_image_to_buffer;
}
