#include "movie_writer_test_support.h"

#include <sys/stat.h>

namespace {

// The PNG and WAV writer with its writing operations in reach of the tests.
class OpenPNGWAVWriter : public MovieWriterPNGWAV {
public:
	using MovieWriterPNGWAV::get_audio_mix_rate;
	using MovieWriterPNGWAV::get_audio_speaker_mode;
	using MovieWriterPNGWAV::write_begin;
	using MovieWriterPNGWAV::write_end;
	using MovieWriterPNGWAV::write_frame;
};

uint32_t wav_u32(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return uint32_t(p_bytes[p_at]) | uint32_t(p_bytes[p_at + 1]) << 8 | uint32_t(p_bytes[p_at + 2]) << 16 | uint32_t(p_bytes[p_at + 3]) << 24;
}

uint16_t wav_u16(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return uint16_t(p_bytes[p_at] | p_bytes[p_at + 1] << 8);
}

// One frame of the test sound track: p_samples samples from p_first on.
std::vector<int32_t> pattern_block(uint64_t p_first, uint64_t p_samples) {
	std::vector<int32_t> block(p_samples);
	for (uint64_t i = 0; i < p_samples; i++) {
		block[i] = movie_test_sample(p_first + i);
	}
	return block;
}

// Counts what is written to it and keeps nothing but the 32-bit values
// stored at the two size fields of a WAV header; every path opens one.
class SizeOnlyFile : public FileAccess {
	uint64_t position = 0;
	uint64_t length = 0;

public:
	static inline uint32_t riff_size = 0;
	static inline uint32_t data_size = 0;

	Error open_internal(const String &p_path, int p_mode_flags) override { return OK; }
	bool is_open() const override { return true; }
	void seek(uint64_t p_position) override { position = p_position; }
	void seek_end(int64_t p_position) override { position = length + p_position; }
	uint64_t get_position() const override { return position; }
	uint64_t get_length() const override { return length; }
	bool eof_reached() const override { return false; }
	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override { return 0; }
	Error get_error() const override { return OK; }
	Error resize(int64_t p_length) override { return OK; }
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (p_length == 4 && (position == 4 || position == 40)) {
			const uint32_t value = uint32_t(p_src[0]) | uint32_t(p_src[1]) << 8 | uint32_t(p_src[2]) << 16 | uint32_t(p_src[3]) << 24;
			(position == 4 ? riff_size : data_size) = value;
		}
		position += p_length;
		length = MAX(length, position);
		return true;
	}
	bool file_exists(const String &p_name) override { return true; }
	void close() override {}
};

} // namespace

