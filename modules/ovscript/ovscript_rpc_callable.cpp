// The Callable of a script method listed in the script's RPC configuration.

#include "modules/ovscript/ovscript_rpc_callable.h"

#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"
#include "scene/main/node.h"

bool OVScriptRPCCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	// Equal hashes alone could make different callables equal: compare what
	// the callable stands for.
	const OVScriptRPCCallable *a = static_cast<const OVScriptRPCCallable *>(p_a);
	const OVScriptRPCCallable *b = static_cast<const OVScriptRPCCallable *>(p_b);
	return a->h == b->h && a->object_id == b->object_id && a->method == b->method;
}

bool OVScriptRPCCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const OVScriptRPCCallable *a = static_cast<const OVScriptRPCCallable *>(p_a);
	const OVScriptRPCCallable *b = static_cast<const OVScriptRPCCallable *>(p_b);
	if (a->h != b->h) {
		return a->h < b->h;
	}
	if (a->object_id != b->object_id) {
		return uint64_t(a->object_id) < uint64_t(b->object_id);
	}
	return a->method < b->method;
}

uint32_t OVScriptRPCCallable::hash() const {
	return h;
}

String OVScriptRPCCallable::get_as_text() const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		return "null::" + String(method) + " (rpc)";
	}
	String class_name = object->get_class();
	Ref<Script> script = Object::cast_to<Script>(object->get_script().get_validated_object());
	if (script.is_valid()) {
		if (script->get_global_name() != StringName()) {
			class_name += "(" + String(script->get_global_name()) + ")";
		} else {
			const String path = script->get_path();
			if (path.begins_with("res://") && !path.contains("::")) {
				class_name += "(" + path.get_file() + ")";
			}
		}
	}
	return class_name + "::" + String(method) + " (rpc)";
}

CallableCustom::CompareEqualFunc OVScriptRPCCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc OVScriptRPCCallable::get_compare_less_func() const {
	return compare_less;
}

StringName OVScriptRPCCallable::get_method() const {
	return method;
}

ObjectID OVScriptRPCCallable::get_object() const {
	return object_id;
}

void OVScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return;
	}
	r_return_value = object->callp(method, p_arguments, p_argcount, r_call_error);
}

Error OVScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	Node *node = is_node ? Object::cast_to<Node>(ObjectDB::get_instance(object_id)) : nullptr;
	if (node == nullptr) {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	return node->rpcp(p_peer_id, method, p_arguments, p_argcount);
}

int OVScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	Object *object = ObjectDB::get_instance(object_id);
	if (object == nullptr) {
		r_is_valid = false;
		return 0;
	}
	return object->get_method_argument_count(method, &r_is_valid);
}

OVScriptRPCCallable::OVScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	object_id = p_object->get_instance_id();
	method = p_method;
	h = hash_murmur3_one_64(uint64_t(object_id), method.hash());
	Node *node = Object::cast_to<Node>(p_object);
	is_node = node != nullptr;
	ERR_FAIL_NULL_MSG(node, "RPC can only be defined on class that extends Node.");
}
