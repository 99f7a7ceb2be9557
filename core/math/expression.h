#pragma once

// A small single-line expression language over engine values: arithmetic,
// comparison, logic and bit operators, literals, array and dictionary
// literals, constructors of the built-in types, global utility functions,
// member access, indexing and method calls, named inputs and an optional base
// object ("self"). `parse` turns the text into a tree of nodes; `execute`
// evaluates the tree any number of times with different inputs.

#include "core/object/ref_counted.h"
#include "core/templates/span.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	OVCLASS(Expression, RefCounted);

public:
	// Deepest nesting of brackets, argument lists and indexes that `parse`
	// accepts, and deepest tree that `execute` evaluates. The text may come
	// from files: past these limits the parse or the execution fails with an
	// error instead of exhausting the stack.
	static constexpr int MAX_PARSE_DEPTH = 256;
	static constexpr int MAX_EXECUTION_DEPTH = 1024;

	// The tree. Nodes are linked by plain pointers; the node list owns them.
	struct ENode;
	struct InputNode;
	struct ConstantNode;
	struct SelfNode;
	struct OperatorNode;
	struct IndexNode;
	struct NamedIndexNode;
	struct ArrayNode;
	struct DictionaryNode;
	struct ConstructorNode;
	struct BuiltinFuncNode;
	struct CallNode;
	struct OperandForm;
	// The tokenizer's tokens; named by the tokenizer's helper functions.
	struct Token;

private:
	struct ParseItem;
	struct ParseItems;

	String expression;
	int str_ofs = 0;
	String error_str;
	bool error_set = true;
	ENode *root = nullptr;
	ENode *nodes = nullptr;
	PackedStringArray input_names;
	bool execution_error = false;
	int parse_depth = 0;

	void _set_error(const String &p_err);
	void _get_token(Token &r_token);
	ENode *_parse_expression();
	ENode *_parse_operand(ParseItems &r_items);
	ENode *_parse_postfix(ENode *p_expr);
	ENode *_parse_array();
	ENode *_parse_dictionary();
	ENode *_parse_constructor(Variant::Type p_type);
	ENode *_parse_builtin_call(const String &p_name);
	ENode *_parse_identifier(const String &p_identifier);
	bool _parse_arguments(Vector<ENode *> &r_arguments);
	bool _reduce_operators(ParseItems &r_items, bool &r_parser_bug);
	template <typename T>
	T *_alloc_node();
	void _free_nodes();

	// What one execution passes down the tree. The inputs' storage is looked
	// up once; after any node that may run outside code (a call, a property
	// read, a constructor, `in`), which could change the inputs array, it is
	// looked up again at every read.
	struct ExecuteContext {
		const Array &inputs;
		Object *instance;
		String &error;
		bool const_calls_only;
		bool outside_code_ran = false;
		Span<Variant> input_values;

		ExecuteContext(const Array &p_inputs, Object *p_instance, String &r_error, bool p_const_calls_only) :
				inputs(p_inputs), instance(p_instance), error(r_error), const_calls_only(p_const_calls_only), input_values(p_inputs.span()) {}
		_FORCE_INLINE_ Span<Variant> get_inputs() const { return outside_code_ran ? inputs.span() : input_values; }
	};

	bool _execute(ExecuteContext &p_context, ENode *p_node, Variant &r_ret, int p_depth);
	bool _execute_call(ExecuteContext &p_context, ENode *p_node, Variant &r_ret, int p_depth);
	const Variant *_execute_operand(ExecuteContext &p_context, ENode *p_node, Variant &r_scratch, int p_depth);
	bool _execute_operator(ExecuteContext &p_context, const OperatorNode *p_node, Variant &r_ret, int p_depth);
	static bool _may_run_object_code(Variant::Operator p_op);
	static bool _runs_only_own_code(ENode *p_node, int p_depth = 0);
	static bool _takes_validated_form(Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b);
	static const OperandForm *_operand_form(const OperatorNode *p_op, Variant::Type p_a, Variant::Type p_b);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const;
	String get_error_text() const;

	Expression() {}
	~Expression();
};
