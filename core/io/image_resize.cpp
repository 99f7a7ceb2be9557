// Image: resampling. One scaler per interpolation mode, component type and
// channel count, so that no per-pixel loop tests the format.

#include "core/io/image.h"

#include "core/io/image_pixel_codec.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <cmath>

using namespace ImagePixelCodec;

namespace {

enum class Comp {
	U8,
	F32,
	F16,
	U16,
};

template <Comp K>
struct CompType;
template <>
struct CompType<Comp::U8> {
	typedef uint8_t T;
};
template <>
struct CompType<Comp::F32> {
	typedef float T;
};
template <>
struct CompType<Comp::F16> {
	typedef uint16_t T;
};
template <>
struct CompType<Comp::U16> {
	typedef uint16_t T;
};

// A sample as a float: half floats decoded exactly, integers widened.
template <Comp K>
inline float sample_to_float(typename CompType<K>::T p_value) {
	if constexpr (K == Comp::F16) {
		return half_to_float(p_value);
	} else {
		return float(p_value);
	}
}

// A float result rounded (halves to even) and clamped for the integer
// components, encoded for halves, kept for floats.
template <Comp K>
inline typename CompType<K>::T float_to_sample(float p_value) {
	if constexpr (K == Comp::U8 || K == Comp::U16) {
		constexpr float MAX_VALUE = K == Comp::U8 ? 255.0f : 65535.0f;
		const float v = std::nearbyint(p_value);
		if (!(v > 0.0f)) {
			return 0;
		}
		return typename CompType<K>::T(v > MAX_VALUE ? MAX_VALUE : v);
	} else if constexpr (K == Comp::F16) {
		return float_to_half(p_value);
	} else {
		return p_value;
	}
}

typedef bool (*ScaleFunc)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height);

/* Nearest: the pixel under the centre of each destination pixel. */

template <int CC, int BYTES>
bool resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	constexpr int PIXEL = CC * BYTES;
	LocalVector<uint32_t> columns;
	columns.resize(p_dst_width);
	for (uint32_t j = 0; j < p_dst_width; j++) {
		columns[j] = uint32_t((double(j) + 0.5) * double(p_src_width) / double(p_dst_width));
	}
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const uint32_t row = uint32_t((double(i) + 0.5) * double(p_src_height) / double(p_dst_height));
		const uint8_t *src_row = p_src + uint64_t(row) * p_src_width * PIXEL;
		uint8_t *dst_row = p_dst + uint64_t(i) * p_dst_width * PIXEL;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			memcpy(dst_row + uint64_t(j) * PIXEL, src_row + uint64_t(columns[j]) * PIXEL, PIXEL);
		}
	}
	return true;
}

/* Bilinear: positions in fixed point with 8 fractional bits. */

struct BilinearTap {
	uint32_t near;
	uint32_t far;
	uint32_t fraction; // Weight of `far`, in 256ths.
};

inline BilinearTap bilinear_tap(uint32_t p_index, uint32_t p_src_size, uint32_t p_dst_size) {
	const uint32_t f = uint32_t((double(p_index) + 0.5) * double(p_src_size) * 256.0 / double(p_dst_size));
	BilinearTap tap;
	tap.near = f >= 128 ? (f - 128) >> 8 : 0;
	tap.far = MIN((f + 128) >> 8, p_src_size - 1);
	tap.fraction = (f + 128) & 255;
	return tap;
}

