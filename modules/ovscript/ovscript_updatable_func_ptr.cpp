// Function pointers into a script's compiled functions that follow reloads.

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "modules/ovscript/ovscript.h"

OVScript::UpdatableFuncPtr::UpdatableFuncPtr(OVScriptFunction *p_function) {
	if (p_function == nullptr) {
		return;
	}
	function.store(p_function, std::memory_order_release);
	script = p_function->owner_script;
	ERR_FAIL_NULL(script);
	MutexLock lock(script->updatable_pointers_mutex);
	link = script->updatable_pointers.push_back(this);
}

OVScript::UpdatableFuncPtr::~UpdatableFuncPtr() {
	ERR_FAIL_NULL(script);
	if (link != nullptr) {
		MutexLock lock(script->updatable_pointers_mutex);
		// The script may have detached this pointer while the lock was awaited.
		if (link != nullptr) {
			script->updatable_pointers.erase(link);
			link = nullptr;
		}
	}
}

void OVScript::replace_function_pointers(const HashMap<OVScriptFunction *, OVScriptFunction *> &p_replacements) {
	MutexLock lock(updatable_pointers_mutex);
	for (UpdatableFuncPtr *pointer : updatable_pointers) {
		OVScriptFunction *const *replacement = p_replacements.getptr(pointer->get());
		pointer->function.store(replacement ? *replacement : nullptr, std::memory_order_release);
	}
	for (KeyValue<StringName, Ref<OVScript>> &E : inner_classes) {
		if (E.value.is_valid()) {
			E.value->replace_function_pointers(p_replacements);
		}
	}
}

void OVScript::_clear_updatable_pointers() {
	MutexLock lock(updatable_pointers_mutex);
	for (UpdatableFuncPtr *pointer : updatable_pointers) {
		pointer->function.store(nullptr, std::memory_order_release);
	}
}

void OVScript::_orphan_updatable_pointers() {
	MutexLock lock(updatable_pointers_mutex);
	if (!updatable_pointers.is_empty() && is_print_verbose_enabled()) {
		print_line(vformat("OVScript: %d orphaned lambdas becoming invalid at destruction of script '%s'.", updatable_pointers.size(), qualified_name));
	}
	for (UpdatableFuncPtr *pointer : updatable_pointers) {
		pointer->function.store(nullptr, std::memory_order_release);
		pointer->link = nullptr;
	}
	updatable_pointers.clear();
}
