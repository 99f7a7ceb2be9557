#pragma once

// The OVScript parser: turns one script's text (or its binary token stream)
// into a parse tree rooted at a class node, with the parse errors. The
// analyzer and the compiler work on the same tree afterwards; the fields they
// fill are marked "analyzer" below and stay at their defaults in the parser.
//
// One parser object parses one script and owns every node it allocated; the
// nodes are freed together when the object is cleared or destroyed. Pointers
// between nodes never own.

#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/io/resource.h"
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "modules/ovscript/ovscript_tokenizer.h"

class OVScriptParserRef;

class OVScriptParser {
	friend struct OVScriptParserTestAccess;
	friend class OVScriptAnalyzer;
	friend class OVScriptCompiler;

public:
	struct Node;
	struct ClassNode;
	struct AnnotationNode;
	struct ArrayNode;
	struct AssertNode;
	struct AssignableNode;
	struct AssignmentNode;
	struct AwaitNode;
	struct BinaryOpNode;
	struct BreakNode;
	struct BreakpointNode;
	struct CallNode;
	struct CastNode;
	struct ConstantNode;
	struct ContinueNode;
	struct DictionaryNode;
	struct EnumNode;
	struct ExpressionNode;
	struct ForNode;
	struct FunctionNode;
	struct GetNodeNode;
	struct IdentifierNode;
	struct IfNode;
	struct LambdaNode;
	struct LiteralNode;
	struct MatchNode;
	struct MatchBranchNode;
	struct ParameterNode;
	struct PassNode;
	struct PatternNode;
	struct PreloadNode;
	struct ReturnNode;
	struct SelfNode;
	struct SignalNode;
	struct SubscriptNode;
	struct SuiteNode;
	struct TernaryOpNode;
	struct TypeNode;
	struct TypeTestNode;
	struct UnaryOpNode;
	struct VariableNode;
	struct WhileNode;

	/* Data types */

	// The static type of an expression, member, parameter, local or class.
	// A plain value, copied freely; element types are shared between copies
	// until one of them writes.
	class DataType {
		Vector<DataType> container_element_types;

	public:
		enum Kind {
			BUILTIN,
			NATIVE,
			SCRIPT,
			CLASS, // A class of a parsed script.
			ENUM,
			VARIANT, // Any type.
			RESOLVING, // Being resolved right now.
			UNRESOLVED,
		};
		enum TypeSource {
			UNDETECTED, // Nothing is known; any type.
			INFERRED, // A weak type guessed from a value.
			ANNOTATED_EXPLICIT, // Written, or known exactly.
			ANNOTATED_INFERRED, // Taken from the initial value of a ":=" declaration.
		};

		Kind kind = UNRESOLVED;
		TypeSource type_source = UNDETECTED;
		bool is_constant = false;
		bool is_read_only = false;
		bool is_meta_type = false; // The value is the type itself.
		bool is_pseudo_type = false;
		bool is_coroutine = false;

		Variant::Type builtin_type = Variant::NIL;
		StringName native_type;
		StringName enum_type;
		Ref<Script> script_type;
		String script_path;
		ClassNode *class_type = nullptr; // Not owned.
		MethodInfo method_info;
		HashMap<StringName, int64_t> enum_values;

		static DataType get_variant_type();

		_FORCE_INLINE_ bool is_hard_type() const { return type_source > INFERRED; }
		_FORCE_INLINE_ bool is_variant() const { return kind == VARIANT || kind == RESOLVING || kind == UNRESOLVED; }
		_FORCE_INLINE_ bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
		_FORCE_INLINE_ bool is_resolving() const { return kind == RESOLVING; }
		_FORCE_INLINE_ bool has_no_type() const { return type_source == UNDETECTED; }

