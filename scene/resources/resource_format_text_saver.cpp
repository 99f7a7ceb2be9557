// Writing text scene and resource files: the collection of the resources a
// save stores, their ids and sections, the node, connection and editable
// tags of a scene, the id rewrite of an existing file, and the format saver
// entry.
//
// A save writes a temporary file beside the target and renames it over the
// target only once every byte was written; a failed save leaves the old file
// as it was.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/missing_resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

// The class written in the header and in sub_resource tags: a placeholder
// keeps the class it was loaded with.
String _resource_class_name(const Ref<Resource> &p_resource) {
	const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr());
	return missing ? missing->get_original_class() : String(p_resource->get_class());
}

Ref<Resource> _as_resource(const Variant &p_value) {
	return Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
}

bool _skips_save(const Ref<Resource> &p_resource) {
	return p_resource->get_meta("_skip_save_", false).booleanize();
}

// The value a property has without local changes: the attached script's
// default, else the class's; nil when neither has one.
Variant _property_default(const Object *p_object, const StringName &p_property) {
	const Ref<Script> script(Object::cast_to<Script>(p_object->get_script().get_validated_object()));
	if (script.is_valid()) {
		Variant value;
		if (script->get_property_default_value(p_property, value)) {
			return value;
		}
	}
	bool valid = false;
	const Variant value = ClassDB::get_property_default_value(p_object->get_class_name(), p_property, &valid);
	return valid ? value : Variant();
}

String _uid_text(ResourceUID::ID p_uid) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->id_to_text(p_uid) : String();
}

// A quoted field value. Paths and class names are escaped so that a quote,
// a backslash or a line feed in them cannot end the field early; text
// without such characters is written unchanged.
String _quoted(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

String _plain_value(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, nullptr, nullptr, true);
	return text;
}

PackedInt32Array _id_path_array(const Vector<int32_t> &p_path) {
	PackedInt32Array arr;
	arr.resize(p_path.size());
	for (int i = 0; i < p_path.size(); i++) {
		arr.set(i, p_path[i]);
	}
	return arr;
}

// The temporary file a save writes before it replaces the target: beside the
// target, under a name nobody can guess.
String _temp_path_for(const String &p_path) {
	std::random_device random;
	const uint64_t suffix = ((uint64_t)random() << 32) ^ (uint64_t)random();
	return p_path + ".tmp-" + String::num_uint64(suffix, 16);
}

} // namespace

/* Collection pass */

void ResourceSaverText::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	if (p_depth > MAX_FIND_DEPTH) {
		if (!find_failed) {
			ERR_PRINT("Max recursion reached while collecting the resources to save.");
		}
		find_failed = true;
		return;
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = _as_resource(p_variant);
			if (res.is_null() || external_resources.has(res) || _skips_save(res)) {
				return;
			}

			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == local_path) {
					ERR_PRINT("Circular reference to resource being saved found: '" + local_path + "' will be null next time it's loaded.");
					return;
				}
				// Renumbered before the tags are written; drawing the id keeps
				// the generator's sequence as the file's ids depend on it.
				const String provisional = int64_to_string(external_resources.size() + 1) + "_" + Resource::generate_scene_unique_id();
				external_resources[res] = provisional;
				return;
			}

			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			std::vector<PropertyInfo> sorted;
			sorted.reserve(property_list.size());
			for (const PropertyInfo &E : property_list) {
				sorted.push_back(E);
			}
			std::stable_sort(sorted.begin(), sorted.end(), [](const PropertyInfo &a, const PropertyInfo &b) { return a.name < b.name; });

			for (const PropertyInfo &E : sorted) {
				if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(E.name);
				if (E.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					non_persistent_map[res][E.name] = value;
					const Ref<Resource> sres = _as_resource(value);
					if (sres.is_valid()) {
						// Stored as it is now, without walking what it holds.
						resource_set.insert(sres);
						saved_resources.push_back(sres);
					} else {
						_find_resources(value, false, p_depth + 1);
					}
				} else {
					_find_resources(value, false, p_depth + 1);
				}
			}

			// After everything its properties use.
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array varray = p_variant;
			_find_resources(varray.get_typed_script(), false, p_depth + 1);
			for (const Variant &v : varray) {
				_find_resources(v, false, p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script(), false, p_depth + 1);
			_find_resources(d.get_typed_value_script(), false, p_depth + 1);
			for (const KeyValue<Variant, Variant> &kv : d) {
				_find_resources(kv.key, false, p_depth + 1);
				_find_resources(kv.value, false, p_depth + 1);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			// Longer byte arrays are written as base64, which only the newer version reads.
			const PackedByteArray data = p_variant;
			if (use_compat && data.size() > 64) {
				use_compat = false;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			use_compat = false;
		} break;
		default: {
		}
	}
}

