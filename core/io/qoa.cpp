#include "core/io/qoa.h"

#include <cmath>

namespace {

// Scale factors: round((s + 1) ^ 2.75) for s in 0..15.
constexpr int32_t qoa_scalefactors[16] = { 1, 7, 21, 45, 84, 138, 211, 304, 421, 562, 731, 928, 1157, 1419, 1715, 2048 };

// A residual divided by its scale factor, clamped to -8..8, maps to a 3-bit code.
constexpr uint8_t qoa_quant[17] = { 7, 7, 7, 5, 5, 3, 3, 1, 0, 0, 2, 2, 4, 4, 6, 6, 6 };

// The value each 3-bit code stands for, before scaling.
constexpr double qoa_dequant_steps[8] = { 0.75, -0.75, 2.5, -2.5, 4.5, -4.5, 7.0, -7.0 };

struct QOATables {
	int32_t dequant[16][8];
	int32_t reciprocal[16];
	QOATables() {
		for (int s = 0; s < 16; s++) {
			for (int q = 0; q < 8; q++) {
				dequant[s][q] = (int32_t)std::round(qoa_scalefactors[s] * qoa_dequant_steps[q]);
			}
			reciprocal[s] = ((1 << 16) + qoa_scalefactors[s] - 1) / qoa_scalefactors[s];
		}
	}
};

const QOATables &qoa_tables() {
	static const QOATables tables;
	return tables;
}

inline int32_t qoa_clamp(int32_t p_v, int32_t p_min, int32_t p_max) {
	return p_v < p_min ? p_min : (p_v > p_max ? p_max : p_v);
}

inline int32_t qoa_clamp_s16(int32_t p_v) {
	return qoa_clamp(p_v, -32768, 32767);
}

inline int32_t qoa_predict(const QOALMS &p_lms) {
	int64_t prediction = 0;
	for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
		prediction += (int64_t)p_lms.weights[i] * p_lms.history[i];
	}
	return (int32_t)(prediction >> 13);
}

inline void qoa_update(QOALMS &p_lms, int32_t p_sample, int32_t p_residual) {
	const int32_t delta = p_residual >> 4;
	for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
		p_lms.weights[i] += p_lms.history[i] < 0 ? -delta : delta;
	}
	for (uint32_t i = 0; i < QOA_LMS_LEN - 1; i++) {
		p_lms.history[i] = p_lms.history[i + 1];
	}
	p_lms.history[QOA_LMS_LEN - 1] = p_sample;
}

// Division by a scale factor through its reciprocal, rounded away from zero
// so that small residuals still move off code zero.
inline int32_t qoa_div(int32_t p_v, int p_scalefactor) {
	const int64_t n = ((int64_t)p_v * qoa_tables().reciprocal[p_scalefactor] + (1 << 15)) >> 16;
	return (int32_t)(n + ((p_v > 0) - (p_v < 0)) - ((n > 0) - (n < 0)));
}

inline void qoa_write_u64(uint64_t p_v, uint8_t *r_bytes, uint32_t *r_pos) {
	for (int i = 7; i >= 0; i--) {
		r_bytes[(*r_pos)++] = (uint8_t)(p_v >> (i * 8));
	}
}

inline uint64_t qoa_read_u64(const uint8_t *p_bytes, uint32_t *r_pos) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v = (v << 8) | p_bytes[(*r_pos)++];
	}
	return v;
}

} // namespace

uint32_t qoa_max_frame_size(const QOADescription &p_desc) {
	return 8 + QOA_LMS_LEN * 4 * p_desc.channels + 8 * QOA_SLICES_PER_FRAME * p_desc.channels;
}

uint32_t qoa_stream_size(uint32_t p_channels, uint32_t p_samples) {
	const uint32_t frames = (p_samples + QOA_FRAME_LEN - 1) / QOA_FRAME_LEN;
	const uint32_t slices = (p_samples + QOA_SLICE_LEN - 1) / QOA_SLICE_LEN;
	return 8 + frames * (8 + QOA_LMS_LEN * 4 * p_channels) + slices * 8 * p_channels;
}

