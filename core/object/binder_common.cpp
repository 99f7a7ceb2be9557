#include "core/object/binder_common.h"

PropertyInfo _bind_value_type_info(Variant::Type p_type) {
	PropertyInfo info;
	info.type = p_type;
	return info;
}

PropertyInfo _bind_object_id_type_info() {
	PropertyInfo info;
	info.type = Variant::INT;
	info.hint = PROPERTY_HINT_INT_IS_OBJECTID;
	return info;
}

PropertyInfo _bind_variant_type_info() {
	PropertyInfo info;
	info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	return info;
}

StringName _bind_enum_class_name(const char *p_qualified_name) {
	// Keep the last two parts of "A::B::C" and join them with a full stop.
	const String qualified = String(p_qualified_name);
	Vector<String> parts;
	int from = 0;
	while (true) {
		const int sep = qualified.find("::", from);
		if (sep < 0) {
			parts.push_back(qualified.substr(from));
			break;
		}
		parts.push_back(qualified.substr(from, sep - from));
		from = sep + 2;
	}
	if (parts.size() == 1) {
		return StringName(parts[0]);
	}
	return StringName(parts[parts.size() - 2] + "." + parts[parts.size() - 1]);
}

PropertyInfo _bind_enum_type_info(const char *p_qualified_name, bool p_bitfield) {
	PropertyInfo info;
	info.type = Variant::INT;
	info.usage = PROPERTY_USAGE_DEFAULT | (p_bitfield ? PROPERTY_USAGE_CLASS_IS_BITFIELD : PROPERTY_USAGE_CLASS_IS_ENUM);
	info.class_name = _bind_enum_class_name(p_qualified_name);
	return info;
}

PropertyInfo _bind_object_type_info(const StringName &p_class, bool p_ref) {
	PropertyInfo info;
	info.type = Variant::OBJECT;
	info.class_name = p_class;
	if (p_ref) {
		info.hint = PROPERTY_HINT_RESOURCE_TYPE;
		info.hint_string = p_class;
	}
	return info;
}

PropertyInfo _bind_typed_array_type_info(Variant::Type p_element_type, const StringName &p_element_class) {
	PropertyInfo info;
	info.type = Variant::ARRAY;
	if (p_element_type == Variant::NIL) {
		return info; // Elements of any type: a plain array.
	}
	info.hint = PROPERTY_HINT_ARRAY_TYPE;
	info.hint_string = p_element_type == Variant::OBJECT ? String(p_element_class) : Variant::get_type_name(p_element_type);
	return info;
}
