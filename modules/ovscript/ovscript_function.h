#pragma once

// A compiled OVScript function: its instruction words, the tables its
// operands index, its declared types and the sizes a call lays out; and the
// run-time descriptor of a declared type. The byte-code generator fills a
// function, the script owns it, the virtual machine runs it.

#include "core/object/method_info.h"
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class OVScript;
class OVScriptInstance;
class MethodBind;

// The saved frame of a call suspended at an await: the values of its stack
// from the first argument up (self, class and nil are not kept), where it
// goes on, and the value the resumption hands it.
struct ResumeState {
	Signal completed_signal; // Emitted with the final result of the whole chain.
	OVScript *script = nullptr;
	OVScriptInstance *instance = nullptr; // Null for a call without instance.
	Vector<uint8_t> stack; // Raw storage; slots 3 to stack_size - 1 are live values.
	int stack_size = 0; // 0 once the saved values have been released.
	int ip = 0;
	int line = 0;
	int missing_arg_count = 0;
	Variant resume_value;
};

// Entry point of one of the language's own utility functions.
typedef void (*UtilityFunctionPtr)(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);

// The declared type of an argument, a return value, a member, or the element,
// key and value of a typed container.
class OVScriptDataType {
public:
	enum Kind {
		ANY_VALUE,
		BUILTIN_TYPE,
		ENGINE_CLASS,
		SCRIPT_CLASS,
		OVSCRIPT_CLASS, // A class written in this language.
	};

	Vector<OVScriptDataType> container_element_types;
	Kind kind = ANY_VALUE;
	Variant::Type variant_type = Variant::NIL;
	StringName engine_class;
	Script *script_class = nullptr;
	Ref<Script> script_class_ref; // The counted hold on script_class.

	// Whether the value may be stored under this type, converting when allowed.
	bool accepts(const Variant &p_value, bool p_allow_conversion = false) const;
	bool can_contain_object() const;

	bool has_container_element_type(int p_index) const { return p_index >= 0 && p_index < container_element_types.size(); }
	bool has_container_element_types() const { return !container_element_types.is_empty(); }
	OVScriptDataType get_container_element_type(int p_index) const;
	void set_container_element_type(int p_index, const OVScriptDataType &p_type);

	bool operator==(const OVScriptDataType &p_other) const;
	bool operator!=(const OVScriptDataType &p_other) const { return !(*this == p_other); }
};

// The default value of a declared type: a typed empty container, the zero
// value of a built-in type, nil for classes and untyped.
Variant _get_default_variant_for_data_type(const OVScriptDataType &p_type);

class OVScriptFunction {
public:
	// Operand address words: the space in the top 8 bits, the index below.
	enum Address {
		ADDRESS_BITS = 24,
		ADDRESS_INDEX_MASK = (1 << ADDRESS_BITS) - 1,
		ADDRESS_TYPE_MASK = ~ADDRESS_INDEX_MASK,
		ADDRESS_STACK = 0,
		ADDRESS_CONSTANT = 1,
		ADDRESS_MEMBER = 2,
	};

	// Fixed stack slots of every call.
	enum FixedSlot {
		FIXED_SLOT_SELF,
		FIXED_SLOT_CLASS,
		FIXED_SLOT_NIL,
		FIXED_SLOT_COUNT,
	};

