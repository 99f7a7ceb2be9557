#include "core/io/image.h"

#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A w x h image whose pixel (x, y) holds distinct bytes: 10 * y + x, then its complement.
Ref<Image> numbered(int p_w, int p_h, Image::Format p_format = Image::FORMAT_LA8) {
	const int size = Image::format_pixel_bytes(p_format);
	std::vector<uint8_t> bytes(p_w * p_h * size);
	for (int y = 0; y < p_h; y++) {
		for (int x = 0; x < p_w; x++) {
			for (int c = 0; c < size; c++) {
				bytes[(y * p_w + x) * size + c] = uint8_t(c == 0 ? 10 * y + x : 255 - c);
			}
		}
	}
	return image_from_bytes(p_w, p_h, false, p_format, bytes);
}

// The first byte of each pixel, row by row.
std::vector<int> first_bytes(const Ref<Image> &p_image) {
	const std::vector<uint8_t> bytes = image_bytes(p_image);
	const int size = Image::format_pixel_bytes(p_image->get_format());
	std::vector<int> out;
	for (int i = 0; i < p_image->get_width() * p_image->get_height(); i++) {
		out.push_back(bytes[i * size]);
	}
	return out;
}

// A plain quarter turn into a second buffer.
std::vector<uint8_t> reference_rotate(const std::vector<uint8_t> &p_src, int p_w, int p_h, int p_size, bool p_clockwise) {
	std::vector<uint8_t> out(p_src.size());
	const int nw = p_h;
	for (int ny = 0; ny < p_w; ny++) {
		for (int nx = 0; nx < nw; nx++) {
			const int ox = p_clockwise ? ny : p_w - 1 - ny;
			const int oy = p_clockwise ? p_h - 1 - nx : nx;
			memcpy(&out[(ny * nw + nx) * p_size], &p_src[(oy * p_w + ox) * p_size], p_size);
		}
	}
	return out;
}

} // namespace

TEST(ImageRegion, CropFromPoint) {
	Ref<Image> image = numbered(4, 4);
	const uint8_t *before = image->ptr();
	image->crop(4, 4);
	image->crop_from_point(0, 0, 4, 4);
	EXPECT_EQ(image->ptr(), before);

	image->crop_from_point(2, 2, 4, 4);
	EXPECT_EQ(image->get_size(), Vector2i(4, 4));
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 22, 254, 23, 254, 0, 0, 0, 0, 32, 254, 33, 254, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));

	Ref<Image> chain = numbered(5, 3);
	chain->generate_mipmaps();
	chain->crop(3, 2);
	EXPECT_EQ(first_bytes(chain), (std::vector<int>{ 0, 1, 2, 10, 11, 12 }));
	EXPECT_TRUE(chain->has_mipmaps());
	EXPECT_EQ(chain->get_data_size(), Image::compute_data_size(3, 2, Image::FORMAT_LA8, true));

	struct Case {
		Ref<Image> image;
		int x, y, w, h;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), 0, 0, 1, 1, "Condition \"is_compressed()\" is true.", "Cannot crop in compressed image formats." },
		{ numbered(4, 4), -1, 0, 1, 1, "Condition \"p_x < 0\" is true.", "Start x position cannot be smaller than 0." },
		{ numbered(4, 4), 0, -1, 1, 1, "Condition \"p_y < 0\" is true.", "Start y position cannot be smaller than 0." },
		{ numbered(4, 4), 0, 0, 0, 1, "Condition \"p_width <= 0\" is true.", "Width of image must be greater than 0." },
		{ numbered(4, 4), 0, 0, 1, 0, "Condition \"p_height <= 0\" is true.", "Height of image must be greater than 0." },
		{ numbered(4, 4), 1, 0, 16777216, 1, "Condition \"p_x + p_width > MAX_WIDTH\" is true.", "End x position cannot be greater than 16777216." },
		{ numbered(4, 4), 0, 16777215, 1, 2, "Condition \"p_y + p_height > MAX_HEIGHT\" is true.", "End y position cannot be greater than 16777216." },
		// A shape that cannot be created is reported by the creation; nothing else changes.
		{ numbered(4, 4), 0, 0, 16777216, 17, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> bytes = image_bytes(c.image);
		const Vector2i size = c.image->get_size();
		ErrorCapture capture;
		c.image->crop_from_point(c.x, c.y, c.w, c.h);
		ASSERT_EQ(capture.errors.size(), 1u) << c.message;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(image_bytes(c.image), bytes);
		EXPECT_EQ(c.image->get_size(), size);
	}
}

