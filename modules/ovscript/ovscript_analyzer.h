#pragma once

// The static checker of one parsed script. It walks the parse tree's classes
// in three passes (inheritance, interface, body), writes a data type into
// every class, member, expression and type specifier, folds what is
// constant, and records every semantic error in the parser's error list.
// Classes of other scripts are resolved by those scripts' own analyzers,
// reached through the script cache's parser references.

#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"

class OVScript;

class OVScriptAnalyzer {
	friend struct OVScriptAnalyzerTestAccess;

	typedef OVScriptParser::DataType DataType;
	typedef OVScriptParser::Node Node;
	typedef OVScriptParser::ExpressionNode ExpressionNode;
	typedef OVScriptParser::ClassNode ClassNode;

	OVScriptParser *parser = nullptr; // Not owned.
	const OVScriptParser::EnumNode *current_enum = nullptr;
	OVScriptParser::LambdaNode *current_lambda = nullptr;
	List<OVScriptParser::LambdaNode *> lambdas_awaiting_body;
	// Class nodes of other parse trees, with the reference whose parser owns
	// them; a null value records a lookup that failed.
	HashMap<const ClassNode *, Ref<OVScriptParserRef>> external_class_parser_cache;
	bool static_context = false;

	// Expressions and statements being reduced right now; past the limit an
	// error is reported instead of recursing further.
	int reduction_depth = 0;
	static constexpr int MAX_REDUCTION_DEPTH = 512;

	/* frame */
	Error resolve_class_inheritance(ClassNode *p_class, bool p_recursive);
	void resolve_class_member_by_name(ClassNode *p_class, const StringName &p_name, const Node *p_source = nullptr);
	Ref<OVScriptParserRef> find_external_class_parser(const ClassNode *p_class, const ClassNode *p_from_class, const String &p_context, const Node *p_source);

	/* inheritance resolution and member-name conflicts */
	Error resolve_class_inheritance(ClassNode *p_class, const Node *p_source = nullptr);
	void get_class_node_current_scope_classes(ClassNode *p_class, List<ClassNode *> *p_list, const Node *p_source);
	Error check_class_member_name_conflict(const ClassNode *p_class, const StringName &p_member_name, const Node *p_member_node);
	Error check_native_member_name_conflict(const StringName &p_member_name, const Node *p_member_node, const StringName &p_native_type_string);
	// Classes of this tree whose inheritance failed: asked again, they fail
	// without a second message.
	HashSet<const ClassNode *> classes_failed_inheritance;
	bool class_inheritance_failed(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_owner);
	Error resolve_class_base(ClassNode *p_class, const Node *p_source, const Ref<OVScriptParserRef> &p_owner);
	Error find_class_base(ClassNode *p_class, DataType &r_base);
	void cache_base_chain_parsers(ClassNode *p_class, const Node *p_source);

	/* type specifier resolution */
	DataType resolve_datatype(OVScriptParser::TypeNode *p_type);
	bool resolve_type_chain(OVScriptParser::TypeNode *p_type, DataType &r_result);
	bool type_from_script_value(const Variant &p_value, const Node *p_error_node, DataType &r_result);
	bool type_from_autoload(const StringName &p_name, OVScriptParser::TypeNode *p_type, DataType &r_result);

	/* annotation resolution */
	void resolve_annotation(OVScriptParser::AnnotationNode *p_annotation);

	/* member lookup on a base type */
	void reduce_identifier_from_base(OVScriptParser::IdentifierNode *p_identifier, DataType *p_base = nullptr);

