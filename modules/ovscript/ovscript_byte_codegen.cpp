#include "modules/ovscript/ovscript_byte_codegen.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"

#include <cstring>

using Address = OVScriptCodeGenerator::Address;

template <typename T>
static T &_top(Vector<T> &p_stack) {
	return p_stack.write[p_stack.size() - 1];
}

template <typename T>
static void _pop(Vector<T> &p_stack) {
	p_stack.remove_at(p_stack.size() - 1);
}

/* Constant table keys */

template <typename T>
static bool _same_bits(const Variant &p_a, const Variant &p_b) {
	const T a = p_a;
	const T b = p_b;
	return memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T>
static bool _same_packed_bits(const Variant &p_a, const Variant &p_b) {
	const T a = p_a;
	const T b = p_b;
	return a.size() == b.size() && (a.size() == 0 || memcmp(a.ptr(), b.ptr(), a.size() * sizeof(a[0])) == 0);
}

static bool _constants_identical(const Variant &p_a, const Variant &p_b, int p_depth) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_depth > Variant::MAX_CONTAINER_RECURSION) {
		return false; // Too deep to compare: keep the two apart.
	}
	switch (p_a.get_type()) {
		case Variant::FLOAT:
			return _same_bits<double>(p_a, p_b);
		case Variant::VECTOR2:
			return _same_bits<Vector2>(p_a, p_b);
		case Variant::RECT2:
			return _same_bits<Rect2>(p_a, p_b);
		case Variant::VECTOR3:
			return _same_bits<Vector3>(p_a, p_b);
		case Variant::TRANSFORM2D:
			return _same_bits<Transform2D>(p_a, p_b);
		case Variant::VECTOR4:
			return _same_bits<Vector4>(p_a, p_b);
		case Variant::PLANE:
			return _same_bits<Plane>(p_a, p_b);
		case Variant::QUATERNION:
			return _same_bits<Quaternion>(p_a, p_b);
		case Variant::AABB:
			return _same_bits<::AABB>(p_a, p_b);
		case Variant::BASIS:
			return _same_bits<Basis>(p_a, p_b);
		case Variant::TRANSFORM3D:
			return _same_bits<Transform3D>(p_a, p_b);
		case Variant::PROJECTION:
			return _same_bits<Projection>(p_a, p_b);
		case Variant::COLOR:
			return _same_bits<Color>(p_a, p_b);
		case Variant::PACKED_FLOAT32_ARRAY:
			return _same_packed_bits<PackedFloat32Array>(p_a, p_b);
		case Variant::PACKED_FLOAT64_ARRAY:
			return _same_packed_bits<PackedFloat64Array>(p_a, p_b);
		case Variant::PACKED_VECTOR2_ARRAY:
			return _same_packed_bits<PackedVector2Array>(p_a, p_b);
		case Variant::PACKED_VECTOR3_ARRAY:
			return _same_packed_bits<PackedVector3Array>(p_a, p_b);
		case Variant::PACKED_COLOR_ARRAY:
			return _same_packed_bits<PackedColorArray>(p_a, p_b);
		case Variant::PACKED_VECTOR4_ARRAY:
			return _same_packed_bits<PackedVector4Array>(p_a, p_b);
		case Variant::ARRAY: {
			const Array a = p_a;
			const Array b = p_b;
			if (a.size() != b.size() || a.is_read_only() != b.is_read_only() || a.get_typed_builtin() != b.get_typed_builtin() || a.get_typed_class_name() != b.get_typed_class_name() || a.get_typed_script() != b.get_typed_script()) {
				return false;
			}
			for (int i = 0; i < a.size(); i++) {
				if (!_constants_identical(a[i], b[i], p_depth + 1)) {
					return false;
				}
			}
			return true;
		}
		case Variant::DICTIONARY: {
			const Dictionary a = p_a;
			const Dictionary b = p_b;
			if (a.size() != b.size() || a.is_read_only() != b.is_read_only() || a.get_typed_key_builtin() != b.get_typed_key_builtin() || a.get_typed_key_class_name() != b.get_typed_key_class_name() || a.get_typed_key_script() != b.get_typed_key_script() || a.get_typed_value_builtin() != b.get_typed_value_builtin() || a.get_typed_value_class_name() != b.get_typed_value_class_name() || a.get_typed_value_script() != b.get_typed_value_script()) {
				return false;
			}
			const Array a_keys = a.keys();
			const Array b_keys = b.keys();
			for (int i = 0; i < a_keys.size(); i++) {
				if (!_constants_identical(a_keys[i], b_keys[i], p_depth + 1) || !_constants_identical(a[a_keys[i]], b[b_keys[i]], p_depth + 1)) {
					return false;
				}
			}
			return true;
		}
		default:
			return p_a.hash_compare(p_b);
	}
}

bool OVScriptByteCodeGenerator::ConstantComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	return _constants_identical(p_lhs, p_rhs, 0);
}

/* Shared services */

void OVScriptByteCodeGenerator::_set_error(const String &p_error) {
	if (error.is_empty()) {
		error = p_error;
	}
}

void OVScriptByteCodeGenerator::_check_index(uint32_t p_index, const char *p_what) {
	if (p_index >= INDEX_LIMIT) {
		_set_error(vformat("Function \"%s\" is too large: %s %d is past the limit of %d.", function ? String(function->name) : String(), p_what, (int64_t)p_index, (int64_t)(INDEX_LIMIT - 1)));
	}
}

void OVScriptByteCodeGenerator::_report_missing_native() {
	_set_error(vformat("Compiler bug: a native function of function \"%s\" is missing.", function ? String(function->name) : String()));
}

void OVScriptByteCodeGenerator::append_word(int p_word) {
	code_words.push_back(p_word);
}

void OVScriptByteCodeGenerator::append_address(const Address &p_address) {
	switch (p_address.mode) {
		case Address::SELF:
			append_word(OVScriptFunction::FIXED_SLOT_SELF);
			return;
		case Address::CLASS:
			append_word(OVScriptFunction::FIXED_SLOT_CLASS);
			return;
		case Address::NIL:
			append_word(OVScriptFunction::FIXED_SLOT_NIL);
			return;
		case Address::MEMBER:
			_check_index(p_address.index, "member index");
			append_word((p_address.index & OVScriptFunction::ADDRESS_INDEX_MASK) | (OVScriptFunction::ADDRESS_MEMBER << OVScriptFunction::ADDRESS_BITS));
			return;
		case Address::CONSTANT:
			if (p_address.index >= (uint32_t)constant_values.size()) {
				_set_error(vformat("Compiler bug: constant %d of function \"%s\" does not exist.", (int64_t)p_address.index, function ? String(function->name) : String()));
			}
			append_word((p_address.index & OVScriptFunction::ADDRESS_INDEX_MASK) | (OVScriptFunction::ADDRESS_CONSTANT << OVScriptFunction::ADDRESS_BITS));
			return;
		case Address::LOCAL_VARIABLE:
		case Address::FUNCTION_PARAMETER:
			if (p_address.index < OVScriptFunction::FIXED_SLOT_COUNT || p_address.index >= (uint32_t)max_locals + OVScriptFunction::FIXED_SLOT_COUNT) {
				_set_error(vformat("Compiler bug: stack position %d of function \"%s\" is not a local.", (int64_t)p_address.index, function ? String(function->name) : String()));
			}
			append_word(p_address.index & OVScriptFunction::ADDRESS_INDEX_MASK);
			return;
		case Address::TEMPORARY:
			if (p_address.index >= (uint32_t)temporaries.size()) {
				_set_error(vformat("Compiler bug: temporary %d of function \"%s\" does not exist.", (int64_t)p_address.index, function ? String(function->name) : String()));
				append_word(OVScriptFunction::FIXED_SLOT_NIL);
				return;
			}
			temporaries.write[p_address.index].patch_positions.push_back(code_words.size());
			append_word(-1); // Patched with the final stack position by write_end.
			return;
	}
	_set_error(vformat("Compiler bug: unknown operand address mode %d.", (int)p_address.mode));
	append_word(OVScriptFunction::FIXED_SLOT_NIL);
}

