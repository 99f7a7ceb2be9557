#pragma once

// Small class hierarchies registered by the object-model tests. Each group of
// classes registers itself on first use; append new groups at the end.

#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"

#include <atomic>
#include <vector>

// The main queue for one test: the existing one, or one made for it.
struct MainQueue {
	MessageQueue *owned = nullptr;
	MainQueue() {
		if (MessageQueue::get_singleton() == nullptr) {
			owned = memnew(MessageQueue);
		}
	}
	~MainQueue() {
		if (owned) {
			memdelete(owned);
		}
	}
};

/*************************************************************************/
/*  Class registry: a base class, a derived class and a few special ones */
/*************************************************************************/

// Base: methods, properties (plain, indexed, read-only, write-only, bound
// late), groups and array markers, constants, enumerations, signals.
class CdbBase : public Object {
	OVCLASS(CdbBase, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
	};
	enum Flags {
		FLAG_X = 1,
		FLAG_Y = 2,
	};
	static constexpr int ANSWER = 42;

	int value = 7;
	int slots[4] = { 10, 11, 12, 13 };
	int late = 0;
	int write_only = 0;
	std::vector<int> indexed_calls;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	int add(int p_a, int p_b) const { return p_a + p_b; }
	String who() const { return "base"; }
	void set_slot(int p_index, int p_value) {
		indexed_calls.push_back(p_index);
		slots[p_index & 3] = p_value;
	}
	int get_slot(int p_index) const { return slots[p_index & 3]; }
	void set_write_only(int p_value) { write_only = p_value; }
	int get_late() const { return late; }
	void set_late(int p_value) { late = p_value; }
	static int twice(int p_value) { return p_value * 2; }
	Variant sum(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		int64_t total = 0;
		for (int i = 0; i < p_argcount; i++) {
			total += (int64_t)*p_args[i];
		}
		r_error.error = Callable::CallError::CALL_OK;
		return total;
	}

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(CdbBase::Mode)
VARIANT_BITFIELD_CAST(CdbBase::Flags)

inline void CdbBase::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "value"), &CdbBase::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &CdbBase::get_value);
	ClassDB::bind_method(D_METHOD("add", "a", "b"), &CdbBase::add, DEFVAL(100));
	ClassDB::bind_method(D_METHOD("who"), &CdbBase::who);
	ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &CdbBase::set_slot);
	ClassDB::bind_method(D_METHOD("get_slot", "index"), &CdbBase::get_slot);
	ClassDB::bind_method(D_METHOD("set_write_only", "value"), &CdbBase::set_write_only);
	ClassDB::bind_method(D_METHOD("get_late"), &CdbBase::get_late);
	ClassDB::bind_static_method("CdbBase", D_METHOD("twice", "value"), &CdbBase::twice);
	ClassDB::bind_vararg_method("sum", &CdbBase::sum, MethodInfo(Variant::INT, "sum"));

	ADD_GROUP("Numbers", "num_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	ADD_SUBGROUP("Slots", "slot_");
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_3"), "set_slot", "get_slot", 3);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "read_only"), "", "get_value");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "write_only"), "set_write_only", "");
	// Its setter is bound only after the property (below).
	ADD_PROPERTY(PropertyInfo(Variant::INT, "late"), "set_late", "get_late");
	ClassDB::bind_method(D_METHOD("set_late", "value"), &CdbBase::set_late);

	BIND_CONSTANT(ANSWER);
	BIND_ENUM_CONSTANT(MODE_A);
	BIND_ENUM_CONSTANT(MODE_B);
	BIND_BITFIELD_FLAG(FLAG_X);
	BIND_BITFIELD_FLAG(FLAG_Y);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "shadowed", 5);

	ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "value")));
	ADD_SIGNAL(MethodInfo("reset"));
}

// Derived: hides a method and a property name, redefines an enumeration,
// adds array markers.
class CdbDerived : public CdbBase {
	OVCLASS(CdbDerived, CdbBase);

public:
	enum Mode {
		MODE_C = 2,
	};

	int count = 0;

	String who() const { return "derived"; }
	void set_count(int p_count) { count = p_count; }
	int get_count() const { return count; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(CdbDerived::Mode)

inline void CdbDerived::_bind_methods() {
	ClassDB::bind_method(D_METHOD("who"), &CdbDerived::who);
	ClassDB::bind_method(D_METHOD("set_count", "count"), &CdbDerived::set_count);
	ClassDB::bind_method(D_METHOD("get_count"), &CdbDerived::get_count);

	ADD_GROUP_INDENT("Collision", "collision_", 1);
	ADD_ARRAY_COUNT("Layers", "layer_count", "set_count", "get_count", "layer_");
	ADD_ARRAY("layers", "layer_");
	BIND_ENUM_CONSTANT(MODE_C);
	// Hides the base class's "value" property for reads by name.
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "value", 99);
	ADD_SIGNAL(MethodInfo("derived_signal"));
}

// Registered with register_abstract_class: exposed, but has no creation function.
class CdbAbstract : public CdbBase {
	OVCLASS(CdbAbstract, CdbBase);
};

// Registered as a virtual class: created by name, but no default instance is read.
class CdbVirtual : public CdbBase {
	OVCLASS(CdbVirtual, CdbBase);
};

// Initialised as a base only: exists in the registry, not exposed.
class CdbHidden : public CdbBase {
	OVCLASS(CdbHidden, CdbBase);
};

// Counts its post-initialisation notifications.
class CdbCounted : public RefCounted {
	OVCLASS(CdbCounted, RefCounted);

public:
	static inline std::atomic<int> postinitialized = 0;
	bool got_postinitialize = false;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			got_postinitialize = true;
			postinitialized++;
		}
	}
};

