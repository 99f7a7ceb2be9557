#include "modules/ovscript/ovscript_instance.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript_function_state.h"
#include "modules/ovscript/ovscript_rpc_callable.h"

#include <algorithm>

// Messages of the instance are reported under the script class's source name.
#define OVSCRIPT_FILE "modules/ovscript/ovscript"

namespace {

// Tests a value against a member's declared type without implicit
// conversion; on failure builds the converted value. False when the value
// neither fits nor converts.
bool _ovscript_typed_value(const OVScriptDataType &p_type, const Variant &p_value, Variant &r_converted, bool &r_is_converted) {
	r_is_converted = false;
	if (p_type.accepts(p_value, false)) {
		return true;
	}
	const Variant *argument = &p_value;
	Callable::CallError error;
	Variant::construct(p_type.variant_type, r_converted, &argument, 1, error);
	if (error.error != Callable::CallError::CALL_OK || !p_type.accepts(r_converted, false)) {
		return false;
	}
	r_is_converted = true;
	return true;
}

// Calls a function of a script's own table directly; false when the call fails.
bool _ovscript_call_hook(OVScriptFunction *p_function, OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret) {
	Callable::CallError error;
	r_ret = p_function->call(p_instance, p_args, p_argcount, error);
	return error.error == Callable::CallError::CALL_OK;
}

} // namespace

bool OVScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	const OVScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member) {
		Variant converted;
		bool is_converted = false;
		if (!_ovscript_typed_value(member->data_type, p_value, converted, is_converted)) {
			return false;
		}
		const Variant &value = is_converted ? converted : p_value;
		if (script->valid && member->setter != StringName()) {
			const Variant *argument = &value;
			Callable::CallError error;
			callp(member->setter, &argument, 1, error);
			return error.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(member->index, member_values.size(), false);
		member_values.write[member->index] = value;
		return true;
	}

	for (OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		const OVScript::MemberInfo *static_member = current->static_indices.getptr(p_name);
		if (static_member) {
			Variant converted;
			bool is_converted = false;
			if (!_ovscript_typed_value(static_member->data_type, p_value, converted, is_converted)) {
				return false;
			}
			const Variant &value = is_converted ? converted : p_value;
			if (current->valid && static_member->setter != StringName()) {
				const Variant *argument = &value;
				Callable::CallError error;
				callp(static_member->setter, &argument, 1, error);
				return error.error == Callable::CallError::CALL_OK;
			}
			ERR_FAIL_INDEX_V(static_member->index, current->static_values.size(), false);
			current->static_values.write[static_member->index] = value;
			return true;
		}
		if (current->valid) {
			OVScriptFunction *const *hook = current->functions.getptr(language->hook_names._set);
			if (hook) {
				const Variant name = p_name;
				const Variant *arguments[2] = { &name, &p_value };
				Variant result;
				if (_ovscript_call_hook(*hook, this, arguments, 2, result) && result.get_type() == Variant::BOOL && bool(result)) {
					return true;
				}
			}
		}
	}
	return false;
}

bool OVScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	OVScriptInstance *self = const_cast<OVScriptInstance *>(this);
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	const OVScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (member) {
		if (script->valid && member->getter != StringName()) {
			Callable::CallError error;
			const Variant result = self->callp(member->getter, nullptr, 0, error);
			r_ret = error.error == Callable::CallError::CALL_OK ? result : Variant();
			return true;
		}
		ERR_FAIL_INDEX_V(member->index, member_values.size(), false);
		r_ret = member_values[member->index];
		return true;
	}

	for (OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		const Variant *constant = current->constants.getptr(p_name);
		if (constant) {
			r_ret = *constant;
			return true;
		}
		const OVScript::MemberInfo *static_member = current->static_indices.getptr(p_name);
		if (static_member) {
			if (current->valid && static_member->getter != StringName()) {
				Callable::CallError error;
				const Variant result = current->callp(static_member->getter, nullptr, 0, error);
				r_ret = error.error == Callable::CallError::CALL_OK ? result : Variant();
				return true;
			}
			ERR_FAIL_INDEX_V(static_member->index, current->static_values.size(), false);
			r_ret = current->static_values[static_member->index];
			return true;
		}
		if (current->signals.has(p_name)) {
			r_ret = Signal(owner, p_name);
			return true;
		}
		if (current->valid) {
			if (current->functions.has(p_name)) {
				if (current->rpc_config.has(p_name)) {
					r_ret = Callable(memnew(OVScriptRPCCallable(owner, p_name)));
					return true;
				}
				r_ret = Callable(owner, p_name);
				return true;
			}
		}
		const Ref<OVScript> *inner = current->inner_classes.getptr(p_name);
		if (inner) {
			r_ret = Variant(inner->ptr());
			return true;
		}
		if (current->valid) {
			OVScriptFunction *const *hook = current->functions.getptr(language->hook_names._get);
			if (hook) {
				const Variant name = p_name;
				const Variant *argument = &name;
				Variant result;
				if (_ovscript_call_hook(*hook, self, &argument, 1, result) && result.get_type() != Variant::NIL) {
					r_ret = result;
					return true;
				}
			}
		}
	}
	return false;
}

void OVScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	OVScriptInstance *self = const_cast<OVScriptInstance *>(this);
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		// The level's own members, by ascending index, go before the hook's entries.
		List<PropertyInfo> level;
		Vector<Pair<int, const PropertyInfo *>> own;
		for (const KeyValue<StringName, OVScript::MemberInfo> &E : current->member_indices) {
			if (current->own_members.has(E.key)) {
				own.push_back(Pair<int, const PropertyInfo *>(E.value.index, &E.value.property_info));
			}
		}
		std::sort(own.ptrw(), own.ptrw() + own.size(), [](const Pair<int, const PropertyInfo *> &a, const Pair<int, const PropertyInfo *> &b) { return a.first < b.first; });
		for (const Pair<int, const PropertyInfo *> &member : own) {
			level.push_back(*member.second);
		}

		OVScriptFunction *const *hook = current->valid ? current->functions.getptr(language->hook_names._get_property_list) : nullptr;
		Variant result;
		if (hook && _ovscript_call_hook(*hook, self, nullptr, 0, result)) {
			if (result.get_type() != Variant::ARRAY) {
				_err_print_error("get_property_list", OVSCRIPT_FILE, __LINE__, "Condition \"ret.get_type() != Variant::ARRAY\" is true.", "Wrong type for _get_property_list, must be an array of dictionaries.");
				return;
			}
			const Array entries = result;
			for (int i = 0; i < entries.size(); i++) {
				const Variant &element = entries[i];
				const Dictionary d = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
				if (!d.has("name")) {
					_err_print_error("get_property_list", OVSCRIPT_FILE, __LINE__, "Condition \"!d.has(\"name\")\" is true. Continuing.");
					continue;
				}
				if (!d.has("type")) {
					_err_print_error("get_property_list", OVSCRIPT_FILE, __LINE__, "Condition \"!d.has(\"type\")\" is true. Continuing.");
					continue;
				}
				PropertyInfo info;
				info.name = String(d["name"]);
				info.type = Variant::Type(int32_t(d["type"]));
				if (d.has("hint")) {
					info.hint = PropertyHint(int32_t(d["hint"]));
				}
				if (d.has("hint_string")) {
					info.hint_string = String(d["hint_string"]);
				}
				if (d.has("usage")) {
					info.usage = uint32_t(d["usage"]);
				}
				if (d.has("class_name")) {
					info.class_name = StringName(d["class_name"]);
				}
				if (info.name.is_empty() && (info.usage & PROPERTY_USAGE_STORAGE)) {
					_err_print_error("get_property_list", OVSCRIPT_FILE, __LINE__, "Condition \"pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE)\" is true. Continuing.");
					continue;
				}
				if (int(info.type) < 0 || int(info.type) >= Variant::VARIANT_MAX) {
					_err_print_error("get_property_list", OVSCRIPT_FILE, __LINE__, "Condition \"pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX\" is true. Continuing.");
					continue;
				}
				level.push_back(info);
			}
		}

		for (PropertyInfo &info : level) {
			validate_property(info);
			p_properties->push_back(info);
		}
	}
}

Variant::Type OVScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const OVScript::MemberInfo *member = script->member_indices.getptr(p_name);
	if (r_is_valid) {
		*r_is_valid = member != nullptr;
	}
	return member ? member->property_info.type : Variant::NIL;
}

void OVScriptInstance::validate_property(PropertyInfo &p_property) const {
	OVScriptInstance *self = const_cast<OVScriptInstance *>(this);
	const StringName &hook_name = OVScriptLanguage::get_singleton()->hook_names._validate_property;
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		OVScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		if (!hook) {
			continue;
		}
		const Variant property = Dictionary(p_property);
		const Variant *argument = &property;
		Variant result;
		if (_ovscript_call_hook(*hook, self, &argument, 1, result)) {
			// The hook edits the dictionary in place.
			p_property = PropertyInfo::from_dictionary(property);
			return;
		}
	}
}

