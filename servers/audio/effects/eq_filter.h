#pragma once

// A bank of band-pass filters at fixed centre frequencies, the core of the
// equalizer effects. The bank works out each band's coefficients from the
// band's neighbours; a BandProcessor is the running filter of one band on
// one channel. Plain values: no locking, no allocation while filtering.

#include "core/templates/vector.h"

struct EQBand {
	float freq = 0.0f;
	float c1 = 0.0f;
	float c2 = 0.0f;
	float c3 = 0.0f;
};

struct EQBandProcessor {
	float c1 = 0.0f;
	float c2 = 0.0f;
	float c3 = 0.0f;
	float ha1 = 0.0f; // input one step back
	float ha2 = 0.0f; // input two steps back
	float hb1 = 0.0f; // output one step back
	float hb2 = 0.0f; // output two steps back

	_FORCE_INLINE_ float process_one(float p_x) {
		const float y = (c1 * (p_x - ha2) + c3 * hb1) - c2 * hb2;
		ha2 = ha1;
		ha1 = p_x;
		hb2 = hb1;
		hb1 = y;
		return y;
	}
};

class EQFilterBank {
public:
	enum Preset {
		PRESET_6_BANDS,
		PRESET_10_BANDS,
		PRESET_21_BANDS,
	};

private:
	Vector<EQBand> band;
	float mix_rate = 44100.0f;

	void recalculate_band_coefficients();

public:
	void set_mix_rate(float p_mix_rate);
	void set_band_layout(Preset p_preset);

	int get_band_count() const { return band.size(); }
	float get_band_frequency(int p_band) const;
	EQBandProcessor get_band_processor(int p_band) const;
};
