#include "modules/ovscript/ovscript_compiler.h"

#include "core/error/error_list.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript_cache.h"

namespace {

// Counts one level of classes being prepared or compiled.
struct CompilerClassDepthLevel {
	int &depth;
	explicit CompilerClassDepthLevel(int &p_depth) :
			depth(p_depth) { depth++; }
	~CompilerClassDepthLevel() { depth--; }
};

} // namespace

static String compiler_error_text(Error p_error) {
	if (p_error < 0 || p_error >= ERR_MAX) {
		return "Unknown error";
	}
	return error_texts[p_error];
}

void OVScriptCompiler::set_error(const String &p_message, const OVScriptParser::Node *p_node) {
	if (!error_message.is_empty()) {
		return; // The first error of a compile is the one reported.
	}
	error_message = p_message;
	if (p_node != nullptr) {
		error_line = p_node->start_line;
		error_column = p_node->start_column;
	} else {
		error_line = 0;
		error_column = 0;
	}
}

void OVScriptCompiler::create_subclass_scripts(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
	ERR_FAIL_NULL(p_script);
	ERR_FAIL_NULL(p_class);

	p_script->qualified_name = p_class->fqcn;
	p_script->local_name = p_class->identifier != nullptr ? p_class->identifier->name : StringName();
	p_script->global_name = (p_class->outer == nullptr && p_class->identifier != nullptr) ? p_class->identifier->name : StringName();
	p_script->icon_path = p_class->simplified_icon_path;

	HashMap<StringName, Ref<OVScript>> old_subclasses;
	if (p_keep_state) {
		old_subclasses = p_script->inner_classes;
	}
	p_script->inner_classes.clear();

	const String path = p_script->get_source_path();
	for (const ClassNode::Member &member : p_class->members) {
		if (member.type != ClassNode::Member::CLASS || member.m_class == nullptr || member.m_class->identifier == nullptr) {
			continue;
		}
		const ClassNode *inner_class = member.m_class;
		const StringName name = inner_class->identifier->name;

		Ref<OVScript> subclass;
		if (const Ref<OVScript> *old = old_subclasses.getptr(name)) {
			subclass = *old;
		} else if (OVScriptLanguage::get_singleton() != nullptr) {
			subclass = OVScriptLanguage::get_singleton()->take_orphaned_subclass(inner_class->fqcn);
		}
		if (subclass.is_null()) {
			subclass.instantiate();
		}

		subclass->outer = p_script;
		subclass->source_path = path;
		p_script->inner_classes.insert(name, subclass);
		create_subclass_scripts(subclass.ptr(), inner_class, p_keep_state);
	}
}