template <int CC, Comp K>
bool resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename CompType<K>::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	LocalVector<BilinearTap> columns;
	columns.resize(p_dst_width);
	for (uint32_t j = 0; j < p_dst_width; j++) {
		columns[j] = bilinear_tap(j, p_src_width, p_dst_width);
	}
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const BilinearTap rows = bilinear_tap(i, p_src_height, p_dst_height);
		const T *upper = src + uint64_t(rows.near) * p_src_width * CC;
		const T *lower = src + uint64_t(rows.far) * p_src_width * CC;
		T *out = dst + uint64_t(i) * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const BilinearTap &col = columns[j];
			const uint64_t c0 = uint64_t(col.near) * CC;
			const uint64_t c1 = uint64_t(col.far) * CC;
			for (int c = 0; c < CC; c++) {
				if constexpr (K == Comp::U8) {
					const int32_t a = upper[c0 + c];
					const int32_t b = upper[c1 + c];
					const int32_t cc = lower[c0 + c];
					const int32_t d = lower[c1 + c];
					const int32_t top = (a << 8) + (b - a) * int32_t(col.fraction);
					const int32_t bottom = (cc << 8) + (d - cc) * int32_t(col.fraction);
					out[c] = uint8_t((top + (((bottom - top) * int32_t(rows.fraction)) >> 8)) >> 8);
				} else {
					const float fx = float(col.fraction) / 256.0f;
					const float fy = float(rows.fraction) / 256.0f;
					const float a = sample_to_float<K>(upper[c0 + c]);
					const float b = sample_to_float<K>(upper[c1 + c]);
					const float cc = sample_to_float<K>(lower[c0 + c]);
					const float d = sample_to_float<K>(lower[c1 + c]);
					const float top = a + (b - a) * fx;
					const float bottom = cc + (d - cc) * fx;
					const float result = top + fy * (bottom - top);
					if constexpr (K == Comp::U16) {
						out[c] = uint16_t(result);
					} else if constexpr (K == Comp::F16) {
						out[c] = float_to_half(result);
					} else {
						out[c] = result;
					}
				}
			}
			out += CC;
		}
	}
	return true;
}

/* Cubic convolution, a = -0.5, over 4x4 samples, weights not normalised. */

inline double cubic_weight(double p_x) {
	const double t = std::fabs(p_x);
	if (t <= 1.0) {
		return t * (t * (t * 1.5 - 2.5)) + 1.0;
	}
	if (t < 2.0) {
		return t * (t * (2.5 - t * 0.5) - 4.0) + 2.0;
	}
	return 0.0;
}

struct CubicTaps {
	int64_t first; // Position truncated toward zero.
	double weights[4]; // For offsets -1 to 2.
};

template <int CC, Comp K>
bool resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename CompType<K>::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const double xfac = double(p_src_width) / double(p_dst_width);
	const double yfac = double(p_src_height) / double(p_dst_height);
	const int64_t max_x = int64_t(p_src_width) - 1;
	const int64_t max_y = int64_t(p_src_height) - 1;

	LocalVector<CubicTaps> columns;
	columns.resize(p_dst_width);
	for (uint32_t x = 0; x < p_dst_width; x++) {
		const double ox = xfac * (double(x) + 0.5) - 0.5;
		const int64_t ox1 = int64_t(ox);
		const double dx = ox - double(ox1);
		columns[x].first = ox1;
		for (int m = -1; m <= 2; m++) {
			columns[x].weights[m + 1] = cubic_weight(double(m) - dx);
		}
	}

	for (uint32_t y = 0; y < p_dst_height; y++) {
		const double oy = yfac * (double(y) + 0.5) - 0.5;
		const int64_t oy1 = int64_t(oy);
		const double dy = oy - double(oy1);
		double row_weights[4];
		const T *rows[4];
		for (int n = -1; n <= 2; n++) {
			row_weights[n + 1] = cubic_weight(dy - double(n));
			rows[n + 1] = src + uint64_t(CLAMP(oy1 + n, int64_t(0), max_y)) * p_src_width * CC;
		}
		T *out = dst + uint64_t(y) * p_dst_width * CC;
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const CubicTaps &col = columns[x];
			uint64_t cols[4];
			for (int m = -1; m <= 2; m++) {
				cols[m + 1] = uint64_t(CLAMP(col.first + m, int64_t(0), max_x)) * CC;
			}
			double sums[CC] = {};
			for (int n = 0; n < 4; n++) {
				for (int m = 0; m < 4; m++) {
					const double weight = row_weights[n] * col.weights[m];
					const T *px = rows[n] + cols[m];
					for (int c = 0; c < CC; c++) {
						sums[c] += double(sample_to_float<K>(px[c])) * weight;
					}
				}
			}
			for (int c = 0; c < CC; c++) {
				out[c] = float_to_sample<K>(float(sums[c]));
			}
			out += CC;
		}
	}
	return true;
}

/* Lanczos, 3 lobes, separable: columns into a float buffer, then rows. */

constexpr float LANCZOS_PI = 3.1415927f;

inline float sinc(float p_u) {
	return p_u == 0.0f ? 1.0f : std::sin(p_u) / p_u;
}

