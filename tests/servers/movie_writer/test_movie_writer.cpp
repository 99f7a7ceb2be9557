#include "movie_writer_test_support.h"

#include "core/object/class_db.h"
#include "drivers/unix/dir_access_unix.h"

#include <cstdio>

namespace {

// A writer that logs what the base hands it and keeps the last frame.
class RecordingMovieWriter : public MovieWriter {
	OVCLASS(RecordingMovieWriter, MovieWriter);

public:
	String extension = "rec";
	uint32_t rate = 48000;
	AudioServer::SpeakerMode mode = AudioServer::SPEAKER_MODE_STEREO;
	std::vector<std::string> calls;
	Ref<Image> last_image;

	uint32_t get_audio_mix_rate() const override { return rate; }
	AudioServer::SpeakerMode get_audio_speaker_mode() const override { return mode; }
	Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override {
		calls.push_back("begin " + std::to_string(p_movie_size.x) + "x" + std::to_string(p_movie_size.y) + " " + std::to_string(p_fps) + " " + to_std(p_base_path));
		return OK;
	}
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override {
		last_image = p_image;
		calls.push_back("frame " + std::to_string(p_image->get_width()) + "x" + std::to_string(p_image->get_height()));
		return OK;
	}
	void write_end() override { calls.push_back("end"); }
	bool handles_file(const String &p_path) const override { return p_path.get_extension().to_lower() == extension; }
};

// A folder that reports the free space a test sets.
class SpaceDirAccess : public DirAccessUnix {
public:
	static inline uint64_t space = 0;
	uint64_t get_space_left() override { return space; }
};

// Checks the writer registry, which has no removal; the failures, as text.
std::string movie_registry_failures(ErrorCapture &p_capture) {
	std::string failures;
	auto check = [&](bool p_ok, const char *p_what) {
		if (!p_ok) {
			failures += std::string(p_what) + "\n";
		}
	};
	MovieWriter::add_writer(nullptr);
	check(p_capture.texts() == std::vector<std::string>{ "Parameter \"p_writer\" is null." }, "null writer refused");
	check(MovieWriter::find_writer_for_file("a.png") == nullptr, "empty registry finds nothing");

	RecordingMovieWriter *writers[9];
	const char *extensions[9] = { "png", "a", "b", "c", "d", "e", "png", "f", "late" };
	for (int i = 0; i < 9; i++) {
		writers[i] = memnew(RecordingMovieWriter);
		writers[i]->extension = extensions[i];
		MovieWriter::add_writer(writers[i]);
	}
	check(p_capture.errors.size() == 2 && p_capture.errors[1].error == "Condition \"writer_count == MAX_WRITERS\" is true.", "ninth writer refused");
	check(MovieWriter::find_writer_for_file("/x/clip.PNG") == writers[6], "the later png writer wins");
	check(MovieWriter::find_writer_for_file("clip.c") == writers[3], "a single writer is found");
	check(MovieWriter::find_writer_for_file("clip.late") == nullptr, "the refused writer is not registered");
	check(MovieWriter::find_writer_for_file("clip.xyz") == nullptr, "no writer for xyz");
	return failures;
}

} // namespace

