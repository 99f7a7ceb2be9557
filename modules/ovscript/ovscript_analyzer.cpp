// The analyzer's frame: the three passes over a parse tree, the lookup of the
// parser references that own class nodes of other trees, and the lookup of
// global classes and shallow scripts.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"

/* Passes */

Error OVScriptAnalyzer::resolve_inheritance() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	return resolve_class_inheritance(parser->root_class, true);
}

Error OVScriptAnalyzer::resolve_interface() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	resolve_class_interface(parser->root_class, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::resolve_body() {
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);
	resolve_class_body(parser->root_class, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::analyze() {
	parser->errors.clear();
	ERR_FAIL_NULL_V(parser->root_class, ERR_PARSE_ERROR);

	const Error inheritance_error = resolve_class_inheritance(parser->root_class, true);
	if (inheritance_error != OK) {
		return inheritance_error;
	}
	resolve_class_interface(parser->root_class, true);
	resolve_class_body(parser->root_class, true);
	if (!parser->errors.is_empty()) {
		return ERR_PARSE_ERROR;
	}

	// The scripts this one depends on must at least know their bases. Raising
	// them may add to their own tables, never to this one; a copy keeps the
	// walk safe all the same.
	Vector<Ref<OVScriptParserRef>> dependencies;
	for (const KeyValue<String, Ref<OVScriptParserRef>> &E : parser->dependency_parsers) {
		dependencies.push_back(E.value);
	}
	for (const Ref<OVScriptParserRef> &dependency : dependencies) {
		if (dependency.is_null()) {
			return ERR_PARSE_ERROR;
		}
		dependency->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
	}
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error OVScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, bool p_recursive) {
	const Error error = resolve_class_inheritance(p_class, static_cast<const Node *>(nullptr));
	if (error != OK || !p_recursive) {
		return error;
	}
	// Inner classes after their outer class, in declaration order.
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type != ClassNode::Member::CLASS) {
			continue;
		}
		const Error inner_error = resolve_class_inheritance(member.m_class, true);
		if (inner_error != OK) {
			return inner_error;
		}
	}
	return OK;
}

void OVScriptAnalyzer::resolve_class_member_by_name(ClassNode *p_class, const StringName &p_name, const Node *p_source) {
	ERR_FAIL_NULL(p_class);
	if (!p_class->has_member(p_name)) {
		_err_print_error("resolve_class_member", __FILE__, __LINE__, "Condition \"!p_class->has_member(p_name)\" is true.");
		return;
	}
	resolve_class_member(p_class, p_class->members_indices[p_name], p_source);
}

OVScriptParser::DataType OVScriptAnalyzer::instance_type_from_meta_type(const DataType &p_meta_type) {
	DataType result = p_meta_type;
	result.is_meta_type = false;
	result.is_pseudo_type = false;
	if (p_meta_type.kind == DataType::ENUM) {
		result.builtin_type = Variant::INT;
	} else {
		result.is_constant = false;
	}
	return result;
}

/* Owners of foreign class nodes */

Ref<OVScriptParserRef> OVScriptAnalyzer::find_external_class_parser(const ClassNode *p_class, const ClassNode *p_from_class, const String &p_context, const Node *p_source) {
	if (p_class == nullptr) {
		return Ref<OVScriptParserRef>();
	}
	if (const Ref<OVScriptParserRef> *cached = external_class_parser_cache.getptr(p_class)) {
		return *cached; // Null for a lookup that failed and was reported once.
	}
	if (parser->has_class(p_class)) {
		return Ref<OVScriptParserRef>();
	}

	Ref<OVScriptParserRef> found;
	const ClassNode *look = p_from_class != nullptr ? p_from_class : parser->root_class;
	// The chain comes from parse trees; a cycle in it ends the walk.
	HashSet<const ClassNode *> seen;
	while (look != nullptr && found.is_null() && !seen.has(look)) {
		seen.insert(look);
		if (parser->has_class(look)) {
			found = find_parser_ref_for_class(p_class, parser);
		}
		if (found.is_null()) {
			if (const Ref<OVScriptParserRef> *from_cache = external_class_parser_cache.getptr(look)) {
				found = find_parser_ref_for_class(p_class, *from_cache);
			}
		}
		if (found.is_null()) {
			if (const Ref<OVScriptParserRef> *dependency = parser->dependency_parsers.getptr(look->get_datatype().script_path)) {
				found = find_parser_ref_for_class(p_class, *dependency);
			}
		}
		look = look->base_type.class_type;
	}

	if (found.is_null()) {
		parser->report_error(vformat(R"(Parser bug (please report): Could not find external parser for class "%s". (%s))", p_class->fqcn, p_context), p_source);
	}
	external_class_parser_cache.insert(p_class, found);
	return found;
}

