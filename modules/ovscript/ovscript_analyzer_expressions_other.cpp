#include "modules/ovscript/ovscript_analyzer.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"

// Reduction of assignments, await, self, the "$"/"%" node-path shorthand,
// lambdas and preloads.

typedef OVScriptParser::DataType DataType;

static DataType expressions_other_plain_variant() {
	DataType datatype;
	datatype.kind = DataType::VARIANT;
	datatype.type_source = DataType::UNDETECTED;
	return datatype;
}

static const char *const EXPRESSIONS_CONSTANT_ASSIGN = "Cannot assign a new value to a constant.";
static const char *const EXPRESSIONS_READ_ONLY_ASSIGN = "Cannot assign a new value to a read-only property.";

void OVScriptAnalyzer::reduce_assignment(OVScriptParser::AssignmentNode *p_assignment) {
	OVScriptParser::ExpressionNode *value = p_assignment->assigned_value;
	OVScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	reduce_expression(value);
	reduce_expression(assignee);
	if (value == nullptr || assignee == nullptr) {
		return;
	}

	const DataType assignee_type = assignee->get_datatype();
	if (assignee_type.is_constant) {
		parser->report_error(EXPRESSIONS_CONSTANT_ASSIGN, assignee);
		return;
	}

	if (assignee->type == Node::SUBSCRIPT) {
		OVScriptParser::SubscriptNode *subscript = static_cast<OVScriptParser::SubscriptNode *>(assignee);
		if (subscript->base != nullptr && subscript->base->is_constant) {
			// A static variable reached through its class is the only thing
			// a member of a constant may be assigned.
			const DataType base_type = subscript->base->get_datatype();
			if (base_type.kind != DataType::SCRIPT && base_type.kind != DataType::CLASS) {
				parser->report_error(EXPRESSIONS_CONSTANT_ASSIGN, assignee);
				return;
			}
		} else {
			if (assignee_type.is_read_only) {
				parser->report_error(EXPRESSIONS_READ_ONLY_ASSIGN, assignee);
				return;
			}
			// A part of a read-only value (a component of a read-only vector)
			// is read-only too; the contents of a shared value are not.
			OVScriptParser::SubscriptNode *current = subscript;
			while (current != nullptr && current->base != nullptr) {
				const DataType base_type = current->base->get_datatype();
				if (!base_type.is_hard_type() || !base_type.is_read_only) {
					break;
				}
				if (base_type.kind == DataType::BUILTIN && !Variant::is_type_shared(base_type.builtin_type)) {
					parser->report_error(EXPRESSIONS_READ_ONLY_ASSIGN, assignee);
					return;
				}
				current = current->base->type == Node::SUBSCRIPT ? static_cast<OVScriptParser::SubscriptNode *>(current->base) : nullptr;
			}
		}
	} else if (assignee_type.is_read_only) {
		parser->report_error(EXPRESSIONS_READ_ONLY_ASSIGN, assignee);
		return;
	}

	const bool assignee_is_hard = assignee_type.is_hard_type();

	// A container literal takes the element types of the typed slot it fills.
	if (assignee_is_hard) {
		if (value->type == Node::ARRAY && assignee_type.has_container_element_type(0)) {
			type_array_literal(static_cast<OVScriptParser::ArrayNode *>(value), assignee_type.get_container_element_type(0));
		} else if (value->type == Node::DICTIONARY && assignee_type.has_container_element_types()) {
			type_dictionary_literal(static_cast<OVScriptParser::DictionaryNode *>(value),
					assignee_type.get_container_element_type_or_variant(0), assignee_type.get_container_element_type_or_variant(1));
		}
	}

	const bool is_compound = p_assignment->operation != OVScriptParser::AssignmentNode::OP_NONE;
	if (!is_compound && value->is_constant && assignee_is_hard) {
		convert_constant_to_type(value, assignee_type, "assign", false);
	}

	const DataType value_type = value->get_datatype();
	bool compatible = true;
	DataType op_type = value_type;
	bool loosen_assignee = false;
	bool loosen_value = false;

	if (is_compound && !op_type.is_variant()) {
		op_type = operator_result_type(p_assignment->variant_op, assignee_type, value_type, compatible);
		if (assignee_type.is_variant()) {
			p_assignment->set_datatype(op_type);
			return;
		}
		if (!compatible) {
			parser->report_error(vformat(R"(Invalid operands "%s" and "%s" for assignment operator.)", assignee_type.to_string(), value_type.to_string()), p_assignment);
		} else if (op_type.type_source == DataType::UNDETECTED) {
			loosen_assignee = !assignee_is_hard;
			loosen_value = !value_type.is_hard_type();
		}
		p_assignment->set_datatype(op_type);
	} else {
		p_assignment->set_datatype(op_type);
		if (assignee_type.is_variant()) {
			return;
		}
	}

	if (assignee_is_hard && !value_type.is_hard_type()) {
		// The value's type is only guessed: convert when it runs.
		p_assignment->use_conversion_assign = true;
		if (!value_type.is_variant() && !loosen_value) {
			loosen_value = !check_type_compatibility(assignee_type, op_type, true, value);
		}
	} else if (compatible) {
		if (op_type.is_variant()) {
			if (assignee_is_hard) {
				p_assignment->use_conversion_assign = true;
			} else {
				loosen_assignee = true;
			}
		} else if (!check_type_compatibility(assignee_type, op_type, assignee_is_hard, value)) {
			if (!assignee_is_hard) {
				loosen_assignee = true;
			} else if (check_type_compatibility(op_type, assignee_type, false, value)) {
				// A down-cast: checked when it runs.
				p_assignment->use_conversion_assign = true;
			} else {
				parser->report_error(vformat(R"(Value of type "%s" cannot be assigned to a variable of type "%s".)", op_type.to_string(), assignee_type.to_string()), value);
			}
		}
	}

	if (loosen_assignee) {
		loosen_source_type(assignee);
	}
	if (loosen_value) {
		loosen_source_type(value);
	}
}