TEST_F(MovieWriterTest, RegistryChoosesTheLatestWriterForAPath) {
	// The registry is process-wide and keeps its writers: fill it in a child.
	EXPECT_EXIT(
			{
				const std::string failures = movie_registry_failures(capture);
				fputs(failures.c_str(), stderr);
				std::_Exit(failures.empty() ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

TEST_F(MovieWriterTest, HooksThatNobodySuppliesAreReportedOnce) {
	ClassDB::register_virtual_class<MovieWriter>();
	MovieWriter *writer = memnew(MovieWriter);
	EXPECT_FALSE(writer->handles_file("a.png"));
	EXPECT_FALSE(writer->handles_file("b.png"));
	List<String> extensions;
	writer->get_supported_extensions(&extensions);
	writer->get_supported_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	memdelete(writer);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Required virtual method MovieWriter::_handles_file must be overridden before calling.",
									   "Required virtual method MovieWriter::_get_supported_extensions must be overridden before calling." }));
	EXPECT_TRUE(ClassDB::has_method("MovieWriter", "add_writer"));
	EXPECT_EQ(int(settings->get_setting("editor/movie_writer/fps")), 60);
	EXPECT_EQ(int(settings->get_setting("editor/movie_writer/mix_rate")), 48000);
}

TEST_F(MovieWriterTest, RefusedStartRecordsNothing) {
	struct Case {
		uint32_t fps;
		uint32_t rate;
		const char *error;
	} cases[] = {
		// "--fixed-fps 0" would divide by zero.
		{ 0, 48000, "Condition \"p_fps == 0\" is true." },
		// A writer's rate beyond any block that can be addressed.
		{ 1, 4000000000u, "Condition \"(mix_rate / p_fps + 1) * MAX_AUDIO_CHANNELS > MAX_AUDIO_BLOCK_SAMPLES\" is true." },
	};
	rs->screen_image = movie_test_frame(4, 4, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		capture.clear();
		printed.clear();
		RecordingMovieWriter *writer = memnew(RecordingMovieWriter);
		writer->rate = c.rate;
		writer->begin(Vector2i(4, 4), c.fps, "movie.rec");
		writer->add_frame();
		writer->end();
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_EQ(capture.errors.back().error, c.error);
		EXPECT_EQ(capture.errors.back().function, "begin");
		EXPECT_TRUE(writer->calls.empty());
		EXPECT_TRUE(rs->calls.empty());
		memdelete(writer);
	}
}

TEST_F(MovieWriterTest, FramesAreCroppedToTheMovieAspectAndScaled) {
	struct Case {
		Vector2i capture;
		Vector2i movie;
		Rect2i kept; // The part of the capture that the movie shows.
	} cases[] = {
		{ Vector2i(1920, 1080), Vector2i(1280, 1024), Rect2i(285, 0, 1350, 1080) },
		{ Vector2i(1280, 1024), Vector2i(1920, 1080), Rect2i(0, 152, 1280, 720) },
		{ Vector2i(1000, 1000), Vector2i(1920, 1080), Rect2i(0, 219, 1000, 562) },
		{ Vector2i(64, 48), Vector2i(64, 48), Rect2i(0, 0, 64, 48) },
	};
	const Color inside(0, 1, 0, 1);
	const Color outside(1, 0, 0, 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.capture.x) + "x" + std::to_string(c.capture.y));
		// Green where the movie should look, red around it.
		rs->screen_image = Image::create_empty(c.capture.x, c.capture.y, false, Image::FORMAT_RGBA8);
		rs->screen_image->fill(outside);
		rs->screen_image->fill_rect(c.kept, inside);
		RecordingMovieWriter *writer = memnew(RecordingMovieWriter);
		writer->begin(c.movie, 60, "movie.rec");
		start_audio();
		writer->add_frame();
		writer->end();
		stop_audio();
		ASSERT_TRUE(writer->last_image.is_valid());
		EXPECT_EQ(writer->last_image->get_size(), c.movie);
		for (const Vector2i corner : { Vector2i(0, 0), Vector2i(c.movie.x - 1, 0), Vector2i(0, c.movie.y - 1), c.movie - Vector2i(1, 1) }) {
			EXPECT_EQ(writer->last_image->get_pixelv(corner), inside) << corner.x << "," << corner.y;
		}
		memdelete(writer);
	}
}

