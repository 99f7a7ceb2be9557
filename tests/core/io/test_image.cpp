#include "core/io/image.h"

#include "core/object/class_db.h"
#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// Bytes of one 4x4 (or 8x8 for the ASTC 8x8 formats) block, per compressed format.
int compressed_block_bytes(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_DXT1:
		case Image::FORMAT_RGTC_R:
		case Image::FORMAT_ETC:
		case Image::FORMAT_ETC2_R11:
		case Image::FORMAT_ETC2_R11S:
		case Image::FORMAT_ETC2_RGB8:
		case Image::FORMAT_ETC2_RGB8A1:
			return 8;
		default:
			return 16;
	}
}

// An independent model of the level layout: whole blocks for compressed
// formats, pixels times pixel size otherwise; levels halve down to 1x1.
int64_t model_level_size(Image::Format p_format, int p_w, int p_h, int p_pixel_bytes) {
	if (!Image::is_format_compressed(p_format)) {
		return int64_t(p_w) * p_h * p_pixel_bytes;
	}
	const int edge = (p_format == Image::FORMAT_ASTC_8x8 || p_format == Image::FORMAT_ASTC_8x8_HDR) ? 8 : 4;
	const int64_t blocks = int64_t((p_w + edge - 1) / edge) * ((p_h + edge - 1) / edge);
	return blocks * compressed_block_bytes(p_format);
}

} // namespace

