#pragma once

// The base of every engine object: its identity in the object registry, its
// type record, its life cycle (construction, post-initialisation,
// pre-deletion, destruction), its instance bindings, and the class chain
// through which the hooks of every class in its hierarchy are reached.
//
// Every engine class is declared with OVCLASS (below). Script instances and
// extension classes are only declared here.

// The instance-binding callbacks are records of the native interface.
#include "core/extension/ovextension_interface.h"
#include "core/object/method_info.h"
#include "core/object/object_id.h"
#include "core/object/type_info.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>

class Array;
class Dictionary;
class ScriptInstance;
template <typename T>
class TypedArray;
class ClassDB;
class SceneTree;
struct OVExtensionClass;

class Object;

// The classes that carry a bit of the known-base mask.
class RefCounted;
class Node;
class Resource;
class Script;
class CanvasItem;
class Control;
class Node2D;
class CollisionObject2D;
class Area2D;
class Node3D;
class VisualInstance3D;
class GeometryInstance3D;
class CollisionObject3D;
class PhysicsBody3D;
class MeshInstance3D;

/*************************************************************************/
/*  Type records                                                         */
/*************************************************************************/

// The static type record of one class: its name, its parent's record and its
// name hierarchy (its own name first, "Object" last). One per class, created
// on first use and never changed.
class OVType {
	const OVType *super_type = nullptr;
	StringName name;
	Vector<StringName> name_hierarchy;

public:
	_FORCE_INLINE_ const OVType *get_super_type() const { return super_type; }
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	_FORCE_INLINE_ const Vector<StringName> &get_name_hierarchy() const { return name_hierarchy; }

	OVType(const OVType *p_super_type, const StringName &p_name);
	OVType(const OVType &) = delete;
	OVType &operator=(const OVType &) = delete;
};

/*************************************************************************/
/*  Known-base mask                                                      */
/*************************************************************************/

// The known-base bit of a class (0 for classes without one). The constructor
// of each of these classes sets its bit, so casts to them test one bit.
template <typename T>
inline constexpr uint32_t ov_known_base_bit = 0;
template <>
inline constexpr uint32_t ov_known_base_bit<RefCounted> = 0x0001;
template <>
inline constexpr uint32_t ov_known_base_bit<Node> = 0x0002;
template <>
inline constexpr uint32_t ov_known_base_bit<Resource> = 0x0004;
template <>
inline constexpr uint32_t ov_known_base_bit<Script> = 0x0008;
template <>
inline constexpr uint32_t ov_known_base_bit<CanvasItem> = 0x0010;
template <>
inline constexpr uint32_t ov_known_base_bit<Control> = 0x0020;
template <>
inline constexpr uint32_t ov_known_base_bit<Node2D> = 0x0040;
template <>
inline constexpr uint32_t ov_known_base_bit<CollisionObject2D> = 0x0080;
template <>
inline constexpr uint32_t ov_known_base_bit<Area2D> = 0x0100;
template <>
inline constexpr uint32_t ov_known_base_bit<Node3D> = 0x0200;
template <>
inline constexpr uint32_t ov_known_base_bit<VisualInstance3D> = 0x0400;
template <>
inline constexpr uint32_t ov_known_base_bit<GeometryInstance3D> = 0x0800;
template <>
inline constexpr uint32_t ov_known_base_bit<CollisionObject3D> = 0x1000;
template <>
inline constexpr uint32_t ov_known_base_bit<PhysicsBody3D> = 0x2000;
template <>
inline constexpr uint32_t ov_known_base_bit<MeshInstance3D> = 0x4000;

/*************************************************************************/
/*  The class declaration                                                */
/*************************************************************************/