uint32_t qoa_encode_header(const QOADescription &p_desc, uint8_t *r_bytes) {
	uint32_t pos = 0;
	qoa_write_u64(((uint64_t)0x716f6166 << 32) | p_desc.samples, r_bytes, &pos);
	return pos;
}

uint32_t qoa_encode_frame(const int16_t *p_samples, QOADescription *p_desc, uint32_t p_frame_len, uint8_t *r_bytes) {
	const QOATables &tables = qoa_tables();
	const uint32_t channels = p_desc->channels;
	const uint32_t slices = (p_frame_len + QOA_SLICE_LEN - 1) / QOA_SLICE_LEN;
	const uint32_t frame_size = 8 + QOA_LMS_LEN * 4 * channels + 8 * slices * channels;
	uint32_t pos = 0;

	qoa_write_u64((uint64_t)channels << 56 | (uint64_t)p_desc->samplerate << 32 | (uint64_t)p_frame_len << 16 | frame_size, r_bytes, &pos);
	for (uint32_t c = 0; c < channels; c++) {
		uint64_t history = 0;
		uint64_t weights = 0;
		for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
			history = (history << 16) | ((uint32_t)p_desc->lms[c].history[i] & 0xffff);
			weights = (weights << 16) | ((uint32_t)p_desc->lms[c].weights[i] & 0xffff);
		}
		qoa_write_u64(history, r_bytes, &pos);
		qoa_write_u64(weights, r_bytes, &pos);
	}

	for (uint32_t start = 0; start < p_frame_len; start += QOA_SLICE_LEN) {
		const uint32_t len = p_frame_len - start < QOA_SLICE_LEN ? p_frame_len - start : QOA_SLICE_LEN;
		for (uint32_t c = 0; c < channels; c++) {
			// Every scale factor is tried; the one with the least squared
			// error wins, with a penalty on predictor weights that run away.
			uint64_t best_error = UINT64_MAX;
			uint64_t best_slice = 0;
			QOALMS best_lms;
			for (int sf = 0; sf < 16; sf++) {
				QOALMS lms = p_desc->lms[c];
				uint64_t slice = (uint64_t)sf;
				uint64_t error_sum = 0;
				for (uint32_t i = 0; i < len; i++) {
					const int32_t sample = p_samples[(start + i) * channels + c];
					const int32_t predicted = qoa_predict(lms);
					const int32_t scaled = qoa_div(sample - predicted, sf);
					const uint8_t quantized = qoa_quant[qoa_clamp(scaled, -8, 8) + 8];
					const int32_t dequantized = tables.dequant[sf][quantized];
					const int32_t reconstructed = qoa_clamp_s16(predicted + dequantized);
					int64_t penalty = (((int64_t)lms.weights[0] * lms.weights[0] + (int64_t)lms.weights[1] * lms.weights[1] +
											   (int64_t)lms.weights[2] * lms.weights[2] + (int64_t)lms.weights[3] * lms.weights[3]) >>
											  18) -
							0x8ff;
					if (penalty < 0) {
						penalty = 0;
					}
					const int64_t error = sample - reconstructed;
					error_sum += (uint64_t)(error * error) + (uint64_t)(penalty * penalty);
					if (error_sum >= best_error) {
						break;
					}
					qoa_update(lms, reconstructed, dequantized);
					slice = (slice << 3) | quantized;
				}
				if (error_sum < best_error) {
					best_error = error_sum;
					best_slice = slice;
					best_lms = lms;
				}
			}
			p_desc->lms[c] = best_lms;
			// A short last slice keeps its codes at the top of the word.
			best_slice <<= (QOA_SLICE_LEN - len) * 3;
			qoa_write_u64(best_slice, r_bytes, &pos);
		}
	}
	return pos;
}

