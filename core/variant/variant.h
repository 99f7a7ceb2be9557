#pragma once

// The engine's dynamic value: a 32-bit type tag and a 16-byte payload holding
// a value of any of the 39 built-in types. Small values live in the payload;
// the large math types take a block from a payload pool; packed arrays share a
// counted holder; objects are held by id and pointer.
//
// This header stays light: the math types, containers and objects are only
// declared here, and every operation that needs them is out of line.

#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"

class Object;
class RefCounted;
class Array;
class Dictionary;
class RID;
class IPAddress;
struct Vector2;
struct Vector2i;
struct Rect2;
struct Rect2i;
struct Vector3;
struct Vector3i;
struct Transform2D;
struct Vector4;
struct Vector4i;
struct Plane;
struct Quaternion;
struct AABB;
struct Basis;
struct Transform3D;
struct Projection;
struct Color;
struct TriangleFace;
struct MethodInfo;
struct DefaultAllocator;
template <typename T, typename A>
class List;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// Which resources a deep copy of a value duplicates; containers pass it on
// unchanged. The fixed underlying type lets light headers declare it.
enum ResourceDeepDuplicateMode : int {
	DEEP_DUPLICATE_NONE,
	DEEP_DUPLICATE_INTERNAL,
	DEEP_DUPLICATE_ALL,
};

// What the generic Variant::set and Variant::get report when an access fails:
// the kind of access (keyed, named, indexed) that was refused.
enum VariantAccessError : int {
	ACCESS_OK = 0,
	ACCESS_KEYED_ERR = 1,
	ACCESS_NAMED_ERR = 2,
	ACCESS_INDEXED_ERR = 3,
};

// Group of a global utility function.
enum UtilityFunctionCategory : int32_t {
	UTILITY_CATEGORY_MATH,
	UTILITY_CATEGORY_RANDOM,
	UTILITY_CATEGORY_GENERAL,
};

class Variant {
public:
	// A fixed underlying type: values from outside (scripts, files, the wire) may lie
	// outside the enumerators; range checks then read a defined value and refuse it.
	enum Type : unsigned int {
		NIL,

		// atomic types
		BOOL,
		INT,
		FLOAT,
		STRING,

		// math types
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// misc types
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// typed arrays
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	enum Operator {
		// comparison
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// mathematic
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// bitwise
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// logic
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// containment
		OP_IN,
		OP_MAX
	};

	// Payload storage: pools, packed holders, the object slot. Defined where the
	// payload is handled (variant_internal.h); declared here to keep this header light.
	struct Pools;
	struct ObjData;
	struct PackedArrayRefBase;
	template <typename T>
	struct PackedArrayRef;

	// One byte per type: whether dropping a payload of that type releases something.
	static const bool needs_release[VARIANT_MAX];

private:
	friend struct _VariantCall;
	friend class VariantInternal;

	Type type = NIL;

	union {
		bool _bool;
		int64_t _int;
		double _float;
		void *_ptr; // Pool block, packed holder or shared handle.
		uint64_t _words[2];
		uint8_t _mem[16];
	} _data alignas(8);

	void reference(const Variant &p_variant);
	void _clear_internal();
	// The integer conversions of every type but INT.
	int64_t _to_int64_slow() const;
	int32_t _to_int32_slow() const;

	_FORCE_INLINE_ void clear() {
		if (needs_release[type]) {
			_clear_internal();
		}
		type = NIL;
	}

public:
	_FORCE_INLINE_ Type get_type() const { return type; }
	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);
	static bool is_type_shared(Variant::Type p_type);

	bool is_ref_counted() const;
	_FORCE_INLINE_ bool is_string() const { return type == STRING || type == STRING_NAME; }
	// ARRAY and every packed array.
	_FORCE_INLINE_ bool is_array() const { return type >= ARRAY; }
	bool is_shared() const;
	bool is_zero() const;
	bool is_null() const;

	Object *get_validated_object() const;
	Object *get_validated_object_with_check(bool &r_previously_freed) const;

	/* conversions out of a value: never fail, never report */

