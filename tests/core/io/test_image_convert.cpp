#include "core/io/image.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

const Image::Format uncompressed_formats[] = {
	Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8,
	Image::FORMAT_RGBA4444, Image::FORMAT_RGB565, Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF,
	Image::FORMAT_RH, Image::FORMAT_RGH, Image::FORMAT_RGBH, Image::FORMAT_RGBAH, Image::FORMAT_RGBE9995,
	Image::FORMAT_R16, Image::FORMAT_RG16, Image::FORMAT_RGB16, Image::FORMAT_RGBA16,
	Image::FORMAT_R16I, Image::FORMAT_RG16I, Image::FORMAT_RGB16I, Image::FORMAT_RGBA16I
};

// The group of a format for the channel-copy rules, with its channel count and
// component size; -1 for the formats of no group.
struct GroupInfo {
	int group = -1;
	int channels = 0;
	int component = 0;
	bool grey = false;
};

GroupInfo group_info(Image::Format p_format) {
	if (p_format <= Image::FORMAT_RGBA8) {
		const int channels[] = { 1, 2, 1, 2, 3, 4 };
		return { 0, channels[p_format], 1, p_format <= Image::FORMAT_LA8 };
	}
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		return { 1, p_format - Image::FORMAT_RF + 1, 4, false };
	}
	if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		return { 2, p_format - Image::FORMAT_RH + 1, 2, false };
	}
	if (p_format >= Image::FORMAT_R16 && p_format <= Image::FORMAT_RGBA16) {
		return { 3, p_format - Image::FORMAT_R16 + 1, 2, false };
	}
	if (p_format >= Image::FORMAT_R16I && p_format <= Image::FORMAT_RGBA16I) {
		return { 4, p_format - Image::FORMAT_R16I + 1, 2, false };
	}
	return {};
}

// A straightforward model of one converted pixel, written from the rules:
// channel copies inside a group, colours (get_pixel then set_pixel) across.
std::vector<uint8_t> model_pixel(Image::Format p_from, Image::Format p_to, const uint8_t *p_src) {
	const GroupInfo from = group_info(p_from);
	const GroupInfo to = group_info(p_to);
	const int out_size = Image::format_pixel_bytes(p_to);
	std::vector<uint8_t> out(out_size, 0);
	if (from.group == 0 && to.group == 0) {
		uint32_t c[4] = { 0, 0, 0, 255 };
		if (from.grey) {
			c[0] = c[1] = c[2] = p_src[0];
			if (from.channels == 2) {
				c[3] = p_src[1];
			}
		} else {
			for (int i = 0; i < from.channels && i < 3; i++) {
				c[i] = p_src[i];
			}
			if (from.channels == 4) {
				c[3] = p_src[3];
			}
		}
		if (to.grey) {
			out[0] = uint8_t((13938 * c[0] + 46869 * c[1] + 4729 * c[2] + 32768) >> 16);
			if (to.channels == 2) {
				out[1] = uint8_t(c[3]);
			}
		} else {
			for (int i = 0; i < to.channels && i < 3; i++) {
				out[i] = uint8_t(c[i]);
			}
			if (to.channels == 4) {
				out[3] = uint8_t(c[3]);
			}
		}
		return out;
	}
	if (from.group > 0 && from.group == to.group) {
		const int copied = MIN(from.channels, to.channels);
		memcpy(out.data(), p_src, copied * from.component);
		if (to.channels == 4 && from.channels < 4) {
			const uint32_t alpha_float = 0x3F800000u;
			const uint16_t alpha16[] = { 0, 0, 0x3C00, 65535, 1 };
			if (to.group == 1) {
				memcpy(out.data() + 12, &alpha_float, 4);
			} else {
				memcpy(out.data() + 6, &alpha16[to.group], 2);
			}
		}
		return out;
	}
	Ref<Image> source = image_from_bytes(1, 1, false, p_from, std::vector<uint8_t>(p_src, p_src + Image::format_pixel_bytes(p_from)));
	Ref<Image> target = Image::create_empty(1, 1, false, p_to);
	target->set_pixel(0, 0, source->get_pixel(0, 0));
	return image_bytes(target);
}

