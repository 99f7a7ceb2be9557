#pragma once

// The type-erased call object of one native method that a class exposes to the
// class database. It knows the method's name and class, its argument count,
// the value type of each argument and of the result, the default values of its
// last arguments and a few flags, and calls the method in three ways: with any
// values (`call`), with values of verified types (`validated_call`) and with raw
// native values (`ptrcall`).
//
// The typed families that wrap native methods with fixed parameters live in
// method_bind_families.h; the vararg forms, which take the argument array as
// it comes, are here.

#include "core/object/method_info.h"
#include "core/variant/callable.h"

class Object;

class MethodBind {
	int method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;

protected:
	// Element 0 is the result type, element i + 1 the type of argument i.
	Variant::Type *argument_types = nullptr;

	// Any index outside 0 .. argument count - 1 gives the result's type / description.
	virtual Variant::Type _gen_argument_type(int p_arg) const = 0;
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const = 0;

	// Sets the argument count and fills the type table from _gen_argument_type.
	void _generate_argument_types(int p_count);
	void set_argument_count(int p_count) { argument_count = p_count; }

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	// Arguments hold exactly the parameter types and the result already holds the result type.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	// Arguments and result in the pointer-call encoding (see PtrToArg in binder_common.h).
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	MethodBind();
	virtual ~MethodBind();

	_FORCE_INLINE_ int get_method_id() const { return method_id; }

	void set_name(const StringName &p_name);
	_FORCE_INLINE_ const StringName &get_name() const { return name; }

	_FORCE_INLINE_ void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }

	_FORCE_INLINE_ void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	uint32_t get_hint_flags() const;

	_FORCE_INLINE_ void _set_const(bool p_const) { _const = p_const; }
	_FORCE_INLINE_ void _set_static(bool p_static) { _static = p_static; }
	_FORCE_INLINE_ void _set_returns(bool p_returns) { _returns = p_returns; }
	_FORCE_INLINE_ bool is_const() const { return _const; }
	_FORCE_INLINE_ bool is_static() const { return _static; }
	_FORCE_INLINE_ bool has_return() const { return _returns; }

	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }

	void set_default_arguments(const Vector<Variant> &p_defargs);
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }

	_FORCE_INLINE_ bool has_default_argument(int p_arg) const {
		const int idx = p_arg - (argument_count - default_argument_count);
		return idx >= 0 && idx < default_argument_count;
	}
	Variant get_default_argument(int p_arg) const;

	// -1 gives the result type; NIL outside -1 .. argument count - 1.
	_FORCE_INLINE_ Variant::Type get_argument_type(int p_argument) const {
		if (p_argument < -1 || p_argument >= argument_count || argument_types == nullptr) {
			return Variant::NIL;
		}
		return argument_types[p_argument + 1];
	}

	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const;

	// Compatibility hash of the signature (MethodInfo::get_compatibility_hash).
	uint32_t get_hash() const;

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;

protected:
	// The first step of a checked call: sets the call error to CALL_OK and gives
	// one value per parameter, the given ones first, then the defaults of the
	// missing last ones (p_scratch holds room for argument count + 1 pointers).
	// Too few values leave CALL_ERROR_TOO_FEW_ARGUMENTS and give null.
	const Variant **_prepare_call_arguments(const Variant **p_args, int p_arg_count, const Variant **p_scratch, Callable::CallError &r_error) const;
};

// A method that takes its arguments as they come: (argument array, count, call
// error to fill). It counts and checks its arguments itself. The MethodInfo
// describes it to the class database: its declared arguments, result and flags.
class MethodBindVarArgBase : public MethodBind {
protected:
	MethodInfo method_info;

	// Declared arguments from the MethodInfo; past them "arg_<index>" of any type.
	PropertyInfo _gen_vararg_argument_info(int p_arg) const;
	virtual Variant::Type _gen_argument_type(int p_arg) const override { return _gen_argument_type_info(p_arg).type; }
	// Copies the MethodInfo, marks a nil result as any value when asked, and builds the type table.
	void _init_vararg(const MethodInfo &p_info, bool p_return_nil_is_variant);

public:
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
	}
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
	}
	virtual bool is_vararg() const override { return true; }
	virtual ~MethodBindVarArgBase() override {}
	// A vararg binding is never const.
	virtual bool is_const() const { return false; }

	_FORCE_INLINE_ const MethodInfo &get_method_info() const { return method_info; }
};

// Vararg form without result.
class MethodBindVarArgT final : public MethodBindVarArgBase {
public:
	typedef void (Object::*NativeMethod)(const Variant **, int, Callable::CallError &);

private:
	NativeMethod method;

protected:
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override {
		return p_arg < 0 ? PropertyInfo() : _gen_vararg_argument_info(p_arg);
	}

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		(p_object->*method)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(NativeMethod p_method, const MethodInfo &p_info, bool p_return_nil_is_variant) :
			method(p_method) {
		_init_vararg(p_info, p_return_nil_is_variant);
	}
};