/* Class and script lookup */

// The script file extension of this language.
static String analyzer_script_extension() {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	return language != nullptr ? language->get_extension() : String();
}

OVScriptParser::DataType OVScriptAnalyzer::global_class_meta_type(const StringName &p_class_name, const Node *p_source) {
	const String path = ScriptServer::get_global_class_path(p_class_name);
	const String extension = analyzer_script_extension();
	if (!extension.is_empty() && path.get_extension() == extension) {
		Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
		if (ref.is_null()) {
			parser->report_error(vformat(R"(Could not find script for class "%s".)", p_class_name), p_source);
			return make_error_type();
		}
		if (ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) != OK || ref->get_parser()->root_class == nullptr) {
			parser->report_error(vformat(R"(Could not resolve class "%s", because of a parser error.)", p_class_name), p_source);
			return make_error_type();
		}
		return ref->get_parser()->root_class->get_datatype();
	}

	const Ref<Script> script = ResourceLoader::load(path, "Script");
	if (script.is_null()) {
		// A failed load never reaches the datatype: it needs the script.
		parser->report_error(vformat(R"(Could not load global class "%s" from "%s".)", p_class_name, path), p_source);
		return make_error_type();
	}
	return make_script_meta_type(script);
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_parser_ref_for_class(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_dependant_parser) {
	if (p_dependant_parser.is_null()) {
		return Ref<OVScriptParserRef>();
	}
	const OVScriptAnalyzer *dependant_analyzer = p_dependant_parser->get_analyzer();
	if (const Ref<OVScriptParserRef> *cached = dependant_analyzer->external_class_parser_cache.getptr(p_class)) {
		if (cached->is_valid()) {
			Ref<OVScriptParserRef> owner = *cached;
			owner->raise_status(OVScriptParserRef::PARSED);
			if (owner->get_parser()->has_class(p_class)) {
				return owner;
			}
		}
	}
	if (p_dependant_parser->get_parser()->has_class(p_class)) {
		return p_dependant_parser;
	}
	p_dependant_parser->raise_status(OVScriptParserRef::PARSED);
	return find_parser_ref_for_class(p_class, p_dependant_parser->get_parser());
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_parser_ref_for_class(const ClassNode *p_class, OVScriptParser *p_parser) {
	if (p_parser == nullptr || p_class == nullptr) {
		return Ref<OVScriptParserRef>();
	}
	const Ref<OVScriptParserRef> *dependency = p_parser->dependency_parsers.getptr(p_class->get_datatype().script_path);
	if (dependency != nullptr && dependency->is_valid()) {
		Ref<OVScriptParserRef> owner = *dependency;
		owner->raise_status(OVScriptParserRef::PARSED);
		if (owner->get_parser()->has_class(p_class)) {
			return owner;
		}
	}
	return Ref<OVScriptParserRef>();
}

Ref<OVScript> OVScriptAnalyzer::shallow_script_for_path(const String &p_path, Error &r_error) {
	const String path = p_path.begins_with("uid://") ? ResourceUID::ensure_path(p_path) : p_path;
	// Recorded as a dependency, so that later lookups of its classes find it.
	parser->get_dependency_parser(path);
	return OVScriptCache::get_outline_script(path, r_error, parser->script_path);
}

void OVScriptAnalyzer::reduce_identifier_from_base_set_class(OVScriptParser::IdentifierNode *p_identifier, DataType p_identifier_datatype) {
	ERR_FAIL_NULL(p_identifier);
	p_identifier->set_datatype(p_identifier_datatype);

	Error error = OK;
	Ref<OVScript> script = shallow_script_for_path(p_identifier_datatype.script_path, error);
	OVScript *class_script = nullptr;
	if (error == OK && script.is_valid() && p_identifier_datatype.class_type != nullptr) {
		class_script = script->find_inner_class(p_identifier_datatype.class_type->fqcn);
	}
	if (class_script == nullptr) {
		// Also when the script holds no class of that name: a null constant
		// would stand for the class.
		parser->report_error(vformat(R"(Error while getting cache for script "%s".)", p_identifier_datatype.script_path), p_identifier);
		return;
	}
	p_identifier->reduced_value = Variant(class_script);
	p_identifier->is_constant = true;
}

OVScriptAnalyzer::OVScriptAnalyzer(OVScriptParser *p_parser) {
	parser = p_parser;
}
