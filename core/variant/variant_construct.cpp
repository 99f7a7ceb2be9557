#include "core/variant/variant_construct.h"

#include "core/object/method_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

/* The constructor table. */

// One list per type, in registration order: the position is the constructor's
// index. Filled once at start-up and only read afterwards; released at exit.
static LocalVector<VariantConstructData> construct_data[Variant::VARIANT_MAX];

void variant_construct_append(Variant::Type p_type, const VariantConstructData &p_data) {
	construct_data[p_type].push_back(p_data);
}

/* Construction by type. */

void Variant::construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if ((uint32_t)p_type >= (uint32_t)Variant::VARIANT_MAX) [[unlikely]] {
		// No constructor exists for a bad type: the caller must not take the destination as built.
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}

	for (const VariantConstructData &c : construct_data[p_type]) {
		if (c.argument_count != p_argcount) {
			continue;
		}
		bool accepted = true;
		for (int i = 0; i < p_argcount; i++) {
			if (!Variant::can_convert_strict(p_args[i]->get_type(), c.get_argument_type(i))) {
				accepted = false;
				break;
			}
		}
		if (accepted) {
			c.construct(base, p_args, r_error);
			return;
		}
	}

	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

/* Queries. */

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return (int)construct_data[p_type].size();
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const String type_name = get_type_name(p_type);
	for (const VariantConstructData &c : construct_data[p_type]) {
		MethodInfo mi;
		mi.name = type_name;
		mi.return_val.type = p_type;
		for (int i = 0; i < c.argument_count; i++) {
			PropertyInfo pi;
			pi.type = c.get_argument_type(i);
			pi.name = c.arg_names[i];
			mi.arguments.push_back(pi);
		}
		r_list->push_back(mi);
	}
}

/* Colour codes. */

Color variant_construct_color_from_code(const String &p_code) {
	if (Color::html_is_valid(p_code)) {
		return Color::html(p_code);
	}
	return Color::named(p_code);
}

/* Object references. */

void VariantConstructNoArgsObject::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	VariantInternal::initialize(&r_ret, Variant::OBJECT); // Id 0 and a null pointer.
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantConstructNoArgsObject::validated_construct(Variant *r_ret, const Variant **p_args) {
	VariantInternal::initialize(r_ret, Variant::OBJECT);
}

void VariantConstructNoArgsObject::ptr_construct(void *base, const void **p_args) {
	*reinterpret_cast<Object **>(base) = nullptr;
}

// The plain value of an Object argument: its pointer; a null argument pointer counts as no object.
static _FORCE_INLINE_ Object *_ptr_arg_object(const void *p_arg) {
	return p_arg ? *reinterpret_cast<Object *const *>(p_arg) : nullptr;
}

// An object result keeps its slot, which the assignment then re-points.
static _FORCE_INLINE_ void _prepare_object(Variant *r_ret) {
	if (r_ret->get_type() != Variant::OBJECT) {
		VariantInternal::initialize(r_ret, Variant::OBJECT);
	}
}

void VariantConstructorObject::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::OBJECT: {
			_prepare_object(&r_ret);
			VariantInternal::object_assign(&r_ret, p_args[0]);
			r_error.error = Callable::CallError::CALL_OK;
		} break;
		case Variant::NIL: {
			VariantInternal::initialize(&r_ret, Variant::OBJECT);
			r_error.error = Callable::CallError::CALL_OK;
		} break;
		default: {
			VariantInternal::clear(&r_ret);
			variant_construct_argument_error(r_error, 0, Variant::OBJECT);
		} break;
	}
}

void VariantConstructorObject::validated_construct(Variant *r_ret, const Variant **p_args) {
	_prepare_object(r_ret);
	VariantInternal::object_assign(r_ret, p_args[0]);
}

void VariantConstructorObject::ptr_construct(void *base, const void **p_args) {
	*reinterpret_cast<Object **>(base) = _ptr_arg_object(p_args[0]);
}

void VariantConstructorNilObject::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::NIL) {
		variant_construct_argument_error(r_error, 0, Variant::NIL);
	} else {
		r_error.error = Callable::CallError::CALL_OK;
	}
	VariantInternal::initialize(&r_ret, Variant::OBJECT);
}

void VariantConstructorNilObject::validated_construct(Variant *r_ret, const Variant **p_args) {
	VariantInternal::initialize(r_ret, Variant::OBJECT);
}

void VariantConstructorNilObject::ptr_construct(void *base, const void **p_args) {
	*reinterpret_cast<Object **>(base) = nullptr;
}

/* Callables and signals of an object. */

// The object id and the name of the callable and signal kinds; false (with the
// record set) when an argument has a type they cannot take. A freed object's id
// is taken unchanged.
static bool _object_and_name(const Variant **p_args, ObjectID &r_id, StringName &r_name, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::NIL:
			r_id = ObjectID();
			break;
		case Variant::OBJECT:
			r_id = VariantInternal::get_object_id(p_args[0]);
			break;
		default:
			variant_construct_argument_error(r_error, 0, Variant::OBJECT);
			return false;
	}
	switch (p_args[1]->get_type()) {
		case Variant::STRING:
			r_name = StringName(*VariantInternal::get_string(p_args[1]));
			break;
		case Variant::STRING_NAME:
			r_name = *VariantInternal::get_string_name(p_args[1]);
			break;
		default:
			variant_construct_argument_error(r_error, 1, Variant::STRING_NAME);
			return false;
	}
	return true;
}