TEST(ImageRegion, QuarterTurnsInPlace) {
	// 3x2 clockwise: the old bottom-left pixel becomes the new top-left.
	Ref<Image> image = numbered(3, 2);
	const uint8_t *before = image->ptr();
	image->rotate_90(CLOCKWISE);
	EXPECT_EQ(image->ptr(), before);
	EXPECT_EQ(image->get_size(), Vector2i(2, 3));
	EXPECT_EQ(first_bytes(image), (std::vector<int>{ 10, 0, 11, 1, 12, 2 }));

	// Non-square and square shapes, every pixel size, both directions,
	// against a plain turn into a second buffer.
	std::mt19937 rng(3);
	// Squares beyond 64 pixels a side span several tiles of the square path.
	const int shapes[][2] = { { 1, 1 }, { 1, 7 }, { 7, 1 }, { 2, 3 }, { 5, 3 }, { 4, 4 }, { 5, 5 }, { 16, 9 }, { 37, 64 }, { 64, 64 }, { 65, 65 }, { 131, 131 } };
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8, Image::FORMAT_RGBAH, Image::FORMAT_RGBF, Image::FORMAT_RGBAF }) {
		const int size = Image::format_pixel_bytes(format);
		for (const auto &shape : shapes) {
			for (bool clockwise : { true, false }) {
				std::vector<uint8_t> bytes(shape[0] * shape[1] * size);
				for (uint8_t &b : bytes) {
					b = uint8_t(rng());
				}
				Ref<Image> turned = image_from_bytes(shape[0], shape[1], false, format, bytes);
				turned->rotate_90(clockwise ? CLOCKWISE : COUNTERCLOCKWISE);
				EXPECT_EQ(turned->get_size(), Vector2i(shape[1], shape[0]));
				EXPECT_EQ(image_bytes(turned), reference_rotate(bytes, shape[0], shape[1], size, clockwise)) << shape[0] << "x" << shape[1] << " " << clockwise;
			}
		}
	}

	// Four turns, or one each way, restore the image.
	Ref<Image> round = numbered(5, 3, Image::FORMAT_RGBA8);
	const std::vector<uint8_t> original = image_bytes(round);
	for (int i = 0; i < 4; i++) {
		round->rotate_90(COUNTERCLOCKWISE);
	}
	EXPECT_EQ(image_bytes(round), original);
	round->rotate_90(CLOCKWISE);
	round->rotate_90(COUNTERCLOCKWISE);
	EXPECT_EQ(image_bytes(round), original);

	// The chain is rebuilt for the new shape.
	Ref<Image> chain = numbered(4, 2);
	chain->generate_mipmaps();
	chain->rotate_90(CLOCKWISE);
	EXPECT_TRUE(chain->has_mipmaps());
	Ref<Image> expected = chain->image_from_level(0);
	expected->generate_mipmaps();
	EXPECT_EQ(image_bytes(chain), image_bytes(expected));
}

TEST(ImageRegion, HalfTurnsAndFlips) {
	Ref<Image> image = numbered(3, 2);
	image->rotate_180();
	EXPECT_EQ(first_bytes(image), (std::vector<int>{ 12, 11, 10, 2, 1, 0 }));
	image->rotate_180();
	EXPECT_EQ(first_bytes(image), (std::vector<int>{ 0, 1, 2, 10, 11, 12 }));

	image->flip_x();
	EXPECT_EQ(first_bytes(image), (std::vector<int>{ 2, 1, 0, 12, 11, 10 }));
	image->flip_y();
	EXPECT_EQ(first_bytes(image), (std::vector<int>{ 12, 11, 10, 2, 1, 0 }));

	Ref<Image> column = numbered(1, 3);
	column->flip_x();
	EXPECT_EQ(first_bytes(column), (std::vector<int>{ 0, 10, 20 }));

	ErrorCapture capture;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->rotate_90(CLOCKWISE);
	dxt->rotate_180();
	dxt->flip_x();
	dxt->flip_y();
	Ref<Image> empty;
	empty.instantiate();
	empty->rotate_90(CLOCKWISE);
	empty->rotate_180();
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Cannot rotate in compressed image formats.", "Cannot rotate in compressed image formats.", "Cannot flip_x in compressed image formats.", "Cannot flip_y in compressed image formats.", "The Image width specified (0 pixels) must be greater than 0 pixels.", "The Image width specified (0 pixels) must be greater than 0 pixels." }));
}

