// Object: signals and their connections to callables.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <alloca.h>

/*************************************************************************/
/*  Locking                                                              */
/*************************************************************************/

namespace {

// Holds an object's signal mutex for a scope; objects without one are not locked.
class SignalLock {
	Mutex *mutex;

public:
	explicit SignalLock(Mutex *p_mutex) :
			mutex(p_mutex) {
		if (mutex) {
			mutex->lock();
		}
	}
	~SignalLock() {
		if (mutex) {
			mutex->unlock();
		}
	}
	SignalLock(const SignalLock &) = delete;
	SignalLock &operator=(const SignalLock &) = delete;
};

// Holds the signal mutexes of two objects for a scope, taken in address order.
class SignalLockPair {
	const Object *a;
	const Object *b;

public:
	SignalLockPair(const Object *p_a, const Object *p_b, void (*p_lock)(const Object *, const Object *), void (*p_unlock)(const Object *, const Object *)) :
			a(p_a), b(p_b), unlock(p_unlock) { p_lock(a, b); }
	~SignalLockPair() { unlock(a, b); }
	void (*unlock)(const Object *, const Object *);
	SignalLockPair(const SignalLockPair &) = delete;
	SignalLockPair &operator=(const SignalLockPair &) = delete;
};

// The emissions running on this thread, innermost first. Destroying an object
// marks its frames, so that an emission whose callback freed its own source
// stops touching it.
struct EmissionFrame {
	const Object *object = nullptr;
	EmissionFrame *previous = nullptr;
	bool object_freed = false;
};

thread_local EmissionFrame *emission_frames = nullptr;

} // namespace

#define OBJ_SIGNAL_LOCK SignalLock _signal_lock(_signal_mutex);
#define OBJ_SIGNAL_LOCK_PAIR(m_target) SignalLockPair _signal_lock_pair(this, m_target, &Object::_lock_signal_mutexes, &Object::_unlock_signal_mutexes);

static void _ordered_mutexes(const Object *p_a, const Object *p_b, Mutex *p_a_mutex, Mutex *p_b_mutex, Mutex *&r_first, Mutex *&r_second) {
	r_first = p_a_mutex;
	r_second = p_b_mutex;
	if (r_first == r_second) {
		r_second = nullptr;
	} else if (r_first > r_second) {
		std::swap(r_first, r_second);
	}
}

void Object::_lock_signal_mutexes(const Object *p_a, const Object *p_b) {
	Mutex *first = nullptr;
	Mutex *second = nullptr;
	_ordered_mutexes(p_a, p_b, p_a ? p_a->_signal_mutex : nullptr, p_b ? p_b->_signal_mutex : nullptr, first, second);
	if (first) {
		first->lock();
	}
	if (second) {
		second->lock();
	}
}

void Object::_unlock_signal_mutexes(const Object *p_a, const Object *p_b) {
	Mutex *first = nullptr;
	Mutex *second = nullptr;
	_ordered_mutexes(p_a, p_b, p_a ? p_a->_signal_mutex : nullptr, p_b ? p_b->_signal_mutex : nullptr, first, second);
	if (second) {
		second->unlock();
	}
	if (first) {
		first->unlock();
	}
}

/*************************************************************************/
/*  Connections                                                          */
/*************************************************************************/

bool Object::Connection::operator<(const Connection &p_conn) const {
	if (signal == p_conn.signal) {
		return callable < p_conn.callable;
	}
	return signal < p_conn.signal;
}

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

// Removes a target's copy of a connection, freeing the list when it empties.
static void _remove_incoming(List<Object::Connection> *&r_connections, List<Object::Connection>::Element *p_element) {
	if (r_connections == nullptr || p_element == nullptr) {
		return;
	}
	r_connections->erase(p_element);
	if (r_connections->is_empty()) {
		memdelete(r_connections);
		r_connections = nullptr;
	}
}

bool Object::_is_same_callable(const Callable &p_a, const Callable &p_b) {
	return p_a.method == p_b.method && p_a.object == p_b.object;
}

bool Object::_is_class_signal(const StringName &p_signal) const {
	return ClassDB::has_signal(get_class_name(), p_signal);
}

