#pragma once

// The element type of typed containers: Array uses one for its elements,
// Dictionary one for its keys and one for its values. A validator accepts a
// value of its type, converts a value that converts strictly to it, and refuses
// anything else with a message naming the container and the operation.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

typedef Ref<Script> ContainerScriptRef;

// An element type as a plain value.
struct ContainerType {
	Variant::Type builtin_type = Variant::NIL;
	StringName class_name;
	ContainerScriptRef script;
};

struct ContainerTypeValidate {
	// NIL: untyped, any value is accepted unchanged.
	Variant::Type type = Variant::NIL;
	// OBJECT only: the class the object must be or derive from; empty: any class.
	StringName class_name;
	// OBJECT only: the script the object's script must be or derive from.
	ContainerScriptRef script;
	// Names the container in messages.
	const char *where = "container";

	// Whether the value may be stored; may replace it by its converted form.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(r_variant, p_operation);
	}

	// The object part of validate, for a value of type OBJECT.
	_FORCE_INLINE_ bool validate_object(const Variant &p_variant, const char *p_operation = "use") const {
		return _internal_validate_object(p_variant, p_operation);
	}

	// Whether every element that p_other accepts also satisfies this validator.
	bool accepts_elements_of(const ContainerTypeValidate &p_other) const;
	// Whether checking p_other's elements one by one against this validator's
	// class may succeed; with the class registry known, as accepts_elements_of.
	bool may_accept_elements_of(const ContainerTypeValidate &p_other) const;

	// The script reference of a value: null unless the value holds a script object.
	static ContainerScriptRef script_from_variant(const Variant &p_script);
	// The script as a value: an OBJECT value holding the script, or holding no object.
	static Variant script_to_variant(const ContainerScriptRef &p_script);

	_FORCE_INLINE_ ContainerType get_container_type() const { return ContainerType{ type, class_name, script }; }

	_FORCE_INLINE_ bool operator==(const ContainerTypeValidate &p_other) const {
		return type == p_other.type && class_name == p_other.class_name && script == p_other.script;
	}
	_FORCE_INLINE_ bool operator!=(const ContainerTypeValidate &p_other) const { return !operator==(p_other); }

private:
	bool _internal_validate(Variant &r_variant, const char *p_operation) const;
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;
};
