#include "core/object/object.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/class_db_binding.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

/*************************************************************************/
/*  Links to the layers built on the object core                         */
/*************************************************************************/

// Native extension classes and the class registry are built on top of this
// file; these are the only places here that reach them.

static void _script_instance_notification(ScriptInstance *p_instance, int p_notification, bool p_reversed) {
	p_instance->notification(p_notification, p_reversed);
}
static bool _script_instance_to_string(ScriptInstance *p_instance, String &r_text) {
	bool valid = false;
	r_text = p_instance->to_string(&valid);
	return valid;
}
static void _script_instance_free(ScriptInstance *p_instance) {
	memdelete(p_instance);
}

// The older notification form, without the reversed flag, is used only when
// the class has no newer one.
static void _extension_notification(OVExtensionClass *p_extension, void *p_instance, int p_notification, bool p_reversed) {
	if (p_extension->notification2) {
		p_extension->notification2(p_instance, p_notification, p_reversed);
	} else if (p_extension->notification) {
		p_extension->notification(p_instance, p_notification);
	}
}
static bool _extension_to_string(OVExtensionClass *p_extension, void *p_instance, String &r_text) {
	if (p_extension->to_string == nullptr) {
		return false;
	}
	OVExtensionBool valid = 0;
	String text;
	p_extension->to_string(p_instance, &valid, &text);
	if (!valid) {
		return false;
	}
	r_text = text;
	return true;
}
static void _extension_free_instance(OVExtensionClass *p_extension, void *p_instance) {
	if (p_extension->free_instance) {
		p_extension->free_instance(p_extension->class_userdata, p_instance);
	}
	p_extension->live_objects.fetch_sub(1, std::memory_order_relaxed);
}

// Records of the type-record cells to release when the class registry is
// cleaned up (ClassDB::cleanup empties it).
LocalVector<OVType **> &_ovtype_autorelease_pool() {
	static LocalVector<OVType **> pool;
	return pool;
}

