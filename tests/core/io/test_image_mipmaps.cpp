#include "core/io/image.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const Image::Format mipmap_formats[] = {
	Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8,
	Image::FORMAT_RGBA4444, Image::FORMAT_RGB565, Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF,
	Image::FORMAT_RH, Image::FORMAT_RGH, Image::FORMAT_RGBH, Image::FORMAT_RGBAH, Image::FORMAT_RGBE9995,
	Image::FORMAT_R16, Image::FORMAT_RG16, Image::FORMAT_RGB16, Image::FORMAT_RGBA16,
	Image::FORMAT_R16I, Image::FORMAT_RG16I, Image::FORMAT_RGB16I, Image::FORMAT_RGBA16I
};

// The next level of an 8-bit level by the 2x2 box rule, written plainly.
std::vector<uint8_t> reference_reduce_bytes(const std::vector<uint8_t> &p_src, int p_w, int p_h, int p_cc) {
	const int dw = MAX(p_w / 2, 1);
	const int dh = MAX(p_h / 2, 1);
	std::vector<uint8_t> out(dw * dh * p_cc);
	for (int y = 0; y < dh; y++) {
		for (int x = 0; x < dw; x++) {
			const int x0 = MIN(2 * x, p_w - 1);
			const int x1 = MIN(2 * x + 1, p_w - 1);
			const int y0 = MIN(2 * y, p_h - 1);
			const int y1 = MIN(2 * y + 1, p_h - 1);
			for (int c = 0; c < p_cc; c++) {
				const int sum = p_src[(y0 * p_w + x0) * p_cc + c] + p_src[(y0 * p_w + x1) * p_cc + c] + p_src[(y1 * p_w + x0) * p_cc + c] + p_src[(y1 * p_w + x1) * p_cc + c];
				out[(y * dw + x) * p_cc + c] = uint8_t((sum + 2) / 4);
			}
		}
	}
	return out;
}

} // namespace

TEST(ImageMipmaps, ChainOfEveryUncompressedFormat) {
	for (Image::Format format : mipmap_formats) {
		SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
		// A constant colour survives every level; its fields round-trip exactly
		// in every format (the 5-bit fields at 0 and 31).
		Ref<Image> image = Image::create_empty(6, 3, false, format);
		image->fill(Color(1, 0.5, 1, 1));
		const std::vector<uint8_t> base = image_bytes(image);
		const std::vector<uint8_t> pixel(base.begin(), base.begin() + Image::format_pixel_bytes(format));
		ASSERT_EQ(image->generate_mipmaps(), OK);
		EXPECT_TRUE(image->has_mipmaps());
		EXPECT_EQ(image->get_mipmap_count(), 2);
		ASSERT_EQ(image->get_data_size(), Image::compute_data_size(6, 3, format, true));
		const std::vector<uint8_t> bytes = image_bytes(image);
		const size_t size = pixel.size();
		for (size_t i = 0; i < bytes.size(); i += size) {
			ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + i + size), pixel) << "pixel " << i / size;
		}
	}
}

TEST(ImageMipmaps, BoxFilterMatchesAPlainReference) {
	struct Case {
		int w;
		int h;
		Image::Format format;
		int cc;
	};
	const Case cases[] = { { 7, 5, Image::FORMAT_RGBA8, 4 }, { 1, 9, Image::FORMAT_L8, 1 }, { 16, 2, Image::FORMAT_RG8, 2 }, { 5, 3, Image::FORMAT_RGB8, 3 } };
	std::mt19937 rng(7);
	for (const Case &c : cases) {
		std::vector<uint8_t> level(c.w * c.h * c.cc);
		for (uint8_t &b : level) {
			b = uint8_t(rng());
		}
		Ref<Image> image = image_from_bytes(c.w, c.h, false, c.format, level);
		ASSERT_EQ(image->generate_mipmaps(), OK);
		std::vector<uint8_t> expected = level;
		int w = c.w;
		int h = c.h;
		while (w > 1 || h > 1) {
			level = reference_reduce_bytes(level, w, h, c.cc);
			expected.insert(expected.end(), level.begin(), level.end());
			w = MAX(w / 2, 1);
			h = MAX(h / 2, 1);
		}
		EXPECT_EQ(image_bytes(image), expected) << c.w << "x" << c.h;
	}
}