	/* class members and class interface */
	void resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source = nullptr);
	void resolve_class_interface(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_class_interface(ClassNode *p_class, bool p_recursive);
	static String member_name(const ClassNode::Member &p_member);
	void resolve_class_member_signal(ClassNode *p_class, OVScriptParser::SignalNode *p_signal);
	void resolve_class_member_variable(ClassNode *p_class, OVScriptParser::VariableNode *p_variable);
	void resolve_class_member_enum(ClassNode *p_class, OVScriptParser::EnumNode *p_enum);
	void resolve_class_member_enum_value(ClassNode *p_class, int p_index);
	void reduce_enum_custom_value(OVScriptParser::EnumNode::Value &r_value);
	// Resolves each annotation of the node and applies it to the node.
	void apply_node_annotations(Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore = false);

	/* class body and functions */
	void resolve_class_body(ClassNode *p_class, const Node *p_source = nullptr);
	void resolve_class_body(ClassNode *p_class, bool p_recursive);
	static bool class_has_function(const ClassNode *p_class, const StringName &p_name);
	bool resolve_foreign_class(ClassNode *p_class, const Ref<OVScriptParserRef> &p_parser_ref, const Node *p_source, void (OVScriptAnalyzer::*p_step)(ClassNode *));
	void resolve_class_interface_of_foreign(ClassNode *p_class);
	void resolve_class_body_of_foreign(ClassNode *p_class);
	void resolve_function_signature(OVScriptParser::FunctionNode *p_function, const Node *p_source = nullptr, bool p_is_lambda = false);
	void resolve_function_body(OVScriptParser::FunctionNode *p_function, bool p_is_lambda = false);
	void resolve_pending_lambda_bodies();
	void resolve_class_member_bodies(ClassNode *p_class);
	void check_named_accessors(ClassNode *p_class, OVScriptParser::VariableNode *p_variable);
	void check_abstract_methods(ClassNode *p_class);

	/* statements and local declarations */
	void resolve_node(Node *p_node, bool p_is_root = true);
	void resolve_suite(OVScriptParser::SuiteNode *p_suite, bool p_is_root = true);
	void merge_suite_type(Node *p_suite, Node *p_statement);
	void resolve_assignable(OVScriptParser::AssignableNode *p_assignable, const char *p_kind);
	void resolve_variable(OVScriptParser::VariableNode *p_variable, bool p_is_local);
	void resolve_constant(OVScriptParser::ConstantNode *p_constant, bool p_is_local);
	void resolve_parameter(OVScriptParser::ParameterNode *p_parameter);
	void resolve_if(OVScriptParser::IfNode *p_if);
	void resolve_for(OVScriptParser::ForNode *p_for);
	void resolve_while(OVScriptParser::WhileNode *p_while);
	void resolve_assert(OVScriptParser::AssertNode *p_assert);
	void resolve_match(OVScriptParser::MatchNode *p_match);
	void resolve_match_branch(OVScriptParser::MatchBranchNode *p_match_branch, ExpressionNode *p_match_test);
	void resolve_match_pattern(OVScriptParser::PatternNode *p_match_pattern, ExpressionNode *p_match_test);
	void resolve_return(OVScriptParser::ReturnNode *p_return);
	void reduce_literal(OVScriptParser::LiteralNode *p_literal);

	/* callee signatures, literal element types and constant conversion */
	bool get_function_signature(const Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags, StringName *r_native_class = nullptr);
	void type_array_literal(OVScriptParser::ArrayNode *p_array, const DataType &p_element_type);
	void type_dictionary_literal(OVScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_type, const DataType &p_value_type);
	void convert_constant_to_type(ExpressionNode *p_expression, const DataType &p_target, const String &p_usage, bool p_is_cast = false);
	Variant constant_value_of(const ExpressionNode *p_expression, bool *r_success);
	void loosen_source_type(ExpressionNode *p_expression);

	/* expression reduction and operators */
	void reduce_expression(ExpressionNode *p_expression, bool p_is_root = false);
	void reduce_array(OVScriptParser::ArrayNode *p_array);
	void reduce_binary_op(OVScriptParser::BinaryOpNode *p_binary_op);
	void reduce_cast(OVScriptParser::CastNode *p_cast);
	void reduce_dictionary(OVScriptParser::DictionaryNode *p_dictionary);
	void reduce_ternary_op(OVScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root = false);
	void reduce_type_test(OVScriptParser::TypeTestNode *p_type_test);
	void reduce_unary_op(OVScriptParser::UnaryOpNode *p_unary_op);
	void mark_lambdas_as_using_self();
	// Expressions being reduced inside one another; a nesting past the depth
	// limit is reported once per outermost expression.
	int expression_nesting = 0;
	bool expression_too_deep_reported = false;

	/* call reduction */
	void reduce_call(OVScriptParser::CallNode *p_call, bool p_is_awaited = false, bool p_is_root = false);
	static MethodInfo info_from_utility_func(const StringName &p_function);
	void reduce_builtin_constructor_call(OVScriptParser::CallNode *p_call, Variant::Type p_type, bool p_all_constant);
	void reduce_utility_call(OVScriptParser::CallNode *p_call, bool p_is_language_function, bool p_all_constant, bool p_is_awaited, bool p_is_root);

	/* identifiers and subscripts */
	void reduce_identifier(OVScriptParser::IdentifierNode *p_identifier, bool p_allow_type_names = false);
	void reduce_subscript(OVScriptParser::SubscriptNode *p_subscript, bool p_allow_type_results = false);
	DataType reduce_attribute_access(OVScriptParser::SubscriptNode *p_subscript, bool p_allow_type_results);
	DataType reduce_index_access(OVScriptParser::SubscriptNode *p_subscript);
	bool subscript_index_accepted(const DataType &p_base, const DataType &p_index);

	/* assignments, await and other expression forms */
	void reduce_assignment(OVScriptParser::AssignmentNode *p_assignment);
	void reduce_await(OVScriptParser::AwaitNode *p_await);
	void reduce_self(OVScriptParser::SelfNode *p_self);
	void reduce_get_node(OVScriptParser::GetNodeNode *p_get_node);
	void reduce_lambda(OVScriptParser::LambdaNode *p_lambda);
	void reduce_preload(OVScriptParser::PreloadNode *p_preload);

	/* type compatibility and datatypes of values */
	bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false, const Node *p_source_node = nullptr);
	DataType operator_result_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid);
	DataType datatype_from_value(const Variant &p_value, const Node *p_source);
	DataType type_from_property(const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false) const;
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta = false);
	static DataType callable_type_from_method(const MethodInfo &p_method);
	bool signature_from_method_info(const MethodInfo &p_method_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags);
	// The datatype of an expression that failed: any type, origin unknown.
	static DataType make_error_type();

	/* datatype constructors */
	static DataType make_script_meta_type(const Ref<Script> &p_script);
	static DataType make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta = true);
	static DataType make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta = true);
	static DataType make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta = true);
	static DataType make_class_enum_type(const StringName &p_enum_name, ClassNode *p_class, const String &p_script_path, bool p_meta = true);
	static DataType make_signal_type(const MethodInfo &p_signal);

	/* class and script lookup */
	DataType global_class_meta_type(const StringName &p_class_name, const Node *p_source);
	Ref<OVScriptParserRef> find_parser_ref_for_class(const ClassNode *p_class, const Ref<OVScriptParserRef> &p_dependant_parser);
	Ref<OVScriptParserRef> find_parser_ref_for_class(const ClassNode *p_class, OVScriptParser *p_parser);
	Ref<OVScript> shallow_script_for_path(const String &p_path, Error &r_error);
	void reduce_identifier_from_base_set_class(OVScriptParser::IdentifierNode *p_identifier, DataType p_identifier_datatype);

	/* call argument checks */
	void check_call_arguments(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, OVScriptParser::CallNode *p_call);
	void check_call_arguments(const MethodInfo &p_method, OVScriptParser::CallNode *p_call);

	/* constant values of containers, subscripts and constructor calls */
	Variant constant_value_of_array(const OVScriptParser::ArrayNode *p_array, bool *r_reduced);
	Variant constant_value_of_dictionary(const OVScriptParser::DictionaryNode *p_dictionary, bool *r_reduced);
	Variant constant_value_of_subscript(const OVScriptParser::SubscriptNode *p_subscript, bool *r_reduced);
	Variant constant_value_of_constructor_call(const OVScriptParser::CallNode *p_call, bool *r_reduced);
	Array typed_array_for_element_type(const DataType &p_element_type, const Node *p_source);
	Dictionary typed_dictionary_for_element_types(const DataType &p_key_type, const DataType &p_value_type, const Node *p_source);
	// The element typing (builtin type, engine class, script) a container
	// takes for an element datatype; false after a script that the cache
	// cannot give, with the error reported.
	bool container_typing_of(const DataType &p_element_type, const Node *p_source, Variant::Type &r_builtin_type, StringName &r_class_name, Ref<Script> &r_script);

public:
	Error resolve_inheritance();
	Error resolve_interface();
	Error resolve_body();
	Error analyze();

	OVScriptParser *get_parser() const { return parser; }

	// The datatype of a value of the given meta type.
	static DataType instance_type_from_meta_type(const DataType &p_meta_type);

	explicit OVScriptAnalyzer(OVScriptParser *p_parser);
};