	// The instruction codes. An instruction is its code word followed by the
	// operand words its layout fixes.
	enum Opcode {
		OPCODE_OPERATOR_CACHED, // 0
		OPCODE_OPERATOR_FN, // 1
		OPCODE_IS_BUILTIN, // 2
		OPCODE_IS_ARRAY_OF, // 3
		OPCODE_IS_DICTIONARY_OF, // 4
		OPCODE_IS_ENGINE_CLASS, // 5
		OPCODE_IS_SCRIPT_CLASS, // 6
		OPCODE_SET_KEY, // 7
		OPCODE_SET_KEY_FN, // 8
		OPCODE_SET_INDEX_FN, // 9
		OPCODE_GET_KEY, // 10
		OPCODE_GET_KEY_FN, // 11
		OPCODE_GET_INDEX_FN, // 12
		OPCODE_SET_PROPERTY, // 13
		OPCODE_SET_PROPERTY_FN, // 14
		OPCODE_GET_PROPERTY, // 15
		OPCODE_GET_PROPERTY_FN, // 16
		OPCODE_SET_SELF_PROPERTY, // 17
		OPCODE_GET_SELF_PROPERTY, // 18
		OPCODE_SET_STATIC, // 19
		OPCODE_GET_STATIC, // 20
		OPCODE_COPY, // 21
		OPCODE_SET_NIL, // 22
		OPCODE_SET_TRUE, // 23
		OPCODE_SET_FALSE, // 24
		OPCODE_STORE_AS_BUILTIN, // 25
		OPCODE_STORE_AS_ARRAY_OF, // 26
		OPCODE_STORE_AS_DICTIONARY_OF, // 27
		OPCODE_STORE_AS_ENGINE_CLASS, // 28
		OPCODE_STORE_AS_SCRIPT_CLASS, // 29
		OPCODE_CAST_BUILTIN, // 30
		OPCODE_CAST_ENGINE_CLASS, // 31
		OPCODE_CAST_SCRIPT_CLASS, // 32
		OPCODE_CONSTRUCT, // 33
		OPCODE_CONSTRUCT_FN, // 34
		OPCODE_MAKE_ARRAY, // 35
		OPCODE_MAKE_ARRAY_OF, // 36
		OPCODE_MAKE_DICTIONARY, // 37
		OPCODE_MAKE_DICTIONARY_OF, // 38
		OPCODE_CALL_DISCARD, // 39
		OPCODE_CALL_KEEP, // 40
		OPCODE_CALL_AWAITABLE, // 41
		OPCODE_CALL_UTILITY, // 42
		OPCODE_CALL_UTILITY_FN, // 43
		OPCODE_CALL_LANGUAGE_UTILITY, // 44
		OPCODE_CALL_BUILTIN_METHOD_FN, // 45
		OPCODE_CALL_SUPER, // 46
		OPCODE_CALL_BOUND_DISCARD, // 47
		OPCODE_CALL_BOUND_KEEP, // 48
		OPCODE_CALL_BUILTIN_STATIC, // 49
		OPCODE_CALL_BOUND_STATIC, // 50
		OPCODE_CALL_BOUND_STATIC_FAST_KEEP, // 51
		OPCODE_CALL_BOUND_STATIC_FAST_DISCARD, // 52
		OPCODE_CALL_BOUND_FAST_KEEP, // 53
		OPCODE_CALL_BOUND_FAST_DISCARD, // 54
		OPCODE_AWAIT, // 55
		OPCODE_AWAIT_RESUME, // 56
		OPCODE_MAKE_LAMBDA, // 57
		OPCODE_MAKE_SELF_LAMBDA, // 58
		OPCODE_JUMP, // 59
		OPCODE_JUMP_IF_TRUE, // 60
		OPCODE_JUMP_IF_FALSE, // 61
		OPCODE_JUMP_TO_DEFAULTS, // 62
		OPCODE_JUMP_IF_SHARED, // 63
		OPCODE_RETURN, // 64
		OPCODE_RETURN_AS_BUILTIN, // 65
		OPCODE_RETURN_AS_ARRAY_OF, // 66
		OPCODE_RETURN_AS_DICTIONARY_OF, // 67
		OPCODE_RETURN_AS_ENGINE_CLASS, // 68
		OPCODE_RETURN_AS_SCRIPT_CLASS, // 69
		OPCODE_LOOP_START, // 70
		OPCODE_LOOP_START_INT, // 71
		OPCODE_LOOP_START_FLOAT, // 72
		OPCODE_LOOP_START_VECTOR2, // 73
		OPCODE_LOOP_START_VECTOR2I, // 74
		OPCODE_LOOP_START_VECTOR3, // 75
		OPCODE_LOOP_START_VECTOR3I, // 76
		OPCODE_LOOP_START_STRING, // 77
		OPCODE_LOOP_START_DICTIONARY, // 78
		OPCODE_LOOP_START_ARRAY, // 79
		OPCODE_LOOP_START_PACKED_BYTE_ARRAY, // 80
		OPCODE_LOOP_START_PACKED_INT32_ARRAY, // 81
		OPCODE_LOOP_START_PACKED_INT64_ARRAY, // 82
		OPCODE_LOOP_START_PACKED_FLOAT32_ARRAY, // 83
		OPCODE_LOOP_START_PACKED_FLOAT64_ARRAY, // 84
		OPCODE_LOOP_START_PACKED_STRING_ARRAY, // 85
		OPCODE_LOOP_START_PACKED_VECTOR2_ARRAY, // 86
		OPCODE_LOOP_START_PACKED_VECTOR3_ARRAY, // 87
		OPCODE_LOOP_START_PACKED_COLOR_ARRAY, // 88
		OPCODE_LOOP_START_PACKED_VECTOR4_ARRAY, // 89
		OPCODE_LOOP_START_OBJECT, // 90
		OPCODE_LOOP_START_RANGE, // 91
		OPCODE_LOOP_NEXT, // 92
		OPCODE_LOOP_NEXT_INT, // 93
		OPCODE_LOOP_NEXT_FLOAT, // 94
		OPCODE_LOOP_NEXT_VECTOR2, // 95
		OPCODE_LOOP_NEXT_VECTOR2I, // 96
		OPCODE_LOOP_NEXT_VECTOR3, // 97
		OPCODE_LOOP_NEXT_VECTOR3I, // 98
		OPCODE_LOOP_NEXT_STRING, // 99
		OPCODE_LOOP_NEXT_DICTIONARY, // 100
		OPCODE_LOOP_NEXT_ARRAY, // 101
		OPCODE_LOOP_NEXT_PACKED_BYTE_ARRAY, // 102
		OPCODE_LOOP_NEXT_PACKED_INT32_ARRAY, // 103
		OPCODE_LOOP_NEXT_PACKED_INT64_ARRAY, // 104
		OPCODE_LOOP_NEXT_PACKED_FLOAT32_ARRAY, // 105
		OPCODE_LOOP_NEXT_PACKED_FLOAT64_ARRAY, // 106
		OPCODE_LOOP_NEXT_PACKED_STRING_ARRAY, // 107
		OPCODE_LOOP_NEXT_PACKED_VECTOR2_ARRAY, // 108
		OPCODE_LOOP_NEXT_PACKED_VECTOR3_ARRAY, // 109
		OPCODE_LOOP_NEXT_PACKED_COLOR_ARRAY, // 110
		OPCODE_LOOP_NEXT_PACKED_VECTOR4_ARRAY, // 111
		OPCODE_LOOP_NEXT_OBJECT, // 112
		OPCODE_LOOP_NEXT_RANGE, // 113
		OPCODE_LOAD_GLOBAL, // 114
		OPCODE_LOAD_NAMED_GLOBAL, // 115
		OPCODE_RETYPE_BOOL, // 116
		OPCODE_RETYPE_INT, // 117
		OPCODE_RETYPE_FLOAT, // 118
		OPCODE_RETYPE_STRING, // 119
		OPCODE_RETYPE_VECTOR2, // 120
		OPCODE_RETYPE_VECTOR2I, // 121
		OPCODE_RETYPE_RECT2, // 122
		OPCODE_RETYPE_RECT2I, // 123
		OPCODE_RETYPE_VECTOR3, // 124
		OPCODE_RETYPE_VECTOR3I, // 125
		OPCODE_RETYPE_TRANSFORM2D, // 126
		OPCODE_RETYPE_VECTOR4, // 127
		OPCODE_RETYPE_VECTOR4I, // 128
		OPCODE_RETYPE_PLANE, // 129
		OPCODE_RETYPE_QUATERNION, // 130
		OPCODE_RETYPE_AABB, // 131
		OPCODE_RETYPE_BASIS, // 132
		OPCODE_RETYPE_TRANSFORM3D, // 133
		OPCODE_RETYPE_PROJECTION, // 134
		OPCODE_RETYPE_COLOR, // 135
		OPCODE_RETYPE_STRING_NAME, // 136
		OPCODE_RETYPE_NODE_PATH, // 137
		OPCODE_RETYPE_RID, // 138
		OPCODE_RETYPE_OBJECT, // 139
		OPCODE_RETYPE_CALLABLE, // 140
		OPCODE_RETYPE_SIGNAL, // 141
		OPCODE_RETYPE_DICTIONARY, // 142
		OPCODE_RETYPE_ARRAY, // 143
		OPCODE_RETYPE_PACKED_BYTE_ARRAY, // 144
		OPCODE_RETYPE_PACKED_INT32_ARRAY, // 145
		OPCODE_RETYPE_PACKED_INT64_ARRAY, // 146
		OPCODE_RETYPE_PACKED_FLOAT32_ARRAY, // 147
		OPCODE_RETYPE_PACKED_FLOAT64_ARRAY, // 148
		OPCODE_RETYPE_PACKED_STRING_ARRAY, // 149
		OPCODE_RETYPE_PACKED_VECTOR2_ARRAY, // 150
		OPCODE_RETYPE_PACKED_VECTOR3_ARRAY, // 151
		OPCODE_RETYPE_PACKED_COLOR_ARRAY, // 152
		OPCODE_RETYPE_PACKED_VECTOR4_ARRAY, // 153
		OPCODE_ASSERT, // 154
		OPCODE_BREAKPOINT, // 155
		OPCODE_LINE, // 156
		OPCODE_END, // 157
		OPCODE_COUNT,
	};

