// Integer constants, enumerations and signals of the class registry.

#include "core/object/class_db.h"

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);

	if (type->constant_map.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_map.insert(p_name, p_constant);

	if (p_enum == StringName()) {
		return;
	}

	String enum_name = p_enum;
	if (enum_name.find_char('.') >= 0) {
		enum_name = enum_name.get_slicec('.', 1);
	}
	const StringName enum_key = enum_name;

	EnumRecord *constants_list = type->enum_map.getptr(enum_key);
	if (constants_list) {
		constants_list->constants.push_back(p_name);
		constants_list->is_bitfield = p_is_bitfield;
	} else {
		EnumRecord new_list;
		new_list.is_bitfield = p_is_bitfield;
		new_list.constants.push_back(p_name);
		type->enum_map.insert(enum_key, new_list);
	}
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		for (const KeyValue<StringName, int64_t> &E : type->constant_map) {
			p_constants->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const int64_t *constant = type->constant_map.getptr(p_name);
		if (constant) {
			if (p_success) {
				*p_success = true;
			}
			return *constant;
		}
	}
	if (p_success) {
		*p_success = false;
	}
	return 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->constant_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		for (const KeyValue<StringName, EnumRecord> &E : type->enum_map) {
			for (const StringName &constant : E.value.constants) {
				if (constant == p_name) {
					return E.key;
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		for (const KeyValue<StringName, EnumRecord> &E : type->enum_map) {
			p_enums->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const EnumRecord *constants = type->enum_map.getptr(p_enum);
		if (constants) {
			for (const StringName &constant : constants->constants) {
				p_constants->push_back(constant);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->enum_map.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const EnumRecord *record = type->enum_map.getptr(p_name);
		if (record && record->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
	}
	return false;
}

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);

	const StringName sname = p_signal.name;
	MethodInfo *existing = type->signal_map.getptr(sname);
	if (existing) {
		*existing = p_signal; // Keeps its place in the order.
	} else {
		type->signal_map.insert(sname, p_signal);
	}
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	for (const ClassRecord *check = type; check; check = check->parent_record) {
		for (const KeyValue<StringName, MethodInfo> &E : check->signal_map) {
			p_signals->push_back(E.value);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->signal_map.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const MethodInfo *signal = type->signal_map.getptr(p_signal);
		if (signal) {
			if (r_signal) {
				*r_signal = *signal;
			}
			return true;
		}
	}
	return false;
}
