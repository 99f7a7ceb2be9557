// The registry of global utility functions: registration, the fixed start-up
// order of the rows, and the queries and dynamic call of Variant.
//
// The table is written only at start-up and shutdown, on the main thread, and
// read without locks in between.

#include "core/variant/variant_utility.h"

#include "core/object/method_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"

namespace {

AHashMap<StringName, VariantUtilityFunctionInfo> utility_function_table;
List<StringName> utility_function_name_list;

} // namespace

Vector<String> variant_utility_bind::make_argnames(std::initializer_list<const char *> p_names) {
	Vector<String> names;
	names.resize((int64_t)p_names.size());
	String *w = names.ptrw();
	for (const char *name : p_names) {
		*w++ = String(name);
	}
	return names;
}

void variant_utility_bind::with_vararg_pointers(const void **p_args, int p_argcount, void (*p_body)(void *p_context, const Variant **p_args, int p_argcount), void *p_context) {
	// Each argument pointer of a vararg pointer call points at a Variant.
	constexpr int LOCAL_MAX = 16;
	const Variant *local[LOCAL_MAX];
	Vector<const Variant *> heap;
	const Variant **args = local;
	if (p_argcount > LOCAL_MAX) {
		heap.resize(p_argcount);
		args = heap.ptrw();
	}
	for (int i = 0; i < p_argcount; i++) {
		args[i] = reinterpret_cast<const Variant *>(p_args[i]);
	}
	p_body(p_context, args, p_argcount < 0 ? 0 : p_argcount);
}

void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const VariantUtilityFunctionInfo &p_definition) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	VariantUtilityFunctionInfo bfi = p_definition;
	const Vector<String> &argnames = p_argnames;
	bfi.argnames = argnames;
	if (!bfi.vararg) {
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}

	utility_function_table.insert(sname, bfi);
	utility_function_name_list.push_back(sname);
}

void register_utility_functions() {
	register_math_utility_functions();
	register_random_utility_functions();
	register_general_utility_functions_types();
	register_print_utility_functions();
	register_general_utility_functions_conversion();
}

void unregister_utility_functions() {
	utility_function_table.reset();
	utility_function_name_list.clear();
}

void Variant::_register_variant_utility_functions() {
	register_utility_functions();
}

void Variant::_unregister_variant_utility_functions() {
	unregister_utility_functions();
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table.has(p_name);
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (!bfi->vararg) {
		if (p_argcount < bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
		if (p_argcount > bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
	}
	bfi->call(r_ret, p_args, p_argcount, r_error);
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->ptr_call : nullptr;
}

UtilityFunctionCategory Variant::get_utility_function_category(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->category : UTILITY_CATEGORY_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return info;
	}
	info.name = String(p_name);
	if (bfi->has_return && bfi->return_type == Variant::NIL) {
		info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	info.return_val.type = bfi->return_type;
	if (bfi->vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		PropertyInfo arg;
		arg.type = bfi->arg_type_of(i);
		arg.name = bfi->argnames[i];
		info.arguments.push_back(arg);
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->arg_type_of(p_arg) : Variant::NIL;
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->has_return : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->vararg : false;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const VariantUtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	uint32_t hash = hash_murmur3_one_32(bfi->vararg ? 1 : 0, HASH_MURMUR3_SEED);
	hash = hash_murmur3_one_32(bfi->has_return ? 1 : 0, hash);
	if (bfi->has_return) {
		hash = hash_murmur3_one_32((uint32_t)bfi->return_type, hash);
	}
	hash = hash_murmur3_one_32((uint32_t)bfi->argcount, hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32((uint32_t)bfi->arg_type_of(i), hash);
	}
	return hash_fmix32(hash);
}

void Variant::get_utility_function_list(List<StringName> *r_functions) {
	for (const StringName &name : utility_function_name_list) {
		r_functions->push_back(name);
	}
}

int Variant::get_utility_function_count() {
	return utility_function_name_list.size();
}
