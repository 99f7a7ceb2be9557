// The type, conversion and object utility functions: thin layers over the
// value type's conversions, the text and binary value formats, the object
// registry and the RID counter.

#include "core/io/marshalls.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/weak_ref.h"
#include "core/templates/rid.h"
#include "core/templates/rid_owner.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility.h"

namespace {

Variant weakref(const Variant &obj, Callable::CallError &r_error) {
	if (obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref = memnew(WeakRef);
		if (obj.is_ref_counted()) {
			Ref<RefCounted> r = Object::cast_to<RefCounted>(obj.get_validated_object());
			if (r.is_valid()) {
				wref->set_ref(r);
			}
		} else {
			Object *o = obj.get_validated_object();
			if (o) {
				wref->set_obj(o);
			}
		}
		return Variant(wref.ptr());
	}
	if (obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		Ref<WeakRef> wref = memnew(WeakRef);
		return Variant(wref.ptr());
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = Variant::OBJECT;
	return Variant();
}

int64_t _typeof(const Variant &variable) {
	return (int64_t)variable.get_type();
}

// The value converted to a type by the value type's own conversion to it.
Variant type_convert(const Variant &variant, int64_t type) {
	switch ((int32_t)type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return variant.booleanize();
		case Variant::INT:
			return variant.operator int64_t();
		case Variant::FLOAT:
			return variant.operator double();
		case Variant::STRING:
			return variant.operator String();
		case Variant::VECTOR2:
			return variant.operator Vector2();
		case Variant::VECTOR2I:
			return variant.operator Vector2i();
		case Variant::RECT2:
			return variant.operator Rect2();
		case Variant::RECT2I:
			return variant.operator Rect2i();
		case Variant::VECTOR3:
			return variant.operator Vector3();
		case Variant::VECTOR3I:
			return variant.operator Vector3i();
		case Variant::TRANSFORM2D:
			return variant.operator Transform2D();
		case Variant::VECTOR4:
			return variant.operator Vector4();
		case Variant::VECTOR4I:
			return variant.operator Vector4i();
		case Variant::PLANE:
			return variant.operator Plane();
		case Variant::QUATERNION:
			return variant.operator Quaternion();
		case Variant::AABB:
			return variant.operator ::AABB();
		case Variant::BASIS:
			return variant.operator Basis();
		case Variant::TRANSFORM3D:
			return variant.operator Transform3D();
		case Variant::PROJECTION:
			return variant.operator Projection();
		case Variant::COLOR:
			return variant.operator Color();
		case Variant::STRING_NAME:
			return variant.operator StringName();
		case Variant::NODE_PATH:
			return variant.operator NodePath();
		case Variant::RID:
			return variant.operator ::RID();
		case Variant::OBJECT:
			// Only a live object passes; anything else is a null object value.
			return Variant(variant.get_type() == Variant::OBJECT ? variant.get_validated_object() : nullptr);
		case Variant::CALLABLE:
			return variant.operator Callable();
		case Variant::SIGNAL:
			return variant.operator Signal();
		case Variant::DICTIONARY:
			return variant.operator Dictionary();
		case Variant::ARRAY:
			return variant.operator Array();
		case Variant::PACKED_BYTE_ARRAY:
			return variant.operator PackedByteArray();
		case Variant::PACKED_INT32_ARRAY:
			return variant.operator PackedInt32Array();
		case Variant::PACKED_INT64_ARRAY:
			return variant.operator PackedInt64Array();
		case Variant::PACKED_FLOAT32_ARRAY:
			return variant.operator PackedFloat32Array();
		case Variant::PACKED_FLOAT64_ARRAY:
			return variant.operator PackedFloat64Array();
		case Variant::PACKED_STRING_ARRAY:
			return variant.operator PackedStringArray();
		case Variant::PACKED_VECTOR2_ARRAY:
			return variant.operator PackedVector2Array();
		case Variant::PACKED_VECTOR3_ARRAY:
			return variant.operator PackedVector3Array();
		case Variant::PACKED_COLOR_ARRAY:
			return variant.operator PackedColorArray();
		case Variant::PACKED_VECTOR4_ARRAY:
			return variant.operator PackedVector4Array();
		default:
			_err_print_error_plain(FUNCTION_STR, VARIANT_UTILITY_SOURCE, __LINE__, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.", false, ERROR_TYPE_ERROR);
			return variant;
	}
}

String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return String();
	}
	String s;
	for (int i = 0; i < p_argcount; i++) {
		s += p_args[i]->operator String();
	}
	return s;
}

String error_string(int64_t error) {
	const int32_t code = (int32_t)error;
	if (code < 0 || code >= ERR_MAX) {
		return String("(invalid error code)");
	}
	return String(error_texts[code]);
}

String type_string(int64_t type) {
	const int32_t t = (int32_t)type;
	if (t < 0 || t >= (int32_t)Variant::VARIANT_MAX) {
		_err_print_index_error(FUNCTION_STR, VARIANT_UTILITY_SOURCE, __LINE__, t, (int64_t)Variant::VARIANT_MAX, "(int)p_type", "(int)Variant::VARIANT_MAX", "Invalid type argument to type_string(), use the TYPE_* constants.", false, false);
		return String("<invalid type>");
	}
	return Variant::get_type_name((Variant::Type)t);
}

String var_to_str(const Variant &variable) {
	String vars;
	VariantWriter::write_to_string(variable, vars);
	return vars;
}

// Text from outside: objects and resource references are refused (the parser
// is given neither a resource parser nor leave to create objects), and a text
// that does not parse is reported and gives nil instead of a partial value.
Variant str_to_var(const String &string) {
	VariantParser::StreamString ss;
	ss.s = string;

	String errs;
	int line = 0;
	Variant ret;
	const Error err = VariantParser::parse(&ss, ret, errs, line);
	if (err != OK) {
		ERR_PRINT(vformat("Failed to parse the text as a value (line %d): %s", line, errs));
		return Variant();
	}
	return ret;
}

PackedByteArray encode_to_bytes(const Variant &p_variable, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_variable, nullptr, len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}
	PackedByteArray barr;
	barr.resize(len);
	err = encode_variant(p_variable, barr.ptrw(), barr.size(), len, p_full_objects);
	if (err != OK) {
		return PackedByteArray();
	}
	// The value may have come out shorter than measured.
	barr.resize(len);
	return barr;
}