	static constexpr int OPCODE_RETYPE_BASE = OPCODE_LOAD_NAMED_GLOBAL; // OPCODE_RETYPE_<T> = base + T.

	struct LocalScopeRecord {
		int line = 0;
		int position = 0;
		bool added = false;
		StringName identifier;
	};

	StringName name = "<anonymous>";
	StringName source_path;
	bool _static = false;
	Vector<OVScriptDataType> arg_types;
	OVScriptDataType result_type;
	MethodInfo info;
	Variant remote_call_config;
	OVScript *owner_script = nullptr;
	int start_line = 0;
	int arg_count = 0;
	int rest_args_slot = -1;
	int stack_slots = 0;
	int arg_pointer_slots = 0;
	HashMap<int, Variant::Type> typed_temporaries;
	List<LocalScopeRecord> local_scopes;
	Vector<int> code;
	Vector<int> default_entry_points;
	Vector<Variant> constants;
	Vector<StringName> name_table;
	Vector<Variant::ValidatedOperatorEvaluator> operator_fns;
	Vector<Variant::MemberValidatedSetter> member_setter_fns;
	Vector<Variant::MemberValidatedGetter> member_getter_fns;
	Vector<Variant::ValidatedKeyedSetter> key_setter_fns;
	Vector<Variant::ValidatedKeyedGetter> key_getter_fns;
	Vector<Variant::ValidatedIndexedSetter> index_setter_fns;
	Vector<Variant::ValidatedIndexedGetter> index_getter_fns;
	Vector<Variant::ValidatedBuiltInMethod> builtin_method_fns;
	Vector<Variant::ValidatedConstructor> constructor_fns;
	Vector<Variant::ValidatedUtilityFunction> utility_fns;
	Vector<UtilityFunctionPtr> language_utility_fns;
	Vector<MethodBind *> method_binds;
	Vector<OVScriptFunction *> lambda_functions; // Owned.

