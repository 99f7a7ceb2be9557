#include "core/variant/callable.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include <alloca.h>
#include <functional>

namespace {

void _set_instance_is_null(Variant &r_return_value, Callable::CallError &r_call_error) {
	r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	r_return_value = Variant();
}

// The class name of an object, followed by the file of its script in
// parentheses when it has one saved as a project resource. Callables prefer
// the script's global class name when the script has one.
String _object_text_prefix(const Object *p_object, bool p_use_global_name) {
	String text = p_object->get_class_name();
	Ref<Script> script = Object::cast_to<Script>(p_object->get_script().get_validated_object());
	if (script.is_valid()) {
		String global_name;
		if (p_use_global_name) {
			global_name = script->get_global_name();
		}
		if (!global_name.is_empty()) {
			text += "(" + global_name + ")";
		} else if (script->get_path().is_resource_file()) {
			text += "(" + script->get_path().get_file() + ")";
		}
	}
	return text;
}

// A custom callable's call when it is valid; false when it is not, with
// nothing called. Method pointers check and call with one object lookup.
bool _call_custom_if_valid(const CallableCustom *p_custom, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	if (CallableCustomMethodPointerBase::is_method_pointer(p_custom)) {
		return static_cast<const CallableCustomMethodPointerBase *>(p_custom)->call_if_valid(p_arguments, p_argcount, r_return_value, r_call_error);
	}
	if (!p_custom->is_valid()) {
		return false;
	}
	p_custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	return true;
}

} // namespace