// Declares an engine class `m_class` deriving from `m_inherits`. Put it first
// in the class body; it leaves the access at private.
//
// It gives the class its static type record (`get_ovtype_static`), name
// (`get_class_static`) and identity marker (`get_class_ptr_static`), its
// one-time registration (`initialize_class`), and the overrides of Object's
// class-chain operations. The class may declare any of these hooks, which the
// chains then reach (all protected or public, never private, so that derived
// classes can see whether they declare their own):
//
//   static void _bind_methods();
//   static void _bind_compatibility_methods();
//   bool _set(const StringName &p_name, const Variant &p_value);
//   bool _get(const StringName &p_name, Variant &r_ret) const;
//   void _get_property_list(List<PropertyInfo> *p_list) const;
//   void _validate_property(PropertyInfo &p_property) const;
//   bool _property_can_revert(const StringName &p_name) const;
//   bool _property_get_revert(const StringName &p_name, Variant &r_property) const;
//   void _notification(int p_what);
//
// A hook is the class's own when its member pointer type names the class; an
// inherited one names the ancestor that declares it. Set, validation, the
// property list and forward notifications run the parent's part first; get,
// the revert queries and backward notifications run the class's own first.
// Set, get and the revert queries stop at the first handler that answers.
// Initialisation also records whether callp is still Object's own, so that
// signal emission may answer has_method and callp with one registry lookup.
#define OVCLASS(m_class, m_inherits)                                                                                     \
private:                                                                                                                 \
	friend class ::ClassDB;                                                                                              \
                                                                                                                         \
