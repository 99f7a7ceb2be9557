#pragma once

// Binding of the rows of a server's operation table: each bound operation is
// registered under its script name with the defaults of its trailing
// parameters. Only binding code includes this header.

#include "core/object/class_db_binding.h"
#include "core/templates/local_vector.h"
#include "servers/server_op_table.h"

#include <initializer_list>

// p_defaults holds one entry per parameter; the present ones, which are the
// trailing ones, become the method's default values in order.
template <typename M>
MethodBind *_op_bind_method(const char *p_name, M p_method, std::initializer_list<OpDefault> p_defaults, bool p_compatibility = false) {
	LocalVector<const Variant *> defaults;
	for (const OpDefault &parameter : p_defaults) {
		if (parameter.present) {
			defaults.push_back(&parameter.value);
		}
	}
	return ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(p_method), p_compatibility, p_name, defaults.is_empty() ? nullptr : defaults.ptr(), (int)defaults.size());
}
