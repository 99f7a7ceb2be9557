#include "modules/ovscript/ovscript_compiler.h"

namespace {

OVScriptDataType statements_builtin_type(Variant::Type p_type) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::BUILTIN_TYPE;
	type.variant_type = p_type;
	return type;
}

// Counts one level of blocks or patterns being compiled.
struct StatementsDepthLevel {
	int &depth;
	explicit StatementsDepthLevel(int &p_depth) :
			depth(p_depth) { depth++; }
	~StatementsDepthLevel() { depth--; }
};

} // namespace

List<OVScriptCompiler::Address> OVScriptCompiler::add_block_locals(OVScriptCompiler::CompileContext &c, const OVScriptParser::SuiteNode *p_block) {
	List<Address> addresses;
	for (const SuiteNode::Local &local : p_block->locals) {
		if (local.type == SuiteNode::Local::PARAMETER || local.type == SuiteNode::Local::FOR_VARIABLE) {
			continue; // Declared by the function or the loop.
		}
		const OVScriptDataType type = runtime_type_from_datatype(local.get_datatype(), c.script, true);
		const uint32_t position = c.generator->add_local(local.name, type);
		const Address address(Address::LOCAL_VARIABLE, position, type);
		c.locals[local.name] = address;
		addresses.push_back(address);
	}
	return addresses;
}

void OVScriptCompiler::clear_block_locals(OVScriptCompiler::CompileContext &c, const List<OVScriptCompiler::Address> &p_locals) {
	for (const Address &local : p_locals) {
		if (local.type.can_contain_object()) {
			c.generator->clear_address(local);
		}
	}
}