public:                                                                                                                  \
	typedef m_class self_type;                                                                                           \
	typedef m_inherits super_type;                                                                                       \
                                                                                                                         \
	static const OVType &get_ovtype_static() {                                                                           \
		static OVType *_class_static = nullptr;                                                                          \
		OVType *type = std::atomic_ref<OVType *>(_class_static).load(std::memory_order_acquire);                         \
		if (type == nullptr) [[unlikely]] {                                                                              \
			type = Object::init_ovtype_static(&_class_static, #m_class, &m_inherits::get_ovtype_static());               \
		}                                                                                                                \
		return *type;                                                                                                    \
	}                                                                                                                    \
	static const StringName &get_class_static() { return get_ovtype_static().get_name(); }                               \
	static void *get_class_ptr_static() {                                                                                \
		static int ptr;                                                                                                  \
		return &ptr;                                                                                                     \
	}                                                                                                                    \
	static void initialize_class() {                                                                                     \
		static std::atomic<bool> initialized = false;                                                                    \
		if (initialized.load(std::memory_order_acquire)) [[likely]] {                                                    \
			return;                                                                                                      \
		}                                                                                                                \
		MutexLock lock(Object::_get_class_initialization_mutex());                                                       \
		if (initialized.load(std::memory_order_relaxed)) {                                                               \
			return;                                                                                                      \
		}                                                                                                                \
		m_inherits::initialize_class();                                                                                  \
		Object::_add_class_to_classdb(get_ovtype_static(), &m_inherits::get_ovtype_static());                            \
		if (m_class::_get_bind_methods() != m_inherits::_get_bind_methods()) {                                           \
			m_class::_bind_methods();                                                                                    \
		}                                                                                                                \
		if (m_class::_get_bind_compatibility_methods() != m_inherits::_get_bind_compatibility_methods()) {               \
			m_class::_bind_compatibility_methods();                                                                      \
		}                                                                                                                \
		initialized.store(true, std::memory_order_release);                                                              \
	}                                                                                                                    \
	virtual const OVType &get_type_record() const override { return get_ovtype_static(); }                              \
	virtual bool is_class_ptr(void *p_ptr) const override {                                                              \
		return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                                       \
	}                                                                                                                    \
                                                                                                                         \
protected:                                                                                                               \
	static void (*_get_bind_methods())() { return &m_class::_bind_methods; }                                             \
	static void (*_get_bind_compatibility_methods())() { return &m_class::_bind_compatibility_methods; }                 \
	static constexpr auto _get_set_hook() { return &m_class::_set; }                                                     \
	static constexpr auto _get_get_hook() { return &m_class::_get; }                                                     \
	static constexpr auto _get_get_property_list_hook() { return &m_class::_get_property_list; }                         \
	static constexpr auto _get_validate_property_hook() { return &m_class::_validate_property; }                         \
	static constexpr auto _get_property_can_revert_hook() { return &m_class::_property_can_revert; }                     \
	static constexpr auto _get_property_get_revert_hook() { return &m_class::_property_get_revert; }                     \
	static constexpr auto _get_notification_hook() { return &m_class::_notification; }                                   \
                                                                                                                         \
	virtual void _initialize_class_chain() override {                                                                    \
		m_class::initialize_class();                                                                                     \
		_set_own_callp(std::is_same_v<decltype(&m_class::callp), decltype(&Object::callp)>);                             \
	}                                                                                                                    \
	virtual bool _set_chain(const StringName &p_name, const Variant &p_property) override {                              \
		if (m_inherits::_set_chain(p_name, p_property)) {                                                                \
			return true;                                                                                                 \
		}                                                                                                                \
		if constexpr (!std::is_same_v<decltype(&m_class::_set), decltype(m_inherits::_get_set_hook())>) {               \
			return m_class::_set(p_name, p_property);                                                                    \
		}                                                                                                                \
		return false;                                                                                                    \
	}                                                                                                                    \
	virtual bool _get_chain(const StringName &p_name, Variant &r_property) const override {                              \
		if constexpr (!std::is_same_v<decltype(&m_class::_get), decltype(m_inherits::_get_get_hook())>) {               \
			if (m_class::_get(p_name, r_property)) {                                                                     \
				return true;                                                                                             \
			}                                                                                                            \
		}                                                                                                                \
		return m_inherits::_get_chain(p_name, r_property);                                                               \
	}                                                                                                                    \
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override {                 \
		if (!p_reversed) {                                                                                               \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                    \
		}                                                                                                                \
		_get_class_property_list(get_ovtype_static(), p_list);                                                           \
		if constexpr (!std::is_same_v<decltype(&m_class::_get_property_list),                                            \
							  decltype(m_inherits::_get_get_property_list_hook())>) {                                    \
			m_class::_get_property_list(p_list);                                                                         \
		}                                                                                                                \
		if (p_reversed) {                                                                                                \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                                    \
		}                                                                                                                \
	}                                                                                                                    \
	virtual void _validate_property_chain(PropertyInfo &p_property) const override {                                    \
		m_inherits::_validate_property_chain(p_property);                                                                \
		if constexpr (!std::is_same_v<decltype(&m_class::_validate_property),                                            \
							  decltype(m_inherits::_get_validate_property_hook())>) {                                    \
			m_class::_validate_property(p_property);                                                                     \
		}                                                                                                                \
	}                                                                                                                    \
	virtual bool _property_can_revert_chain(const StringName &p_name) const override {                                  \
		if constexpr (!std::is_same_v<decltype(&m_class::_property_can_revert),                                          \
							  decltype(m_inherits::_get_property_can_revert_hook())>) {                                  \
			if (m_class::_property_can_revert(p_name)) {                                                                 \
				return true;                                                                                             \
			}                                                                                                            \
		}                                                                                                                \
		return m_inherits::_property_can_revert_chain(p_name);                                                           \
	}                                                                                                                    \
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const override {                  \
		if constexpr (!std::is_same_v<decltype(&m_class::_property_get_revert),                                          \
							  decltype(m_inherits::_get_property_get_revert_hook())>) {                                  \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                                          \
				return true;                                                                                             \
			}                                                                                                            \
		}                                                                                                                \
		return m_inherits::_property_get_revert_chain(p_name, r_ret);                                                    \
	}                                                                                                                    \
	virtual void _notification_forward_chain(int p_notification) override {                                             \
		m_inherits::_notification_forward_chain(p_notification);                                                         \
		if constexpr (!std::is_same_v<decltype(&m_class::_notification), decltype(m_inherits::_get_notification_hook())>) { \
			m_class::_notification(p_notification);                                                                      \
		}                                                                                                                \
	}                                                                                                                    \
	virtual void _notification_backward_chain(int p_notification) override {                                            \
		if constexpr (!std::is_same_v<decltype(&m_class::_notification), decltype(m_inherits::_get_notification_hook())>) { \
			m_class::_notification(p_notification);                                                                      \
		}                                                                                                                \
		m_inherits::_notification_backward_chain(p_notification);                                                       \
	}                                                                                                                    \
                                                                                                                         \