TEST(Image, FormatTableAndLevelLayoutOfEveryFormat) {
	struct Case {
		Image::Format format;
		const char *name;
		int pixel_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, "Lum8", 1 },
		{ Image::FORMAT_LA8, "LumAlpha8", 2 },
		{ Image::FORMAT_R8, "Red8", 1 },
		{ Image::FORMAT_RG8, "RedGreen", 2 },
		{ Image::FORMAT_RGB8, "RGB8", 3 },
		{ Image::FORMAT_RGBA8, "RGBA8", 4 },
		{ Image::FORMAT_RGBA4444, "RGBA4444", 2 },
		{ Image::FORMAT_RGB565, "RGBA5551", 2 },
		{ Image::FORMAT_RF, "RFloat", 4 },
		{ Image::FORMAT_RGF, "RGFloat", 8 },
		{ Image::FORMAT_RGBF, "RGBFloat", 12 },
		{ Image::FORMAT_RGBAF, "RGBAFloat", 16 },
		{ Image::FORMAT_RH, "RHalf", 2 },
		{ Image::FORMAT_RGH, "RGHalf", 4 },
		{ Image::FORMAT_RGBH, "RGBHalf", 6 },
		{ Image::FORMAT_RGBAH, "RGBAHalf", 8 },
		{ Image::FORMAT_RGBE9995, "RGBE9995", 4 },
		{ Image::FORMAT_DXT1, "DXT1 RGB8", 1 },
		{ Image::FORMAT_DXT3, "DXT3 RGBA8", 1 },
		{ Image::FORMAT_DXT5, "DXT5 RGBA8", 1 },
		{ Image::FORMAT_RGTC_R, "RGTC Red8", 1 },
		{ Image::FORMAT_RGTC_RG, "RGTC RedGreen8", 1 },
		{ Image::FORMAT_BPTC_RGBA, "BPTC_RGBA", 1 },
		{ Image::FORMAT_BPTC_RGBF, "BPTC_RGBF", 1 },
		{ Image::FORMAT_BPTC_RGBFU, "BPTC_RGBFU", 1 },
		{ Image::FORMAT_ETC, "ETC", 1 },
		{ Image::FORMAT_ETC2_R11, "ETC2_R11", 1 },
		{ Image::FORMAT_ETC2_R11S, "ETC2_R11S", 1 },
		{ Image::FORMAT_ETC2_RG11, "ETC2_RG11", 1 },
		{ Image::FORMAT_ETC2_RG11S, "ETC2_RG11S", 1 },
		{ Image::FORMAT_ETC2_RGB8, "ETC2_RGB8", 1 },
		{ Image::FORMAT_ETC2_RGBA8, "ETC2_RGBA8", 1 },
		{ Image::FORMAT_ETC2_RGB8A1, "ETC2_RGB8A1", 1 },
		{ Image::FORMAT_ETC2_RA_AS_RG, "ETC2_RA_AS_RG", 1 },
		{ Image::FORMAT_DXT5_RA_AS_RG, "FORMAT_DXT5_RA_AS_RG", 1 },
		{ Image::FORMAT_ASTC_4x4, "ASTC_4x4", 1 },
		{ Image::FORMAT_ASTC_4x4_HDR, "ASTC_4x4_HDR", 1 },
		{ Image::FORMAT_ASTC_8x8, "ASTC_8x8", 1 },
		{ Image::FORMAT_ASTC_8x8_HDR, "ASTC_8x8_HDR", 1 },
		{ Image::FORMAT_R16, "R16", 2 },
		{ Image::FORMAT_RG16, "RG16", 4 },
		{ Image::FORMAT_RGB16, "RGB16", 6 },
		{ Image::FORMAT_RGBA16, "RGBA16", 8 },
		{ Image::FORMAT_R16I, "R16Int", 2 },
		{ Image::FORMAT_RG16I, "RG16Int", 4 },
		{ Image::FORMAT_RGB16I, "RGB16Int", 6 },
		{ Image::FORMAT_RGBA16I, "RGBA16Int", 8 },
	};
	ASSERT_EQ(std::size(cases), size_t(Image::FORMAT_MAX));

	// Odd and even shapes, square and not, with chains through 1xN.
	const int shapes[][2] = { { 1, 1 }, { 2, 2 }, { 5, 3 }, { 16, 16 }, { 37, 10 }, { 1, 9 } };
	for (int i = 0; i < Image::FORMAT_MAX; i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(c.name);
		ASSERT_EQ(c.format, Image::Format(i));
		EXPECT_EQ(to_std(Image::get_format_name(c.format)), c.name);
		EXPECT_EQ(Image::format_pixel_bytes(c.format), c.pixel_bytes);
		EXPECT_EQ(Image::is_format_compressed(c.format), i >= Image::FORMAT_DXT1 && i <= Image::FORMAT_ASTC_8x8_HDR);
		const int edge = Image::is_format_compressed(c.format) ? ((c.format == Image::FORMAT_ASTC_8x8 || c.format == Image::FORMAT_ASTC_8x8_HDR) ? 8 : 4) : 1;
		EXPECT_EQ(Image::format_block_edge(c.format), edge);

		for (const auto &shape : shapes) {
			SCOPED_TRACE(testing::Message() << shape[0] << "x" << shape[1]);
			int64_t total = 0;
			std::vector<int64_t> offsets;
			std::vector<int64_t> sizes;
			std::vector<std::pair<int, int>> dims;
			int w = shape[0];
			int h = shape[1];
			while (true) {
				offsets.push_back(total);
				const int64_t level = model_level_size(c.format, w, h, c.pixel_bytes);
				sizes.push_back(level);
				dims.push_back(dims.empty() ? std::make_pair(w, h) : std::make_pair(MAX(w, edge), MAX(h, edge)));
				total += level;
				if (w == 1 && h == 1) {
					break;
				}
				w = MAX(1, w >> 1);
				h = MAX(1, h >> 1);
			}
			const int levels = int(offsets.size()) - 1;
			EXPECT_EQ(Image::compute_mipmap_count(shape[0], shape[1], c.format), levels);
			EXPECT_EQ(Image::compute_data_size(shape[0], shape[1], c.format, true), total);
			EXPECT_EQ(Image::compute_data_size(shape[0], shape[1], c.format, false), sizes[0]);

			Ref<Image> image = Image::create_empty(shape[0], shape[1], true, c.format);
			ASSERT_EQ(image->get_data_size(), total);
			ASSERT_EQ(image->get_mipmap_count(), levels);
			for (int level = 0; level <= levels; level++) {
				EXPECT_EQ(image->get_mipmap_offset(level), offsets[level]) << "level " << level;
				EXPECT_EQ(Image::compute_mipmap_offset(shape[0], shape[1], c.format, level), offsets[level]);
				int64_t ofs = -1;
				int64_t size = -1;
				int lw = -1;
				int lh = -1;
				image->get_level_offset_size_and_dimensions(level, ofs, size, lw, lh);
				EXPECT_EQ(ofs, offsets[level]);
				EXPECT_EQ(size, sizes[level]);
				// Compressed levels never report less than a block edge.
				EXPECT_EQ(std::make_pair(lw, lh), dims[level]) << "level " << level;
			}
			Ref<Image> plain = Image::create_empty(shape[0], shape[1], false, c.format);
			EXPECT_EQ(plain->get_data_size(), sizes[0]);
			EXPECT_EQ(plain->get_mipmap_count(), 0);
		}
	}
}

