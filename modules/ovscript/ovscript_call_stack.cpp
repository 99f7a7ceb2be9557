#include "modules/ovscript/ovscript.h"

#include "core/error/error_macros.h"
#include "core/templates/rb_map.h"

thread_local CallFrame *OVScriptLanguage::_call_stack_top = nullptr;
thread_local uint32_t OVScriptLanguage::_call_stack_size = 0;
thread_local String OVScriptLanguage::_debug_error_text;

void OVScriptLanguage::_push_call_frame(CallFrame *p_frame, OVScriptInstance *p_instance, OVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
	if (_call_stack_size >= max_call_stack) {
		// The call runs untracked.
		_debug_error_text = "Stack overflow (stack size: " + String::num_uint64(max_call_stack) + "). Check for infinite recursion in your script.";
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

void OVScriptLanguage::_pop_call_frame(CallFrame *p_frame) {
	p_frame->pushed = false;
	if (_call_stack_size == 0) {
		_err_print_error("exit_function", "modules/ovscript/ovscript_call_stack", __LINE__, "Stack underflow! (Engine Bug)");
		return;
	}
	_call_stack_size--;
	_call_stack_top = _call_stack_top->prev;
}

CallFrame *OVScriptLanguage::_get_stack_level(uint32_t p_level) const {
	if (p_level >= _call_stack_size) {
		_err_print_index_error("_get_stack_level", "modules/ovscript/ovscript_call_stack", __LINE__, p_level, _call_stack_size, "p_level", "_call_stack_size");
		return nullptr;
	}
	CallFrame *frame = _call_stack_top;
	for (uint32_t i = 0; i < p_level; i++) {
		frame = frame->prev;
	}
	return frame;
}

Vector<ScriptLanguage::StackInfo> OVScriptLanguage::debug_get_current_stack_info() {
	Vector<StackInfo> stack;
	stack.resize(_call_stack_size);
	int i = 0;
	for (CallFrame *frame = _call_stack_top; frame && i < stack.size(); frame = frame->prev, i++) {
		StackInfo &info = stack.write[i];
		info.line = frame->line ? *frame->line : 0;
		if (frame->function) {
			info.func = frame->function->get_name();
			info.file = frame->function->owner_script ? frame->function->owner_script->get_source_path() : String(frame->function->get_source_path());
		}
	}
	return stack;
}

void OVScriptFunction::debug_get_stack_member_state(int p_line, List<Pair<StringName, int>> *r_stackvars) const {
	struct ScopeEntry {
		int order = 0;
		Vector<int> positions; // Innermost last.
	};
	HashMap<StringName, ScopeEntry> entries;
	int order = 0;
	for (const LocalScopeRecord &record : local_scopes) {
		if (record.line >= p_line) {
			break;
		}
		ScopeEntry *entry = entries.getptr(record.identifier);
		if (record.added) {
			if (!entry) {
				entry = &entries[record.identifier];
				entry->order = order++;
			}
			entry->positions.push_back(record.position);
			continue;
		}
		if (!entry) {
			_err_print_error("debug_get_stack_member_state", "modules/ovscript/ovscript_call_stack", __LINE__, "Condition \"!sdmap.has(sd.identifier)\" is true. Continuing.");
			continue;
		}
		entry->positions.resize(entry->positions.size() - 1);
		if (entry->positions.is_empty()) {
			entries.erase(record.identifier);
		}
	}
	// Orders are unique, so a map keyed by order sorts the entries.
	RBMap<int, Pair<StringName, int>> sorted;
	for (const KeyValue<StringName, ScopeEntry> &E : entries) {
		sorted.insert(E.value.order, Pair<StringName, int>(E.key, E.value.positions[E.value.positions.size() - 1]));
	}
	for (const KeyValue<int, Pair<StringName, int>> &E : sorted) {
		r_stackvars->push_back(E.value);
	}
}
