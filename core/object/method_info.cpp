#include "core/object/method_info.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

MethodInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["args"] = property_list_to_array(arguments);
	Array da;
	for (const Variant &value : default_arguments) {
		da.push_back(value);
	}
	d["default_args"] = da;
	d["flags"] = flags;
	d["id"] = id;
	d["return"] = Dictionary(return_val);
	return d;
}

MethodInfo MethodInfo::from_dictionary(const Dictionary &p_dict) {
	MethodInfo mi;
	if (p_dict.has("name")) {
		mi.name = p_dict["name"];
	}
	if (p_dict.has("args")) {
		const Array args = p_dict["args"];
		for (const Variant &arg : args) {
			mi.arguments.push_back(PropertyInfo::from_dictionary(arg));
		}
	}
	if (p_dict.has("default_args")) {
		const Array defaults = p_dict["default_args"];
		for (const Variant &value : defaults) {
			mi.default_arguments.push_back(value);
		}
	}
	if (p_dict.has("return")) {
		mi.return_val = PropertyInfo::from_dictionary(p_dict["return"]);
	}
	if (p_dict.has("flags")) {
		mi.flags = p_dict["flags"];
	}
	return mi;
}

uint32_t MethodInfo::get_compatibility_hash() const {
	const bool has_return = return_val.type != Variant::NIL || (return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	uint32_t hash = hash_murmur3_one_32(has_return ? 1 : 0);
	hash = hash_murmur3_one_32(arguments.size(), hash);
	if (has_return) {
		hash = hash_murmur3_one_32(return_val.type, hash);
		if (return_val.class_name != StringName()) {
			hash = hash_murmur3_one_32(return_val.class_name.hash(), hash);
		}
	}
	for (const PropertyInfo &arg : arguments) {
		hash = hash_murmur3_one_32(arg.type, hash);
		if (arg.class_name != StringName()) {
			hash = hash_murmur3_one_32(arg.class_name.hash(), hash);
		}
	}
	hash = hash_murmur3_one_32(default_arguments.size(), hash);
	for (const Variant &value : default_arguments) {
		hash = hash_murmur3_one_32(value.hash(), hash);
	}
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);
	return hash_fmix32(hash);
}
