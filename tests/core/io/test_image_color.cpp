#include "core/io/image.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ImageColor, AdjustBrightnessContrastSaturation) {
	struct Case {
		float brightness;
		float contrast;
		float saturation;
		std::vector<uint8_t> out;
	};
	const Case cases[] = {
		// Contrast 0: every channel 0.5, stored truncated as 127.
		{ 1, 0, 1, { 127, 127, 127, 77 } },
		// Saturation 0: the three channels become their mean.
		{ 1, 1, 0, { 170, 170, 170, 77 } },
		{ 0, 1, 1, { 0, 0, 0, 77 } },
	};
	for (const Case &c : cases) {
		Ref<Image> image = image_from_bytes(1, 1, false, Image::FORMAT_RGBA8, { 0, 255, 255, 77 });
		image->adjust_bcs(c.brightness, c.contrast, c.saturation);
		EXPECT_EQ(image_bytes(image), c.out) << c.brightness << " " << c.contrast << " " << c.saturation;
	}
	// Every level is adjusted.
	Ref<Image> chain = Image::create_empty(2, 2, true, Image::FORMAT_RGB8);
	chain->adjust_bcs(1, 0, 1);
	EXPECT_EQ(image_bytes(chain), std::vector<uint8_t>(15, 127));

	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->adjust_bcs(1, 1, 1);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot adjust_bcs in compressed image formats." });
}

TEST(ImageColor, FixAlphaEdgesSpreadsOneStep) {
	Ref<Image> image = Image::create_empty(11, 11, false, Image::FORMAT_RGBA8);
	image->fill(Color(0, 0, 1, 0.02));
	image->set_pixel(5, 5, Color(1, 0, 0, 1));
	image->fix_alpha_edges();
	for (int y = 0; y < 11; y++) {
		for (int x = 0; x < 11; x++) {
			const Color c = image->get_pixel(x, y);
			if (x == 5 && y == 5) {
				EXPECT_EQ(c, Color(1, 0, 0, 1));
			} else if (std::abs(x - 5) <= 4 && std::abs(y - 5) <= 4) {
				EXPECT_EQ(c.get_r8(), 255) << x << "," << y;
				EXPECT_EQ(c.get_b8(), 0);
				EXPECT_EQ(c.get_a8(), 5); // The alpha stays.
			} else {
				EXPECT_EQ(c.get_b8(), 255) << x << "," << y;
			}
		}
	}

	// The nearest visible pixel wins, the first found on a tie.
	Ref<Image> row = image_from_bytes(4, 1, false, Image::FORMAT_RGBA8, { 10, 10, 10, 255, 0, 0, 0, 0, 0, 0, 0, 0, 90, 90, 90, 20 });
	row->fix_alpha_edges();
	EXPECT_EQ(image_bytes(row), (std::vector<uint8_t>{ 10, 10, 10, 255, 10, 10, 10, 0, 90, 90, 90, 0, 90, 90, 90, 20 }));

	// Other formats are left alone, silently.
	Ref<Image> la = image_from_bytes(2, 1, false, Image::FORMAT_LA8, { 10, 255, 0, 0 });
	ErrorCapture capture;
	la->fix_alpha_edges();
	la->premultiply_alpha();
	EXPECT_EQ(image_bytes(la), (std::vector<uint8_t>{ 10, 255, 0, 0 }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST(ImageColor, PremultiplyAlpha) {
	Ref<Image> image = image_from_bytes(3, 1, true, Image::FORMAT_RGBA8, { 255, 128, 0, 128, 200, 100, 50, 255, 200, 100, 50, 0, 9, 9, 9, 9 });
	image->premultiply_alpha();
	// Level 0 only.
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 128, 64, 0, 128, 200, 100, 50, 255, 0, 0, 0, 0, 9, 9, 9, 9 }));
}

