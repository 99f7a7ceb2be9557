#include "core/io/image.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Encodes one colour into a 1x1 image of p_format and returns its bytes.
std::vector<uint8_t> encode_one(Image::Format p_format, const Color &p_color) {
	Ref<Image> image = Image::create_empty(1, 1, false, p_format);
	image->set_pixel(0, 0, p_color);
	return image_bytes(image);
}

uint16_t half_bits_of(float p_value) {
	Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_RH);
	image->set_pixel(0, 0, Color(p_value, 0, 0));
	return values_of<uint16_t>(image)[0];
}

} // namespace

TEST(ImagePixel, EightAndFourBitFieldsRoundTripExactly) {
	// Every byte of every 8-bit channel comes back as itself.
	const Image::Format byte_formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 };
	for (Image::Format format : byte_formats) {
		const int size = Image::format_pixel_bytes(format);
		std::vector<uint8_t> bytes(256 * size);
		for (int v = 0; v < 256; v++) {
			for (int c = 0; c < size; c++) {
				// Grey formats store one luminance; the others get distinct channels.
				bytes[v * size + c] = uint8_t(format == Image::FORMAT_L8 || (format == Image::FORMAT_LA8 && c == 0) ? v : (v + c * 37) & 255);
			}
		}
		Ref<Image> source = image_from_bytes(256, 1, false, format, bytes);
		Ref<Image> target = Image::create_empty(256, 1, false, format);
		for (int x = 0; x < 256; x++) {
			target->set_pixel(x, 0, source->get_pixel(x, 0));
		}
		EXPECT_EQ(image_bytes(target), bytes) << Image::get_format_name(format).utf8().get_data();
	}

	// Every RGBA4444 word, and every green of RGB565, comes back unchanged.
	std::vector<uint16_t> words(65536);
	for (int i = 0; i < 65536; i++) {
		words[i] = uint16_t(i);
	}
	Ref<Image> nibbles = image_from_bytes(256, 256, false, Image::FORMAT_RGBA4444, bytes_of(words));
	Ref<Image> copy = Image::create_empty(256, 256, false, Image::FORMAT_RGBA4444);
	for (int y = 0; y < 256; y++) {
		for (int x = 0; x < 256; x++) {
			copy->set_pixel(x, y, nibbles->get_pixel(x, y));
		}
	}
	EXPECT_EQ(values_of<uint16_t>(copy), words);

	// A 5-bit field truncates to one lower for most values.
	std::vector<int> lowered;
	for (int v = 0; v < 32; v++) {
		Ref<Image> one = image_from_bytes(1, 1, false, Image::FORMAT_RGB565, bytes_of(std::vector<uint16_t>{ uint16_t(v << 11 | 21 << 5 | v) }));
		Ref<Image> target = Image::create_empty(1, 1, false, Image::FORMAT_RGB565);
		target->set_pixel(0, 0, one->get_pixel(0, 0));
		const uint16_t back = values_of<uint16_t>(target)[0];
		EXPECT_EQ((back >> 5) & 0x3F, 21);
		EXPECT_EQ(back >> 11, back & 0x1F);
		if ((back >> 11) != v) {
			EXPECT_EQ(back >> 11, v - 1);
			lowered.push_back(v);
		}
	}
	std::vector<int> expected_lowered;
	for (int v = 1; v <= 30; v++) {
		if (!(v >= 17 && v <= 29 && (v % 2) == 1)) {
			expected_lowered.push_back(v);
		}
	}
	EXPECT_EQ(lowered, expected_lowered);
}

TEST(ImagePixel, SixteenBitNormalisedValuesTruncate) {
	std::vector<uint16_t> all(65536);
	for (int i = 0; i < 65536; i++) {
		all[i] = uint16_t(i);
	}
	Ref<Image> source = image_from_bytes(256, 256, false, Image::FORMAT_R16, bytes_of(all));
	Ref<Image> target = Image::create_empty(256, 256, false, Image::FORMAT_R16);
	for (int y = 0; y < 256; y++) {
		for (int x = 0; x < 256; x++) {
			target->set_pixel(x, y, source->get_pixel(x, y));
		}
	}
	const std::vector<uint16_t> back = values_of<uint16_t>(target);
	int lowered = 0;
	for (int i = 0; i < 65536; i++) {
		ASSERT_TRUE(back[i] == i || back[i] == i - 1) << i;
		lowered += back[i] != i;
	}
	EXPECT_EQ(back[1], 0);
	EXPECT_EQ(back[0], 0);
	EXPECT_EQ(back[65535], 65535);
	EXPECT_GT(lowered, 65536 * 4 / 10);
	EXPECT_LT(lowered, 65536 * 6 / 10);
}

