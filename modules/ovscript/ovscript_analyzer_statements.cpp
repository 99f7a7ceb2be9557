// The statement level of the analyzer: the dispatch of a node to its
// resolver, suites and the datatype they take from the statements that
// return, the control statements, and the declarations of variables,
// constants and parameters with the language's rules of type inference.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/error/error_macros.h"

typedef OVScriptParser::DataType DataType;

namespace {

struct AnalyzerStatementsDepth {
	int &depth;
	explicit AnalyzerStatementsDepth(int &r_depth) :
			depth(r_depth) { depth++; }
	~AnalyzerStatementsDepth() { depth--; }
};

DataType analyzer_statements_builtin(Variant::Type p_type, DataType::TypeSource p_source) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

DataType analyzer_statements_variant() {
	DataType type;
	type.kind = DataType::VARIANT;
	return type;
}

// The datatype of a statement that gives no value: null, declared, constant.
DataType analyzer_statements_nil() {
	DataType type = analyzer_statements_builtin(Variant::NIL, DataType::ANNOTATED_EXPLICIT);
	type.is_constant = true;
	return type;
}

} // namespace

void OVScriptAnalyzer::resolve_node(Node *p_node, bool p_is_root) {
	ERR_FAIL_NULL_MSG(p_node, "Trying to resolve type of a null node.");

	if (reduction_depth >= MAX_REDUCTION_DEPTH) {
		parser->report_error("Statement is too deeply nested.", p_node);
		return;
	}
	AnalyzerStatementsDepth depth(reduction_depth);

	switch (p_node->type) {
		case Node::NONE:
			break;
		case Node::ANNOTATION:
			resolve_annotation(static_cast<OVScriptParser::AnnotationNode *>(p_node));
			break;
		case Node::ASSERT:
			resolve_assert(static_cast<OVScriptParser::AssertNode *>(p_node));
			break;
		case Node::BREAK:
		case Node::BREAKPOINT:
		case Node::CONTINUE:
		case Node::PASS:
		case Node::ENUM:
		case Node::FUNCTION:
		case Node::SIGNAL:
			break;
		case Node::CLASS: {
			ClassNode *class_node = static_cast<ClassNode *>(p_node);
			if (resolve_class_inheritance(class_node, true) == OK) {
				resolve_class_interface(class_node, true);
				resolve_class_body(class_node, true);
			}
		} break;
		case Node::CONSTANT:
			resolve_constant(static_cast<OVScriptParser::ConstantNode *>(p_node), true);
			break;
		case Node::VARIABLE:
			resolve_variable(static_cast<OVScriptParser::VariableNode *>(p_node), true);
			break;
		case Node::PARAMETER:
			resolve_parameter(static_cast<OVScriptParser::ParameterNode *>(p_node));
			break;
		case Node::FOR:
			resolve_for(static_cast<OVScriptParser::ForNode *>(p_node));
			break;
		case Node::IF:
			resolve_if(static_cast<OVScriptParser::IfNode *>(p_node));
			break;
		case Node::MATCH:
			resolve_match(static_cast<OVScriptParser::MatchNode *>(p_node));
			break;
		case Node::MATCH_BRANCH:
			resolve_match_branch(static_cast<OVScriptParser::MatchBranchNode *>(p_node), nullptr);
			break;
		case Node::PATTERN:
			resolve_match_pattern(static_cast<OVScriptParser::PatternNode *>(p_node), nullptr);
			break;
		case Node::RETURN:
			resolve_return(static_cast<OVScriptParser::ReturnNode *>(p_node));
			break;
		case Node::SUITE:
			resolve_suite(static_cast<OVScriptParser::SuiteNode *>(p_node), true);
			break;
		case Node::TYPE:
			resolve_datatype(static_cast<OVScriptParser::TypeNode *>(p_node));
			break;
		case Node::WHILE:
			resolve_while(static_cast<OVScriptParser::WhileNode *>(p_node));
			break;
		default:
			if (p_node->is_expression()) {
				reduce_expression(static_cast<ExpressionNode *>(p_node), p_is_root);
			}
			break;
	}
}

void OVScriptAnalyzer::resolve_suite(OVScriptParser::SuiteNode *p_suite, bool p_is_root) {
	for (Node *statement : p_suite->statements) {
		if (statement == nullptr) {
			continue;
		}
		apply_node_annotations(statement, nullptr);
		resolve_node(statement, p_is_root);
		resolve_pending_lambda_bodies();
		merge_suite_type(p_suite, statement);
	}
}