Error OVScriptCompiler::prepare_class(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
	if (p_script == nullptr || p_class == nullptr) {
		set_error("Compiler bug (please report): class to prepare is missing.", p_class);
		return ERR_BUG;
	}
	if (prepared_scripts.has(p_script)) {
		return OK; // Each class is prepared once per compile.
	}
	if (compile_depth >= MAX_COMPILE_DEPTH) {
		set_error("Too many levels of nested classes.", p_class);
		return ERR_COMPILATION_FAILED;
	}
	CompilerClassDepthLevel level(compile_depth);
	if (preparing_scripts.has(p_script)) {
		const String name = p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->fqcn;
		set_error(vformat(R"(Cyclic class reference for "%s".)", name), p_class);
		return ERR_PARSE_ERROR;
	}
	preparing_scripts.insert(p_script);

	// A class whose tables are being rebuilt is no usable class, even when
	// this compile fails before it is compiled again.
	p_script->valid = false;

	// Empty the previous results. Values and functions are destroyed only
	// after the script's own tables are empty, so that a destructor running
	// meanwhile never meets a half-destroyed table.
	p_script->clearing = true;
	p_script->cancel_suspended_states();
	p_script->native = Ref<OVScriptNativeClass>();
	p_script->base = Ref<OVScript>();
	p_script->own_members.clear();
	{
		HashMap<StringName, Variant> old_constants = p_script->constants;
		p_script->constants.clear();
	}
	{
		HashMap<StringName, OVScriptFunction *> old_functions = p_script->functions;
		p_script->functions.clear();
		for (KeyValue<StringName, OVScriptFunction *> &E : old_functions) {
			if (E.value != nullptr) {
				memdelete(E.value);
			}
		}
	}
	p_script->static_values.clear();
	if (p_script->implicit_initializer != nullptr) {
		memdelete(p_script->implicit_initializer);
	}
	if (p_script->implicit_ready != nullptr) {
		memdelete(p_script->implicit_ready);
	}
	if (p_script->static_initializer != nullptr) {
		memdelete(p_script->static_initializer);
	}
	p_script->functions.clear();
	p_script->member_indices.clear();
	p_script->static_indices.clear();
	p_script->static_values.clear();
	p_script->signals.clear();
	p_script->init_function = nullptr;
	p_script->implicit_initializer = nullptr;
	p_script->static_initializer = nullptr;
	p_script->implicit_ready = nullptr;
	p_script->rpc_config.clear();
	p_script->lambda_captures.clear();
	p_script->clearing = false;

	p_script->tool = parser != nullptr && parser->is_tool();
	p_script->abstract = p_class->is_abstract;

	if (p_script->local_name != StringName() && ClassDB::class_exists(p_script->local_name) && ClassDB::is_class_exposed(p_script->local_name)) {
		set_error(vformat(R"(The class "%s" shadows a native class)", p_script->local_name), p_class);
		return ERR_ALREADY_EXISTS;
	}

	const OVScriptDataType base_type = runtime_type_from_datatype(p_class->base_type, p_script, false);
	if (base_type.engine_class == StringName()) {
		set_error(vformat(R"(Parser bug (please report): Empty native type in base class "%s")", p_script->get_source_path()), p_class);
		return ERR_BUG;
	}

	// A native type missing from the global table is reported like a missing wrapper.
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr) {
		if (const int *index = language->global_indices.getptr(base_type.engine_class)) {
			if (*index >= 0 && *index < language->global_values.size()) {
				p_script->native = Ref<OVScriptNativeClass>(Object::cast_to<OVScriptNativeClass>(language->global_values[*index].get_validated_object()));
			}
		}
	}
	if (p_script->native.is_null()) {
		set_error("Compiler bug (please report): script native type is null.", nullptr);
		return ERR_BUG;
	}

	switch (base_type.kind) {
		case OVScriptDataType::ENGINE_CLASS:
			break; // The member records start empty.
		case OVScriptDataType::OVSCRIPT_CLASS: {
			Ref<OVScript> base = Ref<OVScript>(Object::cast_to<OVScript>(base_type.script_class));
			if (base.is_null()) {
				set_error("Compiler bug (please report): base script type is null.", nullptr);
				return ERR_BUG;
			}

			if (main_script != nullptr && main_script->contains_class(base.ptr())) {
				// A base in this file is prepared completely before this class.
				const Error err = prepare_class(base.ptr(), p_class->base_type.class_type, p_keep_state);
				if (err != OK) {
					return err;
				}
			} else if (!base->is_valid()) {
				const String base_name = base->qualified_name;
				const String base_path = base->get_source_path();
				Error err = OK;
				const Ref<OVScript> base_root = OVScriptCache::get_outline_script(base_path, err, p_script->get_source_path());
				if (err != OK) {
					set_error(vformat(R"(Could not parse base class "%s" from "%s": %s)", base_name, base_path, compiler_error_text(err)), nullptr);
					return err;
				}
				base = base_root.is_valid() ? Ref<OVScript>(base_root->find_inner_class(base_name)) : Ref<OVScript>();
				if (base.is_null()) {
					set_error(vformat(R"(Could not find class "%s" in "%s".)", base_name, base_path), nullptr);
					return ERR_COMPILATION_FAILED;
				}
				err = prepare_class(base.ptr(), p_class->base_type.class_type, p_keep_state);
				if (err != OK) {
					set_error(vformat(R"(Could not populate class members of base class "%s" in "%s".)", base->qualified_name, base->get_source_path()), nullptr);
					return err;
				}
			}
			// A valid base outside this file is used as it stands.

			p_script->base = base;
			p_script->member_indices = base->member_indices; // Inherited members keep their indices.
			p_script->rpc_config = base->rpc_config.duplicate();
		} break;
		default:
			set_error("Parser bug (please report): invalid inheritance.", nullptr);
			return ERR_BUG;
	}

	for (const ClassNode::Member &member : p_class->members) {
		switch (member.type) {
			case ClassNode::Member::CONSTANT: {
				const OVScriptParser::ConstantNode *constant = member.constant;
				p_script->constants.insert(constant->identifier->name, constant->initializer != nullptr ? constant->initializer->reduced_value : Variant());
			} break;
			case ClassNode::Member::ENUM: {
				if (member.m_enum->identifier != nullptr) {
					p_script->constants.insert(member.m_enum->identifier->name, member.m_enum->dictionary);
				}
			} break;
			case ClassNode::Member::ENUM_VALUE: {
				if (member.enum_value.identifier != nullptr) {
					p_script->constants.insert(member.enum_value.identifier->name, Variant(member.enum_value.value));
				}
			} break;
			case ClassNode::Member::SIGNAL: {
				p_script->signals[member.signal->identifier->name] = member.signal->method_info;
			} break;
			case ClassNode::Member::FUNCTION: {
				const OVScriptParser::FunctionNode *function = member.function;
				if (function->rpc_config.get_type() != Variant::NIL) {
					p_script->rpc_config[function->identifier->name] = function->rpc_config;
				}
			} break;
			case ClassNode::Member::VARIABLE: {
				const OVScriptParser::VariableNode *variable = member.variable;
				const StringName name = variable->identifier->name;

				OVScript::MemberInfo info;
				switch (variable->property) {
					case OVScriptParser::VariableNode::PROP_INLINE:
						// The names under which the accessor bodies are compiled.
						if (variable->setter != nullptr) {
							info.setter = "@" + String(name) + "_setter";
						}
						if (variable->getter != nullptr) {
							info.getter = "@" + String(name) + "_getter";
						}
						break;
					case OVScriptParser::VariableNode::PROP_SETGET:
						if (variable->setter_pointer != nullptr) {
							info.setter = variable->setter_pointer->name;
						}
						if (variable->getter_pointer != nullptr) {
							info.getter = variable->getter_pointer->name;
						}
						break;
					case OVScriptParser::VariableNode::PROP_NONE:
						break;
				}

				const DataType datatype = variable->get_datatype();
				info.data_type = runtime_type_from_datatype(datatype, p_script, true);

				PropertyInfo prop_info = datatype.to_property_info(name);
				if (variable->exported) {
					if (info.data_type.kind == OVScriptDataType::ANY_VALUE) {
						prop_info.type = variable->export_info.type;
						prop_info.class_name = variable->export_info.class_name;
					}
					prop_info.hint = variable->export_info.hint;
					prop_info.hint_string = variable->export_info.hint_string;
					prop_info.usage = variable->export_info.usage;
				}
				prop_info.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
				info.property_info = prop_info;

				if (variable->is_static) {
					info.index = p_script->static_indices.size();
					p_script->static_indices[name] = info;
				} else {
					info.index = p_script->member_indices.size();
					p_script->member_indices[name] = info;
					p_script->own_members.insert(name);
				}
			} break;
			case ClassNode::Member::GROUP: {
				// A group takes an instance slot, which keeps the order of
				// members and groups in the published property list.
				const OVScriptParser::AnnotationNode *annotation = member.annotation;
				const StringName key = vformat("@group_%d_%s", p_script->own_members.size(), annotation->export_info.name);

				OVScript::MemberInfo info;
				info.index = p_script->member_indices.size();
				info.property_info.name = annotation->export_info.name;
				info.property_info.hint_string = annotation->export_info.hint_string;
				info.property_info.usage = annotation->export_info.usage;
				p_script->member_indices[key] = info;
				p_script->own_members.insert(key);
			} break;
			case ClassNode::Member::CLASS:
			case ClassNode::Member::UNDEFINED:
				break;
		}
	}

	p_script->static_values.resize(p_script->static_indices.size());

	prepared_scripts.insert(p_script);
	preparing_scripts.erase(p_script);

	// Inner classes come after their outer class, and each is a constant of it.
	for (const ClassNode::Member &member : p_class->members) {
		if (member.type != ClassNode::Member::CLASS || member.m_class == nullptr || member.m_class->identifier == nullptr) {
			continue;
		}
		const StringName name = member.m_class->identifier->name;
		const Ref<OVScript> *subclass = p_script->inner_classes.getptr(name);
		if (subclass == nullptr || subclass->is_null()) {
			set_error(vformat(R"(Compiler bug (please report): no script for inner class "%s".)", name), member.m_class);
			return ERR_BUG;
		}
		if (!preparing_scripts.has(subclass->ptr())) {
			const Error err = prepare_class(subclass->ptr(), member.m_class, p_keep_state);
			if (err != OK) {
				return err;
			}
		}
		p_script->constants.insert(name, Variant(subclass->ptr()));
	}

	return OK;
}

