#include "modules/ovscript/ovscript_analyzer.h"

#include "core/error/error_macros.h"

// Expression dispatch and the reducers of operators, container literals,
// conditionals, type tests and casts. Reduction writes each expression's
// static type into its node and, where the value is known now, folds it:
// the node is marked constant and keeps the value the engine's own operators
// compute.

typedef OVScriptParser::DataType DataType;

// The type of an expression about which nothing is known.
static DataType expressions_plain_variant() {
	DataType datatype;
	datatype.kind = DataType::VARIANT;
	datatype.type_source = DataType::UNDETECTED;
	return datatype;
}

static DataType expressions_builtin(Variant::Type p_type, DataType::TypeSource p_source) {
	DataType datatype;
	datatype.kind = DataType::BUILTIN;
	datatype.builtin_type = p_type;
	datatype.type_source = p_source;
	return datatype;
}

void OVScriptAnalyzer::reduce_expression(OVScriptParser::ExpressionNode *p_expression, bool p_is_root) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	// Marked first, so that reaching the node again while it is being
	// reduced does not reduce it twice.
	p_expression->reduced = true;

	if (reduction_depth >= MAX_REDUCTION_DEPTH) {
		// Every operand at the limit lands here; one message per outermost
		// expression tells it.
		if (expression_nesting == 0 || !expression_too_deep_reported) {
			expression_too_deep_reported = expression_nesting > 0;
			parser->report_error("Expression is too deeply nested.", p_expression);
		}
		p_expression->set_datatype(make_error_type());
		return;
	}
	reduction_depth++;
	expression_nesting++;

	switch (p_expression->type) {
		case Node::ARRAY:
			reduce_array(static_cast<OVScriptParser::ArrayNode *>(p_expression));
			break;
		case Node::ASSIGNMENT:
			reduce_assignment(static_cast<OVScriptParser::AssignmentNode *>(p_expression));
			break;
		case Node::AWAIT:
			reduce_await(static_cast<OVScriptParser::AwaitNode *>(p_expression));
			break;
		case Node::BINARY_OPERATOR:
			reduce_binary_op(static_cast<OVScriptParser::BinaryOpNode *>(p_expression));
			break;
		case Node::CALL:
			reduce_call(static_cast<OVScriptParser::CallNode *>(p_expression), false, p_is_root);
			break;
		case Node::CAST:
			reduce_cast(static_cast<OVScriptParser::CastNode *>(p_expression));
			break;
		case Node::DICTIONARY:
			reduce_dictionary(static_cast<OVScriptParser::DictionaryNode *>(p_expression));
			break;
		case Node::GET_NODE:
			reduce_get_node(static_cast<OVScriptParser::GetNodeNode *>(p_expression));
			break;
		case Node::IDENTIFIER:
			reduce_identifier(static_cast<OVScriptParser::IdentifierNode *>(p_expression), false);
			break;
		case Node::LAMBDA:
			reduce_lambda(static_cast<OVScriptParser::LambdaNode *>(p_expression));
			break;
		case Node::LITERAL:
			reduce_literal(static_cast<OVScriptParser::LiteralNode *>(p_expression));
			break;
		case Node::PRELOAD:
			reduce_preload(static_cast<OVScriptParser::PreloadNode *>(p_expression));
			break;
		case Node::SELF:
			reduce_self(static_cast<OVScriptParser::SelfNode *>(p_expression));
			break;
		case Node::SUBSCRIPT:
			reduce_subscript(static_cast<OVScriptParser::SubscriptNode *>(p_expression), false);
			break;
		case Node::TERNARY_OPERATOR:
			reduce_ternary_op(static_cast<OVScriptParser::TernaryOpNode *>(p_expression), p_is_root);
			break;
		case Node::TYPE_TEST:
			reduce_type_test(static_cast<OVScriptParser::TypeTestNode *>(p_expression));
			break;
		case Node::UNARY_OPERATOR:
			reduce_unary_op(static_cast<OVScriptParser::UnaryOpNode *>(p_expression));
			break;
		default:
			// A statement or declaration node in an expression slot: the
			// parser built something it should not have. The node still ends
			// typed below, so later checks accept it quietly.
			_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", "Reaching unreachable case");
			break;
	}

	reduction_depth--;
	expression_nesting--;
	if (expression_nesting == 0) {
		expression_too_deep_reported = false;
	}

	// Every reduced expression has a set type, also when its reducer stopped
	// early after an error.
	if (p_expression->get_datatype().kind == DataType::UNRESOLVED) {
		p_expression->set_datatype(expressions_plain_variant());
	}
}