void OVScriptByteCodeGenerator::append_name(const StringName &p_name) {
	append_word(add_or_get_name(p_name));
}

void OVScriptByteCodeGenerator::append_constant(const Variant &p_value) {
	append_word((add_or_get_constant(p_value) & OVScriptFunction::ADDRESS_INDEX_MASK) | (OVScriptFunction::ADDRESS_CONSTANT << OVScriptFunction::ADDRESS_BITS));
}

void OVScriptByteCodeGenerator::patch_jump(int p_position) {
	ERR_FAIL_INDEX(p_position, code_words.size());
	code_words.write[p_position] = code_words.size();
}

template <typename T>
void OVScriptByteCodeGenerator::_store_table(const PointerTable<T> &p_table, Vector<T> &r_vector) {
	r_vector = p_table.entries;
}

bool OVScriptByteCodeGenerator::_is_typed(const Address &p_address) {
	return p_address.type.kind == OVScriptDataType::BUILTIN_TYPE;
}

bool OVScriptByteCodeGenerator::_same_slot(const Address &p_a, const Address &p_b) {
	if (p_a.mode != p_b.mode) {
		return false;
	}
	switch (p_a.mode) {
		case Address::MEMBER:
		case Address::CONSTANT:
		case Address::LOCAL_VARIABLE:
		case Address::FUNCTION_PARAMETER:
		case Address::TEMPORARY:
			return p_a.index == p_b.index;
		default:
			return true;
	}
}

Variant::Type OVScriptByteCodeGenerator::_slot_type(const Address &p_address) const {
	if (p_address.mode == Address::TEMPORARY && p_address.index < (uint32_t)temporaries.size()) {
		return temporaries[p_address.index].type;
	}
	return Variant::NIL;
}

Variant OVScriptByteCodeGenerator::_native_class_object(const StringName &p_class) {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	const int *index = language ? language->global_indices.getptr(p_class) : nullptr;
	if (!index || *index < 0 || *index >= language->global_values.size()) {
		_set_error(vformat("Engine class \"%s\" is not registered with the language.", String(p_class)));
		return Variant();
	}
	return language->global_values[*index];
}

void OVScriptByteCodeGenerator::_append_element_type_constant(const OVScriptDataType &p_type) {
	append_constant(p_type.script_class ? Variant(p_type.script_class) : Variant());
}

void OVScriptByteCodeGenerator::_append_element_type_literals(const OVScriptDataType &p_type) {
	append_word(p_type.variant_type);
	append_name(p_type.engine_class);
}

void OVScriptByteCodeGenerator::_append_list_count(int p_count) {
	append_word(p_count);
	if (p_count > max_instruction_args) {
		max_instruction_args = p_count;
	}
}

void OVScriptByteCodeGenerator::_append_operand_list(const Vector<Address> &p_operands, const Address *p_base, const Address &p_result, int p_trailing_addresses) {
	_append_list_count(p_operands.size() + (p_base ? 1 : 0) + 1 + p_trailing_addresses);
	for (const Address &operand : p_operands) {
		append_address(operand);
	}
	if (p_base) {
		append_address(*p_base);
	}
	append_address(p_result);
}

static OVScriptDataType _element_type(const OVScriptDataType &p_type, int p_index) {
	if (p_index < 0 || p_index >= p_type.container_element_types.size()) {
		return OVScriptDataType();
	}
	return p_type.container_element_types[p_index];
}

static OVScriptDataType _builtin_data_type(Variant::Type p_type) {
	OVScriptDataType type;
	if (p_type != Variant::NIL) {
		type.kind = OVScriptDataType::BUILTIN_TYPE;
		type.variant_type = p_type;
	}
	return type;
}

// Whether retyping a slot that already holds the type leaves its value.
static bool _retype_keeps_value(Variant::Type p_type) {
	return p_type > Variant::NIL && p_type <= Variant::ARRAY && p_type != Variant::OBJECT;
}

/* Result operands */

OVScriptByteCodeGenerator::ResultTarget OVScriptByteCodeGenerator::_begin_result(const Address &p_target, Variant::Type p_result_type, bool p_in_place, const Address *p_operands, int p_operand_count) {
	ResultTarget result;
	result.final_target = p_target;
	const bool in_place = p_in_place && p_result_type != Variant::NIL;

	bool route = false;
	bool checked = false;
	if (p_target.mode == Address::NIL) {
		route = true;
	} else if (_is_typed(p_target) && p_target.type.variant_type != Variant::NIL && p_target.type.variant_type != p_result_type) {
		// The destination is typed and the instruction does not promise that
		// type: write to a temporary and store with a type check.
		route = true;
		checked = true;
	} else if (in_place) {
		const bool holds_type = p_target.mode == Address::TEMPORARY || (_is_typed(p_target) && p_target.type.variant_type == p_result_type);
		if (!holds_type) {
			route = true; // An untyped local may hold anything: never write a typed payload into it.
		} else if (p_target.mode == Address::TEMPORARY && _slot_type(p_target) != p_result_type) {
			for (int i = 0; i < p_operand_count; i++) {
				if (_same_slot(p_target, p_operands[i])) {
					route = true; // Retyping would destroy an operand.
					break;
				}
			}
		}
	}

	if (!route) {
		result.address = p_target;
		if (in_place && p_target.mode == Address::TEMPORARY && _slot_type(p_target) != p_result_type) {
			write_type_adjust(p_target, p_result_type);
		}
		return result;
	}

	const OVScriptDataType temporary_type = checked ? OVScriptDataType() : _builtin_data_type(p_result_type);
	result.address = Address(Address::TEMPORARY, add_temporary(temporary_type), temporary_type);
	result.owned = true;
	if (in_place && _slot_type(result.address) != p_result_type) {
		write_type_adjust(result.address, p_result_type);
	}
	if (p_target.mode != Address::NIL) {
		result.store_checked = checked;
		result.store_plain = !checked;
	}
	return result;
}

void OVScriptByteCodeGenerator::_end_result(const ResultTarget &p_result) {
	if (p_result.store_checked) {
		write_assign_with_conversion(p_result.final_target, p_result.address);
		const Variant::Type type = p_result.final_target.type.variant_type;
		if (_retype_keeps_value(type) && !p_result.final_target.type.has_container_element_types()) {
			// A failed conversion must still leave a value of the type (a
			// typed container store stops the call instead).
			write_type_adjust(p_result.final_target, type);
		}
	} else if (p_result.store_plain) {
		write_assign(p_result.final_target, p_result.address);
	}
	if (p_result.owned) {
		pop_temporary();
	}
}