private:

/*************************************************************************/
/*  Object                                                               */
/*************************************************************************/

class Object {
public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent after a pre-deletion that nobody cancelled; not exposed to scripts.
		NOTIFICATION_PREDELETE_RELEASE = 3,
	};

	// Bits of the flag word: the known-base mask (bits 0-14), then the state flags.
	enum KnownBase : uint32_t {
		KNOWN_BASE_REF_COUNTED = ov_known_base_bit<RefCounted>,
		KNOWN_BASE_NODE = ov_known_base_bit<Node>,
		KNOWN_BASE_RESOURCE = ov_known_base_bit<Resource>,
		KNOWN_BASE_SCRIPT = ov_known_base_bit<Script>,
		KNOWN_BASE_CANVAS_ITEM = ov_known_base_bit<CanvasItem>,
		KNOWN_BASE_CONTROL = ov_known_base_bit<Control>,
		KNOWN_BASE_NODE_2D = ov_known_base_bit<Node2D>,
		KNOWN_BASE_COLLISION_OBJECT_2D = ov_known_base_bit<CollisionObject2D>,
		KNOWN_BASE_AREA_2D = ov_known_base_bit<Area2D>,
		KNOWN_BASE_NODE_3D = ov_known_base_bit<Node3D>,
		KNOWN_BASE_VISUAL_INSTANCE_3D = ov_known_base_bit<VisualInstance3D>,
		KNOWN_BASE_GEOMETRY_INSTANCE_3D = ov_known_base_bit<GeometryInstance3D>,
		KNOWN_BASE_COLLISION_OBJECT_3D = ov_known_base_bit<CollisionObject3D>,
		KNOWN_BASE_PHYSICS_BODY_3D = ov_known_base_bit<PhysicsBody3D>,
		KNOWN_BASE_MESH_INSTANCE_3D = ov_known_base_bit<MeshInstance3D>,
		KNOWN_BASE_MASK = 0x7FFF,
	};

	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2, // Kept with the connection for those who save it.
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
		CONNECT_APPEND_SOURCE_OBJECT = 16,
		// Not bound for scripts: marks connections that scene instantiation
		// makes for nodes of instanced scenes; packing removes it again.
		CONNECT_FROM_INSTANCE = 32,
	};

	// One connection of a signal to a callable, as made by connect.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// By signal (source id, then name entry), then by callable.
		bool operator<(const Connection &p_conn) const;

		// The dictionary form: "signal", "callable", "flags".
		operator Variant() const;

		Connection() {}
		Connection(const Variant &p_variant);
	};

