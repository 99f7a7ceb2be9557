#include "scene/indexed_property_helper.h"

#include "core/variant/variant.h"

#include <climits>

LocalVector<IndexedPropertyHelper *> IndexedPropertyHelper::registered_bases;

// The value of an index text that is_valid_int accepted, saturated to the
// 32-bit range. Texts too long for a 64-bit value are saturated before
// String::to_int sees them, so that no overflow report is printed.
static int64_t _index_text_value(const String &p_text) {
	int from = 0;
	bool negative = false;
	if (p_text.length() > 1 && (p_text[0] == '+' || p_text[0] == '-')) {
		negative = p_text[0] == '-';
		from = 1;
	}
	while (from < p_text.length() - 1 && p_text[from] == '0') {
		from++;
	}
	if (p_text.length() - from > 10) {
		return negative ? INT64_MIN : INT64_MAX;
	}
	return p_text.to_int();
}

static int _saturate_to_int(int64_t p_value) {
	if (p_value > INT_MAX) {
		return INT_MAX;
	}
	if (p_value < INT_MIN) {
		return INT_MIN;
	}
	return int(p_value);
}

// Splits a property name into the index text and the field name: the part
// after the last "/" is the field, the part before it must start with the
// prefix and the rest must be an integer text.
static bool _split_field_name(const String &p_name, const String &p_prefix, String &r_index_text, String &r_field) {
	const Vector<String> parts = p_name.rsplit("/", true, 1);
	if (parts.size() < 2) {
		return false;
	}
	if (!parts[0].begins_with(p_prefix)) {
		return false;
	}
	r_index_text = parts[0].trim_prefix(p_prefix);
	if (!r_index_text.is_valid_int()) {
		return false;
	}
	r_field = parts[1];
	return true;
}

int IndexedPropertyHelper::_call_count_getter() const {
	if (count_getter == nullptr || bound_object == nullptr) {
		return 0;
	}
	Callable::CallError ce;
	const Variant count = count_getter->call(bound_object, nullptr, 0, ce);
	return int(count);
}

const IndexedPropertyHelper::Property *IndexedPropertyHelper::lookup_field(const String &p_name, int &r_index, bool p_allow_beyond_length) const {
	String index_text;
	String field;
	if (!_split_field_name(p_name, name_prefix, index_text, field)) {
		return nullptr;
	}
	// Values outside the 32-bit range are refused rather than wrapped onto a
	// valid entry.
	const int64_t value = _index_text_value(index_text);
	if (value < 0 || value > INT_MAX) {
		return nullptr;
	}
	const int index = int(value);
	if (!p_allow_beyond_length && index >= _call_count_getter()) {
		return nullptr;
	}
	r_index = index;
	return fields.getptr(field);
}

Variant IndexedPropertyHelper::read_field(const Property &p_property, int p_index) const {
	if (bound_object == nullptr) {
		return Variant();
	}
	if (p_property.read_method != nullptr) {
		const Variant index = p_index;
		const Variant *args[1] = { &index };
		Callable::CallError ce;
		return p_property.read_method->call(bound_object, args, 1, ce);
	}
	return bound_object->get(StringName(name_prefix + String::num_int64(p_index) + "/" + p_property.description.name));
}

void IndexedPropertyHelper::write_field(MethodBind *p_write_method, int p_index, const Variant &p_value) const {
	if (p_write_method == nullptr || bound_object == nullptr) {
		return;
	}
	const Variant index = p_index;
	const Variant *args[2] = { &index, &p_value };
	Callable::CallError ce;
	p_write_method->call(bound_object, args, 2, ce);
}