bool Object::_is_class_or_script_signal(const StringName &p_signal) const {
	if (_is_class_signal(p_signal)) {
		return true;
	}
	if (_script_instance) {
		Ref<Script> script = _script_instance->get_script();
		return script.is_valid() && script->has_script_signal(p_signal);
	}
	return false;
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	OBJ_SIGNAL_LOCK_PAIR(target_object);

	if (p_callable.is_standard()) {
		// A method callable names its object: it must still exist.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s' to callable '%s': the callable object is null.", p_signal, p_callable));
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is not valid: '%s'.", p_signal, p_callable));
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_class_or_script_signal(p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, vformat("In Object of type '%s': Attempt to connect nonexistent signal '%s' to callable '%s'.", String(get_class_name()), p_signal, p_callable));
		s = &signal_map.insert(p_signal, SignalData())->value;
	}

	const Callable &base = *p_callable.get_base_comparator();
	SignalData::Slot *existing = s->slot_map.getptr(base);
	if (existing) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Signal '%s' is already connected to given callable '%s' in that object.", p_signal, p_callable));
	}

	SignalData::Slot slot;
	slot.conn.signal = ::Signal(this, p_signal);
	slot.conn.callable = p_callable;
	slot.conn.flags = p_flags;
	if (target_object) {
		if (target_object->connections == nullptr) {
			target_object->connections = memnew(List<Connection>);
		}
		slot.cE = target_object->connections->push_back(slot.conn);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(base, slot);

	SignalData::Target target;
	target.callable = p_callable;
	target.flags = p_flags;
	s->targets.push_back(target);
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot disconnect from '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	OBJ_SIGNAL_LOCK_PAIR(target_object);

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _is_class_or_script_signal(p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));
	}
	ERR_FAIL_NULL_V_MSG(s, false, vformat("Disconnecting nonexistent signal '%s' in '%s'.", p_signal, to_string()));

	ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));

	const Callable base = *p_callable.get_base_comparator();
	SignalData::Slot *slot = s->slot_map.getptr(base);

	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			return false; // Other references keep the connection.
		}
	}

	if (target_object && slot->cE) {
		_remove_incoming(target_object->connections, slot->cE);
	}

	// The emission target holds the same callable value as the slot.
	for (int64_t i = 0; i < s->targets.size(); i++) {
		if (_is_same_callable(s->targets[i].callable, slot->conn.callable)) {
			s->targets.remove_at(i);
			break;
		}
	}
	s->slot_map.erase(base);
	if (s->slot_map.is_empty() && _is_class_signal(p_signal)) {
		// Entries of user and script signals stay.
		signal_map.erase(p_signal);
	}
	return true;
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot determine if connected to '%s': the provided callable is null.", p_signal));
	OBJ_SIGNAL_LOCK

	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_is_class_or_script_signal(p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return s->slot_map.has(*p_callable.get_base_comparator());
}

bool Object::has_connections(const StringName &p_signal) const {
	OBJ_SIGNAL_LOCK

	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		if (_is_class_or_script_signal(p_signal)) {
			return false;
		}
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return !s->slot_map.is_empty();
}