TEST(Image, ChainSizesOfTheTellingShapes) {
	EXPECT_EQ(Image::compute_mipmap_count(1, 1, Image::FORMAT_RGBA8), 0);
	EXPECT_EQ(Image::compute_data_size(1, 1, Image::FORMAT_RGBA8, true), 4);
	EXPECT_EQ(Image::compute_mipmap_count(4, 4, Image::FORMAT_L8), 2);

	int w = 0;
	int h = 0;
	EXPECT_EQ(Image::compute_mipmap_offset_and_size(5, 3, Image::FORMAT_L8, 1, w, h), 15);
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(2, 1));
	EXPECT_EQ(Image::compute_mipmap_offset_and_size(5, 3, Image::FORMAT_L8, 2, w, h), 17);
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(1, 1));
	EXPECT_EQ(Image::compute_mipmap_offset_and_size(5, 3, Image::FORMAT_L8, 0, w, h), 0);
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(5, 3));

	EXPECT_EQ(Image::compute_data_size(2, 2, Image::FORMAT_DXT1, false), 8);
	EXPECT_EQ(Image::compute_data_size(4, 4, Image::FORMAT_DXT1, true), 24);
	EXPECT_EQ(Image::compute_data_size(10, 6, Image::FORMAT_RGB8, false), 180);
	// Every ASTC block is 16 bytes, the 8x8 HDR one included.
	EXPECT_EQ(Image::compute_data_size(8, 8, Image::FORMAT_ASTC_8x8, false), 16);
	EXPECT_EQ(Image::compute_data_size(8, 8, Image::FORMAT_ASTC_8x8_HDR, false), 16);
	EXPECT_EQ(Image::compute_data_size(16, 8, Image::FORMAT_ASTC_8x8_HDR, true), 32 + 16 + 16 + 16 + 16);

	// A 16x16 DXT1 image reports its level 3 as 4x4.
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	int64_t ofs = 0;
	int64_t size = 0;
	dxt->get_level_offset_size_and_dimensions(3, ofs, size, w, h);
	EXPECT_EQ(std::make_tuple(ofs, size, w, h), std::make_tuple(int64_t(128 + 32 + 8), int64_t(8), 4, 4));
}

