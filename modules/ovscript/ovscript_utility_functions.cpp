#include "modules/ovscript/ovscript_utility_functions.h"

#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_instance.h"

AHashMap<StringName, OVScriptUtilityFunctionInfo> OVScriptUtilityRegistry::utility_function_table;
List<StringName> OVScriptUtilityRegistry::utility_function_names;

namespace {

// A failure the function detects: the text goes into the result, the call
// error says which argument was wrong.
void fail_argument(Variant *r_ret, Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const String &p_message) {
	*r_ret = runtime_translate(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

void fail_method(Variant *r_ret, Callable::CallError &r_error, const String &p_message) {
	*r_ret = runtime_translate(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

} // namespace

struct OVScriptUtilityFunctionsDefinitions {
	static void convert(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		Variant::construct(Variant::Type(int32_t(*p_args[1])), *r_ret, p_args, 1, r_error);
	}

	static void type_exists(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Variant &type = *p_args[0];
		StringName name;
		if (type.get_type() == Variant::STRING || type.get_type() == Variant::STRING_NAME) {
			name = type;
		}
		*r_ret = ClassDB::class_exists(name);
	}

	static void _char(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const int64_t code = *p_args[0];
		if (code < 0 || code > 4294967295LL) {
			fail_argument(r_ret, r_error, 0, Variant::INT, "Expected an integer between 0 and 2^32 - 1.");
			return;
		}
		const char32_t c = char32_t(code);
		String s;
		s.append_utf32(&c, 1);
		*r_ret = s;
	}

	static void ord(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const String s = *p_args[0];
		if (s.length() != 1) {
			fail_argument(r_ret, r_error, 0, Variant::STRING, "Expected a string of length 1 (a character).");
			return;
		}
		*r_ret = int64_t(uint32_t(s[0]));
	}

	static void range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		constexpr int64_t max_count = 2147483647;
		int64_t from = 0;
		int64_t step = 1;
		int64_t count = 0;
		switch (p_arg_count) {
			case 1: {
				const int64_t n = *p_args[0];
				count = n > 0 ? n : 0;
			} break;
			case 2: {
				from = *p_args[0];
				const int64_t to = *p_args[1];
				// The distance is taken in 128 bits so that it cannot wrap around.
				const __int128 distance = (__int128)to - (__int128)from;
				count = distance <= 0 ? 0 : (distance > max_count ? max_count + 1 : int64_t(distance));
			} break;
			case 3: {
				from = *p_args[0];
				const int64_t to = *p_args[1];
				step = *p_args[2];
				if (step == 0) {
					fail_argument(r_ret, r_error, 2, Variant::INT, "Step argument is zero!");
					return;
				}
				__int128 wide = 0;
				if (from < to && step > 0) {
					wide = ((__int128)to - from + step - 1) / step;
				} else if (from > to && step < 0) {
					wide = ((__int128)from - to - step - 1) / (-(__int128)step);
				}
				count = wide > max_count ? max_count + 1 : int64_t(wide);
			} break;
			default:
				return;
		}
		if (count > max_count) {
			fail_method(r_ret, r_error, "Range too big.");
			return;
		}
		Array array;
		if (array.resize(int(count)) != OK) {
			fail_method(r_ret, r_error, "Cannot resize array.");
			return;
		}
		for (int64_t i = 0; i < count; i++) {
			array[int(i)] = from + i * step;
		}
		*r_ret = array;
	}

	static void load(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Ref<Resource> resource = ResourceLoader::load(String(*p_args[0]), "", ResourceFormatLoader::CACHE_MODE_REUSE);
		*r_ret = Variant(resource.ptr());
	}

	static void inst_to_dict(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Variant &value = *p_args[0];
		Object *object = value.get_type() == Variant::OBJECT ? value.get_validated_object() : nullptr;
		if (!object) {
			*r_ret = Variant();
			return;
		}
		ScriptInstance *instance = object->get_script_instance();
		if (!instance || instance->get_language() != OVScriptLanguage::get_singleton()) {
			fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not a script with an instance.");
			return;
		}
		const Ref<OVScript> script = instance->get_script();
		if (script.is_null()) {
			fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not based on a script.");
			return;
		}
		const String path = script->get_source_path();
		Vector<StringName> names;
		for (const OVScript *current = script.ptr(); current->outer; current = current->outer) {
			names.push_back(current->local_name);
		}
		names.reverse();
		if (!path.is_resource_file()) {
			fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not based on a resource file.");
			return;
		}
		const OVScriptInstance *ov_instance = static_cast<const OVScriptInstance *>(instance);
		Dictionary dictionary;
		dictionary["@subpath"] = NodePath(names, false);
		dictionary["@path"] = path;
		for (const KeyValue<StringName, OVScript::MemberInfo> &E : script->member_indices) {
			if (!dictionary.has(E.key) && E.value.index < ov_instance->member_values.size()) {
				dictionary[E.key] = ov_instance->member_values[E.value.index];
			}
		}
		*r_ret = dictionary;
	}

	static void dict_to_inst(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Dictionary dictionary = p_args[0]->get_type() == Variant::DICTIONARY ? Dictionary(*p_args[0]) : Dictionary();
		if (!dictionary.has("@path")) {
			fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (missing @path).");
			return;
		}
		// The dictionary usually comes from outside data: it may only name a
		// script file of the project, never another resource or location.
		const String path = dictionary["@path"];
		const String extension = path.get_extension().to_lower();
		if (!path.is_resource_file() || (extension != "ov" && extension != "ovc")) {
			fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (@path is not a res:// script).");
			return;
		}
		const Ref<Resource> resource = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
		const Ref<Script> script = resource;
		if (script.is_null()) {
			fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (can't load script at @path).");
			return;
		}
		OVScript *current = Object::cast_to<OVScript>(script.ptr());
		if (!current) {
			fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (invalid script at @path).");
			return;
		}
		if (dictionary.has("@subpath")) {
			const NodePath subpath = dictionary["@subpath"];
			for (int i = 0; i < subpath.get_name_count(); i++) {
				const Ref<OVScript> *inner = current->inner_classes.getptr(subpath.get_name(i));
				if (!inner) {
					fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary (invalid subclasses).");
					return;
				}
				current = inner->ptr();
			}
		}

		// Every stored value must fit its member's declared type, converting
		// as assignment by name does, before anything is written.
		HashMap<int, Variant> values;
		for (const KeyValue<StringName, OVScript::MemberInfo> &E : current->member_indices) {
			const Variant *stored = dictionary.getptr(E.key);
			if (!stored) {
				continue;
			}
			if (E.value.data_type.accepts(*stored, false)) {
				values[E.value.index] = *stored;
				continue;
			}
			Variant converted;
			Callable::CallError convert_error;
			Variant::construct(E.value.data_type.variant_type, converted, &stored, 1, convert_error);
			if (convert_error.error != Callable::CallError::CALL_OK || !E.value.data_type.accepts(converted, false)) {
				fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, vformat("Invalid instance dictionary (value of member \"%s\" does not fit its type).", E.key));
				return;
			}
			values[E.value.index] = converted;
		}

		const Variant created = current->_new(nullptr, -1, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			*r_ret = runtime_translate("Cannot instantiate OVScript class.");
			return;
		}
		Object *object = created.get_validated_object();
		ScriptInstance *attached = object ? object->get_script_instance() : nullptr;
		OVScriptInstance *instance = attached && attached->get_language() == OVScriptLanguage::get_singleton() ? static_cast<OVScriptInstance *>(attached) : nullptr;
		if (!instance) {
			if (object && !Object::cast_to<RefCounted>(object)) {
				memdelete(object);
			}
			*r_ret = runtime_translate("Cannot instantiate OVScript class.");
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		for (const KeyValue<int, Variant> &E : values) {
			if (E.key >= 0 && E.key < instance->member_values.size()) {
				instance->member_values.write[E.key] = E.value;
			}
		}
		*r_ret = created;
	}

	static void Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const int64_t a8 = p_arg_count > 3 ? int64_t(*p_args[3]) : 255;
		*r_ret = Color::from_rgba8(*p_args[0], *p_args[1], *p_args[2], a8);
	}

	static void print_debug(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		String s;
		for (int i = 0; i < p_arg_count; i++) {
			s += p_args[i]->operator String();
		}
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language && language->debug_get_stack_level_count() > 0) {
			s += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + String::num_int64(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
		}
		print_line(s);
		*r_ret = Variant();
	}

	static void print_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		for (int i = 0; language && i < language->debug_get_stack_level_count(); i++) {
			print_line("Frame " + String::num_int64(i) + " - " + language->debug_get_stack_level_source(i) + ":" + String::num_int64(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
		}
		*r_ret = Variant();
	}

	static void get_stack(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		Array stack;
		stack.set_typed(Variant::DICTIONARY, StringName(), Variant());
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		for (int i = 0; language && i < language->debug_get_stack_level_count(); i++) {
			Dictionary frame;
			frame["source"] = language->debug_get_stack_level_source(i);
			frame["function"] = language->debug_get_stack_level_function(i);
			frame["line"] = language->debug_get_stack_level_line(i);
			stack.push_back(frame);
		}
		*r_ret = stack;
	}

	static void len(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Variant &value = *p_args[0];
		switch (value.get_type()) {
			case Variant::STRING:
			case Variant::STRING_NAME:
				*r_ret = int64_t(String(value).length());
				return;
			case Variant::DICTIONARY:
				*r_ret = int64_t(Dictionary(value).size());
				return;
			case Variant::ARRAY:
				*r_ret = int64_t(Array(value).size());
				return;
			case Variant::PACKED_BYTE_ARRAY:
				*r_ret = int64_t(PackedByteArray(value).size());
				return;
			case Variant::PACKED_INT32_ARRAY:
				*r_ret = int64_t(PackedInt32Array(value).size());
				return;
			case Variant::PACKED_INT64_ARRAY:
				*r_ret = int64_t(PackedInt64Array(value).size());
				return;
			case Variant::PACKED_FLOAT32_ARRAY:
				*r_ret = int64_t(PackedFloat32Array(value).size());
				return;
			case Variant::PACKED_FLOAT64_ARRAY:
				*r_ret = int64_t(PackedFloat64Array(value).size());
				return;
			case Variant::PACKED_STRING_ARRAY:
				*r_ret = int64_t(PackedStringArray(value).size());
				return;
			case Variant::PACKED_VECTOR2_ARRAY:
				*r_ret = int64_t(PackedVector2Array(value).size());
				return;
			case Variant::PACKED_VECTOR3_ARRAY:
				*r_ret = int64_t(PackedVector3Array(value).size());
				return;
			case Variant::PACKED_COLOR_ARRAY:
				*r_ret = int64_t(PackedColorArray(value).size());
				return;
			case Variant::PACKED_VECTOR4_ARRAY:
				*r_ret = int64_t(PackedVector4Array(value).size());
				return;
			default:
				fail_argument(r_ret, r_error, 0, Variant::NIL, vformat(runtime_translate("Value of type '%s' can't provide a length."), Variant::get_type_name(value.get_type())));
				return;
		}
	}

	static void is_instance_of(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
		const Variant &value = *p_args[0];
		const Variant &type = *p_args[1];
		if (type.get_type() == Variant::INT) {
			*r_ret = int32_t(value.get_type()) == int32_t(int64_t(type));
			return;
		}
		static const char *invalid_type = "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.";
		bool type_freed = false;
		Object *type_object = type.get_type() == Variant::OBJECT ? type.get_validated_object_with_check(type_freed) : nullptr;
		if (type_freed) {
			fail_argument(r_ret, r_error, 1, Variant::NIL, "Type argument is a previously freed instance.");
			return;
		}
		if (!type_object) {
			fail_argument(r_ret, r_error, 1, Variant::NIL, invalid_type);
			return;
		}
		bool value_freed = false;
		Object *value_object = value.get_type() == Variant::OBJECT ? value.get_validated_object_with_check(value_freed) : nullptr;
		if (value_freed) {
			fail_argument(r_ret, r_error, 0, Variant::NIL, "Value argument is a previously freed instance.");
			return;
		}
		if (!value_object) {
			*r_ret = false;
			return;
		}
		if (OVScriptNativeClass *native = Object::cast_to<OVScriptNativeClass>(type_object)) {
			*r_ret = ClassDB::is_parent_class(value_object->get_class_name(), native->get_name());
			return;
		}
		if (Script *script_type = Object::cast_to<Script>(type_object)) {
			bool result = false;
			ScriptInstance *instance = value_object->get_script_instance();
			if (instance) {
				for (Ref<Script> script = instance->get_script(); script.is_valid(); script = script->get_base_script()) {
					if (script.ptr() == script_type) {
						result = true;
						break;
					}
				}
			}
			*r_ret = result;
			return;
		}
		fail_argument(r_ret, r_error, 1, Variant::NIL, invalid_type);
	}
};

namespace {

PropertyInfo utility_argument(Variant::Type p_type, const char *p_name) {
	return PropertyInfo(p_type, p_name);
}

PropertyInfo utility_variant_argument(const char *p_name) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT);
}

PropertyInfo utility_return(Variant::Type p_type) {
	return PropertyInfo(p_type, "");
}

PropertyInfo utility_variant_return() {
	return PropertyInfo(Variant::NIL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT);
}

} // namespace

void OVScriptUtilityRegistry::_register_function(const StringName &p_name, const MethodInfo &p_info, UtilityFunctionPtr p_function, bool p_is_constant) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	OVScriptUtilityFunctionInfo function;
	function.function = p_function;
	function.info = p_info;
	function.is_constant = p_is_constant;
	utility_function_table.insert(p_name, function);
	utility_function_names.push_back(p_name);
}

void OVScriptUtilityRegistry::register_functions() {
	typedef OVScriptUtilityFunctionsDefinitions D;
	struct Entry {
		const char *name;
		UtilityFunctionPtr function;
		bool is_constant;
		bool is_vararg;
		PropertyInfo return_value;
		Vector<PropertyInfo> arguments;
	};
	PropertyInfo convert_type(Variant::INT, "type", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Variant.Type");
	PropertyInfo load_return(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	const Entry entries[] = {
		{ "convert", &D::convert, true, false, utility_variant_return(), { utility_variant_argument("what"), convert_type } },
		{ "type_exists", &D::type_exists, true, false, utility_return(Variant::BOOL), { utility_argument(Variant::STRING_NAME, "type") } },
		{ "_char", &D::_char, true, false, utility_return(Variant::STRING), { utility_argument(Variant::INT, "code") } },
		{ "ord", &D::ord, true, false, utility_return(Variant::INT), { utility_argument(Variant::STRING, "char") } },
		{ "range", &D::range, false, true, utility_return(Variant::ARRAY), {} },
		{ "load", &D::load, false, false, load_return, { utility_argument(Variant::STRING, "path") } },
		{ "inst_to_dict", &D::inst_to_dict, false, false, utility_return(Variant::DICTIONARY), { utility_argument(Variant::OBJECT, "instance") } },
		{ "dict_to_inst", &D::dict_to_inst, false, false, utility_return(Variant::OBJECT), { utility_argument(Variant::DICTIONARY, "dictionary") } },
		{ "Color8", &D::Color8, true, false, utility_return(Variant::COLOR), { utility_argument(Variant::INT, "r8"), utility_argument(Variant::INT, "g8"), utility_argument(Variant::INT, "b8"), utility_argument(Variant::INT, "a8") } },
		{ "print_debug", &D::print_debug, false, true, utility_return(Variant::NIL), {} },
		{ "print_stack", &D::print_stack, false, false, utility_return(Variant::NIL), {} },
		{ "get_stack", &D::get_stack, false, false, utility_return(Variant::ARRAY), {} },
		{ "len", &D::len, true, false, utility_return(Variant::INT), { utility_variant_argument("var") } },
		{ "is_instance_of", &D::is_instance_of, true, false, utility_return(Variant::BOOL), { utility_variant_argument("value"), utility_variant_argument("type") } },
	};
	for (const Entry &entry : entries) {
		String name = entry.name;
		if (name.begins_with("_")) {
			name = name.substr(1);
		}
		MethodInfo info;
		info.name = name;
		info.return_val = entry.return_value;
		for (const PropertyInfo &argument : entry.arguments) {
			info.arguments.push_back(argument);
		}
		if (entry.is_vararg) {
			info.flags |= METHOD_FLAG_VARARG;
		}
		if (name == "Color8") {
			info.default_arguments.push_back(255);
		}
		_register_function(StringName(name), info, entry.function, entry.is_constant);
	}
}

void OVScriptUtilityRegistry::unregister_functions() {
	utility_function_names.clear();
	utility_function_table.reset();
}

bool OVScriptUtilityRegistry::function_exists(const StringName &p_function) {
	return utility_function_table.has(p_function);
}

UtilityFunctionPtr OVScriptUtilityRegistry::get_function(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

int OVScriptUtilityRegistry::get_function_argument_count(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return info->info.arguments.size();
}

bool OVScriptUtilityRegistry::is_function_constant(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

MethodInfo OVScriptUtilityRegistry::get_function_info(const StringName &p_function) {
	const OVScriptUtilityFunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}

void OVScriptUtilityRegistry::get_function_list(List<StringName> *r_functions) {
	for (const StringName &name : utility_function_names) {
		r_functions->push_back(name);
	}
}