private:
	enum : uint32_t {
		FLAG_SIGNALS_BLOCKED = 1u << 15,
		FLAG_CAN_TRANSLATE = 1u << 16,
		// Bit 17 is not used: the emitting flag has a field of its own.
		FLAG_DELETE_ALLOWED = 1u << 18,
		FLAG_QUEUED_FOR_DELETION = 1u << 19,
		// No class of the object's chain overrides callp (set at initialisation).
		FLAG_OWN_CALLP = 1u << 20,
	};

	// One binding of a native extension or a script language.
	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		OVExtensionInstanceBindingFreeCallback free_callback = nullptr;
		OVExtensionInstanceBindingReferenceCallback reference_callback = nullptr;
	};

	// The connections of one signal of this object.
	struct SignalData {
		struct Slot {
			int32_t reference_count = 0;
			Connection conn;
			// The target's copy of the connection; null when the callable has no object.
			List<Connection>::Element *cE = nullptr;
		};

		// What an emission calls for one connection.
		struct Target {
			Callable callable;
			uint32_t flags = 0;
		};

		MethodInfo user; // Named only for user signals.
		// Keyed by the base comparator of the connected callable.
		HashMap<Callable, Slot> slot_map;
		bool removable = false;
		// The callables and flags of slot_map, in its order. An emission takes
		// the array by reference count instead of copying every callable: a
		// connection made or removed meanwhile copies the array first, so the
		// emission still calls what it found and holds it until it ends.
		Vector<Target> targets;
	};

	friend class ObjectDB;
	friend class ClassDB;
	friend class RefCounted;
	friend class Callable;
	friend class SceneTree;
	friend void postinitialize_handler(Object *p_object);
	friend bool predelete_handler(Object *p_object);

	OVExtensionClass *_extension = nullptr;
	void *_extension_instance = nullptr;
	Mutex *_signal_mutex = nullptr; // Recursive; made at post-initialisation when the class uses one.
	HashMap<StringName, SignalData> signal_map;
	// Connections whose target is this object; null while there are none.
	List<Connection> *connections = nullptr;

	ObjectID _instance_id;
	uint32_t _flags = 0;
	// A signal of this object is being emitted. Kept apart from the flag word:
	// emissions may run on several threads at once.
	std::atomic<bool> _emitting = false;

	ScriptInstance *_script_instance = nullptr;

	HashMap<StringName, Variant> metadata;
	// The "metadata/" property names, pointing into the metadata entries.
	HashMap<StringName, Variant *> metadata_properties;

	// The type record, cached at initialisation and dropped when pre-deletion goes ahead.
	const OVType *_ovtype_ptr = nullptr;

	BinaryMutex _instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	// Read without the mutex by reference counting, to skip objects without bindings.
	std::atomic<uint32_t> _instance_binding_count = 0;

	StringName _translation_domain;

	void _construct_object(bool p_reference_counted);

	// Life cycle: caching the type record and registering the class chain,
	// then the signal mutex and NOTIFICATION_POSTINITIALIZE; and the
	// pre-deletion step, which answers whether deletion may go ahead.
	void _initialize();
	void _postinitialize();
	bool _predelete();

	// Notifies every instance binding of a reference added or dropped; answers
	// whether all of them let the object die.
	bool _instance_binding_reference(bool p_reference);

	void _set_queued_for_deletion() { _flags |= FLAG_QUEUED_FOR_DELETION; }

	// Signals: the part of the destructor that drops every connection in and out.
	void _clear_connections();
	// Lock the signal mutexes of two objects in address order (each once).
	static void _lock_signal_mutexes(const Object *p_a, const Object *p_b);
	static void _unlock_signal_mutexes(const Object *p_a, const Object *p_b);
	// Whether the class registry or the attached script declares the signal.
	bool _is_class_or_script_signal(const StringName &p_signal) const;
	bool _is_class_signal(const StringName &p_signal) const;
	// The same callable value: the same method name and object, or the same custom callable.
	static bool _is_same_callable(const Callable &p_a, const Callable &p_b);

	/* script-facing forms of the bound methods */

	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _set_bind(const StringName &p_name, const Variant &p_value);
	Variant _get_bind(const StringName &p_name) const;
	void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_name) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	int _get_method_argument_count_bind(const StringName &p_name) const;
	Variant _get_meta_bind(const StringName &p_name, const Variant &p_default) const;
	TypedArray<StringName> _get_meta_list_bind() const;
	void _add_user_signal(const String &p_name, const Array &p_args);
	bool _has_user_signal(const StringName &p_name) const;
	void _remove_user_signal(const StringName &p_name);
	TypedArray<Dictionary> _get_signal_list() const;
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;
	uint64_t _get_instance_id_bind() const { return (uint64_t)_instance_id; }
	String _tr_bind(const StringName &p_message, const StringName &p_context) const { return tr(p_message, p_context); }
	String _tr_n_bind(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const { return tr_n(p_message, p_message_plural, p_n, p_context); }
	StringName _get_translation_domain_bind() const { return get_translation_domain(); }
	void _set_translation_domain_bind(const StringName &p_domain) { set_translation_domain(p_domain); }

	// Pushes a call of this object's method onto the calling thread's queue.
	void _call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount);

	// has_method, then callp when it answered true: one class-registry lookup
	// answers both when no script is attached and callp is Object's own.
	// Answers whether the method was called.
	bool _call_if_has_method(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_error);

