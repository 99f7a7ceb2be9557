// Image: crops, rotations, flips, the used rectangle, regions, and the
// rectangle copies and blends of level 0.

#include "core/io/image.h"

namespace {

// The source rectangle and destination of a rectangle copy, clipped to both
// images; false when nothing is left.
bool clip_rect(const Vector2i &p_src_size, const Vector2i &p_dst_size, const Rect2i &p_src_rect, const Vector2i &p_dest, Rect2i &r_src, Vector2i &r_dest) {
	int64_t sx = p_src_rect.position.x;
	int64_t sy = p_src_rect.position.y;
	int64_t sw = p_src_rect.size.x;
	int64_t sh = p_src_rect.size.y;
	int64_t dx = p_dest.x;
	int64_t dy = p_dest.y;
	if (sx < 0) {
		dx -= sx;
		sw += sx;
		sx = 0;
	}
	if (sy < 0) {
		dy -= sy;
		sh += sy;
		sy = 0;
	}
	if (dx < 0) {
		sx -= dx;
		sw += dx;
		dx = 0;
	}
	if (dy < 0) {
		sy -= dy;
		sh += dy;
		dy = 0;
	}
	sw = MAX<int64_t>(0, MIN(sw, MIN(int64_t(p_src_size.x) - sx, int64_t(p_dst_size.x) - dx)));
	sh = MAX<int64_t>(0, MIN(sh, MIN(int64_t(p_src_size.y) - sy, int64_t(p_dst_size.y) - dy)));
	if (sw == 0 || sh == 0) {
		return false;
	}
	r_src = Rect2i(int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh));
	r_dest = Vector2i(int32_t(dx), int32_t(dy));
	return true;
}

inline void swap_pixels(uint8_t *p_a, uint8_t *p_b, int p_size) {
	uint8_t tmp[16];
	memcpy(tmp, p_a, p_size);
	memcpy(p_a, p_b, p_size);
	memcpy(p_b, tmp, p_size);
}

// For the length of a change of the base level in place: any mipmaps are
// dropped at the start and built again from the changed level at the end.
class BaseLevelChange {
	Image &image;
	const bool had_mipmaps;

public:
	explicit BaseLevelChange(Image &p_image) :
			image(p_image), had_mipmaps(p_image.has_mipmaps()) {
		if (had_mipmaps) {
			image.clear_mipmaps();
		}
	}
	~BaseLevelChange() {
		if (had_mipmaps) {
			image.generate_mipmaps();
		}
	}
};

} // namespace

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	if (uint32_t(p_x) + uint32_t(p_width) > uint32_t(MAX_WIDTH)) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_x + p_width > MAX_WIDTH\" is true.", vformat("End x position cannot be greater than %d.", MAX_WIDTH));
		return;
	}
	if (uint32_t(p_y) + uint32_t(p_height) > uint32_t(MAX_HEIGHT)) [[unlikely]] {
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_y + p_height > MAX_HEIGHT\" is true.", vformat("End y position cannot be greater than %d.", MAX_HEIGHT));
		return;
	}
	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}

	Ref<Image> cropped;
	cropped.instantiate();
	cropped->initialize_data(p_width, p_height, false, format);
	// A shape that cannot be created has been reported; nothing changes.
	if (cropped->is_empty()) {
		return;
	}

	const uint64_t pixel_size = format_pixel_bytes(format);
	const uint8_t *src = data.ptr();
	uint8_t *dst = cropped->data.ptrw();
	// Pixels beyond the right or bottom edge stay zero.
	const int64_t copy_width = MAX<int64_t>(0, MIN<int64_t>(p_width, int64_t(width) - p_x));
	for (int y = 0; y < p_height && int64_t(p_y) + y < height; y++) {
		if (copy_width > 0) {
			memcpy(dst + uint64_t(y) * p_width * pixel_size, src + (uint64_t(p_y + y) * width + p_x) * pixel_size, copy_width * pixel_size);
		}
	}

	if (mipmaps) {
		cropped->generate_mipmaps();
	}
	_take_from(*cropped.ptr());
}

