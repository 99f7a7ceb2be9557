#pragma once

// A raster in main memory: one of 47 pixel formats, a size, and one
// copy-on-write byte buffer holding level 0 followed, when `mipmaps` is set,
// by the whole mipmap chain down to 1x1, with no gaps and no padding.
//
// No locks: one image is used by one thread at a time. Every writer makes the
// buffer private first, so holders of a shared copy never see a change.
//
// Definitions are split by area: image.cpp (formats, sizes, creation, levels),
// image_pixel.cpp (per-pixel codec, fill, alpha queries), image_convert.cpp
// (format conversion and colour-space helpers), image_resize.cpp (scalers),
// image_mipmaps.cpp (mipmap chain and shrinking), image_region.cpp (crops,
// rotations, flips, blits and blends), image_color.cpp (colour filters and
// metrics), image_compress.cpp (compression hooks, used channels) and
// image_codecs.cpp (saving and loading through the format modules).

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/variant/dictionary.h"

class Image : public Resource {
	OVCLASS(Image, Resource);

public:
	static constexpr int MAX_WIDTH = (1 << 24);
	static constexpr int MAX_HEIGHT = (1 << 24);
	static constexpr int MAX_PIXELS = 268435456;

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_R16,
		FORMAT_RG16,
		FORMAT_RGB16,
		FORMAT_RGBA16,
		FORMAT_R16I,
		FORMAT_RG16I,
		FORMAT_RGB16I,
		FORMAT_RGBA16I,
		FORMAT_MAX
	};

	enum Interpolation : int32_t {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum AlphaMode : int32_t {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND
	};

	enum CompressMode : int32_t {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum CompressSource : int32_t {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
	};

	enum UsedChannels : int32_t {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum ASTCFormat : int32_t {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	enum Image3DSliceCheck : int32_t {
		SLICES_OK,
		SLICES_EMPTY_IMAGE,
		SLICES_MISSING_IMAGES,
		SLICES_EXTRA_IMAGES,
		SLICES_SIZE_MISMATCH,
		SLICES_FORMAT_MISMATCH,
		SLICES_HAVE_MIPMAPS,
	};

	/* Codec hooks, set by the format modules while they initialise. */

	typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int p_size);
	typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);
	typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_image);
	typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_image);
	typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_image, float p_quality);
	typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_image, float p_quality);
	typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_image, bool p_lossy, float p_quality);
	typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_image, bool p_lossy, float p_quality);
	typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_image, bool p_grayscale);
	typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_image, bool p_grayscale);
	typedef Error (*SaveDDSFunc)(const String &p_path, const Ref<Image> &p_image);
	typedef Vector<uint8_t> (*SaveDDSBufferFunc)(const Ref<Image> &p_image);

	static ImageMemLoadFunc _png_mem_loader_func;
	static ImageMemLoadFunc _png_mem_unpacker_func;
	static ImageMemLoadFunc _jpg_mem_loader_func;
	static ImageMemLoadFunc _webp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _dds_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ImageMemLoadFunc _exr_mem_loader_func;
	static ScalableImageMemLoadFunc _svg_scalable_mem_loader_func;

	static SavePNGFunc save_png_func;
	static SavePNGBufferFunc save_png_buffer_func;
	static SaveJPGFunc save_jpg_func;
	static SaveJPGBufferFunc save_jpg_buffer_func;
	static SaveWebPFunc save_webp_func;
	static SaveWebPBufferFunc save_webp_buffer_func;
	static SaveEXRFunc save_exr_func;
	static SaveEXRBufferFunc save_exr_buffer_func;
	static SaveDDSFunc save_dds_func;
	static SaveDDSBufferFunc save_dds_buffer_func;

	// Portable compressed payloads of the texture resources.
	static Vector<uint8_t> (*png_packer)(const Ref<Image> &p_image);
	static Ref<Image> (*png_unpacker)(const Vector<uint8_t> &p_buffer);
	static Vector<uint8_t> (*webp_lossy_packer)(const Ref<Image> &p_image, float p_quality);
	static Vector<uint8_t> (*webp_lossless_packer)(const Ref<Image> &p_image);
	static Ref<Image> (*webp_unpacker)(const Vector<uint8_t> &p_buffer);
	static Ref<Image> (*basis_universal_unpacker)(const Vector<uint8_t> &p_buffer);
	static Ref<Image> (*basis_universal_unpacker_ptr)(const uint8_t *p_data, int p_size);

	/* Compression hooks: block codecs work on the image in place. */

	static void (*_image_compress_bc_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_bptc_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_etc1_func)(Image *p_image);
	static void (*_image_compress_etc2_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_compress_astc_func)(Image *p_image, ASTCFormat p_format);
	static Error (*_image_compress_bptc_gpu_func)(Image *p_image, UsedChannels p_channels);
	static Error (*_image_compress_bc_gpu_func)(Image *p_image, UsedChannels p_channels);
	static void (*_image_decompress_bc_func)(Image *p_image);
	static void (*_image_decompress_bptc_func)(Image *p_image);
	static void (*_image_decompress_etc1_func)(Image *p_image);
	static void (*_image_decompress_etc2_func)(Image *p_image);
	static void (*_image_decompress_astc_func)(Image *p_image);

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	// Installs a shape and a buffer without checks; the caller guarantees
	// that the buffer holds exactly that shape.
	void _set_contents(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Takes the other image's shape and buffer (shared).
	void _take_from(Image &p_other);

	// The wide-output size of the chain (the sum of p_mipmaps + 1 levels, or of
	// the full chain when p_mipmaps < 0); r_mipmaps gets the level count and
	// r_mm_width/r_mm_height, when given, the size of the level after the last.
	static int64_t _compute_size_and_levels(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1, int *r_mm_width = nullptr, int *r_mm_height = nullptr);
	// The size of one level of w x h pixels, rounded up to whole blocks.
	static int64_t _level_size(int p_width, int p_height, Format p_format);

	// Offset of level p_mipmap and the dimensions reached there, as the level
	// queries count them (never below the format's block edge). No checks.
	void _level_offset_and_dimensions(int p_mipmap, int64_t &r_offset, int &r_width, int &r_height) const;

	// The pixel codec of one format, without reports: false for a format that
	// has no per-pixel form (the compressed ones).
	static Color _decode_color_switch(Format p_format, const uint8_t *p_ptr, uint32_t p_ofs);
	static bool _decode_color(Format p_format, const uint8_t *p_ptr, uint32_t p_ofs, Color &r_color);
	static bool _encode_color(Format p_format, uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);

	// The blend of blend_rect and blend_rect_mask, after their checks.
	void _blend_rect(const Image &p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);

	// Decodes p_array with p_loader and takes the result.
	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);

	// Converts one level of p_count pixels of this image's format into p_dst in p_dst_format.
	void _convert_pixels(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_count, Format p_dst_format) const;

