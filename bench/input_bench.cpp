// Cost of Input's event processing: one event processed at once (device
// state, the action update over every action of the map, dispatch), for a
// key, a mouse button and a joypad axis; and a burst of mouse motions with
// accumulation on, which merges into one processed event per flush. The map
// holds the built-in actions (platform variants included) and 200 project
// actions with two key bindings each.
//
// No outside library does the same work; the figures stand alone.

#include "bench/bench_main.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace {

InputMap *map = nullptr;
Input *input = nullptr;
int dispatch_count = 0;

void count_dispatch(const Ref<InputEvent> &) {
	dispatch_count++;
}

void fill_map() {
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : map->get_builtin_actions()) {
		map->add_action(E.key, InputMap::DEFAULT_TOGGLE_DEADZONE);
		for (const Ref<InputEvent> &event : E.value) {
			map->action_add_event(E.key, event);
		}
	}
	for (int i = 0; i < 200; i++) {
		const StringName name = "project_action_" + String::num_int64(i);
		map->add_action(name);
		map->action_add_event(name, InputEventKey::create_reference(Key(uint32_t(Key::A) + i % 26)));
		map->action_add_event(name, InputEventKey::create_reference(Key(uint32_t(Key::F1) + i % 12) | KeyModifierMask::SHIFT));
	}
}

Ref<InputEvent> make_event(int p_kind, bool p_pressed) {
	switch (p_kind) {
		case 0: {
			Ref<InputEventKey> key = InputEventKey::create_reference(Key::ENTER);
			key->set_pressed(p_pressed);
			return key;
		}
		case 1: {
			Ref<InputEventMouseButton> mb;
			mb.instantiate();
			mb->set_button_index(MouseButton::LEFT);
			mb->set_pressed(p_pressed);
			return mb;
		}
		default:
			return InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, p_pressed ? -0.75f : 0.0f, 0);
	}
}

// One event processed at once; press and release alternate so the action
// records change state every time.
void BM_ProcessEvent(benchmark::State &p_state) {
	const Ref<InputEvent> press = make_event(int(p_state.range(0)), true);
	const Ref<InputEvent> release = make_event(int(p_state.range(0)), false);
	input->set_use_accumulated_input(false);
	bool pressed = false;
	for (auto _ : p_state) {
		pressed = !pressed;
		input->parse_input_event(pressed ? press : release);
	}
	input->set_use_accumulated_input(true);
	p_state.SetItemsProcessed(p_state.iterations());
	p_state.counters["actions"] = map->get_input_map().size();
}
BENCHMARK(BM_ProcessEvent)->Arg(0)->Arg(1)->Arg(2);

// A burst of 10,000 mouse motions entered and flushed: one dispatch.
void BM_AccumulatedMotionBurst(benchmark::State &p_state) {
	constexpr int BURST = 10000;
	Vector<Ref<InputEventMouseMotion>> events;
	for (int i = 0; i < BURST; i++) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_position(Vector2(i, i));
		mm->set_global_position(Vector2(i, i));
		mm->set_relative(Vector2(1, 1));
		events.push_back(mm);
	}
	for (auto _ : p_state) {
		dispatch_count = 0;
		for (const Ref<InputEventMouseMotion> &mm : events) {
			input->parse_input_event(mm);
		}
		input->flush_buffered_events();
		benchmark::DoNotOptimize(dispatch_count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * BURST);
	p_state.counters["dispatches"] = dispatch_count;
}
BENCHMARK(BM_AccumulatedMotionBurst);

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
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_abstract_class<Input>();

	OS *os = memnew(OS);
	ProjectSettings *settings = memnew(ProjectSettings);
	Engine *engine = memnew(Engine);
	map = memnew(InputMap);
	fill_map();
	input = memnew(Input);
	input->set_event_dispatcher(count_dispatch);

	const int result = bench_main::run_benchmarks(argc, argv);

	memdelete(input);
	memdelete(map);
	memdelete(engine);
	memdelete(settings);
	memdelete(os);
	return result;
}