TEST_F(MovieWriterTest, RecordingWritesPNGFramesAndTheMixedSound) {
	MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
	rs->render_cpu_msec = 100.0;
	rs->setup_cpu_msec = 50.0;
	rs->render_gpu_msec = 200.0;
	engine->set_write_movie_path("movie.png");

	writer->begin(Vector2i(5, 3), 60, "movie.png");
	start_audio();
	for (int n = 0; n < 3; n++) {
		rs->screen_image = movie_test_frame(5, 3, n);
		writer->add_frame();
		engine->frames_drawn.set(n + 1);
	}
	writer->end();
	stop_audio();
	memdelete(writer);

	EXPECT_EQ(rs->calls, std::vector<std::string>(3, "viewport_set_measure_render_time 7 true"));
	// 48 kHz at 60 FPS: 800 stereo frames of sound per picture.
	EXPECT_EQ(python_check(dir.file("movie"), 3, 5, 3, 2, 48000, 800, true), "");

	ASSERT_EQ(printed.size(), 8u);
	EXPECT_EQ(printed[0], "Movie Maker mode enabled, recording movie in 5\u00d73 @ 60 FPS...");
	const std::string rule(80, '-');
	EXPECT_EQ(printed[1], rule);
	EXPECT_EQ(printed[2], "Done recording movie at path: " + dir.file("movie.png"));
	EXPECT_EQ(printed[3].rfind("3 frames at 60 FPS (movie length: 00:00:00:03), recorded in ", 0), 0u) << printed[3];
	EXPECT_EQ(printed[4], "CPU render time: 0.45 seconds (average: 150.00 ms/frame)");
	EXPECT_EQ(printed[5], "GPU render time: 0.60 seconds (average: 200.00 ms/frame)");
	EXPECT_EQ(printed[6].rfind("Encoding time: ", 0), 0u);
	EXPECT_EQ(printed[7], rule);
}

TEST_F(MovieWriterTest, BeginWarnsOfARateThatTheFramesDoNotDivide) {
	RecordingMovieWriter *writer = memnew(RecordingMovieWriter);
	writer->begin(Vector2i(4, 4), 7, "movie.rec");
	memdelete(writer);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "begin");
	EXPECT_EQ(capture.errors[0].error, "MovieWriter's audio mix rate (48000) can not be divided by the recording FPS (7). Audio may go out of sync over time.");

	struct Case {
		uint64_t frames;
		uint64_t fps;
		const char *text;
	} cases[] = {
		{ 3725, 60, "00:01:02:05" },
		{ 0, 60, "00:00:00:00" },
		{ 21600000, 60, "100:00:00:00" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(MovieWriter::get_movie_time_text(c.frames, c.fps)), c.text);
	}
}

TEST_F(MovieWriterTest, BeginWarnsOfLowFreeSpaceBelowTenGiB) {
	DirAccess::make_default<SpaceDirAccess>(DirAccess::ACCESS_RESOURCES);
	struct Case {
		uint64_t space;
		bool warns;
	} cases[] = { { 10737418239ull, true }, { 10737418240ull, false } };
	for (const Case &c : cases) {
		capture.clear();
		SpaceDirAccess::space = c.space;
		RecordingMovieWriter *writer = memnew(RecordingMovieWriter);
		writer->begin(Vector2i(4, 4), 60, "movie.rec");
		memdelete(writer);
		ASSERT_EQ(capture.errors.size(), c.warns ? 1u : 0u) << c.space;
		if (c.warns) {
			EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
			EXPECT_EQ(capture.errors[0].error, "Current available space on disk is low (" + to_std(String::humanize_size(c.space)) + "). MovieWriter will fail during movie recording if the disk runs out of available space.");
		}
	}
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
}

TEST_F(MovieWriterTest, HDRFramesAreConvertedToSRGB) {
	rs->hdr_2d = true;
	rs->screen_image = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	rs->screen_image->fill(Color(0.5, 0.5, 0.5, 1.0));
	RecordingMovieWriter *writer = memnew(RecordingMovieWriter);
	writer->begin(Vector2i(2, 2), 60, "movie.rec");
	start_audio();
	writer->add_frame();
	stop_audio();
	ASSERT_TRUE(writer->last_image.is_valid());
	EXPECT_EQ(writer->last_image->get_format(), Image::FORMAT_RGBA8);
	// Linear 0.5 is about 188 of 255 in sRGB; unconverted it would stay at 128.
	EXPECT_NEAR(writer->last_image->get_pixel(1, 1).get_r8(), 188, 1);
	memdelete(writer);
}