/* Locals, blocks and temporaries */

uint32_t OVScriptByteCodeGenerator::add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) {
	if (function) {
		function->arg_count++;
		function->arg_types.push_back(p_type);
		if (p_is_optional) {
			function->optional_arg_count++;
		}
	}
	return add_local(p_name, p_type);
}

uint32_t OVScriptByteCodeGenerator::add_local(const StringName &p_name, const OVScriptDataType &p_type) {
	const uint32_t position = local_slots.size() + OVScriptFunction::FIXED_SLOT_COUNT;
	_check_index(position, "stack position");
	StackSlot slot;
	slot.type = p_type.kind == OVScriptDataType::BUILTIN_TYPE ? p_type.variant_type : Variant::NIL;
	slot.can_contain_object = p_type.can_contain_object();
	local_slots.push_back(slot);
	if (local_slots.size() > max_locals) {
		max_locals = local_slots.size();
	}
	if (track_locals) {
		block_locals[p_name] = position;
		OVScriptFunction::LocalScopeRecord record;
		record.line = current_line;
		record.position = position;
		record.added = true;
		record.identifier = p_name;
		local_variable_records.push_back(record);
	}
	return position;
}

uint32_t OVScriptByteCodeGenerator::add_local_constant(const StringName &p_name, const Variant &p_value) {
	return add_or_get_constant(p_value);
}

uint32_t OVScriptByteCodeGenerator::add_or_get_constant(const Variant &p_value) {
	const int *existing = constant_indices.getptr(p_value);
	if (existing) {
		return *existing;
	}
	const int index = constant_values.size();
	_check_index(index, "constant index");
	constant_indices.insert(p_value, index);
	constant_values.push_back(p_value);
	return index;
}

uint32_t OVScriptByteCodeGenerator::add_or_get_name(const StringName &p_name) {
	const int *existing = name_indices.getptr(p_name);
	if (existing) {
		return *existing;
	}
	const int index = names.size();
	_check_index(index, "name index");
	name_indices.insert(p_name, index);
	names.push_back(p_name);
	return index;
}

uint32_t OVScriptByteCodeGenerator::add_temporary(const OVScriptDataType &p_type) {
	Variant::Type slot_type = Variant::NIL;
	if (p_type.kind == OVScriptDataType::BUILTIN_TYPE && (p_type.variant_type < Variant::OBJECT || p_type.variant_type == Variant::CALLABLE || p_type.variant_type == Variant::SIGNAL)) {
		slot_type = p_type.variant_type;
	}
	List<int> &pool = temporary_pool[slot_type];
	if (pool.is_empty()) {
		StackSlot slot;
		slot.type = slot_type;
		slot.can_contain_object = p_type.can_contain_object();
		pool.push_back(temporaries.size());
		temporaries.push_back(slot);
	}
	const int index = pool.front()->get();
	pool.erase(pool.front());
	used_temporaries.push_back(index);
	return index;
}

void OVScriptByteCodeGenerator::pop_temporary() {
	ERR_FAIL_COND(used_temporaries.is_empty());
	const int index = used_temporaries[used_temporaries.size() - 1];
	used_temporaries.remove_at(used_temporaries.size() - 1);
	if (temporaries[index].can_contain_object) {
		temporaries_to_clear.insert(index);
	}
	temporary_pool[temporaries[index].type].push_back(index);
}

void OVScriptByteCodeGenerator::clear_temporaries() {
	for (const int &index : temporaries_to_clear) {
		if (temporaries[index].can_contain_object) {
			clear_address(Address(Address::TEMPORARY, index));
		}
	}
	temporaries_to_clear.clear();
}

void OVScriptByteCodeGenerator::clear_address(const Address &p_address) {
	if (p_address.type.kind == OVScriptDataType::BUILTIN_TYPE) {
		switch (p_address.type.variant_type) {
			case Variant::NIL:
			case Variant::OBJECT:
				write_assign_null(p_address);
				break;
			case Variant::BOOL:
				write_assign_false(p_address);
				break;
			case Variant::DICTIONARY:
				if (p_address.type.has_container_element_types()) {
					write_construct_typed_dictionary(p_address, _element_type(p_address.type, 0), _element_type(p_address.type, 1), Vector<Address>());
				} else {
					write_construct(p_address, Variant::DICTIONARY, Vector<Address>());
				}
				break;
			case Variant::ARRAY:
				if (p_address.type.has_container_element_types()) {
					write_construct_typed_array(p_address, _element_type(p_address.type, 0), Vector<Address>());
				} else {
					write_construct(p_address, Variant::ARRAY, Vector<Address>());
				}
				break;
			default:
				write_construct(p_address, p_address.type.variant_type, Vector<Address>());
				break;
		}
	} else {
		write_assign_null(p_address);
	}
	if (p_address.mode == Address::LOCAL_VARIABLE) {
		dirty_locals.erase(p_address.index);
	}
}

bool OVScriptByteCodeGenerator::is_local_dirty(const Address &p_address) {
	ERR_FAIL_COND_V(p_address.mode != Address::LOCAL_VARIABLE, false);
	return dirty_locals.has(p_address.index);
}

void OVScriptByteCodeGenerator::start_parameters() {
	if (!function || function->optional_arg_count == 0) {
		return;
	}
	append_word(OVScriptFunction::OPCODE_JUMP_TO_DEFAULTS);
	default_entry_points.push_back(code_words.size());
}

void OVScriptByteCodeGenerator::end_parameters() {
	default_entry_points.reverse();
}

void OVScriptByteCodeGenerator::start_block() {
	block_local_counts.push_back(local_slots.size());
	if (track_locals) {
		block_locals_stack.push_back(block_locals);
		block_locals.clear();
	}
}

void OVScriptByteCodeGenerator::end_block() {
	ERR_FAIL_COND(block_local_counts.is_empty());
	const int count = block_local_counts[block_local_counts.size() - 1];
	block_local_counts.remove_at(block_local_counts.size() - 1);
	for (int i = count; i < local_slots.size(); i++) {
		dirty_locals.insert(i + OVScriptFunction::FIXED_SLOT_COUNT);
	}
	local_slots.resize(count);
	if (track_locals) {
		for (const KeyValue<StringName, int> &E : block_locals) {
			OVScriptFunction::LocalScopeRecord record;
			record.line = current_line;
			record.position = E.value;
			record.added = false;
			record.identifier = E.key;
			local_variable_records.push_back(record);
		}
		if (!block_locals_stack.is_empty()) {
			block_locals = _top(block_locals_stack);
			_pop(block_locals_stack);
		} else {
			block_locals.clear();
		}
	}
}

/* Starting and finishing */

