#include "scene/indexed_property_helper.h"

LocalVector<IndexedPropertyHelper *> IndexedPropertyHelper::registered_bases;

const IndexedPropertyHelper::Property *IndexedPropertyHelper::lookup_field(const String &p_name, int &r_index, bool p_allow_beyond_length) const {
	return nullptr;
}

Variant IndexedPropertyHelper::read_field(const Property &p_property, int p_index) const {
	return Variant();
}

void IndexedPropertyHelper::write_field(MethodBind *p_write_method, int p_index, const Variant &p_value) const {
}

int IndexedPropertyHelper::_call_count_getter() const {
	return 0;
}

void IndexedPropertyHelper::_set_field(const PropertyInfo &p_description, const Variant &p_default, MethodBind *p_write, MethodBind *p_read) {
}

void IndexedPropertyHelper::add_field(const PropertyInfo &p_description, const Variant &p_default) {
	_set_field(p_description, p_default, nullptr, nullptr);
}

void IndexedPropertyHelper::register_base_helper(IndexedPropertyHelper *p_base) {
}

void IndexedPropertyHelper::setup_for_instance(const IndexedPropertyHelper &p_base, Object *p_object) {
}

void IndexedPropertyHelper::get_property_list(List<PropertyInfo> *p_list) const {
}

bool IndexedPropertyHelper::property_get_value(const String &p_name, Variant &r_value) const {
	return false;
}

bool IndexedPropertyHelper::property_set_value(const String &p_name, const Variant &p_value) const {
	return false;
}

bool IndexedPropertyHelper::property_can_revert(const String &p_name) const {
	return false;
}

bool IndexedPropertyHelper::property_get_revert(const String &p_name, Variant &r_value) const {
	return false;
}

bool IndexedPropertyHelper::is_field_name(const String &p_name, int *r_index) const {
	return false;
}

void IndexedPropertyHelper::release_fields() {
}

void IndexedPropertyHelper::release_registered_bases() {
}
