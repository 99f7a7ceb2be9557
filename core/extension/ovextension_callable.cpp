#include "core/extension/ovextension_callable.h"

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface_families.h"
#include "core/templates/hashfuncs.h"

#include <functional>

/*************************************************************************/
/*  CallableCustomExtension                                              */
/*************************************************************************/

bool CallableCustomExtension::default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	return a->call_func == b->call_func && a->userdata == b->userdata;
}

bool CallableCustomExtension::default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->call_func != b->call_func) {
		return std::less<uintptr_t>()(reinterpret_cast<uintptr_t>(a->call_func), reinterpret_cast<uintptr_t>(b->call_func));
	}
	return std::less<uintptr_t>()(reinterpret_cast<uintptr_t>(a->userdata), reinterpret_cast<uintptr_t>(b->userdata));
}

bool CallableCustomExtension::custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->equal_func != b->equal_func) {
		return false;
	}
	return a->equal_func(a->userdata, b->userdata);
}

bool CallableCustomExtension::custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomExtension *a = static_cast<const CallableCustomExtension *>(p_a);
	const CallableCustomExtension *b = static_cast<const CallableCustomExtension *>(p_b);
	if (a->less_than_func != b->less_than_func) {
		return default_compare_less(p_a, p_b);
	}
	return a->less_than_func(a->userdata, b->userdata);
}

uint32_t CallableCustomExtension::hash() const {
	return _hash;
}

String CallableCustomExtension::get_as_text() const {
	if (to_string_func) {
		String text;
		OVExtensionBool is_valid = 0;
		to_string_func(userdata, &is_valid, &text);
		if (is_valid) {
			return text;
		}
	}
	return "<CallableCustom>";
}

CallableCustom::CompareEqualFunc CallableCustomExtension::get_compare_equal_func() const {
	return equal_func ? &CallableCustomExtension::custom_compare_equal : &CallableCustomExtension::default_compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomExtension::get_compare_less_func() const {
	return less_than_func ? &CallableCustomExtension::custom_compare_less : &CallableCustomExtension::default_compare_less;
}

bool CallableCustomExtension::is_valid() const {
	if (is_valid_func && !is_valid_func(userdata)) {
		return false;
	}
	return call_func != nullptr;
}

StringName CallableCustomExtension::get_method() const {
	return StringName();
}

ObjectID CallableCustomExtension::get_object() const {
	return object;
}

void CallableCustomExtension::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (call_func == nullptr) {
		// A record without a call callback makes an invalid callable; a direct
		// call answers like a call of a missing method.
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return;
	}
	// Zeroed, so that a library that does not fill it reports success rather
	// than whatever the stack held.
	OVExtensionCallError error = { 0, 0, 0 };
	call_func(userdata, (const OVExtensionConstVariantPtr *)p_arguments, (OVExtensionInt)p_argcount, &r_return_value, &error);
	r_call_error.error = (Callable::CallError::Error)error.error;
	r_call_error.argument = error.argument;
	r_call_error.expected = error.expected;
}

int CallableCustomExtension::get_argument_count(bool &r_is_valid) const {
	if (get_argument_count_func) {
		OVExtensionBool is_valid = 0;
		const OVExtensionInt count = get_argument_count_func(userdata, &is_valid);
		if (is_valid) {
			r_is_valid = true;
			return (int)count;
		}
	}
	r_is_valid = false;
	return 0;
}

void *CallableCustomExtension::get_userdata(void *p_token) const {
	return p_token == token ? userdata : nullptr;
}

void CallableCustomExtension::_init_hash(OVExtensionCallableCustomHash p_hash_func) {
	if (p_hash_func) {
		_hash = p_hash_func(userdata);
		return;
	}
	// The body steps over the call callback's address and the user data's,
	// low half first; no finalisation.
	uint32_t h = hash_murmur3_one_64((uint64_t)(uintptr_t)call_func, HASH_MURMUR3_SEED);
	_hash = hash_murmur3_one_64((uint64_t)(uintptr_t)userdata, h);
}

CallableCustomExtension::CallableCustomExtension(const OVExtensionCallableCustomInfo *p_info) :
		userdata(p_info->callable_userdata),
		token(p_info->token),
		object(p_info->object_id),
		call_func(p_info->call_func),
		is_valid_func(p_info->is_valid_func),
		free_func(p_info->free_func),
		equal_func(p_info->equal_func),
		less_than_func(p_info->less_than_func),
		to_string_func(p_info->to_string_func) {
	_init_hash(p_info->hash_func);
}

CallableCustomExtension::CallableCustomExtension(const OVExtensionCallableCustomInfo2 *p_info) :
		userdata(p_info->callable_userdata),
		token(p_info->token),
		object(p_info->object_id),
		call_func(p_info->call_func),
		is_valid_func(p_info->is_valid_func),
		free_func(p_info->free_func),
		equal_func(p_info->equal_func),
		less_than_func(p_info->less_than_func),
		to_string_func(p_info->to_string_func),
		get_argument_count_func(p_info->get_argument_count_func) {
	_init_hash(p_info->hash_func);
}

CallableCustomExtension::~CallableCustomExtension() {
	if (free_func) {
		free_func(userdata);
	}
}

/*************************************************************************/
/*  Interface functions                                                  */
/*************************************************************************/

static void ovextension_callable_custom_create(OVExtensionUninitializedTypePtr r_callable, OVExtensionCallableCustomInfo *p_custom_callable_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

static void ovextension_callable_custom_create2(OVExtensionUninitializedTypePtr r_callable, OVExtensionCallableCustomInfo2 *p_custom_callable_info) {
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

static void *ovextension_callable_custom_get_userdata(OVExtensionConstTypePtr p_callable, void *p_token) {
	const Callable &callable = *(const Callable *)p_callable;
	if (!callable.is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = dynamic_cast<const CallableCustomExtension *>(callable.get_custom());
	if (custom == nullptr) {
		return nullptr;
	}
	return custom->get_userdata(p_token);
}

#define OVEXTENSION_REGISTER(m_name) OVExtension::register_interface_function(StringName(#m_name), (OVExtensionInterfaceFunctionPtr)&ovextension_##m_name)

void ovextension_register_callable_functions() {
	OVEXTENSION_REGISTER(callable_custom_create);
	OVEXTENSION_REGISTER(callable_custom_create2);
	OVEXTENSION_REGISTER(callable_custom_get_userdata);
}