// Each in-place change keeps a mipmap chain, rebuilt from the changed base level.
TEST(ImageRegion, HalfTurnsAndFlipsRebuildMipmaps) {
	struct Case {
		const char *name;
		void (*change)(Image &);
	};
	const Case cases[] = {
		{ "rotate_180", [](Image &p_image) { p_image.rotate_180(); } },
		{ "flip_x", [](Image &p_image) { p_image.flip_x(); } },
		{ "flip_y", [](Image &p_image) { p_image.flip_y(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> chain = numbered(4, 2, Image::FORMAT_RGBA8);
		chain->generate_mipmaps();
		Ref<Image> expected = chain->image_from_level(0);
		c.change(*chain.ptr());
		c.change(*expected.ptr());
		EXPECT_TRUE(chain->has_mipmaps());
		EXPECT_FALSE(expected->has_mipmaps());
		expected->generate_mipmaps();
		EXPECT_EQ(image_bytes(chain), image_bytes(expected));
	}
}

TEST(ImageRegion, UsedRectAndRegions) {
	Ref<Image> rgba = Image::create_empty(8, 9, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba->get_used_rect(), Rect2i());
	rgba->set_pixel(5, 7, Color(1, 1, 1, 0.01));
	EXPECT_EQ(rgba->get_used_rect(), Rect2i(5, 7, 1, 1));
	rgba->set_pixel(2, 3, Color(0, 0, 0, 1));
	EXPECT_EQ(rgba->get_used_rect(), Rect2i(2, 3, 4, 5));
	EXPECT_EQ(Image::create_empty(8, 9, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 8, 9));

	Ref<Image> source = numbered(4, 3);
	Ref<Image> region = source->get_region(Rect2i(2, 1, 3, 3));
	EXPECT_EQ(region->get_size(), Vector2i(3, 3));
	EXPECT_EQ(first_bytes(region), (std::vector<int>{ 12, 13, 0, 22, 23, 0, 0, 0, 0 }));

	ErrorCapture capture;
	Ref<Image> none = source->get_region(Rect2i(0, 0, 0, 4));
	EXPECT_TRUE(none->is_empty());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_width <= 0\" is true.", "Condition \"dsize == 0\" is true." }));
}

TEST(ImageRegion, BlitRectClipping) {
	struct Case {
		Rect2i src_rect;
		Vector2i dest;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ Rect2i(0, 0, 3, 3), Vector2i(0, 0), { 0, 1, 2, 10, 11, 12, 20, 21, 22 } },
		// A negative source corner shifts the destination and shrinks the rectangle.
		{ Rect2i(-2, -2, 3, 3), Vector2i(0, 0), { 99, 99, 99, 99, 99, 99, 99, 99, 0 } },
		{ Rect2i(1, 1, 5, 5), Vector2i(-1, 0), { 12, 99, 99, 22, 99, 99, 99, 99, 99 } },
		{ Rect2i(0, 0, 3, 3), Vector2i(2, 1), { 99, 99, 99, 99, 99, 0, 99, 99, 10 } },
		{ Rect2i(0, 0, 3, 3), Vector2i(100, 100), { 99, 99, 99, 99, 99, 99, 99, 99, 99 } },
		{ Rect2i(0, 1, 3, 2), Vector2i(0, 0), { 10, 11, 12, 20, 21, 22, 99, 99, 99 } },
	};
	for (const Case &c : cases) {
		Ref<Image> dest = image_from_bytes(3, 3, false, Image::FORMAT_LA8, std::vector<uint8_t>(18, 99));
		ErrorCapture capture;
		dest->blit_rect(numbered(3, 3), c.src_rect, c.dest);
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_EQ(first_bytes(dest), c.expected) << String(c.src_rect).utf8().get_data();
	}

	// Onto itself: overlapping rows read the old pixels.
	Ref<Image> self = numbered(3, 3);
	self->blit_rect(self, Rect2i(0, 0, 3, 2), Vector2i(0, 1));
	EXPECT_EQ(first_bytes(self), (std::vector<int>{ 0, 1, 2, 0, 1, 2, 10, 11, 12 }));

	ErrorCapture capture;
	Ref<Image> target = numbered(3, 3);
	Ref<Image> empty;
	empty.instantiate();
	target->blit_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	empty->blit_rect(target, Rect2i(0, 0, 1, 1), Vector2i());
	target->blit_rect(empty, Rect2i(0, 0, 1, 1), Vector2i());
	target->blit_rect(numbered(3, 3, Image::FORMAT_RGB8), Rect2i(0, 0, 1, 1), Vector2i());
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->blit_rect(Image::create_empty(4, 4, false, Image::FORMAT_DXT1), Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_src.is_null()\" is true.", "Condition \"dsize == 0\" is true.", "Condition \"srcdsize == 0\" is true.", "Condition \"format != p_src->format\" is true.", "Condition \"is_compressed()\" is true." }));
	EXPECT_EQ(capture.errors[0].message, "Cannot blit_rect an image: invalid source Image object.");
}