Ref<Image> random_image(int p_width, int p_height, bool p_mipmaps, Image::Format p_format, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> bytes(Image::compute_data_size(p_width, p_height, p_format, p_mipmaps));
	for (uint8_t &b : bytes) {
		b = uint8_t(rng());
	}
	return image_from_bytes(p_width, p_height, p_mipmaps, p_format, bytes);
}

} // namespace

TEST(ImageConvert, EveryPairOfUncompressedFormats) {
	uint32_t seed = 1;
	for (Image::Format from : uncompressed_formats) {
		for (Image::Format to : uncompressed_formats) {
			SCOPED_TRACE(testing::Message() << Image::get_format_name(from).utf8().get_data() << " to " << Image::get_format_name(to).utf8().get_data());
			// 5x3 with its chain: levels 5x3, 2x1 and 1x1 are all converted.
			Ref<Image> source = random_image(5, 3, true, from, seed++);
			const std::vector<uint8_t> before = image_bytes(source);
			Ref<Image> image = source->duplicate();
			ErrorCapture capture;
			image->convert(to);
			EXPECT_TRUE(capture.errors.empty());
			ASSERT_EQ(image->get_format(), to);
			ASSERT_EQ(image->get_size(), Vector2i(5, 3));
			ASSERT_TRUE(image->has_mipmaps());
			ASSERT_EQ(image->get_data_size(), Image::compute_data_size(5, 3, to, true));
			// The source's buffer, shared before the call, is not written.
			EXPECT_EQ(image_bytes(source), before);

			const std::vector<uint8_t> after = image_bytes(image);
			const int in_size = Image::format_pixel_bytes(from);
			const int out_size = Image::format_pixel_bytes(to);
			const int64_t pixels = 15 + 2 + 1;
			for (int64_t i = 0; i < pixels; i++) {
				const std::vector<uint8_t> expected = from == to ? std::vector<uint8_t>(before.begin() + i * in_size, before.begin() + (i + 1) * in_size) : model_pixel(from, to, before.data() + i * in_size);
				const std::vector<uint8_t> got(after.begin() + i * out_size, after.begin() + (i + 1) * out_size);
				ASSERT_EQ(got, expected) << "pixel " << i;
			}
		}
	}
}

TEST(ImageConvert, BytesToFloatsOverManyPixels) {
	// More pixels than the batch of the byte-to-float path, not a multiple of it.
	uint32_t seed = 500;
	for (Image::Format from : { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 }) {
		for (Image::Format to : { Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF }) {
			SCOPED_TRACE(testing::Message() << Image::get_format_name(from).utf8().get_data() << " to " << Image::get_format_name(to).utf8().get_data());
			Ref<Image> image = random_image(301, 3, false, from, seed++);
			const std::vector<uint8_t> before = image_bytes(image);
			image->convert(to);
			ASSERT_EQ(image->get_format(), to);
			const std::vector<uint8_t> after = image_bytes(image);
			const int in_size = Image::format_pixel_bytes(from);
			const int out_size = Image::format_pixel_bytes(to);
			for (int64_t i = 0; i < 301 * 3; i++) {
				const std::vector<uint8_t> got(after.begin() + i * out_size, after.begin() + (i + 1) * out_size);
				ASSERT_EQ(got, model_pixel(from, to, before.data() + i * in_size)) << "pixel " << i;
			}
		}
	}
}

TEST(ImageConvert, RoundTripsThroughWiderFormats) {
	struct Case {
		Image::Format narrow;
		Image::Format wide;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_L8, Image::FORMAT_LA8 },
		{ Image::FORMAT_LA8, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_R8, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RG8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGB8, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RF, Image::FORMAT_RGBAF },
		{ Image::FORMAT_RGH, Image::FORMAT_RGBAH },
		{ Image::FORMAT_RG16, Image::FORMAT_RGBA16 },
		{ Image::FORMAT_RGB16I, Image::FORMAT_RGBA16I },
		// Across groups through colours.
		{ Image::FORMAT_RGBA8, Image::FORMAT_RGBAF },
		{ Image::FORMAT_RGBA4444, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RH, Image::FORMAT_RF },
		{ Image::FORMAT_RGBA16I, Image::FORMAT_RGBAF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.narrow).utf8().get_data());
		Ref<Image> image = random_image(7, 2, false, c.narrow, 99);
		if (c.narrow == Image::FORMAT_RH || c.narrow == Image::FORMAT_RGH) {
			// Normal finite halves only: NaN payloads do not survive a float
			// round trip, and subnormal halves are written as zero.
			std::vector<uint16_t> halves = values_of<uint16_t>(image);
			for (uint16_t &h : halves) {
				h = (h & 0xBBFF) | 0x0400;
			}
			image = image_from_bytes(7, 2, false, c.narrow, bytes_of(halves));
		}
		const std::vector<uint8_t> before = image_bytes(image);
		image->convert(c.wide);
		image->convert(c.narrow);
		EXPECT_EQ(image_bytes(image), before);
	}
}

