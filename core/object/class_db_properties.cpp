// Properties, property groups and default values of the class registry.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

#include "core/os/mutex.h"
#include "core/variant/callable.h"

/*************************************************************************/
/*  Registration                                                         */
/*************************************************************************/

static String _group_hint_string(const String &p_prefix, int p_depth) {
	return p_depth > 0 ? vformat("%s,%d", p_prefix, p_depth) : p_prefix;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_depth) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_string(p_prefix, p_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_depth) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_string(p_prefix, p_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, "", p_count_usage | PROPERTY_USAGE_ARRAY, vformat("%s,%s", p_label, p_array_element_prefix)), p_count_setter, p_count_getter);
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Locker::Lock lock(Locker::STATE_WRITE);
	ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL(type);

	MethodBind *mb_set = nullptr;
	if (p_setter != StringName()) {
		mb_set = get_method(p_class, p_setter);
	}
	MethodBind *mb_get = nullptr;
	if (p_getter != StringName()) {
		mb_get = get_method(p_class, p_getter);
	}

	type->property_list.push_back(p_pinfo);
	const StringName name = p_pinfo.name;
	type->property_map[name] = p_pinfo;

	PropertyAccessor psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg.setter_bind = mb_set;
	psg.getter_bind = mb_get;
	psg.type = p_pinfo.type;
	type->property_accessors.insert(name, psg);
}

/*************************************************************************/
/*  Queries                                                              */
/*************************************************************************/

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	if (p_validator == nullptr) {
		Locker::Lock lock(Locker::STATE_READ);
		for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
			for (const PropertyInfo &pi : type->property_list) {
				p_list->push_back(pi);
			}
			if (p_no_inheritance) {
				break;
			}
		}
		return;
	}

	// The validator may run script or extension code, which may register
	// classes: the entries are copied under the lock and validated after it.
	List<PropertyInfo> entries;
	get_property_list(p_class, &entries, p_no_inheritance);
	for (PropertyInfo &pi : entries) {
		p_validator->validate_property(pi);
		p_list->push_back(pi);
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	PropertyInfo info;
	{
		Locker::Lock lock(Locker::STATE_READ);
		const PropertyInfo *found = nullptr;
		for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
			found = type->property_map.getptr(p_property);
			if (found || p_no_inheritance) {
				break;
			}
		}
		if (found == nullptr) {
			return false;
		}
		info = *found;
	}
	// Validated after the lock is released, as for the property list.
	if (p_validator) {
		p_validator->validate_property(info);
	}
	if (r_info) {
		*r_info = info;
	}
	return true;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		if (type->property_accessors.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertyAccessor *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			return psg->setter;
		}
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *type = classes.getptr(p_class); type; type = type->parent_record) {
		const PropertyAccessor *psg = type->property_accessors.getptr(p_property);
		if (psg) {
			return psg->getter;
		}
	}
	return StringName();
}

/*************************************************************************/
/*  Access by name                                                       */
/*************************************************************************/

// What a property access needs once the lock is released: the binding found
// at registration, else the accessor's name (copied only then), and the index.
struct AccessorCall {
	MethodBind *bind = nullptr;
	StringName name; // Set only when there is no binding.
	int32_t index = -1;
	bool present = false; // The accessor names a method.