		_FORCE_INLINE_ bool has_container_element_type(int p_index) const { return p_index < container_element_types.size(); }
		_FORCE_INLINE_ bool has_container_element_types() const { return !container_element_types.is_empty(); }
		DataType get_container_element_type(int p_index) const;
		DataType get_container_element_type_or_variant(int p_index) const;
		void set_container_element_type(int p_index, const DataType &p_type);

		bool is_packed_array_type() const;
		DataType get_packed_array_element_type() const;

		String to_string() const;
		PropertyInfo to_property_info(const String &p_name) const;
		bool can_reference(const DataType &p_other) const;

		bool operator==(const DataType &p_other) const;
		bool operator!=(const DataType &p_other) const { return !(*this == p_other); }

		DataType() = default;
		DataType(const DataType &p_other) { *this = p_other; }
		DataType &operator=(const DataType &p_other);
		~DataType();
	};

	/* Annotations */

	typedef bool (OVScriptParser::*AnnotationAction)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	struct AnnotationInfo {
		enum TargetKind {
			NONE = 0,
			SCRIPT = 1 << 0,
			CLASS = 1 << 1,
			VARIABLE = 1 << 2,
			CONSTANT = 1 << 3,
			SIGNAL = 1 << 4,
			FUNCTION = 1 << 5,
			STATEMENT = 1 << 6,
			STANDALONE = 1 << 7,
			CLASS_LEVEL = CLASS | VARIABLE | CONSTANT | SIGNAL | FUNCTION,
		};

		uint32_t target_kind = 0; // Bits of TargetKind.
		AnnotationAction apply = nullptr;
		MethodInfo info;
	};

	/* Parse tree nodes */

	struct Node {
		enum Type {
			NONE,
			ANNOTATION,
			ARRAY,
			ASSERT,
			ASSIGNMENT,
			AWAIT,
			BINARY_OPERATOR,
			BREAK,
			BREAKPOINT,
			CALL,
			CAST,
			CLASS,
			CONSTANT,
			CONTINUE,
			DICTIONARY,
			ENUM,
			FOR,
			FUNCTION,
			GET_NODE,
			IDENTIFIER,
			IF,
			LAMBDA,
			LITERAL,
			MATCH,
			MATCH_BRANCH,
			PARAMETER,
			PASS,
			PATTERN,
			PRELOAD,
			RETURN,
			SELF,
			SIGNAL,
			SUBSCRIPT,
			SUITE,
			TERNARY_OPERATOR,
			TYPE,
			TYPE_TEST,
			UNARY_OPERATOR,
			VARIABLE,
			WHILE,
		};

		Type type = NONE;
		int start_line = 0;
		int end_line = 0;
		int start_column = 0;
		int end_column = 0;
		Node *next = nullptr; // The node allocated just before this one (the parser's node list).
		List<AnnotationNode *> annotations;
		DataType datatype; // Analyzer.

		virtual DataType get_datatype() const { return datatype; }
		virtual void set_datatype(const DataType &p_datatype) { datatype = p_datatype; }
		virtual bool is_expression() const { return false; }

		virtual ~Node() {}
	};

	struct ExpressionNode : public Node {
		// Analyzer: the folded value.
		bool reduced = false;
		bool is_constant = false;
		Variant reduced_value;

		virtual bool is_expression() const override { return true; }

	protected:
		ExpressionNode() {}
	};

	struct AssignableNode : public Node {
		IdentifierNode *identifier = nullptr;
		ExpressionNode *initializer = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool infer_datatype = false; // Declared with ":=".
		bool use_conversion_assign = false; // Analyzer.
		int usages = 0;

	protected:
		AssignableNode() {}
	};

	struct AnnotationNode : public Node {
		StringName name; // With the leading "@".
		Vector<ExpressionNode *> arguments;
		Vector<Variant> resolved_arguments;
		// Null for an unknown annotation. Points to the node's own copy of the
		// table entry, so that a tree outliving the table never dangles.
		const AnnotationInfo *info = nullptr;
		AnnotationInfo info_copy;
		PropertyInfo export_info;
		bool is_resolved = false; // Analyzer.
		bool is_applied = false;