TEST(ImageConvert, KnownValues) {
	struct Case {
		Image::Format from;
		std::vector<uint8_t> in;
		Image::Format to;
		std::vector<uint8_t> out;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGB8, { 10, 20, 30 }, Image::FORMAT_L8, { 19 } },
		{ Image::FORMAT_RGB8, { 200, 0, 0 }, Image::FORMAT_L8, { 43 } },
		{ Image::FORMAT_RGB8, { 255, 255, 255 }, Image::FORMAT_L8, { 255 } },
		{ Image::FORMAT_RGB8, { 51, 128, 26 }, Image::FORMAT_L8, { 104 } },
		{ Image::FORMAT_R8, { 200 }, Image::FORMAT_L8, { 43 } },
		{ Image::FORMAT_L8, { 200 }, Image::FORMAT_R8, { 200 } },
		{ Image::FORMAT_LA8, { 77, 9 }, Image::FORMAT_L8, { 77 } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 40 }, Image::FORMAT_LA8, { 19, 40 } },
		{ Image::FORMAT_RGB8, { 1, 2, 3 }, Image::FORMAT_RGBA8, { 1, 2, 3, 255 } },
		{ Image::FORMAT_RG8, { 1, 2 }, Image::FORMAT_LA8, { 2, 255 } },
		// The colour path takes the largest channel as grey.
		{ Image::FORMAT_RGBF, bytes_of(std::vector<float>{ 0.2f, 0.5f, 0.1f }), Image::FORMAT_L8, { 127 } },
		{ Image::FORMAT_RGF, bytes_of(std::vector<float>{ 3, -4 }), Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 3, -4, 0, 1 }) },
		{ Image::FORMAT_RH, bytes_of(std::vector<uint16_t>{ 0x1234 }), Image::FORMAT_RGBAH, bytes_of(std::vector<uint16_t>{ 0x1234, 0, 0, 0x3C00 }) },
		// Subnormal and NaN payloads are copied bit for bit inside the half group.
		{ Image::FORMAT_RGH, bytes_of(std::vector<uint16_t>{ 0x0001, 0x7E01 }), Image::FORMAT_RGBAH, bytes_of(std::vector<uint16_t>{ 0x0001, 0x7E01, 0, 0x3C00 }) },
		{ Image::FORMAT_RGBA16, bytes_of(std::vector<uint16_t>{ 1, 2, 3, 4 }), Image::FORMAT_RG16, bytes_of(std::vector<uint16_t>{ 1, 2 }) },
		{ Image::FORMAT_R16, bytes_of(std::vector<uint16_t>{ 500 }), Image::FORMAT_RGBA16, bytes_of(std::vector<uint16_t>{ 500, 0, 0, 65535 }) },
		{ Image::FORMAT_R16I, bytes_of(std::vector<uint16_t>{ 500 }), Image::FORMAT_RGBA16I, bytes_of(std::vector<uint16_t>{ 500, 0, 0, 1 }) },
		{ Image::FORMAT_RGB16I, bytes_of(std::vector<uint16_t>{ 7, 8, 9 }), Image::FORMAT_RGBA16I, bytes_of(std::vector<uint16_t>{ 7, 8, 9, 1 }) },
		// Different groups go through colours: normalised 16 bits to integers.
		{ Image::FORMAT_R16, bytes_of(std::vector<uint16_t>{ 65535 }), Image::FORMAT_R16I, bytes_of(std::vector<uint16_t>{ 1 }) },
		{ Image::FORMAT_RGBA8, { 255, 0, 128, 255 }, Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 1, 0, float(128 / 255.0), 1 }) },
	};
	for (const Case &c : cases) {
		Ref<Image> image = image_from_bytes(1, 1, false, c.from, c.in);
		image->convert(c.to);
		EXPECT_EQ(image_bytes(image), c.out) << Image::get_format_name(c.from).utf8().get_data() << " to " << Image::get_format_name(c.to).utf8().get_data();
	}

	Ref<Image> rg = image_from_bytes(2, 1, false, Image::FORMAT_RG16, bytes_of(std::vector<uint16_t>{ 100, 200, 65535, 7 }));
	rg->convert(Image::FORMAT_R16);
	rg->convert(Image::FORMAT_RG16);
	EXPECT_EQ(values_of<uint16_t>(rg), (std::vector<uint16_t>{ 100, 0, 65535, 0 }));
}