protected:
	// For the constructors of the known-base classes.
	_FORCE_INLINE_ void _add_known_base(uint32_t p_bit) { _flags |= (p_bit & KNOWN_BASE_MASK); }

	_FORCE_INLINE_ bool _is_emitting() const { return _emitting.load(std::memory_order_relaxed); }
	_FORCE_INLINE_ void _set_emitting(bool p_emitting) { _emitting.store(p_emitting, std::memory_order_relaxed); }
	// Whether callp is Object's own, so that a call by name may go straight to the class registry.
	_FORCE_INLINE_ void _set_own_callp(bool p_own) { _flags = p_own ? (_flags | FLAG_OWN_CALLP) : (_flags & ~FLAG_OWN_CALLP); }

	// Object's own hooks: the ends of every chain.
	static void _bind_methods();
	static void _bind_compatibility_methods() {}
	bool _set(const StringName &p_name, const Variant &p_property) { return false; }
	bool _get(const StringName &p_name, Variant &r_property) const { return false; }
	void _get_property_list(List<PropertyInfo> *p_list) const {}
	void _validate_property(PropertyInfo &p_property) const {}
	bool _property_can_revert(const StringName &p_name) const { return false; }
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const { return false; }
	void _notification(int p_notification) {}

	static void (*_get_bind_methods())() { return &Object::_bind_methods; }
	static void (*_get_bind_compatibility_methods())() { return &Object::_bind_compatibility_methods; }
	static constexpr auto _get_set_hook() { return &Object::_set; }
	static constexpr auto _get_get_hook() { return &Object::_get; }
	static constexpr auto _get_get_property_list_hook() { return &Object::_get_property_list; }
	static constexpr auto _get_validate_property_hook() { return &Object::_validate_property; }
	static constexpr auto _get_property_can_revert_hook() { return &Object::_property_can_revert; }
	static constexpr auto _get_property_get_revert_hook() { return &Object::_property_get_revert; }
	static constexpr auto _get_notification_hook() { return &Object::_notification; }

	// The class chain, overridden by every class declaration. In virtual-table order.
	virtual void _initialize_class_chain() {
		Object::initialize_class();
		_set_own_callp(true);
	}
	virtual bool _set_chain(const StringName &p_name, const Variant &p_property) { return false; }
	virtual bool _get_chain(const StringName &p_name, Variant &r_property) const { return false; }
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const {}
	virtual void _validate_property_chain(PropertyInfo &p_property) const {}
	virtual bool _property_can_revert_chain(const StringName &p_name) const { return false; }
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_property) const { return false; }
	virtual void _notification_forward_chain(int p_notification) {}
	virtual void _notification_backward_chain(int p_notification) {}

	// The default text form: "<Class#id>", the id in signed decimal.
	virtual String _class_to_string() const;

	// A class's part of the property list: its category entry, then the
	// properties the class registered, each validated by this object.
	void _get_class_property_list(const OVType &p_type, List<PropertyInfo> *p_list) const;
	// Appends the properties that the class registry holds for a class.
	static void _get_property_list_from_classdb(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator);

	explicit Object(bool p_reference_counted);