void OVScriptByteCodeGenerator::write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, const Variant &p_rpc_config, const OVScriptDataType &p_return_type) {
	if (function && !finished) {
		memdelete(function);
	}
	function = memnew(OVScriptFunction);
	finished = false;
	function->name = p_function_name;
	function->owner_script = p_script;
	if (p_script) {
		function->source_path = p_script->get_source_path();
	}
	function->_static = p_static;
	function->result_type = p_return_type;
	function->remote_call_config = p_rpc_config;
	function->arg_count = 0;

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	track_lines = language && language->track_call_stacks;
	track_locals = language && language->track_local_variables;
}

OVScriptFunction *OVScriptByteCodeGenerator::write_end() {
	ERR_FAIL_NULL_V(function, nullptr);
	append_word(OVScriptFunction::OPCODE_END);

	for (int i = 0; i < temporaries.size(); i++) {
		const uint32_t position = max_locals + i + OVScriptFunction::FIXED_SLOT_COUNT;
		_check_index(position, "stack position");
		for (const int &patch : temporaries[i].patch_positions) {
			code_words.write[patch] = position;
		}
		if (temporaries[i].type != Variant::NIL) {
			function->typed_temporaries[position] = temporaries[i].type;
		}
	}

	function->constants = constant_values;
	function->name_table = names;
	function->code = code_words;
	function->default_entry_points = default_entry_points;
	_store_table(operator_fns, function->operator_fns);
	_store_table(member_setter_fns, function->member_setter_fns);
	_store_table(member_getter_fns, function->member_getter_fns);
	_store_table(key_setter_fns, function->key_setter_fns);
	_store_table(key_getter_fns, function->key_getter_fns);
	_store_table(index_setter_fns, function->index_setter_fns);
	_store_table(index_getter_fns, function->index_getter_fns);
	_store_table(builtin_method_fns, function->builtin_method_fns);
	_store_table(constructor_fns, function->constructor_fns);
	_store_table(utility_fns, function->utility_fns);
	_store_table(language_utility_fns, function->language_utility_fns);
	_store_table(method_binds, function->method_binds);
	// The function owns its lambdas from here on, also when it is discarded below.
	_store_table(lambda_functions, function->lambda_functions);
	lambda_functions = PointerTable<OVScriptFunction *>();
	if (track_locals) {
		function->local_scopes = local_variable_records;
	}
	function->stack_slots = max_locals + temporaries.size() + OVScriptFunction::FIXED_SLOT_COUNT;
	function->arg_pointer_slots = max_instruction_args;
	function->update_table_pointers();

	OVScriptFunction *result = function;
	function = nullptr;
	if (!error.is_empty()) {
		memdelete(result);
		return nullptr;
	}
	finished = true;
	return result;
}

void OVScriptByteCodeGenerator::set_initial_line(int p_line) {
	if (function) {
		function->start_line = p_line;
	}
}

OVScriptByteCodeGenerator::~OVScriptByteCodeGenerator() {
	if (function && !finished) {
		// The unfinished function takes the lambdas written so far with it.
		_store_table(lambda_functions, function->lambda_functions);
		memdelete(function);
	}
}

/* Operators and type tests */

void OVScriptByteCodeGenerator::write_type_adjust(const Address &p_target, Variant::Type p_builtin_type) {
	if (p_builtin_type == Variant::NIL) {
		return;
	}
	if (p_builtin_type < 0 || p_builtin_type >= Variant::VARIANT_MAX) {
		_set_error(vformat("Compiler bug: no type adjustment for type %d.", (int)p_builtin_type));
		return;
	}
	append_word(OVScriptFunction::OPCODE_RETYPE_BASE + p_builtin_type);
	append_address(p_target);
}

void OVScriptByteCodeGenerator::write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) {
	if (_is_typed(p_operand)) {
		Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_operator, p_operand.type.variant_type, Variant::NIL);
		if (evaluator) {
			// The evaluator writes its result in place: the target must hold the result type.
			ResultTarget result = _begin_result(p_target, Variant::get_operator_return_type(p_operator, p_operand.type.variant_type, Variant::NIL), true, &p_operand, 1);
			append_word(OVScriptFunction::OPCODE_OPERATOR_FN);
			append_address(p_operand);
			append_address(Address());
			append_address(result.address);
			append_word(get_table_index(operator_fns, evaluator));
			_end_result(result);
			return;
		}
	}
	append_word(OVScriptFunction::OPCODE_OPERATOR_CACHED);
	append_address(p_operand);
	append_address(Address());
	append_address(p_target);
	append_word(p_operator);
	for (int i = 0; i < 4; i++) {
		append_word(0);
	}
}

// Integer division and modulo by an integer (also of integer vectors) stay
// generic so that the run-time path reports a division by zero.
static bool _is_integer_division(Variant::Operator p_operator, Variant::Type p_left, Variant::Type p_right) {
	if (p_operator != Variant::OP_DIVIDE && p_operator != Variant::OP_MODULE) {
		return false;
	}
	if (p_left == Variant::INT) {
		return p_operator == Variant::OP_MODULE || p_right == Variant::INT;
	}
	if (p_left == Variant::VECTOR2I || p_left == Variant::VECTOR3I || p_left == Variant::VECTOR4I) {
		return p_right == Variant::INT || p_right == p_left;
	}
	return false;
}

void OVScriptByteCodeGenerator::write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) {
	if (_is_typed(p_left_operand) && _is_typed(p_right_operand)) {
		const Variant::Type left = p_left_operand.type.variant_type;
		const Variant::Type right = p_right_operand.type.variant_type;
		Variant::ValidatedOperatorEvaluator evaluator = _is_integer_division(p_operator, left, right) ? nullptr : Variant::get_validated_operator_evaluator(p_operator, left, right);
		if (evaluator) {
			const Address operands[2] = { p_left_operand, p_right_operand };
			ResultTarget result = _begin_result(p_target, Variant::get_operator_return_type(p_operator, left, right), true, operands, 2);
			append_word(OVScriptFunction::OPCODE_OPERATOR_FN);
			append_address(p_left_operand);
			append_address(p_right_operand);
			append_address(result.address);
			append_word(get_table_index(operator_fns, evaluator));
			_end_result(result);
			return;
		}
	}
	append_word(OVScriptFunction::OPCODE_OPERATOR_CACHED);
	append_address(p_left_operand);
	append_address(p_right_operand);
	append_address(p_target);
	append_word(p_operator);
	for (int i = 0; i < 4; i++) {
		append_word(0);
	}
}