/* Callable */

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		_set_instance_is_null(r_return_value, r_call_error);
	} else if (is_custom()) {
		if (!_call_custom_if_valid(custom, p_arguments, p_argcount, r_return_value, r_call_error)) {
			_set_instance_is_null(r_return_value, r_call_error);
		}
	} else {
		Object *obj = ObjectDB::get_instance(ObjectID(object));
		if (obj == nullptr) {
			_set_instance_is_null(r_return_value, r_call_error);
			return;
		}
		r_return_value = obj->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

bool Callable::_call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_custom()) {
		return _call_custom_if_valid(custom, p_arguments, p_argcount, r_return_value, r_call_error);
	}
	if (is_null()) {
		return false;
	}
	Object *obj = ObjectDB::get_instance(ObjectID(object));
	if (obj == nullptr) {
		return false;
	}
	return obj->_call_if_has_method(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

Variant Callable::callv(const Array &p_arguments) const {
	int argcount = p_arguments.size();
	const Variant **argptrs = nullptr;
	if (argcount > 0) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * argcount);
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &p_arguments[i];
		}
	}
	CallError ce;
	Variant ret;
	callp(argptrs, argcount, ret, ce);
	return ret;
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	MessageQueue::get_singleton()->push_callablep(*this, p_arguments, p_argcount, true);
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	} else if (!is_custom()) {
		Object *obj = ObjectDB::get_instance(ObjectID(object));
		if (obj == nullptr) {
			r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			return ERR_UNCONFIGURED;
		}
		// The peer and the method go first, then the caller's arguments.
		int argcount = p_argcount + 2;
		const Variant **argptrs = (const Variant **)alloca(sizeof(Variant *) * argcount);
		const Variant args[2] = { Variant(p_id), Variant(method) };
		argptrs[0] = &args[0];
		argptrs[1] = &args[1];
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i + 2] = p_arguments[i];
		}
		static const StringName rpc_id_name("rpc_id", true);
		CallError tmp;
		Variant ret = obj->callp(rpc_id_name, argptrs, argcount, tmp);
		if (tmp.error != CallError::CALL_OK) {
			// The remote call was not made: say so instead of passing a nil
			// result off as success.
			r_call_error = tmp;
			return ERR_UNCONFIGURED;
		}
		r_call_error.error = CallError::CALL_OK;
		return (Error)ret.operator int64_t();
	} else {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return get_custom()->is_valid();
	}
	if (is_null()) {
		return false;
	}
	Object *obj = get_object();
	if (obj == nullptr) {
		return false;
	}
	return obj->has_method(get_method());
}

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> args;
	if (p_argcount > 0) {
		args.resize(p_argcount);
		Variant *w = args.ptrw();
		for (int i = 0; i < p_argcount; i++) {
			w[i] = *p_arguments[i];
		}
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::bindv(const Array &p_arguments) {
	if (p_arguments.is_empty()) {
		return *this; // No point in creating a CallableCustomBind.
	}
	Vector<Variant> args;
	args.resize(p_arguments.size());
	Variant *w = args.ptrw();
	for (int i = 0; i < p_arguments.size(); i++) {
		w[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	} else if (is_custom()) {
		return ObjectDB::get_instance(custom->get_object());
	} else {
		return ObjectDB::get_instance(ObjectID(object));
	}
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	} else if (is_custom()) {
		return custom->get_object();
	} else {
		return ObjectID(object);
	}
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return get_custom()->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, vformat("Can't get custom on non-CallableCustom \"%s\".", operator String()));
	return custom;
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		return custom->get_argument_count(r_is_valid ? *r_is_valid : valid);
	}
	if (is_valid()) {
		return get_object()->get_method_argument_count(method, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Callable::get_bound_arguments_count() const {
	if (!is_null() && is_custom()) {
		return custom->get_bound_arguments_count();
	}
	return 0;
}

void Callable::get_bound_arguments_ref(Vector<Variant> &r_arguments) const {
	if (!is_null() && is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> arr;
	get_bound_arguments_ref(arr);
	Array ret;
	ret.resize(arr.size());
	for (int i = 0; i < arr.size(); i++) {
		ret[i] = arr[i];
	}
	return ret;
}

int Callable::get_unbound_arguments_count() const {
	if (!is_null() && is_custom()) {
		return custom->get_unbound_arguments_count();
	}
	return 0;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t h = method.hash();
	h = hash_murmur3_one_64(object, h);
	return hash_fmix32(h);
}

const Callable *Callable::get_base_comparator() const {
	const Callable *comparator = nullptr;
	if (is_custom()) {
		comparator = custom->get_base_comparator();
	}
	return comparator ? comparator : this;
}

bool Callable::operator==(const Callable &p_callable) const {
	bool custom_a = is_custom();
	bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (!custom_a) {
		return object == p_callable.object && method == p_callable.method;
	}
	if (custom == p_callable.custom) {
		return true; // Same custom callable, no need to compare.
	}
	CallableCustom::CompareEqualFunc eq_a = custom->get_compare_equal_func();
	CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_compare_equal_func();
	if (eq_a != eq_b) {
		return false; // Different kinds.
	}
	return eq_a(custom, p_callable.custom);
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	bool custom_a = is_custom();
	bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return custom_b; // Every non-custom callable is less than every custom one.
	}
	if (!custom_a) {
		if (object == p_callable.object) {
			return method < p_callable.method;
		}
		return object < p_callable.object;
	}
	if (custom == p_callable.custom) {
		return false;
	}
	CallableCustom::CompareLessFunc less_a = custom->get_compare_less_func();
	CallableCustom::CompareLessFunc less_b = p_callable.custom->get_compare_less_func();
	if (less_a == less_b) {
		return less_a(custom, p_callable.custom);
	}
	// Different kinds: an arbitrary but fixed order of the kinds.
	return std::less<uintptr_t>()(reinterpret_cast<uintptr_t>(less_a), reinterpret_cast<uintptr_t>(less_b));
}

void Callable::operator=(const Callable &p_callable) {
	if (this == &p_callable) {
		return;
	}
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return;
		}
		cleanup_ref = custom;
		custom = nullptr;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	// Released last, so that a source kept alive only by the old value stays valid above.
	if (cleanup_ref != nullptr && cleanup_ref->ref_count.unref()) {
		memdelete(cleanup_ref);
	}
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *base = get_object();
	if (base) {
		return _object_text_prefix(base, true) + "::" + String(method);
	}
	return "null::" + String(method);
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");

	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (p_method == StringName()) [[unlikely]] {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (p_object == nullptr) [[unlikely]] {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = (uint64_t)p_object->get_instance_id();
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (p_method == StringName()) [[unlikely]] {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = (uint64_t)p_object;
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (p_custom->referenced) [[unlikely]] {
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	object = 0; // Clears the whole word before the pointer goes in.
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		object = 0;
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable::~Callable() {
	if (is_custom()) {
		if (custom->ref_count.unref()) {
			memdelete(custom);
			custom = nullptr;
		}
	}
}

/* CallableCustom */

bool CallableCustom::is_valid() const {
	// Sensible default, implementations should override it.
	return ObjectDB::get_instance(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), vformat("Can't get method on CallableCustom \"%s\".", get_as_text()));
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

CallableCustom::CallableCustom() {
	ref_count.init();
}

/* Signal */

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

ObjectID Signal::get_object_id() const {
	return object;
}

StringName Signal::get_name() const {
	return name;
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object == p_signal.object) {
		return name < p_signal.name;
	}
	return object < p_signal.object;
}

Signal::operator String() const {
	Object *base = get_object();
	if (base) {
		return _object_text_prefix(base, false) + "::[signal]" + String(name);
	}
	return "null::[signal]" + String(name);
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = ObjectDB::get_instance(object);
	if (!obj) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Array arr;
	Object *obj = get_object();
	if (!obj) {
		return arr;
	}
	List<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);
	for (const Object::Connection &E : connections) {
		Dictionary d;
		d["signal"] = E.signal;
		d["callable"] = E.callable;
		d["flags"] = E.flags;
		arr.push_back(d);
	}
	return arr;
}

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) {
	object = p_object;
	name = p_name;
}

/* CallableComparator */

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false,
			"Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return res.booleanize();
}
