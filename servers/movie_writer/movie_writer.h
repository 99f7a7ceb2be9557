#pragma once

// The base of the movie writers. In movie-writer mode the engine runs at a
// fixed frame rate; after every main-loop iteration the image of the main
// window and exactly one video frame's worth of mixed audio are handed to the
// writer chosen for the output path, which encodes them. A writer registered
// later takes a file type over from one registered earlier. Scripts and
// extensions supply the seven operations through hooks of the same names with
// a leading underscore.

#include "core/io/image.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "core/templates/local_vector.h"
#include "servers/audio/audio_server.h"

class MovieWriter : public Object {
	OVCLASS(MovieWriter, Object);

	uint64_t fps = 0;
	uint64_t mix_rate = 0;
	uint32_t audio_channels = 0;
	Vector2i movie_size;

	float cpu_time = 0.0f;
	float gpu_time = 0.0f;
	uint64_t encoding_time_usec = 0;

	String project_name;

	// One video frame of interleaved audio, as the writer receives it. The
	// storage has room for the widest speaker mode, so that a driver still
	// set up for more channels than the movie's never writes past its end.
	LocalVector<int32_t> audio_mix_buffer;
	// Set by a begin that accepted its frame rate; frames and the end are
	// recorded only then.
	bool recording = false;

	enum {
		MAX_WRITERS = 8
	};
	static MovieWriter *writers[];
	static uint32_t writer_count;

protected:
	virtual uint32_t get_audio_mix_rate() const;
	virtual AudioServer::SpeakerMode get_audio_speaker_mode() const;

	virtual Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	virtual Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data);
	virtual void write_end();

	OVVIRTUAL_RC_REQUIRED(uint32_t, _get_audio_mix_rate)
	OVVIRTUAL_RC_REQUIRED(AudioServer::SpeakerMode, _get_audio_speaker_mode)

	OVVIRTUAL_RC_REQUIRED(bool, _handles_file, const String &)
	OVVIRTUAL_RC_REQUIRED(Vector<String>, _get_supported_extensions)

	OVVIRTUAL_R_REQUIRED(Error, _write_begin, const Vector2i &, uint32_t, const String &)
	OVVIRTUAL_R_REQUIRED(Error, _write_frame, const Ref<Image> &, OVExtensionConstPtr<void>)
	OVVIRTUAL_REQUIRED(_write_end)

	static void _bind_methods();

public:
	virtual bool handles_file(const String &p_path) const;
	virtual void get_supported_extensions(List<String> *r_extensions) const;

	static void add_writer(MovieWriter *p_writer);
	static MovieWriter *find_writer_for_file(const String &p_file);
	// Declares the movie-writer project settings; the class registration
	// does it once the settings exist.
	static void declare_project_settings();

	// "hh:mm:ss:ff" of p_frames frames at p_fps frames per second, the last
	// field the frame within its second.
	static String get_movie_time_text(uint64_t p_frames, uint64_t p_fps);

	void begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	void add_frame();
	void end();

	~MovieWriter() override;
};
