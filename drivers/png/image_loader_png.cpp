#include "drivers/png/image_loader_png.h"

#include "drivers/png/png_driver_common.h"

#include <cstring>

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t buffer_size = f->get_length();
	Vector<uint8_t> file_buffer;
	Error err = file_buffer.resize(int64_t(buffer_size));
	if (err) {
		return err;
	}
	{
		uint8_t *writer = file_buffer.ptrw();
		const int64_t read = buffer_size ? f->get_buffer(writer, buffer_size) : 0;
		// A short read hands the decoder only the bytes that were read.
		if (read >= 0 && uint64_t(read) < buffer_size) {
			file_buffer.resize(read);
		}
	}
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), size_t(file_buffer.size()), p_flags.has_flag(FLAG_FORCE_LINEAR), p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 0, Ref<Image>());
	Ref<Image> img;
	img.instantiate();

	// Never linear: these bytes come from resources that the engine wrote.
	Error err = PNGDriverCommon::png_to_image(p_png, size_t(p_size), false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());

	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
	return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::unpack_png_bytes(const Vector<uint8_t> &p_data) {
	const int64_t size = p_data.size();
	// Larger arrays than an int can count cannot be a packed image of the engine.
	ERR_FAIL_COND_V(size > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), int(size));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;

	// The prefix that tells packed PNG data from other packed forms.
	if (out_buffer.resize(4) != OK) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(out_buffer.ptrw(), "PNG ", 4);

	Error err = PNGDriverCommon::image_to_png(p_image, out_buffer);
	if (err) {
		ERR_FAIL_V(Vector<uint8_t>());
	}

	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = load_mem_png;
	Image::_png_mem_unpacker_func = unpack_mem_png;
	Image::png_unpacker = unpack_png_bytes;
	Image::png_packer = lossless_pack_png;
}