TEST(Image, LevelQueriesRefuseLevelsOutsideTheChain) {
	Ref<Image> image = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	EXPECT_EQ(image->get_mipmap_offset(0), 0);
	EXPECT_EQ(image->get_mipmap_offset(2), 80);
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(image->get_mipmap_offset(3), -1);
	EXPECT_EQ(image->get_mipmap_offset(-1), -1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_mipmap = 3 is out of bounds (get_mipmap_count() + 1 = 3).");
	EXPECT_EQ(capture.errors[0].function, "get_mipmap_offset");

	// The other level queries and the level extraction refuse them too.
	capture.clear();
	int64_t ofs = 7;
	int64_t size = 7;
	image->get_level_offset_and_size(5, ofs, size);
	EXPECT_EQ(std::make_pair(ofs, size), std::make_pair(int64_t(0), int64_t(0)));
	EXPECT_TRUE(image->image_from_level(3).is_null());
	EXPECT_TRUE(image->image_from_level(-1).is_null());
	EXPECT_EQ(capture.errors.size(), 3u);

	Ref<Image> plain = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	capture.clear();
	EXPECT_EQ(plain->get_mipmap_offset(1), -1);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(Image, ImageFromLevelCopiesOneLevel) {
	std::vector<uint8_t> bytes(16 + 4 + 1);
	for (size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = uint8_t(i);
	}
	Ref<Image> image = image_from_bytes(4, 4, true, Image::FORMAT_L8, bytes);
	Ref<Image> level = image->image_from_level(1);
	ASSERT_TRUE(level.is_valid());
	EXPECT_EQ(level->get_size(), Vector2i(2, 2));
	EXPECT_FALSE(level->has_mipmaps());
	EXPECT_EQ(level->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(image_bytes(level), (std::vector<uint8_t>{ 16, 17, 18, 19 }));
	level->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(image_bytes(image), bytes);
}

TEST(Image, CreationChecksAndMessages) {
	struct Case {
		int width;
		int height;
		int format;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 0, 99, "Condition \"p_width <= 0\" is true.", "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ -3, 4, 0, "Condition \"p_width <= 0\" is true.", "The Image width specified (-3 pixels) must be greater than 0 pixels." },
		{ 4, 0, 0, "Condition \"p_height <= 0\" is true.", "The Image height specified (0 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, 0, "Condition \"p_width > MAX_WIDTH\" is true.", "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, 0, "Condition \"p_height > MAX_HEIGHT\" is true.", "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 16777216, 17, 0, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		// The product is taken in full, not modulo 2 to the 32nd.
		{ 65536, 65536, 0, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, 47, "Index p_format = 47 is out of bounds (FORMAT_MAX = 47).", "The Image format specified (47) is out of range. See Image's Format enum." },
		{ 4, 4, -1, "Index p_format = -1 is out of bounds (FORMAT_MAX = 47).", "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		for (int form = 0; form < 2; form++) {
			Ref<Image> image = Image::create_from_data(2, 1, false, Image::FORMAT_R8, Vector<uint8_t>({ 5, 6 }));
			ErrorCapture capture;
			if (form == 0) {
				image->initialize_data(c.width, c.height, true, Image::Format(c.format));
			} else {
				image->set_data(c.width, c.height, false, Image::Format(c.format), Vector<uint8_t>({ 1, 2, 3 }));
			}
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].error, c.error);
			EXPECT_EQ(capture.errors[0].message, c.message);
			EXPECT_EQ(capture.errors[0].function, "initialize_data");
			// The old contents stay.
			EXPECT_EQ(image->get_size(), Vector2i(2, 1));
			EXPECT_EQ(image->get_format(), Image::FORMAT_R8);
			EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 5, 6 }));
		}
	}

	// The wrong byte count names the shape, the expected and the given size.
	const struct {
		int w, h;
		bool mipmaps;
		Image::Format format;
		int given;
		const char *message;
	} size_cases[] = {
		{ 4, 4, true, Image::FORMAT_RGBA8, 10, "Expected Image data size of 4x4x4 (RGBA8 with 2 mipmaps) = 84 bytes, got 10 bytes instead." },
		{ 2, 1, true, Image::FORMAT_L8, 2, "Expected Image data size of 2x1x1 (Lum8 with 1 mipmap) = 3 bytes, got 2 bytes instead." },
		{ 3, 3, false, Image::FORMAT_RGB8, 28, "Expected Image data size of 3x3x3 (RGB8 without mipmaps) = 27 bytes, got 28 bytes instead." },
	};
	for (const auto &c : size_cases) {
		Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_L8);
		Vector<uint8_t> bytes;
		bytes.resize(c.given);
		ErrorCapture capture;
		image->set_data(c.w, c.h, c.mipmaps, c.format, bytes);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(image->get_size(), Vector2i(1, 1));
		EXPECT_EQ(image->get_data_size(), 1);
	}
}

