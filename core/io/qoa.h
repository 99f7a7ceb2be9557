#pragma once

// The "Quite OK Audio" codec: lossy 16-bit audio at 3.2 bits per sample. A
// stream is an 8-byte header ("qoaf", samples per channel) followed by
// frames of up to 5120 samples per channel; each frame carries its channels'
// four-tap LMS predictor state and slices of 20 samples, one 64-bit word per
// slice and channel (4-bit scale factor, twenty 3-bit residuals). All words
// are big-endian.

#include <cstdint>

static constexpr uint32_t QOA_MIN_FILESIZE = 16;
static constexpr uint32_t QOA_MAX_CHANNELS = 8;
static constexpr uint32_t QOA_SLICE_LEN = 20;
static constexpr uint32_t QOA_SLICES_PER_FRAME = 256;
static constexpr uint32_t QOA_FRAME_LEN = QOA_SLICES_PER_FRAME * QOA_SLICE_LEN;
static constexpr uint32_t QOA_LMS_LEN = 4;

struct QOALMS {
	int32_t history[QOA_LMS_LEN] = {};
	int32_t weights[QOA_LMS_LEN] = {};
};

// A stream's shape and, between frames, each channel's predictor state.
struct QOADescription {
	uint32_t channels = 0;
	uint32_t samplerate = 0;
	uint32_t samples = 0; // Per channel.
	QOALMS lms[QOA_MAX_CHANNELS];
};

// Bytes of a full frame for the description's channel count.
uint32_t qoa_max_frame_size(const QOADescription &p_desc);
// Bytes of a whole stream of p_samples samples per channel.
uint32_t qoa_stream_size(uint32_t p_channels, uint32_t p_samples);

// Writes the 8-byte stream header; returns 8.
uint32_t qoa_encode_header(const QOADescription &p_desc, uint8_t *r_bytes);
// Encodes p_frame_len (1..5120) interleaved samples per channel as one frame
// and carries the predictor state on in p_desc; returns the bytes written.
uint32_t qoa_encode_frame(const int16_t *p_samples, QOADescription *p_desc, uint32_t p_frame_len, uint8_t *r_bytes);

// Reads the stream header and the first frame's header; returns 8 on
// success, 0 for data that is no QOA stream.
uint32_t qoa_decode_header(const uint8_t *p_bytes, uint32_t p_size, QOADescription *r_desc);
// Decodes the frame at p_bytes into interleaved samples (room for 5120 per
// channel) and stores its samples per channel in r_frame_len; returns the
// bytes consumed, or 0 (nothing written) for a frame that does not match
// p_desc or does not fit in p_size.
uint32_t qoa_decode_frame(const uint8_t *p_bytes, uint32_t p_size, QOADescription *p_desc, int16_t *r_samples, uint32_t *r_frame_len);