		bool apply(OVScriptParser *p_this, Node *p_target, ClassNode *p_class);
		bool applies_to(uint32_t p_target_kinds) const;

		AnnotationNode() { type = ANNOTATION; }
	};

	struct ArrayNode : public ExpressionNode {
		Vector<ExpressionNode *> elements;

		ArrayNode() { type = ARRAY; }
	};

	struct AssertNode : public Node {
		ExpressionNode *condition = nullptr;
		ExpressionNode *message = nullptr;

		AssertNode() { type = ASSERT; }
	};

	struct AssignmentNode : public ExpressionNode {
		// Ordered as the assignment tokens, so that the token's distance from
		// "=" indexes the operation.
		enum Operation {
			OP_NONE,
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
		};

		Operation operation = OP_NONE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *assignee = nullptr;
		ExpressionNode *assigned_value = nullptr;
		bool use_conversion_assign = false; // Analyzer.

		AssignmentNode() { type = ASSIGNMENT; }
	};

	struct AwaitNode : public ExpressionNode {
		ExpressionNode *to_await = nullptr;

		AwaitNode() { type = AWAIT; }
	};

	struct BinaryOpNode : public ExpressionNode {
		enum OpType {
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_LEFT_SHIFT,
			OP_BIT_RIGHT_SHIFT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
			OP_LOGIC_AND,
			OP_LOGIC_OR,
			OP_CONTENT_TEST,
			OP_COMP_EQUAL,
			OP_COMP_NOT_EQUAL,
			OP_COMP_LESS,
			OP_COMP_LESS_EQUAL,
			OP_COMP_GREATER,
			OP_COMP_GREATER_EQUAL,
		};

		OpType operation = OP_ADDITION;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *left_operand = nullptr;
		ExpressionNode *right_operand = nullptr;

		BinaryOpNode() { type = BINARY_OPERATOR; }
	};

	struct BreakNode : public Node {
		BreakNode() { type = BREAK; }
	};

	struct BreakpointNode : public Node {
		BreakpointNode() { type = BREAKPOINT; }
	};

	struct CallNode : public ExpressionNode {
		ExpressionNode *callee = nullptr; // Null for "super(...)".
		Vector<ExpressionNode *> arguments;
		StringName function_name;
		bool is_super = false;
		bool is_static = false; // Analyzer.

		CallNode() { type = CALL; }
	};

	struct CastNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *cast_type = nullptr;

