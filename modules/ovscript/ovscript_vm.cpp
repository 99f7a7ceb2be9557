// The virtual machine: OVScriptFunction::call runs one call of a compiled
// function. A call lays out its value stack (self, class, nil, the arguments,
// locals and temporaries) followed by the operand-pointer area, then
// dispatches instruction words until a return, the end, an await or an error
// stops it. Run-time errors are reported with the script path, the line and
// the function, and end the call.

#include "modules/ovscript/ovscript_function.h"

#include "core/debugger/engine_debugger.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/os/mutex.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function_state.h"
#include "modules/ovscript/ovscript_instance.h"

#include "modules/ovscript/ovscript_lambda_callable.h"

#include <alloca.h>
#include <pthread.h>

#include <atomic>
#include <utility>

#if defined(__GNUC__)
#define VM_LIKELY(m_cond) __builtin_expect(!!(m_cond), 1)
#define VM_UNLIKELY(m_cond) __builtin_expect(!!(m_cond), 0)
#else
#define VM_LIKELY(m_cond) (m_cond)
#define VM_UNLIKELY(m_cond) (m_cond)
#endif

// Computed-goto dispatch where the compiler supports it; define
// OVSCRIPT_VM_SWITCH_DISPATCH to build the portable switch instead.
#if defined(__GNUC__) && !defined(OVSCRIPT_VM_SWITCH_DISPATCH)
#define OVSCRIPT_VM_COMPUTED_GOTO 1
#include "modules/ovscript/ovscript_vm_labels.inc"
#endif

namespace {

constexpr int VM_MAX_CALL_DEPTH = 2048;
// Native stack kept free below a call: room for the engine code that the
// call itself runs (method binds, callables, error printing).
constexpr size_t VM_NATIVE_STACK_RESERVE = 96 * 1024;
// A block larger than this is taken from the heap, not the native stack.
constexpr size_t VM_MAX_STACK_BLOCK = 16 * 1024;

thread_local int vm_call_depth = 0;

// Instances freed on this thread while calls of this thread ran on them, in
// order, with their member storage, kept until the outermost call returns. A
// call notes the count at its start; a later entry naming its instance means
// the instance is gone.
struct VMFreedInstances {
	LocalVector<const OVScriptInstance *> instances;
	LocalVector<Vector<Variant>> members;
};
thread_local uint32_t vm_freed_count = 0;
thread_local VMFreedInstances *vm_freed = nullptr;

bool vm_instance_freed_since(const OVScriptInstance *p_instance, uint32_t p_mark) {
	for (uint32_t i = p_mark; i < vm_freed_count; i++) {
		if (vm_freed->instances[i] == p_instance) {
			return true;
		}
	}
	return false;
}
thread_local uintptr_t vm_stack_low = 0; // Lowest usable address; 0 until known.
thread_local bool vm_stack_known = false;

uintptr_t vm_native_stack_low() {
	if (!vm_stack_known) {
		vm_stack_known = true;
		pthread_attr_t attr;
		if (pthread_getattr_np(pthread_self(), &attr) == 0) {
			void *address = nullptr;
			size_t size = 0;
			if (pthread_attr_getstack(&attr, &address, &size) == 0) {
				vm_stack_low = reinterpret_cast<uintptr_t>(address);
			}
			pthread_attr_destroy(&attr);
		}
	}
	return vm_stack_low;
}

// Whether the native stack has room for a call whose value block takes
// p_block bytes on it.
bool vm_native_stack_has_room(size_t p_block) {
	const uintptr_t low = vm_native_stack_low();
	if (low == 0) {
		return true;
	}
	const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
	return here > low && here - low > p_block + VM_NATIVE_STACK_RESERVE;
}

Mutex &vm_operator_cache_mutex() {
	static Mutex mutex; // Recursive.
	return mutex;
}

} // namespace

void ovscript_vm_instance_freed(OVScriptInstance *p_instance) {
	if (vm_call_depth == 0) {
		return; // Freed from outside any call of this thread.
	}
	if (!vm_freed) {
		vm_freed = memnew(VMFreedInstances);
	}
	vm_freed->instances.push_back(p_instance);
	vm_freed->members.push_back(p_instance->member_values);
	vm_freed_count++;
}

// Reports a run-time error of a script function: the function's name, its
// script's path and the line that was running.
_COLD_ static void _vm_report(const OVScriptFunction *p_function, int p_line, const String &p_message) {
	String path = String(p_function->source_path);
	if (path.is_empty() && p_function->owner_script) {
		path = p_function->owner_script->get_source_path();
	}
	const CharString function_name = String(p_function->name).utf8();
	const CharString file = path.utf8();
	const CharString message = p_message.utf8();
	_err_print_error(function_name.get_data(), file.get_data(), p_line, message.get_data(), "", false, ERROR_TYPE_SCRIPT);
}

static String _vm_value_type_name(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		bool freed = false;
		Object *object = p_value.get_validated_object_with_check(freed);
		if (freed) {
			return "previously freed";
		}
		if (!object) {
			return "null instance";
		}
		return String(object->get_class_name());
	}
	return Variant::get_type_name(p_value.get_type());
}

// Whether an object is of a script class or one derived from it.
static bool _vm_object_has_script(Object *p_object, const Variant &p_script) {
	Object *wanted = p_script.get_validated_object();
	if (!p_object || !wanted) {
		return false;
	}
	ScriptInstance *instance = p_object->get_script_instance();
	if (!instance) {
		return false;
	}
	Ref<Script> script = instance->get_script();
	while (script.is_valid()) {
		if (script.ptr() == wanted) {
			return true;
		}
		script = script->get_base_script();
	}
	return false;
}

// A condition's truth; the bools that comparisons leave are read inline.
static _FORCE_INLINE_ bool _vm_truth(const Variant *p_condition) {
	return p_condition->get_type() == Variant::BOOL ? *VariantInternal::get_bool(p_condition) : p_condition->booleanize();
}

static bool _vm_is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

static StringName _vm_native_class_name(const Variant &p_class) {
	OVScriptNativeClass *native = Object::cast_to<OVScriptNativeClass>(p_class.get_validated_object());
	return native ? native->get_name() : StringName();
}

// Whether a container's element typing is the one an instruction names. The
// scripts compare as objects: a missing script may be nil or a null object.
static bool _vm_typing_matches(uint32_t p_builtin, const StringName &p_class, const Variant &p_script, int p_want_builtin, const StringName &p_want_class, const Variant &p_want_script) {
	return p_builtin == (uint32_t)p_want_builtin && p_class == p_want_class && p_script.get_validated_object() == p_want_script.get_validated_object();
}

// Division and modulo of an integer vector: the validated evaluators do not
// test the divisor, so these always go the checked way. (An int divided by
// an int is cached; the handler tests that divisor itself.)
static bool _vm_is_vector_division(Variant::Operator p_operator, Variant::Type p_left) {
	if (p_operator != Variant::OP_DIVIDE && p_operator != Variant::OP_MODULE) {
		return false;
	}
	return p_left == Variant::VECTOR2I || p_left == Variant::VECTOR3I || p_left == Variant::VECTOR4I;
}

_COLD_ static String _vm_operator_error(Variant::Operator p_operator, const Variant &p_left, const Variant &p_right, const Variant &p_result) {
	if (p_result.get_type() == Variant::STRING) {
		return vformat("%s in operator '%s'.", String(p_result), Variant::get_operator_name(p_operator));
	}
	return vformat("Invalid operands '%s' and '%s' in operator '%s'.", _vm_value_type_name(p_left), _vm_value_type_name(p_right), Variant::get_operator_name(p_operator));
}

// The result of a loop instruction: leave, go on, or an error.
enum VMLoopResult {
	VM_LOOP_END,
	VM_LOOP_CONTINUE,
	VM_LOOP_ERROR,
};

static bool _vm_is_packed_loop(int p_offset) {
	return p_offset >= OVScriptFunction::OPCODE_LOOP_START_PACKED_BYTE_ARRAY - OVScriptFunction::OPCODE_LOOP_START && p_offset <= OVScriptFunction::OPCODE_LOOP_START_PACKED_VECTOR4_ARRAY - OVScriptFunction::OPCODE_LOOP_START;
}

// The container type each specialised loop form expects.
static Variant::Type _vm_loop_container_type(int p_offset) {
	static const Variant::Type types[] = {
		Variant::NIL, Variant::INT, Variant::FLOAT, Variant::VECTOR2, Variant::VECTOR2I, Variant::VECTOR3, Variant::VECTOR3I,
		Variant::STRING, Variant::DICTIONARY, Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY,
		Variant::PACKED_INT64_ARRAY, Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY,
		Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY,
		Variant::OBJECT
	};
	return types[p_offset];
}

static VMLoopResult _vm_object_iteration(bool p_start, Variant *p_counter, const Variant *p_container, Variant *p_iterator, String &r_error) {
	bool freed = false;
	Object *object = p_container->get_validated_object_with_check(freed);
	if (!object) {
		r_error = freed ? "Trying to iterate on a previously freed object." : "Trying to iterate on a null value.";
		return VM_LOOP_ERROR;
	}
	Array ref;
	ref.push_back(*p_counter);
	Variant ref_value = ref;
	const Variant *args[1] = { &ref_value };
	Callable::CallError ce;
	static const StringName iter_init = "_iter_init";
	static const StringName iter_next = "_iter_next";
	static const StringName iter_get = "_iter_get";
	Variant more = object->callp(p_start ? iter_init : iter_next, args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error = vformat("Error calling '%s' on the iterated object.", p_start ? "_iter_init" : "_iter_next");
		return VM_LOOP_ERROR;
	}
	if (!more.booleanize()) {
		return VM_LOOP_END;
	}
	*p_counter = ref[0];
	const Variant *get_args[1] = { p_counter };
	*p_iterator = object->callp(iter_get, get_args, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error = "Error calling '_iter_get' on the iterated object.";
		return VM_LOOP_ERROR;
	}
	return VM_LOOP_CONTINUE;
}

