// The native interface functions for values: creating, copying, destroying,
// calling, comparing, converting and taking apart Variant values, and the
// raw-pointer functions of the typed tables (conversions, payload getters,
// evaluators, built-in methods, constructors, destructors, accessors and
// utility functions) that a library resolves once and calls directly.
//
// Every type, operator and count that a library passes is checked before it
// reaches a table or is narrowed to the engine's own types.

#include "core/extension/ovextension_interface_families.h"

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface_checks.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_internal.h"

#include <atomic>

namespace {

_FORCE_INLINE_ Variant *as_variant(OVExtensionVariantPtr p_ptr) {
	return reinterpret_cast<Variant *>(p_ptr);
}
_FORCE_INLINE_ const Variant *as_variant(OVExtensionConstVariantPtr p_ptr) {
	return reinterpret_cast<const Variant *>(p_ptr);
}
_FORCE_INLINE_ const StringName &as_string_name(OVExtensionConstStringNamePtr p_ptr) {
	return *reinterpret_cast<const StringName *>(p_ptr);
}
_FORCE_INLINE_ const Variant **as_arguments(const OVExtensionConstVariantPtr *p_args) {
	return reinterpret_cast<const Variant **>(const_cast<OVExtensionConstVariantPtr *>(p_args));
}
// Raw storage becomes an empty value (24 zero bytes) before anything is assigned to it.
// (Zeroed after construction: the compiler may drop stores made before it.)
_FORCE_INLINE_ Variant *new_nil(OVExtensionUninitializedVariantPtr p_storage) {
	Variant *value = memnew_placement(p_storage, Variant);
	memset(p_storage, 0, sizeof(Variant));
	return value;
}

_FORCE_INLINE_ bool type_valid(OVExtensionVariantType p_type) {
	return p_type >= 0 && p_type < (int32_t)Variant::VARIANT_MAX;
}

/* conversion functions and payload getters, one pair per type */

template <typename T>
struct VariantTypeConstructor {
	static void variant_from_type(OVExtensionUninitializedVariantPtr r_variant, OVExtensionTypePtr p_value) {
		memnew_placement(r_variant, Variant(*reinterpret_cast<const T *>(p_value)));
	}
	static void type_from_variant(OVExtensionUninitializedTypePtr r_value, OVExtensionVariantPtr p_variant) {
		memnew_placement(r_value, T(as_variant(p_variant)->operator T()));
	}
};

// The truth value of the value, not its conversion rules.
template <>
void VariantTypeConstructor<bool>::type_from_variant(OVExtensionUninitializedTypePtr r_value, OVExtensionVariantPtr p_variant) {
	*reinterpret_cast<bool *>(r_value) = as_variant(p_variant)->booleanize();
}

// An object travels as the address of an object pointer. Wrapping takes a
// reference of a reference-counted object; unwrapping hands out the stored
// pointer unchecked, null for every other type.
struct VariantObjectConstructor {
	static void variant_from_type(OVExtensionUninitializedVariantPtr r_variant, OVExtensionTypePtr p_value) {
		memnew_placement(r_variant, Variant(*reinterpret_cast<Object *const *>(p_value)));
	}
	static void type_from_variant(OVExtensionUninitializedTypePtr r_value, OVExtensionVariantPtr p_variant) {
		const Variant *variant = as_variant(p_variant);
		*reinterpret_cast<Object **>(r_value) = variant->get_type() == Variant::OBJECT ? VariantInternal::get_object(variant) : nullptr;
	}
};

template <typename T>
void *internal_getter(OVExtensionVariantPtr p_variant) {
	return VariantGetInternalPtr<T>::get_ptr(as_variant(p_variant));
}

// The object-pointer field, after the id.
void *internal_object_getter(OVExtensionVariantPtr p_variant) {
	return &VariantInternal::get_obj_data(as_variant(p_variant))->obj;
}

struct TypeFunctions {
	OVExtensionVariantFromTypeConstructorFunc from_type = nullptr;
	OVExtensionTypeFromVariantConstructorFunc to_type = nullptr;
	OVExtensionVariantGetInternalPtrFunc internal_getter = nullptr;
};

#define OVX_TYPE_FUNCTIONS(m_type, m_payload) \
	{ &VariantTypeConstructor<m_payload>::variant_from_type, &VariantTypeConstructor<m_payload>::type_from_variant, &internal_getter<m_payload> },

// Indexed by type; NIL has none.
const TypeFunctions type_functions[Variant::VARIANT_MAX] = {
	{},
	ORVEX_VARIANT_TYPES_BEFORE_OBJECT(OVX_TYPE_FUNCTIONS)
	{ &VariantObjectConstructor::variant_from_type, &VariantObjectConstructor::type_from_variant, &internal_object_getter },
	ORVEX_VARIANT_TYPES_AFTER_OBJECT(OVX_TYPE_FUNCTIONS)
};

#undef OVX_TYPE_FUNCTIONS

// Set by the first utility-function hash mismatch, so that later ones stay
// silent; atomic because libraries look functions up from any thread.
std::atomic<bool> utility_mismatch_reported = false;

} // namespace

