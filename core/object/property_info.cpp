#include "core/object/property_info.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

PropertyInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["class_name"] = class_name;
	d["type"] = (int)type;
	d["hint"] = (int)hint;
	d["hint_string"] = hint_string;
	d["usage"] = usage;
	return d;
}

PropertyInfo PropertyInfo::from_dictionary(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (p_dict.has("type")) {
		pi.type = Variant::Type(int(p_dict["type"]));
	}
	if (p_dict.has("name")) {
		pi.name = p_dict["name"];
	}
	if (p_dict.has("class_name")) {
		pi.class_name = p_dict["class_name"];
	}
	if (p_dict.has("hint")) {
		pi.hint = PropertyHint(int(p_dict["hint"]));
	}
	if (p_dict.has("hint_string")) {
		pi.hint_string = p_dict["hint_string"];
	}
	if (p_dict.has("usage")) {
		pi.usage = p_dict["usage"];
	}
	return pi;
}

template <typename T>
static Array _property_list_to_array(const T &p_list) {
	Array array;
	array.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &pi : p_list) {
		array.push_back(Dictionary(pi));
	}
	return array;
}

Array property_list_to_array(const List<PropertyInfo> &p_list) {
	return _property_list_to_array(p_list);
}

Array property_list_to_array(const Vector<PropertyInfo> &p_list) {
	return _property_list_to_array(p_list);
}