void OVScriptAnalyzer::reduce_array(OVScriptParser::ArrayNode *p_array) {
	for (OVScriptParser::ExpressionNode *element : p_array->elements) {
		reduce_expression(element);
	}

	// Element types come later, from the context that expects a typed array.
	DataType datatype = expressions_builtin(Variant::ARRAY, DataType::ANNOTATED_EXPLICIT);
	datatype.is_constant = true;
	p_array->set_datatype(datatype);
}

namespace {

// Dictionary keys: a String and a StringName of the same text are one key.
struct ExpressionsKeyHasher {
	static uint32_t hash(const Variant &p_key) {
		if (p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME) {
			return p_key.operator String().hash();
		}
		return p_key.hash();
	}
};

struct ExpressionsKeyComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		return StringLikeVariantComparator::compare(p_lhs, p_rhs);
	}
};

} // namespace

void OVScriptAnalyzer::reduce_dictionary(OVScriptParser::DictionaryNode *p_dictionary) {
	HashMap<Variant, OVScriptParser::ExpressionNode *, ExpressionsKeyHasher, ExpressionsKeyComparator> seen_keys;

	for (const OVScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		// Keys written as bare names are names, already constant.
		if (p_dictionary->style == OVScriptParser::DictionaryNode::COLON_DICT) {
			reduce_expression(pair.key);
		}
		reduce_expression(pair.value);

		if (pair.key == nullptr || !pair.key->is_constant) {
			continue;
		}
		const Variant &key = pair.key->reduced_value;
		OVScriptParser::ExpressionNode **earlier = seen_keys.getptr(key);
		if (earlier != nullptr) {
			const int line = *earlier != nullptr ? (*earlier)->start_line : pair.key->start_line;
			parser->report_error(vformat(R"(Key "%s" was already used in this dictionary (at line %d).)", key, line), pair.key);
		} else {
			seen_keys.insert(key, pair.value);
		}
	}

	DataType datatype = expressions_builtin(Variant::DICTIONARY, DataType::ANNOTATED_EXPLICIT);
	datatype.is_constant = true;
	p_dictionary->set_datatype(datatype);
}

void OVScriptAnalyzer::reduce_binary_op(OVScriptParser::BinaryOpNode *p_binary_op) {
	reduce_expression(p_binary_op->left_operand);
	reduce_expression(p_binary_op->right_operand);

	OVScriptParser::ExpressionNode *left = p_binary_op->left_operand;
	OVScriptParser::ExpressionNode *right = p_binary_op->right_operand;
	const DataType left_type = left != nullptr ? left->get_datatype() : DataType();
	const DataType right_type = right != nullptr ? right->get_datatype() : DataType();
	if (!left_type.is_set() || !right_type.is_set()) {
		return; // The dispatch makes the result a plain Variant.
	}

	const Variant::Operator op = p_binary_op->variant_op;
	if (op < 0 || op >= Variant::OP_MAX) {
		// Left unresolved: the dispatch makes it a plain Variant rather than a
		// constant of a made-up value.
		ERR_PRINT("Parser bug: unknown binary operation.");
		return;
	}
	const String op_name = Variant::get_operator_name(op);

	if (left->is_constant && right->is_constant) {
		p_binary_op->is_constant = true;
		bool valid = false;
		Variant::evaluate(op, left->reduced_value, right->reduced_value, p_binary_op->reduced_value, valid);
		if (!valid) {
			if (p_binary_op->reduced_value.get_type() == Variant::STRING) {
				parser->report_error(vformat("%s in operator %s.", p_binary_op->reduced_value, op_name), p_binary_op);
			} else {
				parser->report_error(vformat("Invalid operands to operator %s, %s and %s.", op_name,
											 Variant::get_type_name(left->reduced_value.get_type()),
											 Variant::get_type_name(right->reduced_value.get_type())),
						p_binary_op);
			}
		}
		p_binary_op->set_datatype(datatype_from_value(p_binary_op->reduced_value, p_binary_op));
		return;
	}

	DataType result;
	if ((op == Variant::OP_EQUAL || op == Variant::OP_NOT_EQUAL) &&
			((left_type.kind == DataType::BUILTIN && left_type.builtin_type == Variant::NIL) ||
					(right_type.kind == DataType::BUILTIN && right_type.builtin_type == Variant::NIL))) {
		// Anything may be compared with null.
		result = expressions_builtin(Variant::BOOL, DataType::ANNOTATED_EXPLICIT);
	} else if (op == Variant::OP_MODULE && left_type.builtin_type == Variant::STRING) {
		// String formatting takes any value on the right.
		result = expressions_builtin(Variant::STRING, left_type.type_source);
	} else if (left_type.is_variant() || right_type.is_variant()) {
		result = expressions_plain_variant();
	} else {
		bool valid = false;
		result = operator_result_type(op, left_type, right_type, valid);
		if (!valid) {
			parser->report_error(vformat(R"(Invalid operands "%s" and "%s" for "%s" operator.)", left_type.to_string(), right_type.to_string(), op_name), p_binary_op);
		}
	}
	p_binary_op->set_datatype(result);
}