inline float lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	return sinc(LANCZOS_PI * p_x) * sinc((p_x / 3.0f) * LANCZOS_PI);
}

// The taps of one destination position along an axis of p_src_size samples.
struct LanczosWindow {
	int64_t start;
	int64_t end;
};

inline LanczosWindow lanczos_window(uint32_t p_index, float p_scale, float p_scale_factor, int64_t p_half_width, uint32_t p_src_size, float *r_weights) {
	const float centre = p_scale * (float(p_index) + 0.5f);
	const int64_t c = int64_t(std::floor(centre));
	LanczosWindow window;
	window.start = MAX(c - p_half_width + 1, int64_t(0));
	window.end = MIN(int64_t(p_src_size) - 1, c + p_half_width);
	for (int64_t t = window.start; t <= window.end; t++) {
		r_weights[t - window.start] = lanczos_weight((float(t) + 0.5f - centre) / p_scale_factor);
	}
	return window;
}

template <int CC, Comp K>
bool resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename CompType<K>::T T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);

	const float x_scale = float(p_src_width) / float(p_dst_width);
	const float x_factor = MAX(x_scale, 1.0f);
	const int64_t x_half = int64_t(x_factor * 3.0f);
	const float y_scale = float(p_src_height) / float(p_dst_height);
	const float y_factor = MAX(y_scale, 1.0f);
	const int64_t y_half = int64_t(y_factor * 3.0f);

	// The horizontal pass keeps every column's window, so that it can run
	// along the source rows; the vertical pass sums whole buffer rows.
	float *buffer = memnew_arr(float, uint64_t(p_src_height) * p_dst_width * CC);
	float *x_weights = memnew_arr(float, uint64_t(p_dst_width) * 2 * x_half);
	LanczosWindow *x_windows = memnew_arr(LanczosWindow, p_dst_width);
	float *y_weights = memnew_arr(float, 2 * y_half);
	float *row_sums = memnew_arr(float, uint64_t(p_dst_width) * CC);
	const bool allocated = buffer && x_weights && x_windows && y_weights && row_sums;

	if (allocated) {
		// Pass 1: each source row to destination width.
		for (uint32_t x = 0; x < p_dst_width; x++) {
			x_windows[x] = lanczos_window(x, x_scale, x_factor, x_half, p_src_width, x_weights + uint64_t(x) * 2 * x_half);
		}
		for (uint32_t y = 0; y < p_src_height; y++) {
			const T *row = src + uint64_t(y) * p_src_width * CC;
			float *out = buffer + uint64_t(y) * p_dst_width * CC;
			for (uint32_t x = 0; x < p_dst_width; x++) {
				const LanczosWindow &window = x_windows[x];
				const float *weights = x_weights + uint64_t(x) * 2 * x_half;
				float weight_sum = 0.0f;
				float sums[CC] = {};
				for (int64_t t = window.start; t <= window.end; t++) {
					const float w = weights[t - window.start];
					weight_sum += w;
					for (int c = 0; c < CC; c++) {
						sums[c] += sample_to_float<K>(row[t * CC + c]) * w;
					}
				}
				for (int c = 0; c < CC; c++) {
					out[uint64_t(x) * CC + c] = sums[c] / weight_sum;
				}
			}
		}
		// Pass 2: each destination row from the buffer rows of its window.
		for (uint32_t y = 0; y < p_dst_height; y++) {
			const LanczosWindow window = lanczos_window(y, y_scale, y_factor, y_half, p_src_height, y_weights);
			float weight_sum = 0.0f;
			for (uint64_t i = 0; i < uint64_t(p_dst_width) * CC; i++) {
				row_sums[i] = 0.0f;
			}
			for (int64_t t = window.start; t <= window.end; t++) {
				const float w = y_weights[t - window.start];
				weight_sum += w;
				const float *px = buffer + uint64_t(t) * p_dst_width * CC;
				for (uint64_t i = 0; i < uint64_t(p_dst_width) * CC; i++) {
					row_sums[i] += px[i] * w;
				}
			}
			T *out = dst + uint64_t(y) * p_dst_width * CC;
			for (uint64_t i = 0; i < uint64_t(p_dst_width) * CC; i++) {
				out[i] = float_to_sample<K>(row_sums[i] / weight_sum);
			}
		}
	}

	if (buffer) {
		memdelete_arr(buffer);
	}
	if (x_weights) {
		memdelete_arr(x_weights);
	}
	if (x_windows) {
		memdelete_arr(x_windows);
	}
	if (y_weights) {
		memdelete_arr(y_weights);
	}
	if (row_sums) {
		memdelete_arr(row_sums);
	}
	return allocated;
}