TEST(ImageConvert, RefusedAndEmptyConversions) {
	Ref<Image> image = image_from_bytes(1, 1, false, Image::FORMAT_RGB8, { 1, 2, 3 });
	ErrorCapture capture;
	image->convert(Image::Format(47));
	image->convert(Image::Format(-1));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_new_format = 47 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(capture.errors[0].message, "The Image format specified (47) is out of range. See Image's Format enum.");
	EXPECT_EQ(capture.errors[1].message, "The Image format specified (-1) is out of range. See Image's Format enum.");

	capture.clear();
	image->convert(Image::FORMAT_DXT1);
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->convert(Image::FORMAT_DXT1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true.");
	EXPECT_EQ(capture.errors[1].message, "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 1, 2, 3 }));

	// Empty images and conversions to the same format pass silently.
	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	empty->convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
	const uint8_t *before = image->ptr();
	image->convert(Image::FORMAT_RGB8);
	EXPECT_EQ(image->ptr(), before);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ImageConvert, SrgbTables) {
	struct Row {
		int index;
		int linear;
		int srgb;
	};
	const Row rows[] = { { 0, 0, 0 }, { 1, 0, 12 }, { 2, 0, 21 }, { 10, 0, 55 }, { 12, 0, 61 }, { 13, 1, 63 }, { 64, 13, 137 }, { 128, 55, 187 }, { 188, 128, 222 }, { 192, 134, 224 }, { 254, 252, 254 }, { 255, 255, 255 } };
	std::vector<uint8_t> all(256 * 4);
	for (int i = 0; i < 256; i++) {
		all[i * 4 + 0] = uint8_t(i);
		all[i * 4 + 1] = uint8_t(i);
		all[i * 4 + 2] = uint8_t(i);
		all[i * 4 + 3] = uint8_t(255 - i);
	}
	Ref<Image> to_linear = image_from_bytes(256, 1, false, Image::FORMAT_RGBA8, all);
	Ref<Image> to_srgb = image_from_bytes(256, 1, false, Image::FORMAT_RGBA8, all);
	to_linear->srgb_to_linear();
	to_srgb->linear_to_srgb();
	const std::vector<uint8_t> linear = image_bytes(to_linear);
	const std::vector<uint8_t> srgb = image_bytes(to_srgb);
	for (const Row &r : rows) {
		EXPECT_EQ(linear[r.index * 4], r.linear) << r.index;
		EXPECT_EQ(srgb[r.index * 4 + 2], r.srgb) << r.index;
	}
	for (int i = 0; i < 256; i++) {
		EXPECT_EQ(linear[i * 4 + 3], 255 - i); // Alpha stays.
		EXPECT_EQ(srgb[i * 4 + 3], 255 - i);
		if (i > 0) {
			EXPECT_GE(linear[i * 4], linear[(i - 1) * 4]);
			EXPECT_GE(srgb[i * 4], srgb[(i - 1) * 4]);
		}
		// Exactly 255 f(i / 255), truncated; f computed here in long double.
		const long double c = i / 255.0L;
		const long double lin = c <= 0.04045L ? c / 12.92L : std::pow((c + 0.055L) / 1.055L, 2.4L);
		const long double enc = c <= 0.0031308L ? c * 12.92L : 1.055L * std::pow(c, 1.0L / 2.4L) - 0.055L;
		EXPECT_EQ(linear[i * 4], std::min(255, int(255.0L * lin + 1e-12L))) << i;
		EXPECT_EQ(srgb[i * 4], std::min(255, int(255.0L * enc + 1e-12L))) << i;
	}

	// RGB8 maps all three bytes of every level.
	Ref<Image> rgb = image_from_bytes(2, 1, true, Image::FORMAT_RGB8, { 128, 1, 0, 255, 64, 128, 128, 128, 128 });
	const Vector<uint8_t> held = rgb->get_data();
	rgb->linear_to_srgb();
	EXPECT_EQ(image_bytes(rgb), (std::vector<uint8_t>{ 187, 12, 0, 255, 137, 187, 187, 187, 187 }));
	EXPECT_EQ(held[0], 128);

	ErrorCapture capture;
	Ref<Image> la = image_from_bytes(1, 1, false, Image::FORMAT_LA8, { 128, 128 });
	la->srgb_to_linear();
	la->linear_to_srgb();
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
	EXPECT_EQ(image_bytes(la), (std::vector<uint8_t>{ 128, 128 }));
	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	empty->srgb_to_linear();
	empty->linear_to_srgb();
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ImageConvert, NormalMapToXY) {
	Ref<Image> rgba = image_from_bytes(1, 1, false, Image::FORMAT_RGBA8, { 10, 200, 30, 255 });
	rgba->normal_map_to_xy();
	EXPECT_EQ(rgba->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(image_bytes(rgba), (std::vector<uint8_t>{ 200, 10 }));

	Ref<Image> rgb = image_from_bytes(2, 1, true, Image::FORMAT_RGB8, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
	rgb->normal_map_to_xy();
	EXPECT_EQ(rgb->get_format(), Image::FORMAT_LA8);
	EXPECT_TRUE(rgb->has_mipmaps());
	EXPECT_EQ(image_bytes(rgb), (std::vector<uint8_t>{ 2, 1, 5, 4, 8, 7 }));

	// A compressed image is reported by the first conversion and its blocks
	// are not reinterpreted as pixels.
	std::vector<uint8_t> block = { 1, 2, 3, 4, 5, 6, 7, 8 };
	Ref<Image> dxt = image_from_bytes(4, 4, false, Image::FORMAT_DXT1, block);
	ErrorCapture capture;
	dxt->normal_map_to_xy();
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
	EXPECT_EQ(image_bytes(dxt), block);

	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	empty->normal_map_to_xy();
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
}

TEST(ImageConvert, RgbeToSrgb) {
	Ref<Image> hdr = Image::create_empty(2, 2, false, Image::FORMAT_RGBE9995);
	hdr->set_pixel(0, 0, Color(0.5, 1.0, 0.0));
	hdr->set_pixel(1, 0, Color(4.0, 0.001, 0.25));
	const std::vector<uint8_t> before = image_bytes(hdr);
	Ref<Image> srgb = hdr->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_FALSE(srgb->has_mipmaps());
	const std::vector<uint8_t> bytes = image_bytes(srgb);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<uint8_t>{ 187, 255, 0, 255, 0, 136 }));
	EXPECT_EQ(image_bytes(hdr), before);

	hdr->generate_mipmaps();
	Ref<Image> chain = hdr->rgbe_to_srgb();
	EXPECT_TRUE(chain->has_mipmaps());
	EXPECT_EQ(chain->get_data_size(), 12 + 3);

	ErrorCapture capture;
	EXPECT_TRUE(Image::create_empty(1, 1, false, Image::FORMAT_RGBAF)->rgbe_to_srgb().is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_TRUE(empty->rgbe_to_srgb().is_null());
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ImageConvert, RedAlphaToRedGreen) {
	Ref<Image> image = image_from_bytes(2, 1, true, Image::FORMAT_RGBA8, { 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8 });
	image->convert_ra_rgba8_to_rg();
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 10, 40, 0, 255, 1, 4, 0, 255, 5, 8, 0, 255 }));
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	empty->convert_ra_rgba8_to_rg(); // Format first: the empty image is L8.
	Ref<Image> la = image_from_bytes(1, 1, false, Image::FORMAT_LA8, { 1, 2 });
	la->convert_ra_rgba8_to_rg();
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"format != FORMAT_RGBA8\" is true.");
	EXPECT_EQ(image_bytes(la), (std::vector<uint8_t>{ 1, 2 }));
}