protected:
	static void _bind_methods();

public:
	/* Queries. */

	int get_width() const { return width; }
	int get_height() const { return height; }
	Vector2i get_size() const { return Vector2i(width, height); }
	Format get_format() const { return format; }
	bool has_mipmaps() const { return mipmaps; }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	int get_mipmap_count() const;
	// -1 with an index error outside 0 to get_mipmap_count().
	int64_t get_mipmap_offset(int p_mipmap) const;
	// Offset and size of a level; an invalid level is reported and gives 0 and 0.
	void get_level_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	// The same with the level's dimensions; an invalid level gives all zeros.
	void get_level_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const;
	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }

	/* Static format queries. */

	static String get_format_name(Format p_format);
	static int format_pixel_bytes(Format p_format);
	static int format_size_shift(Format p_format);
	static int format_block_edge(Format p_format);
	static void format_min_level_edge(Format p_format, int &r_w, int &r_h);
	static bool is_format_compressed(Format p_format) { return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR; }
	static int compute_mipmap_count(int p_width, int p_height, Format p_format);

	/* Static shape-based size queries. */

	static int64_t compute_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps);
	static int64_t compute_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t compute_mipmap_offset_and_size(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height);

	/* Creation and replacement. */

	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void copy_internals_from(const Ref<Image> &p_image);
	void _set_data(const Dictionary &p_data);
	Dictionary _get_data() const;
	Ref<Image> image_from_level(int p_mipmap) const;

	Ref<Resource> _duplicate(const DuplicationParams &p_params) const override;

	/* 3D image sets. */

	static Image3DSliceCheck check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_slice_check_text(Image3DSliceCheck p_check);

	/* Pixel access. */

	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	bool is_invisible() const;
	AlphaMode detect_alpha() const;

	/* Conversion and colour spaces. */

	void convert(Format p_new_format);
	void srgb_to_linear();
	void linear_to_srgb();
	void normal_map_to_xy();
	Ref<Image> rgbe_to_srgb();
	void convert_ra_rgba8_to_rg();

	/* Resizing. */

	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);

	/* Regions, orientation and blending. */

	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void crop(int p_width, int p_height) { crop_from_point(0, 0, p_width, p_height); }
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	Rect2i get_used_rect() const;
	Ref<Image> get_region(const Rect2i &p_region) const;
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);

	/* Colour processing and metrics. */

	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void fix_alpha_edges();
	void premultiply_alpha();
	void bump_map_to_normal_map(float p_bump_scale = 1.0);
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

	/* Mipmaps. */

	Error generate_mipmaps(bool p_renormalize = false);
	void clear_mipmaps();
	void shrink_x2();

	/* Compression. */

	Error decompress();
	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	static bool has_decompressor(const String &p_family);
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;

	/* Saving and loading through the format modules. */

	Error save_png(const String &p_path) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75) const;
	Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Error save_dds(const String &p_path) const;
	Vector<uint8_t> save_dds_to_buffer() const;

	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);

	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);

	Image() {}
	// Decodes PNG, JPEG or WebP bytes through the memory loaders that are set.
	Image(const uint8_t *p_data, int p_length);
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	~Image() override {}
};

VARIANT_ENUM_CAST(Image::Format)
VARIANT_ENUM_CAST(Image::Interpolation)
VARIANT_ENUM_CAST(Image::AlphaMode)
VARIANT_ENUM_CAST(Image::Image3DSliceCheck)
VARIANT_ENUM_CAST(Image::CompressMode)
VARIANT_ENUM_CAST(Image::CompressSource)
VARIANT_ENUM_CAST(Image::UsedChannels)
VARIANT_ENUM_CAST(Image::ASTCFormat)