		CastNode() { type = CAST; }
	};

	struct EnumNode : public Node {
		struct Value {
			IdentifierNode *identifier = nullptr;
			ExpressionNode *custom_value = nullptr;
			EnumNode *parent_enum = nullptr;
			int index = -1;
			bool resolved = false; // Analyzer.
			int64_t value = 0; // Analyzer.
			int line = 0;
			int start_column = 0;
			int end_column = 0;
		};

		IdentifierNode *identifier = nullptr; // Null for an unnamed enum.
		Vector<Value> values;
		Variant dictionary; // Analyzer.

		EnumNode() { type = ENUM; }
	};

	struct ClassNode : public Node {
		struct Member {
			enum Type {
				UNDEFINED,
				CLASS,
				CONSTANT,
				FUNCTION,
				SIGNAL,
				VARIABLE,
				ENUM,
				ENUM_VALUE, // A value of an unnamed enum.
				GROUP,
			};

			Type type = UNDEFINED;

			union {
				ClassNode *m_class = nullptr;
				ConstantNode *constant;
				FunctionNode *function;
				SignalNode *signal;
				VariableNode *variable;
				EnumNode *m_enum;
				AnnotationNode *annotation;
			};
			EnumNode::Value enum_value;

			String get_name() const;
			String get_type_name() const;
			DataType get_datatype() const;
			Node *get_source_node() const;

			Member() {}
			Member(ClassNode *p_class) :
					type(CLASS), m_class(p_class) {}
			Member(ConstantNode *p_constant) :
					type(CONSTANT), constant(p_constant) {}
			Member(VariableNode *p_variable) :
					type(VARIABLE), variable(p_variable) {}
			Member(SignalNode *p_signal) :
					type(SIGNAL), signal(p_signal) {}
			Member(FunctionNode *p_function) :
					type(FUNCTION), function(p_function) {}
			Member(EnumNode *p_enum) :
					type(ENUM), m_enum(p_enum) {}
			Member(const EnumNode::Value &p_enum_value) :
					type(ENUM_VALUE), enum_value(p_enum_value) {}
			Member(AnnotationNode *p_annotation) :
					type(GROUP), annotation(p_annotation) {}
		};

		IdentifierNode *identifier = nullptr;
		String icon_path;
		String simplified_icon_path;
		Vector<Member> members;
		HashMap<StringName, int> members_indices;
		ClassNode *outer = nullptr;
		bool extends_used = false;
		bool onready_used = false;
		bool is_abstract = false;
		bool has_static_data = false;
		bool annotated_static_unload = false;
		String extends_path;
		Vector<IdentifierNode *> extends; // The dotted name after "extends".
		DataType base_type; // Analyzer.
		String fqcn; // Fully qualified class name.
		bool resolved_interface = false; // Analyzer.
		bool resolved_body = false; // Analyzer.

		bool has_member(const StringName &p_name) const { return members_indices.has(p_name); }
		Member get_member(const StringName &p_name) const { return members[members_indices[p_name]]; }
		template <typename T>
		void add_member(T *p_member_node);
		void add_member(const EnumNode::Value &p_enum_value);
		void add_member_group(AnnotationNode *p_annotation_node);

		ClassNode() { type = CLASS; }
	};

	struct ConstantNode : public AssignableNode {
		ConstantNode() { type = CONSTANT; }
	};

	struct ContinueNode : public Node {
		ContinueNode() { type = CONTINUE; }
	};

	struct DictionaryNode : public ExpressionNode {
		struct Pair {
			ExpressionNode *key = nullptr;
			ExpressionNode *value = nullptr;
		};
		enum Style {
			LUA_TABLE, // { key = value }
			COLON_DICT, // { key: value }
		};

		Vector<Pair> elements;
		Style style = COLON_DICT;

		DictionaryNode() { type = DICTIONARY; }
	};

	struct ForNode : public Node {
		IdentifierNode *variable = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool use_conversion_assign = false; // Analyzer.
		ExpressionNode *list = nullptr;
		SuiteNode *loop = nullptr;

		ForNode() { type = FOR; }
	};

	struct FunctionNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		ParameterNode *rest_parameter = nullptr;
		TypeNode *return_type = nullptr;
		SuiteNode *body = nullptr;
		bool is_abstract = false;
		bool is_static = false;
		bool is_coroutine = false;
		Variant rpc_config;
		MethodInfo info; // Analyzer.
		LambdaNode *source_lambda = nullptr;
		Vector<Variant> default_arg_values; // Analyzer.
		bool resolved_signature = false; // Analyzer.
		bool resolved_body = false; // Analyzer.

		bool is_vararg() const { return rest_parameter != nullptr; }

		FunctionNode() { type = FUNCTION; }
	};

	struct GetNodeNode : public ExpressionNode {
		String full_path;
		bool use_dollar = true; // False for a path written after "%".

		GetNodeNode() { type = GET_NODE; }
	};

	struct IdentifierNode : public ExpressionNode {
		enum Source {
			UNDEFINED_SOURCE,
			FUNCTION_PARAMETER,
			LOCAL_VARIABLE,
			LOCAL_CONSTANT,
			LOCAL_ITERATOR, // A for-loop iterator.
			LOCAL_BIND, // A pattern bind.
			// Set by the analyzer:
			MEMBER_VARIABLE,
			MEMBER_CONSTANT,
			MEMBER_FUNCTION,
			MEMBER_SIGNAL,
			MEMBER_CLASS,
			INHERITED_VARIABLE,
			STATIC_VARIABLE,
			NATIVE_CLASS,
		};

		StringName name;
		SuiteNode *suite = nullptr; // The block in which the identifier was read.
		Source source = UNDEFINED_SOURCE;
		union {
			ParameterNode *parameter_source = nullptr;
			IdentifierNode *bind_source;
			VariableNode *variable_source;
			ConstantNode *constant_source;
			SignalNode *signal_source;
			FunctionNode *function_source;
		};
		bool function_source_is_static = false; // Analyzer.
		FunctionNode *source_function = nullptr; // The function that declares the local.
		int usages = 0; // Iterators and binds: the identifiers resolved to them.

		IdentifierNode() { type = IDENTIFIER; }
	};

	struct IfNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *true_block = nullptr;
		SuiteNode *false_block = nullptr; // "else", or a block holding the IfNode of an "elif".

		IfNode() { type = IF; }
	};

	struct LambdaNode : public ExpressionNode {
		FunctionNode *function = nullptr;
		FunctionNode *parent_function = nullptr;
		LambdaNode *parent_lambda = nullptr;
		Vector<IdentifierNode *> captures;
		HashMap<StringName, int> captures_indices;
		bool use_self = false; // Analyzer.

		bool has_name() const;

		LambdaNode() { type = LAMBDA; }
	};

	struct LiteralNode : public ExpressionNode {
		Variant value;

		LiteralNode() { type = LITERAL; }
	};

	struct MatchNode : public Node {
		ExpressionNode *test = nullptr;
		Vector<MatchBranchNode *> branches;

		MatchNode() { type = MATCH; }
	};

	struct MatchBranchNode : public Node {
		Vector<PatternNode *> patterns;
		SuiteNode *block = nullptr;
		bool has_wildcard = false;
		SuiteNode *guard_body = nullptr; // The block of the "when" guard; null without one.

		MatchBranchNode() { type = MATCH_BRANCH; }
	};

	struct ParameterNode : public AssignableNode {
		ParameterNode() { type = PARAMETER; }
	};

	struct PassNode : public Node {
		PassNode() { type = PASS; }
	};

	struct PatternNode : public Node {
		enum Type : int {
			PT_LITERAL,
			PT_EXPRESSION,
			PT_BIND,
			PT_ARRAY,
			PT_DICTIONARY,
			PT_REST,
			PT_WILDCARD,
		};
		struct Pair {
			ExpressionNode *key = nullptr;
			PatternNode *value_pattern = nullptr;
		};

		Type pattern_type = PT_LITERAL;
		union {
			LiteralNode *literal = nullptr;
			IdentifierNode *bind;
			ExpressionNode *expression;
		};
		Vector<PatternNode *> array;
		bool rest_used = false; // ".." closes the array or dictionary pattern.
		Vector<Pair> dictionary;
		HashMap<StringName, IdentifierNode *> binds;

		bool has_bind(const StringName &p_name) const { return binds.has(p_name); }
		IdentifierNode *get_bind(const StringName &p_name) const { return binds[p_name]; }

		PatternNode() { type = PATTERN; }
	};

	struct PreloadNode : public ExpressionNode {
		ExpressionNode *path = nullptr;
		String resolved_path; // Analyzer.
		Ref<Resource> resource; // Analyzer.

		PreloadNode() { type = PRELOAD; }
	};

	struct ReturnNode : public Node {
		ExpressionNode *return_value = nullptr; // Null for a bare "return".
		bool void_return = false; // Analyzer.

		ReturnNode() { type = RETURN; }
	};

	struct SelfNode : public ExpressionNode {
		ClassNode *current_class = nullptr;

		SelfNode() { type = SELF; }
	};

	struct SignalNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		MethodInfo method_info; // Analyzer.
		int usages = 0; // Analyzer.

		SignalNode() { type = SIGNAL; }
	};

	struct SubscriptNode : public ExpressionNode {
		ExpressionNode *base = nullptr;
		union {
			ExpressionNode *index = nullptr;
			IdentifierNode *attribute;
		};
		bool is_attribute = false; // A name after "." rather than an index in brackets.

		SubscriptNode() { type = SUBSCRIPT; }
	};

	struct SuiteNode : public Node {
		struct Local {
			enum Type {
				UNDEFINED,
				CONSTANT,
				VARIABLE,
				PARAMETER,
				FOR_VARIABLE,
				PATTERN_BIND,
			};

			Type type = UNDEFINED;
			union {
				ConstantNode *constant = nullptr;
				VariableNode *variable;
				ParameterNode *parameter;
				IdentifierNode *bind; // Iterators and pattern binds.
			};
			StringName name;
			FunctionNode *source_function = nullptr;
			int start_line = 0;
			int end_line = 0;
			int start_column = 0;
			int end_column = 0;

			DataType get_datatype() const;
			String get_name() const;

		};

		SuiteNode *parent_block = nullptr;
		Vector<Node *> statements;
		Local empty;
		Vector<Local> locals;
		HashMap<StringName, int> locals_indices;
		FunctionNode *parent_function = nullptr;
		IfNode *parent_if = nullptr;
		bool has_return = false;
		bool has_continue = false;
		bool is_in_loop = false;
		// A block made to hold the if of an elif; it never declares locals,
		// so look-ups pass straight to the nearest block that can.
		bool is_elif_block = false;
		SuiteNode *elif_scope = nullptr;

		bool has_local(const StringName &p_name) const;
		const Local &get_local(const StringName &p_name) const;
		void add_local(ConstantNode *p_constant, FunctionNode *p_source_function);
		void add_local(VariableNode *p_variable, FunctionNode *p_source_function);
		void add_local(ParameterNode *p_parameter, FunctionNode *p_source_function);
		// An iterator (FOR_VARIABLE) or a pattern bind (PATTERN_BIND).
		void add_local(IdentifierNode *p_identifier, FunctionNode *p_source_function, Local::Type p_kind);

		SuiteNode() { type = SUITE; }
	};

	struct TernaryOpNode : public ExpressionNode {
		ExpressionNode *condition = nullptr;
		ExpressionNode *true_expr = nullptr;
		ExpressionNode *false_expr = nullptr;

		TernaryOpNode() { type = TERNARY_OPERATOR; }
	};

	struct TypeNode : public Node {
		Vector<IdentifierNode *> type_chain; // Empty for "void".
		Vector<TypeNode *> container_types;

		TypeNode *get_container_type_or_null(int p_index) const { return p_index >= 0 && p_index < container_types.size() ? container_types[p_index] : nullptr; }

		TypeNode() { type = TYPE; }
	};

	struct TypeTestNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *test_type = nullptr;
		DataType test_datatype; // Analyzer.

		TypeTestNode() { type = TYPE_TEST; }
	};

	struct UnaryOpNode : public ExpressionNode {
		enum OpType {
			OP_POSITIVE,
			OP_NEGATIVE,
			OP_COMPLEMENT,
			OP_LOGIC_NOT,
		};

		OpType operation = OP_POSITIVE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *operand = nullptr;

		UnaryOpNode() { type = UNARY_OPERATOR; }
	};

	struct VariableNode : public AssignableNode {
		enum PropertyStyle {
			PROP_NONE,
			PROP_INLINE, // Accessor bodies written after the declaration.
			PROP_SETGET, // Accessor functions named after "set =" and "get =".
		};

		PropertyStyle property = PROP_NONE;
		union {
			FunctionNode *setter = nullptr;
			IdentifierNode *setter_pointer;
		};
		IdentifierNode *setter_parameter = nullptr;
		union {
			FunctionNode *getter = nullptr;
			IdentifierNode *getter_pointer;
		};
		bool exported = false;
		bool onready = false;
		PropertyInfo export_info;
		int assignments = 0;
		bool is_static = false;

		VariableNode() { type = VARIABLE; }
	};

	struct WhileNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *loop = nullptr;

		WhileNode() { type = WHILE; }
	};

	/* Errors */

	struct ParserError {
		String message;
		int line = 0;
		int column = 0;
	};

	/* Expressions: the rule table */

	enum Precedence {
		PREC_NONE,
		PREC_ASSIGNMENT,
		PREC_CAST,
		PREC_TERNARY,
		PREC_LOGIC_OR,
		PREC_LOGIC_AND,
		PREC_LOGIC_NOT,
		PREC_CONTENT_TEST,
		PREC_COMPARISON,
		PREC_BIT_OR,
		PREC_BIT_XOR,
		PREC_BIT_AND,
		PREC_BIT_SHIFT,
		PREC_ADDITIVE,
		PREC_MULTIPLICATIVE,
		PREC_SIGN,
		PREC_BIT_NOT,
		PREC_POWER,
		PREC_TYPE_TEST,
		PREC_AWAIT,
		PREC_CALL,
		PREC_ATTRIBUTE,
		PREC_SUBSCRIPT,
	};

	typedef ExpressionNode *(OVScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);

	struct ParseRule {
		ParseFunction prefix = nullptr;
		ParseFunction infix = nullptr;
		Precedence precedence = PREC_NONE;
	};