template <typename T>
void VariantConstructorObjectMember<T>::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	ObjectID id;
	StringName name;
	if (!_object_and_name(p_args, id, name, r_error)) {
		return;
	}
	VariantTypeChanger<T>::change(&r_ret);
	*VariantGetInternalPtr<T>::get_ptr(&r_ret) = T(id, name);
	r_error.error = Callable::CallError::CALL_OK;
}

template <typename T>
void VariantConstructorObjectMember<T>::validated_construct(Variant *r_ret, const Variant **p_args) {
	VariantTypeChanger<T>::change(r_ret);
	*VariantGetInternalPtr<T>::get_ptr(r_ret) = T(VariantInternal::get_object_id(p_args[0]), *VariantInternal::get_string_name(p_args[1]));
}

template <typename T>
void VariantConstructorObjectMember<T>::ptr_construct(void *base, const void **p_args) {
	memnew_placement(base, T(_ptr_arg_object(p_args[0]), VariantConstructPtrArg<StringName>::read(p_args[1])));
}

template class VariantConstructorObjectMember<Callable>;
template class VariantConstructorObjectMember<Signal>;

/* Typed containers. */

// The element type number of the typed constructors: the low 32 bits of the
// integer argument.
static _FORCE_INLINE_ uint32_t _type_number(const Variant *p_arg) {
	return (uint32_t)*VariantInternal::get_int(p_arg);
}

void VariantConstructorTypedDictionary::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::DICTIONARY) {
		variant_construct_argument_error(r_error, 0, Variant::DICTIONARY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		variant_construct_argument_error(r_error, 1, Variant::INT);
		return;
	}
	if (p_args[2]->get_type() != Variant::STRING_NAME) {
		variant_construct_argument_error(r_error, 2, Variant::STRING_NAME);
		return;
	}
	if (p_args[4]->get_type() != Variant::INT) {
		variant_construct_argument_error(r_error, 4, Variant::INT);
		return;
	}
	if (p_args[5]->get_type() != Variant::STRING_NAME) {
		variant_construct_argument_error(r_error, 5, Variant::STRING_NAME);
		return;
	}
	// A type number that names no type is refused like a type of the wrong kind.
	if (_type_number(p_args[1]) >= Variant::VARIANT_MAX) {
		variant_construct_argument_error(r_error, 1, Variant::INT);
		return;
	}
	if (_type_number(p_args[4]) >= Variant::VARIANT_MAX) {
		variant_construct_argument_error(r_error, 4, Variant::INT);
		return;
	}
	validated_construct(&r_ret, p_args);
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantConstructorTypedDictionary::validated_construct(Variant *r_ret, const Variant **p_args) {
	const Dictionary dictionary(*VariantInternal::get_dictionary(p_args[0]),
			_type_number(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3],
			_type_number(p_args[4]), *VariantInternal::get_string_name(p_args[5]), *p_args[6]);
	*r_ret = Variant(dictionary);
}

void VariantConstructorTypedDictionary::ptr_construct(void *base, const void **p_args) {
	const Dictionary dictionary(VariantConstructPtrArg<Dictionary>::read(p_args[0]),
			(uint32_t)VariantConstructPtrArg<int64_t>::read(p_args[1]), VariantConstructPtrArg<StringName>::read(p_args[2]), VariantConstructPtrArg<Variant>::read(p_args[3]),
			(uint32_t)VariantConstructPtrArg<int64_t>::read(p_args[4]), VariantConstructPtrArg<StringName>::read(p_args[5]), VariantConstructPtrArg<Variant>::read(p_args[6]));
	memnew_placement(base, Dictionary(dictionary));
}

void VariantConstructorTypedArray::construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::ARRAY) {
		variant_construct_argument_error(r_error, 0, Variant::ARRAY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		variant_construct_argument_error(r_error, 1, Variant::INT);
		return;
	}
	if (!p_args[2]->is_string()) {
		variant_construct_argument_error(r_error, 2, Variant::STRING_NAME);
		return;
	}
	// A type number that names no type is refused like a type of the wrong kind.
	if (_type_number(p_args[1]) >= Variant::VARIANT_MAX) {
		variant_construct_argument_error(r_error, 1, Variant::INT);
		return;
	}
	const Array array(*VariantInternal::get_array(p_args[0]), _type_number(p_args[1]), p_args[2]->operator StringName(), *p_args[3]);
	r_ret = Variant(array);
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantConstructorTypedArray::validated_construct(Variant *r_ret, const Variant **p_args) {
	const Array array(*VariantInternal::get_array(p_args[0]), _type_number(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3]);
	*r_ret = Variant(array);
}

void VariantConstructorTypedArray::ptr_construct(void *base, const void **p_args) {
	const Array array(VariantConstructPtrArg<Array>::read(p_args[0]), (uint32_t)VariantConstructPtrArg<int64_t>::read(p_args[1]),
			VariantConstructPtrArg<StringName>::read(p_args[2]), VariantConstructPtrArg<Variant>::read(p_args[3]));
	memnew_placement(base, Array(array));
}