void OVScriptByteCodeGenerator::write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) {
	switch (p_type.kind) {
		case OVScriptDataType::SCRIPT_CLASS:
		case OVScriptDataType::OVSCRIPT_CLASS:
			append_word(OVScriptFunction::OPCODE_IS_SCRIPT_CLASS);
			append_address(p_target);
			append_address(p_source);
			append_constant(Variant(p_type.script_class));
			return;
		case OVScriptDataType::ENGINE_CLASS:
			append_word(OVScriptFunction::OPCODE_IS_ENGINE_CLASS);
			append_address(p_target);
			append_address(p_source);
			append_name(p_type.engine_class);
			return;
		case OVScriptDataType::BUILTIN_TYPE:
			if (p_type.variant_type == Variant::DICTIONARY && p_type.has_container_element_types()) {
				const OVScriptDataType key = _element_type(p_type, 0);
				const OVScriptDataType value = _element_type(p_type, 1);
				append_word(OVScriptFunction::OPCODE_IS_DICTIONARY_OF);
				append_address(p_target);
				append_address(p_source);
				_append_element_type_constant(key);
				_append_element_type_constant(value);
				_append_element_type_literals(key);
				_append_element_type_literals(value);
			} else if (p_type.variant_type == Variant::ARRAY && p_type.has_container_element_types()) {
				const OVScriptDataType element = _element_type(p_type, 0);
				append_word(OVScriptFunction::OPCODE_IS_ARRAY_OF);
				append_address(p_target);
				append_address(p_source);
				_append_element_type_constant(element);
				_append_element_type_literals(element);
			} else {
				append_word(OVScriptFunction::OPCODE_IS_BUILTIN);
				append_address(p_target);
				append_address(p_source);
				append_word(p_type.variant_type);
			}
			return;
		default:
			break;
	}
	ERR_PRINT("Compiler bug: unresolved type in type test.");
	append_word(OVScriptFunction::OPCODE_SET_FALSE);
	append_address(p_target);
}

/* Short-circuit logic and the conditional expression */

// Both operands of "and" ("or") jump ahead when false (true); the end
// stores the value of running through, jumps over the other store, and the
// operands' jumps land on the store of the value that decided.
void OVScriptByteCodeGenerator::write_logic_operand(const Address &p_operand, OVScriptFunction::Opcode p_jump, Vector<int> &r_positions) {
	append_word(p_jump);
	append_address(p_operand);
	r_positions.push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_logic_end(const Address &p_target, OVScriptFunction::Opcode p_through, OVScriptFunction::Opcode p_decided) {
	ERR_FAIL_COND(logic_jump_positions_left.is_empty() || logic_jump_positions_right.is_empty());
	append_word(p_through);
	append_address(p_target);
	append_word(OVScriptFunction::OPCODE_JUMP);
	append_word(code_words.size() + 3);
	patch_jump(_top(logic_jump_positions_left));
	patch_jump(_top(logic_jump_positions_right));
	_pop(logic_jump_positions_left);
	_pop(logic_jump_positions_right);
	append_word(p_decided);
	append_address(p_target);
}

void OVScriptByteCodeGenerator::write_and_left_operand(const Address &p_operand) {
	write_logic_operand(p_operand, OVScriptFunction::OPCODE_JUMP_IF_FALSE, logic_jump_positions_left);
}

void OVScriptByteCodeGenerator::write_and_right_operand(const Address &p_operand) {
	write_logic_operand(p_operand, OVScriptFunction::OPCODE_JUMP_IF_FALSE, logic_jump_positions_right);
}

void OVScriptByteCodeGenerator::write_end_and(const Address &p_target) {
	write_logic_end(p_target, OVScriptFunction::OPCODE_SET_TRUE, OVScriptFunction::OPCODE_SET_FALSE);
}

void OVScriptByteCodeGenerator::write_or_left_operand(const Address &p_operand) {
	write_logic_operand(p_operand, OVScriptFunction::OPCODE_JUMP_IF_TRUE, logic_jump_positions_left);
}

void OVScriptByteCodeGenerator::write_or_right_operand(const Address &p_operand) {
	write_logic_operand(p_operand, OVScriptFunction::OPCODE_JUMP_IF_TRUE, logic_jump_positions_right);
}

void OVScriptByteCodeGenerator::write_end_or(const Address &p_target) {
	write_logic_end(p_target, OVScriptFunction::OPCODE_SET_FALSE, OVScriptFunction::OPCODE_SET_TRUE);
}

void OVScriptByteCodeGenerator::write_start_ternary(const Address &p_target) {
	ternary_results.push_back(p_target);
}

void OVScriptByteCodeGenerator::write_ternary_condition(const Address &p_condition) {
	append_word(OVScriptFunction::OPCODE_JUMP_IF_FALSE);
	append_address(p_condition);
	ternary_false_jump_positions.push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_ternary_true_expr(const Address &p_value) {
	ERR_FAIL_COND(ternary_results.is_empty() || ternary_false_jump_positions.is_empty());
	append_word(OVScriptFunction::OPCODE_COPY);
	append_address(_top(ternary_results));
	append_address(p_value);
	append_word(OVScriptFunction::OPCODE_JUMP);
	ternary_end_jump_positions.push_back(code_words.size());
	append_word(0);
	patch_jump(_top(ternary_false_jump_positions));
	_pop(ternary_false_jump_positions);
}

void OVScriptByteCodeGenerator::write_ternary_false_expr(const Address &p_value) {
	ERR_FAIL_COND(ternary_results.is_empty());
	append_word(OVScriptFunction::OPCODE_COPY);
	append_address(_top(ternary_results));
	append_address(p_value);
}

void OVScriptByteCodeGenerator::write_end_ternary() {
	ERR_FAIL_COND(ternary_results.is_empty() || ternary_end_jump_positions.is_empty());
	patch_jump(_top(ternary_end_jump_positions));
	_pop(ternary_end_jump_positions);
	_pop(ternary_results);
}

/* Keyed, indexed, named, member and static access */

void OVScriptByteCodeGenerator::write_set(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (_is_typed(p_target)) {
		const Variant::Type type = p_target.type.variant_type;
		const Variant::Type element_type = Variant::get_indexed_element_type(type);
		Variant::ValidatedIndexedSetter indexed_setter = Variant::get_member_validated_indexed_setter(type);
		if (_is_typed(p_index) && p_index.type.variant_type == Variant::INT && indexed_setter && _is_typed(p_source) && element_type != Variant::NIL && p_source.type.variant_type == element_type) {
			append_word(OVScriptFunction::OPCODE_SET_INDEX_FN);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append_word(get_table_index(index_setter_fns, indexed_setter));
			return;
		}
		Variant::ValidatedKeyedSetter keyed_setter = Variant::get_member_validated_keyed_setter(type);
		if (keyed_setter) {
			append_word(OVScriptFunction::OPCODE_SET_KEY_FN);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append_word(get_table_index(key_setter_fns, keyed_setter));
			return;
		}
	}
	append_word(OVScriptFunction::OPCODE_SET_KEY);
	append_address(p_target);
	append_address(p_index);
	append_address(p_source);
}

void OVScriptByteCodeGenerator::write_get(const Address &p_target, const Address &p_index, const Address &p_source) {
	int opcode = OVScriptFunction::OPCODE_GET_KEY;
	int table_index = -1;
	Variant::Type result_type = Variant::NIL; // The element read may be of any type...
	if (_is_typed(p_source)) {
		const Variant::Type type = p_source.type.variant_type;
		Variant::ValidatedIndexedGetter indexed_getter = Variant::get_member_validated_indexed_getter(type);
		Variant::ValidatedKeyedGetter keyed_getter = Variant::get_member_validated_keyed_getter(type);
		if (_is_typed(p_index) && p_index.type.variant_type == Variant::INT && indexed_getter) {
			opcode = OVScriptFunction::OPCODE_GET_INDEX_FN;
			table_index = get_table_index(index_getter_fns, indexed_getter);
			result_type = Variant::get_indexed_element_type(type); // ...unless the container fixes it.
		} else if (keyed_getter) {
			opcode = OVScriptFunction::OPCODE_GET_KEY_FN;
			table_index = get_table_index(key_getter_fns, keyed_getter);
		}
	}
	ResultTarget result = _begin_result(p_target, result_type, false);
	append_word(opcode);
	append_address(p_source);
	append_address(p_index);
	append_address(result.address);
	if (table_index >= 0) {
		append_word(table_index);
	}
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (_is_typed(p_target) && _is_typed(p_source)) {
		const Variant::Type member_type = Variant::get_member_type(p_target.type.variant_type, p_name);
		Variant::MemberValidatedSetter setter = Variant::get_member_validated_setter(p_target.type.variant_type, p_name);
		if (setter && member_type != Variant::NIL && p_source.type.variant_type == member_type) {
			append_word(OVScriptFunction::OPCODE_SET_PROPERTY_FN);
			append_address(p_target);
			append_address(p_source);
			append_word(get_table_index(member_setter_fns, setter));
			return;
		}
	}
	append_word(OVScriptFunction::OPCODE_SET_PROPERTY);
	append_address(p_target);
	append_address(p_source);
	append_name(p_name);
}

void OVScriptByteCodeGenerator::write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (_is_typed(p_source)) {
		Variant::MemberValidatedGetter getter = Variant::get_member_validated_getter(p_source.type.variant_type, p_name);
		if (getter) {
			// The getter writes its value in place: the target must hold the member's type.
			ResultTarget result = _begin_result(p_target, Variant::get_member_type(p_source.type.variant_type, p_name), true, &p_source, 1);
			append_word(OVScriptFunction::OPCODE_GET_PROPERTY_FN);
			append_address(p_source);
			append_address(result.address);
			append_word(get_table_index(member_getter_fns, getter));
			_end_result(result);
			return;
		}
	}
	// A property read by name may give any value (nil on a freed object).
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_GET_PROPERTY);
	append_address(p_source);
	append_address(result.address);
	append_name(p_name);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_set_member(const Address &p_value, const StringName &p_name) {
	append_word(OVScriptFunction::OPCODE_SET_SELF_PROPERTY);
	append_address(p_value);
	append_name(p_name);
}

void OVScriptByteCodeGenerator::write_get_member(const Address &p_target, const StringName &p_name) {
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_GET_SELF_PROPERTY);
	append_address(result.address);
	append_name(p_name);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) {
	_check_index(p_index, "static variable index");
	append_word(OVScriptFunction::OPCODE_SET_STATIC);
	append_address(p_value);
	append_address(p_class);
	append_word(p_index);
}

