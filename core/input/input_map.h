#pragma once

// The table of named input actions: each action has a deadzone and the
// ordered list of input events bound to it. Answers whether an event
// triggers an action, whether as a press, how strongly, and through which
// bound event. Also holds the built-in "ui_" actions with their default
// bindings, which the project settings register as "input/" settings.
//
// Built and edited on the main thread; Input consults it under its own lock.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class InputEvent;

class InputMap : public Object {
	OVCLASS(InputMap, Object);

public:
	// Deadzone of an action added without one.
	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// Deadzone of the built-in actions as the settings register them.
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

	struct ActionEntry {
		float deadzone = DEFAULT_DEADZONE;
		List<Ref<InputEvent>> events;
	};

private:
	static InputMap *singleton;

	HashMap<StringName, ActionEntry> input_map;
	HashMap<String, List<Ref<InputEvent>>> builtin_action_cache;

	// The first bound event of the entry that matches p_event (device filter,
	// then match_for_action); its index in the list goes to r_event_index.
	const List<Ref<InputEvent>>::Element *_find_event(const ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	TypedArray<InputEvent> _action_get_events(const StringName &p_action) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();
	void _add_action_bind_compat(const StringName &p_action, float p_deadzone);

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions() const;
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);
	String get_action_description(const StringName &p_action) const;

	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	float action_get_deadzone(const StringName &p_action);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The action's bound events; null for a missing action (no error).
	const List<Ref<InputEvent>> *action_get_events(const StringName &p_action) const;

	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// Index of the bound event through which p_event matches; -1 for none.
	int event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// Whether p_event triggers the action; the out places may be null.
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, ActionEntry> &get_input_map() const { return input_map; }

	// The explanation of every missing-action error, with the closest known
	// name as a suggestion when it is similar enough.
	String missing_action_message(const StringName &p_action) const;

	// Rebuilds the map from the "input/" project settings.
	void load_from_project_settings();

	// The built-in actions and their default events, built on first use.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();

	InputMap();
	~InputMap() override;
};