	// What the virtual machine reads: a count and a first-element pointer per
	// table, set when the generator finishes the function. An empty table has
	// count 0 and a null pointer.
	int code_size = 0;
	int optional_arg_count = 0; // default_entry_points' length minus one.
	int constant_count = 0;
	int name_count = 0;
	int operator_fn_count = 0;
	int member_setter_fn_count = 0;
	int member_getter_fn_count = 0;
	int key_setter_fn_count = 0;
	int key_getter_fn_count = 0;
	int index_setter_fn_count = 0;
	int index_getter_fn_count = 0;
	int builtin_method_fn_count = 0;
	int constructor_fn_count = 0;
	int utility_fn_count = 0;
	int language_utility_fn_count = 0;
	int method_bind_count = 0;
	int lambda_function_count = 0;

	const int *code_ptr = nullptr;
	const int *default_entry_points_ptr = nullptr;
	Variant *constants_ptr = nullptr;
	const StringName *name_table_ptr = nullptr;
	const Variant::ValidatedOperatorEvaluator *operator_fns_ptr = nullptr;
	const Variant::MemberValidatedSetter *member_setter_fns_ptr = nullptr;
	const Variant::MemberValidatedGetter *member_getter_fns_ptr = nullptr;
	const Variant::ValidatedKeyedSetter *key_setter_fns_ptr = nullptr;
	const Variant::ValidatedKeyedGetter *key_getter_fns_ptr = nullptr;
	const Variant::ValidatedIndexedSetter *index_setter_fns_ptr = nullptr;
	const Variant::ValidatedIndexedGetter *index_getter_fns_ptr = nullptr;
	const Variant::ValidatedBuiltInMethod *builtin_method_fns_ptr = nullptr;
	const Variant::ValidatedConstructor *constructor_fns_ptr = nullptr;
	const Variant::ValidatedUtilityFunction *utility_fns_ptr = nullptr;
	const UtilityFunctionPtr *language_utility_fns_ptr = nullptr;
	MethodBind *const *method_binds_ptr = nullptr;
	OVScriptFunction *const *lambda_functions_ptr = nullptr;

	bool is_static() const { return _static; }
	StringName get_name() const { return name; }
	StringName get_source_path() const { return source_path; }

	// Sets every count and first-element pointer from the tables.
	void update_table_pointers();

	// Runs the function (the virtual machine).
	Variant call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, ResumeState *p_state = nullptr);

	// Local-variable listing: the locals in scope before a line, in the order
	// they came into scope, each with its innermost stack position.
	void debug_get_stack_member_state(int p_line, List<Pair<StringName, int>> *r_stackvars) const;
	// End of local-variable listing.

	OVScriptFunction();
	~OVScriptFunction();
};
