// Class-level resolution: the base of every class, the classes visible from a
// class, member names that collide with inherited ones, type specifiers and
// annotation arguments.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/error/error_list.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"

typedef OVScriptParser::DataType AnalyzerDataType;

namespace {

// Bases resolved on demand nest: a class whose base is declared later, or
// lives in another script, is resolved from inside the resolution of its
// user, and scripts may chain without end. The count is per thread because
// the chain runs through the analyzers of several scripts.
constexpr int ANALYZER_MAX_INHERITANCE_DEPTH = 128;
thread_local int analyzer_inheritance_depth = 0;

struct AnalyzerInheritanceDepth {
	AnalyzerInheritanceDepth() { analyzer_inheritance_depth++; }
	~AnalyzerInheritanceDepth() { analyzer_inheritance_depth--; }
};

// Makes a class the parser's current class for as long as it lives.
struct AnalyzerInheritanceCurrentClass {
	OVScriptParser::ClassNode *&slot;
	OVScriptParser::ClassNode *saved;

	AnalyzerInheritanceCurrentClass(OVScriptParser::ClassNode *&p_slot, OVScriptParser::ClassNode *p_class) :
			slot(p_slot), saved(p_slot) {
		slot = p_class;
	}
	~AnalyzerInheritanceCurrentClass() { slot = saved; }
};

} // namespace

static String analyzer_inheritance_extension() {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	return language != nullptr ? language->get_extension() : String();
}

static bool analyzer_inheritance_same_script(const String &p_a, const String &p_b) {
	return OVScript::canonical_source_path(p_a) == OVScript::canonical_source_path(p_b);
}

static bool analyzer_inheritance_is_singleton_autoload(const StringName &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_autoload(p_name) && settings->get_autoload(p_name).is_singleton;
}

static bool analyzer_inheritance_is_exposed_class(const StringName &p_name) {
	return ClassDB::class_exists(p_name) && ClassDB::is_class_exposed(p_name);
}

static const char *analyzer_inheritance_error_name(Error p_error) {
	return p_error >= 0 && p_error < ERR_MAX ? error_texts[p_error] : "Unknown error";
}

/* Inheritance */

Error OVScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const Node *p_source) {
	ERR_FAIL_NULL_V(p_class, ERR_PARSE_ERROR);
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	const Ref<OVScriptParserRef> owner = find_external_class_parser(p_class, nullptr, "Trying to resolve class inheritance", p_source);
	AnalyzerInheritanceDepth depth;
	if (analyzer_inheritance_depth > ANALYZER_MAX_INHERITANCE_DEPTH && p_class->base_type.has_no_type()) {
		parser->report_error(vformat(R"(Could not resolve inheritance for class "%s": bases are nested too deeply.)", p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->fqcn), p_source);
		return ERR_PARSE_ERROR;
	}
	const Error result = resolve_class_base(p_class, p_source, owner);
	cache_base_chain_parsers(p_class, p_source);
	return result;
}

bool OVScriptAnalyzer::class_inheritance_failed(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_owner) {
	if (parser->has_class(p_class)) {
		return classes_failed_inheritance.has(p_class);
	}
	return p_owner.is_valid() && p_owner->get_analyzer()->classes_failed_inheritance.has(p_class);
}

