// Lambda callables: the values that lambda expressions evaluate to.

#include "modules/ovscript/ovscript_lambda_callable.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "modules/ovscript/ovscript_instance.h"

namespace {

// Every lambda callable hashes by its own address.
uint32_t lambda_hash_of(const void *p_callable) {
	return hash_murmur3_one_64(uint64_t(uintptr_t(p_callable)), HASH_MURMUR3_SEED);
}

bool lambda_address_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return std::less<const CallableCustom *>()(p_a, p_b);
}

// Argument arrays of calls with captures up to this size live on the native
// stack; longer ones go to the heap so a large call cannot overflow it.
constexpr int LAMBDA_STACK_ARGUMENTS = 32;

// Calls p_function with the captures in front of the caller's arguments and
// reports argument errors in the caller's terms.
void lambda_call_with_captures(OVScriptFunction *p_function, OVScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	const int capture_count = p_captures.size();
	if (capture_count == 0) {
		r_return_value = p_function->call(p_instance, p_arguments, p_argcount, r_call_error);
		return;
	}
	if (p_argcount < 0) {
		p_argcount = 0;
	}
	static const Variant nil_value;
	const int total = capture_count + p_argcount;
	const Variant *stack_args[LAMBDA_STACK_ARGUMENTS];
	LocalVector<const Variant *> heap_args;
	const Variant **args = stack_args;
	if (total > LAMBDA_STACK_ARGUMENTS) {
		heap_args.resize(total);
		args = heap_args.ptr();
	}
	const Variant *captures = p_captures.ptr();
	for (int i = 0; i < capture_count; i++) {
		args[i] = &captures[i];
		if (captures[i].get_type() == Variant::OBJECT) {
			bool was_freed = false;
			captures[i].get_validated_object_with_check(was_freed);
			if (was_freed) {
				// Reported under the name of the operation the caller used.
				_err_print_error_string("call", __FILE__, __LINE__, vformat("Lambda capture at index %d was freed. Passed \"null\" instead.", i));
				args[i] = &nil_value;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		args[capture_count + i] = p_arguments[i];
	}

	r_return_value = p_function->call(p_instance, args, total, r_call_error);

	switch (r_call_error.error) {
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			r_call_error.argument -= capture_count;
			break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			r_call_error.expected -= capture_count;
			break;
		default:
			break;
	}
}

void lambda_fail_instance_is_null(Variant &r_return_value, Callable::CallError &r_call_error) {
	r_return_value = Variant();
	r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
}

} // namespace

/* OVScriptLambdaCallable */

bool OVScriptLambdaCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool OVScriptLambdaCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return lambda_address_less(p_a, p_b);
}

uint32_t OVScriptLambdaCallable::hash() const {
	return h;
}

String OVScriptLambdaCallable::get_as_text() const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		return "<invalid lambda>";
	}
	if (current->get_name() != StringName()) {
		return String(current->get_name()) + "(lambda)";
	}
	return "(anonymous lambda)";
}

CallableCustom::CompareEqualFunc OVScriptLambdaCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc OVScriptLambdaCallable::get_compare_less_func() const {
	return compare_less;
}

bool OVScriptLambdaCallable::is_valid() const {
	return function.get() != nullptr;
}

StringName OVScriptLambdaCallable::get_method() const {
	OVScriptFunction *current = function.get();
	return current ? current->get_name() : StringName();
}

ObjectID OVScriptLambdaCallable::get_object() const {
	return script.is_valid() ? script->get_instance_id() : ObjectID();
}

void OVScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		lambda_fail_instance_is_null(r_return_value, r_call_error);
		return;
	}
	lambda_call_with_captures(current, nullptr, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int OVScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return current->arg_count - captures.size();
}

OVScriptLambdaCallable::OVScriptLambdaCallable(Ref<OVScript> p_script, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	script = p_script;
	captures = p_captures;
	h = lambda_hash_of(this);
}

/* OVScriptLambdaSelfCallable */

bool OVScriptLambdaSelfCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool OVScriptLambdaSelfCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return lambda_address_less(p_a, p_b);
}

uint32_t OVScriptLambdaSelfCallable::hash() const {
	return h;
}

String OVScriptLambdaSelfCallable::get_as_text() const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		return "<invalid self lambda>";
	}
	if (current->get_name() != StringName()) {
		return String(current->get_name()) + "(self lambda)";
	}
	return "(anonymous self lambda)";
}

CallableCustom::CompareEqualFunc OVScriptLambdaSelfCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc OVScriptLambdaSelfCallable::get_compare_less_func() const {
	return compare_less;
}

bool OVScriptLambdaSelfCallable::is_valid() const {
	return CallableCustom::is_valid() && function.get() != nullptr;
}

StringName OVScriptLambdaSelfCallable::get_method() const {
	OVScriptFunction *current = function.get();
	return current ? current->get_name() : StringName();
}

ObjectID OVScriptLambdaSelfCallable::get_object() const {
	return object_id;
}

void OVScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		lambda_fail_instance_is_null(r_return_value, r_call_error);
		return;
	}
	// The self object may have been freed, or its script removed or replaced
	// by one that does not have the lambda's class in its chain: running the
	// function against such an instance would address the wrong members.
	Object *self = ObjectDB::get_instance(object_id);
	ScriptInstance *script_instance = self ? self->get_script_instance() : nullptr;
	if (script_instance == nullptr || script_instance->is_placeholder() || script_instance->get_language() != OVScriptLanguage::get_singleton()) {
		lambda_fail_instance_is_null(r_return_value, r_call_error);
		return;
	}
	OVScriptInstance *instance = static_cast<OVScriptInstance *>(script_instance);
	bool in_chain = false;
	for (const OVScript *level = instance->script.ptr(); level != nullptr; level = level->base.ptr()) {
		if (level == current->owner_script) {
			in_chain = true;
			break;
		}
	}
	if (!in_chain) {
		lambda_fail_instance_is_null(r_return_value, r_call_error);
		return;
	}
	lambda_call_with_captures(current, instance, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int OVScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	OVScriptFunction *current = function.get();
	if (current == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return current->arg_count - captures.size();
}

OVScriptLambdaSelfCallable::OVScriptLambdaSelfCallable(Ref<RefCounted> p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	reference = p_self;
	object_id = p_self->get_instance_id();
	captures = p_captures;
	h = lambda_hash_of(this);
}

OVScriptLambdaSelfCallable::OVScriptLambdaSelfCallable(Object *p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	object_id = p_self->get_instance_id();
	captures = p_captures;
	h = lambda_hash_of(this);
}