// First step of a for loop over a container (every form but the range).
static VMLoopResult _vm_loop_start(int p_offset, Variant *p_counter, const Variant *p_container, Variant *p_iterator, String &r_error) {
	if (p_offset != 0 && p_container->get_type() != _vm_loop_container_type(p_offset)) {
		r_error = vformat("Trying to iterate on a value of type '%s' where '%s' was expected.", _vm_value_type_name(*p_container), Variant::get_type_name(_vm_loop_container_type(p_offset)));
		return VM_LOOP_ERROR;
	}
	switch (p_offset + OVScriptFunction::OPCODE_LOOP_START) {
		case OVScriptFunction::OPCODE_LOOP_START: {
			*p_counter = Variant();
			bool valid = true;
			bool more = p_container->iter_init(*p_counter, valid);
			if (!valid) {
				r_error = vformat("Unable to iterate on a value of type '%s'.", _vm_value_type_name(*p_container));
				return VM_LOOP_ERROR;
			}
			if (!more) {
				return VM_LOOP_END;
			}
			*p_iterator = p_container->iter_get(*p_counter, valid);
			if (!valid) {
				r_error = vformat("Unable to obtain the iterator value of a '%s'.", _vm_value_type_name(*p_container));
				return VM_LOOP_ERROR;
			}
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_INT: {
			const int64_t n = *VariantInternal::get_int(p_container);
			*p_counter = int64_t(0);
			if (n < 1) {
				return VM_LOOP_END;
			}
			*p_iterator = int64_t(0);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_FLOAT: {
			const double x = *VariantInternal::get_float(p_container);
			*p_counter = 0.0;
			if (!(x > 0.0)) {
				return VM_LOOP_END;
			}
			*p_iterator = 0.0;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR2: {
			const Vector2 bounds = *VariantInternal::get_vector2(p_container);
			*p_counter = double(bounds.x);
			if (!(bounds.x < bounds.y)) {
				return VM_LOOP_END;
			}
			*p_iterator = double(bounds.x);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR2I: {
			const Vector2i bounds = *VariantInternal::get_vector2i(p_container);
			*p_counter = int64_t(bounds.x);
			if (!(bounds.x < bounds.y)) {
				return VM_LOOP_END;
			}
			*p_iterator = int64_t(bounds.x);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR3: {
			const Vector3 range = *VariantInternal::get_vector3(p_container);
			*p_counter = double(range.x);
			if (range.x == range.y || (range.x < range.y ? !(range.z > 0) : !(range.z < 0))) {
				return VM_LOOP_END;
			}
			*p_iterator = double(range.x);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR3I: {
			const Vector3i range = *VariantInternal::get_vector3i(p_container);
			*p_counter = int64_t(range.x);
			if (range.x == range.y || (range.x < range.y ? !(range.z > 0) : !(range.z < 0))) {
				return VM_LOOP_END;
			}
			*p_iterator = int64_t(range.x);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_STRING: {
			const String &text = *VariantInternal::get_string(p_container);
			*p_counter = int64_t(0);
			if (text.is_empty()) {
				return VM_LOOP_END;
			}
			*p_iterator = text.substr(0, 1);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_DICTIONARY: {
			const Dictionary dictionary = *p_container;
			const Variant *key = dictionary.next(nullptr);
			if (!key) {
				*p_counter = Variant();
				return VM_LOOP_END;
			}
			const Variant first = *key;
			*p_counter = first;
			*p_iterator = first;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_ARRAY: {
			const Array array = *p_container;
			*p_counter = int64_t(0);
			if (array.is_empty()) {
				return VM_LOOP_END;
			}
			*p_iterator = array[0];
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_OBJECT:
			*p_counter = Variant();
			return _vm_object_iteration(true, p_counter, p_container, p_iterator, r_error);
		default:
			break;
	}
	if (_vm_is_packed_loop(p_offset)) {
		*p_counter = int64_t(0);
		bool valid = false;
		bool oob = false;
		Variant element = p_container->get_indexed(0, valid, oob);
		if (!valid || oob) {
			return VM_LOOP_END;
		}
		*p_iterator = element;
		return VM_LOOP_CONTINUE;
	}
	r_error = "Unknown loop instruction.";
	return VM_LOOP_ERROR;
}

// Next step of a for loop over a container (every form but the range).
static VMLoopResult _vm_loop_next(int p_offset, Variant *p_counter, const Variant *p_container, Variant *p_iterator, String &r_error) {
	if (p_offset != 0 && p_container->get_type() != _vm_loop_container_type(p_offset)) {
		r_error = vformat("Trying to iterate on a value of type '%s' where '%s' was expected.", _vm_value_type_name(*p_container), Variant::get_type_name(_vm_loop_container_type(p_offset)));
		return VM_LOOP_ERROR;
	}
	switch (p_offset + OVScriptFunction::OPCODE_LOOP_START) {
		case OVScriptFunction::OPCODE_LOOP_START: {
			bool valid = true;
			bool more = p_container->iter_next(*p_counter, valid);
			if (!valid) {
				r_error = vformat("Unable to iterate on a value of type '%s'.", _vm_value_type_name(*p_container));
				return VM_LOOP_ERROR;
			}
			if (!more) {
				return VM_LOOP_END;
			}
			*p_iterator = p_container->iter_get(*p_counter, valid);
			if (!valid) {
				r_error = vformat("Unable to obtain the iterator value of a '%s'.", _vm_value_type_name(*p_container));
				return VM_LOOP_ERROR;
			}
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_INT: {
			const int64_t next = int64_t(*p_counter) + 1;
			*p_counter = next;
			if (next >= *VariantInternal::get_int(p_container)) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_FLOAT: {
			const double next = double(*p_counter) + 1.0;
			*p_counter = next;
			if (!(next < *VariantInternal::get_float(p_container))) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR2: {
			const double next = double(*p_counter) + 1.0;
			*p_counter = next;
			if (!(next < VariantInternal::get_vector2(p_container)->y)) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR2I: {
			const int64_t next = int64_t(*p_counter) + 1;
			*p_counter = next;
			if (!(next < VariantInternal::get_vector2i(p_container)->y)) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR3: {
			const Vector3 range = *VariantInternal::get_vector3(p_container);
			const double next = double(*p_counter) + range.z;
			*p_counter = next;
			if ((range.z < 0 && next <= range.y) || (range.z > 0 && next >= range.y)) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_VECTOR3I: {
			const Vector3i range = *VariantInternal::get_vector3i(p_container);
			const int64_t next = int64_t(*p_counter) + range.z;
			*p_counter = next;
			if ((range.z < 0 && next <= range.y) || (range.z > 0 && next >= range.y)) {
				return VM_LOOP_END;
			}
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_STRING: {
			const String &text = *VariantInternal::get_string(p_container);
			const int64_t next = int64_t(*p_counter) + 1;
			*p_counter = next;
			if (next >= text.length()) {
				return VM_LOOP_END;
			}
			*p_iterator = text.substr(next, 1);
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_DICTIONARY: {
			const Dictionary dictionary = *p_container;
			const Variant *key = dictionary.next(p_counter);
			if (!key) {
				return VM_LOOP_END;
			}
			const Variant next = *key;
			*p_counter = next;
			*p_iterator = next;
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_ARRAY: {
			const Array array = *p_container;
			const int64_t next = int64_t(*p_counter) + 1;
			*p_counter = next;
			if (next >= array.size()) {
				return VM_LOOP_END;
			}
			*p_iterator = array[next];
			return VM_LOOP_CONTINUE;
		}
		case OVScriptFunction::OPCODE_LOOP_START_OBJECT:
			return _vm_object_iteration(false, p_counter, p_container, p_iterator, r_error);
		default:
			break;
	}
	if (_vm_is_packed_loop(p_offset)) {
		const int64_t next = int64_t(*p_counter) + 1;
		*p_counter = next;
		bool valid = false;
		bool oob = false;
		Variant element = p_container->get_indexed(next, valid, oob);
		if (!valid || oob) {
			return VM_LOOP_END;
		}
		*p_iterator = element;
		return VM_LOOP_CONTINUE;
	}
	r_error = "Unknown loop instruction.";
	return VM_LOOP_ERROR;
}

// Converts argument p_index of a call to its declared type into p_slot (raw
// storage). False, with the call error set, when it does not convert.
static bool _vm_convert_argument_slow(const OVScriptDataType &p_type, const Variant &p_arg, int p_index, Variant *p_slot, Callable::CallError &r_err) {
	if (p_type.accepts(p_arg)) {
		memnew_placement(p_slot, Variant(p_arg));
		return true;
	}
	if (!p_type.accepts(p_arg, true)) {
		r_err.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_err.argument = p_index;
		r_err.expected = p_type.variant_type;
		return false;
	}
	if (p_type.kind != OVScriptDataType::BUILTIN_TYPE) {
		memnew_placement(p_slot, Variant(p_arg));
		return true;
	}
	if (p_type.variant_type == Variant::ARRAY && p_type.has_container_element_types()) {
		const OVScriptDataType element = p_type.container_element_types[0];
		Array converted;
		converted.set_typed(element.variant_type, element.engine_class, Variant(element.script_class));
		converted.assign(Array(p_arg));
		memnew_placement(p_slot, Variant(converted));
		return true;
	}
	if (p_type.variant_type == Variant::DICTIONARY && p_type.has_container_element_types()) {
		const OVScriptDataType key = p_type.container_element_types[0];
		const OVScriptDataType value = p_type.container_element_types.size() > 1 ? p_type.container_element_types[1] : OVScriptDataType();
		Dictionary converted;
		converted.set_typed(key.variant_type, key.engine_class, Variant(key.script_class), value.variant_type, value.engine_class, Variant(value.script_class));
		converted.assign(Dictionary(p_arg));
		memnew_placement(p_slot, Variant(converted));
		return true;
	}
	Variant converted;
	const Variant *args[1] = { &p_arg };
	Variant::construct(p_type.variant_type, converted, args, 1, r_err);
	if (r_err.error != Callable::CallError::CALL_OK) {
		r_err.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_err.argument = p_index;
		r_err.expected = p_type.variant_type;
		return false;
	}
	memnew_placement(p_slot, Variant(converted));
	return true;
}

// The common cases inline: an untyped argument, or one of exactly its
// declared built-in type (not a typed container, whose typing is compared).
static _FORCE_INLINE_ bool _vm_convert_argument(const OVScriptDataType &p_type, const Variant &p_arg, int p_index, Variant *p_slot, Callable::CallError &r_err) {
	if (p_type.kind == OVScriptDataType::ANY_VALUE || (p_type.kind == OVScriptDataType::BUILTIN_TYPE && p_arg.get_type() == p_type.variant_type && !p_type.has_container_element_types())) {
		memnew_placement(p_slot, Variant(p_arg));
		return true;
	}
	return _vm_convert_argument_slow(p_type, p_arg, p_index, p_slot, r_err);
}

// Handles OPCODE_CALL_SUPER: the implementation of p_method in a base class.
static String _vm_call_super(OVScriptFunction *p_function, OVScriptInstance *p_instance, const StringName &p_method, const Variant **p_args, int p_argcount, Variant *r_target) {
	Callable::CallError err;
	OVScript *script = p_function->owner_script;
	OVScript *root = script;
	while (script && script->base.is_valid()) {
		script = script->base.ptr();
		root = script;
		OVScriptFunction **found = script->functions.getptr(p_method);
		if (found) {
			Variant result = (*found)->call(p_instance, p_args, p_argcount, err);
			if (err.error != Callable::CallError::CALL_OK) {
				return Variant::get_call_error_text(p_method, p_args, p_argcount, err);
			}
			*r_target = result;
			return String();
		}
	}
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language && p_method == language->hook_names._init) {
		return String();
	}
	if (root && root->native.is_valid() && p_instance && p_instance->owner) {
		MethodBind *method = ClassDB::get_method(root->native->get_name(), p_method);
		if (method) {
			Variant result = method->call(p_instance->owner, p_args, p_argcount, err);
			if (err.error != Callable::CallError::CALL_OK) {
				return Variant::get_call_error_text(p_instance->owner, p_method, p_args, p_argcount, err);
			}
			*r_target = result;
			return String();
		}
	}
	return vformat("Invalid call to the base class's method '%s': no base class defines it.", p_method);
}

// Checks that p_base holds a live object that a method of p_class can run on.
static String _vm_check_bound_base(const Variant *p_base, const StringName &p_class, const StringName &p_method, Object *&r_object) {
	bool freed = false;
	r_object = p_base->get_type() == Variant::OBJECT ? p_base->get_validated_object_with_check(freed) : nullptr;
	if (!r_object) {
		if (freed) {
			return vformat("Cannot call method '%s' on a previously freed instance.", p_method);
		}
		return vformat("Cannot call method '%s' on a null value.", p_method);
	}
	if (p_class != StringName() && !ClassDB::is_parent_class(r_object->get_class_name(), p_class)) {
		return vformat("Cannot call method '%s' of '%s' on an object of class '%s'.", p_method, p_class, r_object->get_class_name());
	}
	return String();
}

// The line instruction's debugger hook: steps, breakpoints and polling.
_COLD_ static void _vm_debug_line(OVScriptFunction *p_function, int p_line) {
	ScriptDebugger *debugger = EngineDebugger::get_script_debugger();
	bool do_break = false;
	if (debugger->get_lines_left() > 0) {
		if (debugger->get_depth() <= 0) {
			debugger->set_lines_left(debugger->get_lines_left() - 1);
		}
		if (debugger->get_lines_left() <= 0 && debugger->get_depth() <= 0) {
			do_break = true;
		}
	}
	if (debugger->is_breakpoint(p_line, p_function->source_path)) {
		do_break = true;
	}
	if (do_break) {
		OVScriptLanguage::get_singleton()->break_to_debugger("Breakpoint", true);
	}
	EngineDebugger::get_singleton()->line_poll();
}

// Objects that the calling frame keeps alive for the whole of the next call:
// the caller's own self and class. A direct call between script functions
// offers them, and the callee fills its fixed slots with the same objects
// without counting references. Every call reads and clears them on entry.
thread_local Object *vm_borrow_self = nullptr;
thread_local Object *vm_borrow_class = nullptr;

// Fills a fixed slot with an object the caller keeps alive, taking no
// reference: the slot is dropped with _vm_drop_borrowed, never destroyed.
static _FORCE_INLINE_ void _vm_borrow_object(Variant *p_slot, Object *p_object) {
	memnew_placement(p_slot, Variant);
	VariantInternal::initialize(p_slot, Variant::OBJECT);
	Variant::ObjData *data = VariantInternal::get_obj_data(p_slot);
	data->id = p_object->get_instance_id();
	data->obj = p_object;
}

static _FORCE_INLINE_ void _vm_drop_borrowed(Variant *p_slot) {
	memnew_placement(p_slot, Variant); // Overwrites without releasing.
}

// Fills a fixed slot with p_object: borrowed when the caller offered it,
// counted otherwise. Returns whether it was borrowed.
static _FORCE_INLINE_ bool _vm_fill_fixed_slot(Variant *p_slot, Object *p_object, Object *p_offered) {
	if (p_object && p_object == p_offered) {
		_vm_borrow_object(p_slot, p_object);
		return true;
	}
	memnew_placement(p_slot, Variant(p_object));
	return false;
}

// The object a value holds, or null when it holds none or a freed one. A
// counted reference keeps its object alive, so only other objects are
// looked up by id.
static _FORCE_INLINE_ Object *_vm_live_object(const Variant *p_value) {
	if (p_value->get_type() != Variant::OBJECT) {
		return nullptr;
	}
	const Variant::ObjData *data = VariantInternal::get_obj_data(p_value);
	if (data->id.is_ref_counted()) {
		return data->obj;
	}
	return ObjectDB::get_instance(data->id);
}

// The instance of this language that an object runs, if any.
static _FORCE_INLINE_ OVScriptInstance *_vm_script_instance_of(Object *p_object) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (!instance || instance->is_placeholder() || instance->get_language() != OVScriptLanguage::get_singleton()) {
		return nullptr;
	}
	return static_cast<OVScriptInstance *>(instance);
}

// A direct call of a script function when the base is a script class or an
// instance of this language and its script chain defines the method: the
// same function, instance and arguments that the generic path (Variant::callp
// into OVScript::callp or OVScriptInstance::callp) would reach, without the
// object registry. False, having called nothing, when the generic path must
// run. p_stack is the calling frame (p_stack_slots values), whose self and
// class are offered to the callee; so is the base's object when one of the
// frame's own slots holds a counted reference to it, since only the calling
// frame writes its slots and it waits for the call.
static bool _vm_direct_call(Variant *p_base, Variant *p_stack, int p_stack_slots, const StringName &p_method, const Variant **p_args, int p_argc, Variant &r_result, Callable::CallError &r_err) {
	if (p_base->get_type() != Variant::OBJECT) {
		return false;
	}
	Object *object;
	OVScript *script = nullptr;
	if (p_base == &p_stack[OVScriptFunction::FIXED_SLOT_CLASS]) {
		// The frame keeps its class alive, and the slot only ever holds one.
		script = static_cast<OVScript *>(VariantInternal::get_object(p_base));
		object = script;
	} else {
		// Self too: an object that is not reference-counted may have been
		// freed during the call.
		object = _vm_live_object(p_base);
	}
	if (!object) {
		return false;
	}
	OVScriptFunction *function = nullptr;
	OVScriptInstance *instance = nullptr;
	if (!script && object->get_script_instance()) {
		instance = _vm_script_instance_of(object);
		if (!instance) {
			return false;
		}
		// Methods that Object::callp or the instance treat specially.
		static const StringName free_name("free");
		static const StringName ready_name("_ready");
		if (p_method == free_name || p_method == ready_name) {
			return false;
		}
		for (OVScript *current = instance->script.ptr(); current; current = current->base.ptr()) {
			if (!current->valid) {
				continue;
			}
			OVScriptFunction *const *found = current->functions.getptr(p_method);
			if (found) {
				function = *found;
				break;
			}
		}
	} else {
		if (!script) {
			script = Object::cast_to<OVScript>(Object::cast_to<Script>(object));
		}
		for (OVScript *current = script; current; current = current->base.ptr()) {
			if (!current->valid) {
				continue;
			}
			OVScriptFunction *const *found = current->functions.getptr(p_method);
			if (found) {
				if (!(*found)->is_static()) {
					return false; // The generic path reports it.
				}
				function = *found;
				break;
			}
		}
	}
	if (!function) {
		return false;
	}
	if (instance && p_base >= p_stack && p_base < p_stack + p_stack_slots && VariantInternal::get_object_id(p_base).is_ref_counted()) {
		vm_borrow_self = object;
	} else {
		vm_borrow_self = p_stack[OVScriptFunction::FIXED_SLOT_SELF].get_type() == Variant::OBJECT ? VariantInternal::get_object(&p_stack[OVScriptFunction::FIXED_SLOT_SELF]) : nullptr;
	}
	vm_borrow_class = p_stack[OVScriptFunction::FIXED_SLOT_CLASS].get_type() == Variant::OBJECT ? VariantInternal::get_object(&p_stack[OVScriptFunction::FIXED_SLOT_CLASS]) : nullptr;
	r_result = function->call(instance, p_args, p_argc, r_err);
	return true;
}

// Assigns a value; plain values on both sides copy as the tag and the
// payload. The source must not be owned by what the target holds.
static _FORCE_INLINE_ void _vm_assign(Variant *p_target, const Variant *p_source) {
	if (p_target == p_source) {
		return;
	}
	if (!Variant::needs_release[p_target->get_type()] && !Variant::needs_release[p_source->get_type()]) {
		memnew_placement(p_target, Variant(*p_source));
	} else {
		*p_target = *p_source;
	}
}

// The storage of a plain member variable (no getter or setter) of the
// instance of this language that p_base holds, or null when the generic
// access must run. It is the value OVScriptInstance::get and ::set reach
// first, as Object::get and ::set ask the script instance before anything.
static _FORCE_INLINE_ Variant *_vm_plain_member(const Variant *p_base, const StringName &p_name, const OVScript::MemberInfo *&r_member) {
	Object *object = _vm_live_object(p_base);
	if (!object || !object->get_script_instance()) {
		return nullptr;
	}
	OVScriptInstance *instance = _vm_script_instance_of(object);
	if (!instance) {
		return nullptr;
	}
	const OVScript::MemberInfo *member = instance->script->member_indices.getptr(p_name);
	if (!member || member->getter != StringName() || member->setter != StringName() || member->index < 0 || member->index >= instance->member_values.size()) {
		return nullptr;
	}
	r_member = member;
	return &instance->member_values.ptrw()[member->index];
}

Variant OVScriptFunction::call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, ResumeState *p_state) {
	Object *const offered_self = vm_borrow_self;
	Object *const offered_class = vm_borrow_class;
	vm_borrow_self = nullptr;
	vm_borrow_class = nullptr;
	if (VM_UNLIKELY(!code_ptr)) {
		return _get_default_variant_for_data_type(result_type);
	}
	r_err.error = Callable::CallError::CALL_OK;

	if (VM_UNLIKELY(vm_call_depth >= VM_MAX_CALL_DEPTH)) {
		_vm_report(this, start_line, vformat("Stack overflow: more than %d nested script calls. Check for infinite recursion in your script.", VM_MAX_CALL_DEPTH));
		return _get_default_variant_for_data_type(result_type);
	}

	const size_t block_size = size_t(stack_slots) * sizeof(Variant) + size_t(arg_pointer_slots + FIXED_SLOT_COUNT) * sizeof(Variant *);
	const bool block_on_heap = block_size > VM_MAX_STACK_BLOCK;
	if (VM_UNLIKELY(!vm_native_stack_has_room(block_on_heap ? 0 : block_size))) {
		_vm_report(this, start_line, "Stack overflow: the native stack of this thread is nearly exhausted. Check for infinite recursion in your script.");
		return _get_default_variant_for_data_type(result_type);
	}

	int ip = 0;
	int line = start_line;
	int missing_arg_count = 0;
	Variant *stack = nullptr;
	void *heap_block = nullptr;
	OVScriptInstance *instance = p_instance;

	if (p_state) {
		stack = reinterpret_cast<Variant *>(p_state->stack.ptrw());
		ip = p_state->ip;
		line = p_state->line;
		missing_arg_count = p_state->missing_arg_count;
		instance = p_state->instance;
	} else {
		if (p_argcount > arg_count && rest_args_slot < 0) {
			r_err.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_err.expected = arg_count;
			return _get_default_variant_for_data_type(result_type);
		}
		if (p_argcount < arg_count - optional_arg_count) {
			r_err.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_err.expected = arg_count - optional_arg_count;
			return _get_default_variant_for_data_type(result_type);
		}
		missing_arg_count = p_argcount < arg_count ? arg_count - p_argcount : 0;

		if (block_on_heap) {
			heap_block = memalloc(block_size);
			stack = static_cast<Variant *>(heap_block);
		} else {
			stack = static_cast<Variant *>(alloca(block_size));
		}
		const int stored = MIN(p_argcount, arg_count);
		for (int i = 0; i < stored; i++) {
			Variant *slot = &stack[FIXED_SLOT_COUNT + i];
			if (i < arg_types.size()) {
				if (!_vm_convert_argument(arg_types[i], *p_args[i], i, slot, r_err)) {
					for (int j = 0; j < i; j++) {
						stack[FIXED_SLOT_COUNT + j].~Variant();
					}
					if (heap_block) {
						memfree(heap_block);
					}
					return _get_default_variant_for_data_type(result_type);
				}
			} else {
				memnew_placement(slot, Variant(*p_args[i]));
			}
		}
		for (int i = FIXED_SLOT_COUNT + stored; i < stack_slots; i++) {
			memnew_placement(&stack[i], Variant);
		}
		if (rest_args_slot >= 0) {
			Array rest;
			if (p_argcount > arg_count) {
				rest.resize(p_argcount - arg_count);
				for (int i = arg_count; i < p_argcount; i++) {
					rest[i - arg_count] = *p_args[i];
				}
			}
			stack[rest_args_slot] = rest;
		}
		for (const KeyValue<int, Variant::Type> &E : typed_temporaries) {
			if (E.value != Variant::NIL) {
				VariantInternal::initialize(&stack[E.key], E.value);
			}
		}
	}
	vm_call_depth++;
	const uint32_t freed_mark = vm_freed_count;
	if (instance) {
		instance->running_calls.fetch_add(1, std::memory_order_relaxed);
	}

	Variant **operand_ptrs = arg_pointer_slots > 0 ? reinterpret_cast<Variant **>(&stack[stack_slots]) : nullptr;

	bool self_borrowed = false;
	bool class_borrowed;
	if (instance) {
		self_borrowed = _vm_fill_fixed_slot(&stack[FIXED_SLOT_SELF], instance->owner, offered_self);
		class_borrowed = _vm_fill_fixed_slot(&stack[FIXED_SLOT_CLASS], instance->script.ptr(), offered_class);
	} else {
		memnew_placement(&stack[FIXED_SLOT_SELF], Variant);
		class_borrowed = _vm_fill_fixed_slot(&stack[FIXED_SLOT_CLASS], owner_script, offered_class);
	}
	memnew_placement(&stack[FIXED_SLOT_NIL], Variant);

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	CallFrame frame;
	if (language) {
		language->enter_function(&frame, instance, this, stack, &ip, &line);
	}

	Variant *bases[3] = { stack, constants_ptr, instance ? instance->member_values.ptrw() : nullptr };
	Variant return_value;
	bool suspended = false;
	String error;
	const int *code = code_ptr;

#define VM_ADDR(m_word, m_out)                                               \
	do {                                                                     \
		const int vm_word = code[m_word];                                    \
		const unsigned vm_space = unsigned(vm_word) >> ADDRESS_BITS;         \
		if (VM_UNLIKELY(vm_space > ADDRESS_MEMBER || !bases[vm_space])) {       \
			goto bad_address;                                                \
		}                                                                    \
		m_out = bases[vm_space] + (vm_word & ADDRESS_INDEX_MASK);            \
	} while (0)

// Drops the instance when it was freed since the call started: its member
// storage stays valid (kept for the thread), the instance itself is gone.
#define VM_REFRESH_INSTANCE()                                                                      \
	do {                                                                                           \
		if (VM_UNLIKELY(vm_freed_count != freed_mark) && instance && vm_instance_freed_since(instance, freed_mark)) { \
			instance = nullptr;                                                                    \
		}                                                                                          \
	} while (0)

#define VM_ERROR(m_message) \
	do {                    \
		error = m_message;  \
		goto script_error;  \
	} while (0)

// Gathers the list block at ip + 1 into operand_ptrs; the first literal word
// after the list is at ip + 2 + n.
#define VM_GATHER_LIST()                                    \
	const int list_count = code[ip + 1];                    \
	for (int vm_i = 0; vm_i < list_count; vm_i++) {         \
		VM_ADDR(ip + 2 + vm_i, operand_ptrs[vm_i]);         \
	}                                                       \
	const int lit = ip + 2 + list_count;                    \
	const Variant **args = (const Variant **)operand_ptrs;

#ifdef OVSCRIPT_VM_COMPUTED_GOTO
	static const void *const labels[OPCODE_COUNT] = { OVSCRIPT_VM_OPCODE_LABELS };
// Handlers leave their block through a plain goto, which destroys the
// block's values (an indirect goto would not); the compiler copies the
// indirect jump back into each handler.
#define OPCODE(m_op) L_##m_op:
#define DISPATCH() goto vm_dispatch
// For handlers with no value of non-trivial type in scope at the jump: each
// such handler jumps straight to the next one, which predicts far better.
#define DISPATCH_THREADED() goto *labels[code[ip]]
#define OPCODES_BEGIN \
	vm_dispatch:      \
	goto *labels[code[ip]];
#define OPCODES_END
#else
#define OPCODE(m_op) case m_op:
#define DISPATCH() continue
#define DISPATCH_THREADED() continue
#define OPCODES_BEGIN \
	for (;;) {        \
		switch (code[ip]) {
#define OPCODES_END        \
	default:               \
		goto bad_opcode;   \
		}                  \
		}
#endif

	OPCODES_BEGIN

	OPCODE(OPCODE_OPERATOR_CACHED) {
		Variant *a;
		Variant *b;
		Variant *r;
		VM_ADDR(ip + 1, a);
		VM_ADDR(ip + 2, b);
		VM_ADDR(ip + 3, r);
		int *words = const_cast<int *>(code + ip);
		const Variant::Operator op = Variant::Operator(words[4]);
		const Variant::Type left_type = a->get_type();
		const Variant::Type right_type = b->get_type();
		const int signature = (int(left_type) << 8) | int(right_type);
		const int cached = std::atomic_ref<int>(words[5]).load(std::memory_order_acquire);
		// Division and modulo of ints are cached like the rest; a zero
		// divisor always goes the checked way, which reports it.
		const bool zero_divisor = right_type == Variant::INT && left_type == Variant::INT && (op == Variant::OP_DIVIDE || op == Variant::OP_MODULE) && *VariantInternal::get_int(b) == 0;
		if (cached != 0 && cached == signature && !zero_divisor) {
			Variant::ValidatedOperatorEvaluator evaluator;
			uint64_t bits = uint64_t(uint32_t(std::atomic_ref<int>(words[7]).load(std::memory_order_relaxed))) | (uint64_t(uint32_t(std::atomic_ref<int>(words[8]).load(std::memory_order_relaxed))) << 32);
			evaluator = reinterpret_cast<Variant::ValidatedOperatorEvaluator>(uintptr_t(bits));
			const Variant::Type result_type_cached = Variant::Type(std::atomic_ref<int>(words[6]).load(std::memory_order_relaxed));
			if (VM_LIKELY(r != a && r != b)) {
				VariantInternal::initialize(r, result_type_cached);
				evaluator(a, b, r);
			} else {
				Variant result;
				VariantInternal::initialize(&result, result_type_cached);
				evaluator(a, b, &result);
				*r = result;
			}
		} else if (cached == 0 && !zero_divisor && !_vm_is_vector_division(op, left_type)) {
			MutexLock lock(vm_operator_cache_mutex());
			Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(op, left_type, right_type);
			if (evaluator) {
				Variant result;
				VariantInternal::initialize(&result, Variant::get_operator_return_type(op, left_type, right_type));
				evaluator(a, b, &result);
				*r = result;
				if (signature != 0 && std::atomic_ref<int>(words[5]).load(std::memory_order_relaxed) == 0) {
					const uint64_t bits = uint64_t(uintptr_t(evaluator));
					std::atomic_ref<int>(words[6]).store(int(result.get_type()), std::memory_order_relaxed);
					std::atomic_ref<int>(words[7]).store(int(uint32_t(bits)), std::memory_order_relaxed);
					std::atomic_ref<int>(words[8]).store(int(uint32_t(bits >> 32)), std::memory_order_relaxed);
					std::atomic_ref<int>(words[5]).store(signature, std::memory_order_release);
				}
			} else {
				bool valid = false;
				Variant result;
				Variant::evaluate(op, *a, *b, result, valid);
				if (!valid) {
					VM_ERROR(_vm_operator_error(op, *a, *b, result));
				}
				*r = result;
			}
		} else {
			bool valid = false;
			Variant result;
			Variant::evaluate(op, *a, *b, result, valid);
			if (!valid) {
				VM_ERROR(_vm_operator_error(op, *a, *b, result));
			}
			*r = result;
		}
		ip += 9;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_OPERATOR_FN) {
		Variant *a;
		Variant *b;
		Variant *r;
		VM_ADDR(ip + 1, a);
		VM_ADDR(ip + 2, b);
		VM_ADDR(ip + 3, r);
		operator_fns_ptr[code[ip + 4]](a, b, r);
		ip += 5;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_IS_BUILTIN) {
		Variant *r;
		Variant *value;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, value);
		const bool result = value->get_type() == Variant::Type(code[ip + 3]);
		*r = result;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_IS_ARRAY_OF) {
		Variant *r;
		Variant *value;
		Variant *script;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, value);
		VM_ADDR(ip + 3, script);
		bool result = false;
		if (value->get_type() == Variant::ARRAY) {
			const Array array = *value;
			result = _vm_typing_matches(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), code[ip + 4], name_table_ptr[code[ip + 5]], *script);
		}
		*r = result;
		ip += 6;
		DISPATCH();
	}

	OPCODE(OPCODE_IS_DICTIONARY_OF) {
		Variant *r;
		Variant *value;
		Variant *key_script;
		Variant *value_script;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, value);
		VM_ADDR(ip + 3, key_script);
		VM_ADDR(ip + 4, value_script);
		bool result = false;
		if (value->get_type() == Variant::DICTIONARY) {
			const Dictionary dictionary = *value;
			result = _vm_typing_matches(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), code[ip + 5], name_table_ptr[code[ip + 6]], *key_script) &&
					_vm_typing_matches(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), code[ip + 7], name_table_ptr[code[ip + 8]], *value_script);
		}
		*r = result;
		ip += 9;
		DISPATCH();
	}

	OPCODE(OPCODE_IS_ENGINE_CLASS) {
		Variant *r;
		Variant *value;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, value);
		bool result = false;
		if (value->get_type() == Variant::OBJECT) {
			bool freed = false;
			Object *object = value->get_validated_object_with_check(freed);
			if (freed) {
				VM_ERROR("Left operand of 'is' is a previously freed instance.");
			}
			result = object && ClassDB::is_parent_class(object->get_class_name(), name_table_ptr[code[ip + 3]]);
		}
		*r = result;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_IS_SCRIPT_CLASS) {
		Variant *r;
		Variant *value;
		Variant *script;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, value);
		VM_ADDR(ip + 3, script);
		bool result = false;
		if (value->get_type() == Variant::OBJECT) {
			bool freed = false;
			Object *object = value->get_validated_object_with_check(freed);
			if (freed) {
				VM_ERROR("Left operand of 'is' is a previously freed instance.");
			}
			result = _vm_object_has_script(object, *script);
		}
		*r = result;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_SET_KEY) {
		Variant *base;
		Variant *key;
		Variant *value;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, key);
		VM_ADDR(ip + 3, value);
		bool valid = false;
		base->set(*key, *value, &valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid assignment of index or key of type '%s' on a base of type '%s'.", _vm_value_type_name(*key), _vm_value_type_name(*base)));
		}
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_SET_KEY_FN) {
		Variant *base;
		Variant *key;
		Variant *value;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, key);
		VM_ADDR(ip + 3, value);
		bool valid = false;
		key_setter_fns_ptr[code[ip + 4]](base, key, value, &valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid assignment of key of type '%s' on a base of type '%s'.", _vm_value_type_name(*key), _vm_value_type_name(*base)));
		}
		ip += 5;
		DISPATCH();
	}

	OPCODE(OPCODE_SET_INDEX_FN) {
		Variant *base;
		Variant *index;
		Variant *value;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, index);
		VM_ADDR(ip + 3, value);
		if (index->get_type() != Variant::INT) {
			VM_ERROR(vformat("Invalid index of type '%s' on a base of type '%s'.", _vm_value_type_name(*index), _vm_value_type_name(*base)));
		}
		bool oob = false;
		index_setter_fns_ptr[code[ip + 4]](base, *VariantInternal::get_int(index), value, &oob);
		if (oob) {
			VM_ERROR(vformat("Out of bounds set index '%d' (on base: '%s').", *VariantInternal::get_int(index), _vm_value_type_name(*base)));
		}
		ip += 5;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_KEY) {
		Variant *base;
		Variant *key;
		Variant *r;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, key);
		VM_ADDR(ip + 3, r);
		bool valid = false;
		Variant result = base->get(*key, &valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid access to index or key '%s' on a base of type '%s'.", key->stringify(), _vm_value_type_name(*base)));
		}
		*r = result;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_KEY_FN) {
		Variant *base;
		Variant *key;
		Variant *r;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, key);
		VM_ADDR(ip + 3, r);
		bool valid = false;
		key_getter_fns_ptr[code[ip + 4]](base, key, r, &valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid access to key '%s' on a base of type '%s'.", key->stringify(), _vm_value_type_name(*base)));
		}
		ip += 5;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_INDEX_FN) {
		Variant *base;
		Variant *index;
		Variant *r;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, index);
		VM_ADDR(ip + 3, r);
		if (index->get_type() != Variant::INT) {
			VM_ERROR(vformat("Invalid index of type '%s' on a base of type '%s'.", _vm_value_type_name(*index), _vm_value_type_name(*base)));
		}
		bool oob = false;
		// The getter writes the element in place: the generator typed the target.
		index_getter_fns_ptr[code[ip + 4]](base, *VariantInternal::get_int(index), r, &oob);
		if (oob) {
			VM_ERROR(vformat("Out of bounds get index '%d' (on base: '%s').", *VariantInternal::get_int(index), _vm_value_type_name(*base)));
		}
		ip += 5;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_PROPERTY) {
		Variant *base;
		Variant *value;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, value);
		const StringName &name = name_table_ptr[code[ip + 3]];
		const OVScript::MemberInfo *member = nullptr;
		Variant *storage = _vm_plain_member(base, name, member);
		if (storage && member->data_type.accepts(*value, false)) {
			_vm_assign(storage, value);
			ip += 4;
			DISPATCH_THREADED();
		}
		bool valid = false;
		base->set_named(name, *value, valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid assignment of property or key '%s' with value of type '%s' on a base of type '%s'.", name, _vm_value_type_name(*value), _vm_value_type_name(*base)));
		}
		ip += 4;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_PROPERTY_FN) {
		Variant *base;
		Variant *value;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, value);
		member_setter_fns_ptr[code[ip + 3]](base, value);
		ip += 4;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_GET_PROPERTY) {
		Variant *base;
		Variant *r;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, r);
		const StringName &name = name_table_ptr[code[ip + 3]];
		const OVScript::MemberInfo *member = nullptr;
		const Variant *storage = _vm_plain_member(base, name, member);
		if (storage) {
			if (!Variant::needs_release[r->get_type()]) {
				_vm_assign(r, storage);
			} else {
				// Copied first: the target may be the slot that keeps the base alive.
				Variant value = *storage;
				*r = std::move(value);
			}
			ip += 4;
			DISPATCH_THREADED();
		}
		bool valid = false;
		Variant result = base->get_named(name, valid);
		if (!valid) {
			VM_ERROR(vformat("Invalid access to property or key '%s' on a base of type '%s'.", name, _vm_value_type_name(*base)));
		}
		*r = result;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_PROPERTY_FN) {
		Variant *base;
		Variant *r;
		VM_ADDR(ip + 1, base);
		VM_ADDR(ip + 2, r);
		member_getter_fns_ptr[code[ip + 3]](base, r);
		ip += 4;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_SELF_PROPERTY) {
		Variant *value;
		VM_ADDR(ip + 1, value);
		const StringName &name = name_table_ptr[code[ip + 2]];
		VM_REFRESH_INSTANCE();
		if (!instance || !instance->owner) {
			VM_ERROR(vformat("Cannot set property '%s' without an instance.", name));
		}
		bool valid = false;
		if (!ClassDB::set_property(instance->owner, name, *value, &valid) || !valid) {
			VM_ERROR(vformat("Invalid assignment of property '%s' with value of type '%s'.", name, _vm_value_type_name(*value)));
		}
		ip += 3;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_SELF_PROPERTY) {
		Variant *r;
		VM_ADDR(ip + 1, r);
		const StringName &name = name_table_ptr[code[ip + 2]];
		VM_REFRESH_INSTANCE();
		if (!instance || !instance->owner) {
			VM_ERROR(vformat("Cannot get property '%s' without an instance.", name));
		}
		Variant result;
		if (!ClassDB::get_property(instance->owner, name, result)) {
			VM_ERROR(vformat("Invalid access to property '%s'.", name));
		}
		*r = result;
		ip += 3;
		DISPATCH();
	}

	OPCODE(OPCODE_SET_STATIC) {
		Variant *value;
		Variant *class_value;
		VM_ADDR(ip + 1, value);
		VM_ADDR(ip + 2, class_value);
		OVScript *script = Object::cast_to<OVScript>(class_value->get_validated_object());
		const int index = code[ip + 3];
		if (!script || index < 0 || index >= script->static_values.size()) {
			VM_ERROR("Invalid static variable access: the class or the variable is gone.");
		}
		script->static_values.write[index] = *value;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_GET_STATIC) {
		Variant *r;
		Variant *class_value;
		VM_ADDR(ip + 1, r);
		VM_ADDR(ip + 2, class_value);
		OVScript *script = Object::cast_to<OVScript>(class_value->get_validated_object());
		const int index = code[ip + 3];
		if (!script || index < 0 || index >= script->static_values.size()) {
			VM_ERROR("Invalid static variable access: the class or the variable is gone.");
		}
		*r = script->static_values[index];
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_COPY) {
		Variant *target;
		Variant *source;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		if (!Variant::needs_release[target->get_type()] && !Variant::needs_release[source->get_type()]) {
			// Plain values on both sides: the copy is the tag and the payload.
			memnew_placement(target, Variant(*source));
		} else {
			*target = *source;
		}
		ip += 3;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_NIL) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		*target = Variant();
		ip += 2;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_TRUE) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		*target = true;
		ip += 2;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_SET_FALSE) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		*target = false;
		ip += 2;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_STORE_AS_BUILTIN) {
		Variant *target;
		Variant *source;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		const Variant::Type type = Variant::Type(code[ip + 3]);
		if (source->get_type() == type) {
			_vm_assign(target, source);
		} else {
			Variant converted;
			Callable::CallError ce;
			const Variant *args[1] = { source };
			Variant::construct(type, converted, args, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				// The slot keeps a value of its type.
				VariantInternal::initialize(target, type);
				VM_ERROR(vformat("Trying to assign value of type '%s' to a variable of type '%s'.", _vm_value_type_name(*source), Variant::get_type_name(type)));
			}
			*target = converted;
		}
		ip += 4;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_STORE_AS_ARRAY_OF) {
		Variant *target;
		Variant *source;
		Variant *script;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		VM_ADDR(ip + 3, script);
		if (source->get_type() != Variant::ARRAY) {
			VM_ERROR(vformat("Trying to assign a value of type '%s' to a variable of a typed array type.", _vm_value_type_name(*source)));
		}
		const Array array = *source;
		if (!_vm_typing_matches(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), code[ip + 4], name_table_ptr[code[ip + 5]], *script)) {
			VM_ERROR("Trying to assign an array of a different element type to a variable of a typed array type.");
		}
		*target = *source;
		ip += 6;
		DISPATCH();
	}

	OPCODE(OPCODE_STORE_AS_DICTIONARY_OF) {
		Variant *target;
		Variant *source;
		Variant *key_script;
		Variant *value_script;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		VM_ADDR(ip + 3, key_script);
		VM_ADDR(ip + 4, value_script);
		if (source->get_type() != Variant::DICTIONARY) {
			VM_ERROR(vformat("Trying to assign a value of type '%s' to a variable of a typed dictionary type.", _vm_value_type_name(*source)));
		}
		const Dictionary dictionary = *source;
		if (!_vm_typing_matches(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), code[ip + 5], name_table_ptr[code[ip + 6]], *key_script) ||
				!_vm_typing_matches(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), code[ip + 7], name_table_ptr[code[ip + 8]], *value_script)) {
			VM_ERROR("Trying to assign a dictionary of different key or value types to a variable of a typed dictionary type.");
		}
		*target = *source;
		ip += 9;
		DISPATCH();
	}

	OPCODE(OPCODE_STORE_AS_ENGINE_CLASS) {
		Variant *target;
		Variant *source;
		Variant *class_value;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		VM_ADDR(ip + 3, class_value);
		if (source->get_type() != Variant::NIL) {
			const StringName class_name = _vm_native_class_name(*class_value);
			bool freed = false;
			Object *object = source->get_type() == Variant::OBJECT ? source->get_validated_object_with_check(freed) : nullptr;
			if (source->get_type() != Variant::OBJECT || freed || (object && !ClassDB::is_parent_class(object->get_class_name(), class_name))) {
				VM_ERROR(vformat("Trying to assign value of type '%s' to a variable of type '%s'.", _vm_value_type_name(*source), class_name));
			}
		}
		*target = *source;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_STORE_AS_SCRIPT_CLASS) {
		Variant *target;
		Variant *source;
		Variant *script;
		VM_ADDR(ip + 1, target);
		VM_ADDR(ip + 2, source);
		VM_ADDR(ip + 3, script);
		if (source->get_type() != Variant::NIL) {
			bool freed = false;
			Object *object = source->get_type() == Variant::OBJECT ? source->get_validated_object_with_check(freed) : nullptr;
			if (source->get_type() != Variant::OBJECT || freed || (object && !_vm_object_has_script(object, *script))) {
				VM_ERROR(vformat("Trying to assign value of type '%s' to a variable of a script class type.", _vm_value_type_name(*source)));
			}
		}
		*target = *source;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_CAST_BUILTIN) {
		Variant *source;
		Variant *target;
		VM_ADDR(ip + 1, source);
		VM_ADDR(ip + 2, target);
		const Variant::Type type = Variant::Type(code[ip + 3]);
		Variant converted;
		Callable::CallError ce;
		const Variant *args[1] = { source };
		Variant::construct(type, converted, args, 1, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Invalid cast: could not convert value of type '%s' to '%s'.", _vm_value_type_name(*source), Variant::get_type_name(type)));
		}
		*target = converted;
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_CAST_ENGINE_CLASS) {
		Variant *source;
		Variant *target;
		Variant *class_value;
		VM_ADDR(ip + 1, source);
		VM_ADDR(ip + 2, target);
		VM_ADDR(ip + 3, class_value);
		bool freed = false;
		Object *object = source->get_type() == Variant::OBJECT ? source->get_validated_object_with_check(freed) : nullptr;
		if (freed) {
			VM_ERROR("Trying to cast a previously freed instance.");
		}
		if (!object) {
			*target = *source;
		} else if (ClassDB::is_parent_class(object->get_class_name(), _vm_native_class_name(*class_value))) {
			*target = *source;
		} else {
			*target = Variant();
		}
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_CAST_SCRIPT_CLASS) {
		Variant *source;
		Variant *target;
		Variant *script;
		VM_ADDR(ip + 1, source);
		VM_ADDR(ip + 2, target);
		VM_ADDR(ip + 3, script);
		bool freed = false;
		Object *object = source->get_type() == Variant::OBJECT ? source->get_validated_object_with_check(freed) : nullptr;
		if (freed) {
			VM_ERROR("Trying to cast a previously freed instance.");
		}
		if (object && _vm_object_has_script(object, *script)) {
			*target = *source;
		} else {
			*target = Variant();
		}
		ip += 4;
		DISPATCH();
	}

	OPCODE(OPCODE_CONSTRUCT) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		const Variant::Type type = Variant::Type(code[lit + 1]);
		Variant result;
		Callable::CallError ce;
		Variant::construct(type, result, args, argc, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Invalid constructor arguments for '%s'.", Variant::get_type_name(type)));
		}
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CONSTRUCT_FN) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		Variant result;
		constructor_fns_ptr[code[lit + 1]](&result, args);
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_ARRAY) {
		VM_GATHER_LIST();
		const int count = code[lit];
		Array array;
		array.resize(count);
		for (int i = 0; i < count; i++) {
			array[i] = *args[i];
		}
		*operand_ptrs[count] = Variant();
		*operand_ptrs[count] = array;
		ip = lit + 1;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_ARRAY_OF) {
		VM_GATHER_LIST();
		const int count = code[lit];
		Array array;
		array.set_typed(uint32_t(code[lit + 1]), name_table_ptr[code[lit + 2]], *args[count + 1]);
		array.resize(count);
		for (int i = 0; i < count; i++) {
			array.set(i, *args[i]);
		}
		*operand_ptrs[count] = Variant();
		*operand_ptrs[count] = array;
		ip = lit + 3;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_DICTIONARY) {
		VM_GATHER_LIST();
		const int count = code[lit];
		Dictionary dictionary;
		dictionary.reserve(count);
		for (int i = 0; i < count; i++) {
			dictionary[*args[2 * i]] = *args[2 * i + 1];
		}
		*operand_ptrs[2 * count] = Variant();
		*operand_ptrs[2 * count] = dictionary;
		ip = lit + 1;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_DICTIONARY_OF) {
		VM_GATHER_LIST();
		const int count = code[lit];
		Dictionary dictionary;
		dictionary.set_typed(uint32_t(code[lit + 1]), name_table_ptr[code[lit + 2]], *args[2 * count + 1], uint32_t(code[lit + 3]), name_table_ptr[code[lit + 4]], *args[2 * count + 2]);
		dictionary.reserve(count);
		for (int i = 0; i < count; i++) {
			dictionary.set(*args[2 * i], *args[2 * i + 1]);
		}
		*operand_ptrs[2 * count] = dictionary;
		ip = lit + 5;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_DISCARD)
	OPCODE(OPCODE_CALL_KEEP)
	OPCODE(OPCODE_CALL_AWAITABLE) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		const StringName &method = name_table_ptr[code[lit + 1]];
		Variant *base = operand_ptrs[argc];
		Variant result;
		Callable::CallError ce;
		if (!_vm_direct_call(base, stack, stack_slots, method, args, argc, result, ce)) {
			base->callp(method, args, argc, result, ce);
		}
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Error calling method '%s' on a base of type '%s': %s", method, _vm_value_type_name(*base), Variant::get_call_error_text(method, args, argc, ce)));
		}
		if (code[ip] != OPCODE_CALL_DISCARD || list_count > argc + 1) {
			*operand_ptrs[argc + 1] = std::move(result);
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_UTILITY) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		const StringName &function_name = name_table_ptr[code[lit + 1]];
		Variant result;
		Callable::CallError ce;
		Variant::call_utility_function(function_name, &result, args, argc, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Error calling utility function '%s': %s", function_name, Variant::get_call_error_text(function_name, args, argc, ce)));
		}
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_UTILITY_FN) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		utility_fns_ptr[code[lit + 1]](operand_ptrs[argc], args, argc);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_LANGUAGE_UTILITY) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		Variant result;
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_OK;
		language_utility_fns_ptr[code[lit + 1]](&result, args, argc, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			// A failing utility leaves its message as the result.
			VM_ERROR(result.get_type() == Variant::STRING ? String(result) : String("Error calling a utility function."));
		}
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BUILTIN_METHOD_FN) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		Variant *base = operand_ptrs[argc];
		Variant *target = operand_ptrs[argc + 1];
		if (target == base) {
			Variant result = *target;
			builtin_method_fns_ptr[code[lit + 1]](base, args, argc, &result);
			*target = std::move(result);
		} else {
			builtin_method_fns_ptr[code[lit + 1]](base, args, argc, target);
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_SUPER) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		const StringName &method = name_table_ptr[code[lit + 1]];
		VM_REFRESH_INSTANCE();
		String message = _vm_call_super(this, instance, method, args, argc, operand_ptrs[argc]);
		if (!message.is_empty()) {
			VM_ERROR(message);
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BOUND_DISCARD)
	OPCODE(OPCODE_CALL_BOUND_KEEP) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		MethodBind *method = method_binds_ptr[code[lit + 1]];
		Object *object = nullptr;
		String message = _vm_check_bound_base(operand_ptrs[argc], method->get_instance_class(), method->get_name(), object);
		if (!message.is_empty()) {
			VM_ERROR(message);
		}
		Callable::CallError ce;
		Variant result = method->call(object, args, argc, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Error calling method '%s': %s", method->get_name(), Variant::get_call_error_text(object, method->get_name(), args, argc, ce)));
		}
		if (code[ip] == OPCODE_CALL_BOUND_KEEP || list_count > argc + 1) {
			*operand_ptrs[argc + 1] = std::move(result);
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BUILTIN_STATIC) {
		VM_GATHER_LIST();
		const Variant::Type type = Variant::Type(code[lit]);
		const StringName &method = name_table_ptr[code[lit + 1]];
		const int argc = code[lit + 2];
		Variant result;
		Callable::CallError ce;
		Variant::call_static(type, method, args, argc, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Error calling static method '%s' of '%s': %s", method, Variant::get_type_name(type), Variant::get_call_error_text(method, args, argc, ce)));
		}
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 3;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BOUND_STATIC) {
		VM_GATHER_LIST();
		MethodBind *method = method_binds_ptr[code[lit]];
		const int argc = code[lit + 1];
		Callable::CallError ce;
		Variant result = method->call(nullptr, args, argc, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			VM_ERROR(vformat("Error calling static method '%s': %s", method->get_name(), Variant::get_call_error_text(method->get_name(), args, argc, ce)));
		}
		*operand_ptrs[argc] = std::move(result);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BOUND_STATIC_FAST_KEEP) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		MethodBind *method = method_binds_ptr[code[lit + 1]];
		method->validated_call(nullptr, args, operand_ptrs[argc]);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BOUND_STATIC_FAST_DISCARD) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		MethodBind *method = method_binds_ptr[code[lit + 1]];
		*operand_ptrs[argc] = Variant();
		method->validated_call(nullptr, args, nullptr);
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_CALL_BOUND_FAST_KEEP)
	OPCODE(OPCODE_CALL_BOUND_FAST_DISCARD) {
		VM_GATHER_LIST();
		const int argc = code[lit];
		MethodBind *method = method_binds_ptr[code[lit + 1]];
		Object *object = nullptr;
		String message = _vm_check_bound_base(operand_ptrs[argc], method->get_instance_class(), method->get_name(), object);
		if (!message.is_empty()) {
			VM_ERROR(message);
		}
		if (code[ip] == OPCODE_CALL_BOUND_FAST_KEEP) {
			method->validated_call(object, args, operand_ptrs[argc + 1]);
		} else {
			*operand_ptrs[argc + 1] = Variant();
			method->validated_call(object, args, nullptr);
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_AWAIT) {
		Variant *awaited;
		VM_ADDR(ip + 1, awaited);
		Variant value = *awaited;
		if (value.get_type() == Variant::OBJECT) {
			bool freed = false;
			Object *object = value.get_validated_object_with_check(freed);
			if (freed) {
				VM_ERROR("Trying to await a previously freed object.");
			}
			OVScriptFunctionState *awaited_state = Object::cast_to<OVScriptFunctionState>(object);
			if (awaited_state) {
				static const StringName completed = "completed";
				value = Signal(awaited_state, completed);
			}
		}
		if (value.get_type() != Variant::SIGNAL) {
			Variant *target;
			VM_ADDR(ip + 3, target);
			*target = value;
			ip += 4;
			DISPATCH();
		}
		if (!owner_script) {
			VM_ERROR("Cannot await in a function that belongs to no script.");
		}
		{
			Ref<OVScriptFunctionState> state;
			state.instantiate();
			state->function = this;
			state->state.stack.resize(block_size);
			Variant *saved = reinterpret_cast<Variant *>(state->state.stack.ptrw());
			for (int i = FIXED_SLOT_COUNT; i < stack_slots; i++) {
				memnew_placement(&saved[i], Variant(stack[i]));
			}
			state->state.stack_size = stack_slots;
			state->state.ip = ip + 2;
			state->state.line = line;
			state->state.script = owner_script;
			{
				MutexLock lock(language->mutex);
				owner_script->suspended_states.add(&state->script_link);
				VM_REFRESH_INSTANCE();
				if (instance) {
					state->state.instance = instance;
					instance->pending_states.add(&state->instance_link);
				}
			}
			state->state.missing_arg_count = missing_arg_count;
			static const StringName completed = "completed";
			state->state.completed_signal = p_state ? p_state->completed_signal : Signal(state.ptr(), completed);
			return_value = Variant(state.ptr());

			static const StringName callback = "_signal_callback";
			Signal awaited_signal = value;
			const Error connected = awaited_signal.connect(Callable(state.ptr(), callback).bind(return_value), Object::CONNECT_ONE_SHOT);
			if (connected == OK) {
				suspended = true;
			} else {
				// Nothing would ever resume the state: undo it and end the call.
				{
					MutexLock lock(language->mutex);
					state->_unlink();
				}
				state->function = nullptr;
				state->release_stack();
				return_value = Variant();
				VM_ERROR(vformat("Failed to connect to the awaited signal '%s'.", awaited_signal.get_name()));
			}
		}
		goto exit;
	}

	OPCODE(OPCODE_AWAIT_RESUME) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		if (!p_state) {
			VM_ERROR("Resumption of a call that was not suspended.");
		}
		*target = p_state->resume_value;
		ip += 2;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_LAMBDA) {
		VM_GATHER_LIST();
		const int count = code[lit];
		OVScriptFunction *lambda = lambda_functions_ptr[code[lit + 1]];
		Vector<Variant> captures;
		captures.resize(count);
		for (int i = 0; i < count; i++) {
			captures.write[i] = *args[i];
		}
		Ref<OVScript> script = Ref<OVScript>(Object::cast_to<OVScript>(stack[FIXED_SLOT_CLASS].get_validated_object()));
		*operand_ptrs[count] = Callable(memnew(OVScriptLambdaCallable(script, lambda, captures)));
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_MAKE_SELF_LAMBDA) {
		VM_GATHER_LIST();
		const int count = code[lit];
		OVScriptFunction *lambda = lambda_functions_ptr[code[lit + 1]];
		VM_REFRESH_INSTANCE();
		if (!instance || !instance->owner) {
			VM_ERROR("Cannot make a lambda that uses self without an instance.");
		}
		Vector<Variant> captures;
		captures.resize(count);
		for (int i = 0; i < count; i++) {
			captures.write[i] = *args[i];
		}
		RefCounted *counted = Object::cast_to<RefCounted>(instance->owner);
		if (counted) {
			*operand_ptrs[count] = Callable(memnew(OVScriptLambdaSelfCallable(Ref<RefCounted>(counted), lambda, captures)));
		} else {
			*operand_ptrs[count] = Callable(memnew(OVScriptLambdaSelfCallable(instance->owner, lambda, captures)));
		}
		ip = lit + 2;
		DISPATCH();
	}

	OPCODE(OPCODE_JUMP) {
		ip = code[ip + 1];
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_JUMP_IF_TRUE) {
		Variant *condition;
		VM_ADDR(ip + 1, condition);
		ip = _vm_truth(condition) ? code[ip + 2] : ip + 3;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_JUMP_IF_FALSE) {
		Variant *condition;
		VM_ADDR(ip + 1, condition);
		ip = _vm_truth(condition) ? ip + 3 : code[ip + 2];
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_JUMP_TO_DEFAULTS) {
		ip = default_entry_points_ptr[missing_arg_count];
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_JUMP_IF_SHARED) {
		Variant *value;
		VM_ADDR(ip + 1, value);
		const Variant::Type type = value->get_type();
		ip = (type == Variant::OBJECT || type == Variant::DICTIONARY || type == Variant::ARRAY) ? code[ip + 2] : ip + 3;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_RETURN) {
		Variant *value;
		VM_ADDR(ip + 1, value);
		return_value = *value;
		goto exit;
	}

	OPCODE(OPCODE_RETURN_AS_BUILTIN) {
		Variant *value;
		VM_ADDR(ip + 1, value);
		const Variant::Type type = Variant::Type(code[ip + 2]);
		if (value->get_type() == type) {
			return_value = *value;
		} else if (Variant::can_convert_strict(value->get_type(), type)) {
			Callable::CallError ce;
			const Variant *args[1] = { value };
			Variant::construct(type, return_value, args, 1, ce);
		} else {
			// The declared type holds even though the value is refused.
			VariantInternal::initialize(&return_value, type);
			VM_ERROR(vformat("Trying to return value of type '%s' from a function whose return type is '%s'.", _vm_value_type_name(*value), Variant::get_type_name(type)));
		}
		goto exit;
	}

	OPCODE(OPCODE_RETURN_AS_ARRAY_OF) {
		Variant *value;
		Variant *script;
		VM_ADDR(ip + 1, value);
		VM_ADDR(ip + 2, script);
		if (value->get_type() == Variant::ARRAY) {
			const Array array = *value;
			if (_vm_typing_matches(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), code[ip + 3], name_table_ptr[code[ip + 4]], *script)) {
				return_value = *value;
				goto exit;
			}
		}
		{
			// An empty array of the declared typing, so the caller's typed slot holds an array.
			Array typed;
			typed.set_typed(uint32_t(code[ip + 3]), name_table_ptr[code[ip + 4]], *script);
			return_value = typed;
		}
		VM_ERROR(vformat("Trying to return a value of type '%s' where a typed array was declared.", _vm_value_type_name(*value)));
	}

	OPCODE(OPCODE_RETURN_AS_DICTIONARY_OF) {
		Variant *value;
		Variant *key_script;
		Variant *value_script;
		VM_ADDR(ip + 1, value);
		VM_ADDR(ip + 2, key_script);
		VM_ADDR(ip + 3, value_script);
		if (value->get_type() == Variant::DICTIONARY) {
			const Dictionary dictionary = *value;
			if (_vm_typing_matches(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), code[ip + 4], name_table_ptr[code[ip + 5]], *key_script) &&
					_vm_typing_matches(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), code[ip + 6], name_table_ptr[code[ip + 7]], *value_script)) {
				return_value = *value;
				goto exit;
			}
		}
		{
			Dictionary typed;
			typed.set_typed(uint32_t(code[ip + 4]), name_table_ptr[code[ip + 5]], *key_script, uint32_t(code[ip + 6]), name_table_ptr[code[ip + 7]], *value_script);
			return_value = typed;
		}
		VM_ERROR(vformat("Trying to return a value of type '%s' where a typed dictionary was declared.", _vm_value_type_name(*value)));
	}

	OPCODE(OPCODE_RETURN_AS_ENGINE_CLASS) {
		Variant *value;
		Variant *class_value;
		VM_ADDR(ip + 1, value);
		VM_ADDR(ip + 2, class_value);
		if (value->get_type() != Variant::NIL) {
			bool freed = false;
			Object *object = value->get_type() == Variant::OBJECT ? value->get_validated_object_with_check(freed) : nullptr;
			const StringName class_name = _vm_native_class_name(*class_value);
			if (value->get_type() != Variant::OBJECT || freed || (object && !ClassDB::is_parent_class(object->get_class_name(), class_name))) {
				VM_ERROR(vformat("Trying to return value of type '%s' from a function whose return type is '%s'.", _vm_value_type_name(*value), class_name));
			}
		}
		return_value = *value;
		goto exit;
	}

	OPCODE(OPCODE_RETURN_AS_SCRIPT_CLASS) {
		Variant *value;
		Variant *script;
		VM_ADDR(ip + 1, value);
		VM_ADDR(ip + 2, script);
		if (value->get_type() != Variant::NIL) {
			bool freed = false;
			Object *object = value->get_type() == Variant::OBJECT ? value->get_validated_object_with_check(freed) : nullptr;
			if (value->get_type() != Variant::OBJECT || freed || (object && !_vm_object_has_script(object, *script))) {
				VM_ERROR(vformat("Trying to return value of type '%s' from a function whose return type is a script class.", _vm_value_type_name(*value)));
			}
		}
		return_value = *value;
		goto exit;
	}

	OPCODE(OPCODE_LOOP_START)
	OPCODE(OPCODE_LOOP_START_INT)
	OPCODE(OPCODE_LOOP_START_FLOAT)
	OPCODE(OPCODE_LOOP_START_VECTOR2)
	OPCODE(OPCODE_LOOP_START_VECTOR2I)
	OPCODE(OPCODE_LOOP_START_VECTOR3)
	OPCODE(OPCODE_LOOP_START_VECTOR3I)
	OPCODE(OPCODE_LOOP_START_STRING)
	OPCODE(OPCODE_LOOP_START_DICTIONARY)
	OPCODE(OPCODE_LOOP_START_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_BYTE_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_INT32_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_INT64_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_FLOAT32_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_FLOAT64_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_STRING_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_VECTOR2_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_VECTOR3_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_COLOR_ARRAY)
	OPCODE(OPCODE_LOOP_START_PACKED_VECTOR4_ARRAY)
	OPCODE(OPCODE_LOOP_START_OBJECT) {
		Variant *counter;
		Variant *container;
		Variant *iterator;
		VM_ADDR(ip + 1, counter);
		VM_ADDR(ip + 2, container);
		VM_ADDR(ip + 3, iterator);
		const VMLoopResult result = _vm_loop_start(code[ip] - OPCODE_LOOP_START, counter, container, iterator, error);
		if (result == VM_LOOP_ERROR) {
			goto script_error;
		}
		ip = result == VM_LOOP_CONTINUE ? ip + 5 : code[ip + 4];
		DISPATCH();
	}

	OPCODE(OPCODE_LOOP_START_RANGE) {
		Variant *counter;
		Variant *from;
		Variant *to;
		Variant *step;
		Variant *iterator;
		VM_ADDR(ip + 1, counter);
		VM_ADDR(ip + 2, from);
		VM_ADDR(ip + 3, to);
		VM_ADDR(ip + 4, step);
		VM_ADDR(ip + 5, iterator);
		if (!_vm_is_number(*from) || !_vm_is_number(*to) || !_vm_is_number(*step)) {
			VM_ERROR("Range bounds and step must be numbers.");
		}
		const int64_t begin = *from;
		const int64_t end = *to;
		const int64_t increment = *step;
		*counter = begin;
		if (begin == end || (begin < end ? increment <= 0 : increment >= 0)) {
			ip = code[ip + 6];
		} else {
			*iterator = begin;
			ip += 7;
		}
		DISPATCH();
	}

	OPCODE(OPCODE_LOOP_NEXT)
	OPCODE(OPCODE_LOOP_NEXT_INT)
	OPCODE(OPCODE_LOOP_NEXT_FLOAT)
	OPCODE(OPCODE_LOOP_NEXT_VECTOR2)
	OPCODE(OPCODE_LOOP_NEXT_VECTOR2I)
	OPCODE(OPCODE_LOOP_NEXT_VECTOR3)
	OPCODE(OPCODE_LOOP_NEXT_VECTOR3I)
	OPCODE(OPCODE_LOOP_NEXT_STRING)
	OPCODE(OPCODE_LOOP_NEXT_DICTIONARY)
	OPCODE(OPCODE_LOOP_NEXT_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_BYTE_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_INT32_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_INT64_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_FLOAT32_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_FLOAT64_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_STRING_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_VECTOR2_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_VECTOR3_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_COLOR_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_PACKED_VECTOR4_ARRAY)
	OPCODE(OPCODE_LOOP_NEXT_OBJECT) {
		Variant *counter;
		Variant *container;
		Variant *iterator;
		VM_ADDR(ip + 1, counter);
		VM_ADDR(ip + 2, container);
		VM_ADDR(ip + 3, iterator);
		const VMLoopResult result = _vm_loop_next(code[ip] - OPCODE_LOOP_NEXT, counter, container, iterator, error);
		if (result == VM_LOOP_ERROR) {
			goto script_error;
		}
		ip = result == VM_LOOP_CONTINUE ? ip + 5 : code[ip + 4];
		DISPATCH();
	}

	OPCODE(OPCODE_LOOP_NEXT_RANGE) {
		Variant *counter;
		Variant *to;
		Variant *step;
		Variant *iterator;
		VM_ADDR(ip + 1, counter);
		VM_ADDR(ip + 2, to);
		VM_ADDR(ip + 3, step);
		VM_ADDR(ip + 4, iterator);
		if (VM_LIKELY(to->get_type() == Variant::INT && step->get_type() == Variant::INT && counter->get_type() == Variant::INT)) {
			// Ints throughout, as the loop start leaves them: updated in place.
			const int64_t end = *VariantInternal::get_int(to);
			const int64_t increment = *VariantInternal::get_int(step);
			const int64_t next = *VariantInternal::get_int(counter) + increment;
			*VariantInternal::get_int(counter) = next;
			if ((increment < 0 && end >= next) || (increment > 0 && next >= end)) {
				ip = code[ip + 5];
			} else {
				if (iterator->get_type() == Variant::INT) {
					*VariantInternal::get_int(iterator) = next;
				} else {
					*iterator = next;
				}
				ip += 6;
			}
			DISPATCH_THREADED();
		}
		const int64_t end = *to;
		const int64_t increment = *step;
		const int64_t next = int64_t(*counter) + increment;
		*counter = next;
		if ((increment < 0 && end >= next) || (increment > 0 && next >= end)) {
			ip = code[ip + 5];
		} else {
			*iterator = next;
			ip += 6;
		}
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_LOAD_GLOBAL) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		const int index = code[ip + 2];
		if (!language || index < 0 || index >= language->global_values.size()) {
			VM_ERROR("Invalid global constant access.");
		}
		*target = language->global_values_ptr[index];
		ip += 3;
		DISPATCH();
	}

	OPCODE(OPCODE_LOAD_NAMED_GLOBAL) {
		Variant *target;
		VM_ADDR(ip + 1, target);
		const StringName &name = name_table_ptr[code[ip + 2]];
		const Variant *value = language ? language->named_globals.getptr(name) : nullptr;
		if (!value) {
			VM_ERROR(vformat("The global '%s' no longer exists.", name));
		}
		*target = *value;
		ip += 3;
		DISPATCH();
	}

	OPCODE(OPCODE_RETYPE_BOOL)
	OPCODE(OPCODE_RETYPE_INT)
	OPCODE(OPCODE_RETYPE_FLOAT)
	OPCODE(OPCODE_RETYPE_STRING)
	OPCODE(OPCODE_RETYPE_VECTOR2)
	OPCODE(OPCODE_RETYPE_VECTOR2I)
	OPCODE(OPCODE_RETYPE_RECT2)
	OPCODE(OPCODE_RETYPE_RECT2I)
	OPCODE(OPCODE_RETYPE_VECTOR3)
	OPCODE(OPCODE_RETYPE_VECTOR3I)
	OPCODE(OPCODE_RETYPE_TRANSFORM2D)
	OPCODE(OPCODE_RETYPE_VECTOR4)
	OPCODE(OPCODE_RETYPE_VECTOR4I)
	OPCODE(OPCODE_RETYPE_PLANE)
	OPCODE(OPCODE_RETYPE_QUATERNION)
	OPCODE(OPCODE_RETYPE_AABB)
	OPCODE(OPCODE_RETYPE_BASIS)
	OPCODE(OPCODE_RETYPE_TRANSFORM3D)
	OPCODE(OPCODE_RETYPE_PROJECTION)
	OPCODE(OPCODE_RETYPE_COLOR)
	OPCODE(OPCODE_RETYPE_STRING_NAME)
	OPCODE(OPCODE_RETYPE_NODE_PATH)
	OPCODE(OPCODE_RETYPE_RID)
	OPCODE(OPCODE_RETYPE_CALLABLE)
	OPCODE(OPCODE_RETYPE_SIGNAL)
	OPCODE(OPCODE_RETYPE_DICTIONARY)
	OPCODE(OPCODE_RETYPE_ARRAY) {
		Variant *slot;
		VM_ADDR(ip + 1, slot);
		const Variant::Type type = Variant::Type(code[ip] - OPCODE_RETYPE_BASE);
		if (slot->get_type() != type) {
			// Zeroed payloads: a read before the first write sees the default.
			VariantInternal::initialize(slot, type);
		}
		ip += 2;
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_RETYPE_OBJECT) {
		Variant *slot;
		VM_ADDR(ip + 1, slot);
		VariantInternal::initialize(slot, Variant::OBJECT);
		ip += 2;
		DISPATCH();
	}

	OPCODE(OPCODE_RETYPE_PACKED_BYTE_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_INT32_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_INT64_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_FLOAT32_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_FLOAT64_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_STRING_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_VECTOR2_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_VECTOR3_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_COLOR_ARRAY)
	OPCODE(OPCODE_RETYPE_PACKED_VECTOR4_ARRAY) {
		Variant *slot;
		VM_ADDR(ip + 1, slot);
		VariantInternal::initialize(slot, Variant::Type(code[ip] - OPCODE_RETYPE_BASE));
		ip += 2;
		DISPATCH();
	}

	OPCODE(OPCODE_ASSERT) {
		ip += 3;
		DISPATCH();
	}

	OPCODE(OPCODE_BREAKPOINT) {
		ip += 1;
		DISPATCH();
	}

	OPCODE(OPCODE_LINE) {
		line = code[ip + 1];
		ip += 2;
		if (VM_UNLIKELY(EngineDebugger::is_active())) {
			_vm_debug_line(this, line);
		}
		DISPATCH_THREADED();
	}

	OPCODE(OPCODE_END) {
		goto exit;
	}

	OPCODES_END

