#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "image_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

struct HookLog {
	static inline std::vector<std::string> calls;
	static inline Image::UsedChannels channels = Image::USED_CHANNELS_L;
	static inline Error gpu_result = OK;
};

// A decoder that turns any compressed image into RGBA8 zeros of its size.
void fake_decode(const char *p_name, Image *p_image) {
	HookLog::calls.push_back(p_name);
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), p_image->has_mipmaps(), Image::FORMAT_RGBA8);
}
void decode_bc(Image *p_image) { fake_decode("bc", p_image); }
void decode_etc1(Image *p_image) { fake_decode("etc1", p_image); }
void decode_etc2(Image *p_image) { fake_decode("etc2", p_image); }
// A decoder that fails: it reports and leaves the image as it was.
void decode_failing(Image *p_image) {
	HookLog::calls.push_back("failing");
	ERR_PRINT("cannot decode");
}

void fake_encode(const char *p_name, Image *p_image) {
	HookLog::calls.push_back(p_name);
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_BPTC_RGBA);
}
void encode_bptc(Image *p_image, Image::UsedChannels p_channels) {
	HookLog::channels = p_channels;
	fake_encode("bptc", p_image);
}
Error encode_bptc_gpu(Image *p_image, Image::UsedChannels p_channels) {
	HookLog::calls.push_back("bptc_gpu");
	if (HookLog::gpu_result == OK) {
		p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_BPTC_RGBF);
	}
	return HookLog::gpu_result;
}
void encode_nothing(Image *p_image, Image::UsedChannels p_channels) {
	HookLog::calls.push_back("nothing");
}

class ImageCompressTest : public testing::Test {
	void (*saved_bc)(Image *) = Image::_image_decompress_bc_func;
	void (*saved_bptc)(Image *) = Image::_image_decompress_bptc_func;
	void (*saved_etc1)(Image *) = Image::_image_decompress_etc1_func;
	void (*saved_etc2)(Image *) = Image::_image_decompress_etc2_func;
	void (*saved_astc)(Image *) = Image::_image_decompress_astc_func;
	void (*saved_bptc_encoder)(Image *, Image::UsedChannels) = Image::_image_compress_bptc_func;
	void (*saved_etc2_encoder)(Image *, Image::UsedChannels) = Image::_image_compress_etc2_func;
	Error (*saved_bptc_gpu)(Image *, Image::UsedChannels) = Image::_image_compress_bptc_gpu_func;

protected:
	void SetUp() override {
		Image::_image_decompress_bc_func = nullptr;
		Image::_image_decompress_bptc_func = nullptr;
		Image::_image_decompress_etc1_func = nullptr;
		Image::_image_decompress_etc2_func = nullptr;
		Image::_image_decompress_astc_func = nullptr;
		Image::_image_compress_bptc_func = nullptr;
		Image::_image_compress_etc2_func = nullptr;
		Image::_image_compress_bptc_gpu_func = nullptr;
		HookLog::calls.clear();
		HookLog::gpu_result = OK;
	}
	void TearDown() override {
		Image::_image_decompress_bc_func = saved_bc;
		Image::_image_decompress_bptc_func = saved_bptc;
		Image::_image_decompress_etc1_func = saved_etc1;
		Image::_image_decompress_etc2_func = saved_etc2;
		Image::_image_decompress_astc_func = saved_astc;
		Image::_image_compress_bptc_func = saved_bptc_encoder;
		Image::_image_compress_etc2_func = saved_etc2_encoder;
		Image::_image_compress_bptc_gpu_func = saved_bptc_gpu;
	}
};

} // namespace

TEST_F(ImageCompressTest, DecompressChoosesTheFamilyHook) {
	Ref<Image> rgba = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(rgba->get_format(), Image::FORMAT_RGBA8);

	Image::_image_decompress_etc1_func = decode_etc1;
	Ref<Image> etc2 = Image::create_empty(4, 4, true, Image::FORMAT_ETC2_RGBA8);
	EXPECT_EQ(etc2->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(etc2->get_format(), Image::FORMAT_ETC2_RGBA8);
	EXPECT_TRUE(HookLog::calls.empty());

	Image::_image_decompress_etc2_func = decode_etc2;
	Image::_image_decompress_bc_func = decode_bc;
	EXPECT_EQ(etc2->decompress(), OK);
	EXPECT_EQ(etc2->get_format(), Image::FORMAT_RGBA8);
	EXPECT_TRUE(etc2->has_mipmaps());
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_ETC2_RA_AS_RG)->decompress(), OK);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5_RA_AS_RG)->decompress(), OK);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_ETC)->decompress(), OK);
	EXPECT_EQ(HookLog::calls, (std::vector<std::string>{ "etc2", "etc2", "bc", "etc1" }));

	// A decoder that fails is reported, not answered with OK.
	Image::_image_decompress_astc_func = decode_failing;
	Ref<Image> astc = Image::create_empty(8, 8, false, Image::FORMAT_ASTC_8x8_HDR);
	ErrorCapture capture;
	EXPECT_EQ(astc->decompress(), ERR_CANT_RESOLVE);
	ASSERT_EQ(capture.shown().size(), 2u);
	EXPECT_EQ(capture.shown()[1], "The decompressor of the ASTC_8x8_HDR format could not decode the image.");
	EXPECT_EQ(astc->get_format(), Image::FORMAT_ASTC_8x8_HDR);
}