TEST(ImagePixel, EncodingTable) {
	struct Case {
		Image::Format format;
		Color color;
		std::vector<uint8_t> bytes;
	};
	const float nan = NAN;
	const Case cases[] = {
		// Truncation, not rounding: 127.5 stores 127.
		{ Image::FORMAT_RGBA8, Color(0.5, 0.5, 0.5, 1), { 127, 127, 127, 255 } },
		// Clamped on the normalised formats; NaN stores 0.
		{ Image::FORMAT_RGBA8, Color(2, -1, nan, 0.999), { 255, 0, 0, 254 } },
		// Grey stores the largest channel.
		{ Image::FORMAT_L8, Color(0.2, 0.9, 0.1), { 229 } },
		{ Image::FORMAT_LA8, Color(0.2, 0.1, 0.3, 0.5), { 76, 127 } },
		{ Image::FORMAT_R8, Color(1, 1, 1), { 255 } },
		{ Image::FORMAT_RG8, Color(0.1, 0.2, 0.3), { 25, 51 } },
		{ Image::FORMAT_RGB8, Color(1, 0, 0.5), { 255, 0, 127 } },
		{ Image::FORMAT_RGBA4444, Color(1, 0.5, 0.25, 0), { 0x30, 0xF7 } },
		{ Image::FORMAT_RGB565, Color(1, 1, 0), { 0xE0, 0xFF } },
		{ Image::FORMAT_RGB565, Color(0, 0.5, 1), { 0xFF, 0x03 } },
		{ Image::FORMAT_R16, Color(0.5, 0, 0), { 0xFF, 0x7F } },
		{ Image::FORMAT_RG16, Color(2, -2, 0), { 0xFF, 0xFF, 0, 0 } },
		// Integer channels are clamped, not scaled.
		{ Image::FORMAT_RG16I, Color(70000, -3, 0), { 0xFF, 0xFF, 0, 0 } },
		{ Image::FORMAT_RGBA16I, Color(1.9, 300.7, nan, 1), { 1, 0, 44, 1, 0, 0, 1, 0 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(encode_one(c.format, c.color), c.bytes) << Image::get_format_name(c.format).utf8().get_data() << " " << String(c.color).utf8().get_data();
	}

	// Floats are stored as they are.
	const std::vector<float> floats = values_of<float>([] {
		Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
		image->set_pixel(0, 0, Color(-5.5, 1e30, 0.25, 7));
		return image;
	}());
	EXPECT_EQ(floats, (std::vector<float>{ -5.5f, 1e30f, 0.25f, 7.0f }));
}

TEST(ImagePixel, HalfEncodingTruncates) {
	struct Case {
		float value;
		uint16_t half;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ 70000.0f, 0x7C00 },
		{ -70000.0f, 0xFC00 },
		{ INFINITY, 0x7C00 },
		{ NAN, 0x7FFF },
		{ 1e-5f, 0x0000 },
		{ -1e-5f, 0x0000 },
		{ -0.0f, 0x0000 },
		{ 1.0009765625f, 0x3C01 }, // 1 + 2^-10 is kept.
		{ 1.00048828125f, 0x3C00 }, // 1 + 2^-11 drops to 1.
		{ -2.5f, 0xC100 },
		{ 65504.0f, 0x7BFF },
		{ 65535.0f, 0x7BFF },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(half_bits_of(c.value), c.half) << c.value;
	}
	// Decoding is exact, subnormals included.
	Ref<Image> image = image_from_bytes(2, 1, false, Image::FORMAT_RGH, bytes_of(std::vector<uint16_t>{ 0x0001, 0x8000, 0x3555, 0x7C00 }));
	EXPECT_EQ(image->get_pixel(0, 0), Color(std::ldexp(1.0f, -24), -0.0f, 0, 1));
	EXPECT_EQ(image->get_pixel(1, 0).r, 0.333251953125f);
	EXPECT_EQ(image->get_pixel(1, 0).g, INFINITY);
}

TEST(ImagePixel, SharedExponentEncoding) {
	struct Case {
		Color in;
		Color out;
	};
	const Case cases[] = {
		{ Color(0, 0, 0), Color(0, 0, 0, 1) },
		{ Color(1, 0.5, 0.25), Color(1, 0.5, 0.25, 1) },
		{ Color(100.3, 2.5, 0.1), Color(100.25, 2.5, 0, 1) },
		{ Color(70000, -1, 3), Color(65408, 0, 0, 1) },
		{ Color(0.75, 0.75, 0.75, 0.1), Color(0.75, 0.75, 0.75, 1) },
	};
	for (const Case &c : cases) {
		Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
		image->set_pixel(0, 0, c.in);
		EXPECT_EQ(image->get_pixel(0, 0), c.out) << String(c.in).utf8().get_data();
	}
	EXPECT_EQ(values_of<uint32_t>([] {
		Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
		image->set_pixel(0, 0, Color(0, 0, 0));
		return image;
	}())[0],
			0u);
}

TEST(ImagePixel, DecodingOfEveryUncompressedFormat) {
	struct Case {
		Image::Format format;
		std::vector<uint8_t> bytes;
		Color color;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, { 51 }, Color(0.2, 0.2, 0.2, 1) },
		{ Image::FORMAT_LA8, { 255, 0 }, Color(1, 1, 1, 0) },
		{ Image::FORMAT_R8, { 255 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RG8, { 0, 255 }, Color(0, 1, 0, 1) },
		{ Image::FORMAT_RGB8, { 0, 0, 255 }, Color(0, 0, 1, 1) },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 0 }, Color(0, 0, 0, 0) },
		{ Image::FORMAT_RGBA4444, { 0x0F, 0xF0 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGB565, { 0x1F, 0x00 }, Color(0, 0, 1, 1) },
		{ Image::FORMAT_RF, bytes_of(std::vector<float>{ -3 }), Color(-3, 0, 0, 1) },
		{ Image::FORMAT_RGF, bytes_of(std::vector<float>{ 1, 2 }), Color(1, 2, 0, 1) },
		{ Image::FORMAT_RGBF, bytes_of(std::vector<float>{ 1, 2, 3 }), Color(1, 2, 3, 1) },
		{ Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 1, 2, 3, 4 }), Color(1, 2, 3, 4) },
		{ Image::FORMAT_RH, bytes_of(std::vector<uint16_t>{ 0x3800 }), Color(0.5, 0, 0, 1) },
		{ Image::FORMAT_RGH, bytes_of(std::vector<uint16_t>{ 0x3800, 0x4000 }), Color(0.5, 2, 0, 1) },
		{ Image::FORMAT_RGBH, bytes_of(std::vector<uint16_t>{ 0x3800, 0x4000, 0xBC00 }), Color(0.5, 2, -1, 1) },
		{ Image::FORMAT_RGBAH, bytes_of(std::vector<uint16_t>{ 0, 0, 0, 0x3400 }), Color(0, 0, 0, 0.25) },
		{ Image::FORMAT_RGBE9995, bytes_of(std::vector<uint32_t>{ 0x80000000u | 256u | (128u << 9) }), Color(1, 0.5, 0, 1) },
		{ Image::FORMAT_R16, bytes_of(std::vector<uint16_t>{ 65535 }), Color(1, 0, 0, 1) },
		{ Image::FORMAT_RG16, bytes_of(std::vector<uint16_t>{ 0, 65535 }), Color(0, 1, 0, 1) },
		{ Image::FORMAT_RGB16, bytes_of(std::vector<uint16_t>{ 0, 0, 65535 }), Color(0, 0, 1, 1) },
		{ Image::FORMAT_RGBA16, bytes_of(std::vector<uint16_t>{ 0, 0, 0, 0 }), Color(0, 0, 0, 0) },
		{ Image::FORMAT_R16I, bytes_of(std::vector<uint16_t>{ 300 }), Color(300, 0, 0, 1) },
		{ Image::FORMAT_RG16I, bytes_of(std::vector<uint16_t>{ 1, 2 }), Color(1, 2, 0, 1) },
		{ Image::FORMAT_RGB16I, bytes_of(std::vector<uint16_t>{ 1, 2, 3 }), Color(1, 2, 3, 1) },
		{ Image::FORMAT_RGBA16I, bytes_of(std::vector<uint16_t>{ 1, 2, 3, 4 }), Color(1, 2, 3, 4) },
	};
	for (const Case &c : cases) {
		Ref<Image> image = image_from_bytes(1, 1, false, c.format, c.bytes);
		EXPECT_EQ(image->get_pixel(0, 0), c.color) << Image::get_format_name(c.format).utf8().get_data();
		EXPECT_EQ(image->get_pixelv(Vector2i(0, 0)), c.color);
	}
}