void OVScriptAnalyzer::reduce_await(OVScriptParser::AwaitNode *p_await) {
	OVScriptParser::ExpressionNode *awaited = p_await->to_await;
	if (awaited == nullptr) {
		p_await->set_datatype(expressions_other_plain_variant());
		return;
	}

	if (awaited->type == Node::CALL) {
		// Awaited, a coroutine call and a call without a value are accepted.
		if (!awaited->reduced) {
			awaited->reduced = true;
			reduce_call(static_cast<OVScriptParser::CallNode *>(awaited), true, false);
			if (awaited->get_datatype().kind == DataType::UNRESOLVED) {
				awaited->set_datatype(expressions_other_plain_variant());
			}
		}
	} else {
		reduce_expression(awaited);
	}

	DataType datatype = awaited->get_datatype();
	if (datatype.is_hard_type() && datatype.kind == DataType::BUILTIN && datatype.builtin_type == Variant::SIGNAL) {
		// The signal's arguments are unknown here.
		datatype.kind = DataType::VARIANT;
		datatype.type_source = DataType::UNDETECTED;
	} else if (awaited->is_constant) {
		p_await->is_constant = true;
		p_await->reduced_value = awaited->reduced_value;
	}
	datatype.is_coroutine = false;
	p_await->set_datatype(datatype);
}

void OVScriptAnalyzer::reduce_self(OVScriptParser::SelfNode *p_self) {
	p_self->is_constant = false;
	if (parser->current_class == nullptr) {
		return; // The dispatch makes it a plain Variant.
	}
	p_self->set_datatype(instance_type_from_meta_type(parser->current_class->get_datatype()));
	mark_lambdas_as_using_self();
}

void OVScriptAnalyzer::reduce_get_node(OVScriptParser::GetNodeNode *p_get_node) {
	const int64_t sign = p_get_node->use_dollar ? '$' : '%';
	static const StringName node_class("Node", true);

	const ClassNode *current_class = parser->current_class;
	const StringName native_base = current_class != nullptr ? current_class->base_type.native_type : StringName();
	if (!ClassDB::is_parent_class(native_base, node_class)) {
		parser->report_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%c") on a class that isn't a node.)*", sign), p_get_node);
		p_get_node->set_datatype(expressions_other_plain_variant());
		return;
	}
	if (static_context) {
		parser->report_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%c") in a static function.)*", sign), p_get_node);
		p_get_node->set_datatype(expressions_other_plain_variant());
		return;
	}

	mark_lambdas_as_using_self();
	DataType datatype;
	datatype.kind = DataType::NATIVE;
	datatype.native_type = node_class;
	datatype.builtin_type = Variant::OBJECT;
	datatype.type_source = DataType::ANNOTATED_EXPLICIT;
	p_get_node->set_datatype(datatype);
}

