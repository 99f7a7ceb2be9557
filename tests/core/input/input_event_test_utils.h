#pragma once

// Helpers shared by the input event tests.

#include "core/input/input_event.h"
#include "core/input/shortcut.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"

// Registers the event family as the core type registration does.
inline void register_input_event_classes() {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();
}

// Counts the "changed" signals of the resources it is connected to.
class ChangeCounter : public Object {
	OVCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
	void watch(Resource *p_resource) { p_resource->connect("changed", callable_mp(this, &ChangeCounter::on_changed)); }
};

// The names of a class's own properties, in registration order, joined with ",".
inline String own_property_names(const StringName &p_class) {
	List<PropertyInfo> list;
	ClassDB::get_property_list(p_class, &list, true);
	Vector<String> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(pi.name);
	}
	return String(",").join(names);
}

// A copy of one property's description; an empty name when the class has none.
inline PropertyInfo find_property(const StringName &p_class, const char *p_name) {
	List<PropertyInfo> list;
	ClassDB::get_property_list(p_class, &list, true);
	for (const PropertyInfo &pi : list) {
		if (pi.name == p_name) {
			return pi;
		}
	}
	return PropertyInfo();
}
