// The language's services for tools and for the script debugger: its
// vocabulary, the operations that create or examine source text, and the
// queries through which the debugger inspects a thread stopped in a script.
//
// The program has no editor: completion answers with nothing, and lookup and
// the external editor are unavailable.

#include "modules/ovscript/ovscript.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/variant/variant_parser.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_instance.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_tokenizer.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include <limits>

namespace {

// While a thread is stopped on a parse error, the line and the script of that
// error; the line is -1 otherwise.
thread_local int _parse_break_line = -1;
thread_local String _parse_break_file;

bool editor_is_parse_break() {
	return _parse_break_line >= 0;
}

// The names of the functions of a class and of its inner classes, keyed by
// start line in the order the lines were first seen. Inner classes are walked
// with an explicit stack, so that deep nesting costs no native stack.
void editor_collect_function_names(const OVScriptParser::ClassNode *p_root, HashMap<int, String> &r_names) {
	struct Pending {
		const OVScriptParser::ClassNode *node;
		String prefix;
		int next_member;
	};
	LocalVector<Pending> pending;
	pending.push_back({ p_root, String(), 0 });
	while (!pending.is_empty()) {
		Pending &top = pending[pending.size() - 1];
		if (top.next_member >= top.node->members.size()) {
			pending.remove_at(pending.size() - 1);
			continue;
		}
		const OVScriptParser::ClassNode::Member &member = top.node->members[top.next_member++];
		if (member.type == OVScriptParser::ClassNode::Member::FUNCTION && member.function->identifier) {
			const String name = member.function->identifier->name;
			r_names[member.function->start_line] = top.prefix.is_empty() ? name : top.prefix + "." + name;
		} else if (member.type == OVScriptParser::ClassNode::Member::CLASS && member.m_class->identifier) {
			const String name = member.m_class->identifier->name;
			const String prefix = top.prefix.is_empty() ? name : top.prefix + "." + name;
			pending.push_back({ member.m_class, prefix, 0 });
		}
	}
}

void editor_append_parser_errors(const OVScriptParser *p_parser, const String &p_path, List<ScriptLanguage::ScriptError> *r_errors) {
	for (const OVScriptParser::ParserError &error : p_parser->get_errors()) {
		ScriptLanguage::ScriptError record;
		record.path = p_path;
		record.line = error.line;
		record.column = error.column;
		record.message = error.message;
		r_errors->push_back(record);
	}
}

} // namespace

Vector<String> OVScriptLanguage::get_comment_delimiters() const {
	static const Vector<String> delimiters = { "#" };
	return delimiters;
}

Vector<String> OVScriptLanguage::get_doc_comment_delimiters() const {
	static const Vector<String> delimiters = { "##" };
	return delimiters;
}

Vector<String> OVScriptLanguage::get_string_delimiters() const {
	static const Vector<String> delimiters = { "\" \"", "' '", "\"\"\" \"\"\"", "''' '''" };
	return delimiters;
}

Ref<Script> OVScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<OVScript> script;
	script.instantiate();
	// The snake-case placeholder goes first: "_CLASS_" is a prefix of it.
	const String source = p_template.replace("_BASE_", p_base_class_name)
								  .replace("_CLASS_SNAKE_CASE_", p_class_name.to_snake_case().to_valid_identifier())
								  .replace("_CLASS_", p_class_name.to_pascal_case().to_valid_identifier())
								  .replace("_TS_", get_indent_unit());
	script->set_source_code(source);
	return script;
}

Vector<ScriptLanguage::ScriptTemplate> OVScriptLanguage::get_built_in_templates(const StringName &p_object) {
	return Vector<ScriptTemplate>();
}

bool OVScriptLanguage::is_using_templates() {
	return true;
}

