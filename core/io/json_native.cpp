// The type-preserving JSON form of engine values: `JSON::from_native` and
// `JSON::to_native`.

#include "core/io/json.h"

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
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/packed_array_layout.h"

#include <cmath>

namespace {

// A dictionary with "type" and "args" set to the given components.
Dictionary _typed_args(Variant::Type p_type, std::initializer_list<Variant> p_args) {
	Dictionary ret;
	ret["type"] = Variant::get_type_name(p_type);
	ret["args"] = Array(p_args);
	return ret;
}

// Components of a flattened packed vector or colour array.
template <typename T, int N>
Array _flatten(const Vector<T> &p_values) {
	Array args;
	args.resize(p_values.size() * N);
	int j = 0;
	for (const T &value : p_values) {
		for (int i = 0; i < N; i++) {
			args[j++] = value[i];
		}
	}
	return args;
}

template <typename T, int N>
Vector<T> _unflatten(const Array &p_args) {
	Vector<T> ret;
	ret.resize(p_args.size() / N);
	T *w = ret.ptrw();
	for (int i = 0; i < ret.size(); i++) {
		for (int j = 0; j < N; j++) {
			w[i][j] = p_args[i * N + j];
		}
	}
	return ret;
}

template <typename T>
Array _plain(const Vector<T> &p_values) {
	Array args;
	args.resize(p_values.size());
	int i = 0;
	for (const T &value : p_values) {
		args[i++] = value;
	}
	return args;
}

template <typename T>
Vector<T> _unplain(const Array &p_args) {
	Vector<T> ret;
	ret.resize(p_args.size());
	T *w = ret.ptrw();
	for (int i = 0; i < p_args.size(); i++) {
		w[i] = p_args[i];
	}
	return ret;
}

// The "args" of a packed array: its elements, or their components in order.
template <typename Traits>
Array _packed_args(const Variant &p_variant) {
	if constexpr (Traits::components == 1) {
		return _plain(p_variant.operator typename Traits::Array());
	} else {
		return _flatten<typename Traits::Element, Traits::components>(p_variant);
	}
}

// A packed array from its "args"; components must come in whole elements.
template <typename Traits>
Variant _packed_from_args(const Dictionary &dict) {
	ERR_FAIL_COND_V(!dict.has("args"), Variant());
	const Array args = dict["args"];
	if constexpr (Traits::components == 1) {
		return _unplain<typename Traits::Element>(args);
	} else {
		if (args.size() % Traits::components != 0) [[unlikely]] {
			// Worded as the check of a container's args reads.
			const String condition = "Condition \"args.size() % (" + String::num_int64(Traits::components) + ") != 0\" is true. Returning: Variant()";
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, condition.utf8().get_data());
			return Variant();
		}
		return _unflatten<typename Traits::Element, Traits::components>(args);
	}
}

// Frees an object under construction unless released first. Only for
// objects that are not reference-counted: a counted one dies with its last
// reference.
struct PendingObject {
	Object *object = nullptr;
	~PendingObject() {
		if (object) {
			memdelete(object);
		}
	}
};

} // namespace

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return true;
	}
	if (p_type.script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = p_type.script->get_path();
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
		return true;
	}
	if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
		return true;
	}
	r_dict[p_key] = Variant::get_type_name(p_type.builtin_type);
	return true;
}

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects) {
	const Variant *value = p_dict.getptr(p_key);
	if (!value) {
		return true;
	}

	const String type_name = *value;
	const Variant::Type builtin_type = Variant::get_type_by_name(type_name);
	if (builtin_type < Variant::VARIANT_MAX && builtin_type != Variant::OBJECT) {
		r_type.builtin_type = builtin_type;
		return true;
	}

	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.builtin_type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}

	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		ERR_FAIL_COND_V_MSG(!ResourceLoader::exists(type_name, "Script"), false, vformat("Invalid script path \"%s\".", type_name));
		const Ref<Script> script = ResourceLoader::load(type_name, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
		ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));
		r_type.builtin_type = Variant::OBJECT;
		r_type.class_name = script->get_instance_base_type();
		r_type.script = script;
		return true;
	}

	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	switch (p_variant.get_type()) {
		case Variant::NIL:
		case Variant::BOOL: {
			return p_variant;
		}
		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
			// A freed object counts as none.
			return _from_native(p_variant.get_validated_object(), p_full_objects, p_depth);
		}
		case Variant::DICTIONARY: {
			return _from_native(p_variant.operator Dictionary(), p_full_objects, p_depth);
		}
		case Variant::ARRAY: {
			return _from_native(p_variant.operator Array(), p_full_objects, p_depth);
		}
		default: {
			return _from_native(p_variant);
		}
	}
}