// Turns a square image of side p_side by a quarter in place: each pixel of the
// top-left quarter moves with the three that the turn maps onto it, through
// one pixel of temporary storage. The groups of four are disjoint, so they are
// visited in tiles, which keeps the column walks of the other three corners
// within the cache. P_SIZE is the pixel size when known at compile time, else 0.
template <int P_SIZE>
static void _rotate_square_quarter_turns(uint8_t *p, uint64_t p_side, bool p_clockwise, int p_pixel_size) {
	const size_t pixel_size = P_SIZE ? size_t(P_SIZE) : size_t(p_pixel_size);
	const uint64_t w = p_side;
	auto at = [&](uint64_t p_x, uint64_t p_y) { return p + (p_y * w + p_x) * pixel_size; };
	constexpr uint64_t TILE = 32;
	const uint64_t rows = w / 2;
	const uint64_t cols = (w + 1) / 2;
	uint8_t tmp[16];
	for (uint64_t ty = 0; ty < rows; ty += TILE) {
		const uint64_t y_end = MIN(ty + TILE, rows);
		for (uint64_t tx = 0; tx < cols; tx += TILE) {
			const uint64_t x_end = MIN(tx + TILE, cols);
			for (uint64_t y = ty; y < y_end; y++) {
				for (uint64_t x = tx; x < x_end; x++) {
					uint8_t *p0 = at(x, y);
					uint8_t *p1 = at(w - 1 - y, x);
					uint8_t *p2 = at(w - 1 - x, w - 1 - y);
					uint8_t *p3 = at(y, w - 1 - x);
					memcpy(tmp, p0, pixel_size);
					if (p_clockwise) {
						memcpy(p0, p3, pixel_size);
						memcpy(p3, p2, pixel_size);
						memcpy(p2, p1, pixel_size);
						memcpy(p1, tmp, pixel_size);
					} else {
						memcpy(p0, p1, pixel_size);
						memcpy(p1, p2, pixel_size);
						memcpy(p2, p3, pixel_size);
						memcpy(p3, tmp, pixel_size);
					}
				}
			}
		}
	}
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const BaseLevelChange change(*this);

	const int pixel_size = format_pixel_bytes(format);
	uint8_t *p = data.ptrw();
	const uint64_t w = uint64_t(width);
	const uint64_t h = uint64_t(height);
	const bool clockwise = p_direction == CLOCKWISE;

	if (w == h) {
		if (pixel_size == 4) {
			_rotate_square_quarter_turns<4>(p, w, clockwise, 4);
		} else {
			_rotate_square_quarter_turns<0>(p, w, clockwise, pixel_size);
		}
	} else {
		// The new image is h wide and w high. New index i takes the old pixel
		// that the turn maps onto it; the permutation is applied cycle by cycle.
		const uint64_t count = w * h;
		auto source_of = [&](uint64_t p_index) -> uint64_t {
			const uint64_t nx = p_index % h;
			const uint64_t ny = p_index / h;
			return clockwise ? (h - 1 - nx) * w + ny : nx * w + (w - 1 - ny);
		};
		uint64_t placed = 0;
		uint8_t tmp[16];
		for (uint64_t start = 0; start < count && placed < count; start++) {
			uint64_t next = source_of(start);
			if (next == start) {
				placed++;
				continue;
			}
			// Only the smallest index of a cycle carries it.
			while (next > start) {
				next = source_of(next);
			}
			if (next < start) {
				continue;
			}
			memcpy(tmp, p + start * pixel_size, pixel_size);
			uint64_t current = start;
			while (true) {
				const uint64_t from = source_of(current);
				placed++;
				if (from == start) {
					memcpy(p + current * pixel_size, tmp, pixel_size);
					break;
				}
				memcpy(p + current * pixel_size, p + from * pixel_size, pixel_size);
				current = from;
			}
		}
		SWAP(width, height);
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const BaseLevelChange change(*this);
	const int pixel_size = format_pixel_bytes(format);
	uint8_t *p = data.ptrw();
	uint64_t from_start = 0;
	uint64_t from_end = uint64_t(width) * uint64_t(height) - 1;
	while (from_start < from_end) {
		swap_pixels(p + from_start * pixel_size, p + from_end * pixel_size, pixel_size);
		from_start++;
		from_end--;
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");
	const BaseLevelChange change(*this);
	if (width > 1 && !data.is_empty()) {
		const int pixel_size = format_pixel_bytes(format);
		uint8_t *p = data.ptrw();
		for (int y = 0; y < height; y++) {
			uint8_t *row = p + uint64_t(y) * width * pixel_size;
			for (int x = 0; x < width / 2; x++) {
				swap_pixels(row + uint64_t(x) * pixel_size, row + uint64_t(width - 1 - x) * pixel_size, pixel_size);
			}
		}
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");
	const BaseLevelChange change(*this);
	if (height > 1 && !data.is_empty()) {
		const uint64_t row_size = uint64_t(width) * format_pixel_bytes(format);
		uint8_t *p = data.ptrw();
		for (int y = 0; y < height / 2; y++) {
			uint8_t *upper = p + uint64_t(y) * row_size;
			uint8_t *lower = p + uint64_t(height - 1 - y) * row_size;
			for (uint64_t i = 0; i < row_size; i++) {
				SWAP(upper[i], lower[i]);
			}
		}
	}
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty() || width <= 0 || height <= 0) {
		return Rect2i();
	}
	int min_x = width;
	int min_y = height;
	int max_x = -1;
	int max_y = -1;
	const uint8_t *p = data.ptr();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (_get_color_at_ofs(p, uint32_t(y) * uint32_t(width) + uint32_t(x)).a > 0.0f) {
				min_x = MIN(min_x, x);
				max_x = MAX(max_x, x);
				min_y = MIN(min_y, y);
				max_y = MAX(max_y, y);
			}
		}
	}
	if (max_x < 0) {
		return Rect2i();
	}
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> region = create_empty(p_region.size.x, p_region.size.y, mipmaps, format);
	region->blit_rect(Ref<Image>(const_cast<Image *>(this)), p_region, Vector2i());
	return region;
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	Rect2i src_rect;
	Vector2i dest;
	if (!clip_rect(p_src->get_size(), get_size(), p_src_rect, p_dest, src_rect, dest)) {
		return;
	}
	// Holding the source's buffer makes a copy onto itself read the old pixels.
	const Vector<uint8_t> src_data = p_src->data;
	const uint64_t pixel_size = format_pixel_bytes(format);
	const uint64_t src_width = uint64_t(p_src->width);
	uint8_t *dst = data.ptrw();
	const uint8_t *src = src_data.ptr();
	if (src_rect.size.x == width && src_rect.size.x == p_src->width && src_rect.position.x == 0 && dest.x == 0) {
		memcpy(dst + uint64_t(dest.y) * width * pixel_size, src + uint64_t(src_rect.position.y) * src_width * pixel_size, uint64_t(src_rect.size.x) * src_rect.size.y * pixel_size);
		return;
	}
	const uint64_t row_size = uint64_t(src_rect.size.x) * pixel_size;
	for (int y = 0; y < src_rect.size.y; y++) {
		memcpy(dst + ((uint64_t(dest.y) + y) * width + dest.x) * pixel_size, src + ((uint64_t(src_rect.position.y) + y) * src_width + src_rect.position.x) * pixel_size, row_size);
	}
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND(is_compressed());

	Rect2i src_rect;
	Vector2i dest;
	if (!clip_rect(p_src->get_size(), get_size(), p_src_rect, p_dest, src_rect, dest)) {
		return;
	}
	const Vector<uint8_t> src_data = p_src->data;
	const uint64_t pixel_size = format_pixel_bytes(format);
	uint8_t *dst = data.ptrw();
	const uint8_t *src = src_data.ptr();
	for (int y = 0; y < src_rect.size.y; y++) {
		for (int x = 0; x < src_rect.size.x; x++) {
			const int sx = src_rect.position.x + x;
			const int sy = src_rect.position.y + y;
			if (p_mask->get_pixel(sx, sy).a == 0.0f) {
				continue;
			}
			memcpy(dst + ((uint64_t(dest.y) + y) * width + dest.x + x) * pixel_size, src + (uint64_t(sy) * p_src->width + sx) * pixel_size, pixel_size);
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	// One report instead of one per pixel: compressed pixels cannot be blended.
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blend_rect in compressed image formats.");
	_blend_rect(*p_src.ptr(), nullptr, p_src_rect, p_dest);
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blend_rect_mask in compressed image formats.");
	_blend_rect(*p_src.ptr(), p_mask.ptr(), p_src_rect, p_dest);
}

void Image::_blend_rect(const Image &p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	Rect2i src_rect;
	Vector2i dest;
	if (!clip_rect(p_src.get_size(), get_size(), p_src_rect, p_dest, src_rect, dest)) {
		return;
	}
	const Vector<uint8_t> src_data = p_src.data;
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();
	for (int y = 0; y < src_rect.size.y; y++) {
		for (int x = 0; x < src_rect.size.x; x++) {
			const int sx = src_rect.position.x + x;
			const int sy = src_rect.position.y + y;
			if (p_mask && p_mask->get_pixel(sx, sy).a == 0.0f) {
				continue;
			}
			const Color sc = p_src._get_color_at_ofs(src, uint32_t(sy) * uint32_t(p_src.width) + uint32_t(sx));
			if (sc.a == 0.0f) {
				continue;
			}
			const uint32_t dst_ofs = uint32_t(dest.y + y) * uint32_t(width) + uint32_t(dest.x + x);
			const Color dc = _get_color_at_ofs(dst, dst_ofs);
			const float t = 1.0f - sc.a;
			const float alpha = sc.a + t * dc.a;
			Color out(0.0f, 0.0f, 0.0f, 0.0f);
			if (alpha != 0.0f) {
				out.r = (sc.r * sc.a + dc.r * dc.a * t) / alpha;
				out.g = (sc.g * sc.a + dc.g * dc.a * t) / alpha;
				out.b = (sc.b * sc.a + dc.b * dc.a * t) / alpha;
				out.a = alpha;
			}
			_set_color_at_ofs(dst, dst_ofs, out);
		}
	}
}