void OVScriptAnalyzer::reduce_unary_op(OVScriptParser::UnaryOpNode *p_unary_op) {
	OVScriptParser::ExpressionNode *operand = p_unary_op->operand;
	reduce_expression(operand);
	if (operand == nullptr) {
		p_unary_op->set_datatype(expressions_plain_variant());
		return;
	}

	const DataType operand_type = operand->get_datatype();
	DataType result;
	if (operand->is_constant) {
		// A failed evaluation is not reported here; the type check below
		// reports the operand type that has no such operator.
		p_unary_op->is_constant = true;
		bool valid = false;
		Variant::evaluate(p_unary_op->variant_op, operand->reduced_value, Variant(), p_unary_op->reduced_value, valid);
		result = datatype_from_value(p_unary_op->reduced_value, p_unary_op);
	}

	if (operand_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else {
		DataType no_operand;
		no_operand.kind = DataType::UNRESOLVED;
		no_operand.builtin_type = Variant::NIL;
		no_operand.type_source = DataType::ANNOTATED_INFERRED;
		bool valid = false;
		result = operator_result_type(p_unary_op->variant_op, operand_type, no_operand, valid);
		if (!valid) {
			parser->report_error(vformat(R"(Invalid operand of type "%s" for unary operator "%s".)", operand_type.to_string(), Variant::get_operator_name(p_unary_op->variant_op)), p_unary_op);
		}
	}
	p_unary_op->set_datatype(result);
}

void OVScriptAnalyzer::reduce_ternary_op(OVScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root) {
	reduce_expression(p_ternary_op->condition);
	reduce_expression(p_ternary_op->true_expr, p_is_root);
	reduce_expression(p_ternary_op->false_expr, p_is_root);

	OVScriptParser::ExpressionNode *condition = p_ternary_op->condition;
	OVScriptParser::ExpressionNode *true_expr = p_ternary_op->true_expr;
	OVScriptParser::ExpressionNode *false_expr = p_ternary_op->false_expr;

	if (condition != nullptr && condition->is_constant && true_expr != nullptr && true_expr->is_constant &&
			false_expr != nullptr && false_expr->is_constant) {
		p_ternary_op->is_constant = true;
		p_ternary_op->reduced_value = condition->reduced_value.booleanize() ? true_expr->reduced_value : false_expr->reduced_value;
	}

	const DataType true_type = true_expr != nullptr ? true_expr->get_datatype() : expressions_plain_variant();
	const DataType false_type = false_expr != nullptr ? false_expr->get_datatype() : expressions_plain_variant();

	DataType result;
	if (true_type.is_variant() || false_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else {
		result = true_type;
		if (!check_type_compatibility(true_type, false_type)) {
			result = false_type;
			if (!check_type_compatibility(false_type, true_type)) {
				result.kind = DataType::VARIANT;
			}
		}
	}
	result.type_source = true_type.is_hard_type() && false_type.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
	p_ternary_op->set_datatype(result);
}

void OVScriptAnalyzer::reduce_type_test(OVScriptParser::TypeTestNode *p_type_test) {
	// Every early return leaves a bool.
	p_type_test->set_datatype(expressions_builtin(Variant::BOOL, DataType::ANNOTATED_EXPLICIT));

	OVScriptParser::ExpressionNode *operand = p_type_test->operand;
	if (operand == nullptr || p_type_test->test_type == nullptr) {
		return;
	}
	reduce_expression(operand);
	const DataType operand_type = operand->get_datatype();
	const DataType test_type = instance_type_from_meta_type(resolve_datatype(p_type_test->test_type));
	p_type_test->test_datatype = test_type;
	if (!operand_type.is_set() || !test_type.is_set()) {
		return;
	}

	if (operand->is_constant) {
		p_type_test->is_constant = true;
		p_type_test->reduced_value = false;
		if (!check_type_compatibility(test_type, operand_type)) {
			parser->report_error(vformat(R"(Expression is of type "%s" so it can't be of type "%s".)", operand_type.to_string(), test_type.to_string()), operand);
		} else if (check_type_compatibility(test_type, datatype_from_value(operand->reduced_value, operand))) {
			// A null object is of no object type.
			const bool object_test = test_type.builtin_type == Variant::OBJECT || test_type.kind == DataType::NATIVE ||
					test_type.kind == DataType::SCRIPT || test_type.kind == DataType::CLASS;
			p_type_test->reduced_value = !object_test || !operand->reduced_value.is_null();
		}
		return;
	}

	if (check_type_compatibility(test_type, operand_type) || check_type_compatibility(operand_type, test_type)) {
		return;
	}
	if (operand_type.is_hard_type()) {
		parser->report_error(vformat(R"(Expression is of type "%s" so it can't be of type "%s".)", operand_type.to_string(), test_type.to_string()), operand);
	} else {
		// A guessed type may be wrong; the declaration behind it stops guessing.
		loosen_source_type(operand);
	}
}

void OVScriptAnalyzer::reduce_cast(OVScriptParser::CastNode *p_cast) {
	OVScriptParser::ExpressionNode *operand = p_cast->operand;
	reduce_expression(operand);

	if (p_cast->cast_type == nullptr) {
		return;
	}
	const DataType cast_type = instance_type_from_meta_type(resolve_datatype(p_cast->cast_type));
	if (!cast_type.is_set()) {
		return; // The dispatch makes it a plain Variant.
	}
	p_cast->set_datatype(cast_type);
	if (operand == nullptr) {
		return;
	}

	if (operand->is_constant) {
		convert_constant_to_type(operand, cast_type, "cast", true);
		if (cast_type.is_variant() || operand->get_datatype() == cast_type) {
			p_cast->is_constant = true;
			p_cast->reduced_value = operand->reduced_value;
		}
	}

	if (operand->type == Node::ARRAY && cast_type.has_container_element_type(0)) {
		type_array_literal(static_cast<OVScriptParser::ArrayNode *>(operand), cast_type.get_container_element_type(0));
	} else if (operand->type == Node::DICTIONARY && cast_type.has_container_element_types()) {
		type_dictionary_literal(static_cast<OVScriptParser::DictionaryNode *>(operand),
				cast_type.get_container_element_type_or_variant(0), cast_type.get_container_element_type_or_variant(1));
	}

	if (cast_type.is_variant()) {
		return;
	}
	const DataType operand_type = operand->get_datatype();
	if (operand_type.is_variant() || !operand_type.is_hard_type()) {
		return; // Checked when it runs.
	}

	bool valid = false;
	if (operand_type.builtin_type == Variant::INT && cast_type.kind == DataType::ENUM) {
		valid = true;
	} else if (operand_type.kind == DataType::ENUM && cast_type.builtin_type == Variant::INT) {
		valid = true;
	} else if (operand_type.kind == DataType::BUILTIN && cast_type.kind == DataType::BUILTIN) {
		valid = Variant::can_convert(operand_type.builtin_type, cast_type.builtin_type);
	} else if (operand_type.kind != DataType::BUILTIN && cast_type.kind != DataType::BUILTIN) {
		valid = check_type_compatibility(cast_type, operand_type) || check_type_compatibility(operand_type, cast_type);
	}
	if (!valid) {
		parser->report_error(vformat(R"(Invalid cast. Cannot convert from "%s" to "%s".)", operand_type.to_string(), cast_type.to_string()), p_cast->cast_type);
	}
}

void OVScriptAnalyzer::mark_lambdas_as_using_self() {
	for (OVScriptParser::LambdaNode *lambda = current_lambda; lambda != nullptr; lambda = lambda->parent_lambda) {
		lambda->use_self = true;
	}
}
