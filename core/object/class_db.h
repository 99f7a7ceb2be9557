#pragma once

// The class registry: every engine class, every class of a native extension
// and every lookup by class name goes through these process-wide tables. Each
// class has one record holding its bound methods, properties, integer
// constants, enumerations, signals and the hashes of its overridable virtual
// methods, linked to its parent's record.
//
// All tables share one reader-writer lock. Registrations write, queries read;
// a thread that holds the lock re-enters freely. The registry never runs
// foreign code (creation functions, validators, setters, script loading)
// while it holds the lock in read mode, so a thread never needs to turn a read
// hold into a write hold.

#include "core/object/object.h"
#include "core/object/type_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class Array;
class MethodBind;
struct OVExtensionClass;
struct OVExtensionClassVirtualMethodInfo;

// A method definition is its name alone: argument names are not recorded.
#define D_METHOD(m_name, ...) m_name
#define DEFVAL(m_defval) (m_defval)

class ClassDB {
public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	// How to set and get one property registered with add_property.
	struct PropertyAccessor {
		int32_t index = -1; // Passed before the value; -1 for none.
		StringName setter;
		StringName getter;
		MethodBind *setter_bind = nullptr; // Found when the property was registered.
		MethodBind *getter_bind = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct EnumRecord {
		List<StringName> constants; // In the order they were bound.
		bool is_bitfield = false;
	};

	struct ClassRecord {
		APIType api = API_NONE;
		ClassRecord *parent_record = nullptr;
		void *class_ptr = nullptr;
		const OVType *ovtype = nullptr;
		OVExtensionClass *ovextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
		AHashMap<StringName, int64_t> constant_map;
		HashMap<StringName, EnumRecord> enum_map;
		AHashMap<StringName, MethodInfo> signal_map;
		List<PropertyInfo> property_list; // Properties and group, subgroup and array markers.
		HashMap<StringName, PropertyInfo> property_map;
		AHashMap<StringName, PropertyAccessor> property_accessors;
		HashMap<StringName, Vector<uint32_t>> compat_virtual_hashes;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		Object *(*creation_func)(bool p_notify_postinitialize) = nullptr;
	};

	struct NativeStructInfo {
		String code; // Members in C syntax, separated by semicolons.
		uint64_t size = 0;
	};

	// Guards every table of the registry. A guard takes the lock only when its
	// thread holds nothing yet, and releases only what it took.
	class Locker {
	public:
		enum State : uint8_t {
			STATE_UNLOCKED = 0,
			STATE_READ = 1,
			STATE_WRITE = 2,
			// Internal: a write hold taken over this thread's read hold.
			STATE_UPGRADED = 3,
		};

		class Lock {
			uint8_t state = STATE_UNLOCKED;

		public:
			explicit Lock(uint8_t p_mode);
			~Lock();
			// Releases early what this guard took (nothing when the thread already held the lock).
			void release();

			Lock(const Lock &) = delete;
			Lock &operator=(const Lock &) = delete;
		};

		// This thread's hold: STATE_UNLOCKED, STATE_READ or STATE_WRITE.
		static uint8_t get_thread_state();
	};

	/* the tables */

	// Never destroyed: a process that ends without the teardown (a fatal stop,
	// a forked child) keeps its records and bindings reachable to the end.
	static HashMap<StringName, ClassRecord> &classes;
	static HashMap<StringName, StringName> resource_base_extensions;
	static HashMap<StringName, StringName> class_aliases;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashSet<StringName> default_values_filled;
	static HashMap<StringName, NativeStructInfo> native_structs;
	// The default value of array-typed arguments of bound methods: one read-only empty array.
	static Array empty_array_default;
	static APIType registration_api;

private:
	// The instantiability test shared by creation and the queries.
	static bool _can_instantiate(ClassRecord *p_class, bool p_exposed_only = true);
	// The record to create from for a name: the class's, else the one its alias names.
	static ClassRecord *_find_instantiable_record(const StringName &p_class);

	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	static void _bind_compatibility(ClassRecord *p_class, MethodBind *p_method);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);

	// Guards default_values and default_values_filled; never held while an
	// instance is created or read.
	static Mutex &_get_default_values_mutex();

public:
	/* registration */

	static void _add_class(const OVType &p_class, const OVType *p_inherits);