TEST(ImageColor, BumpMapToNormalMap) {
	Ref<Image> flat = Image::create_empty(3, 2, true, Image::FORMAT_L8);
	flat->fill(Color(0.5, 0.5, 0.5));
	flat->bump_map_to_normal_map();
	EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(flat->has_mipmaps());
	EXPECT_EQ(image_bytes(flat), (std::vector<uint8_t>{ 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255 }));

	// A slope to the right: dx = scale * (h(x + 1) - h(x)), wrapping at the edge.
	Ref<Image> ramp = image_from_bytes(2, 1, false, Image::FORMAT_RF, bytes_of(std::vector<float>{ 0.0f, 0.75f }));
	ramp->bump_map_to_normal_map(1.0f);
	// Pixel 0: dx = 0.75, normal (-0.6, 0, 0.8). Pixel 1: dx = -0.75, (0.6, 0, 0.8).
	// Bytes are truncated: -0.6 as a float is a little below, giving 50.
	EXPECT_EQ(image_bytes(ramp), (std::vector<uint8_t>{ 50, 127, 229, 255, 204, 127, 229, 255 }));

	ErrorCapture capture;
	Ref<Image> dxt = Image::create_empty(4, 4, true, Image::FORMAT_DXT1);
	dxt->bump_map_to_normal_map();
	EXPECT_TRUE(dxt->has_mipmaps());
	Ref<Image> empty;
	empty.instantiate();
	empty->bump_map_to_normal_map();
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"is_compressed()\" is true.", "Parameter \"rp\" is null." }));
}

TEST(ImageColor, ImageMetrics) {
	Ref<Image> a = image_from_bytes(2, 1, false, Image::FORMAT_RGBA8, { 10, 20, 30, 255, 40, 50, 60, 255 });
	Dictionary same = a->compute_image_metrics(a, false);
	const Array keys = same.keys();
	const char *names[] = { "max", "mean", "mean_squared", "root_mean_squared", "peak_snr" };
	ASSERT_EQ(keys.size(), 5);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(String(keys[i]), names[i]);
	}
	EXPECT_EQ(double(same["max"]), 0.0);
	EXPECT_EQ(double(same["mean"]), 0.0);
	EXPECT_EQ(double(same["root_mean_squared"]), 0.0);
	EXPECT_EQ(double(same["peak_snr"]), 1e10);

	// Over the common top-left area: one channel differs by 4 in 8 samples.
	Ref<Image> b = image_from_bytes(3, 1, false, Image::FORMAT_RGBA8, { 14, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0 });
	Dictionary d = a->compute_image_metrics(b, false);
	EXPECT_EQ(double(d["max"]), 4.0);
	EXPECT_EQ(double(d["mean"]), 0.5);
	EXPECT_EQ(double(d["mean_squared"]), 2.0);
	EXPECT_EQ(double(d["root_mean_squared"]), std::sqrt(2.0));
	EXPECT_DOUBLE_EQ(double(d["peak_snr"]), 20.0 * std::log10(255.0 / std::sqrt(2.0)));

	// The luma metric counts one sample per pixel.
	Ref<Image> grey_a = image_from_bytes(2, 1, false, Image::FORMAT_RGB8, { 100, 100, 100, 50, 50, 50 });
	Ref<Image> grey_b = image_from_bytes(2, 1, false, Image::FORMAT_RGB8, { 104, 104, 104, 50, 50, 50 });
	Dictionary luma = grey_a->compute_image_metrics(grey_b, true);
	EXPECT_EQ(double(luma["max"]), 4.0);
	EXPECT_EQ(double(luma["mean"]), 2.0);
	EXPECT_EQ(double(luma["mean_squared"]), 8.0);

	ErrorCapture capture;
	Dictionary none = a->compute_image_metrics(Ref<Image>(), false);
	EXPECT_EQ(double(none["mean"]), INFINITY);
	EXPECT_EQ(double(none["peak_snr"]), 0.0);
	Ref<Image> hdr = Image::create_empty(2, 1, false, Image::FORMAT_RGBAH);
	a->compute_image_metrics(hdr, false);
	Ref<Image> bright = Image::create_empty(1, 1, false, Image::FORMAT_RF);
	bright->set_pixel(0, 0, Color(2, 0, 0));
	EXPECT_TRUE(a->compute_image_metrics(bright, false).is_empty());
	// No common area: an error, not NaN.
	Ref<Image> empty;
	empty.instantiate();
	Dictionary no_area = a->compute_image_metrics(empty, false);
	EXPECT_EQ(double(no_area["mean"]), INFINITY);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_compared_image.is_null()\" is true. Returning: result",
									   "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result",
									   "Condition \"color_b.r > 1.0f\" is true. Returning: Dictionary()",
									   "Condition \"w <= 0 || h <= 0\" is true. Returning: result",
							   }));
	EXPECT_EQ(capture.errors[1].message, "Metrics on HDR images are not supported.");
	EXPECT_EQ(capture.errors[2].message, "Can't compare HDR colors.");
}