TEST(ImageRegion, MaskedBlitsAndBlends) {
	Ref<Image> mask = image_from_bytes(2, 1, false, Image::FORMAT_LA8, { 0, 0, 0, 1 });
	Ref<Image> source = image_from_bytes(2, 1, false, Image::FORMAT_LA8, { 10, 255, 20, 255 });
	Ref<Image> dest = image_from_bytes(2, 1, false, Image::FORMAT_LA8, { 99, 255, 99, 255 });
	dest->blit_rect_mask(source, mask, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(image_bytes(dest), (std::vector<uint8_t>{ 99, 255, 20, 255 }));

	// Blending: half-transparent red over transparent and over opaque blue.
	Ref<Image> red = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	red->fill(Color(1, 0, 0, 0.5));
	Ref<Image> under = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	under->set_pixel(0, 0, Color(0, 1, 0, 0));
	under->set_pixel(1, 0, Color(0, 0, 1, 1));
	under->blend_rect(red, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(under->get_pixel(0, 0), Color(1, 0, 0, 0.5));
	EXPECT_EQ(under->get_pixel(1, 0), Color(0.5, 0, 0.5, 1));

	// A transparent source pixel is skipped, so both alphas 0 leave the pixel.
	Ref<Image> clear = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	Ref<Image> kept = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	kept->set_pixel(0, 0, Color(0.25, 0.5, 0.75, 0));
	kept->blend_rect(clear, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(kept->get_pixel(0, 0), Color(0.25, 0.5, 0.75, 0));

	// Only where the mask's alpha is not 0.
	Ref<Image> masked = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	Ref<Image> rgba_mask = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	rgba_mask->set_pixel(1, 0, Color(0, 0, 0, 0.1));
	masked->blend_rect_mask(red, rgba_mask, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(masked->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(masked->get_pixel(1, 0), Color(1, 0, 0, 0.5));

	ErrorCapture capture;
	dest->blit_rect_mask(source, Image::create_empty(3, 1, false, Image::FORMAT_LA8), Rect2i(0, 0, 1, 1), Vector2i());
	dest->blit_rect_mask(source, Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	under->blend_rect_mask(red, Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	under->blend_rect_mask(red, Image::create_empty(2, 2, false, Image::FORMAT_RGBAF), Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Source image width is different from mask width.", "Cannot blit_rect_mask an image: invalid mask Image object.", "Cannot blend_rect_mask an image: invalid mask Image object.", "Source image height is different from mask height." }));

	// A compressed image is refused once, not once per pixel.
	capture.clear();
	Ref<Image> dxt = Image::create_empty(8, 8, false, Image::FORMAT_DXT5);
	dxt->blend_rect(Image::create_empty(8, 8, false, Image::FORMAT_DXT5), Rect2i(0, 0, 8, 8), Vector2i());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot blend_rect in compressed image formats." });
}