	operator bool() const;
	operator signed char() const;
	operator unsigned char() const;
	operator short() const;
	operator unsigned short() const;
	// Integers read inline (the common case in loops over arrays); every other
	// type goes through the conversion rules out of line.
	_FORCE_INLINE_ operator int() const { return type == INT ? (int32_t)(uint32_t)(uint64_t)_data._int : _to_int32_slow(); }
	operator unsigned int() const;
	_FORCE_INLINE_ operator long() const { return type == INT ? _data._int : _to_int64_slow(); }
	operator unsigned long() const;
	_FORCE_INLINE_ operator long long() const { return type == INT ? _data._int : _to_int64_slow(); }
	operator unsigned long long() const;
	operator char32_t() const;
	operator float() const;
	operator double() const;

	operator ObjectID() const;
	operator Object *() const;
	operator ::RID() const;

	operator String() const;
	operator StringName() const;
	operator NodePath() const;

	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;

	operator Callable() const;
	operator Signal() const;

	operator Dictionary() const;
	operator Array() const;

	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;

	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<TriangleFace>() const;
	operator Vector<Variant>() const;
	operator Vector<StringName>() const;

	operator IPAddress() const;

	// The truth value: the negation of is_zero().
	_FORCE_INLINE_ bool booleanize() const { return !is_zero(); }

	/* construction from native values */

