#include "core/io/image.h"

#include "core/io/image_loader.h"
#include "image_test_utils.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What the fake codecs saw.
struct CodecCalls {
	static inline int calls = 0;
	static inline String path;
	static inline const Image *image = nullptr;
	static inline bool lossy = false;
	static inline float quality = 0.0f;
	static inline int size = 0;
	static inline float scale = 0.0f;

	static void reset() {
		calls = 0;
		path = String();
		image = nullptr;
		lossy = false;
		quality = 0.0f;
		size = 0;
		scale = 0.0f;
	}
};

Error fake_save_png(const String &p_path, const Ref<Image> &p_image) {
	CodecCalls::calls++;
	CodecCalls::path = p_path;
	CodecCalls::image = p_image.ptr();
	return ERR_FILE_CANT_WRITE;
}

Error fake_save_webp(const String &p_path, const Ref<Image> &p_image, bool p_lossy, float p_quality) {
	CodecCalls::calls++;
	CodecCalls::image = p_image.ptr();
	CodecCalls::lossy = p_lossy;
	CodecCalls::quality = p_quality;
	return OK;
}

Vector<uint8_t> fake_save_webp_buffer(const Ref<Image> &p_image, bool p_lossy, float p_quality) {
	CodecCalls::calls++;
	CodecCalls::quality = p_quality;
	return Vector<uint8_t>({ 1, 2, 3 });
}

// Decodes any bytes into a row of Lum8 pixels; "bad" bytes decode to nothing.
Ref<Image> fake_decoder(const uint8_t *p_data, int p_size) {
	CodecCalls::calls++;
	CodecCalls::size = p_size;
	if (p_size >= 3 && p_data[0] == 'b' && p_data[1] == 'a' && p_data[2] == 'd') {
		return Ref<Image>();
	}
	Vector<uint8_t> bytes;
	bytes.resize(p_size);
	memcpy(bytes.ptrw(), p_data, p_size);
	return Image::create_from_data(p_size, 1, false, Image::FORMAT_L8, bytes);
}

Ref<Image> fake_svg(const uint8_t *p_data, int p_size, float p_scale) {
	CodecCalls::scale = p_scale;
	return fake_decoder(p_data, p_size);
}

Ref<Image> refusing_decoder(const uint8_t *p_data, int p_size) {
	CodecCalls::calls++;
	return Ref<Image>();
}

// Clears the codec hooks for one test and puts the old ones back after it.
class ImageCodecTest : public testing::Test {
	Image::SavePNGFunc saved_png = Image::save_png_func;
	Image::SaveWebPFunc saved_webp = Image::save_webp_func;
	Image::SaveWebPBufferFunc saved_webp_buffer = Image::save_webp_buffer_func;
	Image::ImageMemLoadFunc saved_png_loader = Image::_png_mem_loader_func;
	Image::ImageMemLoadFunc saved_jpg_loader = Image::_jpg_mem_loader_func;
	Image::ImageMemLoadFunc saved_webp_loader = Image::_webp_mem_loader_func;
	Image::ImageMemLoadFunc saved_tga_loader = Image::_tga_mem_loader_func;
	Image::ScalableImageMemLoadFunc saved_svg_loader = Image::_svg_scalable_mem_loader_func;

protected:
	void SetUp() override {
		Image::save_png_func = nullptr;
		Image::save_webp_func = nullptr;
		Image::save_webp_buffer_func = nullptr;
		Image::_png_mem_loader_func = nullptr;
		Image::_jpg_mem_loader_func = nullptr;
		Image::_webp_mem_loader_func = nullptr;
		Image::_tga_mem_loader_func = nullptr;
		Image::_svg_scalable_mem_loader_func = nullptr;
		CodecCalls::reset();
	}
	void TearDown() override {
		Image::save_png_func = saved_png;
		Image::save_webp_func = saved_webp;
		Image::save_webp_buffer_func = saved_webp_buffer;
		Image::_png_mem_loader_func = saved_png_loader;
		Image::_jpg_mem_loader_func = saved_jpg_loader;
		Image::_webp_mem_loader_func = saved_webp_loader;
		Image::_tga_mem_loader_func = saved_tga_loader;
		Image::_svg_scalable_mem_loader_func = saved_svg_loader;
	}
};

} // namespace

