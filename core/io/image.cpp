#include "core/io/image.h"

#include "core/object/class_db_binding.h"

namespace {

struct FormatInfo {
	const char *name;
	uint8_t pixel_bytes;
	uint8_t size_shift;
	uint8_t block_edge;
};

// In format order. Compressed formats count one byte per pixel of their
// block-rounded level, shifted right by the size shift: every ASTC block,
// 4x4 or 8x8, LDR or HDR, is 16 bytes.
constexpr FormatInfo format_info[Image::FORMAT_MAX] = {
	{ "Lum8", 1, 0, 1 },
	{ "LumAlpha8", 2, 0, 1 },
	{ "Red8", 1, 0, 1 },
	{ "RedGreen", 2, 0, 1 },
	{ "RGB8", 3, 0, 1 },
	{ "RGBA8", 4, 0, 1 },
	{ "RGBA4444", 2, 0, 1 },
	{ "RGBA5551", 2, 0, 1 }, // The 5-6-5 format keeps its historical name: stored dictionaries carry it.
	{ "RFloat", 4, 0, 1 },
	{ "RGFloat", 8, 0, 1 },
	{ "RGBFloat", 12, 0, 1 },
	{ "RGBAFloat", 16, 0, 1 },
	{ "RHalf", 2, 0, 1 },
	{ "RGHalf", 4, 0, 1 },
	{ "RGBHalf", 6, 0, 1 },
	{ "RGBAHalf", 8, 0, 1 },
	{ "RGBE9995", 4, 0, 1 },
	{ "DXT1 RGB8", 1, 1, 4 },
	{ "DXT3 RGBA8", 1, 0, 4 },
	{ "DXT5 RGBA8", 1, 0, 4 },
	{ "RGTC Red8", 1, 1, 4 },
	{ "RGTC RedGreen8", 1, 0, 4 },
	{ "BPTC_RGBA", 1, 0, 4 },
	{ "BPTC_RGBF", 1, 0, 4 },
	{ "BPTC_RGBFU", 1, 0, 4 },
	{ "ETC", 1, 1, 4 },
	{ "ETC2_R11", 1, 1, 4 },
	{ "ETC2_R11S", 1, 1, 4 },
	{ "ETC2_RG11", 1, 0, 4 },
	{ "ETC2_RG11S", 1, 0, 4 },
	{ "ETC2_RGB8", 1, 1, 4 },
	{ "ETC2_RGBA8", 1, 0, 4 },
	{ "ETC2_RGB8A1", 1, 1, 4 },
	{ "ETC2_RA_AS_RG", 1, 0, 4 },
	{ "FORMAT_DXT5_RA_AS_RG", 1, 0, 4 },
	{ "ASTC_4x4", 1, 0, 4 },
	{ "ASTC_4x4_HDR", 1, 0, 4 },
	{ "ASTC_8x8", 1, 2, 8 },
	{ "ASTC_8x8_HDR", 1, 2, 8 },
	{ "R16", 2, 0, 1 },
	{ "RG16", 4, 0, 1 },
	{ "RGB16", 6, 0, 1 },
	{ "RGBA16", 8, 0, 1 },
	{ "R16Int", 2, 0, 1 },
	{ "RG16Int", 4, 0, 1 },
	{ "RGB16Int", 6, 0, 1 },
	{ "RGBA16Int", 8, 0, 1 },
};

bool format_in_range(Image::Format p_format) {
	return (uint32_t)p_format < (uint32_t)Image::FORMAT_MAX;
}

} // namespace

/* Static format queries. */

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return format_info[p_format].name;
}

int Image::format_pixel_bytes(Format p_format) {
	return format_in_range(p_format) ? format_info[p_format].pixel_bytes : 0;
}

int Image::format_size_shift(Format p_format) {
	return format_in_range(p_format) ? format_info[p_format].size_shift : 0;
}

int Image::format_block_edge(Format p_format) {
	return format_in_range(p_format) ? format_info[p_format].block_edge : 1;
}

void Image::format_min_level_edge(Format p_format, int &r_w, int &r_h) {
	r_w = r_h = format_block_edge(p_format);
}