#ifndef OVSCRIPT_VM_COMPUTED_GOTO
bad_opcode:
	error = vformat("Invalid instruction %d.", code[ip]);
	goto script_error;
#endif

bad_address:
	error = "Invalid operand address: a member access in a call without instance.";

script_error:
	_vm_report(this, line, error);

exit:
	if (!p_state || suspended) {
		if (language) {
			language->exit_function(&frame);
		}
		for (int i = FIXED_SLOT_COUNT; i < stack_slots; i++) {
			stack[i].~Variant();
		}
		if (p_state) {
			// The values now live in the new state; this buffer holds none.
			p_state->stack_size = 0;
		}
	}
	if (self_borrowed) {
		_vm_drop_borrowed(&stack[FIXED_SLOT_SELF]);
	} else {
		stack[FIXED_SLOT_SELF].~Variant();
	}
	if (class_borrowed) {
		_vm_drop_borrowed(&stack[FIXED_SLOT_CLASS]);
	} else {
		stack[FIXED_SLOT_CLASS].~Variant();
	}
	stack[FIXED_SLOT_NIL].~Variant();
	VM_REFRESH_INSTANCE();
	if (instance) {
		instance->running_calls.fetch_sub(1, std::memory_order_relaxed);
	}
	vm_call_depth--;
	if (vm_call_depth == 0 && vm_freed) {
		// No call of this thread uses the kept storage any longer. Detached
		// first: releasing the members may run script code again.
		VMFreedInstances *freed = vm_freed;
		vm_freed = nullptr;
		vm_freed_count = 0;
		memdelete(freed);
	}
	if (heap_block) {
		memfree(heap_block);
	}
	if (p_state && !suspended) {
		const Variant *args[1] = { &return_value };
		p_state->completed_signal.emit(args, 1);
		if (language) {
			language->exit_function(&frame);
		}
	}
	return return_value;

#undef VM_ADDR
#undef VM_ERROR
#undef VM_REFRESH_INSTANCE
#undef VM_GATHER_LIST
#undef OPCODE
#undef DISPATCH
#undef DISPATCH_THREADED
#undef OPCODES_BEGIN
#undef OPCODES_END
}