void OVScriptByteCodeGenerator::write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) {
	_check_index(p_index, "static variable index");
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_GET_STATIC);
	append_address(result.address);
	append_address(p_class);
	append_word(p_index);
	_end_result(result);
}

/* Assignments, globals and casts */

void OVScriptByteCodeGenerator::write_assign(const Address &p_target, const Address &p_source) {
	if (_is_typed(p_target) && p_target.type.variant_type == Variant::ARRAY && p_target.type.has_container_element_types()) {
		const OVScriptDataType element = _element_type(p_target.type, 0);
		append_word(OVScriptFunction::OPCODE_STORE_AS_ARRAY_OF);
		append_address(p_target);
		append_address(p_source);
		_append_element_type_constant(element);
		_append_element_type_literals(element);
	} else if (_is_typed(p_target) && p_target.type.variant_type == Variant::DICTIONARY && p_target.type.has_container_element_types()) {
		const OVScriptDataType key = _element_type(p_target.type, 0);
		const OVScriptDataType value = _element_type(p_target.type, 1);
		append_word(OVScriptFunction::OPCODE_STORE_AS_DICTIONARY_OF);
		append_address(p_target);
		append_address(p_source);
		_append_element_type_constant(key);
		_append_element_type_constant(value);
		_append_element_type_literals(key);
		_append_element_type_literals(value);
	} else if (_is_typed(p_target) && _is_typed(p_source) && p_target.type.variant_type != p_source.type.variant_type) {
		append_word(OVScriptFunction::OPCODE_STORE_AS_BUILTIN);
		append_address(p_target);
		append_address(p_source);
		append_word(p_target.type.variant_type);
	} else {
		append_word(OVScriptFunction::OPCODE_COPY);
		append_address(p_target);
		append_address(p_source);
	}
}

void OVScriptByteCodeGenerator::write_assign_with_conversion(const Address &p_target, const Address &p_source) {
	switch (p_target.type.kind) {
		case OVScriptDataType::SCRIPT_CLASS:
		case OVScriptDataType::OVSCRIPT_CLASS:
			append_word(OVScriptFunction::OPCODE_STORE_AS_SCRIPT_CLASS);
			append_address(p_target);
			append_address(p_source);
			append_constant(Variant(p_target.type.script_class));
			return;
		case OVScriptDataType::ENGINE_CLASS:
			append_word(OVScriptFunction::OPCODE_STORE_AS_ENGINE_CLASS);
			append_address(p_target);
			append_address(p_source);
			append_constant(_native_class_object(p_target.type.engine_class));
			return;
		case OVScriptDataType::BUILTIN_TYPE:
			if ((p_target.type.variant_type == Variant::ARRAY || p_target.type.variant_type == Variant::DICTIONARY) && p_target.type.has_container_element_types()) {
				write_assign(p_target, p_source);
			} else {
				append_word(OVScriptFunction::OPCODE_STORE_AS_BUILTIN);
				append_address(p_target);
				append_address(p_source);
				append_word(p_target.type.variant_type);
			}
			return;
		default:
			break;
	}
	ERR_PRINT("Compiler bug: unresolved assign.");
	append_word(OVScriptFunction::OPCODE_COPY);
	append_address(p_target);
	append_address(p_source);
}

void OVScriptByteCodeGenerator::write_assign_null(const Address &p_target) {
	append_word(OVScriptFunction::OPCODE_SET_NIL);
	append_address(p_target);
}

void OVScriptByteCodeGenerator::write_assign_true(const Address &p_target) {
	append_word(OVScriptFunction::OPCODE_SET_TRUE);
	append_address(p_target);
}

void OVScriptByteCodeGenerator::write_assign_false(const Address &p_target) {
	append_word(OVScriptFunction::OPCODE_SET_FALSE);
	append_address(p_target);
}

void OVScriptByteCodeGenerator::write_assign_default_parameter(const Address &p_target, const Address &p_source, bool p_use_conversion) {
	if (p_use_conversion) {
		write_assign_with_conversion(p_target, p_source);
	} else {
		write_assign(p_target, p_source);
	}
	default_entry_points.push_back(code_words.size());
}

void OVScriptByteCodeGenerator::write_store_global(const Address &p_target, int p_global_index) {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (p_global_index < 0 || (language && p_global_index >= language->global_values.size())) {
		_set_error(vformat("Compiler bug: global %d does not exist.", p_global_index));
	}
	append_word(OVScriptFunction::OPCODE_LOAD_GLOBAL);
	append_address(p_target);
	append_word(p_global_index);
}