TEST(ImagePixel, CompressedAndOutOfRangeAccessIsRefused) {
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ErrorCapture capture;
	EXPECT_EQ(dxt->get_pixel(1, 1), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_get_color_at_ofs");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.errors[0].message, "Can't get_pixel() on compressed image, sorry.");

	capture.clear();
	dxt->set_pixel(1, 1, Color(1, 1, 1));
	dxt->fill(Color(1, 1, 1));
	dxt->fill_rect(Rect2i(0, 0, 2, 2), Color(1, 1, 1));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Can't set_pixel() on compressed image, sorry.", "Cannot fill in compressed image formats.", "Cannot fill rect in compressed image formats." }));
	EXPECT_EQ(capture.errors[0].function, "_set_color_at_ofs");
	EXPECT_EQ(capture.errors[1].error, "Condition \"is_compressed()\" is true.");
	EXPECT_EQ(image_bytes(dxt), std::vector<uint8_t>(8, 0));

	// Outside the image nothing is read or written.
	Ref<Image> small = image_from_bytes(2, 2, false, Image::FORMAT_L8, { 1, 2, 3, 4 });
	capture.clear();
	EXPECT_EQ(small->get_pixel(2, 0), Color());
	EXPECT_EQ(small->get_pixel(0, -1), Color());
	small->set_pixel(-1, 0, Color(1, 1, 1));
	small->set_pixel(0, 2, Color(1, 1, 1));
	EXPECT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(image_bytes(small), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	Ref<Image> empty;
	empty.instantiate();
	capture.clear();
	EXPECT_EQ(empty->get_pixel(0, 0), Color());
	empty->set_pixel(0, 0, Color());
	EXPECT_EQ(capture.errors.size(), 2u);
	empty->fill(Color(1, 0, 0));
	empty->fill_rect(Rect2i(0, 0, 1, 1), Color(1, 0, 0));
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST(ImagePixel, FillAndFillRect) {
	// fill colours every level of the chain.
	Ref<Image> chain = Image::create_empty(5, 3, true, Image::FORMAT_RGB8);
	chain->fill(Color(1, 0.5, 0));
	const std::vector<uint8_t> bytes = image_bytes(chain);
	ASSERT_EQ(bytes.size(), size_t((15 + 2 + 1) * 3));
	for (size_t i = 0; i < bytes.size(); i += 3) {
		EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + i + 3), (std::vector<uint8_t>{ 255, 127, 0 })) << i;
	}

	// fill_rect touches level 0 only.
	Ref<Image> level0 = Image::create_empty(2, 2, true, Image::FORMAT_L8);
	level0->fill_rect(Rect2i(0, 0, 2, 2), Color(1, 1, 1));
	EXPECT_EQ(image_bytes(level0), (std::vector<uint8_t>{ 255, 255, 255, 255, 0 }));

	struct Case {
		Rect2i rect;
		std::vector<std::pair<int, int>> filled;
	};
	const Case cases[] = {
		{ Rect2i(10, 10, -4, -4), {} }, // Normalised to (6, 6)-(9, 9): outside a 5x4 image.
		{ Rect2i(4, 3, -2, -2), { { 2, 1 }, { 3, 1 }, { 2, 2 }, { 3, 2 } } },
		{ Rect2i(-3, 1, 5, 1), { { 0, 1 }, { 1, 1 } } },
		{ Rect2i(-10, 0, 5, 5), {} },
		{ Rect2i(0, 2, 5, 9), { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 } } },
		{ Rect2i(1, 0, 3, 4), { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 1, 3 }, { 2, 3 }, { 3, 3 } } },
	};
	for (const Case &c : cases) {
		Ref<Image> image = Image::create_empty(5, 4, false, Image::FORMAT_RGBA16);
		image->fill_rect(c.rect, Color(1, 0, 1, 1));
		std::vector<std::pair<int, int>> filled;
		for (int y = 0; y < 4; y++) {
			for (int x = 0; x < 5; x++) {
				const Color p = image->get_pixel(x, y);
				if (p == Color(1, 0, 1, 1)) {
					filled.push_back({ x, y });
				} else {
					EXPECT_EQ(p, Color(0, 0, 0, 0));
				}
			}
		}
		EXPECT_EQ(filled, c.filled) << String(c.rect).utf8().get_data();
	}

	// A shared buffer is detached before the fill.
	Ref<Image> source = Image::create_empty(3, 3, false, Image::FORMAT_RGBA8);
	const Vector<uint8_t> held = source->get_data();
	source->fill(Color(1, 1, 1, 1));
	source->fill_rect(Rect2i(0, 0, 1, 1), Color(0, 0, 0, 0));
	EXPECT_EQ(held[0], 0);
	EXPECT_EQ(held[4], 0);
	EXPECT_EQ(source->get_data()[4], 255);
}

