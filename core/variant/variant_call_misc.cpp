// The method tables of the built-in types that are neither text, math
// vectors nor arrays: NodePath, Callable, Signal and Dictionary here, the
// transforms, Basis, AABB, Projection and RID in variant_call_misc_math.cpp.
//
// Each row calls the type's own operation. The operations that take their
// arguments as a pointer list (a call, a binding, an emission) are vararg
// rows under the operation's name without its "p": the row hands the
// caller's arguments through unchanged.

#include "core/variant/builtin_method_binders.h"

#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

namespace {

/* Vararg rows. */

// A vararg operation: the receiver, the caller's arguments, the result and
// the call record (left at CALL_OK unless the operation fills it).
template <typename T>
using VarargOp = void (*)(T *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);

template <typename T, VarargOp<T> OP>
struct VarargRow {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		OP(VariantGetInternalPtr<T>::get_ptr(p_base), p_args, p_argcount, r_ret, r_error);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError error;
		Variant ret;
		OP(VariantGetInternalPtr<T>::get_ptr(p_base), p_args, p_argcount, ret, error);
		if (r_ret != nullptr) {
			*r_ret = ret;
		}
	}
	// The arguments are Variant values; so is the result.
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		Callable::CallError error;
		Variant ret;
		OP(reinterpret_cast<T *>(p_base), reinterpret_cast<const Variant **>(p_args), p_argcount, ret, error);
		if (r_ret != nullptr) {
			*reinterpret_cast<Variant *>(r_ret) = ret;
		}
	}
};

Variant::Type no_argument_type(int) {
	return Variant::NIL;
}

template <typename T, VarargOp<T> OP>
void bind_vararg_method(const StringName &p_name, bool p_const, bool p_has_return, Variant::Type p_return_type) {
	VariantBuiltInMethodInfo info;
	info.call = &VarargRow<T, OP>::call;
	info.validated_call = &VarargRow<T, OP>::validated_call;
	info.ptrcall = &VarargRow<T, OP>::ptrcall;
	info.is_const = p_const;
	info.is_static = false;
	info.has_return_type = p_has_return;
	info.is_vararg = true;
	info.return_type = p_return_type;
	info.argument_count = 0;
	info.get_argument_type = &no_argument_type;
	register_builtin_method(builtin_bind::type_of<T>(), p_name, info);
}

/* Dictionary. */

// Only the three modes exist; another value is refused with a report and
// gives an empty dictionary.
Dictionary dictionary_duplicate_deep(const Dictionary &p_self, int64_t p_mode) {
	ERR_FAIL_COND_V_MSG(p_mode < DEEP_DUPLICATE_NONE || p_mode > DEEP_DUPLICATE_ALL, Dictionary(), "Invalid deep duplication mode.");
	return p_self.duplicate_deep((ResourceDeepDuplicateMode)p_mode);
}

/* Callable. */

int callable_get_argument_count(const Callable &p_self) {
	return p_self.get_argument_count();
}

void callable_call(Callable *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_self->callp(p_args, p_argcount, r_ret, r_error);
}

void callable_call_deferred(Callable *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &) {
	p_self->call_deferredp(p_args, p_argcount);
	r_ret = Variant();
}

// The first argument is the peer id; the rest go to the remote call.
void callable_rpc(Callable *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.argument = 0;
		r_error.expected = 1;
		r_ret = Variant();
		return;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		r_ret = Variant();
		return;
	}
	const Error err = p_self->rpcp((int)(int64_t)*p_args[0], p_args + 1, p_argcount - 1, r_error);
	r_ret = (int64_t)err;
}

void callable_bind(Callable *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &) {
	r_ret = p_self->bindp(p_args, p_argcount);
}

Callable callable_bindv(const Callable &p_self, const Array &p_arguments) {
	return Callable(p_self).bindv(p_arguments);
}

/* Signal. */

// Connecting changes the object's connections, not the signal value.
int64_t signal_connect(const Signal &p_self, const Callable &p_callable, int64_t p_flags) {
	return (int64_t)Signal(p_self).connect(p_callable, (uint32_t)p_flags);
}

void signal_disconnect(const Signal &p_self, const Callable &p_callable) {
	Signal(p_self).disconnect(p_callable);
}

void signal_emit(Signal *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &) {
	r_ret = (int64_t)p_self->emit(p_args, p_argcount);
}

/* Tables. */