bool ovextension_argument_count_refused(OVExtensionInt p_argument_count, const char *p_function, int p_line, Callable::CallError &r_error) {
	if (p_argument_count >= 0 && p_argument_count <= INT32_MAX) [[likely]] {
		return false;
	}
	_err_print_error(p_function, OVEXTENSION_INTERFACE_SOURCE, p_line, "Condition \"p_argument_count < 0 || p_argument_count > INT32_MAX\" is true.");
	r_error.error = p_argument_count < 0 ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	r_error.argument = 0;
	r_error.expected = p_argument_count < 0 ? 0 : INT32_MAX;
	return true;
}

/* construction, destruction and calls */

static void ovextension_variant_new_copy(OVExtensionUninitializedVariantPtr r_dest, OVExtensionConstVariantPtr p_src) {
	memnew_placement(r_dest, Variant(*as_variant(p_src)));
}

static void ovextension_variant_new_nil(OVExtensionUninitializedVariantPtr r_dest) {
	new_nil(r_dest);
}

static void ovextension_variant_destroy(OVExtensionVariantPtr p_self) {
	as_variant(p_self)->~Variant();
}

static void ovextension_variant_call(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = new_nil(r_return);
	Callable::CallError error;
	if (!OVX_ARGUMENT_COUNT_REFUSED(p_argument_count, error)) {
		as_variant(p_self)->callp(as_string_name(p_method), as_arguments(p_args), (int)p_argument_count, *ret, error);
	}
	ovextension_copy_call_error(error, r_error);
}

static void ovextension_variant_call_static(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionUninitializedVariantPtr r_return, OVExtensionCallError *r_error) {
	Variant *ret = new_nil(r_return);
	Callable::CallError error;
	if (!OVX_ARGUMENT_COUNT_REFUSED(p_argument_count, error)) {
		// An unknown type comes back as an invalid method.
		Variant::call_static((Variant::Type)(uint32_t)p_type, as_string_name(p_method), as_arguments(p_args), (int)p_argument_count, *ret, error);
	}
	ovextension_copy_call_error(error, r_error);
}

static void ovextension_variant_evaluate(OVExtensionVariantOperator p_op, OVExtensionConstVariantPtr p_a, OVExtensionConstVariantPtr p_b, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	// Written before anything can fail: the library reads it whatever happens.
	*r_valid = false;
	Variant *ret = new_nil(r_return);
	OVX_FAIL_INDEX_V(p_op, Variant::OP_MAX, );
	bool valid = false;
	Variant::evaluate((Variant::Operator)p_op, *as_variant(p_a), *as_variant(p_b), *ret, valid);
	*r_valid = valid;
}

static void ovextension_variant_construct(OVExtensionVariantType p_type, OVExtensionUninitializedVariantPtr r_base, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionCallError *r_error) {
	Variant *base = new_nil(r_base);
	Callable::CallError error;
	if (!OVX_ARGUMENT_COUNT_REFUSED(p_argument_count, error)) {
		// An unknown type is reported there and comes back as an invalid method.
		Variant::construct((Variant::Type)(uint32_t)p_type, *base, as_arguments(p_args), (int)p_argument_count, error);
	}
	ovextension_copy_call_error(error, r_error);
}

/* access */

static void ovextension_variant_set(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	as_variant(p_self)->set(*as_variant(p_key), *as_variant(p_value), &valid);
	*r_valid = valid;
}

static void ovextension_variant_set_named(OVExtensionVariantPtr p_self, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	as_variant(p_self)->set_named(as_string_name(p_name), *as_variant(p_value), valid);
	*r_valid = valid;
}

static void ovextension_variant_set_keyed(OVExtensionVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid) {
	bool valid = false;
	as_variant(p_self)->set_keyed(*as_variant(p_key), *as_variant(p_value), valid);
	*r_valid = valid;
}

