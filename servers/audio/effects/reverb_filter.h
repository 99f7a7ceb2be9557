#pragma once

// A mono room reverberator: a recirculating pre-delay line, an optional
// one-pole high-pass, eight parallel damped feedback combs and four series
// all-passes, mixed with the dry input. Lines are sized from the mix rate
// (plus an optional extra length, the stereo spread) and never reallocated
// while processing.

#include <cstdint>

class ReverbFilter {
public:
	static constexpr int INPUT_BUFFER_MAX_SIZE = 1024;
	static constexpr int COMB_COUNT = 8;
	static constexpr int ALLPASS_COUNT = 4;

private:
	struct Comb {
		int length = 0;
		float *samples = nullptr;
		float feedback = 0;
		float damp = 0;
		float damp_state = 0;
		int cursor = 0;
		int spread_frames = 0;
	};

	struct AllPass {
		int length = 0;
		float *samples = nullptr;
		int cursor = 0;
		int spread_frames = 0;
	};

	Comb combs[COMB_COUNT];
	AllPass allpasses[ALLPASS_COUNT];
	float *work_buffer = nullptr;
	float *predelay_line = nullptr;
	int predelay_length = 0;
	int predelay_cursor = 0;
	float highpass_prev_in = 0;
	float highpass_prev_out = 0;

	float room_size = 0.8f;
	float damping = 0.5f;
	float wet = 0.0f;
	float dry = 1.0f;
	float mix_rate = 44100;
	float spread_base = 0;
	float spread = 1.0f;
	float predelay_msec = 150;
	float predelay_feedback = 0.4f;
	float hpf = 0;

	void configure_buffers();
	void update_coefficients();
	void free_buffers();
	// The usable length of a line of p_length frames that includes
	// p_spread_frames of spread; always within [1, p_length].
	int usable_length(int p_length, int p_spread_frames) const;

public:
	void set_room_size(float p_size);
	void set_damping(float p_damping);
	void set_wet(float p_wet);
	void set_dry(float p_dry);
	void set_predelay_msec(float p_msec);
	void set_predelay_feedback(float p_feedback);
	void set_hpf(float p_hpf);
	void set_spread(float p_spread);
	void set_mix_rate(float p_rate);
	void set_spread_base(float p_seconds);

	float get_comb_feedback() const { return combs[0].feedback; }
	float get_comb_damp() const { return combs[0].damp; }
	float get_hpf() const { return hpf; }
	int get_predelay_length() const { return predelay_length; }
	int get_comb_length(int p_comb) const { return combs[p_comb].length; }
	int get_allpass_length(int p_allpass) const { return allpasses[p_allpass].length; }

	// Processes at most INPUT_BUFFER_MAX_SIZE frames of p_src into p_dst.
	void process(const float *p_src, float *p_dst, int p_frames);

	ReverbFilter();
	~ReverbFilter();
	ReverbFilter(const ReverbFilter &) = delete;
	ReverbFilter &operator=(const ReverbFilter &) = delete;
};
