#include "modules/ovscript/ovscript.h"

thread_local CallFrame *OVScriptLanguage::_call_stack_top = nullptr;
thread_local uint32_t OVScriptLanguage::_call_stack_size = 0;
thread_local String OVScriptLanguage::_debug_error_text;

void OVScriptLanguage::enter_function(CallFrame *p_frame, OVScriptInstance *p_instance, OVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
	p_frame->pushed = false;
	if (!track_call_stacks) {
		return;
	}
	if (_call_stack_size >= max_call_stack) {
		_debug_error_text = vformat("Stack overflow (stack size: %s). Check for infinite recursion in your script.", String::num_uint64(max_call_stack));
		return;
	}
	p_frame->prev = _call_stack_top;
	p_frame->stack = p_stack;
	p_frame->instance = p_instance;
	p_frame->function = p_function;
	p_frame->ip = p_ip;
	p_frame->line = p_line;
	p_frame->pushed = true;
	_call_stack_top = p_frame;
	_call_stack_size++;
}

void OVScriptLanguage::exit_function(CallFrame *p_frame) {
	if (!track_call_stacks || !p_frame->pushed) {
		return;
	}
	p_frame->pushed = false;
	if (_call_stack_size == 0) {
		_err_print_error("exit_function", __FILE__, __LINE__, "Stack underflow! (Engine Bug)");
		return;
	}
	_call_stack_size--;
	_call_stack_top = _call_stack_top->prev;
}

CallFrame *OVScriptLanguage::_get_stack_level(uint32_t p_level) {
	if (p_level >= _call_stack_size) {
		_err_print_index_error("_get_stack_level", __FILE__, __LINE__, p_level, _call_stack_size, "p_level", "_call_stack_size");
		return nullptr;
	}
	CallFrame *frame = _call_stack_top;
	for (uint32_t i = 0; i < p_level; i++) {
		frame = frame->prev;
	}
	return frame;
}

Vector<ScriptLanguage::StackInfo> OVScriptLanguage::debug_get_current_stack_info() {
	Vector<StackInfo> info;
	info.resize(_call_stack_size);
	int i = 0;
	for (CallFrame *frame = _call_stack_top; frame && i < info.size(); frame = frame->prev, i++) {
		StackInfo &entry = info.write[i];
		entry.line = frame->line ? *frame->line : 0;
		if (frame->function) {
			entry.func = String(frame->function->get_name());
			entry.file = frame->function->owner_script ? frame->function->owner_script->get_source_path() : String(frame->function->get_source_path());
		}
	}
	return info;
}