Error OVScriptCompiler::compile_block(OVScriptCompiler::CompileContext &c, const OVScriptParser::SuiteNode *p_block, bool p_add_locals, bool p_clear_locals) {
	if (compile_depth >= MAX_COMPILE_DEPTH) {
		set_error("Too many levels of nested blocks.", p_block);
		return ERR_COMPILATION_FAILED;
	}
	StatementsDepthLevel level(compile_depth);

	OVScriptCodeGenerator *gen = c.generator;
	gen->clear_temporaries();
	c.start_block();

	List<Address> block_locals;
	if (p_add_locals) {
		block_locals = add_block_locals(c, p_block);
	}

	for (const Node *statement : p_block->statements) {
		gen->write_newline(statement->start_line);

		switch (statement->type) {
			case Node::PASS:
			case Node::ASSERT:
			case Node::BREAKPOINT:
				break; // This build emits no code for them.
			case Node::BREAK:
				gen->write_break();
				break;
			case Node::CONTINUE:
				gen->write_continue();
				break;
			case Node::CONSTANT: {
				const OVScriptParser::ConstantNode *constant = static_cast<const OVScriptParser::ConstantNode *>(statement);
				if (constant->initializer == nullptr || !constant->initializer->is_constant) {
					set_error("Local constant must have a constant value as initializer.", constant->initializer != nullptr ? static_cast<const Node *>(constant->initializer) : statement);
					return ERR_PARSE_ERROR;
				}
				const uint32_t index = gen->add_local_constant(constant->identifier->name, constant->initializer->reduced_value);
				c.locals[constant->identifier->name] = Address(Address::CONSTANT, index);
			} break;
			case Node::VARIABLE: {
				const OVScriptParser::VariableNode *variable = static_cast<const OVScriptParser::VariableNode *>(statement);
				const Address *found = c.locals.getptr(variable->identifier->name);
				if (found == nullptr) {
					set_error(vformat(R"(Compiler bug (please report): local variable "%s" was not declared.)", variable->identifier->name), statement);
					return ERR_BUG;
				}
				const Address local = *found;
				if (variable->initializer != nullptr) {
					Error err = OK;
					const Address src = compile_expression(c, err, variable->initializer);
					if (err != OK) {
						return err;
					}
					if (variable->use_conversion_assign) {
						gen->write_assign_with_conversion(local, src);
					} else {
						gen->write_assign(local, src);
					}
					if (src.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				} else if (local.type.kind == OVScriptDataType::BUILTIN_TYPE || gen->is_local_dirty(local) || p_block->is_in_loop) {
					// The slot may hold a value from before: start over.
					gen->clear_address(local);
				}
			} break;
			case Node::RETURN: {
				const OVScriptParser::ReturnNode *return_node = static_cast<const OVScriptParser::ReturnNode *>(statement);
				Address value;
				if (return_node->return_value != nullptr) {
					Error err = OK;
					value = compile_expression(c, err, return_node->return_value);
					if (err != OK) {
						return err;
					}
				}
				if (return_node->void_return) {
					// A void function returns null whatever the value was.
					gen->write_return(c.add_constant(Variant()));
				} else if (return_node->return_value != nullptr) {
					gen->write_return(value);
				} else {
					gen->write_return(Address(Address::NIL));
				}
				if (value.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			} break;
			case Node::IF: {
				const OVScriptParser::IfNode *if_node = static_cast<const OVScriptParser::IfNode *>(statement);
				Error err = OK;
				const Address condition = compile_expression(c, err, if_node->condition);
				if (err != OK) {
					return err;
				}
				gen->write_if(condition);
				if (condition.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
				err = compile_block(c, if_node->true_block, true, true);
				if (err != OK) {
					return err;
				}
				if (if_node->false_block != nullptr) {
					gen->write_else();
					err = compile_block(c, if_node->false_block, true, true);
					if (err != OK) {
						return err;
					}
				}
				gen->write_endif();
			} break;
			case Node::WHILE: {
				const OVScriptParser::WhileNode *while_node = static_cast<const OVScriptParser::WhileNode *>(statement);
				c.start_block();
				gen->start_while_condition();
				Error err = OK;
				const Address condition = compile_expression(c, err, while_node->condition);
				if (err != OK) {
					return err;
				}
				gen->write_while(condition);
				if (condition.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
				const List<Address> loop_locals = add_block_locals(c, while_node->loop);
				err = compile_block(c, while_node->loop, false, true);
				if (err != OK) {
					return err;
				}
				gen->write_endwhile();
				clear_block_locals(c, loop_locals);
				c.end_block();
			} break;
			case Node::FOR: {
				const OVScriptParser::ForNode *for_node = static_cast<const OVScriptParser::ForNode *>(statement);
				// The loop variable and the generator's hidden loop locals live in this scope.
				c.start_block();

				const StringName variable_name = for_node->variable->name;
				const OVScriptDataType iterator_type = runtime_type_from_datatype(for_node->variable->get_datatype(), c.script, true);
				const Address iterator(Address::LOCAL_VARIABLE, gen->add_local(variable_name, iterator_type), iterator_type);
				c.locals[variable_name] = iterator;

				// Only a call of the plain name "range" is a range loop.
				const OVScriptParser::CallNode *range_call = nullptr;
				if (for_node->list->type == Node::CALL) {
					const OVScriptParser::CallNode *call = static_cast<const OVScriptParser::CallNode *>(for_node->list);
					if (call->callee != nullptr && call->callee->type == Node::IDENTIFIER && static_cast<const OVScriptParser::IdentifierNode *>(call->callee)->name == StringName("range")) {
						range_call = call;
					}
				}
				const bool is_range = range_call != nullptr;

				gen->start_for(iterator_type, runtime_type_from_datatype(for_node->list->get_datatype(), c.script, true), is_range);

				Error err = OK;
				if (is_range) {
					// The bounds go straight to the loop: no Array is built.
					Vector<Address> arguments;
					for (const ExpressionNode *argument : range_call->arguments) {
						const Address address = compile_expression(c, err, argument);
						if (err != OK) {
							return err;
						}
						arguments.push_back(address);
					}
					switch (arguments.size()) {
						case 1: {
							const Address from = c.add_constant(int64_t(0));
							const Address step = c.add_constant(int64_t(1));
							gen->write_for_range_bounds(from, arguments[0], step);
						} break;
						case 2:
							gen->write_for_range_bounds(arguments[0], arguments[1], c.add_constant(int64_t(1)));
							break;
						case 3:
							gen->write_for_range_bounds(arguments[0], arguments[1], arguments[2]);
							break;
						default:
							set_error("Analyzer bug: Wrong \"range()\" argument count.", range_call);
							return ERR_BUG;
					}
					for (const Address &argument : arguments) {
						if (argument.mode == Address::TEMPORARY) {
							gen->pop_temporary();
						}
					}
				} else {
					const Address list = compile_expression(c, err, for_node->list);
					if (err != OK) {
						return err;
					}
					gen->write_for_container_assignment(list);
					if (list.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				}

				gen->write_for(iterator, for_node->use_conversion_assign, is_range);

				const List<Address> loop_locals = add_block_locals(c, for_node->loop);
				err = compile_block(c, for_node->loop, false, true);
				if (err != OK) {
					return err;
				}
				gen->write_endfor(is_range);
				clear_block_locals(c, loop_locals);
				c.end_block();
			} break;
			case Node::MATCH: {
				const OVScriptParser::MatchNode *match = static_cast<const OVScriptParser::MatchNode *>(statement);
				c.start_block();

				// The tested value and its type code are computed once, into two hidden locals.
				const OVScriptDataType value_type = runtime_type_from_datatype(match->test->get_datatype(), c.script, true);
				const StringName value_name = "@match_value";
				const Address value(Address::LOCAL_VARIABLE, gen->add_local(value_name, value_type), value_type);
				c.locals[value_name] = value;

				Error err = OK;
				const Address test = compile_expression(c, err, match->test);
				if (err != OK) {
					return err;
				}
				gen->write_assign(value, test);
				if (test.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}

				const OVScriptDataType int_type = statements_builtin_type(Variant::INT);
				const StringName type_name = "@match_type";
				const Address type(Address::LOCAL_VARIABLE, gen->add_local(type_name, int_type), int_type);
				c.locals[type_name] = type;
				Vector<Address> typeof_arguments;
				typeof_arguments.push_back(value);
				gen->write_call_utility(type, "typeof", typeof_arguments);

				for (int j = 0; j < match->branches.size(); j++) {
					const OVScriptParser::MatchBranchNode *branch = match->branches[j];
					if (j > 0) {
						gen->write_else(); // Each further branch is the else of the one before.
					}
					c.start_block(); // The branch's binds.
					const List<Address> branch_locals = add_block_locals(c, branch->block);
					gen->write_newline(branch->start_line);

					Address result = c.add_temporary();
					for (int k = 0; k < branch->patterns.size(); k++) {
						result = compile_match_pattern(c, err, branch->patterns[k], value, type, result, k == 0, false);
						if (err != OK) {
							return err;
						}
					}

					if (branch->guard_body != nullptr) {
						// Compiled as an expression, not as a block: the binds stay visible.
						if (branch->guard_body->statements.is_empty() || !branch->guard_body->statements[0]->is_expression()) {
							set_error("Compiler bug (please report): pattern guard without expression.", branch);
							return ERR_BUG;
						}
						gen->write_and_left_operand(result);
						const Address guard = compile_expression(c, err, static_cast<const ExpressionNode *>(branch->guard_body->statements[0]));
						if (err != OK) {
							return err;
						}
						gen->write_and_right_operand(guard);
						gen->write_end_and(result);
						if (guard.mode == Address::TEMPORARY) {
							gen->pop_temporary();
						}
					}

					gen->write_if(result);
					gen->pop_temporary(); // The result.

					err = compile_block(c, branch->block, false, true);
					if (err != OK) {
						return err;
					}
					clear_block_locals(c, branch_locals);
					c.end_block();
				}

				for (int j = 0; j < match->branches.size(); j++) {
					gen->write_endif();
				}
				c.end_block();
			} break;
			default: {
				if (!statement->is_expression()) {
					set_error("Compiler bug (please report): unexpected node in parse tree while parsing statement.", statement);
					return ERR_INVALID_DATA;
				}
				Error err = OK;
				const Address result = compile_expression(c, err, static_cast<const ExpressionNode *>(statement), true);
				if (err != OK) {
					return err;
				}
				if (result.mode == Address::TEMPORARY) {
					gen->pop_temporary();
				}
			} break;
		}

		gen->clear_temporaries();
	}

	if (p_add_locals && p_clear_locals) {
		clear_block_locals(c, block_locals);
	}
	c.end_block();
	return OK;
}

OVScriptCompiler::Address OVScriptCompiler::compile_match_pattern(OVScriptCompiler::CompileContext &c, Error &r_error, const OVScriptParser::PatternNode *p_pattern, const OVScriptCompiler::Address &p_value_addr, const OVScriptCompiler::Address &p_type_addr, const OVScriptCompiler::Address &p_previous_test, bool p_is_first, bool p_is_nested) {
	typedef OVScriptParser::PatternNode PatternNode;

	if (compile_depth >= MAX_COMPILE_DEPTH) {
		set_error("Too many levels of nested patterns.", p_pattern);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}
	StatementsDepthLevel level(compile_depth);

	OVScriptCodeGenerator *gen = c.generator;
	const OVScriptDataType bool_type = statements_builtin_type(Variant::BOOL);
	const OVScriptDataType int_type = statements_builtin_type(Variant::INT);

	if (p_pattern->pattern_type == PatternNode::PT_REST) {
		return p_previous_test; // No code of its own.
	}
	if (p_pattern->pattern_type < PatternNode::PT_LITERAL || p_pattern->pattern_type > PatternNode::PT_WILDCARD) {
		set_error("Compiler bug (please report): Reaching the end of pattern compilation without matching a pattern.", p_pattern);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	// Every kind folds its own test into the running previous test.
	if (p_is_nested) {
		gen->write_and_left_operand(p_previous_test);
	} else if (!p_is_first) {
		gen->write_or_left_operand(p_previous_test);
	}

	Address test;
	switch (p_pattern->pattern_type) {
		case PatternNode::PT_LITERAL: {
			const Variant::Type literal_type = p_pattern->literal->value.get_type();
			test = c.add_temporary(bool_type);
			gen->write_binary_operator(test, Variant::OP_EQUAL, p_type_addr, c.add_constant(int64_t(literal_type)));

			// A String literal also matches a StringName value, and the other way round.
			if (literal_type == Variant::STRING || literal_type == Variant::STRING_NAME) {
				const Variant::Type other_type = literal_type == Variant::STRING ? Variant::STRING_NAME : Variant::STRING;
				const Address other_test = c.add_temporary(bool_type);
				gen->write_binary_operator(other_test, Variant::OP_EQUAL, p_type_addr, c.add_constant(int64_t(other_type)));
				gen->write_binary_operator(test, Variant::OP_OR, test, other_test);
				gen->pop_temporary();
			}

			gen->write_and_left_operand(test);
			const Address literal = compile_expression(c, r_error, p_pattern->literal);
			if (r_error != OK) {
				return Address();
			}
			const Address equal = c.add_temporary(bool_type);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value_addr, literal);
			gen->write_and_right_operand(equal);
			gen->write_end_and(test);
			gen->pop_temporary(); // The comparison.
			if (literal.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
		} break;
		case PatternNode::PT_EXPRESSION: {
			const Address string_type = c.add_constant(int64_t(Variant::STRING));
			const Address string_name_type = c.add_constant(int64_t(Variant::STRING_NAME));
			test = c.add_temporary(bool_type);
			const Address equal = c.add_temporary(bool_type);
			const Address first_string = c.add_temporary(bool_type);
			const Address second_string = c.add_temporary(bool_type);
			const Address expression_type = c.add_temporary();

			const Address expression = compile_expression(c, r_error, p_pattern->expression);
			if (r_error != OK) {
				return Address();
			}
			Vector<Address> typeof_arguments;
			typeof_arguments.push_back(expression);
			gen->write_call_utility(expression_type, "typeof", typeof_arguments);

			// Same type, or one string type against the other.
			gen->write_binary_operator(test, Variant::OP_EQUAL, p_type_addr, expression_type);
			gen->write_binary_operator(first_string, Variant::OP_EQUAL, p_type_addr, string_type);
			gen->write_binary_operator(second_string, Variant::OP_EQUAL, expression_type, string_name_type);
			gen->write_binary_operator(first_string, Variant::OP_AND, first_string, second_string);
			gen->write_binary_operator(test, Variant::OP_OR, test, first_string);
			gen->write_binary_operator(first_string, Variant::OP_EQUAL, p_type_addr, string_name_type);
			gen->write_binary_operator(second_string, Variant::OP_EQUAL, expression_type, string_type);
			gen->write_binary_operator(first_string, Variant::OP_AND, first_string, second_string);
			gen->write_binary_operator(test, Variant::OP_OR, test, first_string);

			gen->pop_temporary();
			gen->pop_temporary();
			gen->pop_temporary();

			gen->write_and_left_operand(test);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value_addr, expression);
			gen->write_and_right_operand(equal);
			gen->write_end_and(test);
			if (expression.mode == Address::TEMPORARY) {
				gen->pop_temporary();
			}
			gen->pop_temporary();
		} break;
		case PatternNode::PT_BIND:
		case PatternNode::PT_WILDCARD: {
			if (p_pattern->pattern_type == PatternNode::PT_BIND) {
				const Address *bind = c.locals.getptr(p_pattern->bind->name);
				if (bind == nullptr) {
					set_error(vformat(R"(Compiler bug (please report): pattern bind "%s" was not declared.)", p_pattern->bind->name), p_pattern);
					r_error = ERR_BUG;
					return Address();
				}
				gen->write_assign(*bind, p_value_addr);
			}
			if (p_is_first && !p_is_nested) {
				gen->write_assign_true(p_previous_test);
				return p_previous_test;
			}
			test = c.add_constant(true);
		} break;
		case PatternNode::PT_ARRAY:
		case PatternNode::PT_DICTIONARY: {
			const bool is_array = p_pattern->pattern_type == PatternNode::PT_ARRAY;
			test = c.add_temporary(bool_type);
			gen->write_binary_operator(test, Variant::OP_EQUAL, p_type_addr, c.add_constant(int64_t(is_array ? Variant::ARRAY : Variant::DICTIONARY)));
			gen->write_and_left_operand(test);

			int pattern_length = is_array ? p_pattern->array.size() : p_pattern->dictionary.size();
			if (p_pattern->rest_used) {
				pattern_length--;
			}
			const Address length_constant = c.add_constant(int64_t(pattern_length));

			const Address length = c.add_temporary(int_type);
			Vector<Address> len_arguments;
			len_arguments.push_back(p_value_addr);
			gen->write_call_ovscript_utility(length, "len", len_arguments);

			const Address compatible = c.add_temporary(bool_type);
			gen->write_binary_operator(compatible, p_pattern->rest_used ? Variant::OP_GREATER_EQUAL : Variant::OP_EQUAL, length, length_constant);
			gen->write_and_right_operand(compatible);
			gen->write_end_and(test);
			gen->pop_temporary();
			gen->pop_temporary();

			// One element and one element-type temporary serve every element.
			const Address element = c.add_temporary();
			const Address element_type = c.add_temporary();
			Vector<Address> typeof_arguments;
			typeof_arguments.push_back(element);

			if (is_array) {
				for (int i = 0; i < p_pattern->array.size(); i++) {
					const PatternNode *sub_pattern = p_pattern->array[i];
					if (sub_pattern->pattern_type == PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(test);
					gen->write_get(element, c.add_constant(int64_t(i)), p_value_addr);
					gen->write_call_utility(element_type, "typeof", typeof_arguments);
					compile_match_pattern(c, r_error, sub_pattern, element, element_type, test, false, true);
					if (r_error != OK) {
						return Address();
					}
					gen->write_and_right_operand(test);
					gen->write_end_and(test);
				}
			} else {
				for (const PatternNode::Pair &pair : p_pattern->dictionary) {
					if (pair.value_pattern != nullptr && pair.value_pattern->pattern_type == PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(test);
					const Address key = compile_expression(c, r_error, pair.key);
					if (r_error != OK) {
						return Address();
					}
					Vector<Address> has_arguments;
					has_arguments.push_back(key);
					gen->write_call(test, p_value_addr, "has", has_arguments);
					if (pair.value_pattern != nullptr) {
						gen->write_and_left_operand(test);
						gen->write_get(element, key, p_value_addr);
						gen->write_call_utility(element_type, "typeof", typeof_arguments);
						compile_match_pattern(c, r_error, pair.value_pattern, element, element_type, test, false, true);
						if (r_error != OK) {
							return Address();
						}
						gen->write_and_right_operand(test);
						gen->write_end_and(test);
					}
					gen->write_and_right_operand(test);
					gen->write_end_and(test);
					if (key.mode == Address::TEMPORARY) {
						gen->pop_temporary();
					}
				}
			}

			gen->pop_temporary();
			gen->pop_temporary();
		} break;
		case PatternNode::PT_REST:
			break; // Handled above.
	}

	if (p_is_nested) {
		gen->write_and_right_operand(test);
		gen->write_end_and(p_previous_test);
	} else if (!p_is_first) {
		gen->write_or_right_operand(test);
		gen->write_end_or(p_previous_test);
	} else {
		gen->write_assign(p_previous_test, test);
	}
	if (test.mode == Address::TEMPORARY) {
		gen->pop_temporary();
	}
	return p_previous_test;
}