	// Makes a T: its block from the memory layer (no size header; the memory
	// layer reports a failed allocation, and the creator then answers null),
	// its default construction, its initialisation and, when asked, its
	// post-initialisation.
	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		void *memory = Memory::alloc_static_nopad(sizeof(T));
		if (memory == nullptr) [[unlikely]] {
			return nullptr;
		}
		Object *object = new (memory) T;
		object->_initialize();
		if (p_notify_postinitialize) {
			object->_postinitialize();
		}
		return object;
	}

	// Classes registered with register_custom_instance_class install their
	// creation hook in `static T *(*_create_func)(bool p_notify_postinitialize)`.
	template <typename T>
	static Object *_create_ptr_func(bool p_notify_postinitialize) {
		if (T::_create_func == nullptr) {
			return nullptr;
		}
		return T::_create_func(p_notify_postinitialize);
	}

	// Runs a class's own registration hook, inherited from the nearest
	// ancestor that declares one: every resource class maps the base
	// extension of its nearest declaring ancestor here (Resource: "res");
	// other classes have none.
	template <typename T>
	static void _run_custom_registration() {
		if constexpr (requires { T::_register_custom_data_to_classdb(); }) {
			T::_register_custom_data_to_classdb();
		}
	}

	// The registration templates initialise the class (which adds it and its
	// ancestors and binds its members) before they take the lock: class
	// initialisation holds its own mutex and takes the registry's lock inside
	// it, never the other way round. The record is then written and the hook
	// run under one write hold, so readers see the record complete with its
	// extension.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		T::initialize_class();
		Locker::Lock lock(Locker::STATE_WRITE);
		ClassRecord *t = classes.getptr(T::get_class_static());
		ERR_FAIL_NULL(t);
		t->creation_func = &creator<T>;
		t->exposed = true;
		t->is_virtual = p_virtual;
		t->class_ptr = T::get_class_ptr_static();
		t->api = registration_api;
		_run_custom_registration<T>();
	}

	template <typename T>
	static void register_virtual_class() {
		register_class<T>(true);
	}

	template <typename T>
	static void register_abstract_class() {
		T::initialize_class();
		Locker::Lock lock(Locker::STATE_WRITE);
		ClassRecord *t = classes.getptr(T::get_class_static());
		ERR_FAIL_NULL(t);
		t->exposed = true;
		t->class_ptr = T::get_class_ptr_static();
		t->api = registration_api;
	}

	template <typename T>
	static void register_custom_instance_class() {
		T::initialize_class();
		Locker::Lock lock(Locker::STATE_WRITE);
		ClassRecord *t = classes.getptr(T::get_class_static());
		ERR_FAIL_NULL(t);
		t->creation_func = &_create_ptr_func<T>;
		t->exposed = true;
		t->class_ptr = T::get_class_ptr_static();
		t->api = registration_api;
		_run_custom_registration<T>();
	}

	static void set_registration_api(APIType p_api);
	static uint32_t get_api_hash(APIType p_api);
	static void add_class_alias(const StringName &p_old_name, const StringName &p_new_name);

	/* creation */

	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_real(const StringName &p_class);
	static Object *instantiate_no_postinit(const StringName &p_class);
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class = false, bool p_notify_postinitialize = true, bool p_exposed_only = true);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);

	/* queries */

	static bool class_exists(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName _get_parent_class(const StringName &p_class);
	static StringName get_parent_class_or_empty(const StringName &p_class);
	static bool get_class_and_ancestors(const StringName &p_class, Vector<StringName> &r_result);
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static APIType get_api_type(const StringName &p_class);
	static const OVType *get_ovtype(const StringName &p_class);
	static StringName resolve_class_alias(const StringName &p_class);
	static bool is_empty_array_default(const Array &p_array);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);

	/* methods */

	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_method_name, const Variant **p_defs, int p_defcount);
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);

	// The binding entry points of registration code, defined in
	// class_db_binding.h, which binding code includes. Default values cover the
	// last arguments: bind_method(D_METHOD("connect", ...), &Object::connect, DEFVAL(0)).
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_method_name, M p_method, VarArgs... p_args);
	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_method_name, M p_method, VarArgs... p_args);
	// An older signature kept for callers built against it; found by its hash only.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_method_name, M p_method, VarArgs... p_args);
	// A method that takes (argument array, count, call error) and checks its
	// arguments itself; p_info describes it. The hint flags stay at their initial 1.
	template <typename M>
	static MethodBind *bind_vararg_method(const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static MethodInfo info_from_bind(MethodBind *p_method);

	/* properties */

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_depth = 0);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);

	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();

	/* constants, enumerations, signals */

	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);

	/* virtual methods, extension classes, resource extensions, native structures */

	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static void add_extension_class_virtual_method(const StringName &p_class, const OVExtensionClassVirtualMethodInfo *p_method_info);

	static void register_extension_class(OVExtensionClass *p_extension);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);

	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// Destroys every binding, empties the tables and releases the type records.
	static void cleanup();
};

/* registration helpers for a class's _bind_methods */

// The class part of an enumeration's qualified name, for the enumeration
// macros below; defined with the method binders.
StringName _bind_enum_class_name(const char *p_qualified_name);

#define BIND_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, m_constant)

#define BIND_ENUM_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), _bind_enum_class_name(EnumTypeName<decltype(m_constant)>::qualified_name), #m_constant, m_constant)

#define BIND_BITFIELD_FLAG(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), _bind_enum_class_name(EnumTypeName<decltype(m_constant)>::qualified_name), #m_constant, m_constant, true)

#define ADD_SIGNAL(m_signal) ::ClassDB::add_signal(get_class_static(), m_signal)
#define ADD_PROPERTY(m_property, m_setter, m_getter) ::ClassDB::add_property(get_class_static(), m_property, m_setter, m_getter)
#define ADD_PROPERTYI(m_property, m_setter, m_getter, m_index) ::ClassDB::add_property(get_class_static(), m_property, m_setter, m_getter, m_index)
#define ADD_PROPERTY_DEFAULT(m_property, m_default) ::ClassDB::set_property_default_value(get_class_static(), m_property, m_default)
#define ADD_GROUP(m_name, m_prefix) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix)
#define ADD_GROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_group(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_SUBGROUP(m_name, m_prefix) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix)
#define ADD_SUBGROUP_INDENT(m_name, m_prefix, m_depth) ::ClassDB::add_property_subgroup(get_class_static(), m_name, m_prefix, m_depth)
#define ADD_ARRAY_COUNT(m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix) \
	::ClassDB::add_property_array_count(get_class_static(), m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix)
#define ADD_ARRAY_COUNT_WITH_USAGE_FLAGS(m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix, m_property_usage_flags) \
	::ClassDB::add_property_array_count(get_class_static(), m_label, m_count_property, m_count_property_setter, m_count_property_getter, m_prefix, m_property_usage_flags)
#define ADD_ARRAY(m_array_path, m_prefix) ::ClassDB::add_property_array(get_class_static(), m_array_path, m_prefix)
