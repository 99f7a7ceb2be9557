#pragma once

// Records a movie as numbered PNG images, one file per video frame, and one
// WAV file holding the whole sound track as interleaved 32-bit PCM. It takes
// the paths whose extension is "png" in any letter case.

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

class MovieWriterPNGWAV : public MovieWriter {
	OVCLASS(MovieWriterPNGWAV, MovieWriter);

	// The RIFF header keeps its sizes in 32 bits: the data may grow to this
	// many bytes, after which the sound track stops.
	static constexpr uint64_t MAX_WAV_DATA_SIZE = 0xFFFFFFFFull - 36;

	uint32_t mix_rate = 48000;
	AudioServer::SpeakerMode speaker_mode = AudioServer::SPEAKER_MODE_STEREO;
	String base_path;
	uint32_t frame_count = 0;
	uint32_t fps = 0;
	uint32_t audio_block_size = 0;

	Ref<FileAccess> f_wav;
	uint32_t wav_data_size_pos = 0;
	// Bytes of sample data written; the track stops, reported once, where
	// another block would not fit the header's sizes.
	uint64_t wav_data_size = 0;
	bool wav_full = false;

	static String zeros_str(uint32_t p_index);

protected:
	uint32_t get_audio_mix_rate() const override;
	AudioServer::SpeakerMode get_audio_speaker_mode() const override;

	Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;

public:
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	MovieWriterPNGWAV();
};