Variant decode_from_bytes(const PackedByteArray &p_bytes, bool p_allow_objects) {
	// The decoder takes an int length: a longer array offers its first INT32_MAX bytes.
	const int len = (int)MIN(p_bytes.size(), (int64_t)INT32_MAX);
	Variant ret;
	const Error err = decode_variant(ret, p_bytes.ptr(), len, nullptr, p_allow_objects);
	if (err != OK) {
		return Variant();
	}
	return ret;
}

PackedByteArray var_to_bytes(const Variant &variable) {
	return encode_to_bytes(variable, false);
}

Variant bytes_to_var(const PackedByteArray &bytes) {
	return decode_from_bytes(bytes, false);
}

PackedByteArray var_to_bytes_with_objects(const Variant &variable) {
	return encode_to_bytes(variable, true);
}

// Creates objects of the classes the bytes name and sets their properties:
// meant for the program's own data, not for bytes from outside.
Variant bytes_to_var_with_objects(const PackedByteArray &bytes) {
	return decode_from_bytes(bytes, true);
}

int64_t hash(const Variant &variable) {
	return (int64_t)variable.hash();
}

Object *instance_from_id(int64_t instance_id) {
	return ObjectDB::get_instance(ObjectID((uint64_t)instance_id));
}

bool is_instance_id_valid(int64_t id) {
	return ObjectDB::get_instance(ObjectID((uint64_t)id)) != nullptr;
}

bool is_instance_valid(const Variant &instance) {
	if (instance.get_type() != Variant::OBJECT) {
		return false;
	}
	return instance.get_validated_object() != nullptr;
}

int64_t rid_allocate_id() {
	return (int64_t)(RID_AllocBase::base_id.fetch_add(1, std::memory_order_seq_cst) + 1);
}

::RID rid_from_int64(uint64_t base) {
	return ::RID::from_uint64(base);
}

bool is_same(const Variant &a, const Variant &b) {
	return a.identity_compare(b);
}

} // namespace

void register_general_utility_functions_types() {
	bind_utility_function<&weakref>("weakref", { "obj" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&_typeof>("_typeof", { "variable" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&type_convert>("type_convert", { "variant", "type" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function_vararg<&str>("str", 1, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&error_string>("error_string", { "error" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&type_string>("type_string", { "type" }, UTILITY_CATEGORY_GENERAL);
}

void register_general_utility_functions_conversion() {
	bind_utility_function<&var_to_str>("var_to_str", { "variable" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&str_to_var>("str_to_var", { "string" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&var_to_bytes>("var_to_bytes", { "variable" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&bytes_to_var>("bytes_to_var", { "bytes" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&var_to_bytes_with_objects>("var_to_bytes_with_objects", { "variable" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&bytes_to_var_with_objects>("bytes_to_var_with_objects", { "bytes" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&hash>("hash", { "variable" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&instance_from_id>("instance_from_id", { "instance_id" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&is_instance_id_valid>("is_instance_id_valid", { "id" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&is_instance_valid>("is_instance_valid", { "instance" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&rid_allocate_id>("rid_allocate_id", {}, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&rid_from_int64>("rid_from_int64", { "base" }, UTILITY_CATEGORY_GENERAL);
	bind_utility_function<&is_same>("is_same", { "a", "b" }, UTILITY_CATEGORY_GENERAL);
}