/* Sizes and levels. */

int64_t Image::_level_size(int p_width, int p_height, Format p_format) {
	const int block = format_block_edge(p_format);
	const int64_t w = (p_width + block - 1) / block * block;
	const int64_t h = (p_height + block - 1) / block * block;
	return (w * h * format_pixel_bytes(p_format)) >> format_size_shift(p_format);
}

int64_t Image::_compute_size_and_levels(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps, int *r_mm_width, int *r_mm_height) {
	r_mipmaps = 0;
	// A shape without pixels has no chain: there is nothing to halve.
	if (p_width <= 0 || p_height <= 0) {
		return 0;
	}
	int w = p_width;
	int h = p_height;
	int64_t size = 0;
	int count = 0;
	while (true) {
		size += _level_size(w, h, p_format);
		if (p_mipmaps >= 0) {
			if (count == p_mipmaps) {
				w = MAX(1, w >> 1);
				h = MAX(1, h >> 1);
				break;
			}
		} else if (w == 1 && h == 1) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		count++;
	}
	if (r_mm_width) {
		*r_mm_width = w;
	}
	if (r_mm_height) {
		*r_mm_height = h;
	}
	r_mipmaps = count;
	return size;
}

int Image::compute_mipmap_count(int p_width, int p_height, Format p_format) {
	int count = 0;
	_compute_size_and_levels(p_width, p_height, p_format, count);
	return count;
}

int64_t Image::compute_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int count = 0;
	return _compute_size_and_levels(p_width, p_height, p_format, count, p_mipmaps ? -1 : 0);
}

int64_t Image::compute_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	int count = 0;
	return _compute_size_and_levels(p_width, p_height, p_format, count, p_mipmap - 1);
}

int64_t Image::compute_mipmap_offset_and_size(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height) {
	if (p_mipmap <= 0) {
		r_width = p_width;
		r_height = p_height;
		return 0;
	}
	int count = 0;
	return _compute_size_and_levels(p_width, p_height, p_format, count, p_mipmap - 1, &r_width, &r_height);
}

int Image::get_mipmap_count() const {
	if (!mipmaps) {
		return 0;
	}
	return compute_mipmap_count(width, height, format);
}

void Image::_level_offset_and_dimensions(int p_mipmap, int64_t &r_offset, int &r_width, int &r_height) const {
	const int min_edge = format_block_edge(format);
	int w = width;
	int h = height;
	int64_t offset = 0;
	for (int i = 0; i < p_mipmap; i++) {
		offset += _level_size(w, h, format);
		w = MAX(min_edge, w >> 1);
		h = MAX(min_edge, h >> 1);
	}
	r_offset = offset;
	r_width = w;
	r_height = h;
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t offset = 0;
	int w = 0;
	int h = 0;
	_level_offset_and_dimensions(p_mipmap, offset, w, h);
	return offset;
}

void Image::get_level_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w = 0;
	int h = 0;
	get_level_offset_size_and_dimensions(p_mipmap, r_ofs, r_size, w, h);
}

void Image::get_level_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const {
	r_ofs = 0;
	r_size = 0;
	r_w = 0;
	r_h = 0;
	ERR_FAIL_INDEX(p_mipmap, get_mipmap_count() + 1);
	_level_offset_and_dimensions(p_mipmap, r_ofs, r_w, r_h);
	r_size = _level_size(r_w, r_h, format);
}

/* Creation and replacement. */

void Image::_set_contents(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	width = p_width;
	height = p_height;
	mipmaps = p_mipmaps;
	format = p_format;
	data = p_data;
}

void Image::_take_from(Image &p_other) {
	_set_contents(p_other.width, p_other.height, p_other.mipmaps, p_other.format, p_other.data);
}