TEST(ImageMipmaps, KnownLevels) {
	// Rounded mean, halves up: 0, 0, 0, 2 gives 1; 0, 0, 0, 1 gives 0.
	Ref<Image> l8 = image_from_bytes(4, 4, false, Image::FORMAT_L8, { 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 });
	l8->generate_mipmaps();
	EXPECT_EQ(image_bytes(l8), (std::vector<uint8_t>{ 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 }));

	// 5x3: level 1 ignores column 4 and row 2; level 2 averages level 1.
	Ref<Image> odd = image_from_bytes(5, 3, false, Image::FORMAT_L8, { 10, 20, 30, 40, 250, 10, 20, 30, 40, 250, 250, 250, 250, 250, 250 });
	odd->generate_mipmaps();
	const std::vector<uint8_t> odd_bytes = image_bytes(odd);
	EXPECT_EQ(std::vector<uint8_t>(odd_bytes.begin() + 15, odd_bytes.end()), (std::vector<uint8_t>{ 15, 35, 25 }));

	// 1x4: each level-1 pixel averages a vertical pair, each counted twice.
	Ref<Image> column = image_from_bytes(1, 4, false, Image::FORMAT_L8, { 0, 3, 100, 200 });
	column->generate_mipmaps();
	EXPECT_EQ(image_bytes(column), (std::vector<uint8_t>{ 0, 3, 100, 200, 2, 150, 76 }));

	// Alpha is averaged, never renormalised.
	Ref<Image> rgba = image_from_bytes(2, 1, false, Image::FORMAT_RGBA8, { 255, 128, 128, 0, 0, 128, 128, 255 });
	rgba->generate_mipmaps(true);
	EXPECT_EQ(image_bytes(rgba), (std::vector<uint8_t>{ 255, 128, 128, 0, 0, 128, 128, 255, 201, 201, 201, 128 }));

	struct Case {
		Image::Format format;
		std::vector<uint8_t> level0;
		bool renormalize;
		std::vector<uint8_t> level1;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGB8, { 255, 128, 128, 0, 128, 128 }, true, { 201, 201, 201 } },
		{ Image::FORMAT_RGB8, { 255, 128, 128, 0, 128, 128 }, false, { 128, 128, 128 } },
		{ Image::FORMAT_RGB8, { 255, 128, 128, 255, 128, 128 }, true, { 255, 128, 128 } },
		{ Image::FORMAT_RGB8, { 128, 128, 255, 128, 128, 255 }, true, { 128, 128, 255 } },
		{ Image::FORMAT_RGBA16, bytes_of(std::vector<uint16_t>{ 65535, 32768, 32768, 10, 65535, 32768, 32768, 20 }), true, bytes_of(std::vector<uint16_t>{ 65535, 32768, 32768, 15 }) },
		// A zero vector renormalises to the middle.
		{ Image::FORMAT_RGBF, bytes_of(std::vector<float>{ 0, 0.5f, 1, 1, 0.5f, 0 }), true, bytes_of(std::vector<float>{ 0.5f, 0.5f, 0.5f }) },
		{ Image::FORMAT_RGBF, bytes_of(std::vector<float>{ 1, 0.5f, 0.5f, 1, 0.5f, 0.5f }), true, bytes_of(std::vector<float>{ 1, 0.5f, 0.5f }) },
		// Half floats: decoded, averaged in float, truncated back.
		{ Image::FORMAT_RH, bytes_of(std::vector<uint16_t>{ 0x3C00, 0x3C01 }), false, bytes_of(std::vector<uint16_t>{ 0x3C00 }) },
		{ Image::FORMAT_RGBAH, bytes_of(std::vector<uint16_t>{ 0x3C00, 0x3800, 0x3800, 0x3C00, 0x3C00, 0x3800, 0x3800, 0 }), true, bytes_of(std::vector<uint16_t>{ 0x3C00, 0x3800, 0x3800, 0x3800 }) },
		// Packed words are decoded, averaged and encoded again (truncating).
		{ Image::FORMAT_RGBA4444, bytes_of(std::vector<uint16_t>{ 0xF00F, 0x00F0 }), false, bytes_of(std::vector<uint16_t>{ 0x7077 }) },
		{ Image::FORMAT_RGB565, bytes_of(std::vector<uint16_t>{ 0xF800, 0x001F }), false, bytes_of(std::vector<uint16_t>{ 0x780F }) },
	};
	for (const Case &c : cases) {
		Ref<Image> image = image_from_bytes(2, 1, false, c.format, c.level0);
		ASSERT_EQ(image->generate_mipmaps(c.renormalize), OK);
		const std::vector<uint8_t> bytes = image_bytes(image);
		EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + c.level0.size(), bytes.end()), c.level1) << Image::get_format_name(c.format).utf8().get_data() << " " << c.renormalize;
	}

	// The flag does not change formats that cannot be renormalised.
	Ref<Image> rgbe = Image::create_empty(2, 2, false, Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(1, 0.5, 0.25));
	rgbe->set_pixel(1, 1, Color(3, 0.5, 0.25));
	for (Image::Format format : { Image::FORMAT_RG8, Image::FORMAT_RGBA4444, Image::FORMAT_RGBE9995 }) {
		Ref<Image> plain = Image::create_empty(2, 2, false, format);
		if (format == Image::FORMAT_RGBE9995) {
			plain = rgbe->duplicate();
		} else {
			plain->set_pixel(0, 0, Color(1, 0.2, 0.7, 0.5));
		}
		Ref<Image> renormalized = plain->duplicate();
		plain->generate_mipmaps(false);
		renormalized->generate_mipmaps(true);
		EXPECT_EQ(image_bytes(plain), image_bytes(renormalized));
	}
	rgbe->generate_mipmaps();
	EXPECT_EQ(rgbe->image_from_level(1)->get_pixel(0, 0), Color(1, 0.25, 0.125, 1));
}