void OVScriptByteCodeGenerator::write_store_named_global(const Address &p_target, const StringName &p_name) {
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_LOAD_NAMED_GLOBAL);
	append_address(result.address);
	append_name(p_name);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) {
	switch (p_type.kind) {
		case OVScriptDataType::SCRIPT_CLASS:
		case OVScriptDataType::OVSCRIPT_CLASS:
			append_word(OVScriptFunction::OPCODE_CAST_SCRIPT_CLASS);
			append_address(p_source);
			append_address(p_target);
			append_constant(Variant(p_type.script_class));
			return;
		case OVScriptDataType::ENGINE_CLASS:
			append_word(OVScriptFunction::OPCODE_CAST_ENGINE_CLASS);
			append_address(p_source);
			append_address(p_target);
			append_constant(_native_class_object(p_type.engine_class));
			return;
		case OVScriptDataType::BUILTIN_TYPE: {
			// A conversion that fails leaves what it leaves: check it into a typed target.
			ResultTarget result = _begin_result(p_target, Variant::NIL, false);
			append_word(OVScriptFunction::OPCODE_CAST_BUILTIN);
			append_address(p_source);
			append_address(result.address);
			append_word(p_type.variant_type);
			_end_result(result);
			return;
		}
		default:
			return;
	}
}

/* Await and control flow */

void OVScriptByteCodeGenerator::write_await(const Address &p_target, const Address &p_operand) {
	// The resumed value may be of any type: a typed target gets it through a checked store.
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_AWAIT);
	append_address(p_operand);
	append_word(OVScriptFunction::OPCODE_AWAIT_RESUME);
	append_address(result.address);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_if(const Address &p_condition) {
	append_word(OVScriptFunction::OPCODE_JUMP_IF_FALSE);
	append_address(p_condition);
	if_jump_positions.push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_else() {
	ERR_FAIL_COND(if_jump_positions.is_empty());
	append_word(OVScriptFunction::OPCODE_JUMP);
	const int else_jump = code_words.size();
	append_word(0);
	patch_jump(_top(if_jump_positions));
	_pop(if_jump_positions);
	if_jump_positions.push_back(else_jump);
}

void OVScriptByteCodeGenerator::write_endif() {
	ERR_FAIL_COND(if_jump_positions.is_empty());
	patch_jump(_top(if_jump_positions));
	_pop(if_jump_positions);
}

void OVScriptByteCodeGenerator::write_jump_if_shared(const Address &p_value) {
	append_word(OVScriptFunction::OPCODE_JUMP_IF_SHARED);
	append_address(p_value);
	if_jump_positions.push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_end_jump_if_shared() {
	write_endif();
}

void OVScriptByteCodeGenerator::start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type, bool p_is_range) {
	for_counter_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@counter_pos", p_iterator_type), p_iterator_type));
	if (p_is_range) {
		const OVScriptDataType int_type = _builtin_data_type(Variant::INT);
		for_range_from_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_from", int_type), int_type));
		for_range_to_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_to", int_type), int_type));
		for_range_step_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_step", int_type), int_type));
	} else {
		for_container_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@container_pos", p_list_type), p_list_type));
	}
}

void OVScriptByteCodeGenerator::write_for_container_assignment(const Address &p_list) {
	ERR_FAIL_COND(for_container_addresses.is_empty());
	const Address &container = _top(for_container_addresses);
	if (_is_typed(container) && container.type != p_list.type) {
		// The typed loop forms read the container as its type without a check.
		write_assign_with_conversion(container, p_list);
	} else {
		append_word(OVScriptFunction::OPCODE_COPY);
		append_address(container);
		append_address(p_list);
	}
}

void OVScriptByteCodeGenerator::write_for_range_bounds(const Address &p_from, const Address &p_to, const Address &p_step) {
	ERR_FAIL_COND(for_range_from_addresses.is_empty() || for_range_to_addresses.is_empty() || for_range_step_addresses.is_empty());
	const Address bounds[3] = { _top(for_range_from_addresses), _top(for_range_to_addresses), _top(for_range_step_addresses) };
	const Address values[3] = { p_from, p_to, p_step };
	for (int i = 0; i < 3; i++) {
		if (bounds[i].type == values[i].type) {
			write_assign(bounds[i], values[i]);
		} else {
			write_assign_with_conversion(bounds[i], values[i]);
		}
	}
}

// Loop start opcodes of containers of a known built-in type; the step opcode
// is the start opcode plus the distance between the two groups.
static int _typed_loop_start(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return OVScriptFunction::OPCODE_LOOP_START_INT;
		case Variant::FLOAT:
			return OVScriptFunction::OPCODE_LOOP_START_FLOAT;
		case Variant::VECTOR2:
			return OVScriptFunction::OPCODE_LOOP_START_VECTOR2;
		case Variant::VECTOR2I:
			return OVScriptFunction::OPCODE_LOOP_START_VECTOR2I;
		case Variant::VECTOR3:
			return OVScriptFunction::OPCODE_LOOP_START_VECTOR3;
		case Variant::VECTOR3I:
			return OVScriptFunction::OPCODE_LOOP_START_VECTOR3I;
		case Variant::STRING:
			return OVScriptFunction::OPCODE_LOOP_START_STRING;
		case Variant::DICTIONARY:
			return OVScriptFunction::OPCODE_LOOP_START_DICTIONARY;
		case Variant::ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_ARRAY;
		case Variant::PACKED_BYTE_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_BYTE_ARRAY;
		case Variant::PACKED_INT32_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_INT32_ARRAY;
		case Variant::PACKED_INT64_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_INT64_ARRAY;
		case Variant::PACKED_FLOAT32_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_FLOAT32_ARRAY;
		case Variant::PACKED_FLOAT64_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_FLOAT64_ARRAY;
		case Variant::PACKED_STRING_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_STRING_ARRAY;
		case Variant::PACKED_VECTOR2_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_VECTOR2_ARRAY;
		case Variant::PACKED_VECTOR3_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_VECTOR3_ARRAY;
		case Variant::PACKED_COLOR_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_COLOR_ARRAY;
		case Variant::PACKED_VECTOR4_ARRAY:
			return OVScriptFunction::OPCODE_LOOP_START_PACKED_VECTOR4_ARRAY;
		default:
			return OVScriptFunction::OPCODE_LOOP_START;
	}
}

