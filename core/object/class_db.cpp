#include "core/object/class_db.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/script_language.h"
#include "core/os/rw_lock.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"

// Static tables, in the order they come to life.
ClassDB::APIType ClassDB::registration_api = API_CORE;
HashMap<StringName, ClassDB::ClassRecord> &ClassDB::classes = *memnew((HashMap<StringName, ClassDB::ClassRecord>));
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, StringName> ClassDB::class_aliases;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashSet<StringName> ClassDB::default_values_filled;
HashMap<StringName, ClassDB::NativeStructInfo> ClassDB::native_structs;
Array ClassDB::empty_array_default = Array::create_read_only();

/*************************************************************************/
/*  The lock                                                             */
/*************************************************************************/

static RWLock &_classdb_lock() {
	static RWLock lock;
	return lock;
}

// This thread's hold on the lock.
static thread_local uint8_t _classdb_thread_state = ClassDB::Locker::STATE_UNLOCKED;

uint8_t ClassDB::Locker::get_thread_state() {
	return _classdb_thread_state;
}

ClassDB::Locker::Lock::Lock(uint8_t p_mode) {
	if (p_mode == STATE_WRITE) {
		if (_classdb_thread_state == STATE_UNLOCKED) {
			state = STATE_WRITE;
			_classdb_thread_state = STATE_WRITE;
			_classdb_lock().write_lock();
		} else if (_classdb_thread_state == STATE_READ) {
			// The registry never asks for this: it runs no foreign code under a
			// read hold. Should a caller do it anyway, trade the read hold for
			// the write hold and give the read hold back afterwards rather than
			// stopping the program.
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", "Lock can't be upgraded from read to write.");
			state = STATE_UPGRADED;
			_classdb_lock().read_unlock();
			_classdb_lock().write_lock();
			_classdb_thread_state = STATE_WRITE;
		}
	} else if (p_mode == STATE_READ) {
		if (_classdb_thread_state == STATE_UNLOCKED) {
			state = STATE_READ;
			_classdb_thread_state = STATE_READ;
			_classdb_lock().read_lock();
		}
	}
}

void ClassDB::Locker::Lock::release() {
	switch (state) {
		case STATE_WRITE:
			_classdb_lock().write_unlock();
			_classdb_thread_state = STATE_UNLOCKED;
			break;
		case STATE_READ:
			_classdb_lock().read_unlock();
			_classdb_thread_state = STATE_UNLOCKED;
			break;
		case STATE_UPGRADED:
			_classdb_lock().write_unlock();
			_classdb_lock().read_lock();
			_classdb_thread_state = STATE_READ;
			break;
		default:
			break;
	}
	state = STATE_UNLOCKED;
}

ClassDB::Locker::Lock::~Lock() {
	release();
}

/*************************************************************************/
/*  Registration                                                         */
/*************************************************************************/

void Object::_add_class_to_classdb(const OVType &p_class, const OVType *p_inherits) {
	ClassDB::_add_class(p_class, p_inherits);
}

void Object::_get_property_list_from_classdb(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	ClassDB::get_property_list(p_class, p_list, p_no_inheritance, p_validator);
}

void ClassDB::_add_class(const OVType &p_class, const OVType *p_inherits) {
	Locker::Lock lock(Locker::STATE_WRITE);

	const StringName &name = p_class.get_name();
	ERR_FAIL_COND_MSG(classes.has(name), vformat("Class '%s' already exists.", String(name)));

	ClassRecord &ti = classes.insert(name, ClassRecord())->value;
	ti.name = name;
	ti.ovtype = &p_class;
	ti.inherits = p_inherits ? p_inherits->get_name() : StringName();
	ti.api = registration_api;

	if (ti.inherits != StringName()) {
		ERR_FAIL_COND(!classes.has(ti.inherits));
		ti.parent_record = classes.getptr(ti.inherits);
	} else {
		ti.parent_record = nullptr;
	}
}

void ClassDB::set_registration_api(APIType p_api) {
	registration_api = p_api;
}

uint32_t ClassDB::get_api_hash(APIType p_api) {
	return 0;
}

void ClassDB::add_class_alias(const StringName &p_old_name, const StringName &p_new_name) {
	Locker::Lock lock(Locker::STATE_WRITE);
	class_aliases[p_old_name] = p_new_name;
}

/*************************************************************************/
/*  Creation                                                             */
/*************************************************************************/

bool ClassDB::_can_instantiate(ClassRecord *p_class, bool p_exposed_only) {
	if (p_class == nullptr) {
		return false;
	}
	if (p_exposed_only && !p_class->exposed && !(p_class->ovextension && p_class->ovextension->instantiable_unexposed)) {
		return false;
	}
	if (p_class->disabled || p_class->creation_func == nullptr) {
		return false;
	}
	if (p_class->ovextension && p_class->ovextension->create_instance2 == nullptr && p_class->ovextension->create_instance == nullptr) {
		return false;
	}
	return true;
}

ClassDB::ClassRecord *ClassDB::_find_instantiable_record(const StringName &p_class) {
	ClassRecord *ti = classes.getptr(p_class);
	if (!_can_instantiate(ti)) {
		const StringName *alias = class_aliases.getptr(p_class);
		if (alias) {
			ti = classes.getptr(*alias);
		}
	}
	return ti;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only) {
	ClassRecord *ti;
	{
		Locker::Lock lock(Locker::STATE_READ);
		ti = _find_instantiable_record(p_class);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, vformat("Class '%s' is disabled.", String(p_class)));
		if (p_exposed_only && !(ti->ovextension && ti->ovextension->instantiable_unexposed)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, vformat("Class '%s' isn't exposed.", String(p_class)));
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, vformat("Class '%s' or its base class cannot be instantiated.", String(p_class)));
		// Released here, so that the class's construction may register classes and bind members.
	}

	if (ti->ovextension) {
		if (ti->ovextension->create_instance2) {
			return (Object *)ti->ovextension->create_instance2(ti->ovextension->class_userdata, p_notify_postinitialize);
		}
		if (ti->ovextension->create_instance) {
			return (Object *)ti->ovextension->create_instance(ti->ovextension->class_userdata);
		}
	}
	return ti->creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class);
}

