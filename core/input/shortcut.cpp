#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/object/class_db_binding.h"

namespace {

// The shortcuts whose text is being built on this thread, innermost first. A
// shortcut event can reach the array through a shared reference without the
// set_events check; its text embeds its shortcut's text, so a shortcut event
// carrying a shortcut already on this chain (itself, or one that carries it
// back) is skipped instead of recursing without end.
struct TextFrame {
	const Shortcut *shortcut = nullptr;
	const TextFrame *outer = nullptr;
};

thread_local const TextFrame *text_frames = nullptr;

bool is_building_text(const Shortcut *p_shortcut) {
	for (const TextFrame *frame = text_frames; frame; frame = frame->outer) {
		if (frame->shortcut == p_shortcut) {
			return true;
		}
	}
	return false;
}

Ref<InputEvent> event_at(const Array &p_events, int p_index) {
	return Ref<InputEvent>(Object::cast_to<InputEvent>(p_events[p_index].get_validated_object()));
}

} // namespace

void Shortcut::set_events(const Array &p_events) {
	for (int i = 0; i < p_events.size(); i++) {
		Ref<InputEventShortcut> ies = Object::cast_to<InputEventShortcut>(p_events[i].get_validated_object());
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	events = p_events;
	emit_changed();
}

Array Shortcut::get_events() const {
	return events;
}

bool Shortcut::has_valid_event() const {
	for (int i = 0; i < events.size(); i++) {
		if (event_at(events, i).is_valid()) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	const Ref<InputEventShortcut> ies = p_event;
	if (ies.is_valid() && ies->get_shortcut().ptr() == this) {
		return true;
	}
	for (int i = 0; i < events.size(); i++) {
		const Ref<InputEvent> ie = event_at(events, i);
		if (ie.is_valid() && ie->is_match(p_event, true)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	const TextFrame frame{ this, text_frames };
	text_frames = &frame;
	String text = "None";
	for (int i = 0; i < events.size(); i++) {
		const Ref<InputEvent> ie = event_at(events, i);
		if (ie.is_null()) {
			continue;
		}
		const Ref<InputEventShortcut> ies = ie;
		if (ies.is_valid() && ies->get_shortcut().is_valid() && is_building_text(ies->get_shortcut().ptr())) {
			continue;
		}
		text = ie->as_text();
		break;
	}
	text_frames = frame.outer;
	return text;
}

Ref<Shortcut> Shortcut::create_for_action(const StringName &p_action) {
	Ref<InputEventAction> event;
	event.instantiate();
	event->set_action(p_action);

	Array events;
	events.push_back(Variant(event.ptr()));

	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	shortcut->set_events(events);
	return shortcut;
}

void Shortcut::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_events"), &Shortcut::set_events);
	ClassDB::bind_method(D_METHOD("get_events"), &Shortcut::get_events);

	ClassDB::bind_method(D_METHOD("has_valid_event"), &Shortcut::has_valid_event);
	ClassDB::bind_method(D_METHOD("matches_event"), &Shortcut::matches_event);
	ClassDB::bind_method(D_METHOD("get_as_text"), &Shortcut::get_as_text);

	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")), "set_events", "get_events");
}
