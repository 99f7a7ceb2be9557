#include "modules/ovscript/ovscript.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "modules/ovscript/ovscript_instance.h"

// Errors of instantiation are reported under the script class's source name.
#define OVSCRIPT_FILE "modules/ovscript/ovscript"

void OVScript::_bind_methods() {
	ClassDB::bind_vararg_method("new", &OVScript::_new, MethodInfo("new"));
}

static OVScript *_ovscript_chain_root(OVScript *p_script) {
	OVScript *root = p_script;
	while (root->base.is_valid()) {
		root = root->base.ptr();
	}
	return root;
}

ScriptInstance *OVScript::instance_create(Object *p_this) {
	if (!valid) {
		_err_print_error("instance_create", OVSCRIPT_FILE, __LINE__, "Condition \"!valid\" is true. Returning: nullptr", "Script is invalid!");
		return nullptr;
	}
	ERR_FAIL_NULL_V(p_this, nullptr);
	const OVScript *root = _ovscript_chain_root(this);
	if (root->native.is_valid()) {
		const StringName native_name = root->native->get_name();
		const StringName object_class = p_this->get_class_name();
		if (object_class != native_name && !ClassDB::is_parent_class(object_class, native_name)) {
			if (EngineDebugger::is_active() && OVScriptLanguage::get_singleton()) {
				OVScriptLanguage::get_singleton()->enter_debug_parse_break(get_debug_path(), 1, "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type: '" + String(object_class) + "'");
			}
			_err_print_error_strings("instance_create", OVSCRIPT_FILE, __LINE__, "Method/function failed. Returning: nullptr", "Script inherits from native type '" + String(native_name) + "', so it can't be assigned to an object of type '" + String(object_class) + "'.");
			return nullptr;
		}
	}
	Callable::CallError error;
	return _create_instance(nullptr, 0, p_this, error);
}

OVScriptInstance *OVScript::_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error) {
	ERR_FAIL_NULL_V(p_owner, nullptr);
	OVScriptInstance *instance = memnew(OVScriptInstance);
	instance->member_values.resize(member_indices.size());
	instance->script = Ref<OVScript>(this);
	instance->owner = p_owner;
	instance->owner_object_id = p_owner->get_instance_id();
	p_owner->set_script_instance(instance);
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	{
		MutexLock lock(language->mutex);
		instance_owners.insert(p_owner);
	}

	// Undoes the attachment: the owner frees the instance.
	auto fail = [&](const StringName &p_method, const Variant **p_call_args, int p_call_argcount) -> OVScriptInstance * {
		const String text = Variant::get_call_error_text(p_owner, p_method, p_call_args, p_call_argcount, r_error);
		Ref<OVScript> self(this); // Keeps the script alive while the instance lets go of it.
		instance->script = Ref<OVScript>();
		p_owner->set_script_instance(nullptr);
		{
			MutexLock lock(language->mutex);
			instance_owners.erase(p_owner);
		}
		_err_print_error_strings("_create_instance", OVSCRIPT_FILE, __LINE__, "Method/function failed. Returning: nullptr", "Error constructing a OVScriptInstance: " + text);
		return nullptr;
	};

	_super_implicit_constructor(this, instance, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		static const StringName implicit_new_name("@implicit_new");
		return fail(implicit_new_name, nullptr, 0);
	}
	if (p_argcount < 0) {
		return instance;
	}
	OVScriptFunction *init = find_init_function(this);
	if (init) {
		init->call(instance, p_args, p_argcount, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return fail(language->hook_names._init, p_args, p_argcount);
		}
	}
	return instance;
}

void OVScript::_super_implicit_constructor(OVScript *p_script, OVScriptInstance *p_instance, Callable::CallError &r_error) {
	if (p_script->base.is_valid()) {
		_super_implicit_constructor(p_script->base.ptr(), p_instance, r_error);
		if (r_error.error != Callable::CallError::CALL_OK) {
			return;
		}
	}
	if (!p_script->implicit_initializer) {
		_err_print_error("_super_implicit_constructor", OVSCRIPT_FILE, __LINE__, "Parameter \"p_script->implicit_initializer\" is null.");
		return;
	}
	if (p_script->valid) {
		p_script->implicit_initializer->call(p_instance, nullptr, 0, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	}
}

OVScriptFunction *OVScript::find_init_function(OVScript *p_script) {
	for (OVScript *script = p_script; script; script = script->base.ptr()) {
		if (script->valid && script->init_function) {
			return script->init_function;
		}
	}
	return nullptr;
}

void OVScript::run_implicit_ready(OVScriptInstance *p_instance, OVScript *p_script) {
	if (p_script->base.is_valid()) {
		run_implicit_ready(p_instance, p_script->base.ptr());
	}
	if (p_script->valid && p_script->implicit_ready) {
		Callable::CallError error;
		p_script->implicit_ready->call(p_instance, nullptr, 0, error);
	}
}

Variant OVScript::_new(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!valid) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const OVScript *root = _ovscript_chain_root(this);
	if (root->native.is_null()) {
		_err_print_error("_new", OVSCRIPT_FILE, __LINE__, "Condition \"_baseptr->native.is_null()\" is true. Returning: Variant()");
		return Variant();
	}
	Object *owner = ClassDB::instantiate(root->native->get_name());
	if (!owner) {
		_err_print_error("_new", OVSCRIPT_FILE, __LINE__, "Parameter \"owner\" is null.", "Can't inherit from a virtual class.");
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(owner);
	if (counted) {
		Ref<RefCounted> hold(counted); // The first reference.
		if (!_create_instance(p_args, p_argcount, owner, r_error)) {
			return Variant(); // Dropping the hold frees the object.
		}
		return Variant(hold.ptr());
	}
	if (!_create_instance(p_args, p_argcount, owner, r_error)) {
		memdelete(owner);
		return Variant();
	}
	return Variant(owner);
}