TEST(Image, CreationSharesOrZeroFillsTheBuffer) {
	Vector<uint8_t> bytes({ 1, 2, 3, 4 });
	Ref<Image> image = Image::create_from_data(2, 2, false, Image::FORMAT_L8, bytes);
	EXPECT_EQ(image->get_data().ptr(), bytes.ptr());
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_FALSE(image->has_mipmaps());

	// Writing detaches: the caller's buffer keeps its bytes.
	image->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(bytes[0], 1);
	EXPECT_EQ(image->get_data()[0], 255);

	Ref<Image> zeroed = Image::create_empty(3, 2, true, Image::FORMAT_RGB8);
	EXPECT_EQ(image_bytes(zeroed), std::vector<uint8_t>(18 + 3, 0));
	EXPECT_TRUE(zeroed->has_mipmaps());

	// A failed creation still returns an image: the empty one.
	ErrorCapture capture;
	Ref<Image> failed = Image::create_empty(0, 0, false, Image::FORMAT_RGBA8);
	ASSERT_TRUE(failed.is_valid());
	EXPECT_TRUE(failed->is_empty());
	EXPECT_EQ(failed->get_size(), Vector2i());
	EXPECT_EQ(capture.errors.size(), 1u);

	// The shaped constructors keep the requested mipmap flag when they fail.
	capture.clear();
	Image constructed(0, 5, true, Image::FORMAT_RGBA8);
	EXPECT_TRUE(constructed.is_empty());
	EXPECT_TRUE(constructed.has_mipmaps());
	EXPECT_EQ(constructed.get_mipmap_count(), 0);
	EXPECT_EQ(constructed.get_format(), Image::FORMAT_L8);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(Image, DictionaryForm) {
	Ref<Image> image = image_from_bytes(2, 1, true, Image::FORMAT_RGB565, { 1, 2, 3, 4, 5, 6 });
	const Dictionary d = image->_get_data();
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 5);
	const char *expected_keys[] = { "width", "height", "format", "mipmaps", "data" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(String(keys[i]), expected_keys[i]);
	}
	EXPECT_EQ(int(d["width"]), 2);
	EXPECT_EQ(int(d["height"]), 1);
	EXPECT_EQ(String(d["format"]), "RGBA5551");
	EXPECT_EQ(d["format"].get_type(), Variant::STRING);
	EXPECT_EQ(bool(d["mipmaps"]), true);
	const Vector<uint8_t> shared = d["data"];
	EXPECT_EQ(shared.ptr(), image->get_data().ptr());

	// Round trip, also through the stored property.
	Ref<Image> back;
	back.instantiate();
	back->set("data", d);
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGB565);
	EXPECT_EQ(back->get_size(), Vector2i(2, 1));
	EXPECT_TRUE(back->has_mipmaps());
	EXPECT_EQ(image_bytes(back), image_bytes(image));
	EXPECT_EQ(Dictionary(back->get("data")), d);

	struct Case {
		const char *format;
		bool valid;
		Image::Format expected;
	};
	const Case names[] = {
		{ "RGBA8", true, Image::FORMAT_RGBA8 },
		{ "RGBA5551", true, Image::FORMAT_RGB565 },
		{ "FORMAT_DXT5_RA_AS_RG", true, Image::FORMAT_DXT5_RA_AS_RG },
		{ "RGB565", false, Image::FORMAT_MAX },
		{ "rgba8", false, Image::FORMAT_MAX },
		{ "", false, Image::FORMAT_MAX },
	};
	for (const Case &c : names) {
		SCOPED_TRACE(c.format);
		Ref<Image> target = Image::create_empty(1, 1, false, Image::FORMAT_R8);
		Dictionary data;
		data["width"] = 4;
		data["height"] = 4;
		data["format"] = c.format;
		data["mipmaps"] = false;
		Vector<uint8_t> bytes;
		bytes.resize(Image::compute_data_size(4, 4, c.valid ? c.expected : Image::FORMAT_L8, false));
		data["data"] = bytes;
		ErrorCapture capture;
		target->_set_data(data);
		if (c.valid) {
			EXPECT_TRUE(capture.errors.empty());
			EXPECT_EQ(target->get_format(), c.expected);
		} else {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].error, "Condition \"ddformat == FORMAT_MAX\" is true.");
			EXPECT_EQ(target->get_format(), Image::FORMAT_R8);
		}
	}

	// A missing key is named; the first missing one wins.
	const char *key_names[] = { "width", "height", "format", "mipmaps", "data" };
	for (int missing = 0; missing < 5; missing++) {
		Dictionary partial = d.duplicate();
		partial.erase(key_names[missing]);
		Ref<Image> target = Image::create_empty(1, 1, false, Image::FORMAT_R8);
		ErrorCapture capture;
		target->_set_data(partial);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"!p_data.has(\"" + std::string(key_names[missing]) + "\")\" is true.");
		EXPECT_EQ(target->get_format(), Image::FORMAT_R8);
	}

	// The empty image's form does not read back.
	Ref<Image> empty;
	empty.instantiate();
	const Dictionary empty_form = empty->_get_data();
	EXPECT_EQ(String(empty_form["format"]), "Lum8");
	EXPECT_EQ(PackedByteArray(empty_form["data"]).size(), 0);
	ErrorCapture capture;
	empty->_set_data(empty_form);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_width <= 0\" is true.");
	EXPECT_TRUE(empty->is_empty());
}

