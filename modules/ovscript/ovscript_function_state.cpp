#include "modules/ovscript/ovscript_function_state.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_instance.h"

void OVScriptFunctionState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resume", "arg"), &OVScriptFunctionState::resume, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("is_valid", "extended_check"), &OVScriptFunctionState::is_valid, DEFVAL(false));
	ClassDB::bind_vararg_method("_signal_callback", &OVScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	ADD_SIGNAL(MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT)));
}

Variant OVScriptFunctionState::_signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	Variant value;
	if (p_argcount == 2) {
		value = *p_args[0];
	} else if (p_argcount > 2) {
		Array values;
		values.resize(p_argcount - 1);
		for (int i = 0; i < p_argcount - 1; i++) {
			values[i] = *p_args[i];
		}
		value = values;
	}
	Ref<OVScriptFunctionState> self = Ref<OVScriptFunctionState>(Object::cast_to<OVScriptFunctionState>(p_args[p_argcount - 1]->get_validated_object()));
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return self->resume(value);
}

bool OVScriptFunctionState::is_valid(bool p_extended_check) const {
	if (!function) {
		return false;
	}
	if (p_extended_check) {
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		MutexLock lock(language->mutex);
		if (!script_link.in_list() || (state.instance && !instance_link.in_list())) {
			return false;
		}
	}
	return true;
}

Variant OVScriptFunctionState::resume(const Variant &p_arg) {
	ERR_FAIL_NULL_V(function, Variant());
	{
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		MutexLock lock(language->mutex);
		if (!script_link.in_list() || (state.instance && !instance_link.in_list())) {
			return Variant();
		}
		_unlink();
	}
	// Keep this state alive while its call runs: the connection that held it
	// may be gone once the signal has fired.
	Ref<OVScriptFunctionState> keep(this);
	state.resume_value = p_arg;
	Callable::CallError err;
	Variant ret = function->call(nullptr, nullptr, 0, err, &state);

	// The call awaited again when it returned a new state of the same chain:
	// that state inherited this chain's completed signal. A state that the
	// function merely returned (another call of itself) does not carry it.
	bool completed = true;
	OVScriptFunctionState *next = Object::cast_to<OVScriptFunctionState>(ret.get_validated_object());
	if (next && next != this && next->function == function && next->state.completed_signal == state.completed_signal) {
		next->chain_head = chain_head.is_valid() ? chain_head : Ref<OVScriptFunctionState>(this);
		completed = false;
	}
	function = nullptr;
	state.resume_value = Variant();
	if (completed) {
		release_stack();
	}
	return ret;
}

void OVScriptFunctionState::_unlink() {
	if (script_link.in_list() && state.script) {
		state.script->suspended_states.remove(&script_link);
	}
	if (instance_link.in_list() && state.instance) {
		state.instance->pending_states.remove(&instance_link);
	}
}

void OVScriptFunctionState::release_stack() {
	if (state.stack_size == 0) {
		return;
	}
	Variant *values = reinterpret_cast<Variant *>(state.stack.ptrw());
	for (int i = OVScriptFunction::FIXED_SLOT_COUNT; i < state.stack_size; i++) {
		values[i].~Variant();
	}
	state.stack_size = 0;
}

void OVScriptFunctionState::disconnect_all() {
	List<Object::Connection> connections;
	get_signals_connected_to_this(&connections);
	for (const Object::Connection &connection : connections) {
		Signal signal = connection.signal;
		signal.disconnect(connection.callable);
	}
}

void OVScriptFunctionState::cancel_states(SelfList<OVScriptFunctionState>::List &p_list) {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	MutexLock lock(language->mutex);
	while (p_list.first()) {
		OVScriptFunctionState *state = p_list.first()->self();
		p_list.remove(p_list.first());
		const ObjectID id = state->get_instance_id();
		state->disconnect_all();
		OVScriptFunctionState *alive = Object::cast_to<OVScriptFunctionState>(ObjectDB::get_instance(id));
		if (alive) {
			alive->release_stack();
		}
	}
}

OVScriptFunctionState::OVScriptFunctionState() :
		script_link(this),
		instance_link(this) {
}

OVScriptFunctionState::~OVScriptFunctionState() {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->mutex);
		_unlink();
	} else {
		_unlink();
	}
	// Saved values still here belong to a call that never resumed: release
	// them so that the objects they hold do not leak. Values already handed
	// on to a later state were marked released by the virtual machine.
	release_stack();
}