void register_dictionary_methods() {
	bind_builtin_method<&Dictionary::size>("size");
	bind_builtin_method<&Dictionary::is_empty>("is_empty");
	bind_builtin_method<&Dictionary::clear>("clear");
	bind_builtin_method<&Dictionary::assign>("assign");
	bind_builtin_method<&Dictionary::sort>("sort");
	bind_builtin_method<&Dictionary::merge>("merge", make_default_arguments(false));
	bind_builtin_method<&Dictionary::merged>("merged", make_default_arguments(false));
	bind_builtin_method<&Dictionary::has>("has");
	bind_builtin_method<&Dictionary::has_all>("has_all");
	bind_builtin_method<&Dictionary::find_key>("find_key");
	bind_builtin_method<&Dictionary::erase>("erase");
	bind_builtin_method<&Dictionary::hash>("hash");
	bind_builtin_method<&Dictionary::keys>("keys");
	bind_builtin_method<&Dictionary::values>("values");
	bind_builtin_method<&Dictionary::duplicate>("duplicate", make_default_arguments(false));
	bind_builtin_method<&dictionary_duplicate_deep>("duplicate_deep");
	bind_builtin_method<&Dictionary::get>("get", make_default_arguments(Variant()));
	bind_builtin_method<&Dictionary::get_or_add>("get_or_add", make_default_arguments(Variant()));
	bind_builtin_method<&Dictionary::set>("set");
	bind_builtin_method<&Dictionary::reserve>("reserve");
	bind_builtin_method<&Dictionary::is_typed>("is_typed");
	bind_builtin_method<&Dictionary::is_typed_key>("is_typed_key");
	bind_builtin_method<&Dictionary::is_typed_value>("is_typed_value");
	bind_builtin_method<&Dictionary::is_same_typed>("is_same_typed");
	bind_builtin_method<&Dictionary::is_same_typed_key>("is_same_typed_key");
	bind_builtin_method<&Dictionary::is_same_typed_value>("is_same_typed_value");
	bind_builtin_method<&Dictionary::get_typed_key_builtin>("get_typed_key_builtin");
	bind_builtin_method<&Dictionary::get_typed_value_builtin>("get_typed_value_builtin");
	bind_builtin_method<&Dictionary::get_typed_key_class_name>("get_typed_key_class_name");
	bind_builtin_method<&Dictionary::get_typed_value_class_name>("get_typed_value_class_name");
	bind_builtin_method<&Dictionary::get_typed_key_script>("get_typed_key_script");
	bind_builtin_method<&Dictionary::get_typed_value_script>("get_typed_value_script");
	bind_builtin_method<&Dictionary::make_read_only>("make_read_only");
	bind_builtin_method<&Dictionary::is_read_only>("is_read_only");
}

void register_callable_methods() {
	bind_builtin_static_method<&Callable::create>(Variant::CALLABLE, "create");
	bind_builtin_method<&Callable::callv>("callv");
	bind_builtin_method<&Callable::is_null>("is_null");
	bind_builtin_method<&Callable::is_custom>("is_custom");
	bind_builtin_method<&Callable::is_standard>("is_standard");
	bind_builtin_method<&Callable::is_valid>("is_valid");
	bind_builtin_method<&Callable::get_object>("get_object");
	bind_builtin_method<&Callable::get_object_id>("get_object_id");
	bind_builtin_method<&Callable::get_method>("get_method");
	bind_builtin_method<&callable_get_argument_count>("get_argument_count");
	bind_builtin_method<&Callable::get_bound_arguments_count>("get_bound_arguments_count");
	bind_builtin_method<&Callable::get_bound_arguments>("get_bound_arguments");
	bind_builtin_method<&Callable::get_unbound_arguments_count>("get_unbound_arguments_count");
	bind_builtin_method<&Callable::hash>("hash");
	bind_builtin_method<&callable_bindv>("bindv");
	bind_builtin_method<&Callable::unbind>("unbind");
	bind_vararg_method<Callable, &callable_call>("call", true, true, Variant::NIL);
	bind_vararg_method<Callable, &callable_call_deferred>("call_deferred", true, false, Variant::NIL);
	bind_vararg_method<Callable, &callable_rpc>("rpc", true, true, Variant::INT);
	bind_vararg_method<Callable, &callable_bind>("bind", true, true, Variant::CALLABLE);
}

void register_signal_methods() {
	bind_builtin_method<&Signal::is_null>("is_null");
	bind_builtin_method<&Signal::get_object>("get_object");
	bind_builtin_method<&Signal::get_object_id>("get_object_id");
	bind_builtin_method<&Signal::get_name>("get_name");
	bind_builtin_method<&signal_connect>("connect", make_default_arguments((int64_t)0));
	bind_builtin_method<&signal_disconnect>("disconnect");
	bind_builtin_method<&Signal::is_connected>("is_connected");
	bind_builtin_method<&Signal::get_connections>("get_connections");
	bind_builtin_method<&Signal::has_connections>("has_connections");
	bind_vararg_method<Signal, &signal_emit>("emit", true, true, Variant::INT);
}

// In the order of the path's script interface.
void register_node_path_methods() {
	bind_builtin_method<&NodePath::is_absolute>("is_absolute");
	bind_builtin_method<&NodePath::get_name_count>("get_name_count");
	bind_builtin_method<&NodePath::get_name>("get_name");
	bind_builtin_method<&NodePath::get_subname_count>("get_subname_count");
	bind_builtin_method<&NodePath::hash>("hash");
	bind_builtin_method<&NodePath::get_subname>("get_subname");
	bind_builtin_method<&NodePath::get_concatenated_names>("get_concatenated_names");
	bind_builtin_method<&NodePath::get_concatenated_subnames>("get_concatenated_subnames");
	bind_builtin_method<&NodePath::slice>("slice", make_default_arguments((int64_t)INT32_MAX));
	bind_builtin_method<&NodePath::get_as_property_path>("get_as_property_path");
	bind_builtin_method<&NodePath::is_empty>("is_empty");
}

} // namespace

// RID, the transforms, Basis, AABB and Projection (variant_call_misc_math.cpp).
void register_misc_methods_math();

void register_builtin_methods_misc() {
	register_node_path_methods();
	register_misc_methods_math();
	register_callable_methods();
	register_signal_methods();
	register_dictionary_methods();
}