bool OVScriptInstance::property_can_revert(const StringName &p_name) const {
	OVScriptInstance *self = const_cast<OVScriptInstance *>(this);
	const StringName &hook_name = OVScriptLanguage::get_singleton()->hook_names._property_can_revert;
	const Variant name = p_name;
	const Variant *argument = &name;
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		OVScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		Variant result;
		if (hook && _ovscript_call_hook(*hook, self, &argument, 1, result) && result.get_type() == Variant::BOOL && bool(result)) {
			return true;
		}
	}
	return false;
}

bool OVScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	OVScriptInstance *self = const_cast<OVScriptInstance *>(this);
	const StringName &hook_name = OVScriptLanguage::get_singleton()->hook_names._property_get_revert;
	const Variant name = p_name;
	const Variant *argument = &name;
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		OVScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		Variant result;
		if (hook && _ovscript_call_hook(*hook, self, &argument, 1, result) && result.get_type() != Variant::NIL) {
			r_ret = result;
			return true;
		}
	}
	return false;
}

void OVScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		for (const KeyValue<StringName, OVScriptFunction *> &E : current->functions) {
			p_list->push_back(E.value->info);
		}
	}
}

bool OVScriptInstance::has_method(const StringName &p_method) const {
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		if (current->functions.has(p_method)) {
			return true;
		}
	}
	return false;
}

int OVScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	for (const OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		OVScriptFunction *const *function = current->functions.getptr(p_method);
		if (function) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*function)->arg_count;
		}
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant OVScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	static const StringName ready_name("_ready");
	if (p_method == ready_name) {
		OVScript::run_implicit_ready(this, script.ptr());
	}
	for (OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		if (!current->valid) {
			continue;
		}
		OVScriptFunction *const *function = current->functions.getptr(p_method);
		if (function) {
			return (*function)->call(this, p_args, p_argcount, r_error);
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

void OVScriptInstance::notification(int p_notification, bool p_reversed) {
	if (!script->valid) {
		return;
	}
	const StringName &hook_name = OVScriptLanguage::get_singleton()->hook_names._notification;
	Vector<OVScript *> chain;
	for (OVScript *current = script.ptr(); current; current = current->base.ptr()) {
		chain.push_back(current);
	}
	const Variant what = p_notification;
	const Variant *argument = &what;
	for (int i = 0; i < chain.size(); i++) {
		OVScript *current = chain[p_reversed ? i : chain.size() - 1 - i];
		OVScriptFunction *const *hook = current->valid ? current->functions.getptr(hook_name) : nullptr;
		if (hook) {
			Variant result;
			_ovscript_call_hook(*hook, this, &argument, 1, result);
		}
	}
}

String OVScriptInstance::to_string(bool *r_valid) {
	static const StringName to_string_name("_to_string");
	if (has_method(to_string_name)) {
		Callable::CallError error;
		const Variant result = callp(to_string_name, nullptr, 0, error);
		if (error.error == Callable::CallError::CALL_OK) {
			if (result.get_type() == Variant::STRING) {
				if (r_valid) {
					*r_valid = true;
				}
				return result;
			}
			if (r_valid) {
				*r_valid = false;
			}
			_err_print_error_strings("to_string", OVSCRIPT_FILE, __LINE__, "Method/function failed. Returning: String()", "Wrong type for " + String(to_string_name) + ", must be a String.");
			return String();
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}

Ref<Script> OVScriptInstance::get_script() const {
	// Copying the handle fails (gives null) once the script is being released.
	return script;
}

Variant OVScriptInstance::get_rpc_config() const {
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

ScriptLanguage *OVScriptInstance::get_language() {
	return OVScriptLanguage::get_singleton();
}

OVScriptInstance::~OVScriptInstance() {
	if (running_calls.load(std::memory_order_relaxed) > 0) {
		ovscript_vm_instance_freed(this);
	}
	// The language's lock guards the owner set and the pending states; during
	// shutdown the language may already be gone, and then no other thread is.
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language) {
		language->mutex.lock();
	}
	while (SelfList<OVScriptFunctionState> *link = pending_states.first()) {
		// Unlinked first: clearing the state may free it.
		pending_states.remove(link);
		OVScriptFunctionState *state = link->self();
		const ObjectID state_id = state->get_instance_id();
		state->disconnect_all();
		if (ObjectDB::get_instance(state_id)) {
			state->release_stack();
		}
	}
	if (script.is_valid() && owner) {
		script->instance_owners.erase(owner);
	}
	if (language) {
		language->mutex.unlock();
	}
	member_values.clear();
	script = Ref<OVScript>();
}