Object *ClassDB::instantiate_real(const StringName &p_class) {
	return _instantiate_internal(p_class, true);
}

Object *ClassDB::instantiate_no_postinit(const StringName &p_class) {
	return _instantiate_internal(p_class, false, false);
}

// The script of a global script class, loaded for the instantiability
// queries. Resource loading is not available yet: nothing loads, and the
// queries answer false for such a class.
static Ref<Script> _load_global_class_script(const String &p_path) {
	return Ref<Script>();
}

enum GlobalClassQuery {
	GLOBAL_CLASS_CAN_INSTANTIATE,
	GLOBAL_CLASS_IS_ABSTRACT,
};

// Answers an instantiability query for a global script class; false when the
// name is no such class. Runs without the registry's lock held.
static bool _global_script_class_answer(const StringName &p_class, GlobalClassQuery p_query, bool &r_answer) {
	if (!ScriptServer::is_global_class(p_class)) {
		return false;
	}
	const Ref<Script> scr = _load_global_class_script(ScriptServer::get_global_class_path(p_class));
	if (p_query == GLOBAL_CLASS_CAN_INSTANTIATE) {
		r_answer = scr.is_valid() && scr->is_valid() && !scr->is_abstract();
	} else {
		r_answer = scr.is_valid() && scr->is_valid() && scr->is_abstract();
	}
	return true;
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti);
		}
	}
	bool answer = false;
	if (_global_script_class_answer(p_class, GLOBAL_CLASS_CAN_INSTANTIATE, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::is_abstract(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti) {
			if (ti->creation_func != nullptr) {
				return false;
			}
			return ti->ovextension == nullptr || (ti->ovextension->create_instance2 == nullptr && ti->ovextension->create_instance == nullptr);
		}
	}
	bool answer = false;
	if (_global_script_class_answer(p_class, GLOBAL_CLASS_IS_ABSTRACT, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

bool ClassDB::is_virtual(const StringName &p_class) {
	{
		Locker::Lock lock(Locker::STATE_READ);
		ClassRecord *ti = classes.getptr(p_class);
		if (ti) {
			return _can_instantiate(ti) && ti->is_virtual;
		}
	}
	bool answer = false;
	if (_global_script_class_answer(p_class, GLOBAL_CLASS_IS_ABSTRACT, answer)) {
		return answer;
	}
	ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", String(p_class)));
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ClassRecord *ti;
	{
		Locker::Lock lock(Locker::STATE_READ);
		ti = _find_instantiable_record(p_class);
		ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", String(p_class)));
		ERR_FAIL_COND_MSG(ti->disabled, vformat("Class '%s' is disabled.", String(p_class)));
		ERR_FAIL_NULL_MSG(ti->ovextension, vformat("Class '%s' has no native extension.", String(p_class)));
	}

	if (p_object->_extension) {
		p_object->_extension->live_objects.fetch_sub(1, std::memory_order_relaxed);
	}
	ti->ovextension->live_objects.fetch_add(1, std::memory_order_relaxed);
	p_object->_extension = ti->ovextension;
	p_object->_extension_instance = p_instance;
	p_object->_ovtype_ptr = p_object->_extension->ovtype ? p_object->_extension->ovtype : &p_object->get_type_record();
}

/*************************************************************************/
/*  Queries                                                              */
/*************************************************************************/

bool ClassDB::class_exists(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	return classes.has(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const ClassRecord *c = classes.getptr(p_class); c; c = c->parent_record) {
		if (c->name == p_inherits) {
			return true;
		}
	}
	return false;
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), vformat("Cannot get class '%s'.", String(p_class)));
	return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	return _get_parent_class(p_class);
}

StringName ClassDB::get_parent_class_or_empty(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	return ti ? ti->inherits : StringName();
}

bool ClassDB::get_class_and_ancestors(const StringName &p_class, Vector<StringName> &r_result) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	if (ti == nullptr) {
		return false;
	}
	for (; ti; ti = ti->parent_record) {
		r_result.push_back(ti->name);
	}
	return true;
}

namespace {
// Alphabetical by code point, a prefix before its extensions.
struct StringNameAlphabetical {
	_FORCE_INLINE_ bool operator()(const StringName &p_a, const StringName &p_b) const {
		return String(p_a) < String(p_b);
	}
};
} // namespace

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Locker::Lock lock(Locker::STATE_READ);
	const uint32_t first = p_classes.size();
	p_classes.reserve(first + classes.size());
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		p_classes.push_back(E.key);
	}
	if (p_classes.size() - first > 1) {
		SortArray<StringName, StringNameAlphabetical> sorter;
		sorter.sort(p_classes.ptr() + first, p_classes.size() - first);
	}
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Locker::Lock lock(Locker::STATE_READ);
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		if (E.key != p_class && is_parent_class(E.key, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, vformat("Cannot get class '%s'.", String(p_class)));
	return ti->api;
}

const OVType *ClassDB::get_ovtype(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	const ClassRecord *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->ovtype;
}

StringName ClassDB::resolve_class_alias(const StringName &p_class) {
	Locker::Lock lock(Locker::STATE_READ);
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *alias = class_aliases.getptr(p_class);
	return alias ? *alias : p_class;
}

bool ClassDB::is_empty_array_default(const Array &p_array) {
	return empty_array_default.is_same_instance(p_array);
}
