#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

TEST(ImageBind, MethodsInRegistrationOrder) {
	ClassDB::register_class<Image>();
	const char *methods[] = {
		"get_width", "get_height", "get_size", "has_mipmaps", "get_format", "get_data", "get_data_size", "convert", "get_mipmap_count", "get_mipmap_offset",
		"resize_to_po2", "resize", "shrink_x2", "crop", "flip_x", "flip_y", "generate_mipmaps", "clear_mipmaps",
		"create", "create_empty", "create_from_data", "set_data", "is_empty",
		"load", "load_from_file", "save_png", "save_png_to_buffer", "save_jpg", "save_jpg_to_buffer", "save_exr", "save_exr_to_buffer", "save_dds", "save_dds_to_buffer", "save_webp", "save_webp_to_buffer",
		"detect_alpha", "is_invisible", "detect_used_channels", "compress", "compress_from_channels", "decompress", "is_compressed",
		"rotate_90", "rotate_180", "fix_alpha_edges", "premultiply_alpha", "srgb_to_linear", "linear_to_srgb", "normal_map_to_xy", "rgbe_to_srgb", "bump_map_to_normal_map", "compute_image_metrics",
		"blit_rect", "blit_rect_mask", "blend_rect", "blend_rect_mask", "fill", "fill_rect", "get_used_rect", "get_region", "copy_from",
		"_set_data", "_get_data", "get_pixelv", "get_pixel", "set_pixelv", "set_pixel", "adjust_bcs",
		"load_png_from_buffer", "load_jpg_from_buffer", "load_webp_from_buffer", "load_tga_from_buffer", "load_bmp_from_buffer", "load_ktx_from_buffer", "load_dds_from_buffer", "load_exr_from_buffer", "load_svg_from_buffer", "load_svg_from_string",
	};
	ASSERT_EQ(std::size(methods), 78u);
	List<MethodInfo> list;
	ClassDB::get_method_list("Image", &list, true);
	std::vector<std::string> bound;
	for (const MethodInfo &info : list) {
		bound.push_back(to_std(info.name));
	}
	EXPECT_EQ(bound, std::vector<std::string>(std::begin(methods), std::end(methods)));

	struct Kind {
		const char *name;
		bool is_const;
		bool is_static;
		int defaults;
	};
	const Kind kinds[] = {
		{ "get_width", true, false, 0 },
		{ "convert", false, false, 0 },
		{ "resize_to_po2", false, false, 2 },
		{ "resize", false, false, 1 },
		{ "create", false, true, 0 },
		{ "create_from_data", false, true, 0 },
		{ "load_from_file", false, true, 0 },
		{ "save_png", true, false, 0 },
		{ "save_webp", true, false, 2 },
		{ "detect_used_channels", true, false, 1 },
		{ "compress", false, false, 2 },
		{ "compress_from_channels", false, false, 1 },
		{ "compute_image_metrics", false, false, 0 },
		{ "get_region", true, false, 0 },
		{ "_get_data", true, false, 0 },
		{ "load_svg_from_string", false, false, 1 },
	};
	for (const Kind &k : kinds) {
		MethodBind *mb = ClassDB::get_method("Image", k.name);
		ASSERT_NE(mb, nullptr) << k.name;
		EXPECT_EQ(mb->is_const(), k.is_const) << k.name;
		EXPECT_EQ(mb->is_static(), k.is_static) << k.name;
		EXPECT_EQ(mb->get_default_argument_count(), k.defaults) << k.name;
	}
}

TEST(ImageBind, CallsWithDefaults) {
	ClassDB::register_class<Image>();
	// Static creation without an instance; create and create_empty agree.
	Ref<Image> created(Object::cast_to<Image>(call_bound("Image", nullptr, "create", { 3, 2, false, Image::FORMAT_RGBA8 }).operator Object *()));
	Ref<Image> empty(Object::cast_to<Image>(call_bound("Image", nullptr, "create_empty", { 3, 2, false, Image::FORMAT_RGBA8 }).operator Object *()));
	ASSERT_TRUE(created.is_valid());
	EXPECT_EQ(created->get_size(), Vector2i(3, 2));
	EXPECT_EQ(image_bytes(created), image_bytes(empty));

	// resize with width and height alone is bilinear.
	Ref<Image> row = image_from_bytes(2, 1, false, Image::FORMAT_L8, { 0, 255 });
	call_bound("Image", row.ptr(), "resize", { 4, 1 });
	EXPECT_EQ(image_bytes(row), (std::vector<uint8_t>{ 0, 63, 191, 255 }));
	Ref<Image> odd = Image::create_empty(100, 30, false, Image::FORMAT_L8);
	call_bound("Image", odd.ptr(), "resize_to_po2");
	EXPECT_EQ(odd->get_size(), Vector2i(128, 32));

	EXPECT_EQ(int(call_bound("Image", row.ptr(), "get_pixel", { 1, 0 }).operator Color().get_r8()), 63);
	call_bound("Image", row.ptr(), "set_pixelv", { Vector2i(0, 0), Color(1, 1, 1) });
	EXPECT_EQ(row->get_data()[0], 255);
	EXPECT_EQ(int(call_bound("Image", row.ptr(), "generate_mipmaps")), int(OK));
	EXPECT_TRUE(row->has_mipmaps());

	// The stored property is the dictionary form, kept out of the editor.
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Image", &properties, true);
	bool found = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == "data") {
			found = true;
			EXPECT_EQ(info.type, Variant::DICTIONARY);
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
		}
	}
	EXPECT_TRUE(found);
}

TEST(ImageBind, Constants) {
	ClassDB::register_class<Image>();
	struct Case {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Case cases[] = {
		{ "MAX_WIDTH", 16777216, "" },
		{ "MAX_HEIGHT", 16777216, "" },
		{ "FORMAT_L8", 0, "Format" },
		{ "FORMAT_RGBE9995", 16, "Format" },
		{ "FORMAT_DXT1", 17, "Format" },
		{ "FORMAT_ASTC_8x8_HDR", 38, "Format" },
		{ "FORMAT_R16", 39, "Format" },
		{ "FORMAT_RGBA16I", 46, "Format" },
		{ "FORMAT_MAX", 47, "Format" },
		{ "INTERPOLATE_LANCZOS", 4, "Interpolation" },
		{ "ALPHA_BLEND", 2, "AlphaMode" },
		{ "COMPRESS_MAX", 5, "CompressMode" },
		{ "USED_CHANNELS_RGBA", 5, "UsedChannels" },
		{ "COMPRESS_SOURCE_NORMAL", 2, "CompressSource" },
		{ "ASTC_FORMAT_8x8", 1, "ASTCFormat" },
	};
	for (const Case &c : cases) {
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Image", c.name, &valid), c.value) << c.name;
		EXPECT_TRUE(valid) << c.name;
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("Image", c.name, true)), c.enumeration) << c.name;
	}
}