Error OVScriptCompiler::compile_class(OVScript *p_script, const OVScriptParser::ClassNode *p_class, bool p_keep_state) {
	if (p_script == nullptr || p_class == nullptr) {
		set_error("Compiler bug (please report): class to compile is missing.", p_class);
		return ERR_BUG;
	}
	if (compile_depth >= MAX_COMPILE_DEPTH) {
		set_error("Too many levels of nested classes.", p_class);
		return ERR_COMPILATION_FAILED;
	}
	CompilerClassDepthLevel level(compile_depth);

	for (const ClassNode::Member &member : p_class->members) {
		Error err = OK;
		if (member.type == ClassNode::Member::FUNCTION) {
			compile_function(err, p_script, p_class, member.function, false, false);
		} else if (member.type == ClassNode::Member::VARIABLE && member.variable->property == OVScriptParser::VariableNode::PROP_INLINE) {
			if (member.variable->setter != nullptr) {
				compile_function(err, p_script, p_class, member.variable->setter, false, false);
			}
			if (err == OK && member.variable->getter != nullptr) {
				compile_function(err, p_script, p_class, member.variable->getter, false, false);
			}
		}
		if (err != OK) {
			return err;
		}
	}

	Error err = OK;
	compile_function(err, p_script, p_class, nullptr, false, false); // The implicit initializer.
	if (err != OK) {
		return err;
	}

	if (p_class->onready_used) {
		compile_function(err, p_script, p_class, nullptr, true, false); // The ready initializer.
		if (err != OK) {
			return err;
		}
	}

	if (p_class->has_static_data) {
		p_script->static_initializer = compile_static_initializer(err, p_script, p_class);
		if (err != OK) {
			return err;
		}
		static_data_seen = true;
	}

	for (const ClassNode::Member &member : p_class->members) {
		if (member.type != ClassNode::Member::CLASS || member.m_class == nullptr || member.m_class->identifier == nullptr) {
			continue;
		}
		const StringName name = member.m_class->identifier->name;
		const Ref<OVScript> *subclass = p_script->inner_classes.getptr(name);
		if (subclass == nullptr || subclass->is_null()) {
			set_error(vformat(R"(Compiler bug (please report): no script for inner class "%s".)", name), member.m_class);
			return ERR_BUG;
		}
		err = compile_class(subclass->ptr(), member.m_class, p_keep_state);
		if (err != OK) {
			return err;
		}
	}

	p_script->init_static_defaults();
	p_script->valid = true;
	return OK;
}