TEST_F(ImageCompressTest, HasDecompressor) {
	Image::_image_decompress_etc1_func = decode_etc1;
	EXPECT_FALSE(Image::has_decompressor("etc"));
	EXPECT_FALSE(Image::has_decompressor("etc2"));
	EXPECT_FALSE(Image::has_decompressor("s3tc"));
	Image::_image_decompress_bc_func = decode_bc;
	Image::_image_decompress_etc2_func = decode_etc2;
	EXPECT_TRUE(Image::has_decompressor("s3tc"));
	EXPECT_TRUE(Image::has_decompressor("etc2"));
	EXPECT_FALSE(Image::has_decompressor("bptc"));
	EXPECT_FALSE(Image::has_decompressor("S3TC"));
}

TEST_F(ImageCompressTest, CompressChecksAndHooks) {
	Ref<Image> image = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	EXPECT_EQ(image->compress(Image::CompressMode(5)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::CompressMode(-1)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::COMPRESS_BPTC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress_from_channels(Image::CompressMode(7), Image::USED_CHANNELS_RGBA), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::COMPRESS_BPTC), ERR_UNAVAILABLE);
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->compress(Image::COMPRESS_BPTC), ERR_INVALID_DATA);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Index p_mode = 5 is out of bounds (COMPRESS_MAX = 5).",
									   "Index p_mode = -1 is out of bounds (COMPRESS_MAX = 5).",
									   "Index p_source = 3 is out of bounds (COMPRESS_SOURCE_MAX = 3).",
									   "Method/function failed. Returning: ERR_INVALID_PARAMETER",
									   "Parameter \"_image_compress_bptc_func\" is null.",
									   // The channels are detected first, on the empty image too.
									   "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA",
									   "Condition \"data.is_empty()\" is true. Returning: ERR_INVALID_DATA",
							   }));
	EXPECT_EQ(capture.errors[0].message, "Invalid compress mode.");
	EXPECT_EQ(capture.errors[2].message, "Invalid compress source.");

	// The channels detected from the source reach the hook.
	Image::_image_compress_bptc_func = encode_bptc;
	image->fill(Color(0.5, 0.5, 0.5, 0.5));
	EXPECT_EQ(image->compress(Image::COMPRESS_BPTC), OK);
	EXPECT_EQ(HookLog::channels, Image::USED_CHANNELS_LA);
	EXPECT_EQ(image->get_format(), Image::FORMAT_BPTC_RGBA);

	// A compressor that leaves the image as it was is reported.
	Image::_image_compress_etc2_func = encode_nothing;
	Ref<Image> plain = Image::create_empty(4, 4, false, Image::FORMAT_RGB8);
	capture.clear();
	EXPECT_EQ(plain->compress(Image::COMPRESS_ETC2), ERR_CANT_CREATE);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "The compressor could not compress the image." });
}

TEST_F(ImageCompressTest, GpuCompressorsAreTriedFirstForWideFormats) {
	ProjectSettings *settings = ProjectSettings::get_singleton() ? nullptr : memnew(ProjectSettings);
	ProjectSettings::get_singleton()->set_setting("rendering/textures/vram_compression/compress_with_gpu", true);
	Image::_image_compress_bptc_func = encode_bptc;
	Image::_image_compress_bptc_gpu_func = encode_bptc_gpu;

	Ref<Image> bytes = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(bytes->compress(Image::COMPRESS_BPTC), OK);
	Ref<Image> halves = Image::create_empty(4, 4, false, Image::FORMAT_RGBAH);
	EXPECT_EQ(halves->compress(Image::COMPRESS_BPTC), OK);
	EXPECT_EQ(halves->get_format(), Image::FORMAT_BPTC_RGBF);
	HookLog::gpu_result = FAILED;
	Ref<Image> floats = Image::create_empty(4, 4, false, Image::FORMAT_RGBAF);
	EXPECT_EQ(floats->compress(Image::COMPRESS_BPTC), OK);
	EXPECT_EQ(HookLog::calls, (std::vector<std::string>{ "bptc", "bptc_gpu", "bptc_gpu", "bptc" }));

	ProjectSettings::get_singleton()->set_setting("rendering/textures/vram_compression/compress_with_gpu", false);
	HookLog::calls.clear();
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_RGBAH)->compress(Image::COMPRESS_BPTC), OK);
	EXPECT_EQ(HookLog::calls, std::vector<std::string>{ "bptc" });
	if (settings) {
		memdelete(settings);
	}
}

TEST_F(ImageCompressTest, DetectUsedChannels) {
	struct Case {
		Image::Format format;
		std::vector<uint8_t> bytes;
		Image::CompressSource source;
		Image::UsedChannels expected;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, { 50, 50, 50, 255, 90, 90, 90, 255 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBA8, { 50, 50, 50, 255, 90, 90, 90, 128 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ Image::FORMAT_RGB8, { 200, 0, 0, 200, 0, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ Image::FORMAT_RGB8, { 200, 0, 0, 200, 0, 0 }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGB8, { 200, 100, 0, 200, 100, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
		{ Image::FORMAT_RGB8, { 0, 0, 200, 0, 0, 200 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 255, 10, 20, 30, 0 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA },
		{ Image::FORMAT_R8, { 1, 2 }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_R },
		{ Image::FORMAT_L8, { 1, 2 }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 255, 10, 20, 30, 0 }, Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG },
		// Thresholds in double against single-precision channels.
		{ Image::FORMAT_RGBAF, bytes_of(std::vector<float>{ 0, 0.001f, 0, 0.999f, 0, 0, 0, 1 }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
	};
	for (const Case &c : cases) {
		const int pixel = Image::format_pixel_bytes(c.format);
		Ref<Image> image = image_from_bytes(int(c.bytes.size()) / pixel, 1, false, c.format, c.bytes);
		EXPECT_EQ(image->detect_used_channels(c.source), c.expected) << Image::get_format_name(c.format).utf8().get_data() << " " << int(c.source);
	}

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA", "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA" }));
}