void OVScriptAnalyzer::merge_suite_type(Node *p_suite, Node *p_statement) {
	switch (p_statement->type) {
		case Node::IF:
		case Node::FOR:
		case Node::MATCH:
		case Node::PATTERN:
		case Node::RETURN:
		case Node::WHILE:
			break;
		default:
			return;
	}

	const DataType suite_type = p_suite->get_datatype();
	const DataType statement_type = p_statement->get_datatype();
	if (suite_type.is_set() && suite_type != statement_type) {
		// Statements of different types: the suite's type is unknown.
		DataType unknown = analyzer_statements_variant();
		p_suite->set_datatype(unknown);
	} else {
		DataType merged = statement_type;
		merged.type_source = DataType::INFERRED;
		p_suite->set_datatype(merged);
	}
}

void OVScriptAnalyzer::resolve_assignable(OVScriptParser::AssignableNode *p_assignable, const char *p_kind) {
	DataType type = analyzer_statements_variant();
	const bool is_constant = p_assignable->type == Node::CONSTANT;
	const String name = p_assignable->identifier != nullptr ? String(p_assignable->identifier->name) : String();

	DataType specified_type;
	const bool has_specifier = p_assignable->datatype_specifier != nullptr;
	if (has_specifier) {
		specified_type = instance_type_from_meta_type(resolve_datatype(p_assignable->datatype_specifier));
		type = specified_type;
	}

	ExpressionNode *initializer = p_assignable->initializer;
	if (initializer != nullptr) {
		reduce_expression(initializer);

		if (has_specifier) {
			if (initializer->type == Node::ARRAY) {
				if (specified_type.has_container_element_type(0)) {
					type_array_literal(static_cast<OVScriptParser::ArrayNode *>(initializer), specified_type.get_container_element_type(0));
				}
			} else if (initializer->type == Node::DICTIONARY) {
				if (specified_type.has_container_element_types()) {
					type_dictionary_literal(static_cast<OVScriptParser::DictionaryNode *>(initializer), specified_type.get_container_element_type_or_variant(0), specified_type.get_container_element_type_or_variant(1));
				}
			}
		}

		if (is_constant && !initializer->is_constant) {
			bool success = false;
			const Variant value = constant_value_of(initializer, &success);
			if (success) {
				initializer->is_constant = true;
				initializer->reduced_value = value;
			} else {
				parser->report_error(vformat(R"(Assigned value for %s "%s" isn't a constant expression.)", p_kind, name), initializer);
			}
		}

		if (has_specifier && initializer->is_constant) {
			convert_constant_to_type(initializer, specified_type, "assign");
		}

		const DataType initializer_type = initializer->get_datatype();
		if (!p_assignable->infer_datatype) {
			if (!initializer_type.is_set()) {
				parser->report_error(vformat(R"(Could not resolve type for %s "%s".)", p_kind, name), initializer);
			}
		} else if (!initializer_type.is_set() || !initializer_type.is_hard_type()) {
			parser->report_error(vformat(R"(Cannot infer the type of "%s" %s because the value doesn't have a set type.)", name, p_kind), initializer);
		} else if (initializer_type.kind == DataType::BUILTIN && initializer_type.builtin_type == Variant::NIL && !is_constant) {
			parser->report_error(vformat(R"(Cannot infer the type of "%s" %s because the value is "null".)", name, p_kind), initializer);
		}

		if (!has_specifier) {
			type = initializer_type;
			const bool is_null = initializer_type.kind == DataType::BUILTIN && initializer_type.builtin_type == Variant::NIL;
			if (!initializer_type.is_set() || (initializer_type.is_hard_type() && is_null && !is_constant)) {
				type.kind = DataType::VARIANT;
			}
			type.type_source = (p_assignable->infer_datatype || is_constant) ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		} else if (!specified_type.is_variant()) {
			if (initializer_type.is_variant()) {
				p_assignable->use_conversion_assign = true;
			} else if (!initializer_type.is_hard_type()) {
				p_assignable->use_conversion_assign = true;
				if (!check_type_compatibility(specified_type, initializer_type, true, initializer)) {
					loosen_source_type(initializer);
				}
			} else if (!check_type_compatibility(specified_type, initializer_type, true, initializer)) {
				if (is_constant || !check_type_compatibility(initializer_type, specified_type, false, initializer)) {
					parser->report_error(vformat(R"(Cannot assign a value of type %s to %s "%s" with specified type %s.)", initializer_type.to_string(), p_kind, name, specified_type.to_string()), initializer);
				} else {
					p_assignable->use_conversion_assign = true;
				}
			}
		}
	}

	type.is_constant = is_constant;
	type.is_read_only = false;
	p_assignable->set_datatype(type);
}