public:
	virtual const OVType &get_type_record() const { return get_ovtype_static(); }
	virtual bool uses_signal_mutex() const { return true; }
	// Whether post-initialisation made the signal mutex (it does for classes that use one).
	_FORCE_INLINE_ bool has_signal_mutex() const { return _signal_mutex != nullptr; }
	// The class under which references to this object are saved.
	virtual String get_saved_class_name() const;
	virtual bool is_class_ptr(void *p_ptr) const { return p_ptr == get_class_ptr_static(); }

	// Calls a method by name: the script instance first, then the class's
	// bound methods. "free" deletes the object.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// As callp, restricted to const methods.
	virtual Variant callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const;

	// set and get with a key that names the property (STRING or STRING_NAME).
	virtual Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const;
	virtual void set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);

	virtual StringName get_translation_domain() const;
	virtual void set_translation_domain(const StringName &p_domain);

	/* static members of the class declaration, for Object itself */

	static const OVType &get_ovtype_static();
	static const StringName &get_class_static() { return get_ovtype_static().get_name(); }
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	static void initialize_class();

	// Creates the type record held in *p_cell unless another thread did it
	// first; returns the record. The cell is read without a lock, with acquire loads.
	static OVType *init_ovtype_static(OVType **p_cell, const char *p_name, const OVType *p_super_type);
	// Held while a class registers itself, so that threads creating the first
	// objects of a class at the same time register it once.
	static Mutex &_get_class_initialization_mutex();
	// Adds a class (with its parent's record; none for the root) to the class registry.
	static void _add_class_to_classdb(const OVType &p_class, const OVType *p_inherits);

	/* identity and type */

	_FORCE_INLINE_ ObjectID get_instance_id() const { return _instance_id; }
	// Removes the object from the registry without destroying it: its id
	// becomes null and lookups no longer find it.
	void leave_objectdb();
	_FORCE_INLINE_ bool is_ref_counted() const { return (_flags & KNOWN_BASE_REF_COUNTED) != 0; }
	_FORCE_INLINE_ uint32_t get_known_bases() const { return _flags & KNOWN_BASE_MASK; }

	_FORCE_INLINE_ const StringName &get_class_name() const {
		if (_ovtype_ptr) [[likely]] {
			return _ovtype_ptr->get_name();
		}
		return get_type_record().get_name();
	}
	String get_class() const { return get_class_name(); }
	bool is_class(const String &p_class) const;

	template <typename T>
	static T *cast_to(Object *p_object) {
		if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
			return p_object;
		} else if constexpr (ov_known_base_bit<std::remove_cv_t<T>> != 0) {
			return (p_object && (p_object->_flags & ov_known_base_bit<std::remove_cv_t<T>>)) ? static_cast<T *>(p_object) : nullptr;
		} else {
			return (p_object && p_object->is_class_ptr(T::get_class_ptr_static())) ? static_cast<T *>(p_object) : nullptr;
		}
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return cast_to<const T>(const_cast<Object *>(p_object));
	}

	/* notifications, text, life cycle */

	// Forward: the class chain from the base class down, the extension, the
	// script. Reversed: the script, the extension, the class chain from the
	// most derived class up.
	void notification(int p_notification, bool p_reversed = false);
	// The script's text, else the extension's, else the class's default text.
	String to_string();

	/* calls by name */

	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 avoids a zero-sized array.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError ce;
		return callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ce);
	}
	// Reports a failed call.
	Variant callv(const StringName &p_method, const Array &p_args);

	// Queues a call of the method on the calling thread's queue (else the main one).
	template <typename... VarArgs>
	void call_deferred(const StringName &p_method, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 avoids a zero-sized array.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		_call_deferredp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}
	// Queues a property set.
	void set_deferred(const StringName &p_property, const Variant &p_value);

	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// The class's bound methods with its ancestors', then the script's.
	void get_method_list(List<MethodInfo> *p_list) const;

	/* message translation */

	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	String get_translation_locale() const;

	/* properties */

	// Asks the script, the extension, the class registry, "script", the
	// metadata and the class chain in turn.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// A path of names: the first a property, the others members of the value before them.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;

	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	// Nil when nothing answers.
	Variant property_get_revert(const StringName &p_name) const;
	// Emits "property_list_changed".
	void notify_property_list_changed();

	/* metadata */

	// Nil erases the entry.
	void set_meta(const StringName &p_name, const Variant &p_value);
	void remove_meta(const StringName &p_name);
	// Reports a missing entry.
	Variant get_meta(const StringName &p_name) const;
	// A missing entry gives the default; a nil default reports it.
	Variant get_meta(const StringName &p_name, const Variant &p_default) const;
	bool has_meta(const StringName &p_name) const;
	void get_meta_list(List<StringName> *p_list) const;
	void copy_metadata_from(const Object *p_from);

	/* script */

	// A script to instantiate on this object, or anything else to detach it.
	void set_script(const Variant &p_script);
	Variant get_script() const;
	void set_script_instance(ScriptInstance *p_instance);

	/* signals */

	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 avoids a zero-sized array.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	// Removes a connection (a reference-counted one only at its last reference
	// unless forced); answers whether it was removed.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;

	// A signal of this object alone; not removable by scripts.
	void add_user_signal(const MethodInfo &p_signal);
	bool has_signal(const StringName &p_name) const;
	void get_signal_list(List<MethodInfo> *p_signals) const;
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	void get_all_signal_connections(List<Connection> *p_connections) const;
	// The connections whose target is this object.
	void get_signals_connected_to_this(List<Connection> *p_connections) const;

	// Called by a pre-delete notification handler to keep the object alive.
	void cancel_free() { _flags &= ~FLAG_DELETE_ALLOWED; }
	_FORCE_INLINE_ bool is_queued_for_deletion() const { return (_flags & FLAG_QUEUED_FOR_DELETION) != 0; }

	void set_block_signals(bool p_block);
	_FORCE_INLINE_ bool is_blocking_signals() const { return (_flags & FLAG_SIGNALS_BLOCKED) != 0; }
	void set_message_translation(bool p_enable);
	_FORCE_INLINE_ bool can_translate_messages() const { return (_flags & FLAG_CAN_TRANSLATE) != 0; }

	_FORCE_INLINE_ ScriptInstance *get_script_instance() const { return _script_instance; }
	_FORCE_INLINE_ OVExtensionClass *_get_extension() const { return _extension; }
	_FORCE_INLINE_ void *_get_extension_instance() const { return _extension_instance; }
	// Resolves the cache word of an overridable virtual of this object's
	// extension class: the extension's handle, or all bits set when it has
	// none (core/object/ovvirtual.h).
	void _ovvirtual_init_method_ptr(uint32_t p_compat_hash, void *&r_fn_ptr, const StringName &p_fn_name, bool p_compat) const;

	/* instance bindings */

	// The binding stored for a token; without one, a new binding from the
	// callbacks' creator, or null when no callbacks are given.
	void *get_instance_binding(void *p_token, const OVExtensionInstanceBindingCallbacks *p_callbacks);
	// Stores the first and only binding of an object that was just created.
	void set_instance_binding(void *p_token, void *p_binding, const OVExtensionInstanceBindingCallbacks *p_callbacks);
	void free_instance_binding(void *p_token);

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;
};