	Variant(bool p_bool);
	Variant(signed char p_char);
	Variant(unsigned char p_char);
	Variant(short p_short);
	Variant(unsigned short p_short);
	Variant(int p_int);
	Variant(unsigned int p_int);
	Variant(long p_long);
	Variant(unsigned long p_long);
	Variant(long long p_int);
	Variant(unsigned long long p_int);
	Variant(float p_float);
	Variant(double p_double);
	Variant(const ObjectID &p_id);
	Variant(const String &p_string);
	Variant(const StringName &p_string);
	Variant(const char *const p_cstring);
	Variant(const NodePath &p_node_path);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const ::AABB &p_aabb);
	Variant(const Quaternion &p_quat);
	Variant(const Basis &p_matrix);
	Variant(const Transform2D &p_transform);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);

	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);

	Variant(const Vector<Plane> &p_array); // An Array of PLANE values.
	Variant(const Vector<TriangleFace> &p_face_array);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<StringName> &p_array);

	Variant(const IPAddress &p_address);

	/* operators */

	static String get_operator_name(Operator p_op);
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static _FORCE_INLINE_ Variant evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b) {
		bool valid = true;
		Variant res;
		evaluate(p_op, p_a, p_b, res, valid);
		return res;
	}

	typedef void (*ValidatedOperatorEvaluator)(const Variant *left, const Variant *right, Variant *r_ret);
	typedef void (*PtrOperatorEvaluator)(const void *left, const void *right, void *r_ret);

	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);

	void zero();
	Variant duplicate(bool p_deep = false) const;
	Variant recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int recursion_count) const;

	/* iteration over values */

	// A loop over the value: iter_init gives the first iterator, iter_next the
	// following ones, iter_get the element an iterator stands for. r_valid is
	// false for a type that cannot be iterated (r_iter is then left as it was).
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// A live object's method (class, script or extension), else a built-in method of the type.
	bool has_method(const StringName &p_method) const;

	/* built-in methods and construction by type */

	// Validated call: arguments already of the declared types, result already of the return type.
	typedef void (*ValidatedBuiltInMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	// Pointer call: base, arguments and result point at plain values.
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

	// Calls a method on this value: an object's own method, else the built-in
	// method of the value's type. Missing trailing arguments come from the
	// method's defaults; extra ones are ignored.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// As callp, for methods that do not change the value.
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);

	// Appends the descriptions of this value's methods, in registration order.
	void get_method_list(List<MethodInfo, DefaultAllocator> *p_list) const;

	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	// The pointer call of the signature with p_hash: the current one, else an earlier one.
	static PTRBuiltInMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);

	/* constants and enumerations of the built-in types */

	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName, DefaultAllocator> *p_enumerations);
	static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);

	/* member access by name */

	// The accessors of one named member (see variant_setget.h). The general
	// setter tests and converts the value and reports whether it took it; the
	// validated forms trust the caller on types; the pointer forms work on
	// bare values (a float member as a double, an int member as an int64_t).
	typedef void (*MemberSetter)(Variant *p_base, const Variant *p_value, bool &r_valid);
	typedef void (*MemberGetter)(const Variant *p_base, Variant *r_value);
	typedef void (*MemberValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*MemberValidatedGetter)(const Variant *p_base, Variant *r_value);
	typedef void (*MemberPtrSetter)(void *p_base, const void *p_value);
	typedef void (*MemberPtrGetter)(const void *p_base, void *r_value);

	static bool has_member(Variant::Type p_type, const StringName &p_member);
	static Variant::Type get_member_type(Variant::Type p_type, const StringName &p_member);
	static MemberValidatedSetter get_member_validated_setter(Variant::Type p_type, const StringName &p_member);
	static MemberValidatedGetter get_member_validated_getter(Variant::Type p_type, const StringName &p_member);
	static MemberPtrSetter get_member_ptr_setter(Variant::Type p_type, const StringName &p_member);
	static MemberPtrGetter get_member_ptr_getter(Variant::Type p_type, const StringName &p_member);

	// Access by name: a member of the value's type, else a dictionary entry
	// under the name, else an object property; a read falls back on a bound
	// built-in method of that name.
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;


	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructor)(void *base, const void **p_args);

	static int get_constructor_count(Variant::Type p_type);
	static ValidatedConstructor get_validated_constructor(Variant::Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Variant::Type p_type, int p_constructor);

	// Destroys one raw payload of a known type in place; null for types whose payload owns nothing.
	typedef void (*PtrDestructor)(void *p_base);
	static PtrDestructor get_ptr_destructor(Variant::Type p_type);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
	static void construct(Variant::Type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Appends one description per constructor of the type (named after the type).
	static void get_constructor_list(Type p_type, List<MethodInfo, DefaultAllocator> *r_list);

	/* global utility functions */

	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);

	static bool has_utility_function(const StringName &p_name);
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static UtilityFunctionCategory get_utility_function_category(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	static uint32_t get_utility_function_hash(const StringName &p_name);
	// The registered names, in registration order.
	static void get_utility_function_list(List<StringName, DefaultAllocator> *r_functions);
	static int get_utility_function_count();

	// Fill the built-in tables once at start-up (operators, methods, members,
	// constructors, destructors, utility functions) and empty them at shutdown.
	static void register_types();
	static void unregister_types();

private:
	static void _register_variant_operators();
	static void _unregister_variant_operators();
	static void _register_variant_methods();
	static void _unregister_variant_methods();
	static void _register_variant_setters_getters();
	static void _unregister_variant_setters_getters();
	static void _register_variant_constructors();
	static void _register_variant_destructors();
	static void _unregister_variant_destructors();
	static void _register_variant_utility_functions();
	static void _unregister_variant_utility_functions();

public:

	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce);

	/* indexed and keyed access */

	// Access by integer position (characters, components, columns, elements,
	// integer dictionary keys). The general forms report through their flags
	// and print nothing; the validated forms expect a value of the element
	// type; the pointer forms work on bare values and test nothing.
	typedef void (*IndexedSetter)(Variant *base, int64_t index, const Variant *value, bool *r_valid, bool *r_oob);
	typedef void (*IndexedGetter)(const Variant *base, int64_t index, Variant *r_value, bool *r_oob);
	typedef void (*ValidatedIndexedSetter)(Variant *base, int64_t index, const Variant *value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *base, int64_t index, Variant *r_value, bool *r_oob);
	typedef void (*PTRIndexedSetter)(void *base, int64_t index, const void *value);
	typedef void (*PTRIndexedGetter)(const void *base, int64_t index, void *r_value);

	static Variant::Type get_indexed_element_type(Variant::Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Variant::Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Variant::Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Variant::Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Variant::Type p_type);

	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;

	// Access by key: dictionaries and objects only.
	typedef void (*ValidatedKeyedSetter)(Variant *base, const Variant *key, const Variant *value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *base, const Variant *key, Variant *r_value, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *base, const Variant *key, bool *r_valid);
	typedef void (*PTRKeyedSetter)(void *base, const void *key, const void *value);
	typedef void (*PTRKeyedGetter)(const void *base, const void *key, void *r_value);
	typedef uint32_t (*PTRKeyedChecker)(const void *base, const void *key);

	static ValidatedKeyedSetter get_member_validated_keyed_setter(Variant::Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Variant::Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Variant::Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Variant::Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Variant::Type p_type);

	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;

	// The generic subscript: keyed access on dictionaries and objects, else
	// indexed access for a number and named access for a string.
	void set(const Variant &p_index, const Variant &p_value, bool *r_valid = nullptr, VariantAccessError *r_error = nullptr);
	Variant get(const Variant &p_index, bool *r_valid = nullptr, VariantAccessError *r_error = nullptr) const;

	// Appends the properties of this value: an object's own list, a
	// dictionary's string keys, else the named members of its type.
	void get_property_list(List<struct PropertyInfo, DefaultAllocator> *p_list) const;

	/* equality, ordering, hashing, text */

	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int recursion_count) const;

	// Value equality by type; with p_semantic_comparison two NaN floats are equal.
	bool hash_compare(const Variant &p_variant, int recursion_count = 0, bool semantic_comparison = true) const;
	// Identity for shared values, value equality for the rest.
	bool identity_compare(const Variant &p_variant) const;

	String stringify(int recursion_count = 0) const;
	String to_json_string() const;
	String get_construct_string() const;

	void operator=(const Variant &p_variant);
	void operator=(Variant &&p_variant) {
		if (this == &p_variant) {
			return;
		}
		if (needs_release[type]) {
			_clear_internal();
		}
		type = p_variant.type;
		_data._words[0] = p_variant._data._words[0];
		_data._words[1] = p_variant._data._words[1];
		p_variant.type = NIL;
	}

	_FORCE_INLINE_ Variant(const Variant &p_variant) {
		if (!needs_release[p_variant.type]) {
			// Plain values: the tag and payload bytes are the whole value.
			type = p_variant.type;
			_data._words[0] = p_variant._data._words[0];
			_data._words[1] = p_variant._data._words[1];
			return;
		}
		_data._words[0] = 0;
		_data._words[1] = 0;
		reference(p_variant);
	}
	_FORCE_INLINE_ Variant(Variant &&p_variant) {
		type = p_variant.type;
		_data._words[0] = p_variant._data._words[0];
		_data._words[1] = p_variant._data._words[1];
		p_variant.type = NIL;
	}
	_FORCE_INLINE_ Variant() {
		_data._words[0] = 0;
		_data._words[1] = 0;
	}
	_FORCE_INLINE_ ~Variant() {
		if (needs_release[type]) {
			_clear_internal();
		}
	}

	// Nesting limit of the walks that read and write whole values (the
	// binary encoding, JSON).
	static constexpr int MAX_RECURSION_DEPTH = 1024;
	// Recursion limit of the deep operations on containers (equality,
	// hashing, ordering, copies) and of the text writer.
	static constexpr int MAX_CONTAINER_RECURSION = 100;
};