// Every type without elements: numbers and texts as prefixed strings, the
// rest as objects with "type" and "args".
_NO_INLINE_ Variant JSON::_from_native(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::INT: {
			return "i:" + String(p_variant);
		}
		case Variant::FLOAT: {
			return "f:" + String(p_variant);
		}
		case Variant::STRING: {
			return "s:" + String(p_variant);
		}
		case Variant::STRING_NAME: {
			return "sn:" + String(p_variant);
		}
		case Variant::NODE_PATH: {
			return "np:" + String(p_variant);
		}

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL: {
			// The value itself is not kept.
			Dictionary ret;
			ret["type"] = Variant::get_type_name(p_variant.get_type());
			return ret;
		}

		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			return _typed_args(Variant::VECTOR2, { v.x, v.y });
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			return _typed_args(Variant::VECTOR2I, { v.x, v.y });
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			return _typed_args(Variant::RECT2, { r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			return _typed_args(Variant::RECT2I, { r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			return _typed_args(Variant::VECTOR3, { v.x, v.y, v.z });
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			return _typed_args(Variant::VECTOR3I, { v.x, v.y, v.z });
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			return _typed_args(Variant::TRANSFORM2D, { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			return _typed_args(Variant::VECTOR4, { v.x, v.y, v.z, v.w });
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			return _typed_args(Variant::VECTOR4I, { v.x, v.y, v.z, v.w });
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			return _typed_args(Variant::PLANE, { p.normal.x, p.normal.y, p.normal.z, p.d });
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			return _typed_args(Variant::QUATERNION, { q.x, q.y, q.z, q.w });
		}
		case Variant::AABB: {
			const ::AABB aabb = p_variant;
			return _typed_args(Variant::AABB, { aabb.position.x, aabb.position.y, aabb.position.z, aabb.size.x, aabb.size.y, aabb.size.z });
		}
		case Variant::BASIS: {
			// Column by column.
			const Basis b = p_variant;
			return _typed_args(Variant::BASIS, { b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z });
		}
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			return _typed_args(Variant::TRANSFORM3D, { b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z });
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			return _typed_args(Variant::PROJECTION, { p.columns[0].x, p.columns[0].y, p.columns[0].z, p.columns[0].w, p.columns[1].x, p.columns[1].y, p.columns[1].z, p.columns[1].w, p.columns[2].x, p.columns[2].y, p.columns[2].z, p.columns[2].w, p.columns[3].x, p.columns[3].y, p.columns[3].z, p.columns[3].w });
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			return _typed_args(Variant::COLOR, { c.r, c.g, c.b, c.a });
		}

		default: {
			Array args;
			const bool packed = visit_packed_array_type(p_variant.get_type(), [&](auto p_traits) {
				args = _packed_args<decltype(p_traits)>(p_variant);
			});
			if (!packed) {
				return p_variant;
			}
			Dictionary ret;
			ret["type"] = Variant::get_type_name(p_variant.get_type());
			ret["args"] = args;
			return ret;
		}
	}
}

_NO_INLINE_ Variant JSON::_from_native(const Object *p_object, bool p_full_objects, int p_depth) {
	const Object *obj = p_object;
	if (obj == nullptr) {
		return Variant();
	}

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

	List<PropertyInfo> prop_list;
	obj->get_property_list(&prop_list);

	Array props;
	for (const PropertyInfo &pi : prop_list) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}

		Variant value;
		if (pi.name == "script") {
			const Ref<Script> script = Object::cast_to<Script>(obj->get_script().get_validated_object());
			if (script.is_valid()) {
				const String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(pi.name);
		}

		props.push_back(String(pi.name));
		props.push_back(_from_native(value, p_full_objects, p_depth + 1));
	}

	Dictionary ret;
	ret["type"] = obj->get_class();
	ret["props"] = props;
	return ret;
}

_NO_INLINE_ Variant JSON::_from_native(const Dictionary &p_dict, bool p_full_objects, int p_depth) {
	const Dictionary &dict = p_dict;

	Dictionary ret;
	ret["type"] = Variant::get_type_name(Variant::DICTIONARY);
	if (!_encode_container_type(ret, "key_type", dict.get_key_type(), p_full_objects)) {
		return Variant();
	}
	if (!_encode_container_type(ret, "value_type", dict.get_value_type(), p_full_objects)) {
		return Variant();
	}

	Array args;
	ret["args"] = args;

	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

	for (const KeyValue<Variant, Variant> &kv : dict) {
		args.push_back(_from_native(kv.key, p_full_objects, p_depth + 1));
		args.push_back(_from_native(kv.value, p_full_objects, p_depth + 1));
	}

	return ret;
}

_NO_INLINE_ Variant JSON::_from_native(const Array &p_array, bool p_full_objects, int p_depth) {
	const Array &arr = p_array;

	// A typed array is an object around the plain array of its elements.
	Variant ret;
	Array args;
	if (arr.is_typed()) {
		Dictionary d;
		d["type"] = Variant::get_type_name(Variant::ARRAY);
		if (!_encode_container_type(d, "elem_type", arr.get_element_type(), p_full_objects)) {
			return Variant();
		}
		d["args"] = args;
		ret = d;
	} else {
		ret = args;
	}

	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

	for (const Variant &element : arr) {
		args.push_back(_from_native(element, p_full_objects, p_depth + 1));
	}

	return ret;
}

// The "args" array, checked for its size or for a multiple of a group size.
#define LOAD_ARGS()                                \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"]

#define LOAD_ARGS_CHECK_SIZE(m_size)               \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"];               \
	ERR_FAIL_COND_V(args.size() != (m_size), Variant())

#define LOAD_ARGS_CHECK_FACTOR(m_factor)           \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"];               \
	ERR_FAIL_COND_V(args.size() % (m_factor) != 0, Variant())

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL: {
			return p_json;
		}
		case Variant::STRING: {
			return _to_native(p_json.operator String());
		}
		case Variant::ARRAY: {
			return _to_native(p_json.operator Array(), p_allow_objects, p_depth);
		}
		case Variant::DICTIONARY: {
			return _to_native(p_json.operator Dictionary(), p_allow_objects, p_depth);
		}
		default: {
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
		}
	}
}

