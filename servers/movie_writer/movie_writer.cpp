#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/rendering/rendering_server.h"

MovieWriter *MovieWriter::writers[MovieWriter::MAX_WRITERS];
uint32_t MovieWriter::writer_count = 0;

// The widest speaker mode (7.1) interleaves eight samples per audio frame.
static constexpr uint64_t MAX_AUDIO_CHANNELS = 8;
// The most samples one frame's block may hold: the silent driver counts the
// frames it mixes in an int.
static constexpr uint64_t MAX_AUDIO_BLOCK_SAMPLES = 0x7FFFFFFF;

void MovieWriter::add_writer(MovieWriter *p_writer) {
	ERR_FAIL_NULL(p_writer);
	ERR_FAIL_COND(writer_count == MAX_WRITERS);
	writers[writer_count++] = p_writer;
}

MovieWriter *MovieWriter::find_writer_for_file(const String &p_file) {
	for (int i = int(writer_count) - 1; i >= 0; i--) {
		if (writers[i]->handles_file(p_file)) {
			return writers[i];
		}
	}
	return nullptr;
}

uint32_t MovieWriter::get_audio_mix_rate() const {
	uint32_t ret = 48000;
	_ovvirtual__get_audio_mix_rate_call(ret);
	return ret;
}

AudioServer::SpeakerMode MovieWriter::get_audio_speaker_mode() const {
	AudioServer::SpeakerMode ret = AudioServer::SPEAKER_MODE_STEREO;
	_ovvirtual__get_audio_speaker_mode_call(ret);
	return ret;
}

Error MovieWriter::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	Error ret = ERR_UNCONFIGURED;
	_ovvirtual__write_begin_call(p_movie_size, p_fps, p_base_path, ret);
	return ret;
}

Error MovieWriter::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	Error ret = ERR_UNCONFIGURED;
	_ovvirtual__write_frame_call(p_image, OVExtensionConstPtr<void>(p_audio_data), ret);
	return ret;
}

void MovieWriter::write_end() {
	_ovvirtual__write_end_call();
}

bool MovieWriter::handles_file(const String &p_path) const {
	bool ret = false;
	_ovvirtual__handles_file_call(p_path, ret);
	return ret;
}

void MovieWriter::get_supported_extensions(List<String> *r_extensions) const {
	Vector<String> exts;
	if (_ovvirtual__get_supported_extensions_call(exts)) {
		for (int i = 0; i < exts.size(); i++) {
			r_extensions->push_back(exts[i]);
		}
	}
}

void MovieWriter::declare_project_settings() {
	ERR_FAIL_NULL(ProjectSettings::get_singleton());
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/mix_rate", PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz"), 48000);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/speaker_mode", PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1"), 0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/video_quality", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), 0.75);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/audio_bit_depth", PROPERTY_HINT_ENUM, "16:16,32:32"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/ogv/audio_quality", PROPERTY_HINT_RANGE, "-0.1,1.0,0.01"), 0.5);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/encoding_speed", PROPERTY_HINT_ENUM, "Fastest (Lowest Efficiency):4,Fast (Low Efficiency):3,Slow (High Efficiency):2,Slowest (Highest Efficiency):1"), 4);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/keyframe_interval", PROPERTY_HINT_RANGE, "1,1024,1"), 64);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "editor/movie_writer/movie_file"), "");
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::BOOL, "editor/movie_writer/disable_vsync"), false);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "editor/movie_writer/fps", PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS"), 60);
}

void MovieWriter::_bind_methods() {
	ClassDB::bind_static_method("MovieWriter", "add_writer", &MovieWriter::add_writer);

	OVVIRTUAL_BIND(_get_audio_mix_rate);
	OVVIRTUAL_BIND(_get_audio_speaker_mode);

	OVVIRTUAL_BIND(_handles_file, "path");
	OVVIRTUAL_BIND(_get_supported_extensions);

	OVVIRTUAL_BIND(_write_begin, "movie_size", "fps", "base_path");
	OVVIRTUAL_BIND(_write_frame, "frame_image", "audio_frame_block");
	OVVIRTUAL_BIND(_write_end);

	if (ProjectSettings::get_singleton()) {
		declare_project_settings();
	}
}

String MovieWriter::get_movie_time_text(uint64_t p_frames, uint64_t p_fps) {
	ERR_FAIL_COND_V(p_fps == 0, String());
	const int32_t seconds = int32_t(p_frames / p_fps);
	return vformat("%s:%s:%s:%s", String::num_int64(seconds / 3600).pad_zeros(2), String::num_int64((seconds % 3600) / 60).pad_zeros(2), String::num_int64(seconds % 60).pad_zeros(2), String::num_int64(int64_t(p_frames % p_fps)).pad_zeros(2));
}