/* Reference text */

String ResourceSaverText::_write_resources(void *p_ud, const Ref<Resource> &p_resource) {
	return static_cast<ResourceSaverText *>(p_ud)->_write_resource(p_resource);
}

String ResourceSaverText::_write_resource(const Ref<Resource> &p_resource) {
	if (_skips_save(p_resource)) {
		return "null";
	}
	if (const String *id = external_resources.getptr(p_resource)) {
		return "ExtResource(\"" + *id + "\")";
	}
	if (const String *id = internal_resources.getptr(p_resource)) {
		return "SubResource(\"" + *id + "\")";
	}
	if (p_resource->is_built_in()) {
		// The collection pass should have taken it inline.
		ERR_FAIL_V_MSG("null", "Resource was not pre cached for the resource section, bug?");
	}
	const String path = p_resource->get_path();
	if (path == local_path) {
		return "null";
	}
	return "Resource(" + _quoted(relative_paths ? local_path.get_base_dir().relative_path_to_file(path) : path) + ")";
}

String ResourceSaverText::_encode_property_name(const String &p_name) {
	bool bare = !p_name.is_empty();
	for (int i = 0; i < p_name.length() && bare; i++) {
		const char32_t c = p_name[i];
		bare = c >= 33 && c <= 126 && c != '"' && c != ';' && c != '=' && c != '[' && c != ']';
	}
	if (bare) {
		return p_name;
	}
	return "\"" + p_name.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

/* Writing */

Error ResourceSaverText::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);

	// Ids generated for one file repeat from one save to the next.
	Resource::seed_scene_unique_ids(p_path.hash());

	if (p_path.ends_with(".ovscn")) {
		packed_scene = p_resource;
	}

	// Everything goes to a temporary file first; the target is replaced only
	// by a complete file.
	const String temp_path = _temp_path_for(p_path);
	Error err = FileAccess::exists(temp_path) ? ERR_ALREADY_EXISTS : OK;
	Ref<FileAccess> f;
	if (err == OK) {
		f = FileAccess::open(temp_path, FileAccess::WRITE, &err);
		if (f.is_null() && err == OK) {
			err = ERR_CANT_OPEN;
		}
	}
	ERR_FAIL_COND_V_MSG(err, ERR_CANT_OPEN, "Cannot save file '" + p_path + "'.");

	local_path = _localize(p_path);
	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	takeover_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;
	if (!p_path.begins_with("res://")) {
		takeover_paths = false;
	}
	use_compat = true;
	find_failed = false;

	_find_resources(Variant(p_resource.ptr()), true);
	if (find_failed) {
		// Stopped before anything (ids, paths) was given to the resources.
		f->close();
		f.unref();
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "'" + p_path + "' holds resources or values nested too deeply to be saved; the old file is left unchanged.");
	}

	// A value the writer refuses (nested too deeply) makes the whole save fail.
	Error write_err = OK;
	auto written = [&](const Variant &p_value) -> String {
		String text;
		const Error e = VariantWriter::write_to_string(p_value, text, _write_resources, this, use_compat);
		if (e != OK && write_err == OK) {
			write_err = e;
		}
		return text;
	};

	const int format_version = use_compat ? ResourceLoaderText::FORMAT_VERSION_COMPAT : ResourceLoaderText::FORMAT_VERSION;

	const Ref<SceneState> state = packed_scene.is_valid() ? packed_scene->get_state() : Ref<SceneState>();
	if (state.is_valid()) {
		// Instanced scenes that no value held are referenced by the node tags.
		const int node_count = state->get_node_count();
		for (int i = 0; i < node_count; i++) {
			if (state->is_node_instance_placeholder(i)) {
				continue;
			}
			const Ref<PackedScene> instance = state->get_node_instance(i);
			if (instance.is_valid() && !external_resources.has(instance)) {
				external_resources[instance] = int64_to_string(external_resources.size() + 1) + "_" + Resource::generate_scene_unique_id();
			}
		}
	}

	// Header.
	{
		String title = state.is_valid() ? "[ov_scene " : "[ov_resource ";
		if (state.is_null()) {
			title += "type=" + _quoted(_resource_class_name(p_resource)) + " ";
			const Ref<Script> script(Object::cast_to<Script>(p_resource->get_script().get_validated_object()));
			if (script.is_valid()) {
				const String global_name = script->get_global_name();
				if (!global_name.is_empty()) {
					title += "script_class=" + _quoted(global_name) + " ";
				}
			}
		}
		title += "format=" + int64_to_string(format_version);
		const ResourceUID::ID uid = ResourceSaver::get_resource_id_for_path(local_path, true);
		if (uid != ResourceUID::INVALID_ID) {
			title += " uid=\"" + _uid_text(uid) + "\"";
		}
		f->store_string(title);
		f->store_line("]\n");
	}

	// External resources, numbered in the order they were met.
	{
		int counter = 1;
		for (KeyValue<Ref<Resource>, String> &E : external_resources) {
			E.value = int64_to_string(counter++);
		}
		for (const KeyValue<Ref<Resource>, String> &E : external_resources) {
			const String path = E.key->get_path();
			String line = "[ext_resource type=" + _quoted(E.key->get_saved_class_name());
			const ResourceUID::ID uid = ResourceSaver::get_resource_id_for_path(path, false);
			if (uid != ResourceUID::INVALID_ID) {
				line += " uid=\"" + _uid_text(uid) + "\"";
			}
			line += " path=" + _quoted(path) + " id=\"" + E.value + "\"]\n";
			f->store_string(line);
		}
		if (!external_resources.is_empty()) {
			f->store_line(String());
		}
	}

	// Sub-resource ids: the first in writing order keeps a repeated id; every
	// section written inline takes part, as they share one id space.
	HashSet<String> used_unique_ids;
	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E && E->next(); E = E->next()) {
		const Ref<Resource> &res = E->get();
		const String id = res->get_scene_unique_id();
		if (id.is_empty()) {
			continue;
		}
		if (used_unique_ids.has(id)) {
			res->set_scene_unique_id(String());
		} else {
			used_unique_ids.insert(id);
		}
	}

	// Sections.
	for (List<Ref<Resource>>::Element *E = saved_resources.front(); E; E = E->next()) {
		const Ref<Resource> res = E->get();
		ERR_CONTINUE(!resource_set.has(res));
		const bool main = E->next() == nullptr;

		if (main && state.is_valid()) {
			break; // The nodes follow.
		}

		if (main) {
			f->store_line("[resource]");
		} else {
			const String class_name = _resource_class_name(res);
			if (res->get_scene_unique_id().is_empty()) {
				String new_id;
				while (true) {
					new_id = class_name + "_" + Resource::generate_scene_unique_id();
					if (!used_unique_ids.has(new_id)) {
						break;
					}
				}
				res->set_scene_unique_id(new_id);
				used_unique_ids.insert(new_id);
			}
			const String id = res->get_scene_unique_id();
			f->store_line("[sub_resource type=" + _quoted(class_name) + " id=\"" + id + "\"]");
			if (takeover_paths) {
				res->set_path(local_path + "::" + id, true);
			}
			internal_resources[res] = id;
		}

		const Dictionary missing_resource_properties = res->get_meta("_missing_resources", Dictionary());

		List<PropertyInfo> property_list;
		res->get_property_list(&property_list);
		for (const PropertyInfo &PE : property_list) {
			if (skip_editor && PE.name.begins_with("__editor")) {
				continue;
			}
			if (PE.name == "metadata/_missing_resources") {
				continue;
			}
			if (!(PE.usage & PROPERTY_USAGE_STORAGE) && !missing_resource_properties.has(PE.name)) {
				continue;
			}

			const StringName name = PE.name;
			Variant value;
			if (PE.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const HashMap<StringName, Variant> *values = non_persistent_map.getptr(res);
				const Variant *stored = values ? values->getptr(name) : nullptr;
				if (stored) {
					value = *stored;
				}
			} else {
				value = res->get(name);
			}

			if (PE.type == Variant::OBJECT && missing_resource_properties.has(PE.name)) {
				// A placeholder kept aside by the loader goes back into its property.
				if (_as_resource(value).is_null()) {
					value = missing_resource_properties[PE.name];
				}
			}

			if (PE.name != "script") {
				const Variant default_value = _property_default(res.ptr(), name);
				if (default_value.get_type() != Variant::NIL) {
					Variant equal;
					bool valid = false;
					Variant::evaluate(Variant::OP_EQUAL, value, default_value, equal, valid);
					if (valid && equal.booleanize()) {
						continue;
					}
				}
			}

			if (PE.type == Variant::OBJECT && value.is_zero() && !(PE.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
				continue;
			}

			f->store_string(_encode_property_name(PE.name) + " = " + written(value) + "\n");
		}

		if (E->next()) {
			f->store_line(String());
		}
	}

	if (state.is_valid()) {
		const int node_count = state->get_node_count();
		for (int i = 0; i < node_count; i++) {
			String header = "[node name=" + _quoted(state->get_node_name(i));
			const StringName type = state->get_node_type(i);
			if (type != StringName()) {
				header += " type=" + _quoted(type);
			}
			const NodePath parent = state->get_node_path(i, true);
			if (!parent.is_empty()) {
				header += " parent=" + _quoted(String(parent.simplified()));
				const Vector<int32_t> parent_id_path = state->get_node_parent_id_path(i);
				if (!parent_id_path.is_empty()) {
					header += " parent_id_path=" + _plain_value(_id_path_array(parent_id_path));
				}
			}
			const NodePath owner = state->get_node_owner_path(i);
			if (!owner.is_empty() && owner != NodePath(".")) {
				header += " owner=" + _quoted(String(owner.simplified()));
				const Vector<int32_t> owner_id_path = state->get_node_owner_id_path(i);
				if (!owner_id_path.is_empty()) {
					header += " owner_uid_path=" + _plain_value(_id_path_array(owner_id_path));
				}
			}
			const int index = state->get_node_index(i);
			if (index >= 0) {
				header += " index=\"" + int64_to_string(index) + "\"";
			}
			const int32_t unique_id = state->get_node_unique_id(i);
			if (unique_id != 0) {
				header += " unique_id=" + int64_to_string(unique_id);
			}
			const Vector<String> deferred = state->get_node_deferred_nodepath_properties(i);
			if (!deferred.is_empty()) {
				PackedStringArray names;
				for (const String &name : deferred) {
					names.push_back(name);
				}
				header += " node_paths=" + _plain_value(names);
			}
			Vector<StringName> groups = state->get_node_groups(i);
			if (!groups.is_empty()) {
				std::vector<String> sorted;
				for (const StringName &g : groups) {
					sorted.push_back(String(g));
				}
				std::stable_sort(sorted.begin(), sorted.end());
				String text;
				for (const String &g : sorted) {
					if (!text.is_empty()) {
						text += ", ";
					}
					text += _quoted(g);
				}
				header += " groups=[" + text + "]";
			}
			f->store_string(header);

			const String placeholder = state->get_node_instance_placeholder(i);
			if (!placeholder.is_empty()) {
				f->store_string(" instance_placeholder=");
				f->store_string(written(placeholder));
			}
			const Ref<PackedScene> instance = state->get_node_instance(i);
			if (instance.is_valid()) {
				f->store_string(" instance=");
				f->store_string(written(Variant(instance.ptr())));
			}
			f->store_line("]");

			const int property_count = state->get_node_property_count(i);
			for (int j = 0; j < property_count; j++) {
				f->store_string(_encode_property_name(state->get_node_property_name(i, j)) + " = " + written(state->get_node_property_value(i, j)) + "\n");
			}

			if (i < node_count - 1) {
				f->store_line(String());
			}
		}

		const int connection_count = state->get_connection_count();
		for (int i = 0; i < connection_count; i++) {
			if (i == 0) {
				f->store_line(String());
			}
			String line = "[connection signal=" + _quoted(state->get_connection_signal(i));
			line += " from=" + _quoted(String(state->get_connection_source(i).simplified()));
			line += " to=" + _quoted(String(state->get_connection_target(i).simplified()));
			line += " method=" + _quoted(state->get_connection_method(i));
			const int flags = state->get_connection_flags(i);
			if (flags != Object::CONNECT_PERSIST) {
				line += " flags=" + int64_to_string(flags);
			}
			const Vector<int32_t> from_id_path = state->get_connection_source_id_path(i);
			if (!from_id_path.is_empty()) {
				line += " from_uid_path=" + _plain_value(_id_path_array(from_id_path));
			}
			const Vector<int32_t> to_id_path = state->get_connection_target_id_path(i);
			if (!to_id_path.is_empty()) {
				line += " to_uid_path=" + _plain_value(_id_path_array(to_id_path));
			}
			const int unbinds = state->get_connection_unbinds(i);
			if (unbinds > 0) {
				line += " unbinds=" + int64_to_string(unbinds);
			}
			f->store_string(line);
			const Array binds = state->get_connection_binds(i);
			if (!binds.is_empty()) {
				f->store_string(" binds= " + written(binds));
			}
			f->store_line("]");
		}

		const Vector<NodePath> editable = state->get_editable_instances();
		for (int i = 0; i < editable.size(); i++) {
			if (i == 0) {
				f->store_line(String());
			}
			f->store_line("[editable path=" + _quoted(String(editable[i])) + "]");
		}
	}

	f->flush();
	const Error file_err = f->get_error();
	f->close();
	f.unref();

	if (write_err != OK || (file_err != OK && file_err != ERR_FILE_EOF)) {
		DirAccess::remove_absolute(temp_path);
		if (write_err != OK) {
			ERR_FAIL_V_MSG(ERR_CANT_CREATE, "A value of '" + p_path + "' could not be written; the old file is left unchanged.");
		}
		return ERR_CANT_CREATE;
	}
	const Error rename_err = DirAccess::rename_absolute(temp_path, p_path);
	if (rename_err != OK) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Cannot replace '" + p_path + "' with its new content; the old file is left unchanged.");
	}
	return OK;
}