private:
	bool is_tool_script = false;
	String script_path;
	bool parse_bodies = true;
	bool panic_mode = false;
	bool break_allowed = false;
	bool continue_allowed = false;
	List<bool> multiline_stack;
	HashMap<String, Ref<OVScriptParserRef>> dependency_parsers;

	ClassNode *root_class = nullptr;
	Node *node_list = nullptr;
	List<ParserError> errors;

	OVScriptTokenizer *tokenizer = nullptr;
	OVScriptTokenizer::Token previous;
	OVScriptTokenizer::Token current;

	ClassNode *current_class = nullptr;
	FunctionNode *current_function = nullptr;
	LambdaNode *current_lambda = nullptr;
	SuiteNode *current_suite = nullptr;
	bool in_lambda_body = false;
	bool lambda_just_ended = false;
	// Blocks and expressions open right now; past the limit the grammar
	// reports an error instead of recursing further.
	int nesting_depth = 0;
	static constexpr int MAX_NESTING_DEPTH = 256;
	// The end of the last token that stretched the open nodes (every token
	// but a dedent), for nodes that are closed without being kept open.
	int extent_end_line = 0;
	int extent_end_column = 0;

	List<AnnotationNode *> pending_annotations;
	List<Node *> extents_stack;

	static HashMap<StringName, Variant::Type> builtin_type_table;
	static HashMap<StringName, AnnotationInfo> valid_annotations;

	Error parse_tokens(); // The common part of both entry points.

	/* node allocation and extents */

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next = node_list;
		node_list = node;
		reset_extents(node, previous);
		extents_stack.push_back(node);
		return node;
	}
	// A node of an error path: linked for freeing, no extents, never open.
	template <typename T>
	T *alloc_recovery_node() {
		T *node = memnew(T);
		node->next = node_list;
		node_list = node;
		return node;
	}
	void reset_extents(Node *p_node, const OVScriptTokenizer::Token &p_token);
	void reset_extents(Node *p_node, Node *p_from);
	void update_extents(Node *p_node);
	void complete_extents(Node *p_node);

	/* the token cursor */

	OVScriptTokenizer::Token advance();
	bool match(OVScriptTokenizer::Token::Type p_token_type);
	bool check(OVScriptTokenizer::Token::Type p_token_type) const;
	bool consume(OVScriptTokenizer::Token::Type p_token_type, const String &p_error_message);
	bool is_at_end() const;
	bool is_statement_end_token() const;
	bool is_statement_end() const;
	void end_statement(const String &p_context);
	void synchronize();
	// Skips a block that lies past the nesting limit: to the end of its line
	// (one-line form) or to its closing dedent, which is left unread.
	void skip_nested_block(bool p_multiline);
	void push_multiline(bool p_state);
	void pop_multiline();

	/* program and class structure */
	void parse_program();
	void parse_class_name();
	void parse_extends();
	void parse_class_body(bool p_is_multiline);
	ClassNode *parse_class(bool p_is_static);
	void clear_unused_annotations();

	/* members, variables and properties */
	template <typename T>
	void parse_class_member(T *(OVScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, bool p_is_static = false);
	VariableNode *parse_variable(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
	VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
	void parse_property_setter(VariableNode *p_variable);
	void parse_property_getter(VariableNode *p_variable);

	/* functions, parameters and types */
	FunctionNode *parse_function(bool p_is_static);
	bool parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type);
	ParameterNode *parse_parameter();
	TypeNode *parse_type(bool p_allow_void = false);

	/* suites and statements */
	SuiteNode *parse_suite(const String &p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
	Node *parse_statement();
	IfNode *parse_if(const String &p_keyword = "if");
	ForNode *parse_for();
	WhileNode *parse_while();
	BreakNode *parse_break();
	ContinueNode *parse_continue();
	AssertNode *parse_assert();

	/* match statements and patterns */
	MatchNode *parse_match();
	MatchBranchNode *parse_match_branch();
	PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);

	/* expressions: the loop and the table */
	static ParseRule *get_rule(OVScriptTokenizer::Token::Type p_token_type);
	ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);

	/* expression forms: identifiers, literals and operators */
	ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
	IdentifierNode *parse_identifier();
	ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign);

	/* expression forms: collections, calls and access */
	ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);

	/* lambdas */
	ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);

	/* constants, signals and enums */
	ConstantNode *parse_constant(bool p_is_static);
	SignalNode *parse_signal(bool p_is_static);
	EnumNode *parse_enum(bool p_is_static);

	/* annotations: the table, parsing and validation */
	void register_annotations(); // Fills the table, in its order.
	bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments = Vector<Variant>(), bool p_is_vararg = false);
	AnnotationNode *parse_annotation(uint32_t p_valid_targets);
	bool validate_annotation_arguments(AnnotationNode *p_annotation);

	/* script, class and member annotations */
	bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool accept_warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool accept_warning_region_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	/* export annotations */
	template <PropertyHint t_hint, Variant::Type t_type>
	bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyUsageFlags t_usage>
	bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool accept_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

public:
	Error parse(const String &p_source_code, const String &p_script_path, bool p_parse_bodies = true);
	Error parse_binary_tokens(const Vector<uint8_t> &p_tokens, const String &p_script_path);

	ClassNode *get_root_class() const { return root_class; }
	const List<ParserError> &get_errors() const { return errors; }
	bool is_tool() const { return is_tool_script; }
	const HashMap<String, Ref<OVScriptParserRef>> &get_dependency_parsers() const { return dependency_parsers; }
	Ref<OVScriptParserRef> get_dependency_parser(const String &p_path);
	ClassNode *find_class(const String &p_qualified_name) const;
	bool has_class(const ClassNode *p_class) const;
	static Variant::Type get_builtin_type(const StringName &p_type);
	void get_annotation_list(List<MethodInfo> *r_annotations) const;
	static void cleanup();

	void report_error(const String &p_message, const Node *p_origin = nullptr);

	void clear();

	OVScriptParser();
	~OVScriptParser();
};