/*************************************************************************/
/*  Emission                                                             */
/*************************************************************************/

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (_flags & FLAG_SIGNALS_BLOCKED) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	// The connections as they are now. The array is shared with the signal's
	// entry, not copied: a connection made or removed by a callback copies the
	// entry's array first, so this one keeps every callable it holds alive
	// until the emission ends.
	Vector<SignalData::Target> targets;
	{
		OBJ_SIGNAL_LOCK

		const SignalData *s = signal_map.getptr(p_name);
		if (s == nullptr) {
			return ERR_UNAVAILABLE;
		}
		targets = s->targets;
	}

	const SignalData::Target *target_list = targets.ptr();
	const int64_t target_count = targets.size();
	uint32_t all_flags = 0;
	for (int64_t i = 0; i < target_count; i++) {
		all_flags |= target_list[i].flags;
	}

	// One-shot connections go before anything is called, so that a callback
	// that emits the same signal again does not reach them.
	if (all_flags & CONNECT_ONE_SHOT) {
		for (int64_t i = 0; i < target_count; i++) {
			if (target_list[i].flags & CONNECT_ONE_SHOT) {
				_disconnect(p_name, target_list[i].callable);
			}
		}
	}

	// A callback cannot free a reference-counted object during its own emission.
	RefCounted *rc = is_ref_counted() ? static_cast<RefCounted *>(this) : nullptr;
	const bool referenced = rc && rc->reference();

	EmissionFrame frame;
	frame.object = this;
	frame.previous = emission_frames;
	emission_frames = &frame;

	Error err = OK;
	{
		Variant source_value;
		const Variant **appended_args = nullptr;
		if (all_flags & CONNECT_APPEND_SOURCE_OBJECT) {
			source_value = Variant(this);
			appended_args = (const Variant **)alloca(sizeof(Variant *) * (p_argcount + 1));
		}

		for (int64_t i = 0; i < target_count; i++) {
			const Callable &callable = target_list[i].callable;
			const uint32_t flags = target_list[i].flags;

			const Variant **args = p_args;
			int argc = p_argcount;

			if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
				// The source goes after the arguments the callable keeps, before those it drops.
				const int unbound = callable.get_unbound_arguments_count();
				if (p_argcount - unbound >= 0) {
					const int kept = p_argcount - unbound;
					for (int j = 0; j < kept; j++) {
						appended_args[j] = p_args[j];
					}
					appended_args[kept] = &source_value;
					for (int j = kept; j < p_argcount; j++) {
						appended_args[j + 1] = p_args[j];
					}
					args = appended_args;
					argc = p_argcount + 1;
				}
			}

			if (flags & CONNECT_DEFERRED) {
				if (callable.is_valid()) {
					MessageQueue::get_singleton()->push_callablep(callable, args, argc, true);
				}
				continue;
			}

			// A callable that is no longer valid (its object was freed, or it
			// lost its method) is skipped silently; the check and the call
			// resolve the object once.
			_set_emitting(true);
			Callable::CallError ce;
			Variant ret;
			const bool called = callable._call_if_valid(args, argc, ret, ce);
			if (frame.object_freed) {
				break; // A callback freed this object: touch nothing of it any more.
			}
			_set_emitting(false);

			if (called && ce.error != Callable::CallError::CALL_OK) {
				Object *target = callable.get_object();
				if (ce.error == Callable::CallError::CALL_ERROR_INVALID_METHOD && target && !ClassDB::class_exists(target->get_class_name())) {
					// The target's class is not registered yet: it is not set up.
				} else {
					ERR_PRINT(vformat("Error calling from signal '%s' to callable: %s.", String(p_name), Variant::get_callable_error_text(callable, args, argc, ce)));
					err = ERR_METHOD_NOT_FOUND;
				}
			}
		}
	}

	// The callables are released before the object's own reference.
	targets.clear();

	emission_frames = frame.previous;
	if (frame.object_freed) {
		return err;
	}

	if (referenced && rc->unreference()) {
		memdelete(rc);
	}
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (p_args[0]->get_type() != Variant::STRING_NAME && p_args[0]->get_type() != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}

	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
}

/*************************************************************************/
/*  User signals and signal queries                                      */
/*************************************************************************/

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name), vformat("User signal's name conflicts with a built-in signal of '%s'.", get_class_name()));

	OBJ_SIGNAL_LOCK
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), vformat("Trying to add already existing signal '%s'.", p_signal.name));
	SignalData s;
	s.user = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_args) {
	OBJ_SIGNAL_LOCK

	MethodInfo mi;
	mi.name = p_name;
	for (int i = 0; i < p_args.size(); i++) {
		const Dictionary d = p_args[i];
		PropertyInfo param;
		if (d.has("name")) {
			param.name = d["name"];
		}
		if (d.has("type")) {
			const int64_t type = d["type"];
			// A type outside the value types describes nothing.
			param.type = (type >= 0 && type < Variant::VARIANT_MAX) ? (Variant::Type)type : Variant::NIL;
		}
		mi.arguments.push_back(param);
	}

	add_user_signal(mi);

	SignalData *s = signal_map.getptr(p_name);
	if (s) {
		s->removable = true;
	}
}

