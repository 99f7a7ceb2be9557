// Image: whole-image colour filters and the comparison of two images.

#include "core/io/image.h"

#include <cmath>

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	// Every stored level is adjusted.
	const uint64_t count = uint64_t(data.size()) / format_pixel_bytes(format);
	uint8_t *p = data.ptrw();
	for (uint64_t i = 0; i < count; i++) {
		Color c = _get_color_at_ofs(p, uint32_t(i));
		for (int k = 0; k < 3; k++) {
			c.components[k] = p_contrast * (p_brightness * c.components[k] - 0.5f) + 0.5f;
		}
		const float centre = (c.r + c.g + c.b) / 3.0f;
		for (int k = 0; k < 3; k++) {
			c.components[k] = centre + p_saturation * (c.components[k] - centre);
		}
		_set_color_at_ofs(p, uint32_t(i), c);
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	constexpr int RADIUS = 4;
	constexpr uint8_t VISIBLE = 20;
	// Decisions read the pixels as they were before the call.
	const Vector<uint8_t> snapshot = data;
	const uint8_t *src = snapshot.ptr();
	uint8_t *dst = data.ptrw();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const uint64_t ofs = (uint64_t(y) * width + x) * 4;
			if (src[ofs + 3] >= VISIBLE) {
				continue;
			}
			int closest = INT32_MAX;
			int64_t closest_ofs = -1;
			for (int ky = MAX(0, y - RADIUS); ky <= MIN(height - 1, y + RADIUS); ky++) {
				for (int kx = MAX(0, x - RADIUS); kx <= MIN(width - 1, x + RADIUS); kx++) {
					const uint64_t kofs = (uint64_t(ky) * width + kx) * 4;
					if (src[kofs + 3] < VISIBLE) {
						continue;
					}
					const int dist = (kx - x) * (kx - x) + (ky - y) * (ky - y);
					if (dist < closest) {
						closest = dist;
						closest_ofs = int64_t(kofs);
					}
				}
			}
			if (closest_ofs >= 0) {
				dst[ofs + 0] = src[closest_ofs + 0];
				dst[ofs + 1] = src[closest_ofs + 1];
				dst[ofs + 2] = src[closest_ofs + 2];
			}
		}
	}
}

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	const uint64_t count = uint64_t(width) * uint64_t(height);
	uint8_t *p = data.ptrw();
	for (uint64_t i = 0; i < count; i++) {
		uint8_t *px = p + i * 4;
		const uint32_t a = px[3];
		px[0] = uint8_t((px[0] * a + 255) >> 8);
		px[1] = uint8_t((px[1] * a + 255) >> 8);
		px[2] = uint8_t((px[2] * a + 255) >> 8);
	}
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);

	const uint8_t *rp = data.ptr();
	ERR_FAIL_NULL(rp);
	const float *heights = reinterpret_cast<const float *>(rp);

	Vector<uint8_t> result;
	result.resize_uninitialized(int64_t(width) * height * 4);
	uint8_t *wp = result.ptrw();
	auto to_byte = [](float p_component) { return uint8_t(double(p_component) * 127.5 + 127.5); };
	for (int y = 0; y < height; y++) {
		const int below = y + 1 < height ? y + 1 : 0;
		for (int x = 0; x < width; x++) {
			const int right = x + 1 < width ? x + 1 : 0;
			const float here = heights[uint64_t(y) * width + x];
			const float dx = p_bump_scale * (heights[uint64_t(y) * width + right] - here);
			const float dy = p_bump_scale * (here - heights[uint64_t(below) * width + x]);
			// (1, 0, dx) x (0, 1, dy) = (-dx, -dy, 1), of length at least 1.
			const float length = Math::sqrt((dx * dx + dy * dy) + 1.0f);
			uint8_t *px = wp + (uint64_t(y) * width + x) * 4;
			px[0] = to_byte(-dx / length);
			px[1] = to_byte(-dy / length);
			px[2] = to_byte(1.0f / length);
			px[3] = 255;
		}
	}
	format = FORMAT_RGBA8;
	data = result;
}

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0;

	ERR_FAIL_COND_V(p_compared_image.is_null(), result);
	Ref<Image> compared_image = duplicate(true);
	Ref<Image> source_image = p_compared_image->duplicate(true);
	if (compared_image->is_compressed()) {
		const Error err = compared_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	if (source_image->is_compressed()) {
		const Error err = source_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	ERR_FAIL_COND_V_MSG((compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG((source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");

	const int w = MIN(compared_image->get_width(), source_image->get_width());
	const int h = MIN(compared_image->get_height(), source_image->get_height());
	// Without a common pixel every mean would be 0 / 0.
	ERR_FAIL_COND_V_MSG(w <= 0 || h <= 0, result, "Cannot compute metrics of images without a common area.");

	double histogram[256] = {};
	auto to_8bit = [](float p_channel) { return uint32_t(CLAMP(Math::round(p_channel * 255.0f), 0.0f, 255.0f)); };
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color color_a = compared_image->get_pixel(x, y);
			const Color color_b = source_image->get_pixel(x, y);
			if (!p_luma_metric) {
				ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(to_8bit(color_a.r)) - int(to_8bit(color_b.r)))]++;
				ERR_FAIL_COND_V_MSG(color_a.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(to_8bit(color_a.g)) - int(to_8bit(color_b.g)))]++;
				ERR_FAIL_COND_V_MSG(color_a.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(to_8bit(color_a.b)) - int(to_8bit(color_b.b)))]++;
				ERR_FAIL_COND_V_MSG(color_a.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(int(to_8bit(color_a.a)) - int(to_8bit(color_b.a)))]++;
			} else {
				ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				const uint32_t luma_a = (13938 * to_8bit(color_a.r) + 46869 * to_8bit(color_a.g) + 4729 * to_8bit(color_a.b) + 32768) >> 16;
				const uint32_t luma_b = (13938 * to_8bit(color_b.r) + 46869 * to_8bit(color_b.g) + 4729 * to_8bit(color_b.b) + 32768) >> 16;
				histogram[std::abs(int(luma_a) - int(luma_b))]++;
			}
		}
	}

	double image_metric_max = 0.0;
	double sum = 0.0;
	double sum2 = 0.0;
	for (int k = 0; k < 256; k++) {
		const double n = histogram[k];
		if (n == 0.0) {
			continue;
		}
		image_metric_max = k;
		sum += n * k;
		sum2 += (n * k) * k;
	}
	// One sample per channel, or one luma per pixel.
	const double total = double(uint64_t(w) * uint64_t(h)) * (p_luma_metric ? 1.0 : 4.0);
	const double mean = CLAMP(sum / total, 0.0, 255.0);
	const double mean_squared = CLAMP(sum2 / total, 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	const double peak_snr = mean_squared == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);

	result["max"] = image_metric_max;
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	result["peak_snr"] = peak_snr;
	return result;
}