void OVScriptAnalyzer::reduce_lambda(OVScriptParser::LambdaNode *p_lambda) {
	DataType datatype;
	datatype.kind = DataType::BUILTIN;
	datatype.builtin_type = Variant::CALLABLE;
	datatype.type_source = DataType::ANNOTATED_INFERRED;
	p_lambda->set_datatype(datatype);

	if (p_lambda->function == nullptr) {
		return;
	}

	OVScriptParser::LambdaNode *previous_lambda = current_lambda;
	current_lambda = p_lambda;
	resolve_function_signature(p_lambda->function, p_lambda, true);
	current_lambda = previous_lambda;

	// The body is resolved after the enclosing body, so that identifiers in
	// it see every local of the enclosing function and record captures.
	lambdas_awaiting_body.push_back(p_lambda);
}

void OVScriptAnalyzer::reduce_preload(OVScriptParser::PreloadNode *p_preload) {
	OVScriptParser::ExpressionNode *path = p_preload->path;
	if (path == nullptr) {
		return;
	}
	reduce_expression(path);

	static const char *const non_constant_message = "Preloaded path must be a constant string.";
	if (!path->is_constant) {
		parser->report_error(non_constant_message, path);
		return;
	}

	if (path->reduced_value.get_type() != Variant::STRING) {
		parser->report_error(non_constant_message, path);
	} else {
		String absolute_path = path->reduced_value;
		if (absolute_path.is_relative_path()) {
			absolute_path = parser->script_path.get_base_dir().path_join(absolute_path);
		}
		absolute_path = absolute_path.simplify_path();
		p_preload->resolved_path = absolute_path;

		if (!ResourceLoader::exists(absolute_path)) {
			Ref<FileAccess> files = FileAccess::create(FileAccess::ACCESS_RESOURCES);
			if (files.is_valid() && files->file_exists(absolute_path)) {
				parser->report_error(vformat(R"(Preload file "%s" has no resource loaders (unrecognized file extension).)", absolute_path), path);
			} else {
				parser->report_error(vformat(R"(Preload file "%s" does not exist.)", absolute_path), path);
			}
		} else {
			const String resource_type = ResourceLoader::get_resource_type(absolute_path);
			if (resource_type == "OVScript") {
				// Taken from the script cache uncompiled: the script may be
				// this one's own dependant.
				Error error = OK;
				Ref<OVScript> script = shallow_script_for_path(absolute_path, error);
				p_preload->resource = script;
				if (error != OK) {
					parser->report_error(vformat(R"(Could not preload resource script "%s".)", absolute_path), path);
				}
			} else {
				Error error = OK;
				p_preload->resource = ResourceLoader::load(absolute_path, resource_type, ResourceFormatLoader::CACHE_MODE_REUSE, &error);
				if (error == ERR_BUSY) {
					// Being loaded further out right now: share that load's object.
					p_preload->resource = ResourceLoader::ensure_resource_ref_override_for_outer_load(absolute_path, resource_type);
				}
				if (p_preload->resource.is_null()) {
					parser->report_error(vformat(R"(Could not preload resource file "%s".)", absolute_path), path);
				}
			}
		}
	}

	p_preload->is_constant = true;
	p_preload->reduced_value = p_preload->resource.is_valid() ? Variant(p_preload->resource.ptr()) : Variant();
	const DataType datatype = datatype_from_value(p_preload->reduced_value, p_preload);
	p_preload->set_datatype(datatype);
	if (datatype.class_type != nullptr) {
		// Caches the parser of a preloaded script class of another file
		// before the class is used.
		find_external_class_parser(datatype.class_type, nullptr, "Trying to resolve preload", p_preload);
	}
}
