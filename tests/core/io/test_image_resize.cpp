#include "core/io/image.h"
#include "core/math/half_float.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

const Image::Format resizable_formats[] = {
	Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8,
	Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF,
	Image::FORMAT_RH, Image::FORMAT_RGH, Image::FORMAT_RGBH, Image::FORMAT_RGBAH,
	Image::FORMAT_R16, Image::FORMAT_RG16, Image::FORMAT_RGB16, Image::FORMAT_RGBA16,
	Image::FORMAT_R16I, Image::FORMAT_RG16I, Image::FORMAT_RGB16I, Image::FORMAT_RGBA16I
};

const Image::Interpolation all_modes[] = { Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR, Image::INTERPOLATE_CUBIC, Image::INTERPOLATE_TRILINEAR, Image::INTERPOLATE_LANCZOS };

std::vector<uint8_t> resized_row(const std::vector<uint8_t> &p_row, int p_width, Image::Interpolation p_mode) {
	Ref<Image> image = image_from_bytes(int(p_row.size()), 1, false, Image::FORMAT_L8, p_row);
	image->resize(p_width, 1, p_mode);
	return image_bytes(image);
}

} // namespace

TEST(ImageResize, RefusalsLeaveTheImageUnchanged) {
	struct Case {
		Ref<Image> image;
		int width;
		int height;
		int mode;
		const char *error;
		const char *message;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Ref<Image> rgba = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	const Case cases[] = {
		{ empty, 0, 5, 1, "Condition \"data.is_empty()\" is true.", "Cannot resize image before creating it, use set_data() first." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), 0, 5, 1, "Condition \"is_compressed()\" is true.", "Cannot resize in compressed image formats." },
		{ rgba, 0, 5, 1, "Condition \"p_width <= 0\" is true.", "Image width must be greater than 0." },
		{ rgba, 5, -1, 1, "Condition \"p_height <= 0\" is true.", "Image height must be greater than 0." },
		{ rgba, 16777217, 1, 1, "Condition \"p_width > MAX_WIDTH\" is true.", "Image width cannot be greater than 16777216 pixels." },
		{ rgba, 1, 16777217, 1, "Condition \"p_height > MAX_HEIGHT\" is true.", "Image height cannot be greater than 16777216 pixels." },
		{ rgba, 65536, 65536, 1, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for image, maximum is 268435456 pixels." },
		// Formats and modes without a scaler are refused instead of zeroed.
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA4444), 2, 2, 1, "Condition \"!scaler_layout(format, comp, channels)\" is true.", "Cannot resize images in the RGBA4444 format; convert the image first." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGB565), 2, 2, 0, "Condition \"!scaler_layout(format, comp, channels)\" is true.", "Cannot resize images in the RGBA5551 format; convert the image first." },
		{ Image::create_empty(4, 4, true, Image::FORMAT_RGBE9995), 2, 2, 4, "Condition \"!scaler_layout(format, comp, channels)\" is true.", "Cannot resize images in the RGBE9995 format; convert the image first." },
		{ rgba, 2, 2, 5, "Parameter \"scale\" is null.", "Invalid interpolation mode 5." },
		{ rgba, 4, 4, -1, "Parameter \"scale\" is null.", "Invalid interpolation mode -1." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		if (!c.image->is_compressed()) {
			c.image->fill(Color(0.25, 0.5, 0.75, 1));
		}
		const std::vector<uint8_t> before = image_bytes(c.image);
		const Vector2i size = c.image->get_size();
		ErrorCapture capture;
		c.image->resize(c.width, c.height, Image::Interpolation(c.mode));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "resize");
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(image_bytes(c.image), before);
	}

	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_ETC)->resize_to_po2();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "resize_to_po2");
	EXPECT_EQ(capture.errors[0].message, "Cannot resize in compressed image formats.");
	capture.clear();
	empty->resize_to_po2();
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ImageResize, KnownRows) {
	struct Case {
		Image::Interpolation mode;
		std::vector<uint8_t> in;
		int width;
		std::vector<uint8_t> out;
	};
	const Case cases[] = {
		{ Image::INTERPOLATE_NEAREST, { 10, 20, 30, 40 }, 3, { 10, 30, 40 } },
		{ Image::INTERPOLATE_NEAREST, { 10, 20 }, 4, { 10, 10, 20, 20 } },
		{ Image::INTERPOLATE_NEAREST, { 10, 20, 30 }, 2, { 10, 30 } },
		{ Image::INTERPOLATE_BILINEAR, { 0, 255 }, 4, { 0, 63, 191, 255 } },
		{ Image::INTERPOLATE_BILINEAR, { 0, 100, 200, 255 }, 2, { 50, 227 } },
		{ Image::INTERPOLATE_CUBIC, { 0, 255 }, 4, { 0, 52, 203, 255 } },
		{ Image::INTERPOLATE_LANCZOS, { 0, 100, 200, 255 }, 2, { 57, 225 } },
		{ Image::INTERPOLATE_LANCZOS, { 0, 255 }, 4, { 0, 59, 196, 255 } },
		// Enlargements are not mipmap-aware: trilinear gives the bilinear bytes.
		{ Image::INTERPOLATE_TRILINEAR, { 0, 255 }, 4, { 0, 63, 191, 255 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(resized_row(c.in, c.width, c.mode), c.out) << int(c.mode) << " to " << c.width;
	}

	// The same rows, laid out as columns.
	Ref<Image> column = image_from_bytes(1, 4, false, Image::FORMAT_L8, { 0, 100, 200, 255 });
	column->resize(1, 2, Image::INTERPOLATE_LANCZOS);
	EXPECT_EQ(image_bytes(column), (std::vector<uint8_t>{ 57, 225 }));
}

TEST(ImageResize, CubicEdgesAreNotNormalised) {
	Ref<Image> l8 = image_from_bytes(2, 2, false, Image::FORMAT_L8, { 100, 100, 100, 100 });
	l8->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(image_bytes(l8), (std::vector<uint8_t>{ 105, 102, 102, 102, 102, 100, 100, 100, 102, 100, 100, 100, 102, 100, 100, 100 }));

	Ref<Image> rf = image_from_bytes(2, 2, false, Image::FORMAT_RF, bytes_of(std::vector<float>{ 1, 1, 1, 1 }));
	rf->resize(4, 4, Image::INTERPOLATE_CUBIC);
	const std::vector<float> floats = values_of<float>(rf);
	EXPECT_EQ(floats[0], 1.04742431640625f);
	EXPECT_EQ(floats[1], 1.0234375f);
	EXPECT_EQ(floats[4], 1.0234375f);
	EXPECT_EQ(floats[5], 1.0f);

	Ref<Image> rh = image_from_bytes(2, 2, false, Image::FORMAT_RH, bytes_of(std::vector<uint16_t>{ 0x3C00, 0x3C00, 0x3C00, 0x3C00 }));
	rh->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(rh->get_pixel(0, 0).r, 1.046875f);
	EXPECT_EQ(rh->get_pixel(1, 0).r, 1.0234375f);
	EXPECT_EQ(rh->get_pixel(2, 2).r, 1.0f);
}

TEST(ImageResize, EveryFormatAndModeKeepsAConstantImage) {
	for (Image::Format format : resizable_formats) {
		for (Image::Interpolation mode : all_modes) {
			SCOPED_TRACE(testing::Message() << Image::get_format_name(format).utf8().get_data() << " mode " << int(mode));
			Ref<Image> image = Image::create_empty(6, 4, false, format);
			image->fill(Color(1, 0.5, 0.25, 1));
			const std::vector<uint8_t> base = image_bytes(image);
			const std::vector<uint8_t> pixel(base.begin(), base.begin() + Image::format_pixel_bytes(format));
			for (const Vector2i size : { Vector2i(3, 2), Vector2i(11, 7), Vector2i(1, 1) }) {
				Ref<Image> resized = image->duplicate();
				resized->resize(size.x, size.y, mode);
				ASSERT_EQ(resized->get_size(), size);
				ASSERT_EQ(resized->get_format(), format);
				ASSERT_EQ(resized->get_data_size(), Image::compute_data_size(size.x, size.y, format, false));
				if (mode == Image::INTERPOLATE_CUBIC) {
					continue; // Its edge weights do not sum to one.
				}
				const std::vector<uint8_t> bytes = image_bytes(resized);
				for (size_t i = 0; i < bytes.size(); i += pixel.size()) {
					ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + i + pixel.size()), pixel) << "pixel " << i / pixel.size();
				}
			}
		}
	}
}