TEST(ImageMipmaps, GenerationEdgeCases) {
	// 1x1: no level below, but the flag is set.
	Ref<Image> one = image_from_bytes(1, 1, false, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	EXPECT_EQ(one->generate_mipmaps(), OK);
	EXPECT_TRUE(one->has_mipmaps());
	EXPECT_EQ(image_bytes(one), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	// Existing levels are rebuilt from level 0; a shared buffer is detached.
	Ref<Image> chain = image_from_bytes(2, 1, true, Image::FORMAT_L8, { 10, 30, 99 });
	const Vector<uint8_t> held = chain->get_data();
	EXPECT_EQ(chain->generate_mipmaps(), OK);
	EXPECT_EQ(image_bytes(chain), (std::vector<uint8_t>{ 10, 30, 20 }));
	EXPECT_EQ(held[2], 99);

	ErrorCapture capture;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt->generate_mipmaps(), ERR_UNAVAILABLE);
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->generate_mipmaps(), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"is_compressed()\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.errors[0].message, "Cannot generate mipmaps from compressed image formats.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"width == 0 || height == 0\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.errors[1].message, "Cannot generate mipmaps with width or height equal to 0.");
	EXPECT_FALSE(dxt->has_mipmaps());
	EXPECT_FALSE(empty->has_mipmaps());
}

TEST(ImageMipmaps, ClearMipmaps) {
	Ref<Image> image = image_from_bytes(2, 2, true, Image::FORMAT_L8, { 1, 2, 3, 4, 5 });
	image->clear_mipmaps();
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
	image->clear_mipmaps();
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	// Compressed chains are cut to their base too.
	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT5);
	dxt->clear_mipmaps();
	EXPECT_EQ(dxt->get_data_size(), 64);
}

TEST(ImageMipmaps, ShrinkX2) {
	// Without mipmaps: one 2x2 pass.
	Ref<Image> square = image_from_bytes(2, 2, false, Image::FORMAT_L8, { 0, 1, 1, 1 });
	square->shrink_x2();
	EXPECT_EQ(square->get_size(), Vector2i(1, 1));
	EXPECT_EQ(image_bytes(square), (std::vector<uint8_t>{ 1 }));

	Ref<Image> wide = image_from_bytes(5, 3, false, Image::FORMAT_RG8, std::vector<uint8_t>(30, 8));
	wide->shrink_x2();
	EXPECT_EQ(wide->get_size(), Vector2i(2, 1));
	EXPECT_EQ(image_bytes(wide), std::vector<uint8_t>(4, 8));

	// With mipmaps: level 1 becomes the base, the rest moves up.
	Ref<Image> chain = Image::create_empty(8, 8, false, Image::FORMAT_L8);
	chain->fill(Color(0.5, 0.5, 0.5));
	chain->generate_mipmaps();
	std::vector<uint8_t> expected = image_bytes(chain);
	expected.erase(expected.begin(), expected.begin() + 64);
	chain->shrink_x2();
	EXPECT_EQ(chain->get_size(), Vector2i(4, 4));
	EXPECT_TRUE(chain->has_mipmaps());
	EXPECT_EQ(image_bytes(chain), expected);

	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	dxt->shrink_x2();
	EXPECT_EQ(dxt->get_size(), Vector2i(8, 8));
	EXPECT_EQ(dxt->get_data_size(), Image::compute_data_size(8, 8, Image::FORMAT_DXT1, true));

	// Refusals leave the image as it was.
	struct Case {
		Ref<Image> image;
		const char *error;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ empty, "Condition \"data.is_empty()\" is true." },
		{ image_from_bytes(1, 4, false, Image::FORMAT_L8, { 1, 2, 3, 4 }), "Condition \"data.is_empty() || new_data.is_empty()\" is true." },
		{ Image::create_empty(8, 8, false, Image::FORMAT_DXT1), "Condition \"is_compressed()\" is true." },
		// A 1x1 image with mipmaps has no level below its base to promote.
		{ image_from_bytes(1, 1, true, Image::FORMAT_RGBA8, { 1, 2, 3, 4 }), "Condition \"get_mipmap_count() == 0\" is true." },
	};
	for (const Case &c : cases) {
		const Vector2i size = c.image->get_size();
		const std::vector<uint8_t> bytes = image_bytes(c.image);
		ErrorCapture capture;
		c.image->shrink_x2();
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(image_bytes(c.image), bytes);
	}
}