TEST(Image, CopyAndDuplicateShareTheBufferUntilWritten) {
	Ref<Image> source = image_from_bytes(2, 1, false, Image::FORMAT_RG8, { 10, 20, 30, 40 });
	source->set_name("named");

	Ref<Image> copy;
	copy.instantiate();
	copy->copy_internals_from(source);
	EXPECT_EQ(copy->get_data().ptr(), source->get_data().ptr());
	EXPECT_EQ(copy->get_format(), Image::FORMAT_RG8);
	copy->set_pixel(1, 0, Color(0, 0, 0));
	EXPECT_EQ(image_bytes(source), (std::vector<uint8_t>{ 10, 20, 30, 40 }));
	EXPECT_EQ(image_bytes(copy), (std::vector<uint8_t>{ 10, 20, 0, 0 }));

	ErrorCapture capture;
	copy->copy_internals_from(Ref<Image>());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_image.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Cannot copy image internals: invalid Image object.");
	EXPECT_EQ(image_bytes(copy), (std::vector<uint8_t>{ 10, 20, 0, 0 }));

	for (bool deep : { false, true }) {
		Ref<Image> dup = source->duplicate(deep);
		ASSERT_TRUE(dup.is_valid());
		EXPECT_EQ(dup->get_data().ptr(), source->get_data().ptr());
		EXPECT_EQ(dup->get_size(), Vector2i(2, 1));
		EXPECT_EQ(dup->get_name(), "");
		dup->fill(Color(1, 1, 1));
		EXPECT_EQ(image_bytes(source), (std::vector<uint8_t>{ 10, 20, 30, 40 }));
	}
}

TEST(Image, ThreeDimensionalSliceChecks) {
	auto slice = [](int p_size, Image::Format p_format = Image::FORMAT_RGBA8, bool p_mipmaps = false) {
		return Image::create_empty(p_size, p_size, p_mipmaps, p_format);
	};
	auto chain = [&](std::initializer_list<Ref<Image>> p_list) {
		Vector<Ref<Image>> v;
		for (const Ref<Image> &i : p_list) {
			v.push_back(i);
		}
		return v;
	};
	const Ref<Image> s4 = slice(4);
	const Ref<Image> s2 = slice(2);
	const Ref<Image> s1 = slice(1);
	struct Case {
		int depth;
		bool mipmaps;
		Vector<Ref<Image>> images;
		Image::Image3DSliceCheck expected;
	};
	const Case cases[] = {
		{ 4, true, chain({ s4, s4, s4, s4, s2, s2, s1 }), Image::SLICES_OK },
		{ 4, true, chain({ s4, s4, s4, s4, s2, s2, s1, s1 }), Image::SLICES_EXTRA_IMAGES },
		{ 4, true, chain({ s4, s4, s4, s4, s2, s2 }), Image::SLICES_MISSING_IMAGES },
		{ 2, false, chain({ s4, Ref<Image>() }), Image::SLICES_EMPTY_IMAGE },
		{ 2, false, chain({ s4, Image::create_empty(4, 4, false, Image::FORMAT_RGB8) }), Image::SLICES_FORMAT_MISMATCH },
		{ 2, false, chain({ s4, s2 }), Image::SLICES_SIZE_MISMATCH },
		{ 1, false, chain({ slice(4, Image::FORMAT_RGBA8, true) }), Image::SLICES_HAVE_MIPMAPS },
		{ 0, false, chain({}), Image::SLICES_OK },
		{ 0, false, chain({ s4 }), Image::SLICES_EXTRA_IMAGES },
		{ 0, true, chain({ s2, s1 }), Image::SLICES_OK },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, c.depth, c.mipmaps, c.images), c.expected) << c.depth << " " << c.images.size();
	}

	// A negative depth is refused before any slice is looked at.
	ErrorCapture capture;
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, -2, true, chain({ s4 })), Image::SLICES_SIZE_MISMATCH);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth < 0\" is true. Returning: SLICES_SIZE_MISMATCH");

	const char *texts[] = { "Ok", "Empty Image found", "Missing Images", "Too many Images", "Image size mismatch", "Image format mismatch", "Image has included mipmaps", "" };
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(to_std(Image::get_3d_slice_check_text(Image::Image3DSliceCheck(i))), texts[i]);
	}
}

TEST(Image, FormatQueriesOutsideTheEnumeration) {
	ErrorCapture capture;
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_MAX), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Index p_format = 47 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(Image::format_pixel_bytes(Image::Format(-1)), 0);
	EXPECT_EQ(Image::format_size_shift(Image::Format(99)), 0);
	EXPECT_EQ(Image::format_block_edge(Image::Format(99)), 1);
}

TEST(Image, RegisteredUnderResource) {
	ClassDB::register_class<Image>();
	EXPECT_TRUE(ClassDB::class_exists("Image"));
	EXPECT_EQ(ClassDB::get_parent_class("Image"), "Resource");
	Object *created = ClassDB::instantiate("Image");
	ASSERT_NE(created, nullptr);
	Ref<Image> image(Object::cast_to<Image>(created));
	ASSERT_TRUE(image.is_valid());
	EXPECT_TRUE(image->is_empty());
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_TRUE(image->is_class("Resource"));
}
