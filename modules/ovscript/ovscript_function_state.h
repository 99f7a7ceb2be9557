#pragma once

// The value a script call returns when it suspends at an await: the saved
// frame, linked into the lists of its script and instance while pending, and
// resumed when the awaited signal fires.

#include "core/object/ref_counted.h"
#include "core/templates/self_list.h"
#include "modules/ovscript/ovscript_function.h"

class OVScriptFunctionState : public RefCounted {
	OVCLASS(OVScriptFunctionState, RefCounted);

protected:
	static void _bind_methods();

public:
	OVScriptFunction *function = nullptr; // Null once resumed.
	ResumeState state;
	Ref<OVScriptFunctionState> chain_head; // Null in the first state of a chain.
	SelfList<OVScriptFunctionState> script_link;
	SelfList<OVScriptFunctionState> instance_link;

	// Takes the links out of the owners' lists; the language mutex is held.
	void _unlink();

	Variant _signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	bool is_valid(bool p_extended_check = false) const;
	Variant resume(const Variant &p_arg = Variant());

	// Destroys the saved values of the frame.
	void release_stack();
	// Removes every signal connection that targets this state.
	void disconnect_all();
	// Empties an owner's list of pending states (a script's suspended_states
	// or an instance's pending_states): each state is disconnected and its
	// saved values released, so that no later signal resumes it.
	static void cancel_states(SelfList<OVScriptFunctionState>::List &p_list);

	OVScriptFunctionState();
	~OVScriptFunctionState();
};
