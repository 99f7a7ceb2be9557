#include "servers/display/display_server.h"

#include "support/recording_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A texture whose pixels are a given image.
class ImageTexture2D : public Texture2D {
	OVCLASS(ImageTexture2D, Texture2D);

public:
	Ref<Image> image;
	Ref<Image> get_image() const override { return image; }
};

Ref<Image> rgba_image(int p_width, int p_height) {
	return Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
}

Ref<Image> bc1_image(int p_width, int p_height) {
	Vector<uint8_t> data;
	data.resize(((p_width + 3) / 4) * ((p_height + 3) / 4) * 8);
	data.fill(0);
	return Image::create_from_data(p_width, p_height, false, Image::FORMAT_DXT1, data);
}

// Stands in for the block decoder: opaque white pixels of the same size.
void fake_bc_decoder(Image *p_image) {
	Vector<uint8_t> pixels;
	pixels.resize(p_image->get_width() * p_image->get_height() * 4);
	pixels.fill(255);
	p_image->set_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8, pixels);
}

const char *HOTSPOT_OUTSIDE = "Hotspot outside cursor image.";
const char *TOO_BIG = "Cursor image too big. Max supported size is 256x256.";

TEST(DisplayServerCursorTest, ImagesThatFailTheChecksAreRefused) {
	ErrorCapture capture;
	struct Case {
		const char *what;
		int width;
		int height;
		Vector2 hotspot;
		const char *error; // null: accepted without a report
		const char *message;
	};
	const Case cases[] = {
		{ "exactly 256 with the hotspot on the corner", 256, 256, Vector2(256, 256), nullptr, nullptr },
		{ "small, hotspot inside", 8, 8, Vector2(4, 4), nullptr, nullptr },
		{ "negative hotspot", 8, 8, Vector2(-1, 0), "Condition \"p_hotspot.x < 0 || p_hotspot.y < 0\" is true. Returning: image", HOTSPOT_OUTSIDE },
		{ "hotspot past the width", 8, 8, Vector2(9, 0), "Condition \"p_hotspot.x > image_size.width || p_hotspot.y > image_size.height\" is true. Returning: image", HOTSPOT_OUTSIDE },
		{ "hotspot past the height", 8, 8, Vector2(0, 8.5), "Condition \"p_hotspot.x > image_size.width || p_hotspot.y > image_size.height\" is true. Returning: image", HOTSPOT_OUTSIDE },
		{ "too wide", 257, 16, Vector2(0, 0), "Condition \"image_size.width > 256 || image_size.height > 256\" is true. Returning: image", TOO_BIG },
		{ "too tall", 10, 300, Vector2(0, 0), "Condition \"image_size.width > 256 || image_size.height > 256\" is true. Returning: image", TOO_BIG },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Ref<Image> source = rgba_image(c.width, c.height);
		// Given as an image and as a texture of it.
		Ref<ImageTexture2D> texture;
		texture.instantiate();
		texture->image = source;
		for (const Ref<Resource> &cursor : { Ref<Resource>(source), Ref<Resource>(texture) }) {
			capture.clear();
			const Ref<Image> result = RecordingDisplayServer::cursor_image(cursor, c.hotspot);
			if (c.error == nullptr) {
				EXPECT_EQ(result, source);
				EXPECT_TRUE(capture.errors.empty());
			} else {
				EXPECT_TRUE(result.is_null());
				ASSERT_EQ(capture.errors.size(), 1u);
				EXPECT_EQ(capture.errors[0].error, c.error);
				EXPECT_EQ(capture.errors[0].message, c.message);
				EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_ERROR);
				EXPECT_EQ(capture.errors[0].function, "_get_cursor_image_from_resource");
			}
		}
	}
}

TEST(DisplayServerCursorTest, ResourcesWithoutAnImage) {
	ErrorCapture capture;
	Ref<ImageTexture2D> empty_texture;
	empty_texture.instantiate();
	Ref<Resource> plain;
	plain.instantiate();
	for (const Ref<Resource> &cursor : { Ref<Resource>(), Ref<Resource>(empty_texture), plain }) {
		capture.clear();
		EXPECT_TRUE(RecordingDisplayServer::cursor_image(cursor, Vector2()).is_null());
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"image.is_null()\" is true. Returning: image" });
	}
}

TEST(DisplayServerCursorTest, CompressedImagesAreDecompressedIntoACopy) {
	ErrorCapture capture;
	const Ref<Image> compressed = bc1_image(8, 8);
	Ref<ImageTexture2D> texture;
	texture.instantiate();
	texture->image = compressed;

	// Without a decoder the copy cannot be made.
	void (*saved)(Image *) = Image::_image_decompress_bc_func;
	Image::_image_decompress_bc_func = nullptr;
	EXPECT_TRUE(RecordingDisplayServer::cursor_image(texture, Vector2()).is_null());
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"err != OK\" is true. Returning: Ref<Image>()" });
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock." });

	Image::_image_decompress_bc_func = fake_bc_decoder;
	capture.clear();
	const Ref<Image> result = RecordingDisplayServer::cursor_image(texture, Vector2(8, 8));
	Image::_image_decompress_bc_func = saved;
	ASSERT_TRUE(result.is_valid());
	EXPECT_NE(result, compressed);
	EXPECT_FALSE(result->is_compressed());
	EXPECT_EQ(result->get_size(), Vector2i(8, 8));
	EXPECT_TRUE(compressed->is_compressed());
	EXPECT_TRUE(capture.errors.empty());

	// A compressed image that is too big is refused before any decoding.
	capture.clear();
	EXPECT_TRUE(RecordingDisplayServer::cursor_image(bc1_image(260, 4), Vector2()).is_null());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ TOO_BIG });
}

} // namespace
