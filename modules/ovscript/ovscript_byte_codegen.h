#pragma once

// The code generator that writes byte code for the OVScript virtual machine:
// one function as a flat vector of 32-bit words, its constant and name
// tables, the tables of native functions its validated instructions call,
// and the jump patching of its structured statements.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_set.h"
#include "modules/ovscript/ovscript_codegen.h"

class OVScriptByteCodeGenerator : public OVScriptCodeGenerator {
public:
	// Operand indices, stack positions and table indices must stay below this.
	static constexpr uint32_t INDEX_LIMIT = 1u << OVScriptFunction::ADDRESS_BITS;

private:
	struct StackSlot {
		Variant::Type type = Variant::NIL;
		bool can_contain_object = true;
		Vector<int> patch_positions; // Temporaries only: words to patch with the final position.
	};

	// Constant table keys: equal only when the values are the same to the
	// bit, so 0.0 and -0.0 (also inside vectors and containers) and values of
	// different types or typings stay apart.
	struct ConstantComparator {
		static bool compare(const Variant &p_lhs, const Variant &p_rhs);
	};
	struct ConstantHasher {
		static uint32_t hash(const Variant &p_value) { return p_value.hash(); }
	};

	// A dense table of native pointers, each stored once.
	template <typename T>
	struct PointerTable {
		HashMap<uint64_t, int> indices;
		Vector<T> entries;
	};

	OVScriptFunction *function = nullptr; // Owned until write_end returns it.
	bool finished = false;
	String error;
	bool track_lines = false;
	bool track_locals = false;

	Vector<int> code_words;
	Vector<StackSlot> local_slots;
	Vector<int> block_local_counts;
	HashSet<uint32_t> dirty_locals;
	Vector<StackSlot> temporaries;
	Vector<int> used_temporaries;
	List<int> temporary_pool[Variant::VARIANT_MAX];
	RBSet<int> temporaries_to_clear;
	int max_locals = 0;
	int max_instruction_args = 0;
	int current_line = 0;

	HashMap<StringName, int> block_locals;
	Vector<HashMap<StringName, int>> block_locals_stack;
	List<OVScriptFunction::LocalScopeRecord> local_variable_records;

	HashMap<Variant, int, ConstantHasher, ConstantComparator> constant_indices;
	Vector<Variant> constant_values;
	HashMap<StringName, int> name_indices;
	Vector<StringName> names;

	PointerTable<Variant::ValidatedOperatorEvaluator> operator_fns;
	PointerTable<Variant::MemberValidatedSetter> member_setter_fns;
	PointerTable<Variant::MemberValidatedGetter> member_getter_fns;
	PointerTable<Variant::ValidatedKeyedSetter> key_setter_fns;
	PointerTable<Variant::ValidatedKeyedGetter> key_getter_fns;
	PointerTable<Variant::ValidatedIndexedSetter> index_setter_fns;
	PointerTable<Variant::ValidatedIndexedGetter> index_getter_fns;
	PointerTable<Variant::ValidatedBuiltInMethod> builtin_method_fns;
	PointerTable<Variant::ValidatedConstructor> constructor_fns;
	PointerTable<Variant::ValidatedUtilityFunction> utility_fns;
	PointerTable<UtilityFunctionPtr> language_utility_fns;
	PointerTable<MethodBind *> method_binds;
	PointerTable<OVScriptFunction *> lambda_functions;

	Vector<int> default_entry_points;

	// Label stacks of the structured statements.
	Vector<int> if_jump_positions;
	Vector<int> for_exit_jump_positions;
	Vector<Address> for_counter_addresses;
	Vector<Address> for_container_addresses;
	Vector<Address> for_range_from_addresses;
	Vector<Address> for_range_to_addresses;
	Vector<Address> for_range_step_addresses;
	Vector<int> while_exit_jump_positions;
	Vector<int> loop_continue_positions;
	Vector<int> logic_jump_positions_left;
	Vector<int> logic_jump_positions_right;
	void write_logic_operand(const Address &p_operand, OVScriptFunction::Opcode p_jump, Vector<int> &r_positions);
	void write_logic_end(const Address &p_target, OVScriptFunction::Opcode p_through, OVScriptFunction::Opcode p_decided);
	Vector<Address> ternary_results;
	Vector<int> ternary_false_jump_positions;
	Vector<int> ternary_end_jump_positions;
	Vector<Vector<int>> break_jump_lists;

	// Where an instruction writes its result, and what follows it.
	struct ResultTarget {
		Address address; // The operand the instruction writes.
		Address final_target; // Where the value must end up.
		bool owned = false; // address is a temporary taken for this instruction.
		bool store_checked = false; // Copy address to final_target, checking its type.
		bool store_plain = false; // Copy address to final_target as it is.
	};

	void _set_error(const String &p_error);
	void _check_index(uint32_t p_index, const char *p_what);
	void _report_missing_native();

	void append_word(int p_word);
	void append_address(const Address &p_address);
	void append_name(const StringName &p_name);
	void append_constant(const Variant &p_value);
	void patch_jump(int p_position);
	template <typename T>
	int get_table_index(PointerTable<T> &p_table, T p_pointer);
	template <typename T>
	void _store_table(const PointerTable<T> &p_table, Vector<T> &r_vector);

	static bool _is_typed(const Address &p_address);
	static bool _same_slot(const Address &p_a, const Address &p_b);
	Variant::Type _slot_type(const Address &p_address) const;
	Variant _native_class_object(const StringName &p_class);
	void _append_element_type_constant(const OVScriptDataType &p_type);
	void _append_element_type_literals(const OVScriptDataType &p_type);
	void _append_list_count(int p_count);
	// A list block: the count, the operands, the base when given, the result;
	// the caller appends the trailing addresses it counted.
	void _append_operand_list(const Vector<Address> &p_operands, const Address *p_base, const Address &p_result, int p_trailing_addresses = 0);