/* Id rewrite */

Error ResourceLoaderText::set_uid(Ref<FileAccess> p_f, ResourceUID::ID p_uid) {
	read_header(p_f, true);
	ERR_FAIL_COND_V(error != OK, error);
	ignore_resource_parsing = true;
	// The copy starts right after the header tag's closing bracket.
	_sync_file_position();

	Ref<FileAccess> fw = FileAccess::open(local_path + ".uidren", FileAccess::WRITE);
	if (fw.is_null()) {
		return ERR_CANT_CREATE;
	}

	if (is_scene) {
		fw->store_string("[ov_scene format=" + int64_to_string(format_version) + " uid=\"" + _uid_text(p_uid) + "\"]");
	} else {
		String header = "[ov_resource type=" + _quoted(res_type);
		if (!script_class.is_empty()) {
			header += " script_class=" + _quoted(script_class);
		}
		header += " format=" + int64_to_string(format_version) + " uid=\"" + _uid_text(p_uid) + "\"]";
		fw->store_string(header);
	}

	uint8_t buffer[4096];
	while (true) {
		const int64_t got = p_f->get_buffer(buffer, sizeof(buffer));
		if (got <= 0) {
			break;
		}
		fw->store_buffer(buffer, uint64_t(got));
		if (got < int64_t(sizeof(buffer))) {
			break;
		}
	}

	fw->flush();
	return fw->get_error() != OK ? ERR_CANT_CREATE : OK;
}

