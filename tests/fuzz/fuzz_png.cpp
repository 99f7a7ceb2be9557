// The PNG decoder: arbitrary bytes must decode to a well-formed image or fail
// cleanly; what decodes encodes again and decodes back to the same pixels.
// The first byte picks the way in: the memory hook or the packed "PNG " form.

#include "core/io/image.h"
#include "drivers/register_driver_types.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <cstring>

// Pictures larger than this are skipped before decoding: the decoder accepts
// up to the image limit (a gigabyte of pixels), more than a fuzzing process
// may hold.
static constexpr uint64_t FUZZ_PNG_MAX_PIXELS = uint64_t(1) << 22;

static uint32_t read_be32(const uint8_t *p_data) {
	return (uint32_t(p_data[0]) << 24) | (uint32_t(p_data[1]) << 16) | (uint32_t(p_data[2]) << 8) | uint32_t(p_data[3]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	static bool registered = false;
	if (!registered) {
		register_core_driver_types();
		registered = true;
	}
	if (p_size < 1 || p_size > (1u << 24)) {
		return 0;
	}
	const bool packed = p_data[0] & 1;
	const uint8_t *png = p_data + 1;
	const size_t png_size = p_size - 1;
	// The size in the header chunk, which follows the eight-byte signature.
	if (png_size >= 24 && uint64_t(read_be32(png + 16)) * uint64_t(read_be32(png + 20)) > FUZZ_PNG_MAX_PIXELS) {
		return 0;
	}

	Ref<Image> img;
	if (packed) {
		Vector<uint8_t> bytes;
		bytes.resize(int64_t(png_size) + 4);
		memcpy(bytes.ptrw(), "PNG ", 4);
		if (png_size) {
			memcpy(bytes.ptrw() + 4, png, png_size);
		}
		img = Image::png_unpacker(bytes);
	} else {
		img = Image::_png_mem_loader_func(png, int(png_size));
	}
	if (img.is_null()) {
		return 0;
	}

	const Image::Format format = img->get_format();
	FUZZ_CHECK(format == Image::FORMAT_L8 || format == Image::FORMAT_LA8 || format == Image::FORMAT_RGB8 || format == Image::FORMAT_RGBA8);
	FUZZ_CHECK(!img->has_mipmaps());
	FUZZ_CHECK(img->get_width() > 0 && img->get_height() > 0);
	FUZZ_CHECK(img->get_data_size() == Image::compute_data_size(img->get_width(), img->get_height(), format, false));

	const Vector<uint8_t> encoded = Image::png_packer(img);
	FUZZ_CHECK(encoded.size() > 4);
	const Ref<Image> back = Image::png_unpacker(encoded);
	FUZZ_CHECK(back.is_valid());
	FUZZ_CHECK(back->get_format() == format);
	FUZZ_CHECK(back->get_width() == img->get_width() && back->get_height() == img->get_height());
	FUZZ_CHECK(back->get_data() == img->get_data());
	return 0;
}