TEST_F(MovieWriterTest, PNGWAVWriterTakesPNGPathsInAnyCase) {
	MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
	struct Case {
		const char *path;
		bool handled;
	} cases[] = { { "movie.png", true }, { "/tmp/out/clip.PNG", true }, { "/tmp/out/clip.avi", false }, { "/tmp/out/clip", false } };
	for (const Case &c : cases) {
		EXPECT_EQ(writer->handles_file(c.path), c.handled) << c.path;
	}
	List<String> extensions;
	writer->get_supported_extensions(&extensions);
	EXPECT_EQ(to_std_list(extensions), (std::vector<std::string>{ "png" }));
	memdelete(writer);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(MovieWriterTest, PNGWAVWriterFilesReadBackWithPillowAndWave) {
	struct Case {
		int mix_rate;
		int speaker_mode;
		uint32_t fps;
		uint32_t channels;
		uint32_t byte_rate;
		uint32_t block_bytes;
	} cases[] = {
		{ 48000, 0, 60, 2, 384000, 6400 },
		{ 44100, 2, 30, 6, 1058400, 35280 },
		// A speaker mode outside the four is written as stereo.
		{ 8000, 9, 25, 2, 64000, 2560 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mix_rate);
		settings->set_setting("editor/movie_writer/mix_rate", c.mix_rate);
		settings->set_setting("editor/movie_writer/speaker_mode", c.speaker_mode);
		OpenPNGWAVWriter *writer = memnew(OpenPNGWAVWriter);
		EXPECT_EQ(writer->get_audio_mix_rate(), uint32_t(c.mix_rate));
		// A relative path lands in the project folder.
		ASSERT_EQ(writer->write_begin(Vector2i(5, 3), c.fps, "movie.png"), OK);
		const uint64_t samples = c.block_bytes / 4;
		for (int n = 0; n < 3; n++) {
			const std::vector<int32_t> block = pattern_block(n * samples, samples);
			EXPECT_EQ(writer->write_frame(movie_test_frame(5, 3, n), block.data()), OK);
		}
		writer->write_end();
		memdelete(writer);

		const std::vector<uint8_t> wav = read_file_bytes(dir.file("movie.wav"));
		ASSERT_EQ(wav.size(), 44 + 3 * size_t(c.block_bytes));
		EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
		EXPECT_EQ(wav_u32(wav, 4), 36 + 3 * c.block_bytes);
		EXPECT_EQ(wav_u16(wav, 20), 1);
		EXPECT_EQ(wav_u16(wav, 22), c.channels);
		EXPECT_EQ(wav_u32(wav, 24), uint32_t(c.mix_rate));
		EXPECT_EQ(wav_u32(wav, 28), c.byte_rate);
		EXPECT_EQ(wav_u16(wav, 32), c.channels * 4);
		EXPECT_EQ(wav_u16(wav, 34), 32);
		EXPECT_EQ(wav_u32(wav, 40), 3 * c.block_bytes);
		EXPECT_EQ(python_check(dir.file("movie"), 3, 5, 3, c.channels, c.mix_rate, c.block_bytes / 4 / c.channels, false), "");
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(MovieWriterTest, PNGWAVWriterClearsTheFramesOfAnEarlierRecording) {
	struct Case {
		std::vector<int> present;
		std::vector<std::string> left;
	} cases[] = {
		{ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, {} },
		// The removal stops at the first number that is missing.
		{ { 0, 2 }, { "clip00000002.png" } },
	};
	for (const Case &c : cases) {
		TempDir out("orvex-movie-out");
		for (int n : c.present) {
			char name[32];
			snprintf(name, sizeof(name), "clip%08d.png", n);
			write_file(out.file(name), "old");
		}
		OpenPNGWAVWriter *writer = memnew(OpenPNGWAVWriter);
		ASSERT_EQ(writer->write_begin(Vector2i(2, 2), 60, String::utf8(out.file("clip.PNG").c_str())), OK);
		writer->write_end();
		memdelete(writer);
		std::vector<std::string> left = c.left;
		left.push_back("clip.wav");
		std::sort(left.begin(), left.end());
		EXPECT_EQ(list_dir(out.path()), left);
		// Nothing but the header was written.
		const std::vector<uint8_t> wav = read_file_bytes(out.file("clip.wav"));
		ASSERT_EQ(wav.size(), 44u);
		EXPECT_EQ(wav_u32(wav, 4), 36u);
		EXPECT_EQ(wav_u32(wav, 40), 0u);
	}
}

TEST_F(MovieWriterTest, PNGWAVWriterReportsWhatItCannotWrite) {
	OpenPNGWAVWriter *writer = memnew(OpenPNGWAVWriter);
	const std::vector<int32_t> block = pattern_block(0, 1600);

	// A folder that does not exist: nothing opens, and every frame says so.
	EXPECT_EQ(writer->write_begin(Vector2i(2, 2), 60, String::utf8(dir.file("missing/clip.png").c_str())), FAILED);
	EXPECT_EQ(writer->write_frame(movie_test_frame(2, 2, 0), block.data()), ERR_UNCONFIGURED);
	EXPECT_EQ(writer->write_frame(movie_test_frame(2, 2, 0), block.data()), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"d.is_null()\" is true. Returning: FAILED",
									   "Condition \"f_wav.is_null()\" is true. Returning: ERR_UNCONFIGURED",
									   "Condition \"f_wav.is_null()\" is true. Returning: ERR_UNCONFIGURED" }));
	writer->write_end(); // Without a WAV file: nothing happens.

	// The WAV file cannot be made where a folder holds its name.
	capture.clear();
	ASSERT_EQ(mkdir(dir.file("busy.wav").c_str(), 0700), 0);
	EXPECT_EQ(writer->write_begin(Vector2i(2, 2), 60, String::utf8(dir.file("busy.png").c_str())), ERR_CANT_OPEN);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().error, "Condition \"f_wav.is_null()\" is true. Returning: ERR_CANT_OPEN");

	// A frame file that cannot be made is reported; its sound is kept, so the
	// frames after it stay in step.
	capture.clear();
	ASSERT_EQ(writer->write_begin(Vector2i(2, 2), 60, String::utf8(dir.file("clip.png").c_str())), OK);
	ASSERT_EQ(mkdir(dir.file("clip00000001.png").c_str(), 0700), 0);
	for (int n = 0; n < 3; n++) {
		const std::vector<int32_t> frame_block = pattern_block(n * 1600, 1600);
		EXPECT_EQ(writer->write_frame(movie_test_frame(2, 2, n), frame_block.data()), n == 1 ? ERR_CANT_CREATE : OK);
	}
	writer->write_end();
	memdelete(writer);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("clip00000001.png"), std::string::npos);
	EXPECT_EQ(read_file_bytes(dir.file("clip.wav")).size(), 44u + 3 * 6400u);
	EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{ "busy.wav", "clip.wav", "clip00000000.png", "clip00000001.png", "clip00000002.png" }));
}

TEST_F(MovieWriterTest, PNGWAVWriterStopsTheSoundAtTheWAVSizeLimit) {
	// 192 kHz 7.1 at 1 FPS: 6,144,000 bytes a frame; the 700th would pass the
	// 32-bit sizes of the header.
	settings->set_setting("editor/movie_writer/mix_rate", 192000);
	settings->set_setting("editor/movie_writer/speaker_mode", 3);
	FileAccess::CreateFunc saved = FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM];
	FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = FileAccess::_create_builtin<SizeOnlyFile>;

	OpenPNGWAVWriter *writer = memnew(OpenPNGWAVWriter);
	ASSERT_EQ(writer->write_begin(Vector2i(1, 1), 1, String::utf8(dir.file("long.png").c_str())), OK);
	capture.clear();
	const std::vector<int32_t> block(6144000 / 4, 0);
	const Ref<Image> frame = movie_test_frame(1, 1, 0);
	for (int n = 0; n < 702; n++) {
		writer->write_frame(frame, block.data());
	}
	writer->write_end();
	memdelete(writer);
	FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = saved;

	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("frame 699"), std::string::npos);
	EXPECT_EQ(SizeOnlyFile::data_size, 699u * 6144000u);
	EXPECT_EQ(SizeOnlyFile::riff_size, 699u * 6144000u + 36u);
}
