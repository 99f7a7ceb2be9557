#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/callable_object_seam.h"

namespace {

uint32_t _builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
#if ORVEX_CALLABLE_BUILTIN_METHODS
	return Variant::get_builtin_method_hash(p_type, p_method);
#else
	return 0;
#endif
}

} // namespace

bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	if (a->hash_value != b->hash_value) {
		return false;
	}
	// Equal hashes may still be two different callables: compare what they hold.
	return a->method == b->method && a->variant.get_type() == b->variant.get_type() && a->variant.hash_compare(b->variant);
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t VariantCallable::hash() const {
	return hash_value;
}

String VariantCallable::get_as_text() const {
	return vformat("%s::%s", Variant::get_type_name(variant.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::get_compare_less_func() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
#if ORVEX_CALLABLE_BUILTIN_METHODS
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
#else
	return 0;
#endif
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// The method may change its receiver: let it change a copy.
	Variant v = variant;
#if ORVEX_CALLABLE_BUILTIN_METHODS
	v.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
#else
	r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	r_return_value = Variant();
#endif
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) {
	variant = p_variant;
	method = p_method;
	hash_value = variant.hash();
	hash_value = hash_murmur3_one_64(_builtin_method_hash(variant.get_type(), method), hash_value);
}