void OVScriptAnalyzer::resolve_variable(OVScriptParser::VariableNode *p_variable, bool p_is_local) {
	(void)p_is_local;
	resolve_assignable(p_variable, "variable");
}

void OVScriptAnalyzer::resolve_constant(OVScriptParser::ConstantNode *p_constant, bool p_is_local) {
	(void)p_is_local;
	resolve_assignable(p_constant, "constant");
}

void OVScriptAnalyzer::resolve_parameter(OVScriptParser::ParameterNode *p_parameter) {
	resolve_assignable(p_parameter, "parameter");
}

void OVScriptAnalyzer::resolve_if(OVScriptParser::IfNode *p_if) {
	reduce_expression(p_if->condition);
	resolve_suite(p_if->true_block);
	p_if->set_datatype(p_if->true_block->get_datatype());
	if (p_if->false_block != nullptr) {
		resolve_suite(p_if->false_block);
	}
}

void OVScriptAnalyzer::resolve_for(OVScriptParser::ForNode *p_for) {
	DataType element_type; // Unresolved until the iterable tells.
	DataType iterated_type;
	ExpressionNode *iterable = p_for->list;

	if (iterable != nullptr) {
		resolve_node(iterable, false);
		iterated_type = iterable->get_datatype();

		bool is_range = false;
		if (iterable->type == Node::CALL) {
			OVScriptParser::CallNode *call = static_cast<OVScriptParser::CallNode *>(iterable);
			if (call->callee != nullptr && call->callee->type == Node::IDENTIFIER && static_cast<OVScriptParser::IdentifierNode *>(call->callee)->name == StringName("range")) {
				is_range = true;
				if (call->arguments.is_empty()) {
					parser->report_error(R"*(Invalid call for "range()" function. Expected at least 1 argument, none given.)*", call);
				} else if (call->arguments.size() > 3) {
					parser->report_error(vformat(R"*(Invalid call for "range()" function. Expected at most 3 arguments, %d given.)*", call->arguments.size()), call);
				}
				element_type = analyzer_statements_builtin(Variant::INT, DataType::ANNOTATED_INFERRED);
			}
		}

		if (!is_range) {
			if (iterated_type.is_variant()) {
				element_type = analyzer_statements_variant();
			} else if (iterated_type.has_container_element_types()) {
				element_type = iterated_type.get_container_element_type(0);
				element_type.type_source = iterated_type.type_source;
			} else if (iterated_type.is_packed_array_type()) {
				element_type = iterated_type.get_packed_array_element_type();
				element_type.type_source = iterated_type.type_source;
			} else {
				switch (iterated_type.builtin_type) {
					case Variant::INT:
					case Variant::FLOAT:
					case Variant::STRING:
						element_type = analyzer_statements_builtin(iterated_type.builtin_type, iterated_type.type_source);
						break;
					case Variant::VECTOR2:
					case Variant::VECTOR3:
						element_type = analyzer_statements_builtin(Variant::FLOAT, iterated_type.type_source);
						break;
					case Variant::VECTOR2I:
					case Variant::VECTOR3I:
						element_type = analyzer_statements_builtin(Variant::INT, iterated_type.type_source);
						break;
					case Variant::OBJECT: {
						DataType return_type;
						List<DataType> parameter_types;
						int default_count = 0;
						BitField<MethodFlags> method_flags;
						if (get_function_signature(iterable, false, iterated_type, StringName("_iter_get"), return_type, parameter_types, default_count, method_flags)) {
							element_type = return_type;
							element_type.type_source = iterated_type.type_source;
						} else if (!iterated_type.is_hard_type()) {
							element_type = analyzer_statements_variant();
						} else {
							parser->report_error(vformat(R"(Unable to iterate on object of type "%s".)", iterated_type.to_string()), iterable);
						}
					} break;
					default:
						if (iterated_type.builtin_type == Variant::DICTIONARY || iterated_type.builtin_type == Variant::ARRAY || !iterated_type.is_hard_type()) {
							element_type = analyzer_statements_variant();
						} else {
							parser->report_error(vformat(R"(Unable to iterate on value of type "%s".)", iterated_type.to_string()), iterable);
						}
						break;
				}
			}
		}
	}

	if (p_for->variable != nullptr) {
		if (p_for->datatype_specifier != nullptr) {
			const DataType specified_type = instance_type_from_meta_type(resolve_datatype(p_for->datatype_specifier));
			if (!specified_type.is_variant()) {
				if (element_type.is_variant() || !element_type.is_hard_type()) {
					p_for->use_conversion_assign = true;
				} else if (check_type_compatibility(specified_type, element_type, true, iterable)) {
					if (!check_type_compatibility(specified_type, element_type, false, iterable)) {
						p_for->use_conversion_assign = true;
					}
				} else if (check_type_compatibility(element_type, specified_type, false, iterable)) {
					p_for->use_conversion_assign = true;
				} else {
					parser->report_error(vformat(R"(Unable to iterate on value of type "%s" with variable of type "%s".)", iterated_type.to_string(), specified_type.to_string()), p_for->datatype_specifier);
				}

				if (iterable != nullptr && iterable->type == Node::DICTIONARY) {
					type_dictionary_literal(static_cast<OVScriptParser::DictionaryNode *>(iterable), specified_type, DataType::get_variant_type());
				} else if (iterable != nullptr && iterable->type == Node::ARRAY) {
					type_array_literal(static_cast<OVScriptParser::ArrayNode *>(iterable), specified_type);
				}
			}
			p_for->variable->set_datatype(specified_type);
		} else {
			p_for->variable->set_datatype(element_type);
		}
	}

	if (p_for->loop != nullptr) {
		resolve_suite(p_for->loop);
		p_for->set_datatype(p_for->loop->get_datatype());
	}
}

