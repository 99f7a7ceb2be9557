// Cost of the input event operations that run per incoming event: testing an
// event against the bound events of actions, merging queued motions, moving
// an event into another coordinate space, and the readable text.
//
// No outside library does the same work; the figures stand alone.

#include "bench/bench_main.h"
#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace {

// Bound key events as an action map holds them: letters and special keys,
// some with modifiers, some by physical position.
Vector<Ref<InputEventKey>> make_key_bindings(int p_count) {
	Vector<Ref<InputEventKey>> bindings;
	for (int i = 0; i < p_count; i++) {
		uint32_t code = (i % 2) ? (uint32_t)Key::A + (i % 26) : (uint32_t)Key::ESCAPE + (i % 40);
		if (i % 3 == 0) {
			code |= (uint32_t)KeyModifierMask::CMD_OR_CTRL;
		}
		if (i % 5 == 0) {
			code |= (uint32_t)KeyModifierMask::SHIFT;
		}
		bindings.push_back(InputEventKey::create_reference(Key(code), i % 7 == 0));
	}
	return bindings;
}

// One incoming key tested against every binding, as a walk over an action map does.
void BM_KeyMatchForActionScan(benchmark::State &state) {
	const Vector<Ref<InputEventKey>> bindings = make_key_bindings((int)state.range(0));
	Ref<InputEventKey> incoming = InputEventKey::create_reference(Key::Z);
	incoming->set_pressed(true);
	incoming->set_shift_pressed(true);
	const Ref<InputEvent> event = incoming;
	for (auto _ : state) {
		int matches = 0;
		for (const Ref<InputEventKey> &bound : bindings) {
			bool pressed = false;
			float strength = 0.0f;
			float raw = 0.0f;
			matches += bound->match_for_action(event, false, 0.5f, &pressed, &strength, &raw);
		}
		benchmark::DoNotOptimize(matches);
	}
	state.SetItemsProcessed(state.iterations() * bindings.size());
}
BENCHMARK(BM_KeyMatchForActionScan)->Arg(16)->Arg(256);

void BM_JoypadMotionMatchForAction(benchmark::State &state) {
	Ref<InputEventJoypadMotion> bound = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -1.0f, -1);
	Ref<InputEventJoypadMotion> incoming = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -0.75f, 0);
	const Ref<InputEvent> event = incoming;
	for (auto _ : state) {
		bool pressed = false;
		float strength = 0.0f;
		float raw = 0.0f;
		benchmark::DoNotOptimize(bound->match_for_action(event, false, 0.2f, &pressed, &strength, &raw));
		benchmark::DoNotOptimize(strength);
	}
}
BENCHMARK(BM_JoypadMotionMatchForAction);

void BM_MouseButtonMatchForAction(benchmark::State &state) {
	Ref<InputEventMouseButton> bound;
	bound.instantiate();
	bound->set_button_index(MouseButton::LEFT);
	bound->set_ctrl_pressed(true);
	Ref<InputEventMouseButton> incoming;
	incoming.instantiate();
	incoming->set_button_index(MouseButton::LEFT);
	incoming->set_ctrl_pressed(true);
	incoming->set_pressed(true);
	const Ref<InputEvent> event = incoming;
	for (auto _ : state) {
		bool pressed = false;
		benchmark::DoNotOptimize(bound->match_for_action(event, true, 0.5f, &pressed, nullptr, nullptr));
	}
}
BENCHMARK(BM_MouseButtonMatchForAction);

// A burst of motions merged into the one still queued.
void BM_MouseMotionAccumulate(benchmark::State &state) {
	Ref<InputEventMouseMotion> queued;
	queued.instantiate();
	Ref<InputEventMouseMotion> next;
	next.instantiate();
	next->set_relative(Vector2(1, 1));
	next->set_position(Vector2(10, 10));
	const Ref<InputEvent> event = next;
	for (auto _ : state) {
		benchmark::DoNotOptimize(queued->accumulate(event));
	}
	benchmark::DoNotOptimize(queued->get_relative());
}
BENCHMARK(BM_MouseMotionAccumulate);

void BM_ScreenDragAccumulate(benchmark::State &state) {
	Ref<InputEventScreenDrag> queued;
	queued.instantiate();
	Ref<InputEventScreenDrag> next;
	next.instantiate();
	next->set_relative(Vector2(1, 1));
	const Ref<InputEvent> event = next;
	for (auto _ : state) {
		benchmark::DoNotOptimize(queued->accumulate(event));
	}
	benchmark::DoNotOptimize(queued->get_relative());
}
BENCHMARK(BM_ScreenDragAccumulate);

// One new event per call, as each viewport on the way receives its copy.
void BM_MouseMotionXformedBy(benchmark::State &state) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(Vector2(5, 5));
	mm->set_relative(Vector2(1, 0));
	const Transform2D xform(0.5f, Vector2(10, 20));
	for (auto _ : state) {
		Ref<InputEvent> moved = mm->xformed_by(xform, Vector2(1, 1));
		benchmark::DoNotOptimize(moved.ptr());
	}
}
BENCHMARK(BM_MouseMotionXformedBy);

void BM_KeyAsText(benchmark::State &state) {
	Ref<InputEventKey> key = InputEventKey::create_reference(Key((uint32_t)Key::ESCAPE | (uint32_t)KeyModifierMask::SHIFT | (uint32_t)KeyModifierMask::CTRL));
	for (auto _ : state) {
		String text = key->as_text();
		benchmark::DoNotOptimize(text.ptr());
	}
}
BENCHMARK(BM_KeyAsText);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core;
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();

	const int result = bench_main::run_benchmarks(argc, argv);

	return result;
}
