#include "modules/ovscript/ovscript_compiler.h"

#include "modules/ovscript/ovscript_cache.h"

// Only types written in the source (or implied with the same force) become
// run-time types; an inferred type stays dynamic, so nothing is checked or
// specialised on a guess.
OVScriptDataType OVScriptCompiler::runtime_type_from_datatype(const OVScriptParser::DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype) const {
	if (!p_datatype.is_set() || !p_datatype.is_hard_type() || p_datatype.is_coroutine) {
		return OVScriptDataType();
	}

	OVScriptDataType result;
	const bool as_value = p_handle_metatype && p_datatype.is_meta_type;

	switch (p_datatype.kind) {
		case DataType::BUILTIN: {
			result.kind = OVScriptDataType::BUILTIN_TYPE;
			result.variant_type = p_datatype.builtin_type;
		} break;
		case DataType::NATIVE: {
			result.kind = OVScriptDataType::ENGINE_CLASS;
			if (as_value) {
				result.variant_type = Variant::OBJECT;
				result.engine_class = StringName("Object");
			} else {
				result.variant_type = p_datatype.builtin_type;
				result.engine_class = p_datatype.native_type;
			}
		} break;
		case DataType::SCRIPT: {
			if (as_value) {
				result.kind = OVScriptDataType::ENGINE_CLASS;
				result.variant_type = Variant::OBJECT;
				result.engine_class = p_datatype.script_type.is_valid() ? p_datatype.script_type->get_class_name() : StringName("Script");
			} else {
				result.kind = OVScriptDataType::SCRIPT_CLASS;
				result.variant_type = p_datatype.builtin_type;
				result.script_class = p_datatype.script_type.ptr();
				result.script_class_ref = p_datatype.script_type;
				result.engine_class = p_datatype.native_type;
			}
		} break;
		case DataType::CLASS: {
			if (as_value) {
				result.kind = OVScriptDataType::ENGINE_CLASS;
				result.variant_type = Variant::OBJECT;
				result.engine_class = StringName("OVScript");
				break;
			}
			result.kind = OVScriptDataType::OVSCRIPT_CLASS;
			result.variant_type = p_datatype.builtin_type;
			result.engine_class = p_datatype.native_type;

			OVScriptCompiler *self = const_cast<OVScriptCompiler *>(this); // Errors are recorded on the compiler.
			const ClassNode *class_node = p_datatype.class_type;
			const bool local = parser != nullptr && class_node != nullptr && parser->has_class(class_node);

			OVScript *script = nullptr;
			Ref<OVScript> loaded;
			if (local) {
				script = main_script;
			} else {
				Error err = OK;
				loaded = OVScriptCache::get_outline_script(p_datatype.script_path, err, p_owner != nullptr ? p_owner->get_source_path() : String());
				if (err == OK && loaded.is_null()) {
					err = ERR_CANT_OPEN;
				}
				if (err != OK) {
					const char *reason = (err > OK && err < ERR_MAX) ? error_texts[err] : "Unknown error";
					self->set_error(vformat(R"(Could not find script "%s": %s)", p_datatype.script_path, String(reason)), nullptr);
					return OVScriptDataType();
				}
				script = loaded.ptr();
			}

			const String qualified_name = class_node != nullptr ? class_node->fqcn : String();
			OVScript *found = (script != nullptr && class_node != nullptr) ? script->find_inner_class(qualified_name) : nullptr;
			if (found == nullptr) {
				self->set_error(vformat(R"(Could not find class "%s" in "%s".)", qualified_name, p_datatype.script_path), nullptr);
				return OVScriptDataType();
			}
			result.script_class = found;
			if (!local) {
				// A class of another file may go away while this code lives.
				result.script_class_ref = Ref<Script>(found);
			}
		} break;
		case DataType::ENUM: {
			result.kind = OVScriptDataType::BUILTIN_TYPE;
			// An enum used as a value is its dictionary of names and values.
			result.variant_type = as_value ? Variant::DICTIONARY : p_datatype.builtin_type;
		} break;
		case DataType::VARIANT:
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			break;
	}

	for (int i = 0; p_datatype.has_container_element_type(i); i++) {
		result.set_container_element_type(i, runtime_type_from_datatype(p_datatype.get_container_element_type(i), p_owner, false));
	}
	return result;
}