void Object::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class"), &Object::get_class);
	ClassDB::bind_method(D_METHOD("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(D_METHOD("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(D_METHOD("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(D_METHOD("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(D_METHOD("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(D_METHOD("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(D_METHOD("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(D_METHOD("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(D_METHOD("notification", "what", "reversed"), &Object::notification, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("to_string"), &Object::to_string);
	ClassDB::bind_method(D_METHOD("get_instance_id"), &Object::_get_instance_id_bind);

	ClassDB::bind_method(D_METHOD("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(D_METHOD("get_script"), &Object::get_script);

	ClassDB::bind_method(D_METHOD("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(D_METHOD("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(D_METHOD("get_meta", "name", "default"), &Object::_get_meta_bind, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(D_METHOD("get_meta_list"), &Object::_get_meta_list_bind);

	ClassDB::bind_method(D_METHOD("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, DEFVAL(Array()));
	ClassDB::bind_method(D_METHOD("has_user_signal", "signal"), &Object::_has_user_signal);
	ClassDB::bind_method(D_METHOD("remove_user_signal", "signal"), &Object::_remove_user_signal);

	{
		MethodInfo mi;
		mi.name = "emit_signal";
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "signal"));
		ClassDB::bind_vararg_method("emit_signal", &Object::_emit_signal, mi, Vector<Variant>(), false);
	}
	{
		MethodInfo mi;
		mi.name = "call";
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method("call", &Object::_call_bind, mi);
	}
	{
		MethodInfo mi;
		mi.name = "call_deferred";
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method("call_deferred", &Object::_call_deferred_bind, mi);
	}

	ClassDB::bind_method(D_METHOD("set_deferred", "property", "value"), &Object::set_deferred);
	ClassDB::bind_method(D_METHOD("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(D_METHOD("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(D_METHOD("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);
	ClassDB::bind_method(D_METHOD("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(D_METHOD("get_signal_list"), &Object::_get_signal_list);
	ClassDB::bind_method(D_METHOD("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list);
	ClassDB::bind_method(D_METHOD("get_incoming_connections"), &Object::_get_incoming_connections);

	ClassDB::bind_method(D_METHOD("connect", "signal", "callable", "flags"), &Object::connect, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(D_METHOD("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(D_METHOD("has_connections", "signal"), &Object::has_connections);

	ClassDB::bind_method(D_METHOD("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(D_METHOD("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(D_METHOD("notify_property_list_changed"), &Object::notify_property_list_changed);

	ClassDB::bind_method(D_METHOD("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(D_METHOD("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(D_METHOD("tr", "message", "context"), &Object::_tr_bind, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("tr_n", "message", "plural_message", "n", "context"), &Object::_tr_n_bind, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_translation_domain"), &Object::_get_translation_domain_bind);
	ClassDB::bind_method(D_METHOD("set_translation_domain", "domain"), &Object::_set_translation_domain_bind);

	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("cancel_free"), &Object::cancel_free);

	// Deleting the object by name: listed, neither bound nor virtual.
	ClassDB::add_virtual_method("Object", MethodInfo("free"), false);

	ADD_SIGNAL(MethodInfo("script_changed"));
	ADD_SIGNAL(MethodInfo("property_list_changed"));

	// What scripts may override.
	ClassDB::add_virtual_method("Object", MethodInfo("_init"), true, Vector<String>(), true);
	ClassDB::add_virtual_method("Object", MethodInfo(Variant::STRING, "_to_string"), true, Vector<String>(), true);
	{
		MethodInfo mi("_notification", PropertyInfo(Variant::INT, "what"));
		mi.arguments_metadata.push_back(METADATA_INT_IS_INT32);
		ClassDB::add_virtual_method("Object", mi, true, Vector<String>(), true);
	}
	{
		MethodInfo mi("_set", PropertyInfo(Variant::STRING_NAME, "property"), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
		mi.return_val.type = Variant::BOOL;
		ClassDB::add_virtual_method("Object", mi, true, Vector<String>(), true);
	}

	BIND_CONSTANT(NOTIFICATION_POSTINITIALIZE);
	BIND_CONSTANT(NOTIFICATION_PREDELETE);
	BIND_CONSTANT(NOTIFICATION_EXTENSION_RELOADED);

	BIND_ENUM_CONSTANT(CONNECT_DEFERRED);
	BIND_ENUM_CONSTANT(CONNECT_PERSIST);
	BIND_ENUM_CONSTANT(CONNECT_ONE_SHOT);
	BIND_ENUM_CONSTANT(CONNECT_REFERENCE_COUNTED);
	BIND_ENUM_CONSTANT(CONNECT_APPEND_SOURCE_OBJECT);
}

void Object::_get_class_property_list(const OVType &p_type, List<PropertyInfo> *p_list) const {
	const String class_name = p_type.get_name();
	p_list->push_back(PropertyInfo(Variant::NIL, class_name, PROPERTY_HINT_NONE, class_name, PROPERTY_USAGE_CATEGORY));
	_get_property_list_from_classdb(p_type.get_name(), p_list, true, this);
}

/*************************************************************************/
/*  Type records                                                         */
/*************************************************************************/

OVType::OVType(const OVType *p_super_type, const StringName &p_name) :
		super_type(p_super_type), name(p_name) {
	name_hierarchy.push_back(name);
	if (super_type) {
		name_hierarchy.append_array(super_type->name_hierarchy);
	}
}

static BinaryMutex &_ovtype_mutex() {
	static BinaryMutex mutex;
	return mutex;
}

OVType *Object::init_ovtype_static(OVType **p_cell, const char *p_name, const OVType *p_super_type) {
	MutexLock lock(_ovtype_mutex());
	std::atomic_ref<OVType *> cell(*p_cell);
	OVType *type = cell.load(std::memory_order_relaxed);
	if (type) {
		return type; // Another thread made it first.
	}
	type = memnew(OVType(p_super_type, StringName(p_name)));
	cell.store(type, std::memory_order_release);
	_ovtype_autorelease_pool().push_back(p_cell);
	return type;
}

const OVType &Object::get_ovtype_static() {
	static OVType *_class_static = nullptr;
	OVType *type = std::atomic_ref<OVType *>(_class_static).load(std::memory_order_acquire);
	if (type == nullptr) [[unlikely]] {
		type = init_ovtype_static(&_class_static, "Object", nullptr);
	}
	return *type;
}

Mutex &Object::_get_class_initialization_mutex() {
	static Mutex mutex;
	return mutex;
}

void Object::initialize_class() {
	static std::atomic<bool> initialized = false;
	if (initialized.load(std::memory_order_acquire)) [[likely]] {
		return;
	}
	MutexLock lock(_get_class_initialization_mutex());
	if (initialized.load(std::memory_order_relaxed)) {
		return;
	}
	_add_class_to_classdb(get_ovtype_static(), nullptr);
	_bind_methods();
	_bind_compatibility_methods();
	initialized.store(true, std::memory_order_release);
}

/*************************************************************************/
/*  Construction and destruction                                         */
/*************************************************************************/

void Object::_construct_object(bool p_reference_counted) {
	_flags = FLAG_CAN_TRANSLATE;
	if (p_reference_counted) {
		_flags |= KNOWN_BASE_REF_COUNTED;
	}
	_instance_id = ObjectDB::add_instance(this);
}

Object::Object() {
	_construct_object(false);
}

Object::Object(bool p_reference_counted) {
	_construct_object(p_reference_counted);
}

Object::~Object() {
	if (_is_emitting()) {
		ERR_PRINT(vformat("Object '%s' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.", to_string()));
	}
	_clear_connections();

	ObjectDB::remove_instance(this);
	_flags |= FLAG_DELETE_ALLOWED;

	if (_instance_bindings != nullptr) {
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings);
		_instance_bindings = nullptr;
		_instance_binding_count = 0;
	}

	if (_signal_mutex) {
		memdelete(_signal_mutex);
		_signal_mutex = nullptr;
	}
}

void Object::_initialize() {
	_ovtype_ptr = &get_type_record();
	_initialize_class_chain();
}

void Object::_postinitialize() {
	if (uses_signal_mutex()) {
		_signal_mutex = memnew(Mutex);
	}
	notification(NOTIFICATION_POSTINITIALIZE);
}

bool Object::_predelete() {
	_flags |= FLAG_DELETE_ALLOWED;
	notification(NOTIFICATION_PREDELETE, true);
	if ((_flags & FLAG_DELETE_ALLOWED) == 0) {
		return false; // A handler called cancel_free().
	}

	_ovtype_ptr = nullptr; // Class-name queries during destruction ask the virtual again.
	notification(NOTIFICATION_PREDELETE_RELEASE, true);

	if (_script_instance) {
		_script_instance_free(_script_instance);
		_script_instance = nullptr;
	}
	if (_extension) {
		_extension_free_instance(_extension, _extension_instance);
		_extension = nullptr;
		_extension_instance = nullptr;
	}
	return (_flags & FLAG_DELETE_ALLOWED) != 0;
}

void postinitialize_handler(Object *p_object) {
	p_object->_initialize();
	p_object->_postinitialize();
}

bool predelete_handler(Object *p_object) {
	return p_object->_predelete();
}

/*************************************************************************/
/*  Type queries, notifications, text                                    */
/*************************************************************************/

bool Object::is_class(const String &p_class) const {
	const OVType &type = _ovtype_ptr ? *_ovtype_ptr : get_type_record();
	for (const StringName &name : type.get_name_hierarchy()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

String Object::get_saved_class_name() const {
	return get_class();
}

void Object::notification(int p_notification, bool p_reversed) {
	if (p_reversed) {
		if (_script_instance) {
			_script_instance_notification(_script_instance, p_notification, true);
		}
		if (_extension) {
			_extension_notification(_extension, _extension_instance, p_notification, true);
		}
		_notification_backward_chain(p_notification);
	} else {
		// A class's own handler may free the object (a node freeing itself on
		// ready); nothing of it is read after the chain unless it still lives.
		if (_extension == nullptr && _script_instance == nullptr) {
			_notification_forward_chain(p_notification);
			return;
		}
		const ObjectID id = _instance_id;
		_notification_forward_chain(p_notification);
		if (ObjectDB::get_instance(id) != this) {
			return;
		}
		if (_extension) {
			_extension_notification(_extension, _extension_instance, p_notification, false);
		}
		if (_script_instance) {
			_script_instance_notification(_script_instance, p_notification, false);
		}
	}
}

String Object::_class_to_string() const {
	return "<" + get_class() + "#" + String::num_int64((int64_t)_instance_id) + ">";
}

String Object::to_string() {
	String text;
	if (_script_instance && _script_instance_to_string(_script_instance, text)) {
		return text;
	}
	if (_extension && _extension_to_string(_extension, _extension_instance, text)) {
		return text;
	}
	return _class_to_string();
}

void Object::set_block_signals(bool p_block) {
	if (p_block) {
		_flags |= FLAG_SIGNALS_BLOCKED;
	} else {
		_flags &= ~FLAG_SIGNALS_BLOCKED;
	}
}

void Object::set_message_translation(bool p_enable) {
	if (p_enable) {
		_flags |= FLAG_CAN_TRANSLATE;
	} else {
		_flags &= ~FLAG_CAN_TRANSLATE;
	}
}

StringName Object::get_translation_domain() const {
	return _translation_domain;
}

void Object::set_translation_domain(const StringName &p_domain) {
	_translation_domain = p_domain;
}

/*************************************************************************/
/*  Instance bindings                                                    */
/*************************************************************************/

void *Object::get_instance_binding(void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return _instance_bindings[i].binding;
		}
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}

	// Capacities are powers of two; the table grows when it is full.
	const uint32_t capacity = next_power_of_2(_instance_binding_count);
	if (capacity == _instance_binding_count) {
		const uint32_t new_capacity = capacity == 0 ? 1 : capacity * 2;
		InstanceBinding *bindings = (InstanceBinding *)Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * new_capacity);
		ERR_FAIL_NULL_V(bindings, nullptr);
		_instance_bindings = bindings;
	}

	InstanceBinding &entry = _instance_bindings[_instance_binding_count];
	entry.token = p_token;
	entry.free_callback = p_callbacks->free_callback;
	entry.reference_callback = p_callbacks->reference_callback;
	entry.binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;
	_instance_binding_count++;
	return entry.binding;
}

void Object::set_instance_binding(void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = (InstanceBinding *)Memory::alloc_static(sizeof(InstanceBinding));
		ERR_FAIL_NULL(_instance_bindings);
		_instance_binding_count = 1;
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_callback) {
			_instance_bindings[i].free_callback(p_token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i; j + 1 < _instance_binding_count; j++) {
			_instance_bindings[j] = _instance_bindings[j + 1];
		}
		_instance_bindings[_instance_binding_count - 1] = InstanceBinding();
		_instance_binding_count--;
		return;
	}
}

bool Object::_instance_binding_reference(bool p_reference) {
	if (_instance_binding_count.load(std::memory_order_relaxed) == 0) {
		return true; // Nothing to tell: most objects never get a binding.
	}
	bool can_die = true;
	MutexLock lock(_instance_binding_mutex);
	// The count is read again after each callback.
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		const InstanceBinding &entry = _instance_bindings[i];
		if (entry.reference_callback && !entry.reference_callback(entry.token, entry.binding, p_reference)) {
			can_die = false;
		}
	}
	return can_die;
}