TEST(ImagePixel, AlphaQueries) {
	struct Case {
		Image::Format format;
		std::vector<uint8_t> bytes;
		bool invisible;
		Image::AlphaMode alpha;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGB8, { 0, 0, 0 }, false, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0 }, true, Image::ALPHA_BIT },
		{ Image::FORMAT_RGBA8, { 9, 9, 9, 0, 9, 9, 9, 1, 9, 9, 9, 0 }, false, Image::ALPHA_BIT },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255 }, false, Image::ALPHA_BIT },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 1, 0, 0, 0, 254 }, false, Image::ALPHA_BIT },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 2, 0, 0, 0, 255 }, false, Image::ALPHA_BLEND },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 253, 0, 0, 0, 255 }, false, Image::ALPHA_BLEND },
		{ Image::FORMAT_RGBA8, { 0, 0, 0, 254, 0, 0, 0, 255, 0, 0, 0, 254 }, false, Image::ALPHA_NONE },
		{ Image::FORMAT_LA8, { 5, 0, 6, 0, 7, 0 }, true, Image::ALPHA_BIT },
		{ Image::FORMAT_LA8, { 5, 0, 6, 100, 7, 0 }, false, Image::ALPHA_BLEND },
		{ Image::FORMAT_RGBA4444, { 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF }, true, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 1, 1, 1, -0.0f, 1, 1, 1, 0, 1, 1, 1, 0 }), true, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 1, 1, 1, 0, 1, 1, 1, 1e-30f, 1, 1, 1, 0 }), false, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBAH, bytes_of(std::vector<uint16_t>{ 1, 1, 1, 0x8000, 1, 1, 1, 0, 1, 1, 1, 0 }), true, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBA16, bytes_of(std::vector<uint16_t>{ 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1 }), false, Image::ALPHA_NONE },
		{ Image::FORMAT_RGBA16I, bytes_of(std::vector<uint16_t>{ 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0 }), true, Image::ALPHA_NONE },
	};
	for (const Case &c : cases) {
		const int pixel = Image::format_pixel_bytes(c.format);
		Ref<Image> image = image_from_bytes(int(c.bytes.size()) / pixel, 1, false, c.format, c.bytes);
		ASSERT_FALSE(image->is_empty());
		EXPECT_EQ(image->is_invisible(), c.invisible) << Image::get_format_name(c.format).utf8().get_data();
		EXPECT_EQ(image->detect_alpha(), c.alpha) << Image::get_format_name(c.format).utf8().get_data();
	}

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_TRUE(empty->is_invisible());
	EXPECT_EQ(empty->detect_alpha(), Image::ALPHA_NONE);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_alpha(), Image::ALPHA_NONE);
	EXPECT_FALSE(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->is_invisible());

	// Only level 0 is scanned: a blended level below it does not count.
	Ref<Image> chain = image_from_bytes(2, 1, true, Image::FORMAT_LA8, { 0, 255, 0, 255, 0, 100 });
	EXPECT_EQ(chain->detect_alpha(), Image::ALPHA_NONE);
	Ref<Image> hidden = image_from_bytes(2, 1, true, Image::FORMAT_LA8, { 0, 0, 0, 0, 0, 100 });
	EXPECT_TRUE(hidden->is_invisible());
}