TEST(ImageResize, SameSizeAndMipmaps) {
	// The current size returns at once: the chain is not rebuilt.
	Ref<Image> chain = image_from_bytes(2, 2, true, Image::FORMAT_L8, { 10, 20, 30, 40, 99 });
	chain->resize(2, 2, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(image_bytes(chain), (std::vector<uint8_t>{ 10, 20, 30, 40, 99 }));

	// Otherwise an image with mipmaps gets a rebuilt chain in every mode.
	for (Image::Interpolation mode : all_modes) {
		Ref<Image> image = image_from_bytes(2, 2, true, Image::FORMAT_L8, { 10, 20, 30, 40, 99 });
		image->resize(4, 2, mode);
		EXPECT_TRUE(image->has_mipmaps());
		ASSERT_EQ(image->get_data_size(), 8 + 2 + 1);
		Ref<Image> expected = image->image_from_level(0);
		expected->generate_mipmaps();
		EXPECT_EQ(image_bytes(image), image_bytes(expected)) << int(mode);
	}

	// The buffer handed out before the resize keeps the old pixels.
	Ref<Image> image = image_from_bytes(2, 1, false, Image::FORMAT_L8, { 0, 255 });
	const Vector<uint8_t> held = image->get_data();
	image->resize(4, 1);
	EXPECT_EQ(held.size(), 2);
	EXPECT_EQ(held[1], 255);
}

TEST(ImageResize, TrilinearBlendsTheTwoNearestLevels) {
	// A chain whose levels are constants: each level resamples to its constant,
	// so the result shows the chosen levels and the blend weight alone.
	auto leveled = [](int p_w, int p_h) {
		Ref<Image> image = Image::create_empty(p_w, p_h, true, Image::FORMAT_L8);
		Vector<uint8_t> data = image->get_data();
		for (int level = 0; level <= image->get_mipmap_count(); level++) {
			int64_t ofs = 0;
			int64_t size = 0;
			image->get_level_offset_and_size(level, ofs, size);
			memset(data.ptrw() + ofs, 10 + 20 * level, size);
		}
		image->set_data(p_w, p_h, true, Image::FORMAT_L8, data);
		return image;
	};
	struct Case {
		int from_w;
		int from_h;
		int to;
		int value;
	};
	const Case cases[] = {
		// s = 0.390625, level 1.356: levels 1 (30) and 2 (50), alpha 164.
		{ 256, 256, 100, (50 * (256 - 164) + 30 * 164) >> 8 },
		// Level 2 exactly: read alone.
		{ 256, 256, 64, 50 },
		// Beyond the chain: the 1x1 level 8 alone.
		{ 256, 256, 1, 170 },
		// s = 0.5859375: levels 0 (10) and 1 (30), alpha 58.
		{ 256, 128, 100, (30 * (256 - 58) + 10 * 58) >> 8 },
	};
	for (const Case &c : cases) {
		Ref<Image> image = leveled(c.from_w, c.from_h);
		image->resize(c.to, c.to, Image::INTERPOLATE_TRILINEAR);
		ASSERT_EQ(image->get_size(), Vector2i(c.to, c.to));
		EXPECT_TRUE(image->has_mipmaps());
		EXPECT_EQ(image->get_pixel(0, 0).get_r8(), c.value) << c.from_w << "x" << c.from_h << " to " << c.to;
		EXPECT_EQ(image->get_pixel(c.to - 1, c.to - 1).get_r8(), c.value);
	}

	// Without mipmaps a trilinear reduction reads level 0 like bilinear.
	Ref<Image> plain = image_from_bytes(4, 1, false, Image::FORMAT_L8, { 0, 100, 200, 255 });
	plain->resize(2, 1, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(image_bytes(plain), (std::vector<uint8_t>{ 50, 227 }));
	EXPECT_FALSE(plain->has_mipmaps());

	// Wide components blend as values of their type.
	Ref<Image> floats = Image::create_empty(4, 4, true, Image::FORMAT_RF);
	Vector<uint8_t> data = floats->get_data();
	float *f = reinterpret_cast<float *>(data.ptrw());
	for (int i = 0; i < 16; i++) {
		f[i] = 0.0f;
	}
	for (int i = 16; i < 20; i++) {
		f[i] = 1.0f;
	}
	f[20] = 3.0f;
	floats->set_data(4, 4, true, Image::FORMAT_RF, data);
	// 4x4 to 3x1: s = (0.75 + 0.25) / 2 = 0.5, level 1 alone.
	floats->resize(3, 1, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(values_of<float>(floats)[0], 1.0f);
}

TEST(ImageResize, ResizeToPowerOfTwo) {
	struct Case {
		int w;
		int h;
		bool square;
		int to_w;
		int to_h;
	};
	const Case cases[] = {
		{ 100, 30, false, 128, 32 },
		{ 100, 30, true, 128, 128 },
		{ 65, 1, false, 128, 1 },
		{ 64, 64, false, 64, 64 },
		{ 1, 1, true, 1, 1 },
	};
	for (const Case &c : cases) {
		Ref<Image> image = Image::create_empty(c.w, c.h, true, Image::FORMAT_RGB8);
		const uint8_t *before = image->ptr();
		image->resize_to_po2(c.square);
		EXPECT_EQ(image->get_size(), Vector2i(c.to_w, c.to_h));
		EXPECT_TRUE(image->has_mipmaps());
		if (c.w == c.to_w && c.h == c.to_h) {
			EXPECT_EQ(image->ptr(), before); // Untouched: not even the chain is rebuilt.
		}
	}
}

namespace {

// Lanczos written plainly from its definition: column by column into a float
// buffer, then row by row, every sum in ascending tap order.
float reference_lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	auto sinc = [](float p_u) { return p_u == 0.0f ? 1.0f : std::sin(p_u) / p_u; };
	return sinc(3.1415927f * p_x) * sinc((p_x / 3.0f) * 3.1415927f);
}

std::vector<float> reference_lanczos(const std::vector<float> &p_src, int p_sw, int p_sh, int p_dw, int p_dh, int p_cc) {
	auto pass = [&](const std::vector<float> &p_in, int p_in_len, int p_out_len, int p_lines, bool p_horizontal) {
		// Output: p_lines lines of p_out_len samples along the axis.
		std::vector<float> out(size_t(p_out_len) * p_lines * p_cc);
		const float scale = float(p_in_len) / float(p_out_len);
		const float factor = std::max(scale, 1.0f);
		const int64_t half = int64_t(factor * 3.0f);
		for (int i = 0; i < p_out_len; i++) {
			const float centre = scale * (float(i) + 0.5f);
			const int64_t c = int64_t(std::floor(centre));
			const int64_t start = std::max<int64_t>(c - half + 1, 0);
			const int64_t end = std::min<int64_t>(p_in_len - 1, c + half);
			for (int line = 0; line < p_lines; line++) {
				float wsum = 0.0f;
				std::vector<float> sums(p_cc, 0.0f);
				for (int64_t t = start; t <= end; t++) {
					const float w = reference_lanczos_weight((float(t) + 0.5f - centre) / factor);
					wsum += w;
					const size_t at = p_horizontal ? (size_t(line) * p_in_len + t) : (size_t(t) * p_lines + line);
					for (int ch = 0; ch < p_cc; ch++) {
						sums[ch] += p_in[at * p_cc + ch] * w;
					}
				}
				const size_t to = p_horizontal ? (size_t(line) * p_out_len + i) : (size_t(i) * p_lines + line);
				for (int ch = 0; ch < p_cc; ch++) {
					out[to * p_cc + ch] = sums[ch] / wsum;
				}
			}
		}
		return out;
	};
	const std::vector<float> columns = pass(p_src, p_sw, p_dw, p_sh, true);
	return pass(columns, p_sh, p_dh, p_dw, false);
}

} // namespace

TEST(ImageResize, LanczosMatchesAPlainReference) {
	std::mt19937 rng(11);
	const int sizes[][4] = { { 9, 7, 4, 3 }, { 5, 6, 13, 11 }, { 40, 3, 7, 9 }, { 2, 2, 1, 1 }, { 64, 48, 17, 5 } };
	for (const auto &sz : sizes) {
		for (Image::Format format : { Image::FORMAT_RGBA8, Image::FORMAT_RGF, Image::FORMAT_RH, Image::FORMAT_RGB16 }) {
			SCOPED_TRACE(testing::Message() << Image::get_format_name(format).utf8().get_data() << " " << sz[0] << "x" << sz[1] << " to " << sz[2] << "x" << sz[3]);
			Ref<Image> image = Image::create_empty(sz[0], sz[1], false, format);
			const int cc = format == Image::FORMAT_RGBA8 ? 4 : (format == Image::FORMAT_RGF ? 2 : (format == Image::FORMAT_RH ? 1 : 3));
			std::vector<float> samples(size_t(sz[0]) * sz[1] * cc);
			Vector<uint8_t> data = image->get_data();
			for (size_t i = 0; i < samples.size(); i++) {
				switch (format) {
					case Image::FORMAT_RGBA8:
						data.ptrw()[i] = uint8_t(rng());
						samples[i] = data[i];
						break;
					case Image::FORMAT_RGF: {
						const float v = float(rng() % 2000) / 100.0f - 10.0f;
						memcpy(data.ptrw() + i * 4, &v, 4);
						samples[i] = v;
					} break;
					case Image::FORMAT_RH: {
						const uint16_t h = uint16_t(0x3000 + rng() % 0x1000);
						memcpy(data.ptrw() + i * 2, &h, 2);
						samples[i] = Math::half_to_float(h);
					} break;
					default: {
						const uint16_t v = uint16_t(rng());
						memcpy(data.ptrw() + i * 2, &v, 2);
						samples[i] = v;
					} break;
				}
			}
			image->set_data(sz[0], sz[1], false, format, data);
			image->resize(sz[2], sz[3], Image::INTERPOLATE_LANCZOS);
			const std::vector<float> expected = reference_lanczos(samples, sz[0], sz[1], sz[2], sz[3], cc);
			const Vector<uint8_t> out = image->get_data();
			for (size_t i = 0; i < expected.size(); i++) {
				switch (format) {
					case Image::FORMAT_RGBA8:
						ASSERT_EQ(out[i], uint8_t(std::clamp(std::nearbyint(expected[i]), 0.0f, 255.0f))) << i;
						break;
					case Image::FORMAT_RGF: {
						float v;
						memcpy(&v, out.ptr() + i * 4, 4);
						ASSERT_EQ(v, expected[i]) << i;
					} break;
					case Image::FORMAT_RH: {
						uint16_t h;
						memcpy(&h, out.ptr() + i * 2, 2);
						ASSERT_EQ(h, Math::make_half_float(expected[i])) << i;
					} break;
					default: {
						uint16_t v;
						memcpy(&v, out.ptr() + i * 2, 2);
						ASSERT_EQ(v, uint16_t(std::clamp(std::nearbyint(expected[i]), 0.0f, 65535.0f))) << i;
					} break;
				}
			}
		}
	}
}