void MovieWriter::begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	// Every frame carries mix rate / FPS audio frames: a rate of 0 would
	// divide by zero, so nothing is recorded.
	ERR_FAIL_COND_MSG(p_fps == 0, "The movie frame rate must be at least 1 FPS; nothing is recorded.");
	AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
	ERR_FAIL_NULL_MSG(driver, "The silent audio driver is missing; nothing is recorded.");

	project_name = ProjectSettings::get_singleton() ? String(GLOBAL_GET("application/config/name")) : String();

	movie_size = p_movie_size;
	print_line(vformat(String::utf8("Movie Maker mode enabled, recording movie in %s\u00d7%s @ %d FPS..."), movie_size.width, movie_size.height, p_fps));

	// A low free space only warns: recording goes on.
	const String base_dir = p_base_path.is_relative_path() ? String("res://").path_join(p_base_path.get_base_dir()) : p_base_path.get_base_dir();
	Ref<DirAccess> dir = DirAccess::open(base_dir);
	if (dir.is_valid()) {
		const uint64_t space_left = dir->get_space_left();
		if (space_left < 10 * uint64_t(1024 * 1024 * 1024)) {
			WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie recording if the disk runs out of available space.", String::humanize_size(space_left)));
		}
	}

	cpu_time = 0.0f;
	gpu_time = 0.0f;
	encoding_time_usec = 0;

	mix_rate = get_audio_mix_rate();
	// A rate from a script or an extension is not bounded by the setting's
	// range: one frame's block must stay addressable.
	ERR_FAIL_COND_MSG((mix_rate / p_fps + 1) * MAX_AUDIO_CHANNELS > MAX_AUDIO_BLOCK_SAMPLES, "The movie's audio mix rate (" + String::num_uint64(mix_rate) + ") is too high; nothing is recorded.");
	driver->set_mix_rate(int(mix_rate));
	driver->set_speaker_mode(get_audio_speaker_mode());
	fps = p_fps;
	if ((mix_rate % fps) != 0) {
		WARN_PRINT("MovieWriter's audio mix rate (" + String::num_uint64(mix_rate) + ") can not be divided by the recording FPS (" + String::num_uint64(fps) + "). Audio may go out of sync over time.");
	}

	audio_channels = uint32_t(driver->get_samples_per_frame());
	audio_mix_buffer.resize(uint32_t((mix_rate / fps + 1) * MAX_AUDIO_CHANNELS));
	recording = true;

	write_begin(movie_size, p_fps, p_base_path);
}

void MovieWriter::add_frame() {
	if (!recording) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);

	const RID main_viewport = rs->viewport_attached_to_screen(0);
	const RID texture = rs->viewport_get_texture(main_viewport);
	Ref<Image> image = rs->texture_2d_get(texture);
	// A frame without an image is not written; its audio is not mixed either,
	// so sound and pictures stay in step.
	ERR_FAIL_COND(image.is_null());

	if (image->get_size() != movie_size) {
		const float image_aspect = float(image->get_width()) / float(image->get_height());
		const float movie_aspect = float(movie_size.width) / float(movie_size.height);
		if (image_aspect > movie_aspect) {
			const int new_width = int(movie_aspect * image->get_height());
			const int x = (image->get_width() - new_width) / 2;
			image->crop_from_point(x, 0, new_width, image->get_height());
		} else if (image_aspect < movie_aspect) {
			const int new_height = int(image->get_width() / movie_aspect);
			const int y = (image->get_height() - new_height) / 2;
			image->crop_from_point(0, y, image->get_width(), new_height);
		}
		image->resize(movie_size.width, movie_size.height, Image::INTERPOLATE_BILINEAR);
	}

	if (rs->viewport_is_using_hdr_2d(main_viewport)) {
		image->convert(Image::FORMAT_RGBA8);
		image->linear_to_srgb();
	}

	rs->viewport_set_measure_render_time(main_viewport, true);
	cpu_time = float(double(cpu_time) + rs->viewport_get_measured_render_time_cpu(main_viewport) + rs->get_frame_setup_time_cpu());
	gpu_time = float(double(gpu_time) + rs->viewport_get_measured_render_time_gpu(main_viewport));

	AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
	ERR_FAIL_NULL(driver);
	driver->mix_audio(int(mix_rate / fps), audio_mix_buffer.ptr());

	const uint64_t started = OS::get_singleton()->get_ticks_usec();
	write_frame(image, audio_mix_buffer.ptr());
	encoding_time_usec += OS::get_singleton()->get_ticks_usec() - started;
}

void MovieWriter::end() {
	if (!recording) {
		return;
	}
	recording = false;

	const uint64_t started = OS::get_singleton()->get_ticks_usec();
	write_end();
	encoding_time_usec += OS::get_singleton()->get_ticks_usec() - started;

	const String rule = String("-").repeat(80);
	print_line(rule);

	String movie_path = Engine::get_singleton() ? Engine::get_singleton()->get_write_movie_path() : String();
	if (movie_path.is_relative_path() && ProjectSettings::get_singleton()) {
		movie_path = ProjectSettings::get_singleton()->globalize_path("res://").path_join(movie_path);
	}
	print_line(vformat("Done recording movie at path: %s", movie_path));

	const uint64_t frames = Engine::get_singleton() ? Engine::get_singleton()->get_frames_drawn() : 0;
	const int movie_seconds = int(frames / fps);
	const String movie_time = get_movie_time_text(frames, fps);
	const int real_seconds = int(OS::get_singleton()->get_ticks_msec() / 1000);
	const String real_time = vformat("%s:%s:%s", String::num_int64(real_seconds / 3600).pad_zeros(2), String::num_int64((real_seconds % 3600) / 60).pad_zeros(2), String::num_int64(real_seconds % 60).pad_zeros(2));
	const float speed = float(MAX(movie_seconds, 1)) / float(MAX(real_seconds, 1)) * 100.0f;
	print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", frames, fps, movie_time, real_time, int(speed)));
	print_line(vformat("CPU render time: %.2f seconds (average: %.2f ms/frame)", cpu_time / 1000.0f, cpu_time / float(frames)));
	print_line(vformat("GPU render time: %.2f seconds (average: %.2f ms/frame)", gpu_time / 1000.0f, gpu_time / float(frames)));
	print_line(vformat("Encoding time: %.2f seconds (average: %.2f ms/frame)", float(encoding_time_usec) / 1000000.0f, float(encoding_time_usec) / 1000.0f / float(frames)));
	print_line(rule);
}

MovieWriter::~MovieWriter() {
}
