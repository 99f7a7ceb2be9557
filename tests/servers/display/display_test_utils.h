#pragma once

// Helpers shared by the display server tests.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/variant.h"

#include <string>
#include <vector>

// The result and call error of a bound method called as scripts call it.
struct BoundCallResult {
	Variant value;
	Callable::CallError error;
};

inline BoundCallResult call_method(const StringName &p_class, Object *p_object, const char *p_method, const std::vector<Variant> &p_args) {
	BoundCallResult result;
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	if (method == nullptr) {
		result.error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return result;
	}
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	result.value = method->call(p_object, pointers.data(), (int)pointers.size(), result.error);
	return result;
}

inline Array array_of(const std::vector<Variant> &p_values) {
	Array out;
	for (const Variant &value : p_values) {
		out.push_back(value);
	}
	return out;
}

// A parameter of a table row as a test argument: the type's empty value, and
// whether the parameter has a default.
struct TableArg {
	Variant value;
	bool has_default = false;
};
#define TEST_TABLE_ARG(m_type, m_name, ...) \
	TableArg{ VariantCaster<std::remove_cvref_t<m_type>>::to_variant(std::remove_cvref_t<m_type>()), false __VA_OPT__(|| true) }

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"

// The input singleton with the settings and engine objects it reads.
struct InputScope {
	ProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;
	InputScope() {
		settings = memnew(ProjectSettings);
		engine = memnew(Engine);
		map = memnew(InputMap);
		input = memnew(Input);
	}
	~InputScope() {
		memdelete(input);
		memdelete(map);
		memdelete(engine);
		memdelete(settings);
	}
};