Error OVScriptCompiler::compile(const OVScriptParser *p_parser, OVScript *p_script, bool p_keep_state) {
	error_line = -1;
	error_column = -1;
	error_message = String();

	if (p_parser == nullptr || p_script == nullptr || p_parser->get_root_class() == nullptr) {
		set_error("Compiler bug (please report): nothing to compile.", nullptr);
		return ERR_INVALID_PARAMETER;
	}

	parser = p_parser;
	main_script = p_script;
	const ClassNode *root = parser->get_root_class();
	source_path = p_script->get_path();

	// The identities of the previous compile's functions, taken before anything is cleared.
	const ScriptReplacementInfo old_info = get_script_replacement_info(p_script);

	create_subclass_scripts(p_script, root, p_keep_state);
	p_script->outer = nullptr;

	Error err = prepare_class(p_script, root, p_keep_state);
	if (err == OK) {
		err = compile_class(p_script, root, p_keep_state);
	}
	if (err != OK) {
		// Preparation may have deleted functions that holders still name:
		// none of them may be called any more.
		p_script->replace_function_pointers(HashMap<OVScriptFunction *, OVScriptFunction *>());
		return err;
	}

	const ScriptReplacementInfo new_info = get_script_replacement_info(p_script);
	HashMap<OVScriptFunction *, OVScriptFunction *> replacements;
	_get_function_ptr_replacements(replacements, old_info, &new_info);
	p_script->replace_function_pointers(replacements);

	if (static_data_seen && !root->annotated_static_unload) {
		OVScriptCache::add_static_script(Ref<OVScript>(p_script));
	}

	err = OVScriptCache::complete_dependencies(p_script->get_source_path());
	if (err != OK) {
		set_error("Failed to compile depended scripts.", nullptr);
	}
	return err;
}
