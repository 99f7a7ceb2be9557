#include "core/variant/variant_setget_indexed_keyed.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

// Keyed access (dictionaries by key, objects by property key) and the generic
// subscript that chooses keyed, indexed or named access.

VariantKeyedAccessorInfo variant_keyed_accessors[Variant::VARIANT_MAX];

namespace {

struct KeyedSetGetDictionary {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		// False when read-only or when a typed dictionary refuses key or value.
		*r_valid = VariantInternal::get_dictionary(p_base)->set(*p_key, *p_value);
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		((Dictionary *)p_base)->set(*(const Variant *)p_key, *(const Variant *)p_value);
	}

	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Variant *value = VariantInternal::get_dictionary(p_base)->getptr(*p_key);
		if (!value) {
			*r_valid = false;
			return;
		}
		*r_value = *value;
		*r_valid = true;
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Variant *value = ((const Dictionary *)p_base)->getptr(*(const Variant *)p_key);
		ERR_FAIL_NULL_MSG(value, "No entry under the given key.");
		*(Variant *)r_value = *value;
	}

	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get_dictionary(p_base)->has(*p_key);
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		return ((const Dictionary *)p_base)->has(*(const Variant *)p_key);
	}
};

// The object is looked up through its id, so a freed object is never touched.
struct KeyedSetGetObject {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		obj->set_keyed(*p_key, *p_value, r_valid);
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		Object *obj = p_base ? *(Object **)p_base : nullptr;
		ERR_FAIL_NULL(obj);
		obj->set_keyed(*(const Variant *)p_key, *(const Variant *)p_value);
	}

	static void get(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			*r_value = Variant();
			return;
		}
		*r_value = obj->get_keyed(*p_key, r_valid);
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Object *obj = p_base ? *(Object *const *)p_base : nullptr;
		ERR_FAIL_NULL(obj);
		*(Variant *)r_value = obj->get_keyed(*(const Variant *)p_key);
	}

	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool exists = false;
		obj->get_keyed(*p_key, &exists);
		return exists;
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		const Object *obj = p_base ? *(Object *const *)p_base : nullptr;
		ERR_FAIL_NULL_V(obj, 0);
		bool exists = false;
		obj->get_keyed(*(const Variant *)p_key, &exists);
		return exists;
	}
};

template <typename F>
void register_keyed_family(Variant::Type p_type) {
	VariantKeyedAccessorInfo &info = variant_keyed_accessors[p_type];
	info.setter = F::set;
	info.getter = F::get;
	info.checker = F::has;
	info.ptr_setter = F::ptr_set;
	info.ptr_getter = F::ptr_get;
	info.ptr_checker = F::ptr_has;
	info.valid = true;
}

_FORCE_INLINE_ bool keyed_type_out_of_range(Variant::Type p_type, const char *p_function, int p_line) {
	if ((uint32_t)p_type < (uint32_t)Variant::VARIANT_MAX) [[likely]] {
		return false;
	}
	_err_print_index_error(p_function, VARIANT_SETGET_SOURCE, p_line, (int64_t)(uint32_t)p_type, (int64_t)Variant::VARIANT_MAX, "p_type", "VARIANT_MAX");
	return true;
}

} // namespace

void register_keyed_setters_getters() {
	register_keyed_family<KeyedSetGetDictionary>(Variant::DICTIONARY);
	register_keyed_family<KeyedSetGetObject>(Variant::OBJECT);
}