/* Format saver entry */

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (p_path.ends_with(".ovscn") && !Object::cast_to<PackedScene>(p_resource.ptr())) {
		return ERR_FILE_UNRECOGNIZED;
	}
	ResourceSaverText saver;
	return saver.save(p_path, p_resource, p_flags);
}

Error ResourceFormatSaverText::set_uid(const String &p_path, int64_t p_uid) {
	const String lc = p_path.to_lower();
	if (!lc.ends_with(".ovscn") && !lc.ends_with(".ovres")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	const String local = _localize(p_path);

	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		ERR_FAIL_V(ERR_CANT_OPEN);
	}

	const String temp_path = local + ".uidren";
	Error err = OK;
	{
		ResourceLoaderText loader;
		loader.set_local_path(local);
		loader.set_res_path(local);
		err = loader.set_uid(file, p_uid);
	}
	file.unref();

	if (err != OK) {
		if (FileAccess::exists(temp_path)) {
			DirAccess::remove_absolute(temp_path);
		}
		return err;
	}
	// One rename replaces the file; on failure the old one stays.
	err = DirAccess::rename_absolute(temp_path, local);
	if (err != OK) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(err, "Cannot replace '" + local + "' with its rewritten copy; the file is left unchanged.");
	}
	return OK;
}

bool ResourceFormatSaverText::recognize(const Ref<Resource> &p_resource) const {
	return true;
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<PackedScene>(p_resource.ptr())) {
		p_extensions->push_back("ovscn");
	} else {
		p_extensions->push_back("ovres");
	}
}