Error OVScriptAnalyzer::resolve_class_base(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_owner) {
	const bool own_class = parser->has_class(p_class);

	if (p_class->base_type.is_resolving()) {
		if (!own_class && p_owner.is_null()) {
			return ERR_PARSE_ERROR; // The failed owner lookup has been reported.
		}
		if (class_inheritance_failed(p_class, p_owner)) {
			// A class that failed keeps its resolving mark; it is no cycle.
			// Its own error is in this list unless the list was cleared since.
			if (!own_class) {
				parser->report_error(vformat(R"(Could not resolve inheritance for class "%s".)", p_class->fqcn), p_source);
			} else if (parser->errors.is_empty()) {
				parser->report_error(vformat(R"(Could not resolve inheritance for class "%s".)", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_source);
			}
			return ERR_PARSE_ERROR;
		}
		parser->report_error(vformat(R"(Could not resolve class "%s": Cyclic reference.)", instance_type_from_meta_type(p_class->get_datatype()).to_string()), p_source);
		return ERR_PARSE_ERROR;
	}
	if (!p_class->base_type.has_no_type()) {
		return OK;
	}

	if (!own_class) {
		// Only the owner's analyzer changes the owner's tree.
		if (p_owner.is_null()) {
			return ERR_PARSE_ERROR;
		}
		const Error parse_error = p_owner->raise_status(OVScriptParserRef::PARSED);
		if (parse_error != OK) {
			String path = p_class->get_datatype().script_path;
			if (path.is_empty()) {
				path = p_owner->get_path();
			}
			parser->report_error(vformat(R"(Could not parse script "%s": %s.)", path, analyzer_inheritance_error_name(parse_error)), p_source);
			return ERR_PARSE_ERROR;
		}
		OVScriptParser *owner_parser = p_owner->get_parser();
		const int errors_before = owner_parser->errors.size();
		const Error owner_error = p_owner->get_analyzer()->resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr));
		if (owner_error != OK || owner_parser->errors.size() > errors_before) {
			parser->report_error(vformat(R"(Could not resolve inheritance for class "%s".)", p_class->fqcn), p_source);
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	AnalyzerInheritanceCurrentClass current(parser->current_class, p_class);

	if (p_class->identifier != nullptr) {
		// Hiding another global name is reported; the base is still resolved.
		const StringName name = p_class->identifier->name;
		if (OVScriptParser::get_builtin_type(name) < Variant::VARIANT_MAX) {
			parser->report_error(vformat(R"(Class "%s" hides a built-in type.)", name), p_class->identifier);
		} else if (analyzer_inheritance_is_exposed_class(name)) {
			parser->report_error(vformat(R"(Class "%s" hides a native class.)", name), p_class->identifier);
		} else if (ScriptServer::is_global_class(name) && (!analyzer_inheritance_same_script(ScriptServer::get_global_class_path(name), parser->script_path) || p_class != parser->root_class)) {
			parser->report_error(vformat(R"(Class "%s" hides a global script class.)", name), p_class->identifier);
		} else if (analyzer_inheritance_is_singleton_autoload(name)) {
			parser->report_error(vformat(R"(Class "%s" hides an autoload singleton.)", name), p_class->identifier);
		}
	}

	p_class->base_type = DataType();
	p_class->base_type.kind = DataType::RESOLVING;

	DataType class_type;
	class_type.kind = DataType::CLASS;
	class_type.type_source = DataType::ANNOTATED_EXPLICIT;
	class_type.is_constant = true;
	class_type.is_meta_type = true;
	class_type.builtin_type = Variant::OBJECT;
	class_type.class_type = p_class;
	class_type.script_path = parser->script_path;
	p_class->set_datatype(class_type);

	DataType result;
	const Error base_error = find_class_base(p_class, result);
	if (base_error != OK) {
		classes_failed_inheritance.insert(p_class);
		return base_error;
	}

	if (!result.is_set() || result.has_no_type()) {
		parser->report_error(vformat(R"(Could not resolve inheritance for class "%s".)", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_class);
		classes_failed_inheritance.insert(p_class);
		return ERR_PARSE_ERROR;
	}

	// The chain is made of parse trees; a loop that does not pass through
	// this class ends the walk too.
	HashSet<const ClassNode *> seen;
	for (const ClassNode *look = result.class_type; look != nullptr && !seen.has(look); look = look->base_type.class_type) {
		if (look->fqcn == p_class->fqcn) {
			parser->report_error("Cyclic inheritance.", p_class);
			classes_failed_inheritance.insert(p_class);
			return ERR_PARSE_ERROR;
		}
		seen.insert(look);
	}

	p_class->base_type = result;
	class_type.native_type = result.native_type;
	p_class->set_datatype(class_type);

	for (OVScriptParser::AnnotationNode *annotation : p_class->annotations) {
		resolve_annotation(annotation);
		annotation->apply(parser, p_class, p_class->outer);
	}
	return OK;
}

Error OVScriptAnalyzer::find_class_base(ClassNode *p_class, DataType &r_base) {
	DataType base;
	int nested_start = 0;

	if (!p_class->extends_used) {
		base.kind = DataType::NATIVE;
		base.type_source = DataType::ANNOTATED_INFERRED;
		base.builtin_type = Variant::OBJECT;
		base.native_type = StringName("RefCounted");
		r_base = base;
		return OK;
	}

	if (!p_class->extends_path.is_empty()) {
		if (p_class->extends_path.is_relative_path()) {
			p_class->extends_path = parser->script_path.get_base_dir().path_join(p_class->extends_path).simplify_path();
		}
		const String path = p_class->extends_path;
		Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
		if (ref.is_null()) {
			parser->report_error(vformat(R"(Could not resolve super class path "%s".)", path), p_class);
			return ERR_PARSE_ERROR;
		}
		const Error error = ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
		if (error != OK || ref->get_parser()->root_class == nullptr) {
			parser->report_error(vformat(R"(Could not resolve super class inheritance from "%s".)", path), p_class);
			return error != OK ? error : ERR_PARSE_ERROR;
		}
		base = ref->get_parser()->root_class->get_datatype();
	} else if (p_class->extends.is_empty()) {
		parser->report_error("Could not resolve an empty super class path.", p_class);
		return ERR_PARSE_ERROR;
	} else {
		OVScriptParser::IdentifierNode *id = p_class->extends[0];
		const StringName name = id->name;
		nested_start = 1;
		base.type_source = DataType::ANNOTATED_EXPLICIT;

		if (ScriptServer::is_global_class(name)) {
			const String path = ScriptServer::get_global_class_path(name);
			if (analyzer_inheritance_same_script(path, parser->script_path)) {
				base = parser->root_class->get_datatype();
			} else {
				Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
				if (ref.is_null()) {
					parser->report_error(vformat(R"(Could not resolve super class "%s".)", name), id);
					return ERR_PARSE_ERROR;
				}
				const Error error = ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
				if (error != OK || ref->get_parser()->root_class == nullptr) {
					parser->report_error(vformat(R"(Could not resolve super class inheritance from "%s".)", name), id);
					return error != OK ? error : ERR_PARSE_ERROR;
				}
				base = ref->get_parser()->root_class->get_datatype();
			}
		} else if (analyzer_inheritance_is_singleton_autoload(name)) {
			const String path = ProjectSettings::get_singleton()->get_autoload(name).path;
			if (path.get_extension().to_lower() != analyzer_inheritance_extension()) {
				parser->report_error(vformat(R"(Singleton %s is not a OVScript.)", name), id);
				return ERR_PARSE_ERROR;
			}
			Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
			if (ref.is_null()) {
				parser->report_error(vformat(R"(Could not parse singleton from "%s".)", path), id);
				return ERR_PARSE_ERROR;
			}
			const Error error = ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
			if (error != OK || ref->get_parser()->root_class == nullptr) {
				parser->report_error(vformat(R"(Could not resolve super class inheritance from "%s".)", name), id);
				return error != OK ? error : ERR_PARSE_ERROR;
			}
			base = ref->get_parser()->root_class->get_datatype();
		} else if (analyzer_inheritance_is_exposed_class(name)) {
			if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(name)) {
				parser->report_error(vformat(R"(Cannot inherit native class "%s" because it is an engine singleton.)", name), id);
				return ERR_PARSE_ERROR;
			}
			base.kind = DataType::NATIVE;
			base.builtin_type = Variant::OBJECT;
			base.native_type = name;
		} else {
			List<ClassNode *> scope;
			get_class_node_current_scope_classes(p_class, &scope, id);
			bool decided = false;
			for (ClassNode *look : scope) {
				if (look->identifier != nullptr && look->identifier->name == name) {
					if (!look->get_datatype().is_set()) {
						const Error error = resolve_class_inheritance(look, id);
						if (error != OK) {
							return error;
						}
					}
					base = look->get_datatype();
					decided = true;
					break;
				}
				if (!look->has_member(name)) {
					continue;
				}
				resolve_class_member_by_name(look, name, id);
				const ClassNode::Member member = look->get_member(name);
				const DataType member_type = member.get_datatype();
				switch (member.type) {
					case ClassNode::Member::CLASS:
						base = member_type;
						break;
					case ClassNode::Member::CONSTANT:
						if (member_type.kind != DataType::SCRIPT && member_type.kind != DataType::CLASS) {
							parser->report_error(vformat(R"(Constant "%s" is not a preloaded script or class.)", name), id);
							return ERR_PARSE_ERROR;
						}
						base = member_type;
						break;
					default:
						parser->report_error(vformat(R"(Cannot use %s "%s" in extends chain.)", member.get_type_name(), name), id);
						return ERR_PARSE_ERROR;
				}
				decided = true;
				break;
			}
			if (!decided) {
				parser->report_error(vformat(R"(Could not find base class "%s".)", name), id);
				return ERR_PARSE_ERROR;
			}
		}
	}

	for (int i = nested_start; i < p_class->extends.size(); i++) {
		OVScriptParser::IdentifierNode *id = p_class->extends[i];
		if (base.kind != DataType::CLASS) {
			parser->report_error(vformat(R"(Cannot get nested types for extension from non-OVScript type "%s".)", base.to_string()), id);
			return ERR_PARSE_ERROR;
		}
		reduce_identifier_from_base(id, &base);
		const DataType id_type = id->get_datatype();
		if (!id_type.is_set()) {
			parser->report_error(vformat(R"(Could not find nested type "%s".)", id->name), id);
			return ERR_PARSE_ERROR;
		}
		if (id_type.kind != DataType::SCRIPT && id_type.kind != DataType::CLASS) {
			parser->report_error(vformat(R"(Identifier "%s" is not a preloaded script or class.)", id->name), id);
			return ERR_PARSE_ERROR;
		}
		base = id_type;
	}

	r_base = base;
	return OK;
}

void OVScriptAnalyzer::cache_base_chain_parsers(ClassNode *p_class, const Node *p_source) {
	// Afterwards every foreign class of the chain has its owner cached.
	HashSet<const ClassNode *> seen;
	for (ClassNode *look = p_class; look != nullptr && !seen.has(look); look = look->base_type.class_type) {
		seen.insert(look);
		find_external_class_parser(look->base_type.class_type, look, "Trying to resolve class inheritance", p_source);
	}
}

void OVScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, const Node *p_source) {
	ERR_FAIL_NULL(p_class);
	ERR_FAIL_NULL(p_list);
	for (const ClassNode *listed : *p_list) {
		if (listed == p_class) {
			return;
		}
	}
	p_list->push_back(p_class);

	// Bases first, with their outer classes; then the outer classes.
	if (p_class->base_type.class_type != nullptr) {
		find_external_class_parser(p_class->base_type.class_type, p_class, "Trying to fetch classes in the current scope", p_source);
		get_class_node_current_scope_classes(p_class->base_type.class_type, p_list, p_source);
	}
	if (p_class->outer != nullptr) {
		find_external_class_parser(p_class->outer, p_class, "Trying to fetch classes in the current scope", p_source);
		get_class_node_current_scope_classes(p_class->outer, p_list, p_source);
	}
}

