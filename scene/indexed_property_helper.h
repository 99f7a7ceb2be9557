#pragma once

// Exposes an array of entries (menu items, tabs, layers) as a family of
// properties named prefix + index + "/" + field, for example item_3/text.
//
// A class fills one static base helper per family during its method binding
// (prefix, count getter, fields) and registers it; each object copies the base
// into its instance helper and binds it to itself, then forwards its property
// list, get, set, can-revert and get-revert hooks to it. The base helper owns
// the call objects; instance helpers share them.

#include "core/object/method_bind_families.h"
#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class IndexedPropertyHelper {
public:
	struct Property {
		PropertyInfo description;
		Variant revert_value;
		MethodBind *write_method = nullptr;
		MethodBind *read_method = nullptr;
	};
	using PropertyEntry = KeyValue<String, Property>;

	String name_prefix;
	// Called with no arguments on the bound object; gives the number of entries.
	MethodBind *count_getter = nullptr;
	HashMap<String, Property> fields;
	Object *bound_object = nullptr;
	// Writes may name an index at or beyond the current count; reads never do.
	bool allow_set_beyond_length = false;

private:
	static LocalVector<IndexedPropertyHelper *> registered_bases;

	// The field that a property name addresses, or null; the parsed index goes
	// to r_index once the index checks pass.
	const Property *lookup_field(const String &p_name, int &r_index, bool p_allow_beyond_length) const;
	Variant read_field(const Property &p_property, int p_index) const;
	void write_field(MethodBind *p_write_method, int p_index, const Variant &p_value) const;
	int _call_count_getter() const;
	void _set_field(const PropertyInfo &p_description, const Variant &p_default, MethodBind *p_write, MethodBind *p_read);

public:
	/* Set-up of a base helper. */
	void set_prefix(const String &p_prefix) { name_prefix = p_prefix; }
	// The owner's member function that returns the number of entries.
	template <typename T, typename R>
	void set_count_getter(R (T::*p_method)() const) { count_getter = create_method_bind(p_method); }
	template <typename T, typename R>
	void set_count_getter(R (T::*p_method)()) { count_getter = create_method_bind(p_method); }

	// A field without accessors: listed, validated and reverted only; the owner
	// reads and writes it itself.
	void add_field(const PropertyInfo &p_description, const Variant &p_default);
	// A field with accessors: setter(index, value) and getter(index) of the owner.
	template <typename S, typename G>
	void add_field(const PropertyInfo &p_description, const Variant &p_default, S p_setter, G p_getter) {
		_set_field(p_description, p_default, create_method_bind(p_setter), create_method_bind(p_getter));
	}
	bool has_fields() const { return !fields.is_empty(); }
	static void register_base_helper(IndexedPropertyHelper *p_base);

	/* Per object. */
	void setup_for_instance(const IndexedPropertyHelper &p_base, Object *p_object);

	void get_property_list(List<PropertyInfo> *p_list) const;
	bool property_get_value(const String &p_name, Variant &r_value) const;
	bool property_set_value(const String &p_name, const Variant &p_value) const;
	bool property_can_revert(const String &p_name) const;
	bool property_get_revert(const String &p_name, Variant &r_value) const;
	// Whether the name has the family's form and names a registered field; the
	// index text's value goes to r_index when given (no range check).
	bool is_field_name(const String &p_name, int *r_index = nullptr) const;

	/* Shutdown. */
	void release_fields();
	static void release_registered_bases();
};