void OVScriptAnalyzer::resolve_while(OVScriptParser::WhileNode *p_while) {
	resolve_node(p_while->condition, false);
	resolve_suite(p_while->loop);
	p_while->set_datatype(p_while->loop->get_datatype());
}

void OVScriptAnalyzer::resolve_assert(OVScriptParser::AssertNode *p_assert) {
	reduce_expression(p_assert->condition);
	if (p_assert->message != nullptr) {
		reduce_expression(p_assert->message);
		const DataType message_type = p_assert->message->get_datatype();
		if (!message_type.has_no_type() && (message_type.kind != DataType::BUILTIN || message_type.builtin_type != Variant::STRING)) {
			parser->report_error("Expected string for assert error message.", p_assert->message);
		}
	}
	p_assert->set_datatype(p_assert->condition->get_datatype());
}

void OVScriptAnalyzer::resolve_match(OVScriptParser::MatchNode *p_match) {
	reduce_expression(p_match->test);
	for (OVScriptParser::MatchBranchNode *branch : p_match->branches) {
		resolve_match_branch(branch, p_match->test);
	}
}

void OVScriptAnalyzer::resolve_match_branch(OVScriptParser::MatchBranchNode *p_match_branch, ExpressionNode *p_match_test) {
	apply_node_annotations(p_match_branch, nullptr);
	for (OVScriptParser::PatternNode *pattern : p_match_branch->patterns) {
		resolve_match_pattern(pattern, p_match_test);
	}
	if (p_match_branch->guard_body != nullptr) {
		// The guard's value is used.
		resolve_suite(p_match_branch->guard_body, false);
	}
	if (p_match_branch->block != nullptr) {
		resolve_suite(p_match_branch->block);
	}
}

