#pragma once

// What the movie-writer tests share: a fixture with project settings rooted
// in a scratch folder, the PNG codec, a recording rendering server, the audio
// server over the silent driver in pull mode and a log of printed lines; the
// test pattern of frames and sound; and the Python check that reads the
// written files back with Pillow and the wave module.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/string/print_string.h"
#include "drivers/register_driver_types.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "support/rendering_server_recorder.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Pixel (x, y) of frame n of the test pattern.
inline Color movie_test_pixel(int p_x, int p_y, int p_frame) {
	return Color::from_rgba8((p_x * 40 + p_frame * 10) % 256, (p_y * 60) % 256, ((p_x + p_y + p_frame) * 9) % 256, 255);
}

inline Ref<Image> movie_test_frame(int p_width, int p_height, int p_frame) {
	Ref<Image> image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < p_height; y++) {
		for (int x = 0; x < p_width; x++) {
			image->set_pixel(x, y, movie_test_pixel(x, y, p_frame));
		}
	}
	return image;
}

// Sample i of the test sound track, counted over the whole track.
inline int32_t movie_test_sample(uint64_t p_index) {
	return int32_t(uint32_t(p_index * 2654435761u));
}

// Reads "<base>NNNNNNNN.png" for each frame and "<base>.wav" and compares them
// with the pattern above; with "silent" the sound track must be all zeros.
// Prints what differs and exits with 1.
inline const char *MOVIE_CHECK_PY = R"PY(
import struct, sys, wave
from PIL import Image

base, frames, width, height, channels, rate, per_frame, sound = sys.argv[1], *map(int, sys.argv[2:8]), sys.argv[8]
bad = 0
for n in range(frames):
    im = Image.open('%s%08d.png' % (base, n))
    im.load()
    want = bytes(v for y in range(height) for x in range(width)
                 for v in ((x * 40 + n * 10) % 256, (y * 60) % 256, ((x + y + n) * 9) % 256, 255))
    if im.mode != 'RGBA' or im.size != (width, height) or im.tobytes() != want:
        print('frame %d: mode %s size %s' % (n, im.mode, im.size))
        bad = 1
w = wave.open(base + '.wav', 'rb')
count = frames * per_frame
if (w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes()) != (channels, rate, 4, count):
    print('wav: %s' % (w.getparams(),))
    bad = 1
samples = struct.unpack('<%di' % (count * channels), w.readframes(count))
for i, s in enumerate(samples):
    want = 0 if sound == 'silent' else struct.unpack('<i', struct.pack('<I', (i * 2654435761) & 0xffffffff))[0]
    if s != want:
        print('sample %d: %d, not %d' % (i, s, want))
        bad = 1
        break
sys.exit(bad)
)PY";

// The Python that has Pillow: the first python3 on the path, else Debian's.
inline std::string movie_pillow_python() {
	for (const char *python : { "python3", "/usr/bin/python3" }) {
		if (std::system((std::string(python) + " -c 'import PIL, wave' >/dev/null 2>&1").c_str()) == 0) {
			return python;
		}
	}
	return std::string();
}

// Project settings whose project folder a test chooses.
class MovieProjectSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class MovieWriterTest : public ::testing::Test {
	PrintHandlerList print_handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		static_cast<MovieWriterTest *>(p_userdata)->printed.push_back(to_std(p_string));
	}

protected:
	ErrorCapture capture;
	UnixFileAccessScope files;
	TempDir dir{ "orvex-movie" };
	MovieProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
	RenderingServerRecorder *rs = nullptr;
	AudioServer *audio = nullptr;
	std::vector<std::string> printed;

	void SetUp() override {
		settings = memnew(MovieProjectSettings);
		settings->set_resource_path(String::utf8(dir.path().c_str()));
		MovieWriter::declare_project_settings();
		engine = memnew(Engine);
		register_core_driver_types();
		rs = memnew(RenderingServerRecorder);
		AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
		driver->set_use_threads(false);
		driver->set_singleton();
		print_handler.callback = _print;
		print_handler.userdata = this;
		add_print_handler(&print_handler);
	}
	void TearDown() override {
		remove_print_handler(&print_handler);
		stop_audio();
		memdelete(rs);
		unregister_core_driver_types();
		memdelete(engine);
		memdelete(settings);
	}

	// Brings the audio server up over the silent driver, as start-up does
	// once the movie writer has set the driver's rate and speaker mode.
	void start_audio() {
		AudioDriverDummy::get_dummy_instance()->init();
		audio = memnew(AudioServer);
		audio->init();
	}
	void stop_audio() {
		if (audio) {
			audio->finish();
			memdelete(audio);
			audio = nullptr;
		}
	}

	std::string python_check(const std::string &p_base, int p_frames, int p_width, int p_height, int p_channels, int p_rate, int p_per_frame, bool p_silent) {
		const std::string python = movie_pillow_python();
		if (python.empty()) {
			return "python3 with Pillow (python3-pil) is missing (tools/setup.sh installs it)";
		}
		write_file(dir.file("check.py"), MOVIE_CHECK_PY);
		const std::string command = python + " " + dir.file("check.py") + " " + p_base + " " + std::to_string(p_frames) + " " + std::to_string(p_width) + " " + std::to_string(p_height) + " " + std::to_string(p_channels) + " " + std::to_string(p_rate) + " " + std::to_string(p_per_frame) + (p_silent ? " silent" : " pattern");
		return std::system(command.c_str()) == 0 ? std::string() : "the check of " + p_base + " failed";
	}
};