static_assert(sizeof(Variant) == 24, "Variant is a tag and a 16-byte payload.");

// Equality of values under which a String and a StringName of the same text are alike.
struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// Order of values under which Strings and StringNames order by text.
struct StringLikeVariantOrder {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
	_FORCE_INLINE_ bool operator()(const Variant &p_lhs, const Variant &p_rhs) const { return compare(p_lhs, p_rhs); }
};

// Key equality of value-keyed hash maps and sets.
struct VariantComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

template <typename... VarArgs>
Variant Callable::call(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., 0 }; // +1 avoids a zero-sized array.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	Variant ret;
	CallError ce;
	callp(sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args), ret, ce);
	return ret;
}

template <typename... VarArgs>
void Callable::call_deferred(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., 0 };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	call_deferredp(sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
}

template <typename... VarArgs>
Callable Callable::bind(VarArgs... p_args) const {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return bindp(sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
}

/* Formatting of messages. */

// Formats with String::sprintf over the values; out of line so that this
// header does not need Array.
String _vformat_sprintf(const String &p_text, const Variant *p_args, int p_count, bool &r_error);

template <typename T>
_FORCE_INLINE_ Variant _vformat_value(const T &p_value) {
	using D = std::decay_t<T>;
	static_assert(!std::is_pointer_v<D> || std::is_class_v<std::remove_cv_t<std::remove_pointer_t<D>>> || std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, char>,
			"vformat takes text as String or const char *; other pointers would format as booleans.");
	if constexpr (std::is_enum_v<D>) {
		return Variant((int64_t)p_value);
	} else {
		return Variant(p_value);
	}
}

// Fills the directives of a format ("%s", "%d", "%x", "%f", ...) from its
// arguments with String::sprintf. A format that does not fit its arguments is
// reported and gives the empty text.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs &...p_args) {
	const Variant args[sizeof...(p_args) + 1] = { _vformat_value(p_args)..., Variant() };
	bool error = false;
	const String fmt = _vformat_sprintf(p_text, args, (int)sizeof...(p_args), error);
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");
	return fmt;
}
