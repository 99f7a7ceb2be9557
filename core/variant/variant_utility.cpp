// The global utility-function table and the queries its callers use.
//
// Minimal on purpose: only the lookups, the argument-count check and the
// dynamic call are here, over a table that starts empty and is filled through
// variant_utility_seam.h. The full registry of utility functions takes this
// file's place.

#include "core/templates/a_hash_map.h"
#include "core/variant/variant_utility_seam.h"

namespace {

struct UtilityRecord {
	VariantUtilityCall call = nullptr;
	int argcount = 0;
	bool vararg = false;
};

AHashMap<StringName, UtilityRecord> &utility_function_table() {
	static AHashMap<StringName, UtilityRecord> table;
	return table;
}

} // namespace

void variant_utility_seam_register(const StringName &p_name, VariantUtilityCall p_call, int p_argcount, bool p_vararg) {
	UtilityRecord record;
	record.call = p_call;
	record.argcount = p_argcount;
	record.vararg = p_vararg;
	utility_function_table().insert(p_name, record);
}

void variant_utility_seam_unregister(const StringName &p_name) {
	utility_function_table().erase(p_name);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table().has(p_name);
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityRecord *bfi = utility_function_table().getptr(p_name);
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

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityRecord *bfi = utility_function_table().getptr(p_name);
	return bfi ? bfi->argcount : 0;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityRecord *bfi = utility_function_table().getptr(p_name);
	return bfi ? bfi->vararg : false;
}