void OVScriptAnalyzer::resolve_match_pattern(OVScriptParser::PatternNode *p_match_pattern, ExpressionNode *p_match_test) {
	if (p_match_pattern == nullptr) {
		return;
	}

	DataType result;
	switch (p_match_pattern->pattern_type) {
		case OVScriptParser::PatternNode::PT_LITERAL:
			if (p_match_pattern->literal != nullptr) {
				reduce_literal(p_match_pattern->literal);
				result = p_match_pattern->literal->get_datatype();
			}
			break;
		case OVScriptParser::PatternNode::PT_EXPRESSION: {
			ExpressionNode *expression = p_match_pattern->expression;
			if (expression == nullptr) {
				break;
			}
			reduce_expression(expression);
			result = expression->get_datatype();
			if (!expression->is_constant) {
				// Names and attribute chains are read at run time. The walk stops
				// at the first node that is neither; an index subscript is
				// reported at itself.
				const Node *walk = expression;
				while (walk->type == Node::SUBSCRIPT && static_cast<const OVScriptParser::SubscriptNode *>(walk)->is_attribute && static_cast<const OVScriptParser::SubscriptNode *>(walk)->base != nullptr) {
					walk = static_cast<const OVScriptParser::SubscriptNode *>(walk)->base;
				}
				if (walk->type != Node::IDENTIFIER) {
					parser->report_error(R"(Expression in match pattern must be a constant expression, an identifier, or an attribute access ("A.B").)", walk);
				}
			}
		} break;
		case OVScriptParser::PatternNode::PT_BIND:
			result = p_match_test != nullptr ? p_match_test->get_datatype() : analyzer_statements_variant();
			p_match_pattern->bind->set_datatype(result);
			break;
		case OVScriptParser::PatternNode::PT_ARRAY:
			for (OVScriptParser::PatternNode *element : p_match_pattern->array) {
				resolve_match_pattern(element, nullptr);
				if (element != nullptr) {
					merge_suite_type(p_match_pattern, element);
				}
			}
			result = p_match_pattern->get_datatype();
			break;
		case OVScriptParser::PatternNode::PT_DICTIONARY:
			for (const OVScriptParser::PatternNode::Pair &pair : p_match_pattern->dictionary) {
				if (pair.key != nullptr) {
					reduce_expression(pair.key);
					if (!pair.key->is_constant) {
						parser->report_error("Expression in dictionary pattern key must be a constant.", pair.key);
					}
				}
				if (pair.value_pattern != nullptr) {
					resolve_match_pattern(pair.value_pattern, nullptr);
					merge_suite_type(p_match_pattern, pair.value_pattern);
				}
			}
			result = p_match_pattern->get_datatype();
			break;
		case OVScriptParser::PatternNode::PT_REST:
		case OVScriptParser::PatternNode::PT_WILDCARD:
			result = analyzer_statements_variant();
			break;
	}

	p_match_pattern->set_datatype(result);
}

void OVScriptAnalyzer::resolve_return(OVScriptParser::ReturnNode *p_return) {
	const bool has_function = parser->current_function != nullptr;
	const DataType expected_type = has_function ? parser->current_function->get_datatype() : DataType();
	DataType result;

	ExpressionNode *value = p_return->return_value;
	if (value != nullptr) {
		const bool is_void = has_function && expected_type.is_hard_type() && expected_type.kind == DataType::BUILTIN && expected_type.builtin_type == Variant::NIL;
		if (is_void && value->type == Node::CALL) {
			// A call of a function that returns nothing may stand here.
			reduce_call(static_cast<OVScriptParser::CallNode *>(value), false, true);
		} else {
			reduce_expression(value);
		}

		if (is_void) {
			p_return->void_return = true;
			if (value->type != Node::CALL) {
				parser->report_error("A void function cannot return a value.", p_return);
			}
			result = analyzer_statements_nil();
		} else {
			if (has_function) {
				if (value->type == Node::ARRAY && expected_type.has_container_element_type(0)) {
					type_array_literal(static_cast<OVScriptParser::ArrayNode *>(value), expected_type.get_container_element_type(0));
				} else if (value->type == Node::DICTIONARY && expected_type.has_container_element_types()) {
					type_dictionary_literal(static_cast<OVScriptParser::DictionaryNode *>(value), expected_type.get_container_element_type_or_variant(0), expected_type.get_container_element_type_or_variant(1));
				}
				if (expected_type.is_hard_type() && value->is_constant) {
					convert_constant_to_type(value, expected_type, "return");
				}
			}
			result = value->get_datatype();
		}
	} else {
		result = analyzer_statements_nil();
	}

	if (has_function && !expected_type.is_variant() && !result.is_variant() && result.is_hard_type()) {
		if (!check_type_compatibility(expected_type, result, true, p_return) && !check_type_compatibility(result, expected_type, false, p_return)) {
			parser->report_error(vformat(R"(Cannot return value of type "%s" because the function return type is "%s".)", result.to_string(), expected_type.to_string()), p_return);
		}
	}

	p_return->set_datatype(result);
}

void OVScriptAnalyzer::reduce_literal(OVScriptParser::LiteralNode *p_literal) {
	p_literal->reduced = true;
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	p_literal->set_datatype(datatype_from_value(p_literal->value, p_literal));
}