VARIANT_ENUM_CAST(Object::ConnectFlags)

// Runs the initialisation of a new object; every path that creates objects calls it.
void postinitialize_handler(Object *p_object);
// Runs the pre-deletion of an object; false means the deletion was cancelled
// and the object must be neither destroyed nor freed.
bool predelete_handler(Object *p_object);

// memnew and memdelete of objects run these steps.
template <typename T>
	requires std::is_base_of_v<Object, T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	postinitialize_handler(p_obj);
	return p_obj;
}

template <typename T>
	requires std::is_base_of_v<Object, T>
_FORCE_INLINE_ bool predelete_handler(T *p_obj) {
	return predelete_handler(static_cast<Object *>(p_obj));
}

/*************************************************************************/
/*  The object registry                                                  */
/*************************************************************************/

// Every live object has a slot here. Lookups by ObjectID find the object, or
// nothing once it is gone: a slot's validator changes each time it is reused.
class ObjectDB {
	struct ObjectSlot {
		uint64_t validator : 39; // 0 while free.
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};
	static_assert(sizeof(ObjectSlot) == 16);

	static constexpr uint32_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << 39) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	friend class Object;

	static SpinLock spin_lock;
	static ObjectSlot *object_slots;
	// Read without the lock by lookups' bound check and by get_object_count.
	static std::atomic<uint32_t> slot_count;
	static std::atomic<uint32_t> slot_max;
	static uint64_t validator_counter;

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

public:
	static Object *get_instance(ObjectID p_instance_id);
	template <typename T>
	static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	_FORCE_INLINE_ static uint32_t get_object_count() { return slot_count.load(std::memory_order_relaxed); }

	static void setup();
	// Reports the objects still alive and releases the table.
	static void cleanup();
};