/* Queries */

Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
	if (keyed_type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_keyed_accessors[p_type].setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
	if (keyed_type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_keyed_accessors[p_type].getter;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
	if (keyed_type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_keyed_accessors[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
	if (keyed_type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_keyed_accessors[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
	if (keyed_type_out_of_range(p_type, FUNCTION_STR, __LINE__)) {
		return nullptr;
	}
	return variant_keyed_accessors[p_type].ptr_checker;
}

/* On a value */

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const VariantKeyedAccessorInfo &info = variant_keyed_accessors[type];
	if (info.valid) {
		info.setter(this, &p_key, &p_value, &r_valid);
	} else {
		r_valid = false;
	}
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	const VariantKeyedAccessorInfo &info = variant_keyed_accessors[type];
	if (info.valid) {
		Variant ret;
		info.getter(this, &p_key, &ret, &r_valid);
		return ret;
	}
	r_valid = false;
	return Variant();
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const VariantKeyedAccessorInfo &info = variant_keyed_accessors[type];
	if (info.valid) {
		return info.checker(this, &p_key, &r_valid);
	}
	r_valid = false;
	return false;
}

/* The generic subscript */

void Variant::set(const Variant &p_index, const Variant &p_value, bool *r_valid, VariantAccessError *r_error) {
	if (r_error) {
		*r_error = ACCESS_OK;
	}
	if (type == DICTIONARY || type == OBJECT) {
		bool valid = false;
		set_keyed(p_index, p_value, valid);
		// The keyed kind is reported only to callers that ask for validity.
		if (r_valid) {
			*r_valid = valid;
			if (!valid && r_error) {
				*r_error = ACCESS_KEYED_ERR;
			}
		}
		return;
	}

	bool valid = false;
	switch (p_index.type) {
		case INT:
		case FLOAT: {
			const int64_t index = p_index.type == INT ? p_index._data._int : Math::to_int64_saturated(p_index._data._float);
			bool oob = false;
			set_indexed(index, p_value, valid, oob);
			if (oob && r_error) {
				*r_error = ACCESS_INDEXED_ERR;
			}
		} break;
		case STRING_NAME:
		case STRING: {
			const StringName name = p_index.type == STRING_NAME ? *VariantInternal::get_string_name(&p_index) : StringName(*VariantInternal::get_string(&p_index));
			set_named(name, p_value, valid);
			if (!valid && r_error) {
				*r_error = ACCESS_NAMED_ERR;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_index, bool *r_valid, VariantAccessError *r_error) const {
	if (r_error) {
		*r_error = ACCESS_OK;
	}
	Variant ret;
	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_index, valid);
		if (r_valid) {
			*r_valid = valid;
			if (!valid && r_error) {
				*r_error = ACCESS_KEYED_ERR;
			}
		}
		return valid ? ret : Variant();
	}

	switch (p_index.type) {
		case INT:
		case FLOAT: {
			const int64_t index = p_index.type == INT ? p_index._data._int : Math::to_int64_saturated(p_index._data._float);
			bool oob = false;
			ret = get_indexed(index, valid, oob);
			if (oob && r_error) {
				*r_error = ACCESS_INDEXED_ERR;
			}
		} break;
		case STRING_NAME:
		case STRING: {
			const StringName name = p_index.type == STRING_NAME ? *VariantInternal::get_string_name(&p_index) : StringName(*VariantInternal::get_string(&p_index));
			ret = get_named(name, valid);
			if (!valid && r_error) {
				*r_error = ACCESS_NAMED_ERR;
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return valid ? ret : Variant();
}

/* Property list of a value */

void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	switch (type) {
		case OBJECT: {
			const Object *obj = get_validated_object();
			ERR_FAIL_NULL(obj);
			obj->get_property_list(p_list);
		} break;
		case DICTIONARY: {
			const Dictionary &dictionary = *VariantInternal::get_dictionary(this);
			for (const KeyValue<Variant, Variant> &E : dictionary) {
				if (E.key.is_string()) {
					p_list->push_back(PropertyInfo(dictionary.get_valid(E.key).get_type(), E.key));
				}
			}
		} break;
		default: {
			const LocalVector<StringName> &names = variant_member_names[type];
			const LocalVector<VariantMemberAccessorInfo> &members = variant_member_accessors[type];
			for (uint32_t i = 0; i < names.size(); i++) {
				p_list->push_back(PropertyInfo(members[i].member_type, names[i]));
			}
		} break;
	}
}