/* Member-name conflicts */

Error OVScriptAnalyzer::check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node) {
	DataType current = p_class->base_type;
	HashSet<const ClassNode *> seen;
	while (current.kind == DataType::CLASS && current.class_type != nullptr && !seen.has(current.class_type)) {
		const ClassNode *base = current.class_type;
		seen.insert(base);
		if (base->has_member(p_member_name)) {
			const ClassNode::Member member = base->get_member(p_member_name);
			bool conflict = false;
			switch (member.type) {
				case ClassNode::Member::CLASS:
				case ClassNode::Member::CONSTANT:
				case ClassNode::Member::SIGNAL:
				case ClassNode::Member::VARIABLE:
				case ClassNode::Member::ENUM:
				case ClassNode::Member::ENUM_VALUE:
					conflict = true;
					break;
				case ClassNode::Member::FUNCTION:
					conflict = p_member_node == nullptr || p_member_node->type != Node::FUNCTION;
					break;
				default:
					break;
			}
			if (conflict) {
				const String base_name = base->identifier != nullptr ? String(base->identifier->name) : base->fqcn;
				parser->report_error(vformat(R"(The member "%s" already exists in parent class %s.)", p_member_name, base_name), p_member_node);
				return ERR_PARSE_ERROR;
			}
		}
		current = base->base_type;
	}
	if (current.kind == DataType::NATIVE && current.native_type != StringName()) {
		return check_native_member_name_conflict(p_member_name, p_member_node, current.native_type);
	}
	return OK;
}