// A prefixed string: an int, a float, a String, a StringName or a NodePath.
_NO_INLINE_ Variant JSON::_to_native(const String &p_text) {
	const String &s = p_text;
	if (s.begins_with("i:")) {
		return s.substr(2).to_int();
	} else if (s.begins_with("f:")) {
		const String sub = s.substr(2);
		if (sub == "inf") {
			return INFINITY;
		} else if (sub == "-inf") {
			return -INFINITY;
		} else if (sub == "nan") {
			return NAN;
		}
		return sub.to_float();
	} else if (s.begins_with("s:")) {
		return s.substr(2);
	} else if (s.begins_with("sn:")) {
		return StringName(s.substr(3));
	} else if (s.begins_with("np:")) {
		return NodePath(s.substr(3));
	}
	ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
}

// An untyped array.
_NO_INLINE_ Variant JSON::_to_native(const Array &p_array, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");

	const Array &arr = p_array;
	Array ret;
	ret.resize(arr.size());
	for (int i = 0; i < arr.size(); i++) {
		ret[i] = _to_native(arr[i], p_allow_objects, p_depth + 1);
	}
	return ret;
}

// An object of the encoding, by its "type".
_NO_INLINE_ Variant JSON::_to_native(const Dictionary &p_dict, bool p_allow_objects, int p_depth) {
	const Dictionary &dict = p_dict;

	ERR_FAIL_COND_V(!dict.has("type"), Variant());

	const String type_name = dict["type"];
	const Variant::Type type = Variant::get_type_by_name(type_name);
	switch (type) {
		case Variant::DICTIONARY: {
			LOAD_ARGS_CHECK_FACTOR(2);

			ContainerType key_type;
			if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
				return Variant();
			}
			ContainerType value_type;
			if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
				return Variant();
			}

			Dictionary ret;
			if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
				ret.set_typed(key_type, value_type);
			}

			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			for (int i = 0; i < args.size() / 2; i++) {
				const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
				ret[_to_native(args[i * 2 + 0], p_allow_objects, p_depth + 1)] = value;
			}

			return ret;
		}

		case Variant::ARRAY: {
			LOAD_ARGS();

			ContainerType elem_type;
			if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
				return Variant();
			}

			Array ret;
			if (elem_type.builtin_type != Variant::NIL) {
				ret.set_typed(elem_type);
			}

			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
			}

			return ret;
		}

		case Variant::OBJECT:
		case Variant::VARIANT_MAX: {
			// "Object" and class names.
			return _to_native(type_name, dict, p_allow_objects, p_depth);
		}
		default: {
			return _to_native(type, dict);
		}
	}
}