	// The result operand of an instruction that writes p_result_type (NIL
	// when not known), in place when p_in_place (the slot must already hold
	// that type). A discarded result gets a temporary; a typed destination
	// that the instruction cannot be trusted to fill with its type gets one
	// too, followed by a checked store.
	ResultTarget _begin_result(const Address &p_target, Variant::Type p_result_type, bool p_in_place, const Address *p_operands = nullptr, int p_operand_count = 0);
	void _end_result(const ResultTarget &p_result);

	void _write_call_dynamic(int p_opcode, const Address &p_target, const Address *p_base, const StringName &p_function_name, const Vector<Address> &p_arguments);
	void _write_call_builtin(const Address &p_target, const Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments, bool p_is_static);
	void _write_bound_validated(const Address &p_target, const Address *p_base, MethodBind *p_method, const Vector<Address> &p_arguments);
	static bool _arguments_match(const Vector<Address> &p_arguments, const Vector<Variant::Type> &p_parameter_types);

public:
	// The first fault met while generating (an index past the operand limit,
	// an unknown address mode, a missing native function); empty when none.
	// write_end returns null when there is one.
	String get_error() const { return error; }

	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) override;
	virtual uint32_t add_local(const StringName &p_name, const OVScriptDataType &p_type) override;
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_value) override;
	virtual uint32_t add_or_get_constant(const Variant &p_value) override;
	virtual uint32_t add_or_get_name(const StringName &p_name) override;
	virtual uint32_t add_temporary(const OVScriptDataType &p_type) override;
	virtual void pop_temporary() override;
	virtual void clear_temporaries() override;
	virtual void clear_address(const Address &p_address) override;
	virtual bool is_local_dirty(const Address &p_address) override;
	virtual void start_parameters() override;
	virtual void end_parameters() override;
	virtual void start_block() override;
	virtual void end_block() override;
	virtual void write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, const Variant &p_rpc_config, const OVScriptDataType &p_return_type) override;
	virtual OVScriptFunction *write_end() override;
	virtual void set_initial_line(int p_line) override;
	virtual void write_type_adjust(const Address &p_target, Variant::Type p_builtin_type) override;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) override;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) override;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override;
	virtual void write_and_left_operand(const Address &p_operand) override;
	virtual void write_and_right_operand(const Address &p_operand) override;
	virtual void write_end_and(const Address &p_target) override;
	virtual void write_or_left_operand(const Address &p_operand) override;
	virtual void write_or_right_operand(const Address &p_operand) override;
	virtual void write_end_or(const Address &p_target) override;
	virtual void write_start_ternary(const Address &p_target) override;
	virtual void write_ternary_condition(const Address &p_condition) override;
	virtual void write_ternary_true_expr(const Address &p_value) override;
	virtual void write_ternary_false_expr(const Address &p_value) override;
	virtual void write_end_ternary() override;
	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) override;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	virtual void write_set_member(const Address &p_value, const StringName &p_name) override;
	virtual void write_get_member(const Address &p_target, const StringName &p_name) override;
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) override;
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) override;
	virtual void write_assign(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) override;
	virtual void write_assign_null(const Address &p_target) override;
	virtual void write_assign_true(const Address &p_target) override;
	virtual void write_assign_false(const Address &p_target) override;
	virtual void write_assign_default_parameter(const Address &p_target, const Address &p_source, bool p_use_conversion) override;
	virtual void write_store_global(const Address &p_target, int p_global_index) override;
	virtual void write_store_named_global(const Address &p_target, const StringName &p_name) override;
	virtual void write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override;
	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_ovscript_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	virtual void write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) override;
	virtual void write_construct(const Address &p_target, Variant::Type p_builtin_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) override;
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override;
	virtual void write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) override;
	virtual void write_await(const Address &p_target, const Address &p_operand) override;
	virtual void write_if(const Address &p_condition) override;
	virtual void write_else() override;
	virtual void write_endif() override;
	virtual void write_jump_if_shared(const Address &p_value) override;
	virtual void write_end_jump_if_shared() override;
	virtual void start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type, bool p_is_range) override;
	virtual void write_for_container_assignment(const Address &p_list) override;
	virtual void write_for_range_bounds(const Address &p_from, const Address &p_to, const Address &p_step) override;
	virtual void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) override;
	virtual void write_endfor(bool p_is_range) override;
	virtual void start_while_condition() override;
	virtual void write_while(const Address &p_condition) override;
	virtual void write_endwhile() override;
	virtual void write_break() override;
	virtual void write_continue() override;
	virtual void write_breakpoint() override;
	virtual void write_newline(int p_line) override;
	virtual void write_return(const Address &p_value) override;
	virtual void write_assert(const Address &p_test, const Address &p_message) override;

	virtual ~OVScriptByteCodeGenerator();
};

template <typename T>
inline int OVScriptByteCodeGenerator::get_table_index(PointerTable<T> &p_table, T p_pointer) {
	if (p_pointer == nullptr) {
		_report_missing_native();
	}
	const uint64_t key = (uint64_t)(uintptr_t)(p_pointer);
	const int *existing = p_table.indices.getptr(key);
	if (existing) {
		return *existing;
	}
	const int index = p_table.entries.size();
	_check_index(index, "native function index");
	p_table.indices.insert(key, index);
	p_table.entries.push_back(p_pointer);
	return index;
}