Error OVScriptAnalyzer::check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string) {
	if (ClassDB::has_signal(p_native_type_string, p_member_name) || ClassDB::has_property(p_native_type_string, p_member_name) || ClassDB::has_integer_constant(p_native_type_string, p_member_name) || p_member_name == "script") {
		parser->report_error(vformat(R"(Member "%s" redefined (original in native class '%s'))", p_member_name, p_native_type_string), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (analyzer_inheritance_is_exposed_class(p_member_name)) {
		parser->report_error(vformat(R"(The member "%s" shadows a native class.)", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	if (OVScriptParser::get_builtin_type(p_member_name) < Variant::VARIANT_MAX) {
		parser->report_error(vformat(R"(The member "%s" cannot have the same name as a builtin type.)", p_member_name), p_member_node);
		return ERR_PARSE_ERROR;
	}
	return OK;
}

/* Type specifiers */

OVScriptParser::DataType OVScriptAnalyzer::resolve_datatype(OVScriptParser::TypeNode *p_type) {
	if (p_type == nullptr) {
		return DataType::get_variant_type();
	}
	if (p_type->get_datatype().is_resolving()) {
		parser->report_error("Could not resolve datatype: Cyclic reference.", p_type);
		return DataType::get_variant_type();
	}
	if (!p_type->get_datatype().has_no_type()) {
		return p_type->get_datatype();
	}
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_type->set_datatype(resolving);

	DataType result;
	if (!resolve_type_chain(p_type, result)) {
		// A specifier that failed answers the same from now on, without a
		// second message.
		result = DataType::get_variant_type();
	}
	p_type->set_datatype(result);
	return result;
}

bool OVScriptAnalyzer::type_from_script_value(const Variant &p_value, const Node *p_error_node, DataType &r_result) {
	const Ref<Script> script = Object::cast_to<Script>(p_value.get_validated_object());
	const Ref<OVScript> ov_script = Object::cast_to<OVScript>(script.ptr());
	if (ov_script.is_valid()) {
		const String path = ov_script->get_source_path();
		Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
		if (ref.is_null() || ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK || ref->get_parser()->root_class == nullptr) {
			parser->report_error(vformat(R"(Could not parse script from "%s".)", path), p_error_node);
			return false;
		}
		r_result = ref->get_parser()->root_class->get_datatype();
		return true;
	}
	r_result = make_script_meta_type(script);
	return true;
}

bool OVScriptAnalyzer::type_from_autoload(const StringName &p_name, OVScriptParser::TypeNode *p_type, DataType &r_result) {
	const String autoload_path = ProjectSettings::get_singleton()->get_autoload(p_name).path;
	const String resource_type = ResourceLoader::get_resource_type(autoload_path);
	String script_path;
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (resource_type == "PackedScene") {
		if (language != nullptr && language->has_any_global_constant(p_name)) {
			const Object *object = language->get_any_global_constant(p_name).get_validated_object();
			if (object != nullptr && object->is_class("Node")) {
				const Ref<OVScript> script = Object::cast_to<OVScript>(object->get_script().get_validated_object());
				if (script.is_valid()) {
					script_path = script->get_source_path();
				}
			}
		}
	} else if (resource_type == "OVScript") {
		script_path = autoload_path;
	}
	if (script_path.is_empty()) {
		return false; // Not a script of this language: no type and no message.
	}
	Ref<OVScriptParserRef> ref = parser->get_dependency_parser(script_path);
	if (ref.is_null()) {
		parser->report_error(vformat(R"(The referenced autoload "%s" (from "%s") could not be loaded.)", p_name, script_path), p_type);
		return false;
	}
	if (ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK || ref->get_parser()->root_class == nullptr) {
		parser->report_error(vformat(R"(Could not parse singleton "%s" from "%s".)", p_name, script_path), p_type);
		return false;
	}
	r_result = ref->get_parser()->root_class->get_datatype();
	return true;
}

bool OVScriptAnalyzer::resolve_type_chain(OVScriptParser::TypeNode *p_type, DataType &r_result) {
	const Vector<OVScriptParser::IdentifierNode *> &chain = p_type->type_chain;
	if (chain.is_empty()) {
		r_result.kind = DataType::BUILTIN;
		r_result.type_source = DataType::ANNOTATED_EXPLICIT;
		r_result.builtin_type = Variant::NIL;
		return true;
	}

	DataType result;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	OVScriptParser::IdentifierNode *id0 = chain[0];
	const StringName first = id0->name;

	if (id0->suite != nullptr && id0->suite->has_local(first)) {
		const OVScriptParser::SuiteNode::Local &local = id0->suite->get_local(first);
		if (local.type != OVScriptParser::SuiteNode::Local::CONSTANT) {
			parser->report_error(vformat(R"(Local %s "%s" cannot be used as a type.)", local.get_name(), first), id0);
			return false;
		}
		const DataType constant_type = local.get_datatype();
		if (!constant_type.is_set()) {
			parser->report_error(vformat(R"(Local constant "%s" is not resolved at this point.)", first), id0);
			return false;
		}
		if (constant_type.is_meta_type) {
			result = constant_type;
		} else {
			const OVScriptParser::ExpressionNode *initializer = local.constant->initializer;
			const Variant value = initializer != nullptr ? initializer->reduced_value : Variant();
			if (Object::cast_to<Script>(value.get_validated_object()) == nullptr) {
				parser->report_error(vformat(R"(Local constant "%s" is not a valid type.)", first), id0);
				return false;
			}
			if (!type_from_script_value(value, id0, result)) {
				return false;
			}
		}
	} else if (first == "Variant") {
		if (chain.size() == 2) {
			if (CoreConstants::is_global_enum(String(first) + "." + String(chain[1]->name))) {
				r_result = make_global_enum_type(chain[1]->name, first, true);
				return true;
			}
			parser->report_error(vformat(R"(Name "%s" is not a nested type of "Variant".)", chain[1]->name), chain[1]);
			return false;
		}
		if (chain.size() > 2) {
			parser->report_error("Variant only contains enum types, which do not have nested types.", chain[2]);
			return false;
		}
		result.kind = DataType::VARIANT;
	} else if (OVScriptParser::get_builtin_type(first) < Variant::VARIANT_MAX) {
		const Variant::Type builtin = OVScriptParser::get_builtin_type(first);
		if (chain.size() == 2) {
			if (Variant::has_enum(builtin, chain[1]->name)) {
				r_result = make_builtin_enum_type(chain[1]->name, builtin, true);
				return true;
			}
			parser->report_error(vformat(R"(Name "%s" is not a nested type of "%s".)", chain[1]->name, first), chain[1]);
			return false;
		}
		if (chain.size() > 2) {
			parser->report_error("Built-in types only contain enum types, which do not have nested types.", chain[2]);
			return false;
		}
		result.kind = DataType::BUILTIN;
		result.builtin_type = builtin;
		// Element types: an untyped (Variant) slot stays unset.
		const int typed_slots = builtin == Variant::DICTIONARY ? 2 : (builtin == Variant::ARRAY ? 1 : 0);
		for (int slot = 0; slot < typed_slots; slot++) {
			DataType element = instance_type_from_meta_type(resolve_datatype(p_type->get_container_type_or_null(slot)));
			if (element.kind != DataType::VARIANT) {
				element.is_constant = false;
				result.set_container_element_type(slot, element);
			}
		}
	} else if (analyzer_inheritance_is_exposed_class(first)) {
		result.kind = DataType::NATIVE;
		result.builtin_type = Variant::OBJECT;
		result.native_type = first;
	} else if (ScriptServer::is_global_class(first)) {
		const String path = ScriptServer::get_global_class_path(first);
		if (analyzer_inheritance_same_script(path, parser->script_path)) {
			result = parser->root_class->get_datatype();
		} else if (path.get_extension() == analyzer_inheritance_extension()) {
			Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
			if (ref.is_null() || ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK || ref->get_parser()->root_class == nullptr) {
				parser->report_error(vformat(R"(Could not parse global class "%s" from "%s".)", first, path), p_type);
				return false;
			}
			result = ref->get_parser()->root_class->get_datatype();
		} else {
			const Ref<Script> script = ResourceLoader::load(path, "Script");
			if (script.is_null()) {
				// The missing script is never used.
				parser->report_error(vformat(R"(Could not load global class "%s" from "%s".)", first, path), p_type);
				return false;
			}
			result = make_script_meta_type(script);
		}
	} else if (analyzer_inheritance_is_singleton_autoload(first)) {
		if (!type_from_autoload(first, p_type, result)) {
			return false;
		}
	} else {
		ClassNode *current_class = parser->current_class != nullptr ? parser->current_class : parser->root_class;
		const StringName native_base = current_class != nullptr ? current_class->base_type.native_type : StringName();
		if (native_base != StringName() && ClassDB::has_enum(native_base, first)) {
			result = make_native_enum_type(first, native_base, true);
		} else if (CoreConstants::is_global_enum(first)) {
			if (chain.size() > 1) {
				parser->report_error("Enums cannot contain nested types.", chain[1]);
				return false;
			}
			result = make_global_enum_type(first, StringName(), true);
		} else if (current_class != nullptr) {
			List<ClassNode *> scope;
			get_class_node_current_scope_classes(current_class, &scope, p_type);
			for (ClassNode *look : scope) {
				if (look->identifier != nullptr && look->identifier->name == first) {
					result = look->get_datatype();
					break;
				}
				if (!look->has_member(first)) {
					continue;
				}
				resolve_class_member_by_name(look, first, p_type);
				const ClassNode::Member member = look->get_member(first);
				const DataType member_type = member.get_datatype();
				bool found = false;
				switch (member.type) {
					case ClassNode::Member::CLASS:
					case ClassNode::Member::ENUM:
						result = member_type;
						found = true;
						break;
					case ClassNode::Member::CONSTANT:
						if (member_type.is_meta_type) {
							result = member_type;
							found = true;
						} else if (member.constant->initializer != nullptr && Object::cast_to<Script>(member.constant->initializer->reduced_value.get_validated_object()) != nullptr) {
							if (!type_from_script_value(member.constant->initializer->reduced_value, p_type, result)) {
								return false;
							}
							found = true;
						}
						break;
					default:
						break;
				}
				if (!found) {
					parser->report_error(vformat(R"("%s" is a %s but does not contain a type.)", first, member.get_type_name()), p_type);
					return false;
				}
				break;
			}
		}
	}

	if (!result.is_set()) {
		parser->report_error(vformat(R"(Could not find type "%s" in the current scope.)", first), p_type);
		return false;
	}

	if (chain.size() > 1) {
		if (result.kind == DataType::NATIVE) {
			const StringName second = chain[1]->name;
			if (!ClassDB::has_enum(result.native_type, second)) {
				parser->report_error(vformat(R"(Could not find type "%s" in "%s".)", second, first), chain[1]);
				return false;
			}
			if (chain.size() > 2) {
				parser->report_error("Enums cannot contain nested types.", chain[2]);
				return false;
			}
			result = make_native_enum_type(second, result.native_type, true);
		} else if (result.kind == DataType::CLASS) {
			for (int i = 1; i < chain.size(); i++) {
				DataType base = result;
				reduce_identifier_from_base(chain[i], &base);
				result = chain[i]->get_datatype();
				if (!result.is_set()) {
					parser->report_error(vformat(R"(Could not find type "%s" under base "%s".)", chain[i]->name, base.to_string()), chain[1]);
					return false;
				}
				if (!result.is_meta_type) {
					parser->report_error(vformat(R"(Member "%s" under base "%s" is not a valid type.)", chain[i]->name, base.to_string()), chain[1]);
					return false;
				}
			}
		} else {
			parser->report_error(vformat(R"(Could not find nested type "%s" under base "%s".)", chain[1]->name, result.to_string()), chain[1]);
			return false;
		}
	}

	if (!p_type->container_types.is_empty()) {
		if (result.kind == DataType::BUILTIN && result.builtin_type == Variant::DICTIONARY) {
			if (p_type->container_types.size() != 2) {
				parser->report_error("Typed dictionaries require exactly two collection element types.", p_type);
				return false;
			}
		} else if (result.kind == DataType::BUILTIN && result.builtin_type == Variant::ARRAY) {
			if (p_type->container_types.size() != 1) {
				parser->report_error("Typed arrays require exactly one collection element type.", p_type);
				return false;
			}
		} else {
			parser->report_error("Only arrays and dictionaries can specify collection element types.", p_type);
			return false;
		}
	}

	r_result = result;
	return true;
}

/* Annotations */

void OVScriptAnalyzer::resolve_annotation(OVScriptParser::AnnotationNode *p_annotation) {
	ERR_FAIL_NULL(p_annotation);
	const OVScriptParser::AnnotationInfo *info = OVScriptParser::valid_annotations.getptr(p_annotation->name);
	ERR_FAIL_COND_MSG(!parser->valid_annotations.has(p_annotation->name), vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));
	if (p_annotation->is_resolved) {
		return;
	}
	p_annotation->is_resolved = true;
	if (!p_annotation->resolved_arguments.is_empty()) {
		return; // String literals the parser resolved itself ("@icon").
	}

	// A handler reads the resolved values by position; after a failure it
	// would read past them, so an annotation that failed is never applied.
	const Vector<PropertyInfo> &declared = info->info.arguments;
	int j = 0;
	for (int k = 0; k < p_annotation->arguments.size(); k++) {
		OVScriptParser::ExpressionNode *argument = p_annotation->arguments[k];
		reduce_expression(argument);
		if (!argument->is_constant) {
			parser->report_error(vformat(R"(Argument %d of annotation "%s" isn't a constant expression.)", k + 1, p_annotation->name), argument);
			p_annotation->is_applied = true;
			return;
		}

		Variant value = argument->reduced_value;
		if (j < declared.size()) {
			const Variant::Type declared_type = declared[j].type;
			if (value.get_type() != declared_type) {
				if (!Variant::can_convert_strict(value.get_type(), declared_type)) {
					parser->report_error(vformat(R"(Invalid argument for annotation "%s": argument %d should be "%s" but is "%s".)", p_annotation->name, k + 1, Variant::get_type_name(declared_type), argument->get_datatype().to_string()), argument);
					p_annotation->is_applied = true;
					return;
				}
				Variant converted;
				const Variant *args[1] = { &value };
				Callable::CallError call_error;
				Variant::construct(declared_type, converted, args, 1, call_error);
				if (call_error.error != Callable::CallError::CALL_OK) {
					parser->report_error(vformat(R"(Cannot convert argument %d of annotation "%s" from "%s" to "%s".)", k + 1, p_annotation->name, Variant::get_type_name(value.get_type()), Variant::get_type_name(declared_type)), argument);
					p_annotation->is_applied = true;
					return;
				}
				value = converted;
			}
			// Later arguments check against the last declared one.
			if (j + 1 < declared.size()) {
				j++;
			}
		}
		p_annotation->resolved_arguments.push_back(value);
	}
}