void IndexedPropertyHelper::_set_field(const PropertyInfo &p_description, const Variant &p_default, MethodBind *p_write, MethodBind *p_read) {
	Property property;
	property.description = p_description;
	property.revert_value = p_default;
	property.write_method = p_write;
	property.read_method = p_read;
	Property *existing = fields.getptr(p_description.name);
	if (existing != nullptr) {
		// A field registered again keeps its place; the call objects it had are
		// owned by this base helper and would otherwise be lost.
		if (existing->write_method != nullptr && existing->write_method != p_write) {
			memdelete(existing->write_method);
		}
		if (existing->read_method != nullptr && existing->read_method != p_read) {
			memdelete(existing->read_method);
		}
		*existing = property;
		return;
	}
	fields.insert(p_description.name, property);
}

void IndexedPropertyHelper::add_field(const PropertyInfo &p_description, const Variant &p_default) {
	_set_field(p_description, p_default, nullptr, nullptr);
}

void IndexedPropertyHelper::register_base_helper(IndexedPropertyHelper *p_base) {
	registered_bases.push_back(p_base);
}

void IndexedPropertyHelper::setup_for_instance(const IndexedPropertyHelper &p_base, Object *p_object) {
	name_prefix = p_base.name_prefix;
	count_getter = p_base.count_getter;
	fields.clear();
	for (const PropertyEntry &entry : p_base.fields) {
		fields.insert(entry.key, entry.value);
	}
	bound_object = p_object;
}

void IndexedPropertyHelper::get_property_list(List<PropertyInfo> *p_list) const {
	const int count = _call_count_getter();
	for (int i = 0; i < count; i++) {
		for (const PropertyEntry &entry : fields) {
			PropertyInfo info = entry.value.description;
			if (!(info.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				const Variant current = read_field(entry.value, i);
				if (VariantComparator::compare(current, entry.value.revert_value)) {
					info.usage &= ~PROPERTY_USAGE_STORAGE;
				}
			}
			info.name = vformat("%s%d/%s", name_prefix, i, entry.key);
			p_list->push_back(info);
		}
	}
}

bool IndexedPropertyHelper::property_get_value(const String &p_name, Variant &r_value) const {
	int index = 0;
	const Property *property = lookup_field(p_name, index, false);
	if (property == nullptr) {
		return false;
	}
	r_value = read_field(*property, index);
	return true;
}

bool IndexedPropertyHelper::property_set_value(const String &p_name, const Variant &p_value) const {
	int index = 0;
	const Property *property = lookup_field(p_name, index, allow_set_beyond_length);
	if (property == nullptr) {
		return false;
	}
	write_field(property->write_method, index, p_value);
	return true;
}

bool IndexedPropertyHelper::property_can_revert(const String &p_name) const {
	return is_field_name(p_name);
}

bool IndexedPropertyHelper::property_get_revert(const String &p_name, Variant &r_value) const {
	int index = 0;
	const Property *property = lookup_field(p_name, index, false);
	if (property == nullptr) {
		return false;
	}
	r_value = property->revert_value;
	return true;
}

bool IndexedPropertyHelper::is_field_name(const String &p_name, int *r_index) const {
	String index_text;
	String field;
	if (!_split_field_name(p_name, name_prefix, index_text, field)) {
		return false;
	}
	if (r_index != nullptr) {
		*r_index = _saturate_to_int(_index_text_value(index_text));
	}
	return fields.has(field);
}

void IndexedPropertyHelper::release_fields() {
	// Only a base helper owns the call objects; an instance helper (bound to
	// an object) shares them and just forgets its copy.
	if (bound_object == nullptr) {
		if (count_getter != nullptr) {
			memdelete(count_getter);
		}
		for (const PropertyEntry &entry : fields) {
			if (entry.value.write_method != nullptr) {
				memdelete(entry.value.write_method);
			}
			if (entry.value.read_method != nullptr) {
				memdelete(entry.value.read_method);
			}
		}
	}
	count_getter = nullptr;
	fields.clear();
}

void IndexedPropertyHelper::release_registered_bases() {
	for (IndexedPropertyHelper *base : registered_bases) {
		base->release_fields();
	}
	registered_bases.clear();
}
