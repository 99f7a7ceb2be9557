// Object: calls by name, deferred calls, method queries and message translation.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

#include <alloca.h>

/*************************************************************************/
/*  Calls                                                                */
/*************************************************************************/

static _FORCE_INLINE_ const StringName &_free_name() {
	static const StringName name("free", true);
	return name;
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == _free_name()) {
		// The lifetime of a reference-counted object belongs to its references:
		// deleting it here would leave them dangling.
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		if (predelete_handler(this)) {
			this->~Object();
			Memory::free_static(this, false);
		}
		return Variant();
	}

	if (_script_instance) {
		Variant ret = _script_instance->callp(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
				return ret;
			default:
				break; // Not the script's method: try the class's.
		}
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

bool Object::_call_if_has_method(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_error) {
	if ((_flags & FLAG_OWN_CALLP) && _script_instance == nullptr && p_method != _free_name()) {
		// Both has_method and callp come down to the class registry here.
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			r_error.error = Callable::CallError::CALL_OK;
			r_return_value = method->call(this, p_args, p_argcount, r_error);
			return true;
		}
		if (!(_flags & KNOWN_BASE_SCRIPT)) {
			return false;
		}
		// A script may still answer through its static methods.
	}
	if (!has_method(p_method)) {
		return false;
	}
	r_return_value = callp(p_method, p_args, p_argcount, r_error);
	return true;
}

Variant Object::callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == _free_name()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	if (_script_instance) {
		Variant ret = _script_instance->call_const(p_method, p_args, p_argcount, r_error);
		switch (r_error.error) {
			case Callable::CallError::CALL_OK:
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				return ret;
			default:
				break;
		}
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	return method->call(const_cast<Object *>(this), p_args, p_argcount, r_error);
}

// The checks shared by the script-facing "call" and "call_deferred": a first
// argument that names the method.
static bool _check_method_argument(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		return false;
	}
	const Variant::Type type = p_args[0]->get_type();
	if (type != Variant::STRING_NAME && type != Variant::STRING) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	return true;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	const StringName method = *p_args[0];
	return callp(method, &p_args[1], p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_check_method_argument(p_args, p_argcount, r_error)) {
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	MessageQueue::get_singleton()->push_callp(get_instance_id(), method, &p_args[1], p_argcount - 1, true);
	return Variant();
}

void Object::_call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount) {
	MessageQueue::get_singleton()->push_callp(get_instance_id(), p_method, p_args, p_argcount, true);
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	MessageQueue::get_singleton()->push_set(get_instance_id(), p_property, p_value);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argcount = p_args.size();
	const Variant **argptrs = nullptr;
	if (argcount > 0) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * argcount);
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError ce;
	const Variant ret = callp(p_method, argptrs, argcount, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'callv': %s.", Variant::get_call_error_text(this, p_method, argptrs, argcount, ce)));
	}
	return ret;
}

/*************************************************************************/
/*  Method queries                                                       */
/*************************************************************************/

bool Object::has_method(const StringName &p_method) const {
	if (p_method == _free_name()) {
		return true;
	}
	if (_script_instance && _script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
		return true;
	}
	const Script *script = Object::cast_to<Script>(this);
	if (script) {
		return script->has_static_method(p_method);
	}
	return false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (p_method == _free_name()) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}

	if (_script_instance) {
		bool valid = false;
		const int count = _script_instance->get_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	{
		bool valid = false;
		const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
	}

	const Script *script = Object::cast_to<Script>(this);
	if (script) {
		// The script's own static methods, then its base scripts'.
		Ref<Script> base;
		while (script) {
			bool valid = false;
			const int count = script->get_script_method_argument_count(p_method, &valid);
			if (valid) {
				if (r_is_valid) {
					*r_is_valid = true;
				}
				return count;
			}
			base = script->get_base_script();
			script = base.ptr();
		}
	}

	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Object::_get_method_argument_count_bind(const StringName &p_name) const {
	return get_method_argument_count(p_name);
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (_script_instance) {
		_script_instance->get_method_list(p_list);
	}
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> methods;
	get_method_list(&methods);
	TypedArray<Dictionary> ret;
	for (const MethodInfo &E : methods) {
		ret.push_back(E.operator Dictionary());
	}
	return ret;
}

/*************************************************************************/
/*  Message translation                                                  */
/*************************************************************************/

// Messages go through the translation domain that the object names; without
// a server, or with translation switched off, they stay as they are.

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!can_translate_messages() || !ts) {
		return p_message;
	}
	return ts->get_or_add_domain(get_translation_domain())->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!can_translate_messages() || !ts) {
		if (p_n == 1) {
			return p_message;
		}
		return p_message_plural;
	}
	return ts->get_or_add_domain(get_translation_domain())->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String Object::get_translation_locale() const {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return String();
	}
	const StringName domain = get_translation_domain();
	if (ts->has_domain(domain)) {
		const String override_locale = ts->get_or_add_domain(domain)->get_locale_override();
		if (!override_locale.is_empty()) {
			return override_locale;
		}
	}
	return ts->get_locale();
}
