#pragma once

// The node and token types of Expression, shared by its tokenizer, parser and
// evaluator sources. Only those sources include this header.

#include "core/math/expression.h"
#include "core/templates/local_vector.h"

#include <atomic>

/* The tree */

struct Expression::ENode {
	enum Type {
		TYPE_INPUT,
		TYPE_CONSTANT,
		TYPE_SELF,
		TYPE_OPERATOR,
		TYPE_INDEX,
		TYPE_NAMED_INDEX,
		TYPE_ARRAY,
		TYPE_DICTIONARY,
		TYPE_CONSTRUCTOR,
		TYPE_BUILTIN_FUNC,
		TYPE_CALL,
	};

	ENode *next = nullptr;
	Type type = TYPE_INPUT;
	// Whether evaluating the node runs only the expression's own code (see
	// _runs_only_own_code): set for every node once the parse succeeds, so
	// that executions only read the tree.
	int8_t own_code_only = -1;

	virtual ~ENode() {}
};

struct Expression::InputNode : public ENode {
	int index = 0;
	InputNode() { type = TYPE_INPUT; }
};

struct Expression::ConstantNode : public ENode {
	Variant value;
	ConstantNode() { type = TYPE_CONSTANT; }
};

struct Expression::SelfNode : public ENode {
	SelfNode() { type = TYPE_SELF; }
};

// How the operator runs on one pair of operand types: the validated form
// and its result type, or none (the checked call). Never changed once
// made, and kept until the node is freed, so that threads executing the
// same tree may read one while another thread switches `last_form`.
struct Expression::OperandForm {
	Variant::Type a = Variant::NIL;
	Variant::Type b = Variant::NIL;
	Variant::Type result = Variant::NIL;
	Variant::ValidatedOperatorEvaluator evaluate = nullptr;
	const OperandForm *next_made = nullptr;
};

struct Expression::OperatorNode : public ENode {
	Variant::Operator op = Variant::OP_ADD;
	ENode *nodes[2] = { nullptr, nullptr }; // The second is null for a unary operator.

	// The form of the pair seen last, and every form made, newest first.
	mutable std::atomic<const OperandForm *> last_form{ nullptr };
	mutable std::atomic<const OperandForm *> made_forms{ nullptr };

	OperatorNode() { type = TYPE_OPERATOR; }
	~OperatorNode() {
		const OperandForm *form = made_forms.load(std::memory_order_acquire);
		while (form) {
			const OperandForm *next = form->next_made;
			memdelete(const_cast<OperandForm *>(form));
			form = next;
		}
	}
};

struct Expression::IndexNode : public ENode {
	ENode *base = nullptr;
	ENode *index = nullptr;
	IndexNode() { type = TYPE_INDEX; }
};

struct Expression::NamedIndexNode : public ENode {
	ENode *base = nullptr;
	StringName name;
	NamedIndexNode() { type = TYPE_NAMED_INDEX; }
};

struct Expression::ArrayNode : public ENode {
	Vector<ENode *> array;
	ArrayNode() { type = TYPE_ARRAY; }
};

struct Expression::DictionaryNode : public ENode {
	Vector<ENode *> dict; // Key, value, key, value, ...
	DictionaryNode() { type = TYPE_DICTIONARY; }
};

struct Expression::ConstructorNode : public ENode {
	Variant::Type data_type = Variant::NIL;
	Vector<ENode *> arguments;
	ConstructorNode() { type = TYPE_CONSTRUCTOR; }
};

struct Expression::BuiltinFuncNode : public ENode {
	StringName func;
	Vector<ENode *> arguments;
	// Whether the function may run when only const calls are allowed.
	bool constant = false;
	BuiltinFuncNode() { type = TYPE_BUILTIN_FUNC; }
};

struct Expression::CallNode : public ENode {
	ENode *base = nullptr;
	StringName method;
	Vector<ENode *> arguments;
	CallNode() { type = TYPE_CALL; }
};

/* Tokens */

struct Expression::Token {
	enum Type {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		// The operator tokens, in the order of the parser's token_operators table.
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
	};

	Type type = TK_EOF;
	Variant value;
};

// The flat list of operands and operators of one expression level, reduced
// by precedence once the level is read.
struct Expression::ParseItem {
	ENode *node = nullptr;
	Variant::Operator op = Variant::OP_ADD;
	bool is_op = false;
};

struct Expression::ParseItems {
	LocalVector<ParseItem> items;

	void push_operand(ENode *p_node) {
		ParseItem item;
		item.node = p_node;
		items.push_back(item);
	}
	void push_operator(Variant::Operator p_op) {
		ParseItem item;
		item.op = p_op;
		item.is_op = true;
		items.push_back(item);
	}
};
