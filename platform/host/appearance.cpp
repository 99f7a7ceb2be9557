#include "platform/host/appearance.h"

#include <mutex>

namespace host {
namespace appearance {

namespace {

struct ColorEntry {
	RGBAColor value;
	bool present = true;
};

struct State {
	std::mutex mutex;
	Appearance effective = APPEARANCE_LIGHT;
	ColorEntry colors[APPEARANCE_MAX][COLOR_MAX];
};

State &state() {
	static State s;
	return s;
}

// -1: no block is running, so the light colours answer.
thread_local int current_drawing = -1;

void set_defaults(State &p_state) {
	p_state.effective = APPEARANCE_LIGHT;
	const RGBAColor defaults[APPEARANCE_MAX][COLOR_MAX] = {
		{ { 0.0, 0.48, 1.0, 1.0 }, { 0.93, 0.93, 0.93, 1.0 }, { 1.0, 1.0, 1.0, 1.0 } },
		{ { 0.04, 0.52, 1.0, 1.0 }, { 0.16, 0.16, 0.16, 1.0 }, { 0.25, 0.25, 0.25, 1.0 } },
	};
	for (int a = 0; a < APPEARANCE_MAX; a++) {
		for (int c = 0; c < COLOR_MAX; c++) {
			p_state.colors[a][c].value = defaults[a][c];
			p_state.colors[a][c].present = true;
		}
	}
}

struct Init {
	Init() { set_defaults(state()); }
} init;

bool valid(int p_appearance, int p_color) {
	return p_appearance >= 0 && p_appearance < APPEARANCE_MAX && p_color >= 0 && p_color < COLOR_MAX;
}

} // namespace

Appearance effective() {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	return s.effective;
}

void perform_as_current_drawing_appearance(Appearance p_appearance, const std::function<void()> &p_block) {
	const int previous = current_drawing;
	current_drawing = p_appearance;
	if (p_block) {
		p_block();
	}
	current_drawing = previous;
}

bool system_color(SystemColor p_color, RGBAColor &r_color) {
	const int current = current_drawing < 0 ? APPEARANCE_LIGHT : current_drawing;
	if (!valid(current, p_color)) {
		return false;
	}
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	const ColorEntry &entry = s.colors[current][p_color];
	if (!entry.present) {
		return false;
	}
	r_color = entry.value;
	return true;
}

void _set_effective(Appearance p_appearance) {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	s.effective = p_appearance;
}

void _set_color(Appearance p_appearance, SystemColor p_color, const RGBAColor *p_value) {
	if (!valid(p_appearance, p_color)) {
		return;
	}
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	ColorEntry &entry = s.colors[p_appearance][p_color];
	entry.present = p_value != nullptr;
	if (p_value) {
		entry.value = *p_value;
	}
}

void _reset() {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	set_defaults(s);
}

} // namespace appearance
} // namespace host