// The shape checks shared by both forms of initialize_data, reported under the
// caller's name. The pixel count is taken in 64 bits.
#define IMAGE_CHECK_SHAPE()                                                                                                                           \
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));                       \
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));                    \
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));     \
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT)); \
	if ((int64_t)p_width * (int64_t)p_height > MAX_PIXELS) [[unlikely]] {                                                                           \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_width * p_height > MAX_PIXELS\" is true.",                                    \
				vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));                                \
		return;                                                                                                                                       \
	}                                                                                                                                                 \
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format))

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	IMAGE_CHECK_SHAPE();

	int levels = 0;
	const int64_t size = _compute_size_and_levels(p_width, p_height, p_format, levels, p_use_mipmaps ? -1 : 0);
	Vector<uint8_t> new_data;
	new_data.resize_uninitialized(size);
	if (size > 0) {
		memset(new_data.ptrw(), 0, size);
	}
	_set_contents(p_width, p_height, p_use_mipmaps, p_format, new_data);
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	IMAGE_CHECK_SHAPE();

	int levels = 0;
	const int64_t size = _compute_size_and_levels(p_width, p_height, p_format, levels, p_use_mipmaps ? -1 : 0);
	if (p_data.size() != size) [[unlikely]] {
		String description = get_format_name(p_format);
		if (!p_use_mipmaps) {
			description += " without mipmaps";
		} else if (levels == 1) {
			description += " with 1 mipmap";
		} else {
			description += vformat(" with %d mipmaps", levels);
		}
		const String shape = vformat("%dx%dx%d (%s)", p_width, p_height, format_pixel_bytes(p_format), description);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", shape, size, (int64_t)p_data.size()));
	}
	_set_contents(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

#undef IMAGE_CHECK_SHAPE

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	_take_from(*p_image.ptr());
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];

	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == format_info[i].name) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);

	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

Ref<Image> Image::image_from_level(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	int64_t offset = 0;
	int w = 0;
	int h = 0;
	_level_offset_and_dimensions(p_mipmap, offset, w, h);
	const int64_t size = _level_size(w, h, format);
	// An image whose bytes do not cover its shape has nothing to copy.
	ERR_FAIL_COND_V(offset + size > data.size(), Ref<Image>());

	Vector<uint8_t> level;
	level.resize_uninitialized(size);
	if (size > 0) {
		memcpy(level.ptrw(), data.ptr() + offset, size);
	}
	Ref<Image> image;
	image.instantiate();
	image->_set_contents(w, h, false, format, level);
	return image;
}

Ref<Resource> Image::_duplicate(const DuplicationParams &p_params) const {
	Ref<Image> copy;
	copy.instantiate();
	copy->_set_contents(width, height, mipmaps, format, data);
	return copy;
}

/* 3D image sets. */

Image::Image3DSliceCheck Image::check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	// A negative depth names no set of slices.
	ERR_FAIL_COND_V_MSG(p_depth < 0, SLICES_SIZE_MISMATCH, vformat("The 3D image depth specified (%d) cannot be negative.", p_depth));

	int w = p_width;
	int h = p_height;
	int d = p_depth;
	int64_t offset = 0;
	const int64_t count = p_images.size();
	while (true) {
		for (int k = 0; k < d; k++) {
			const int64_t index = offset + k;
			if (index >= count) {
				return SLICES_MISSING_IMAGES;
			}
			const Ref<Image> &slice = p_images[index];
			if (slice.is_null() || slice->is_empty()) {
				return SLICES_EMPTY_IMAGE;
			}
			if (slice->get_format() != p_format) {
				return SLICES_FORMAT_MISMATCH;
			}
			if (slice->get_width() != w || slice->get_height() != h) {
				return SLICES_SIZE_MISMATCH;
			}
			if (slice->has_mipmaps()) {
				return SLICES_HAVE_MIPMAPS;
			}
		}
		offset += d;
		if (!p_mipmaps || (w == 1 && h == 1 && d == 1)) {
			return count == offset ? SLICES_OK : SLICES_EXTRA_IMAGES;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		d = MAX(1, d >> 1);
	}
}

