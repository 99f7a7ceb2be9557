// Method binding and method lookup of the class registry.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_method_name, const Variant **p_defs, int p_defcount) {
	const StringName mdname = p_method_name;
	Locker::Lock lock(Locker::STATE_WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	const String instance_type = p_bind->get_instance_class();
	ClassRecord *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Couldn't bind method '%s' for instance '%s'.", String(mdname), instance_type));
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_bind);
	} else {
		if (type->method_map.has(mdname)) {
			memdelete(p_bind);
			ERR_FAIL_V_MSG(nullptr, vformat("Method already bound '%s::%s'.", instance_type, String(mdname)));
		}
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const String instance_type = bind->get_instance_class();
	ClassRecord *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(bind);
	}
	ERR_FAIL_NULL_V(type, nullptr);

	if (p_compatibility) {
		_bind_compatibility(type, bind);
		return bind;
	}

	if (type->method_map.has(p_name)) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound: '%s::%s'.", instance_type, String(p_name)));
	}
	type->method_map[p_name] = bind;
	return bind;
}

void ClassDB::_bind_compatibility(ClassRecord *p_class, MethodBind *p_method) {
	LocalVector<MethodBind *> *list = p_class->compat_method_map.getptr(p_method->get_name());
	if (list == nullptr) {
		list = &p_class->compat_method_map.insert(p_method->get_name(), LocalVector<MethodBind *>())->value;
	}
	list->push_back(p_method);
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Locker::Lock lock(Locker::STATE_WRITE);

	const StringName method_name = p_method->get_name();
	ClassRecord *type = classes.getptr(p_class);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Couldn't bind custom method '%s' for instance '%s'.", String(method_name), String(p_class)));
	}

	if (p_compatibility) {
		_bind_compatibility(type, p_method);
		return;
	}

	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Method already bound '%s::%s'.", String(p_class), String(method_name)));
	}
	type->method_map[method_name] = p_method;
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

/*************************************************************************/
/*  Lookup                                                               */
/*************************************************************************/

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method) {
			return *method;
		}
	}
	return nullptr;
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			if ((uint64_t)(*method)->get_hash() == p_hash) {
				return *method;
			}
		}
		const LocalVector<MethodBind *> *compat = type->compat_method_map.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if ((uint64_t)bind->get_hash() == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}
	}
	return nullptr;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (!type->disabled) {
			for (const KeyValue<StringName, MethodBind *> &E : type->method_map) {
				p_methods->push_back(info_from_bind(E.value));
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (!type->disabled) {
			MethodBind *const *method = type->method_map.getptr(p_method);
			if (method) {
				if (r_info) {
					*r_info = info_from_bind(*method);
				}
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

MethodInfo ClassDB::info_from_bind(MethodBind *p_method) {
	MethodInfo minfo;
	minfo.name = p_method->get_name();
	minfo.id = p_method->get_method_id();
	minfo.return_val = p_method->get_return_info();
	minfo.flags = p_method->get_hint_flags();

	const int argc = p_method->get_argument_count();
	for (int i = 0; i < argc; i++) {
		minfo.arguments.push_back(p_method->get_argument_info(i));
	}
	for (int i = 0; i < argc; i++) {
		if (p_method->has_default_argument(i)) {
			minfo.default_arguments.push_back(p_method->get_default_argument(i));
		}
	}
	return minfo;
}