uint32_t qoa_decode_header(const uint8_t *p_bytes, uint32_t p_size, QOADescription *r_desc) {
	if (p_size < QOA_MIN_FILESIZE) {
		return 0;
	}
	uint32_t pos = 0;
	const uint64_t file_header = qoa_read_u64(p_bytes, &pos);
	if ((file_header >> 32) != 0x716f6166) {
		return 0;
	}
	r_desc->samples = (uint32_t)(file_header & 0xffffffff);
	if (r_desc->samples == 0) {
		return 0;
	}
	const uint64_t frame_header = qoa_read_u64(p_bytes, &pos);
	r_desc->channels = (uint32_t)(frame_header >> 56) & 0xff;
	r_desc->samplerate = (uint32_t)(frame_header >> 32) & 0xffffff;
	if (r_desc->channels == 0 || r_desc->samplerate == 0) {
		return 0;
	}
	return 8;
}

uint32_t qoa_decode_frame(const uint8_t *p_bytes, uint32_t p_size, QOADescription *p_desc, int16_t *r_samples, uint32_t *r_frame_len) {
	const QOATables &tables = qoa_tables();
	const uint32_t channels = p_desc->channels;
	if (channels == 0 || channels > QOA_MAX_CHANNELS || p_size < 8 + QOA_LMS_LEN * 4 * channels) {
		return 0;
	}
	uint32_t pos = 0;
	const uint64_t frame_header = qoa_read_u64(p_bytes, &pos);
	const uint32_t frame_channels = (uint32_t)(frame_header >> 56) & 0xff;
	const uint32_t samplerate = (uint32_t)(frame_header >> 32) & 0xffffff;
	const uint32_t samples = (uint32_t)(frame_header >> 16) & 0xffff;
	const uint32_t frame_size = (uint32_t)frame_header & 0xffff;

	const uint32_t data_size = frame_size < 8 + QOA_LMS_LEN * 4 * channels ? 0 : frame_size - 8 - QOA_LMS_LEN * 4 * channels;
	const uint32_t slice_count = data_size / 8;
	// Every channel reads a whole slice for each started run of 20 samples.
	const uint32_t slices_needed = (samples + QOA_SLICE_LEN - 1) / QOA_SLICE_LEN * channels;
	if (frame_channels != channels || samplerate != p_desc->samplerate || frame_size > p_size || samples > QOA_FRAME_LEN ||
			slices_needed > slice_count) {
		return 0;
	}

	for (uint32_t c = 0; c < channels; c++) {
		uint64_t history = qoa_read_u64(p_bytes, &pos);
		uint64_t weights = qoa_read_u64(p_bytes, &pos);
		for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
			p_desc->lms[c].history[i] = (int16_t)(history >> 48);
			history <<= 16;
			p_desc->lms[c].weights[i] = (int16_t)(weights >> 48);
			weights <<= 16;
		}
	}

	for (uint32_t start = 0; start < samples; start += QOA_SLICE_LEN) {
		const uint32_t len = samples - start < QOA_SLICE_LEN ? samples - start : QOA_SLICE_LEN;
		for (uint32_t c = 0; c < channels; c++) {
			uint64_t slice = qoa_read_u64(p_bytes, &pos);
			const int sf = (int)(slice >> 60) & 0xf;
			slice <<= 4;
			for (uint32_t i = 0; i < len; i++) {
				const int32_t predicted = qoa_predict(p_desc->lms[c]);
				const int32_t dequantized = tables.dequant[sf][(slice >> 61) & 0x7];
				const int32_t reconstructed = qoa_clamp_s16(predicted + dequantized);
				r_samples[(start + i) * channels + c] = (int16_t)reconstructed;
				qoa_update(p_desc->lms[c], reconstructed, dequantized);
				slice <<= 3;
			}
		}
	}
	*r_frame_len = samples;
	return pos;
}