	void take(MethodBind *p_bind, const StringName &p_name, int32_t p_index) {
		index = p_index;
		present = p_name != StringName();
		bind = p_bind;
		if (present && bind == nullptr) {
			name = p_name;
		}
	}
};

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	AccessorCall setter;
	{
		Locker::Lock lock(Locker::STATE_READ);
		const PropertyAccessor *psg = nullptr;
		for (const ClassRecord *type = classes.getptr(p_object->get_class_name()); type && psg == nullptr; type = type->parent_record) {
			psg = type->property_accessors.getptr(p_property);
		}
		if (psg == nullptr) {
			return false;
		}
		setter.take(psg->setter_bind, psg->setter, psg->index);
	}
	// The setter runs without the lock.

	if (!setter.present) {
		if (r_valid) {
			*r_valid = false;
		}
		return true; // Read-only.
	}

	Callable::CallError ce;
	if (setter.index >= 0) {
		const Variant index = setter.index;
		const Variant *arg[2] = { &index, &p_value };
		if (setter.bind) {
			setter.bind->call(p_object, arg, 2, ce);
		} else {
			p_object->callp(setter.name, arg, 2, ce);
		}
	} else {
		const Variant *arg[1] = { &p_value };
		if (setter.bind) {
			setter.bind->call(p_object, arg, 1, ce);
		} else {
			p_object->callp(setter.name, arg, 1, ce);
		}
	}

	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	enum Answer {
		ANSWER_NONE,
		ANSWER_ACCESSOR,
		ANSWER_CONSTANT,
		ANSWER_METHOD,
		ANSWER_SIGNAL,
	};
	Answer answer = ANSWER_NONE;
	AccessorCall getter;
	int64_t constant = 0;
	{
		// Each record is searched completely before its parent.
		Locker::Lock lock(Locker::STATE_READ);
		for (const ClassRecord *type = classes.getptr(p_object->get_class_name()); type && answer == ANSWER_NONE; type = type->parent_record) {
			if (const PropertyAccessor *psg = type->property_accessors.getptr(p_property)) {
				// An indexed getter is called by name.
				getter.take(psg->index >= 0 ? nullptr : psg->getter_bind, psg->getter, psg->index);
				answer = ANSWER_ACCESSOR;
			} else if (const int64_t *c = type->constant_map.getptr(p_property)) {
				constant = *c;
				answer = ANSWER_CONSTANT;
			} else if (type->method_map.has(p_property)) {
				answer = ANSWER_METHOD;
			} else if (type->signal_map.has(p_property)) {
				answer = ANSWER_SIGNAL;
			}
		}
	}
	// The getter runs without the lock.

	switch (answer) {
		case ANSWER_ACCESSOR: {
			if (!getter.present) {
				return true; // Write-only: the value stays as it was.
			}
			Callable::CallError ce;
			if (getter.index >= 0) {
				const Variant index = getter.index;
				const Variant *arg[1] = { &index };
				const Variant ret = p_object->callp(getter.name, arg, 1, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			} else if (getter.bind) {
				r_value = getter.bind->call(p_object, nullptr, 0, ce);
			} else {
				const Variant ret = p_object->callp(getter.name, nullptr, 0, ce);
				r_value = ce.error == Callable::CallError::CALL_OK ? ret : Variant();
			}
			return true;
		}
		case ANSWER_CONSTANT:
			r_value = constant;
			return true;
		case ANSWER_METHOD:
			r_value = Callable(p_object, p_property);
			return true;
		case ANSWER_SIGNAL:
			r_value = Signal(p_object, p_property);
			return true;
		case ANSWER_NONE:
			break;
	}

	if (p_property == "free") {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

/*************************************************************************/
/*  Default values                                                       */
/*************************************************************************/

// The engine singleton registered under a class name, whose values are the
// class's defaults. The engine's singleton table is not available yet.
static Object *_get_class_singleton(const StringName &p_class) {
	return nullptr;
}

Mutex &ClassDB::_get_default_values_mutex() {
	static Mutex mutex;
	return mutex;
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	MutexLock lock(_get_default_values_mutex());
	HashMap<StringName, Variant> *table = default_values.getptr(p_class);
	if (table == nullptr) {
		table = &default_values.insert(p_class, HashMap<StringName, Variant>())->value;
	}
	(*table)[p_name] = p_default;
}

Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	bool filled;
	{
		MutexLock lock(_get_default_values_mutex());
		filled = default_values_filled.has(p_class);
		if (!filled && !default_values.has(p_class)) {
			default_values.insert(p_class, HashMap<StringName, Variant>());
		}
	}

	if (!filled) {
		// Read every storable or editable property of one instance (or of the
		// class's singleton), then merge what explicit defaults do not cover.
		Object *c = nullptr;
		bool cleanup_c = false;
		if (Object *singleton = _get_class_singleton(p_class)) {
			c = singleton;
		} else if (ClassDB::can_instantiate(p_class) && !ClassDB::is_virtual(p_class)) {
			c = ClassDB::instantiate(p_class);
			cleanup_c = true;
		}

		HashMap<StringName, Variant> read;
		if (c) {
			List<PropertyInfo> plist;
			c->get_property_list(&plist);
			for (const PropertyInfo &E : plist) {
				if (!(E.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name = E.name;
				if (!read.has(name)) {
					read.insert(name, c->get(name));
				}
			}
			if (cleanup_c) {
				memdelete(c);
			}
		}

		MutexLock lock(_get_default_values_mutex());
		HashMap<StringName, Variant> *table = default_values.getptr(p_class);
		if (table == nullptr) {
			table = &default_values.insert(p_class, HashMap<StringName, Variant>())->value;
		}
		for (const KeyValue<StringName, Variant> &E : read) {
			if (!table->has(E.key)) {
				table->insert(E.key, E.value);
			}
		}
		default_values_filled.insert(p_class);
	}

	MutexLock lock(_get_default_values_mutex());
	const HashMap<StringName, Variant> *table = default_values.getptr(p_class);
	const Variant *value = table ? table->getptr(p_property) : nullptr;
	if (value == nullptr) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

void ClassDB::cleanup_defaults() {
	MutexLock lock(_get_default_values_mutex());
	default_values.clear();
	default_values_filled.clear();
}