String Image::get_3d_slice_check_text(Image3DSliceCheck p_check) {
	switch (p_check) {
		case SLICES_OK:
			return "Ok";
		case SLICES_EMPTY_IMAGE:
			return "Empty Image found";
		case SLICES_MISSING_IMAGES:
			return "Missing Images";
		case SLICES_EXTRA_IMAGES:
			return "Too many Images";
		case SLICES_SIZE_MISMATCH:
			return "Image size mismatch";
		case SLICES_FORMAT_MISMATCH:
			return "Image format mismatch";
		case SLICES_HAVE_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}

/* Registration. */

void Image::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Image::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Image::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Image::get_size);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_format"), &Image::get_format);
	ClassDB::bind_method(D_METHOD("get_data"), &Image::get_data);
	ClassDB::bind_method(D_METHOD("get_data_size"), &Image::get_data_size);
	ClassDB::bind_method(D_METHOD("convert"), &Image::convert);
	ClassDB::bind_method(D_METHOD("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(D_METHOD("get_mipmap_offset"), &Image::get_mipmap_offset);

	ClassDB::bind_method(D_METHOD("resize_to_po2"), &Image::resize_to_po2, DEFVAL(false), DEFVAL(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("resize"), &Image::resize, DEFVAL(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("shrink_x2"), &Image::shrink_x2);
	ClassDB::bind_method(D_METHOD("crop"), &Image::crop);
	ClassDB::bind_method(D_METHOD("flip_x"), &Image::flip_x);
	ClassDB::bind_method(D_METHOD("flip_y"), &Image::flip_y);
	ClassDB::bind_method(D_METHOD("generate_mipmaps"), &Image::generate_mipmaps, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("clear_mipmaps"), &Image::clear_mipmaps);

	ClassDB::bind_static_method("Image", D_METHOD("create"), &Image::create_empty);
	ClassDB::bind_static_method("Image", D_METHOD("create_empty"), &Image::create_empty);
	ClassDB::bind_static_method("Image", D_METHOD("create_from_data"), &Image::create_from_data);
	ClassDB::bind_method(D_METHOD("set_data"), &Image::set_data);
	ClassDB::bind_method(D_METHOD("is_empty"), &Image::is_empty);

	ClassDB::bind_method(D_METHOD("load"), &Image::load);
	ClassDB::bind_static_method("Image", D_METHOD("load_from_file"), &Image::load_from_file);
	ClassDB::bind_method(D_METHOD("save_png"), &Image::save_png);
	ClassDB::bind_method(D_METHOD("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(D_METHOD("save_jpg"), &Image::save_jpg, DEFVAL(0.75));
	ClassDB::bind_method(D_METHOD("save_jpg_to_buffer"), &Image::save_jpg_to_buffer, DEFVAL(0.75));
	ClassDB::bind_method(D_METHOD("save_exr"), &Image::save_exr, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("save_exr_to_buffer"), &Image::save_exr_to_buffer, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("save_dds"), &Image::save_dds);
	ClassDB::bind_method(D_METHOD("save_dds_to_buffer"), &Image::save_dds_to_buffer);
	ClassDB::bind_method(D_METHOD("save_webp"), &Image::save_webp, DEFVAL(false), DEFVAL(0.75f));
	ClassDB::bind_method(D_METHOD("save_webp_to_buffer"), &Image::save_webp_to_buffer, DEFVAL(false), DEFVAL(0.75f));

	ClassDB::bind_method(D_METHOD("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(D_METHOD("is_invisible"), &Image::is_invisible);
	ClassDB::bind_method(D_METHOD("detect_used_channels"), &Image::detect_used_channels, DEFVAL(COMPRESS_SOURCE_GENERIC));
	ClassDB::bind_method(D_METHOD("compress"), &Image::compress, DEFVAL(COMPRESS_SOURCE_GENERIC), DEFVAL(ASTC_FORMAT_4x4));
	ClassDB::bind_method(D_METHOD("compress_from_channels"), &Image::compress_from_channels, DEFVAL(ASTC_FORMAT_4x4));
	ClassDB::bind_method(D_METHOD("decompress"), &Image::decompress);
	ClassDB::bind_method(D_METHOD("is_compressed"), &Image::is_compressed);

	ClassDB::bind_method(D_METHOD("rotate_90"), &Image::rotate_90);
	ClassDB::bind_method(D_METHOD("rotate_180"), &Image::rotate_180);
	ClassDB::bind_method(D_METHOD("fix_alpha_edges"), &Image::fix_alpha_edges);
	ClassDB::bind_method(D_METHOD("premultiply_alpha"), &Image::premultiply_alpha);
	ClassDB::bind_method(D_METHOD("srgb_to_linear"), &Image::srgb_to_linear);
	ClassDB::bind_method(D_METHOD("linear_to_srgb"), &Image::linear_to_srgb);
	ClassDB::bind_method(D_METHOD("normal_map_to_xy"), &Image::normal_map_to_xy);
	ClassDB::bind_method(D_METHOD("rgbe_to_srgb"), &Image::rgbe_to_srgb);
	ClassDB::bind_method(D_METHOD("bump_map_to_normal_map"), &Image::bump_map_to_normal_map, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("compute_image_metrics"), &Image::compute_image_metrics);

	ClassDB::bind_method(D_METHOD("blit_rect"), &Image::blit_rect);
	ClassDB::bind_method(D_METHOD("blit_rect_mask"), &Image::blit_rect_mask);
	ClassDB::bind_method(D_METHOD("blend_rect"), &Image::blend_rect);
	ClassDB::bind_method(D_METHOD("blend_rect_mask"), &Image::blend_rect_mask);
	ClassDB::bind_method(D_METHOD("fill"), &Image::fill);
	ClassDB::bind_method(D_METHOD("fill_rect"), &Image::fill_rect);
	ClassDB::bind_method(D_METHOD("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(D_METHOD("get_region"), &Image::get_region);
	ClassDB::bind_method(D_METHOD("copy_from"), &Image::copy_internals_from);

	ClassDB::bind_method(D_METHOD("_set_data"), &Image::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &Image::_get_data);
	ClassDB::bind_method(D_METHOD("get_pixelv"), &Image::get_pixelv);
	ClassDB::bind_method(D_METHOD("get_pixel"), &Image::get_pixel);
	ClassDB::bind_method(D_METHOD("set_pixelv"), &Image::set_pixelv);
	ClassDB::bind_method(D_METHOD("set_pixel"), &Image::set_pixel);
	ClassDB::bind_method(D_METHOD("adjust_bcs"), &Image::adjust_bcs);

	ClassDB::bind_method(D_METHOD("load_png_from_buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(D_METHOD("load_jpg_from_buffer"), &Image::load_jpg_from_buffer);
	ClassDB::bind_method(D_METHOD("load_webp_from_buffer"), &Image::load_webp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_tga_from_buffer"), &Image::load_tga_from_buffer);
	ClassDB::bind_method(D_METHOD("load_bmp_from_buffer"), &Image::load_bmp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_ktx_from_buffer"), &Image::load_ktx_from_buffer);
	ClassDB::bind_method(D_METHOD("load_dds_from_buffer"), &Image::load_dds_from_buffer);
	ClassDB::bind_method(D_METHOD("load_exr_from_buffer"), &Image::load_exr_from_buffer);
	ClassDB::bind_method(D_METHOD("load_svg_from_buffer"), &Image::load_svg_from_buffer, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("load_svg_from_string"), &Image::load_svg_from_string, DEFVAL(1.0));

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	BIND_CONSTANT(MAX_WIDTH);
	BIND_CONSTANT(MAX_HEIGHT);

	BIND_ENUM_CONSTANT(FORMAT_L8);
	BIND_ENUM_CONSTANT(FORMAT_LA8);
	BIND_ENUM_CONSTANT(FORMAT_R8);
	BIND_ENUM_CONSTANT(FORMAT_RG8);
	BIND_ENUM_CONSTANT(FORMAT_RGB8);
	BIND_ENUM_CONSTANT(FORMAT_RGBA8);
	BIND_ENUM_CONSTANT(FORMAT_RGBA4444);
	BIND_ENUM_CONSTANT(FORMAT_RGB565);
	BIND_ENUM_CONSTANT(FORMAT_RF);
	BIND_ENUM_CONSTANT(FORMAT_RGF);
	BIND_ENUM_CONSTANT(FORMAT_RGBF);
	BIND_ENUM_CONSTANT(FORMAT_RGBAF);
	BIND_ENUM_CONSTANT(FORMAT_RH);
	BIND_ENUM_CONSTANT(FORMAT_RGH);
	BIND_ENUM_CONSTANT(FORMAT_RGBH);
	BIND_ENUM_CONSTANT(FORMAT_RGBAH);
	BIND_ENUM_CONSTANT(FORMAT_RGBE9995);
	BIND_ENUM_CONSTANT(FORMAT_DXT1);
	BIND_ENUM_CONSTANT(FORMAT_DXT3);
	BIND_ENUM_CONSTANT(FORMAT_DXT5);
	BIND_ENUM_CONSTANT(FORMAT_RGTC_R);
	BIND_ENUM_CONSTANT(FORMAT_RGTC_RG);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBA);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBF);
	BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBFU);
	BIND_ENUM_CONSTANT(FORMAT_ETC);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_R11);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_R11S);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11S);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGBA8);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8A1);
	BIND_ENUM_CONSTANT(FORMAT_ETC2_RA_AS_RG);
	BIND_ENUM_CONSTANT(FORMAT_DXT5_RA_AS_RG);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4_HDR);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8);
	BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8_HDR);
	BIND_ENUM_CONSTANT(FORMAT_R16);
	BIND_ENUM_CONSTANT(FORMAT_RG16);
	BIND_ENUM_CONSTANT(FORMAT_RGB16);
	BIND_ENUM_CONSTANT(FORMAT_RGBA16);
	BIND_ENUM_CONSTANT(FORMAT_R16I);
	BIND_ENUM_CONSTANT(FORMAT_RG16I);
	BIND_ENUM_CONSTANT(FORMAT_RGB16I);
	BIND_ENUM_CONSTANT(FORMAT_RGBA16I);
	BIND_ENUM_CONSTANT(FORMAT_MAX);

	BIND_ENUM_CONSTANT(INTERPOLATE_NEAREST);
	BIND_ENUM_CONSTANT(INTERPOLATE_BILINEAR);
	BIND_ENUM_CONSTANT(INTERPOLATE_CUBIC);
	BIND_ENUM_CONSTANT(INTERPOLATE_TRILINEAR);
	BIND_ENUM_CONSTANT(INTERPOLATE_LANCZOS);

	BIND_ENUM_CONSTANT(ALPHA_NONE);
	BIND_ENUM_CONSTANT(ALPHA_BIT);
	BIND_ENUM_CONSTANT(ALPHA_BLEND);

	BIND_ENUM_CONSTANT(COMPRESS_S3TC);
	BIND_ENUM_CONSTANT(COMPRESS_ETC);
	BIND_ENUM_CONSTANT(COMPRESS_ETC2);
	BIND_ENUM_CONSTANT(COMPRESS_BPTC);
	BIND_ENUM_CONSTANT(COMPRESS_ASTC);
	BIND_ENUM_CONSTANT(COMPRESS_MAX);

	BIND_ENUM_CONSTANT(USED_CHANNELS_L);
	BIND_ENUM_CONSTANT(USED_CHANNELS_LA);
	BIND_ENUM_CONSTANT(USED_CHANNELS_R);
	BIND_ENUM_CONSTANT(USED_CHANNELS_RG);
	BIND_ENUM_CONSTANT(USED_CHANNELS_RGB);
	BIND_ENUM_CONSTANT(USED_CHANNELS_RGBA);

	BIND_ENUM_CONSTANT(COMPRESS_SOURCE_GENERIC);
	BIND_ENUM_CONSTANT(COMPRESS_SOURCE_SRGB);
	BIND_ENUM_CONSTANT(COMPRESS_SOURCE_NORMAL);

	BIND_ENUM_CONSTANT(ASTC_FORMAT_4x4);
	BIND_ENUM_CONSTANT(ASTC_FORMAT_8x8);
}