inline void register_classdb_test_classes() {
	ClassDB::register_class<CdbBase>();
	ClassDB::register_class<CdbDerived>();
	ClassDB::register_abstract_class<CdbAbstract>();
	ClassDB::register_class<CdbVirtual>(true);
	CdbHidden::initialize_class();
	ClassDB::register_class<CdbCounted>();
}

/*************************************************************************/
/*  Object behaviour: calls, notifications, properties and signals       */
/*************************************************************************/

#include "core/math/vector2.h"
#include "core/templates/rid.h"

#include <functional>
#include <string>
#include <vector>

// Where the classes below record their notifications ("base:0", "derived:1")
// while a test points it at a log.
inline std::vector<std::string> *ob_event_log = nullptr;

inline void ob_log(const std::string &p_event) {
	if (ob_event_log) {
		ob_event_log->push_back(p_event);
	}
}

// Base: bound methods (const and not, one with a default), a registered
// property, a property served by its own handlers, revert answers, a signal.
class ObBase : public Object {
	OVCLASS(ObBase, Object);

public:
	int number = 0;
	Variant dynamic;
	RID rid;
	bool cancel_free_on_predelete = false;
	static inline int destroyed = 0;

	void set_number(int p_number) { number = p_number; }
	int get_number() const { return number; }
	int add(int p_a, int p_b) const { return p_a + p_b; }
	String describe(const String &p_what) { return "base:" + p_what; }
	RID get_rid() const { return rid; }

	~ObBase() override { destroyed++; }

protected:
	static void _bind_methods();

	void _notification(int p_what) {
		ob_log("base:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && cancel_free_on_predelete) {
			cancel_free();
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("dynamic")) {
			dynamic = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("dynamic")) {
			r_ret = dynamic;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "dynamic", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	}
	bool _property_can_revert(const StringName &p_name) const { return p_name == StringName("number"); }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("number")) {
			r_ret = -1;
			return true;
		}
		return false;
	}
};

inline void ObBase::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_number", "number"), &ObBase::set_number);
	ClassDB::bind_method(D_METHOD("get_number"), &ObBase::get_number);
	ClassDB::bind_method(D_METHOD("add", "a", "b"), &ObBase::add, DEFVAL(10));
	ClassDB::bind_method(D_METHOD("describe", "what"), &ObBase::describe);
	ClassDB::bind_method(D_METHOD("get_rid"), &ObBase::get_rid);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
	ADD_SIGNAL(MethodInfo("number_changed", PropertyInfo(Variant::INT, "number")));
}

// Derived: a vector property written through its setter, and a notification
// handler of its own.
class ObDerived : public ObBase {
	OVCLASS(ObDerived, ObBase);

public:
	Vector2 position;
	int position_sets = 0;

	void set_position(const Vector2 &p_position) {
		position = p_position;
		position_sets++;
	}
	Vector2 get_position() const { return position; }

protected:
	static void _bind_methods();

	void _notification(int p_what) { ob_log("derived:" + std::to_string(p_what)); }
};

inline void ObDerived::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &ObDerived::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &ObDerived::get_position);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_SIGNAL(MethodInfo("moved", PropertyInfo(Variant::VECTOR2, "to")));
}

// The target of connections: "receive" records every call with its
// arguments and then runs on_receive, so that a test can act from inside a
// callback.
class ObReceiver : public Object {
	OVCLASS(ObReceiver, Object);

public:
	std::vector<std::vector<Variant>> calls;
	std::function<void()> on_receive;

	Variant receive(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		calls.push_back(args);
		r_error.error = Callable::CallError::CALL_OK;
		if (on_receive) {
			on_receive();
		}
		return Variant();
	}
	// Takes exactly one argument, for argument errors.
	void take_one(int p_value) {}

protected:
	static void _bind_methods();
};

inline void ObReceiver::_bind_methods() {
	ClassDB::bind_vararg_method("receive", &ObReceiver::receive, MethodInfo("receive"));
	ClassDB::bind_method(D_METHOD("take_one", "value"), &ObReceiver::take_one);
}

// A reference-counted source of signals.
class ObCounted : public RefCounted {
	OVCLASS(ObCounted, RefCounted);

public:
	static inline int destroyed = 0;
	~ObCounted() override { destroyed++; }

protected:
	static void _bind_methods() { ADD_SIGNAL(MethodInfo("ping")); }
};

inline void register_object_behaviour_test_classes() {
	ClassDB::register_class<ObBase>();
	ClassDB::register_class<ObDerived>();
	ClassDB::register_class<ObReceiver>();
	ClassDB::register_class<ObCounted>();
}