void OVScriptByteCodeGenerator::write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) {
	ERR_FAIL_COND(for_counter_addresses.is_empty());
	const Address counter = _top(for_counter_addresses);
	Address container;
	int start_opcode = OVScriptFunction::OPCODE_LOOP_START_RANGE;
	if (p_is_range) {
		ERR_FAIL_COND(for_range_from_addresses.is_empty());
	} else {
		ERR_FAIL_COND(for_container_addresses.is_empty());
		container = _top(for_container_addresses);
		switch (container.type.kind) {
			case OVScriptDataType::BUILTIN_TYPE:
				start_opcode = _typed_loop_start(container.type.variant_type);
				break;
			case OVScriptDataType::ENGINE_CLASS:
			case OVScriptDataType::SCRIPT_CLASS:
			case OVScriptDataType::OVSCRIPT_CLASS:
				start_opcode = OVScriptFunction::OPCODE_LOOP_START_OBJECT;
				break;
			default:
				start_opcode = OVScriptFunction::OPCODE_LOOP_START;
				break;
		}
	}
	const int next_opcode = start_opcode + (OVScriptFunction::OPCODE_LOOP_NEXT - OVScriptFunction::OPCODE_LOOP_START);

	break_jump_lists.push_back(Vector<int>());
	Address iterator = p_variable;
	if (p_use_conversion) {
		iterator = Address(Address::LOCAL_VARIABLE, add_local("@iterator_temp", OVScriptDataType()));
	}

	append_word(start_opcode);
	append_address(counter);
	if (p_is_range) {
		append_address(_top(for_range_from_addresses));
		append_address(_top(for_range_to_addresses));
		append_address(_top(for_range_step_addresses));
	} else {
		append_address(container);
	}
	append_address(iterator);
	for_exit_jump_positions.push_back(code_words.size());
	append_word(0);

	// Skip the step instruction on the first pass.
	append_word(OVScriptFunction::OPCODE_JUMP);
	append_word(code_words.size() + (p_is_range ? 7 : 6));

	loop_continue_positions.push_back(code_words.size());
	append_word(next_opcode);
	append_address(counter);
	if (p_is_range) {
		append_address(_top(for_range_to_addresses));
		append_address(_top(for_range_step_addresses));
	} else {
		append_address(container);
	}
	append_address(iterator);
	for_exit_jump_positions.push_back(code_words.size());
	append_word(0);

	if (p_use_conversion) {
		write_assign_with_conversion(p_variable, iterator);
		if (p_variable.type.can_contain_object()) {
			clear_address(iterator);
		}
	}
}

void OVScriptByteCodeGenerator::write_endfor(bool p_is_range) {
	ERR_FAIL_COND(loop_continue_positions.is_empty() || for_exit_jump_positions.size() < 2 || break_jump_lists.is_empty());
	append_word(OVScriptFunction::OPCODE_JUMP);
	append_word(_top(loop_continue_positions));
	_pop(loop_continue_positions);
	for (int i = 0; i < 2; i++) {
		patch_jump(_top(for_exit_jump_positions));
		_pop(for_exit_jump_positions);
	}
	for (const int &position : _top(break_jump_lists)) {
		patch_jump(position);
	}
	_pop(break_jump_lists);
	_pop(for_counter_addresses);
	if (p_is_range) {
		_pop(for_range_from_addresses);
		_pop(for_range_to_addresses);
		_pop(for_range_step_addresses);
	} else {
		_pop(for_container_addresses);
	}
}

void OVScriptByteCodeGenerator::start_while_condition() {
	break_jump_lists.push_back(Vector<int>());
	loop_continue_positions.push_back(code_words.size());
}

void OVScriptByteCodeGenerator::write_while(const Address &p_condition) {
	append_word(OVScriptFunction::OPCODE_JUMP_IF_FALSE);
	append_address(p_condition);
	while_exit_jump_positions.push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_endwhile() {
	ERR_FAIL_COND(loop_continue_positions.is_empty() || while_exit_jump_positions.is_empty() || break_jump_lists.is_empty());
	append_word(OVScriptFunction::OPCODE_JUMP);
	append_word(_top(loop_continue_positions));
	_pop(loop_continue_positions);
	patch_jump(_top(while_exit_jump_positions));
	_pop(while_exit_jump_positions);
	for (const int &position : _top(break_jump_lists)) {
		patch_jump(position);
	}
	_pop(break_jump_lists);
}

void OVScriptByteCodeGenerator::write_break() {
	ERR_FAIL_COND(break_jump_lists.is_empty());
	append_word(OVScriptFunction::OPCODE_JUMP);
	_top(break_jump_lists).push_back(code_words.size());
	append_word(0);
}

void OVScriptByteCodeGenerator::write_continue() {
	ERR_FAIL_COND(loop_continue_positions.is_empty());
	append_word(OVScriptFunction::OPCODE_JUMP);
	append_word(_top(loop_continue_positions));
}

void OVScriptByteCodeGenerator::write_breakpoint() {
	append_word(OVScriptFunction::OPCODE_BREAKPOINT);
}

void OVScriptByteCodeGenerator::write_newline(int p_line) {
	if (!track_lines) {
		return;
	}
	append_word(OVScriptFunction::OPCODE_LINE);
	append_word(p_line);
	current_line = p_line;
}

/* Returns and assertions */

void OVScriptByteCodeGenerator::write_return(const Address &p_value) {
	ERR_FAIL_NULL(function);
	const OVScriptDataType &result_type = function->result_type;
	if (result_type.kind == OVScriptDataType::ANY_VALUE) {
		append_word(OVScriptFunction::OPCODE_RETURN);
		append_address(p_value);
		return;
	}
	const bool value_typed = p_value.type.kind != OVScriptDataType::ANY_VALUE;
	if (value_typed && result_type.kind != OVScriptDataType::BUILTIN_TYPE) {
		append_word(OVScriptFunction::OPCODE_RETURN);
		append_address(p_value);
		return;
	}
	switch (result_type.kind) {
		case OVScriptDataType::SCRIPT_CLASS:
		case OVScriptDataType::OVSCRIPT_CLASS:
			append_word(OVScriptFunction::OPCODE_RETURN_AS_SCRIPT_CLASS);
			append_address(p_value);
			append_constant(Variant(result_type.script_class));
			return;
		case OVScriptDataType::ENGINE_CLASS:
			append_word(OVScriptFunction::OPCODE_RETURN_AS_ENGINE_CLASS);
			append_address(p_value);
			append_constant(_native_class_object(result_type.engine_class));
			return;
		case OVScriptDataType::BUILTIN_TYPE:
			if (result_type.variant_type == Variant::DICTIONARY && result_type.has_container_element_types()) {
				const OVScriptDataType key = _element_type(result_type, 0);
				const OVScriptDataType value = _element_type(result_type, 1);
				append_word(OVScriptFunction::OPCODE_RETURN_AS_DICTIONARY_OF);
				append_address(p_value);
				_append_element_type_constant(key);
				_append_element_type_constant(value);
				_append_element_type_literals(key);
				_append_element_type_literals(value);
			} else if (result_type.variant_type == Variant::ARRAY && result_type.has_container_element_types()) {
				const OVScriptDataType element = _element_type(result_type, 0);
				append_word(OVScriptFunction::OPCODE_RETURN_AS_ARRAY_OF);
				append_address(p_value);
				_append_element_type_constant(element);
				_append_element_type_literals(element);
			} else if (!value_typed || (p_value.type.kind == OVScriptDataType::BUILTIN_TYPE && p_value.type.variant_type != result_type.variant_type)) {
				append_word(OVScriptFunction::OPCODE_RETURN_AS_BUILTIN);
				append_address(p_value);
				append_word(result_type.variant_type);
			} else {
				append_word(OVScriptFunction::OPCODE_RETURN);
				append_address(p_value);
			}
			return;
		default:
			break;
	}
	ERR_PRINT("Compiler bug: unresolved return.");
	append_word(OVScriptFunction::OPCODE_RETURN);
	append_address(p_value);
}

void OVScriptByteCodeGenerator::write_assert(const Address &p_test, const Address &p_message) {
	append_word(OVScriptFunction::OPCODE_ASSERT);
	append_address(p_test);
	append_address(p_message);
}