// The types without elements.
_NO_INLINE_ Variant JSON::_to_native(Variant::Type p_type, const Dictionary &p_dict) {
	const Dictionary &dict = p_dict;
	const String type_name = dict["type"];
	switch (p_type) {
		case Variant::NIL:
		case Variant::BOOL: {
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
		}
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH: {
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));
		}

		case Variant::RID: {
			return ::RID();
		}
		case Variant::CALLABLE: {
			return Callable();
		}
		case Variant::SIGNAL: {
			return Signal();
		}

		case Variant::VECTOR2: {
			LOAD_ARGS_CHECK_SIZE(2);
			return Vector2(args[0], args[1]);
		}
		case Variant::VECTOR2I: {
			LOAD_ARGS_CHECK_SIZE(2);
			return Vector2i(args[0], args[1]);
		}
		case Variant::RECT2: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Rect2(Vector2(args[0], args[1]), Vector2(args[2], args[3]));
		}
		case Variant::RECT2I: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Rect2i(Vector2i(args[0], args[1]), Vector2i(args[2], args[3]));
		}
		case Variant::VECTOR3: {
			LOAD_ARGS_CHECK_SIZE(3);
			return Vector3(args[0], args[1], args[2]);
		}
		case Variant::VECTOR3I: {
			LOAD_ARGS_CHECK_SIZE(3);
			return Vector3i(args[0], args[1], args[2]);
		}
		case Variant::TRANSFORM2D: {
			LOAD_ARGS_CHECK_SIZE(6);
			Transform2D t;
			t.columns[0] = Vector2(args[0], args[1]);
			t.columns[1] = Vector2(args[2], args[3]);
			t.columns[2] = Vector2(args[4], args[5]);
			return t;
		}
		case Variant::VECTOR4: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Vector4(args[0], args[1], args[2], args[3]);
		}
		case Variant::VECTOR4I: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Vector4i(args[0], args[1], args[2], args[3]);
		}
		case Variant::PLANE: {
			LOAD_ARGS_CHECK_SIZE(4);
			Plane p;
			p.normal = Vector3(args[0], args[1], args[2]);
			p.d = args[3];
			return p;
		}
		case Variant::QUATERNION: {
			LOAD_ARGS_CHECK_SIZE(4);
			Quaternion q;
			q.x = args[0];
			q.y = args[1];
			q.z = args[2];
			q.w = args[3];
			return q;
		}
		case Variant::AABB: {
			LOAD_ARGS_CHECK_SIZE(6);
			return ::AABB(Vector3(args[0], args[1], args[2]), Vector3(args[3], args[4], args[5]));
		}
		case Variant::BASIS: {
			LOAD_ARGS_CHECK_SIZE(9);
			Basis b;
			for (int column = 0; column < 3; column++) {
				for (int row = 0; row < 3; row++) {
					b.rows[row][column] = args[column * 3 + row];
				}
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			LOAD_ARGS_CHECK_SIZE(12);
			Transform3D t;
			for (int column = 0; column < 3; column++) {
				for (int row = 0; row < 3; row++) {
					t.basis.rows[row][column] = args[column * 3 + row];
				}
			}
			t.origin = Vector3(args[9], args[10], args[11]);
			return t;
		}
		case Variant::PROJECTION: {
			LOAD_ARGS_CHECK_SIZE(16);
			Projection p;
			for (int column = 0; column < 4; column++) {
				for (int i = 0; i < 4; i++) {
					p.columns[column][i] = args[column * 4 + i];
				}
			}
			return p;
		}
		case Variant::COLOR: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Color(args[0], args[1], args[2], args[3]);
		}

		default: {
			Variant ret;
			visit_packed_array_type(p_type, [&](auto p_traits) {
				ret = _packed_from_args<decltype(p_traits)>(dict);
			});
			return ret;
		}
	}
}

// An object rebuilt from its class name and stored properties.
_NO_INLINE_ Variant JSON::_to_native(const String &p_class, const Dictionary &p_dict, bool p_allow_objects, int p_depth) {
	const Dictionary &dict = p_dict;
	const String &type_name = p_class;

	if (!ClassDB::class_exists(type_name)) {
		ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
	}

	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");

	ERR_FAIL_COND_V(!dict.has("props"), Variant());
	const Array props = dict["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());

	Object *obj = ClassDB::instantiate(dict["type"]);
	ERR_FAIL_NULL_V(obj, Variant());

	// Held at once, so that setters running scripts cannot free it early; a
	// failed rebuild frees it.
	PendingObject pending{ obj->is_ref_counted() ? nullptr : obj };
	Variant ret = obj;

	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = props[i * 2 + 0];
		const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);

		if (name == "script" && value.get_type() != Variant::NIL) {
			const String path = value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), Variant(), vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
			ERR_FAIL_COND_V_MSG(script.is_null(), Variant(), vformat("Can't load script at path \"%s\".", path));
			obj->set_script(Variant(script.ptr()));
		} else {
			obj->set(name, value);
		}
	}

	pending.object = nullptr;
	return ret;
}

#undef LOAD_ARGS
#undef LOAD_ARGS_CHECK_SIZE
#undef LOAD_ARGS_CHECK_FACTOR

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}