static void ovextension_variant_set_indexed(OVExtensionVariantPtr p_self, OVExtensionInt p_index, OVExtensionConstVariantPtr p_value, OVExtensionBool *r_valid, OVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	as_variant(p_self)->set_indexed(p_index, *as_variant(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

static void ovextension_variant_get(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_return, Variant(as_variant(p_self)->get(*as_variant(p_key), &valid)));
	*r_valid = valid;
}

static void ovextension_variant_get_named(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_name, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_return, Variant(as_variant(p_self)->get_named(as_string_name(p_name), valid)));
	*r_valid = valid;
}

static void ovextension_variant_get_keyed(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_return, Variant(as_variant(p_self)->get_keyed(*as_variant(p_key), valid)));
	*r_valid = valid;
}

static void ovextension_variant_get_indexed(OVExtensionConstVariantPtr p_self, OVExtensionInt p_index, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid, OVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_return, Variant(as_variant(p_self)->get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

static OVExtensionBool ovextension_variant_iter_init(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_iter, OVExtensionBool *r_valid) {
	Variant *iter = new_nil(r_iter);
	bool valid = false;
	const bool more = as_variant(p_self)->iter_init(*iter, valid);
	*r_valid = valid;
	return more;
}

static OVExtensionBool ovextension_variant_iter_next(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr p_iter, OVExtensionBool *r_valid) {
	bool valid = false;
	const bool more = as_variant(p_self)->iter_next(*as_variant(p_iter), valid);
	*r_valid = valid;
	return more;
}

static void ovextension_variant_iter_get(OVExtensionConstVariantPtr p_self, OVExtensionVariantPtr p_iter, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_return, Variant(as_variant(p_self)->iter_get(*as_variant(p_iter), valid)));
	*r_valid = valid;
}

static OVExtensionBool ovextension_variant_has_key(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_key, OVExtensionBool *r_valid) {
	bool valid = false;
	const bool has = as_variant(p_self)->has_key(*as_variant(p_key), valid);
	*r_valid = valid;
	return has;
}

/* queries */

static OVExtensionInt ovextension_variant_hash(OVExtensionConstVariantPtr p_self) {
	return (OVExtensionInt)as_variant(p_self)->hash();
}

static OVExtensionInt ovextension_variant_recursive_hash(OVExtensionConstVariantPtr p_self, OVExtensionInt p_recursion_count) {
	// A negative starting depth would lift the nesting limit of the walk
	// (a self-containing array then overflows the stack); a count beyond the
	// engine's int would be cut.
	OVX_FAIL_COND_V(p_recursion_count < 0 || p_recursion_count > INT32_MAX, 0);
	return (OVExtensionInt)as_variant(p_self)->recursive_hash((int)p_recursion_count);
}

static OVExtensionBool ovextension_variant_hash_compare(OVExtensionConstVariantPtr p_self, OVExtensionConstVariantPtr p_other) {
	return as_variant(p_self)->hash_compare(*as_variant(p_other), 0, true);
}

static OVExtensionBool ovextension_variant_booleanize(OVExtensionConstVariantPtr p_self) {
	return as_variant(p_self)->booleanize();
}

static void ovextension_variant_duplicate(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedVariantPtr r_return, OVExtensionBool p_deep) {
	memnew_placement(r_return, Variant(as_variant(p_self)->duplicate(p_deep != 0)));
}

static void ovextension_variant_stringify(OVExtensionConstVariantPtr p_self, OVExtensionUninitializedStringPtr r_return) {
	memnew_placement(r_return, String(as_variant(p_self)->stringify()));
}

static OVExtensionVariantType ovextension_variant_get_type(OVExtensionConstVariantPtr p_self) {
	return (OVExtensionVariantType)as_variant(p_self)->get_type();
}

static OVExtensionBool ovextension_variant_has_method(OVExtensionConstVariantPtr p_self, OVExtensionConstStringNamePtr p_method) {
	return as_variant(p_self)->has_method(as_string_name(p_method));
}

static OVExtensionBool ovextension_variant_has_member(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member) {
	// An unknown type is reported there.
	return Variant::has_member((Variant::Type)(uint32_t)p_type, as_string_name(p_member));
}

static OVExtensionObjectID ovextension_variant_get_object_instance_id(OVExtensionConstVariantPtr p_self) {
	const Variant *self = as_variant(p_self);
	// The stored id, also of an object that is gone.
	return self->get_type() == Variant::OBJECT ? (uint64_t)VariantInternal::get_object_id(self) : 0;
}

static void ovextension_variant_get_type_name(OVExtensionVariantType p_type, OVExtensionUninitializedStringPtr r_name) {
	// Empty for a type out of range.
	memnew_placement(r_name, String(Variant::get_type_name((Variant::Type)(uint32_t)p_type)));
}

// The conversion rules answer true for any type to itself and to NIL, also
// for types that do not exist: those are refused here.
static OVExtensionBool ovextension_variant_can_convert(OVExtensionVariantType p_from, OVExtensionVariantType p_to) {
	OVX_FAIL_INDEX_V(p_from, Variant::VARIANT_MAX, false);
	OVX_FAIL_INDEX_V(p_to, Variant::VARIANT_MAX, false);
	return Variant::can_convert((Variant::Type)p_from, (Variant::Type)p_to);
}

static OVExtensionBool ovextension_variant_can_convert_strict(OVExtensionVariantType p_from, OVExtensionVariantType p_to) {
	OVX_FAIL_INDEX_V(p_from, Variant::VARIANT_MAX, false);
	OVX_FAIL_INDEX_V(p_to, Variant::VARIANT_MAX, false);
	return Variant::can_convert_strict((Variant::Type)p_from, (Variant::Type)p_to);
}

static void ovextension_variant_get_constant_value(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_constant, OVExtensionUninitializedVariantPtr r_return) {
	// An unknown type is reported there.
	memnew_placement(r_return, Variant(Variant::get_constant_value((Variant::Type)(uint32_t)p_type, as_string_name(p_constant))));
}

/* pointer look-ups */

static OVExtensionVariantFromTypeConstructorFunc ovextension_get_variant_from_type_constructor(OVExtensionVariantType p_type) {
	if (!type_valid(p_type) || p_type == Variant::NIL) [[unlikely]] {
		OVX_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return type_functions[p_type].from_type;
}

static OVExtensionTypeFromVariantConstructorFunc ovextension_get_variant_to_type_constructor(OVExtensionVariantType p_type) {
	if (!type_valid(p_type) || p_type == Variant::NIL) [[unlikely]] {
		OVX_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return type_functions[p_type].to_type;
}

static OVExtensionVariantGetInternalPtrFunc ovextension_variant_get_ptr_internal_getter(OVExtensionVariantType p_type) {
	if (!type_valid(p_type) || p_type == Variant::NIL) [[unlikely]] {
		OVX_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
	}
	return type_functions[p_type].internal_getter;
}

static OVExtensionPtrOperatorEvaluator ovextension_variant_get_ptr_operator_evaluator(OVExtensionVariantOperator p_operator, OVExtensionVariantType p_type_a, OVExtensionVariantType p_type_b) {
	// The operator must be known before it becomes the engine's enumeration;
	// the types are checked there.
	OVX_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	return (OVExtensionPtrOperatorEvaluator)Variant::get_ptr_operator_evaluator((Variant::Operator)p_operator, (Variant::Type)(uint32_t)p_type_a, (Variant::Type)(uint32_t)p_type_b);
}

static OVExtensionPtrBuiltInMethod ovextension_variant_get_ptr_builtin_method(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_method, OVExtensionInt p_hash) {
	const StringName method = as_string_name(p_method);
	// Only the low 32 bits of the hash take part; an unknown type is reported there.
	const Variant::PTRBuiltInMethod function = Variant::get_ptr_builtin_method_with_compatibility((Variant::Type)(uint32_t)p_type, method, (uint32_t)(uint64_t)p_hash);
	if (function == nullptr) [[unlikely]] {
		OVX_PRINT("Error getting method " + String(method) + ", missing or hash mismatch.");
		return nullptr;
	}
	return (OVExtensionPtrBuiltInMethod)function;
}

static OVExtensionPtrConstructor ovextension_variant_get_ptr_constructor(OVExtensionVariantType p_type, int32_t p_constructor) {
	// A bad type or index is reported there.
	return (OVExtensionPtrConstructor)Variant::get_ptr_constructor((Variant::Type)(uint32_t)p_type, p_constructor);
}

static OVExtensionPtrDestructor ovextension_variant_get_ptr_destructor(OVExtensionVariantType p_type) {
	return (OVExtensionPtrDestructor)Variant::get_ptr_destructor((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrSetter ovextension_variant_get_ptr_setter(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member) {
	return (OVExtensionPtrSetter)Variant::get_member_ptr_setter((Variant::Type)(uint32_t)p_type, as_string_name(p_member));
}

static OVExtensionPtrGetter ovextension_variant_get_ptr_getter(OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_member) {
	return (OVExtensionPtrGetter)Variant::get_member_ptr_getter((Variant::Type)(uint32_t)p_type, as_string_name(p_member));
}

static OVExtensionPtrIndexedSetter ovextension_variant_get_ptr_indexed_setter(OVExtensionVariantType p_type) {
	return (OVExtensionPtrIndexedSetter)Variant::get_member_ptr_indexed_setter((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrIndexedGetter ovextension_variant_get_ptr_indexed_getter(OVExtensionVariantType p_type) {
	return (OVExtensionPtrIndexedGetter)Variant::get_member_ptr_indexed_getter((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrKeyedSetter ovextension_variant_get_ptr_keyed_setter(OVExtensionVariantType p_type) {
	return (OVExtensionPtrKeyedSetter)Variant::get_member_ptr_keyed_setter((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrKeyedGetter ovextension_variant_get_ptr_keyed_getter(OVExtensionVariantType p_type) {
	return (OVExtensionPtrKeyedGetter)Variant::get_member_ptr_keyed_getter((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrKeyedChecker ovextension_variant_get_ptr_keyed_checker(OVExtensionVariantType p_type) {
	return (OVExtensionPtrKeyedChecker)Variant::get_member_ptr_keyed_checker((Variant::Type)(uint32_t)p_type);
}

static OVExtensionPtrUtilityFunction ovextension_variant_get_ptr_utility_function(OVExtensionConstStringNamePtr p_function, OVExtensionInt p_hash) {
	const StringName function = as_string_name(p_function);
	// The whole 64-bit hash must match: a hash with upper bits set never does.
	const uint32_t hash = Variant::get_utility_function_hash(function);
	if ((uint64_t)p_hash == (uint64_t)hash) {
		return (OVExtensionPtrUtilityFunction)Variant::get_ptr_utility_function(function);
	}
	if (!utility_mismatch_reported.exchange(true, std::memory_order_relaxed)) {
		OVX_PRINT("Error getting utility function " + String(function) + ", hash mismatch.");
	}
	return nullptr;
}

/* registration */

void ovextension_register_variant_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_new_copy, VariantNewCopy);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_new_nil, VariantNewNil);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_destroy, VariantDestroy);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_call, VariantCall);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_call_static, VariantCallStatic);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_evaluate, VariantEvaluate);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set, VariantSet);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_named, VariantSetNamed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_keyed, VariantSetKeyed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_indexed, VariantSetIndexed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get, VariantGet);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_named, VariantGetNamed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_keyed, VariantGetKeyed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_indexed, VariantGetIndexed);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_init, VariantIterInit);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_next, VariantIterNext);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_get, VariantIterGet);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_hash, VariantHash);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_recursive_hash, VariantRecursiveHash);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_hash_compare, VariantHashCompare);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_booleanize, VariantBooleanize);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_duplicate, VariantDuplicate);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_stringify, VariantStringify);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_type, VariantGetType);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_method, VariantHasMethod);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_member, VariantHasMember);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_key, VariantHasKey);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_object_instance_id, VariantGetObjectInstanceId);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_type_name, VariantGetTypeName);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_can_convert, VariantCanConvert);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_can_convert_strict, VariantCanConvertStrict);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_variant_from_type_constructor, GetVariantFromTypeConstructor);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_variant_to_type_constructor, GetVariantToTypeConstructor);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_internal_getter, VariantGetPtrInternalGetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_operator_evaluator, VariantGetPtrOperatorEvaluator);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_builtin_method, VariantGetPtrBuiltinMethod);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_constructor, VariantGetPtrConstructor);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_destructor, VariantGetPtrDestructor);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_construct, VariantConstruct);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_setter, VariantGetPtrSetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_getter, VariantGetPtrGetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_indexed_setter, VariantGetPtrIndexedSetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_indexed_getter, VariantGetPtrIndexedGetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_setter, VariantGetPtrKeyedSetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_getter, VariantGetPtrKeyedGetter);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_checker, VariantGetPtrKeyedChecker);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_constant_value, VariantGetConstantValue);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_utility_function, VariantGetPtrUtilityFunction);
}