TEST_F(ImageCodecTest, SaversWithoutAModuleAnswerQuietly) {
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	EXPECT_EQ(image->save_png("user://a.png"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_png_to_buffer().is_empty());
	EXPECT_EQ(image->save_jpg("user://a.jpg"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_jpg_to_buffer().is_empty());
	EXPECT_EQ(image->save_exr("user://a.exr", true), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_exr_to_buffer().is_empty());
	EXPECT_EQ(image->save_dds("user://a.dds"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_dds_to_buffer().is_empty());
	// The hook test comes before the quality check.
	EXPECT_EQ(image->save_webp("user://a.webp", true, 7.0f), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_webp_to_buffer(true, 7.0f).is_empty());
	EXPECT_TRUE(capture.errors.empty());

	// A present saver gets this very image and its result is returned.
	Image::save_png_func = fake_save_png;
	EXPECT_EQ(image->save_png("user://b.png"), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(CodecCalls::image, image.ptr());
	EXPECT_EQ(CodecCalls::path, "user://b.png");
}

TEST_F(ImageCodecTest, WebPQualityIsCheckedForLossySaves) {
	Image::save_webp_func = fake_save_webp;
	Image::save_webp_buffer_func = fake_save_webp_buffer;
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	for (float quality : { 1.5f, -0.1f, float(NAN) }) {
		ErrorCapture capture;
		EXPECT_EQ(image->save_webp("user://a.webp", true, quality), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(image->save_webp_to_buffer(true, quality).is_empty());
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].function, "save_webp");
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.errors[1].function, "save_webp_to_buffer");
		EXPECT_EQ(capture.errors[1].error, "Condition \"p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f)\" is true. Returning: Vector<uint8_t>()");
		EXPECT_EQ(capture.errors[0].message.rfind("The WebP lossy quality was set to ", 0), 0u);
	}
	EXPECT_EQ(CodecCalls::calls, 0);

	ErrorCapture capture;
	EXPECT_EQ(image->save_webp("user://a.webp", true, 0.0f), OK);
	EXPECT_EQ(image->save_webp("user://a.webp", true, 1.0f), OK);
	EXPECT_EQ(image->save_webp("user://a.webp", false, 7.0f), OK);
	EXPECT_EQ(CodecCalls::quality, 7.0f);
	EXPECT_FALSE(CodecCalls::lossy);
	EXPECT_EQ(image->save_webp_to_buffer(), Vector<uint8_t>({ 1, 2, 3 }));
	EXPECT_EQ(CodecCalls::quality, 0.75f);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ImageCodecTest, BufferLoaders) {
	Ref<Image> image = image_from_bytes(1, 1, false, Image::FORMAT_R8, { 42 });
	ErrorCapture capture;
	EXPECT_EQ(image->load_png_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->load_png_from_buffer(Vector<uint8_t>({ 1, 2 })), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_load_from_buffer");
	EXPECT_EQ(capture.errors[0].error, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[1].error, "Parameter \"p_loader\" is null.");

	// Modules with their own message refuse before looking at the bytes.
	capture.clear();
	EXPECT_EQ(image->load_tga_from_buffer(Vector<uint8_t>()), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_bmp_from_buffer(Vector<uint8_t>({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_ktx_from_buffer(Vector<uint8_t>({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_dds_from_buffer(Vector<uint8_t>({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_exr_from_buffer(Vector<uint8_t>({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.errors.size(), 6u);
	EXPECT_EQ(capture.errors[0].function, "load_tga_from_buffer");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"_tga_mem_loader_func\" is null.");
	EXPECT_EQ(capture.errors[0].message, "The TGA module isn't enabled. Recompile the Orvex editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	EXPECT_EQ(capture.errors[4].message, "The TinyEXR module isn't enabled. Recompile the Orvex editor or export template binary with the `tinyexr_export_templates=yes` SCons option.");
	EXPECT_EQ(capture.errors[5].error, "Parameter \"_svg_scalable_mem_loader_func\" is null.");

	// A failed decode keeps the old contents; a good one replaces them.
	Image::_png_mem_loader_func = fake_decoder;
	Image::_tga_mem_loader_func = fake_decoder;
	capture.clear();
	EXPECT_EQ(image->load_png_from_buffer(Vector<uint8_t>({ 'b', 'a', 'd' })), ERR_PARSE_ERROR);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR");
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 42 }));
	EXPECT_EQ(image->load_tga_from_buffer(Vector<uint8_t>({ 5, 6, 7 })), OK);
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 5, 6, 7 }));
	EXPECT_EQ(CodecCalls::size, 3);

	Image::_svg_scalable_mem_loader_func = fake_svg;
	capture.clear();
	EXPECT_EQ(image->load_svg_from_string("", 2.0f), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(image->load_svg_from_string("ab", 2.5f), OK);
	EXPECT_EQ(CodecCalls::scale, 2.5f);
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 'a', 'b' }));
}

TEST_F(ImageCodecTest, ConstructorTriesPngJpegWebp) {
	Image::_png_mem_loader_func = refusing_decoder;
	Image::_jpg_mem_loader_func = fake_decoder;
	Image::_webp_mem_loader_func = fake_decoder;
	const uint8_t bytes[] = { 9, 8, 7 };
	ErrorCapture capture;
	Image image(bytes, 3);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot copy image internals: invalid Image object." });
	EXPECT_EQ(image.get_size(), Vector2i(3, 1));
	// The WebP loader is not tried once the image holds pixels.
	EXPECT_EQ(CodecCalls::calls, 2);
	EXPECT_EQ(CodecCalls::size, 3);

	// A length that does not give the number of bytes is refused.
	capture.clear();
	CodecCalls::reset();
	Image unbounded(bytes, -1);
	EXPECT_TRUE(unbounded.is_empty());
	EXPECT_EQ(CodecCalls::calls, 0);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(ImageCodecTest, LoadFromFiles) {
	UnixFileAccessScope files;
	TempDir dir("orvex-image-codecs");
	ImageLoader::clear_format_loaders();

	ErrorCapture capture;
	EXPECT_TRUE(Image::load_from_file(String::utf8(dir.file("missing.png").c_str())).is_null());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].function, "load_from_file");
	EXPECT_EQ(capture.errors[1].error, "Method/function failed. Returning: Ref<Image>()");
	EXPECT_EQ(capture.errors[1].message, "Failed to load image. Error " + std::to_string(int(ERR_FILE_NOT_FOUND)));

	write_file(dir.file("x.png"), std::vector<uint8_t>{ 1 });
	Ref<Image> image = Image::create_empty(1, 1, false, Image::FORMAT_RGB8);
	capture.clear();
	EXPECT_EQ(image->load(String::utf8(dir.file("x.png").c_str())), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
}
