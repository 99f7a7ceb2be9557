#pragma once

// The per-instance shader parameters of one owner (a 3D instance or a canvas
// item): the instance uniforms its materials declare, their current values and
// the owner's slot in the global shader parameter buffer. Runs on the
// rendering server's thread; no locks.

#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"

class InstanceUniforms {
public:
	struct Entry {
		int32_t index = -1; // Uniform index in a current material, -1 when none declares it.
		int32_t flags = 0; // Packed-boolean count for flag hints, passed on with each write.
		Variant value;
		Variant default_value;
		PropertyInfo info;
	};

	int32_t location = -1; // Slot in the global buffer, -1 without one.

	void free(RID p_self);

	// Protocol whenever the owner's materials may have changed:
	// materials_start, one materials_append per material in order, then
	// materials_finish, which tells whether the slot was allocated or freed.
	void materials_start();
	void materials_append(RID p_material);
	bool materials_finish(RID p_self);

	void set(RID p_self, const StringName &p_name, const Variant &p_value);
	Variant get(const StringName &p_name) const;
	Variant get_default(const StringName &p_name) const;
	void get_property_list(List<PropertyInfo> *r_parameters) const;

	const HashMap<StringName, Entry> &get_entries() const { return entries; }

private:
	HashMap<StringName, Entry> entries;

	static void _fill_entry(Entry &r_entry, const PropertyInfo &p_info, int p_index, const Variant &p_default);
};
