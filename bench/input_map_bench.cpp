// Cost of asking the input map about one incoming event: once per action of
// the map, as input processing does for every event, and once for a single
// named action, as an event's own action queries do. The map holds the
// built-in actions (platform variants included) and 200 project actions with
// two key bindings each.
//
// No outside library does the same work; the figures stand alone.

#include "bench/bench_main.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace {

InputMap *map = nullptr;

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

Ref<InputEvent> make_event(int p_kind) {
	switch (p_kind) {
		case 0: {
			Ref<InputEventKey> key = InputEventKey::create_reference(Key::ENTER);
			key->set_pressed(true);
			return key;
		}
		case 1: {
			Ref<InputEventMouseButton> mb;
			mb.instantiate();
			mb->set_button_index(MouseButton::LEFT);
			mb->set_pressed(true);
			return mb;
		}
		default:
			return InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -0.75f, 0);
	}
}

// Every action of the map asked about one event: key, mouse button, joypad axis.
void BM_EventAgainstEveryAction(benchmark::State &p_state) {
	const Ref<InputEvent> event = make_event(int(p_state.range(0)));
	const HashMap<StringName, InputMap::ActionEntry> &actions = map->get_input_map();
	for (auto _ : p_state) {
		int matched = 0;
		for (const KeyValue<StringName, InputMap::ActionEntry> &E : actions) {
			matched += map->event_get_action_index(event, E.key) >= 0;
		}
		benchmark::DoNotOptimize(matched);
	}
	p_state.SetItemsProcessed(p_state.iterations());
	p_state.counters["actions"] = actions.size();
}
BENCHMARK(BM_EventAgainstEveryAction)->Arg(0)->Arg(1)->Arg(2);

// One named action through the event's own query.
void BM_IsActionPressed(benchmark::State &p_state) {
	const Ref<InputEvent> event = make_event(0);
	const StringName action = p_state.range(0) ? "ui_text_completion_accept" : "ui_accept";
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(event->is_action_pressed(action));
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_IsActionPressed)->Arg(0)->Arg(1);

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
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputMap>();

	map = memnew(InputMap);
	fill_map();

	const int result = bench_main::run_benchmarks(argc, argv);

	memdelete(map);
	return result;
}
