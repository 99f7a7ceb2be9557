// The handlers of the script, class and member annotations.

#include "modules/ovscript/ovscript_parser.h"

#include "core/object/class_db.h"

bool OVScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	is_tool_script = true;
	return true;
}

bool OVScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, R"("@icon" annotation can only be applied to classes.)");
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	const String path = p_annotation->resolved_arguments[0];
	class_node->icon_path = path;
	if (path.is_empty() || path.is_absolute_path()) {
		class_node->simplified_icon_path = path.simplify_path();
	} else {
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	}
	return true;
}

bool OVScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (class_node->annotated_static_unload) {
		report_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->annotated_static_unload = true;
	return true;
}

bool OVScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	if (p_target->type == Node::FUNCTION) {
		FunctionNode *function = static_cast<FunctionNode *>(p_target);
		if (function->is_static) {
			report_error(R"("@abstract" annotation cannot be applied to static functions.)", p_annotation);
			return false;
		}
		if (function->is_abstract) {
			report_error(R"("@abstract" annotation can only be used once per function.)", p_annotation);
			return false;
		}
		function->is_abstract = true;
		return true;
	}
	if (p_target->type == Node::CLASS) {
		ClassNode *class_node = static_cast<ClassNode *>(p_target);
		if (class_node->is_abstract) {
			report_error(R"("@abstract" annotation can only be used once per class.)", p_annotation);
			return false;
		}
		class_node->is_abstract = true;
		return true;
	}
	ERR_FAIL_V_MSG(false, R"("@abstract" annotation can only be applied to classes and functions.)");
}

bool OVScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");

	// The class the analyzer is resolving when it applies the annotation.
	if (current_class != nullptr) {
		static const StringName node_class = "Node";
		if (!ClassDB::is_parent_class(current_class->get_datatype().native_type, node_class)) {
			report_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
			return false;
		}
	}

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		report_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
		return false;
	}
	if (variable->onready) {
		report_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	if (current_class != nullptr) {
		current_class->onready_used = true;
	}
	return true;
}

bool OVScriptParser::accept_warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	return true; // Warnings are not reported, so there is nothing to ignore.
}

bool OVScriptParser::accept_warning_region_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	return true;
}

bool OVScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::FUNCTION, false, vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));

	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	if (function->rpc_config.get_type() != Variant::NIL) {
		report_error(R"(RPC annotations can only be used once per function.)", p_annotation);
		return false;
	}

	// The values of the remote-call permission and transfer-mode enumerations.
	enum {
		RPC_MODE_ANY_PEER = 1,
		RPC_MODE_AUTHORITY = 2,
		TRANSFER_MODE_UNRELIABLE = 0,
		TRANSFER_MODE_UNRELIABLE_ORDERED = 1,
		TRANSFER_MODE_RELIABLE = 2,
	};

	Dictionary rpc_config;
	rpc_config["rpc_mode"] = RPC_MODE_AUTHORITY;
	if (!p_annotation->resolved_arguments.is_empty()) {
		int locality = 0;
		int permission = 0;
		int transfer = 0;
		for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
			if (i == 3) {
				rpc_config["channel"] = p_annotation->resolved_arguments[i].operator int();
				continue;
			}
			const String word = p_annotation->resolved_arguments[i];
			if (word == "call_local") {
				rpc_config["call_local"] = true;
				locality++;
			} else if (word == "call_remote") {
				rpc_config["call_local"] = false;
				locality++;
			} else if (word == "any_peer") {
				rpc_config["rpc_mode"] = RPC_MODE_ANY_PEER;
				permission++;
			} else if (word == "authority") {
				rpc_config["rpc_mode"] = RPC_MODE_AUTHORITY;
				permission++;
			} else if (word == "reliable") {
				rpc_config["transfer_mode"] = TRANSFER_MODE_RELIABLE;
				transfer++;
			} else if (word == "unreliable") {
				rpc_config["transfer_mode"] = TRANSFER_MODE_UNRELIABLE;
				transfer++;
			} else if (word == "unreliable_ordered") {
				rpc_config["transfer_mode"] = TRANSFER_MODE_UNRELIABLE_ORDERED;
				transfer++;
			} else {
				report_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
			}
		}
		if (locality >= 2) {
			report_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
		} else if (permission >= 2) {
			report_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
		} else if (transfer >= 2) {
			report_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
		}
	}
	function->rpc_config = rpc_config;
	return true;
}
