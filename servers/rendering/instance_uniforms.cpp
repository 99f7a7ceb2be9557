#include "servers/rendering/instance_uniforms.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/material_storage.h"

void InstanceUniforms::free(RID p_self) {
	ERR_FAIL_COND(p_self.is_null());
	if (location != -1) {
		RSG::material_storage->global_shader_parameters_instance_free(p_self);
		location = -1;
	}
	for (KeyValue<StringName, Entry> &E : entries) {
		E.value.index = -1;
	}
}

void InstanceUniforms::materials_start() {
	for (KeyValue<StringName, Entry> &E : entries) {
		E.value.index = -1;
	}
}

void InstanceUniforms::_fill_entry(Entry &r_entry, const PropertyInfo &p_info, int p_index, const Variant &p_default) {
	r_entry.index = p_index;
	r_entry.flags = 0;
	r_entry.info = p_info;
	r_entry.default_value = p_default;
	if (r_entry.default_value.get_type() == Variant::NIL) {
		Callable::CallError ce;
		Variant::construct(r_entry.info.type, r_entry.default_value, nullptr, 0, ce);
	}
	if (r_entry.value.get_type() == Variant::NIL) {
		r_entry.value = r_entry.default_value;
	}
	if (r_entry.info.hint == PROPERTY_HINT_FLAGS) {
		// 2, 3 or 4 packed booleans for 3, 5 or 7 characters of hint.
		switch (r_entry.info.hint_string.length()) {
			case 3:
				r_entry.flags = 1;
				break;
			case 5:
				r_entry.flags = 2;
				break;
			case 7:
				r_entry.flags = 3;
				break;
			default:
				break;
		}
	}
}

void InstanceUniforms::materials_append(RID p_material) {
	ERR_FAIL_COND(p_material.is_null());
	List<RendererMaterialStorage::InstanceShaderParameter> parameters;
	RSG::material_storage->material_get_instance_shader_parameters(p_material, &parameters);
	for (const RendererMaterialStorage::InstanceShaderParameter &P : parameters) {
		const StringName name = P.info.name;
		Entry *existing = entries.getptr(name);
		if (existing) {
			if (existing->index == -1) {
				_fill_entry(*existing, P.info, P.index, P.default_value);
			} else if (existing->index != P.index) {
				WARN_PRINT("More than one material in instance export the same instance shader uniform '" + String(name) + "', but they do it with different indices. Only the first one (in order) will display correctly.");
			} else if (existing->info.type != P.info.type) {
				WARN_PRINT("More than one material in instance export the same instance shader uniform '" + String(name) + "', but they do it with different data types. Only the first one (in order) will display correctly.");
			}
		} else {
			Entry entry;
			_fill_entry(entry, P.info, P.index, P.default_value);
			entries.insert(name, entry);
		}
	}
}

bool InstanceUniforms::materials_finish(RID p_self) {
	ERR_FAIL_COND_V(p_self.is_null(), false);
	const bool had_none = location == -1;
	if (entries.is_empty()) {
		if (had_none) {
			return false;
		}
		RSG::material_storage->global_shader_parameters_instance_free(p_self);
		location = -1;
		return true;
	}
	if (had_none) {
		location = RSG::material_storage->global_shader_parameters_instance_allocate(p_self);
	}
	for (const KeyValue<StringName, Entry> &E : entries) {
		if (E.value.index != -1) {
			RSG::material_storage->global_shader_parameters_instance_update(p_self, E.value.index, E.value.value, E.value.flags);
		}
	}
	return had_none;
}

void InstanceUniforms::set(RID p_self, const StringName &p_name, const Variant &p_value) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_COND(p_value.get_type() == Variant::OBJECT);
	Entry *entry = entries.getptr(p_name);
	if (entry) {
		entry->value = p_value;
		if (entry->index != -1) {
			RSG::material_storage->global_shader_parameters_instance_update(p_self, entry->index, entry->value, entry->flags);
		}
	} else {
		Entry new_entry;
		new_entry.value = p_value;
		entries.insert(p_name, new_entry);
	}
}

Variant InstanceUniforms::get(const StringName &p_name) const {
	const Entry *entry = entries.getptr(p_name);
	return entry ? entry->value : Variant();
}

Variant InstanceUniforms::get_default(const StringName &p_name) const {
	const Entry *entry = entries.getptr(p_name);
	return entry ? entry->default_value : Variant();
}

void InstanceUniforms::get_property_list(List<PropertyInfo> *r_parameters) const {
	LocalVector<String> names;
	for (const KeyValue<StringName, Entry> &E : entries) {
		if (E.value.index != -1) {
			names.push_back(String(E.key));
		}
	}
	// String comparison orders by code point, so upper case sorts first.
	SortArray<String> sorter;
	sorter.sort(names.ptr(), names.size());
	for (const String &name : names) {
		r_parameters->push_back(entries.getptr(StringName(name))->info);
	}
}
