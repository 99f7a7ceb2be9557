#pragma once

// The global constant table: the named integer constants that scripts use
// without a qualifier (KEY_ESCAPE, OK, TYPE_INT, OP_ADD, ...), each a member
// of a named global enumeration (Key, Error, Variant.Type, ...). It is filled
// once while the core types are registered, read without a lock afterwards
// and emptied when the core types are unregistered.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

// One row of the table.
struct GlobalConstant {
	// The enumeration's name; a qualified one is dotted ("Variant.Operator").
	StringName enum_name;
	// The constant's full name, a static text the row refers to.
	const char *name = nullptr;
	int64_t value = 0;
};

// The queries and the registration; the three containers have static storage
// in core_constants.cpp: the rows in registration order (a row's index is its
// position), constant name to row index, and enumeration name to copies of
// its rows in registration order.
class CoreConstants {
public:
	// Appends the 512 rows of the 22 global enumerations. Called once by the
	// core type registration, right after the interned-name table is set up.
	static void register_global_constants();
	// Empties the three containers (the maps keep their capacity).
	static void unregister_global_constants();

	static int get_global_constant_count();
	// The row queries: an index outside 0 .. count - 1 is reported and answers
	// the empty name, the empty enumeration name or 0; nothing is read.
	static StringName get_global_constant_enum(int p_idx);
	static const char *get_global_constant_name(int p_idx);
	static int64_t get_global_constant_value(int p_idx);

	static bool is_global_constant(const StringName &p_name);
	// The row index of a constant; -1, reported, for a name that is not one.
	static int get_global_constant_index(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);
	// Sets p_values[name] = value for every row of the enumeration, in
	// registration order; other entries of the map stay.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};
