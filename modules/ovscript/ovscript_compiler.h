#pragma once

// Turns an analyzed parse tree into the compiled functions, constants,
// members, signals and inner classes of a script, through a code generator.
// One compiler object serves one call of `compile`; the first error of the
// compile is the one reported.

#include "core/templates/hash_set.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_codegen.h"
#include "modules/ovscript/ovscript_parser.h"

class OVScriptCompiler {
	friend struct OVScriptCompilerTestAccess;

	typedef OVScriptCodeGenerator::Address Address;
	typedef OVScriptParser::DataType DataType;
	typedef OVScriptParser::Node Node;
	typedef OVScriptParser::ExpressionNode ExpressionNode;
	typedef OVScriptParser::ClassNode ClassNode;
	typedef OVScriptParser::FunctionNode FunctionNode;
	typedef OVScriptParser::SuiteNode SuiteNode;

	const OVScriptParser *parser = nullptr; // Not owned.
	HashSet<OVScript *> prepared_scripts;
	HashSet<OVScript *> preparing_scripts; // Cycle guard.
	OVScript *main_script = nullptr;
	int error_line = -1;
	int error_column = -1;
	StringName source_path;
	String error_message;
	const ExpressionNode *awaited_node = nullptr;
	bool static_data_seen = false;

	// Expressions and blocks being compiled right now; past the limit the
	// compile fails instead of recursing further.
	int compile_depth = 0;
	static constexpr int MAX_COMPILE_DEPTH = 512;

	// The per-function state of a compile.
	struct CompileContext {
		OVScript *script = nullptr;
		const ClassNode *class_node = nullptr;
		const FunctionNode *function_node = nullptr;
		StringName function_name;
		OVScriptCodeGenerator *generator = nullptr;
		HashMap<StringName, Address> parameters;
		HashMap<StringName, Address> locals;
		List<HashMap<StringName, Address>> locals_stack;
		bool is_static = false;

		Address add_constant(const Variant &p_constant);
		Address add_temporary(const OVScriptDataType &p_type = OVScriptDataType());
		void start_block();
		void end_block();
	};

	/* compiling expressions */
	friend struct OVScriptCompilerExpressionAccess; // Tests of expressions, calls and run-time types.
	Address compile_expression(CompileContext &c, Error &r_error, const ExpressionNode *p_expression, bool p_root = false, bool p_initializer = false);
	bool _is_class_member_property(CompileContext &c, const StringName &p_name);
	bool is_local_or_parameter(CompileContext &c, const StringName &p_name);
	Address compile_identifier(CompileContext &c, Error &r_error, const OVScriptParser::IdentifierNode *p_identifier, bool p_initializer);
	Address compile_subscript(CompileContext &c, Error &r_error, const OVScriptParser::SubscriptNode *p_subscript);
	Address compile_lambda(CompileContext &c, Error &r_error, const OVScriptParser::LambdaNode *p_lambda);
	Address fail_expression(Error &r_error, const String &p_message, const Node *p_node);
	OVScriptDataType node_runtime_type(const CompileContext &c, const Node *p_node, bool p_handle_metatype = true) const;

	/* compiling calls and assignments */
	bool can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments);
	static bool is_exact_type(const PropertyInfo &p_par_type, const OVScriptDataType &p_arg_type);
	Address compile_call(CompileContext &c, Error &r_error, const OVScriptParser::CallNode *p_call, bool p_root);
	Address compile_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment);
	Address compile_identifier_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment);
	Address compile_subscript_assignment(CompileContext &c, Error &r_error, const OVScriptParser::AssignmentNode *p_assignment);
	void write_method_bind_call(CompileContext &c, const Address &p_result, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments);
	bool class_defines_function(const ClassNode *p_class, const StringName &p_name) const;
	// A call found by name when the code runs may return anything: its result
	// lands in an untyped slot and is stored into a typed result converted.
	Address open_checked_result(CompileContext &c, const Address &p_result);
	void close_checked_result(CompileContext &c, const Address &p_result, const Address &p_raw);

	/* runtime types from analyzer types */
	OVScriptDataType runtime_type_from_datatype(const DataType &p_datatype, OVScript *p_owner, bool p_handle_metatype = true) const;

	/* compiling statements, loops and match */
	friend struct OVScriptCompilerStatementsAccess; // Tests of statements, loops and match.
	Error compile_block(CompileContext &c, const SuiteNode *p_block, bool p_add_locals = true, bool p_clear_locals = true);
	List<Address> add_block_locals(CompileContext &c, const SuiteNode *p_block);
	void clear_block_locals(CompileContext &c, const List<Address> &p_locals);
	Address compile_match_pattern(CompileContext &c, Error &r_error, const OVScriptParser::PatternNode *p_pattern, const Address &p_value_addr, const Address &p_type_addr, const Address &p_previous_test, bool p_is_first, bool p_is_nested);

	/* compiling a function */
	OVScriptFunction *compile_function(Error &r_error, OVScript *p_script, const ClassNode *p_class, const FunctionNode *p_func, bool p_for_ready = false, bool p_for_lambda = false);

	/* compiling classes and the compile driver */
	Error prepare_class(OVScript *p_script, const ClassNode *p_class, bool p_keep_state);
	Error compile_class(OVScript *p_script, const ClassNode *p_class, bool p_keep_state);

	/* static initializer and function replacement on recompile */
	struct FunctionReplacementInfo {
		OVScriptFunction *function = nullptr;
		OVScript *script = nullptr;
		int capture_count = 0;
		bool use_self = false;
		int argument_count = 0;
		int default_argument_count = 0;
		List<FunctionReplacementInfo> lambda_infos;
	};

	struct ScriptReplacementInfo {
		List<FunctionReplacementInfo> implicit_initializer_lambdas;
		List<FunctionReplacementInfo> ready_initializer_lambdas;
		List<FunctionReplacementInfo> static_initializer_lambdas;
		HashMap<StringName, List<FunctionReplacementInfo>> member_function_lambdas;
		HashMap<StringName, ScriptReplacementInfo> subclass_infos;
	};

	OVScriptFunction *compile_static_initializer(Error &r_error, OVScript *p_script, const ClassNode *p_class);
	ScriptReplacementInfo get_script_replacement_info(OVScript *p_script);
	List<FunctionReplacementInfo> get_function_lambda_infos(OVScriptFunction *p_func);
	FunctionReplacementInfo _get_function_replacement_info(OVScriptFunction *p_func);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const FunctionReplacementInfo &p_old_info, const FunctionReplacementInfo *p_new_info);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const List<FunctionReplacementInfo> &p_old_infos, const List<FunctionReplacementInfo> *p_new_infos);
	void _get_function_ptr_replacements(HashMap<OVScriptFunction *, OVScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old_info, const ScriptReplacementInfo *p_new_info);

public:
	// Records an error unless one is recorded already.
	void set_error(const String &p_message, const Node *p_node);

	Error compile(const OVScriptParser *p_parser, OVScript *p_script, bool p_keep_state = false);
	static void create_subclass_scripts(OVScript *p_script, const ClassNode *p_class, bool p_keep_state);

	String get_error_message() const { return error_message; }
	int get_error_line() const { return error_line; }
	int get_error_column() const { return error_column; }

	OVScriptCompiler() {}
};
