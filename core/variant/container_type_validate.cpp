#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"

namespace {

// Whether the object's class is p_parent or derives from it.
bool _object_inherits(const Object *p_object, const StringName &p_parent) {
	return ClassDB::is_parent_class(p_object->get_class_name(), p_parent);
}

// Whether the class p_class is p_parent or derives from it.
bool _class_inherits(const StringName &p_class, const StringName &p_parent) {
	return ClassDB::is_parent_class(p_class, p_parent);
}

} // namespace

bool ContainerTypeValidate::_internal_validate(Variant &r_variant, const char *p_operation) const {
	const Variant::Type value_type = r_variant.get_type();
	if (value_type == type) {
		if (type != Variant::OBJECT) {
			return true;
		}
		return _internal_validate_object(r_variant, p_operation);
	}
	if (type == Variant::OBJECT && value_type == Variant::NIL) {
		return true; // A null object.
	}
	if (Variant::can_convert_strict(value_type, type)) {
		Variant converted;
		Callable::CallError ce;
		const Variant *args[1] = { &r_variant };
		Variant::construct(type, converted, args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_variant = std::move(converted);
			return true;
		}
	}
	ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", p_operation, Variant::get_type_name(value_type), where, Variant::get_type_name(type)));
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	if (class_name == StringName()) {
		return true; // Any object, or none.
	}
	// The class is read only from an object that the registry still knows.
	bool previously_freed = false;
	const Object *object = p_variant.get_validated_object_with_check(previously_freed);
	if (object == nullptr) {
		if (previously_freed) {
			ERR_FAIL_V_MSG(false, vformat("Attempted to %s a previously freed object into a %s.", p_operation, where));
		}
		return true; // A null object.
	}

	const StringName &object_class = object->get_class_name();
	if (object_class != class_name && !_object_inherits(object, class_name)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", p_operation, object_class, where, class_name));
	}

	if (script.is_null()) {
		return true;
	}
	Ref<Script> other_script = script_from_variant(object->get_script());
	if (other_script.is_null()) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", p_operation, where, script->get_class_name()));
	}
	if (!other_script->inherits_script(script)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", p_operation, where, script->get_class_name()));
	}
	return true;
}

bool ContainerTypeValidate::may_accept_elements_of(const ContainerTypeValidate &p_other) const {
	return accepts_elements_of(p_other);
}

bool ContainerTypeValidate::accepts_elements_of(const ContainerTypeValidate &p_other) const {
	if (type != p_other.type) {
		return false;
	}
	if (type != Variant::OBJECT) {
		return true;
	}

	if (class_name == StringName()) {
		return true;
	}
	if (p_other.class_name == StringName()) {
		return false;
	}
	if (class_name != p_other.class_name && !_class_inherits(p_other.class_name, class_name)) {
		return false;
	}

	if (script.is_null()) {
		return true;
	}
	if (p_other.script.is_null()) {
		return false;
	}
	if (script != p_other.script && !p_other.script->inherits_script(script)) {
		return false;
	}
	return true;
}

ContainerScriptRef ContainerTypeValidate::script_from_variant(const Variant &p_script) {
	return Ref<Script>(Object::cast_to<Script>(p_script.get_validated_object()));
}

Variant ContainerTypeValidate::script_to_variant(const ContainerScriptRef &p_script) {
	return Variant(static_cast<const Object *>(p_script.ptr()));
}