bool OVScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptLanguage::ScriptError> *r_errors, List<ScriptLanguage::Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	OVScriptParser parser;
	Error result = parser.parse(p_script, p_path);
	if (result == OK) {
		OVScriptAnalyzer analyzer(&parser);
		result = analyzer.analyze();
	}

	if (result != OK) {
		if (r_errors) {
			editor_append_parser_errors(&parser, p_path, r_errors);
			for (const KeyValue<String, Ref<OVScriptParserRef>> &E : parser.get_dependency_parsers()) {
				if (E.value.is_valid()) {
					editor_append_parser_errors(E.value->get_parser(), E.value->get_path(), r_errors);
				}
			}
		}
		return false;
	}

	if (r_functions && parser.get_root_class()) {
		HashMap<int, String> names;
		editor_collect_function_names(parser.get_root_class(), names);
		for (const KeyValue<int, String> &E : names) {
			r_functions->push_back(E.value + ":" + String::num_int64(E.key));
		}
	}
	return true;
}

String OVScriptLanguage::validate_path(const String &p_path) const {
	return String();
}

bool OVScriptLanguage::supports_builtin_mode() const {
	return true;
}

bool OVScriptLanguage::supports_documentation() const {
	return true;
}

bool OVScriptLanguage::can_inherit_from_file() const {
	return true;
}

int OVScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	int indent = 0;
	OVScriptTokenizer::Token current = tokenizer.scan();
	while (current.type != OVScriptTokenizer::Token::TK_EOF && current.type != OVScriptTokenizer::Token::TK_ERROR) {
		if (current.type == OVScriptTokenizer::Token::TK_INDENT) {
			indent++;
		} else if (current.type == OVScriptTokenizer::Token::TK_DEDENT) {
			indent--;
		}
		if (indent == 0 && current.type == OVScriptTokenizer::Token::TK_FUNC) {
			current = tokenizer.scan();
			if (current.type == OVScriptTokenizer::Token::TK_EOF || current.type == OVScriptTokenizer::Token::TK_ERROR) {
				break;
			}
			if (current.is_identifier() && String(current.literal) == p_function) {
				return current.start_line;
			}
		}
		current = tokenizer.scan();
	}
	return -1;
}

String OVScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String text = "func " + p_name + "(";
	for (int i = 0; i < p_args.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		const String &arg = p_args[i];
		const int colon = arg.find(":");
		if (colon < 0) {
			text += arg.strip_edges();
			continue;
		}
		text += arg.substr(0, colon).strip_edges();
		const String type = arg.substr(colon + 1).strip_edges();
		if (!type.is_empty()) {
			text += ": " + type;
		}
	}
	text += ") -> void:\n" + get_indent_unit() + "pass # Replace with function body.\n";
	return text;
}

bool OVScriptLanguage::can_make_function() const {
	return true;
}

Error OVScriptLanguage::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	return ERR_UNAVAILABLE;
}

bool OVScriptLanguage::overrides_external_editor() {
	return false;
}

ScriptLanguage::ScriptNameCasing OVScriptLanguage::preferred_file_name_casing() const {
	return SCRIPT_NAME_CASING_SNAKE_CASE;
}

Error OVScriptLanguage::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<ScriptLanguage::CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	return OK;
}

Error OVScriptLanguage::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, ScriptLanguage::LookupResult &r_result) {
	return ERR_UNAVAILABLE;
}

void OVScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	Vector<String> lines = p_code.split("\n");
	const String indent_unit = get_indent_unit();
	// The indentation counts of the open blocks, innermost last. Lines before
	// the range shape it too, so that the range is indented in context.
	LocalVector<int> levels;
	for (int i = 0; i < lines.size() && i <= p_to_line; i++) {
		const String &line = lines[i];
		int count = 0;
		while (count < line.length() && (line[count] == ' ' || line[count] == '\t')) {
			count++;
		}
		const String content = line.strip_edges();
		if (content.is_empty() || content.begins_with("#")) {
			continue;
		}
		const int level = levels.is_empty() ? 0 : levels[levels.size() - 1];
		if (count > level) {
			levels.push_back(count);
		} else if (count < level) {
			while (!levels.is_empty() && levels[levels.size() - 1] > count) {
				levels.remove_at(levels.size() - 1);
			}
			if (!levels.is_empty() && levels[levels.size() - 1] != count) {
				levels.push_back(count);
			}
		}
		if (i >= p_from_line) {
			lines.write[i] = indent_unit.repeat(levels.size()) + content;
		}
	}
	p_code = String("\n").join(lines);
}