/* Selection. */

// The component type and channel count of the formats that can be resampled.
bool scaler_layout(Image::Format p_format, Comp &r_comp, int &r_channels) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			r_comp = Comp::U8;
			r_channels = 1;
			return true;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			r_comp = Comp::U8;
			r_channels = 2;
			return true;
		case Image::FORMAT_RGB8:
			r_comp = Comp::U8;
			r_channels = 3;
			return true;
		case Image::FORMAT_RGBA8:
			r_comp = Comp::U8;
			r_channels = 4;
			return true;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF:
			r_comp = Comp::F32;
			r_channels = p_format - Image::FORMAT_RF + 1;
			return true;
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH:
			r_comp = Comp::F16;
			r_channels = p_format - Image::FORMAT_RH + 1;
			return true;
		case Image::FORMAT_R16:
		case Image::FORMAT_RG16:
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGBA16:
			r_comp = Comp::U16;
			r_channels = p_format - Image::FORMAT_R16 + 1;
			return true;
		case Image::FORMAT_R16I:
		case Image::FORMAT_RG16I:
		case Image::FORMAT_RGB16I:
		case Image::FORMAT_RGBA16I:
			r_comp = Comp::U16;
			r_channels = p_format - Image::FORMAT_R16I + 1;
			return true;
		default:
			return false;
	}
}

template <template <int, Comp> class F, int CC>
ScaleFunc by_comp(Comp p_comp) {
	switch (p_comp) {
		case Comp::U8:
			return F<CC, Comp::U8>::func;
		case Comp::F32:
			return F<CC, Comp::F32>::func;
		case Comp::F16:
			return F<CC, Comp::F16>::func;
		case Comp::U16:
			return F<CC, Comp::U16>::func;
	}
	return nullptr;
}

template <template <int, Comp> class F>
ScaleFunc by_layout(Comp p_comp, int p_channels) {
	switch (p_channels) {
		case 1:
			return by_comp<F, 1>(p_comp);
		case 2:
			return by_comp<F, 2>(p_comp);
		case 3:
			return by_comp<F, 3>(p_comp);
		case 4:
			return by_comp<F, 4>(p_comp);
	}
	return nullptr;
}

template <int CC, Comp K>
struct NearestScaler {
	// Half floats and 16-bit integers share the 2-byte copies.
	static constexpr ScaleFunc func = &resample_nearest<CC, int(sizeof(typename CompType<K>::T))>;
};
template <int CC, Comp K>
struct BilinearScaler {
	static constexpr ScaleFunc func = &resample_bilinear<CC, K>;
};
template <int CC, Comp K>
struct CubicScaler {
	static constexpr ScaleFunc func = &resample_cubic<CC, K>;
};
template <int CC, Comp K>
struct LanczosScaler {
	static constexpr ScaleFunc func = &resample_lanczos<CC, K>;
};

ScaleFunc scaler_for(Image::Interpolation p_interpolation, Comp p_comp, int p_channels) {
	switch (p_interpolation) {
		case Image::INTERPOLATE_NEAREST:
			return by_layout<NearestScaler>(p_comp, p_channels);
		case Image::INTERPOLATE_BILINEAR:
		case Image::INTERPOLATE_TRILINEAR:
			return by_layout<BilinearScaler>(p_comp, p_channels);
		case Image::INTERPOLATE_CUBIC:
			return by_layout<CubicScaler>(p_comp, p_channels);
		case Image::INTERPOLATE_LANCZOS:
			return by_layout<LanczosScaler>(p_comp, p_channels);
	}
	return nullptr;
}