bool Object::_has_user_signal(const StringName &p_name) const {
	OBJ_SIGNAL_LOCK
	const SignalData *s = signal_map.getptr(p_name);
	return s && !s->user.name.is_empty();
}

void Object::_remove_user_signal(const StringName &p_name) {
	HashMap<Callable, SignalData::Slot> slot_map;
	{
		OBJ_SIGNAL_LOCK
		SignalData *s = signal_map.getptr(p_name);
		ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
		ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
		slot_map = std::move(s->slot_map);
		signal_map.erase(p_name);
	}

	for (KeyValue<Callable, SignalData::Slot> &slot_kv : slot_map) {
		Object *target = slot_kv.key.get_object();
		if (target) {
			SignalLock lock(target->_signal_mutex);
			_remove_incoming(target->connections, slot_kv.value.cE);
		}
	}
}

bool Object::has_signal(const StringName &p_name) const {
	if (_script_instance) {
		Ref<Script> script = _script_instance->get_script();
		if (script.is_valid() && script->has_script_signal(p_name)) {
			return true;
		}
	}
	if (ClassDB::has_signal(get_class_name(), p_name)) {
		return true;
	}
	return _has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	OBJ_SIGNAL_LOCK

	if (_script_instance) {
		Ref<Script> script = _script_instance->get_script();
		if (script.is_valid()) {
			script->get_script_signal_list(p_signals);
		}
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const KeyValue<StringName, SignalData> &E : signal_map) {
		if (!E.value.user.name.is_empty()) {
			p_signals->push_back(E.value.user);
		}
	}
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	OBJ_SIGNAL_LOCK

	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
		p_connections->push_back(slot_kv.value.conn);
	}
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
	OBJ_SIGNAL_LOCK

	for (const KeyValue<StringName, SignalData> &E : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &slot_kv : E.value.slot_map) {
			p_connections->push_back(slot_kv.value.conn);
		}
	}
}

void Object::get_signals_connected_to_this(List<Connection> *p_connections) const {
	OBJ_SIGNAL_LOCK

	if (connections) {
		for (const Connection &c : *connections) {
			p_connections->push_back(c);
		}
	}
}

TypedArray<Dictionary> Object::_get_signal_list() const {
	List<MethodInfo> signals;
	get_signal_list(&signals);
	TypedArray<Dictionary> ret;
	for (const MethodInfo &E : signals) {
		ret.push_back(E.operator Dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> conns;
	get_all_signal_connections(&conns);
	TypedArray<Dictionary> ret;
	for (const Connection &c : conns) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(c.operator Variant());
		}
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	TypedArray<Dictionary> ret;
	OBJ_SIGNAL_LOCK
	if (connections) {
		for (const Connection &c : *connections) {
			ret.push_back(c.operator Variant());
		}
	}
	return ret;
}

/*************************************************************************/
/*  Teardown                                                             */
/*************************************************************************/

void Object::_clear_connections() {
	// Emissions of this object running on this thread stop once their callback returns.
	for (EmissionFrame *frame = emission_frames; frame; frame = frame->previous) {
		if (frame->object == this) {
			frame->object_freed = true;
		}
	}

	// Outgoing connections: the targets forget them.
	while (!signal_map.is_empty()) {
		SignalData *s = &signal_map.begin()->value;
		for (KeyValue<Callable, SignalData::Slot> &slot_kv : s->slot_map) {
			Object *target = slot_kv.value.conn.callable.get_object();
			if (target) {
				_lock_signal_mutexes(this, target);
				_remove_incoming(target->connections, slot_kv.value.cE);
				_unlock_signal_mutexes(this, target);
			}
		}
		const StringName name = signal_map.begin()->key;
		signal_map.erase(name);
	}

	// Incoming connections: their sources disconnect them.
	while (connections && !connections->is_empty()) {
		const Connection c = connections->front()->get();
		Object *source = c.signal.get_object();
		const bool removed = source && source->_disconnect(c.signal.get_name(), c.callable, true);
		if (!removed && connections) {
			// Always make progress.
			_remove_incoming(connections, connections->front());
		}
	}
	if (connections) {
		memdelete(connections);
		connections = nullptr;
	}
}