String OVScriptLanguage::debug_get_error() const {
	return _debug_error_text;
}

int OVScriptLanguage::debug_get_stack_level_count() const {
	if (editor_is_parse_break()) {
		return 1;
	}
	return int(_call_stack_size);
}

int OVScriptLanguage::debug_get_stack_level_line(int p_level) const {
	if (editor_is_parse_break()) {
		return _parse_break_line;
	}
	ERR_FAIL_INDEX_V(p_level, (int)_call_stack_size, -1);
	const CallFrame *frame = _get_stack_level(p_level);
	return (frame && frame->line) ? *frame->line : -1;
}

String OVScriptLanguage::debug_get_stack_level_function(int p_level) const {
	if (editor_is_parse_break()) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_level, (int)_call_stack_size, String());
	const CallFrame *frame = _get_stack_level(p_level);
	return (frame && frame->function) ? String(frame->function->get_name()) : String();
}

String OVScriptLanguage::debug_get_stack_level_source(int p_level) const {
	if (editor_is_parse_break()) {
		return _parse_break_file;
	}
	ERR_FAIL_INDEX_V(p_level, (int)_call_stack_size, String());
	const CallFrame *frame = _get_stack_level(p_level);
	return (frame && frame->function) ? String(frame->function->get_source_path()) : String();
}

void OVScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (editor_is_parse_break()) {
		return;
	}
	ERR_FAIL_INDEX(p_level, (int)_call_stack_size);
	const CallFrame *frame = _get_stack_level(p_level);
	if (!frame || !frame->function || !frame->line || !frame->stack) {
		return;
	}
	const OVScriptFunction *function = frame->function;
	List<Pair<StringName, int>> locals;
	function->debug_get_stack_member_state(*frame->line, &locals);
	for (const Pair<StringName, int> &local : locals) {
		// A position outside the function's value stack would read beyond the
		// frame: such an entry is left out.
		if (local.second < 0 || local.second >= function->stack_slots) {
			continue;
		}
		p_locals->push_back(local.first);
		p_values->push_back(frame->stack[local.second]);
	}
}

void OVScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (editor_is_parse_break()) {
		return;
	}
	ERR_FAIL_INDEX(p_level, (int)_call_stack_size);
	const CallFrame *frame = _get_stack_level(p_level);
	if (!frame || !frame->instance) {
		return;
	}
	const OVScriptInstance *instance = frame->instance;
	Ref<OVScript> scr = instance->get_script();
	ERR_FAIL_COND(scr.is_null());
	for (const KeyValue<StringName, OVScript::MemberInfo> &E : scr->member_indices) {
		// An instance made before its script gained members holds fewer
		// values than the table names; those members are skipped.
		if (E.value.index < 0 || E.value.index >= instance->member_values.size()) {
			continue;
		}
		p_members->push_back(E.key);
		p_values->push_back(instance->member_values[E.value.index]);
	}
}

ScriptInstance *OVScriptLanguage::debug_get_stack_level_instance(int p_level) {
	if (editor_is_parse_break()) {
		return nullptr;
	}
	ERR_FAIL_INDEX_V(p_level, (int)_call_stack_size, nullptr);
	const CallFrame *frame = _get_stack_level(p_level);
	return frame ? frame->instance : nullptr;
}

void OVScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	List<Pair<String, Variant>> public_constants;
	get_public_constants(&public_constants);
	HashSet<String> constant_names;
	for (const Pair<String, Variant> &constant : public_constants) {
		constant_names.insert(constant.first);
	}
	const Engine *engine = Engine::get_singleton();

	for (const KeyValue<StringName, int> &E : global_indices) {
		if ((ClassDB::class_exists(E.key) && ClassDB::is_class_exposed(E.key)) || (engine && engine->has_singleton(E.key))) {
			continue;
		}
		if (constant_names.has(E.key)) {
			continue;
		}
		if (E.value < 0 || E.value >= global_values.size()) {
			continue;
		}
		const Variant &value = global_values[E.value];
		if (Object::cast_to<OVScriptNativeClass>(value.get_validated_object())) {
			continue;
		}
		if (CoreConstants::is_global_constant(E.key)) {
			continue;
		}
		p_globals->push_back(E.key);
		p_values->push_back(value);
	}
}

String OVScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	List<String> names;
	List<Variant> values;
	debug_get_stack_level_locals(p_level, &names, &values, p_max_subitems, p_max_depth);

	Vector<String> input_names;
	for (const String &name : names) {
		input_names.push_back(name);
	}
	Array input_values;
	for (const Variant &value : values) {
		input_values.push_back(value);
	}

	Expression expression;
	if (expression.parse(p_expression, input_names) != OK) {
		return String();
	}
	ScriptInstance *instance = debug_get_stack_level_instance(p_level);
	if (!instance) {
		return String();
	}
	// The debugger may be remote: evaluation reads values and runs constant
	// methods only, never a call that changes the game.
	const Variant result = expression.execute(input_values, instance->get_owner(), true, true);
	String text;
	VariantWriter::write_to_string(result, text);
	return text;
}

void OVScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ov");
}

void OVScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
	List<StringName> utility_functions;
	OVScriptUtilityRegistry::get_function_list(&utility_functions);
	for (const StringName &name : utility_functions) {
		p_functions->push_back(OVScriptUtilityRegistry::get_function_info(name));
	}

	MethodInfo preload_info;
	preload_info.name = "preload";
	preload_info.arguments.push_back(PropertyInfo(Variant::STRING, "path"));
	preload_info.return_val = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	p_functions->push_back(preload_info);

	MethodInfo assert_info;
	assert_info.name = "assert";
	assert_info.arguments.push_back(PropertyInfo(Variant::BOOL, "condition"));
	assert_info.arguments.push_back(PropertyInfo(Variant::STRING, "message"));
	assert_info.default_arguments.push_back(String());
	p_functions->push_back(assert_info);
}

void OVScriptLanguage::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	p_constants->push_back(Pair<String, Variant>("PI", 3.141592653589793));
	p_constants->push_back(Pair<String, Variant>("TAU", 6.283185307179586));
	p_constants->push_back(Pair<String, Variant>("INF", std::numeric_limits<double>::infinity()));
	p_constants->push_back(Pair<String, Variant>("NAN", std::numeric_limits<double>::quiet_NaN()));
}

void OVScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	// Constructing a parser fills its annotation table on first use.
	OVScriptParser parser;
	parser.get_annotation_list(p_annotations);
}

String OVScriptLanguage::get_indent_unit() const {
	return "\t";
}

bool OVScriptLanguage::break_to_debugger(const String &p_error, bool p_allow_continue) {
	if (!EngineDebugger::is_active()) {
		return false;
	}
	_parse_break_line = -1;
	_parse_break_file = String();
	_debug_error_text = p_error;
	const bool is_error_breakpoint = p_error != "Breakpoint";
	EngineDebugger::get_script_debugger()->debug(this, p_allow_continue, is_error_breakpoint);
	_parse_break_file = String();
	_debug_error_text = String();
	return true;
}

bool OVScriptLanguage::enter_debug_parse_break(const String &p_path, int p_line, const String &p_error) {
	if (!EngineDebugger::is_active() || Thread::get_caller_id() != Thread::get_main_id()) {
		return false;
	}
	_parse_break_line = p_line;
	_parse_break_file = p_path;
	_debug_error_text = p_error;
	EngineDebugger::get_script_debugger()->debug(this, false, true);
	_parse_break_line = -1;
	_parse_break_file = String();
	_debug_error_text = String();
	return true;
}