// The trilinear blend: p_second becomes the weighted mean of itself
// (256 - alpha) and p_first (alpha), component by component.
template <Comp K>
void blend_levels(const uint8_t *p_first, uint8_t *p_second, uint64_t p_components, uint32_t p_alpha) {
	typedef typename CompType<K>::T T;
	const T *first = reinterpret_cast<const T *>(p_first);
	T *second = reinterpret_cast<T *>(p_second);
	for (uint64_t i = 0; i < p_components; i++) {
		if constexpr (K == Comp::U8 || K == Comp::U16) {
			second[i] = T((uint32_t(second[i]) * (256 - p_alpha) + uint32_t(first[i]) * p_alpha) >> 8);
		} else {
			const float mixed = (sample_to_float<K>(second[i]) * float(256 - p_alpha) + sample_to_float<K>(first[i]) * float(p_alpha)) / 256.0f;
			if constexpr (K == Comp::F16) {
				second[i] = float_to_half(mixed);
			} else {
				second[i] = mixed;
			}
		}
	}
}

} // namespace

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	if ((int64_t)p_width * (int64_t)p_height > MAX_PIXELS) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));
		return;
	}
	// Formats and modes without a scaler are refused rather than zeroed.
	Comp comp = Comp::U8;
	int channels = 0;
	ERR_FAIL_COND_MSG(!scaler_layout(format, comp, channels), vformat("Cannot resize images in the %s format; convert the image first.", get_format_name(format)));
	const ScaleFunc scale = scaler_for(p_interpolation, comp, channels);
	ERR_FAIL_NULL_MSG(scale, vformat("Invalid interpolation mode %d.", p_interpolation));

	if (p_width == width && p_height == height) {
		return;
	}

	Ref<Image> result;
	result.instantiate();
	result->initialize_data(p_width, p_height, false, format);
	ERR_FAIL_COND(result->is_empty());

	// Trilinear reductions read the two levels nearest the scale and blend them.
	int64_t first_ofs = 0;
	int first_w = width;
	int first_h = height;
	Ref<Image> second;
	int64_t second_ofs = 0;
	int second_w = 0;
	int second_h = 0;
	uint32_t alpha = 256;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float s = (float(p_width) / float(width) + float(p_height) / float(height)) * 0.5f;
		if (s < 1.0f) {
			const float level = logf(1.0f / s) / 0.6931472f;
			const int count = get_mipmap_count();
			const int first = CLAMP(int(std::floor(level)), 0, count);
			const int second_level = CLAMP(int(std::ceil(level)), 0, count);
			const float weight = (float(first) - level) + 1.0f;
			int64_t size = 0;
			get_level_offset_size_and_dimensions(first, first_ofs, size, first_w, first_h);
			if (first != second_level) {
				second.instantiate();
				second->initialize_data(p_width, p_height, false, format);
				get_level_offset_size_and_dimensions(second_level, second_ofs, size, second_w, second_h);
				const int a = int(weight * 256.0f);
				alpha = (a >= 0 && a <= 255) ? uint32_t(a) : 256;
			}
		}
	}

	const bool had_mipmaps = mipmaps;
	const uint8_t *src = data.ptr();
	const bool scaled = scale(src + first_ofs, result->data.ptrw(), uint32_t(first_w), uint32_t(first_h), uint32_t(p_width), uint32_t(p_height));
	ERR_FAIL_COND_MSG(!scaled, "Not enough memory to resize the image.");
	if (second.is_valid()) {
		scale(src + second_ofs, second->data.ptrw(), uint32_t(second_w), uint32_t(second_h), uint32_t(p_width), uint32_t(p_height));
		const uint64_t components = uint64_t(p_width) * uint64_t(p_height) * channels;
		switch (comp) {
			case Comp::U8:
				blend_levels<Comp::U8>(result->data.ptr(), second->data.ptrw(), components, alpha);
				break;
			case Comp::F32:
				blend_levels<Comp::F32>(result->data.ptr(), second->data.ptrw(), components, alpha);
				break;
			case Comp::F16:
				blend_levels<Comp::F16>(result->data.ptr(), second->data.ptrw(), components, alpha);
				break;
			case Comp::U16:
				blend_levels<Comp::U16>(result->data.ptr(), second->data.ptrw(), components, alpha);
				break;
		}
		result = second;
	}

	if (had_mipmaps) {
		result->generate_mipmaps(false);
	}
	_take_from(*result.ptr());
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	int w = int(next_power_of_2(uint32_t(width)));
	int h = int(next_power_of_2(uint32_t(height)));
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w == width && h == height) {
		return;
	}
	resize(w, h, p_interpolation);
}
