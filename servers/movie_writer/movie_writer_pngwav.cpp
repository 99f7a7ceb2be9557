#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"

MovieWriterPNGWAV::MovieWriterPNGWAV() {
	// The settings exist once the movie writer class is registered.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("editor/movie_writer/mix_rate")) {
		mix_rate = uint32_t(GLOBAL_GET("editor/movie_writer/mix_rate"));
	}
	if (settings && settings->has_setting("editor/movie_writer/speaker_mode")) {
		speaker_mode = AudioServer::SpeakerMode(int(GLOBAL_GET("editor/movie_writer/speaker_mode")));
	}
}

uint32_t MovieWriterPNGWAV::get_audio_mix_rate() const {
	return mix_rate;
}

AudioServer::SpeakerMode MovieWriterPNGWAV::get_audio_speaker_mode() const {
	return speaker_mode;
}

bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("png");
}

// The index with at least eight digits, leading zeros first; indices past
// 99,999,999 take more digits instead of wrapping.
String MovieWriterPNGWAV::zeros_str(uint32_t p_index) {
	return String::num_uint64(p_index).pad_zeros(8);
}

static uint32_t _wav_channels(AudioServer::SpeakerMode p_mode) {
	switch (p_mode) {
		case AudioServer::SPEAKER_MODE_STEREO:
			return 2;
		case AudioServer::SPEAKER_SURROUND_31:
			return 4;
		case AudioServer::SPEAKER_SURROUND_51:
			return 6;
		case AudioServer::SPEAKER_SURROUND_71:
			return 8;
	}
	return 2;
}

Error MovieWriterPNGWAV::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	// The frame rate divides the mix rate below.
	ERR_FAIL_COND_V(p_fps == 0, ERR_INVALID_PARAMETER);

	base_path = p_base_path.get_basename();
	if (base_path.is_relative_path()) {
		base_path = "res://" + base_path;
	}

	{
		Ref<DirAccess> d = DirAccess::open(base_path.get_base_dir());
		ERR_FAIL_COND_V(d.is_null(), FAILED);

		const String file = base_path.get_file();
		for (uint32_t i = 0;; i++) {
			if (d->remove(file + zeros_str(i) + ".png") != OK) {
				break;
			}
		}
	}

	f_wav = FileAccess::open(base_path + ".wav", FileAccess::WRITE_READ);
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_CANT_OPEN);

	fps = p_fps;

	const uint32_t channels = _wav_channels(speaker_mode);

	f_wav->store_buffer((const uint8_t *)"RIFF", 4);
	f_wav->store_32(36); // Completed by write_end.
	f_wav->store_buffer((const uint8_t *)"WAVE", 4);
	f_wav->store_buffer((const uint8_t *)"fmt ", 4);
	f_wav->store_32(16);
	f_wav->store_16(1); // PCM.
	f_wav->store_16(uint16_t(channels));
	f_wav->store_32(mix_rate);
	f_wav->store_32(mix_rate * channels * 4);
	f_wav->store_16(uint16_t(channels * 4));
	f_wav->store_16(32);
	f_wav->store_buffer((const uint8_t *)"data", 4);
	f_wav->store_32(0); // Completed by write_end.

	audio_block_size = (mix_rate / fps) * channels * 4;
	wav_data_size_pos = uint32_t(f_wav->get_position());
	wav_data_size = 0;
	wav_full = false;

	return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);

	Error err = OK;
	const String frame_path = base_path + zeros_str(frame_count) + ".png";
	const Vector<uint8_t> png = p_image.is_valid() ? p_image->save_png_to_buffer() : Vector<uint8_t>();
	if (png.is_empty()) {
		ERR_PRINT("Couldn't encode the movie frame as PNG: " + frame_path);
		err = ERR_CANT_CREATE;
	} else {
		Ref<FileAccess> fi = FileAccess::open(frame_path, FileAccess::WRITE);
		if (fi.is_null() || !fi->store_buffer(png.ptr(), png.size())) {
			ERR_PRINT("Couldn't write the movie frame: " + frame_path);
			err = ERR_CANT_CREATE;
		}
	}

	// The sound of a frame whose image was lost is kept, so that the frames
	// that follow stay in step with it.
	if (!wav_full) {
		if (wav_data_size + audio_block_size > MAX_WAV_DATA_SIZE) {
			wav_full = true;
			ERR_PRINT("The movie's audio reached the size limit of the WAV format (4 GiB); the sound track stops at frame " + String::num_uint64(frame_count) + ".");
		} else {
			f_wav->store_buffer((const uint8_t *)p_audio_data, audio_block_size);
			wav_data_size += audio_block_size;
		}
	}

	frame_count++;
	return err;
}

void MovieWriterPNGWAV::write_end() {
	if (f_wav.is_null()) {
		return;
	}
	const uint32_t data_size = uint32_t(wav_data_size);
	f_wav->seek(4);
	f_wav->store_32(data_size + 36);
	f_wav->seek(40);
	f_wav->store_32(data_size);
	f_wav->flush();
}
