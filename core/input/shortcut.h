#pragma once

// The input events that trigger one command, as GUI elements hold them: they
// ask whether an incoming event matches and show the shortcut's text.

#include "core/io/resource.h"
#include "core/variant/array.h"

class InputEvent;

class Shortcut : public Resource {
	OVCLASS(Shortcut, Resource);

	// Meant to hold input events; other values are skipped by every query.
	// Shared with the callers of set_events and get_events, not copied.
	Array events;

protected:
	static void _bind_methods();

public:
	// Shares the given array; refuses one that holds a shortcut event.
	void set_events(const Array &p_events);
	Array get_events() const;

	bool has_valid_event() const;
	// True for a shortcut event carrying this very shortcut, else whether one
	// of the stored events matches p_event exactly.
	bool matches_event(const Ref<InputEvent> &p_event) const;
	// The text of the first input event in the list; "None" without one.
	String get_as_text() const;

	// A shortcut whose one event is an action event for p_action.
	static Ref<Shortcut> create_for_action(const StringName &p_action);
};
