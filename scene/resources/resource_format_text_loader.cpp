// The text format's reader: header, external and sub-resources, the main
// resource or the scene.

#include "scene/resources/resource_format_text.h"

#include "core/config/project_settings.h"
#include "core/error/error_list.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"

#include <atomic>

namespace {

// Text loads running on this thread, each inside the one before: a file's
// external resources load while it is read, on this thread unless they go
// to worker threads.
thread_local int text_load_depth = 0;

struct TextLoadDepthScope {
	TextLoadDepthScope() { text_load_depth++; }
	~TextLoadDepthScope() { text_load_depth--; }
};

String _localize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

ResourceUID::ID _text_to_uid(const String &p_text) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->text_to_id(p_text) : ResourceUID::INVALID_ID;
}

// Whether a "res://" or "user://" path climbs above its root through "..".
bool _leaves_root(const String &p_path) {
	int root = 0;
	if (p_path.begins_with("res://")) {
		root = 6;
	} else if (p_path.begins_with("user://")) {
		root = 7;
	} else {
		return false;
	}
	const String relative = p_path.substr(root).replace_char('\\', '/').simplify_path();
	return relative == ".." || relative.begins_with("../") || relative.begins_with("/..");
}

// A field that may be written as a number or as a string holding one.
int64_t _int_field(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return String(p_value).to_int();
	}
	return p_value;
}

// A reference's id: a string, or an old-style number used through its text.
String _id_text(const VariantParser::Token &p_token) {
	if (p_token.type == VariantParser::TK_NUMBER) {
		const Variant &v = p_token.value;
		if (v.get_type() == Variant::INT) {
			return String::num_int64(int64_t(v));
		}
		return String(v);
	}
	return String(p_token.value);
}

// Creates a resource of class p_type for a sub-resource or the main
// resource; sets r_error_text when the class is unknown or not a resource.
Ref<Resource> _create_resource(const String &p_type, String &r_error_text) {
	const StringName type = p_type;
	if (!ClassDB::class_exists(type)) {
		r_error_text = vformat("Can't create sub resource of type '%s'", p_type);
		return Ref<Resource>();
	}
	// Checked before creating, so that a file never makes an object of a
	// class that is not a resource.
	if (!ClassDB::is_parent_class(type, "Resource")) {
		r_error_text = vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type);
		return Ref<Resource>();
	}
	Object *obj = ClassDB::instantiate(type);
	if (!obj) {
		r_error_text = vformat("Can't create sub resource of type '%s'", p_type);
		return Ref<Resource>();
	}
	Resource *r = Object::cast_to<Resource>(obj);
	if (!r) {
		memdelete(obj);
		r_error_text = vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type);
		return Ref<Resource>();
	}
	return Ref<Resource>(r);
}

// The field names of the scene tags, made once: every node looks up a dozen.
struct SceneTagKeys {
	const String name = "name";
	const String type = "type";
	const String parent = "parent";
	const String parent_id_path = "parent_id_path";
	const String owner = "owner";
	const String owner_uid_path = "owner_uid_path";
	const String index = "index";
	const String unique_id = "unique_id";
	const String node_paths = "node_paths";
	const String groups = "groups";
	const String instance_placeholder = "instance_placeholder";
	const String instance = "instance";
	const String signal = "signal";
	const String from = "from";
	const String to = "to";
	const String method = "method";
	const String flags = "flags";
	const String from_uid_path = "from_uid_path";
	const String to_uid_path = "to_uid_path";
	const String unbinds = "unbinds";
	const String binds = "binds";
	const String path = "path";
};

const SceneTagKeys &_scene_tag_keys() {
	static const SceneTagKeys keys;
	return keys;
}

} // namespace

ResourceLoaderText::ResourceLoaderText() :
		stream(true) {
}

void ResourceLoaderText::_open_stream(const Ref<FileAccess> &p_f) {
	stream = VariantParser::StreamFile(true);
	stream.f = p_f;
}

uint64_t ResourceLoaderText::_tag_end_position() const {
	uint32_t buffered = 0;
	stream.peek_buffered(buffered);
	return f->get_position() - buffered;
}

void ResourceLoaderText::_sync_file_position() {
	const uint64_t pos = _tag_end_position();
	f->seek(pos);
	_open_stream(f);
}

Error ResourceLoaderText::_parse_tag(VariantParser::Tag &r_tag, VariantParser::ResourceParser *p_parser) {
	return VariantParser::parse_tag(&stream, lines, error_text, r_tag, p_parser);
}

void ResourceLoaderText::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", res_path, lines, error_text));
}

Error ResourceLoaderText::_fail_corrupt(const String &p_text) {
	error = ERR_FILE_CORRUPT;
	error_text = p_text;
	_printerr();
	return error;
}

void ResourceLoaderText::_set_resource_property(const Ref<Resource> &p_resource, const String &p_name, const Variant &p_value) {
	const StringName name = p_name;
	Variant value = p_value;
	ResourceLoader::match_property_container_type(p_resource, name, value);
	p_resource->set(name, value);
}

/* Progress */

void ResourceLoaderText::count_progress_total() {
	Ref<FileAccess> pf = FileAccess::open(f->get_path(), FileAccess::READ);
	if (pf.is_null()) {
		return;
	}
	resources_total = 0;
	resource_current = 0;
	bool main_counted = false;
	while (!pf->eof_reached()) {
		const String line = pf->get_line().strip_edges();
		if (line.begins_with("[sub_resource ")) {
			resources_total++;
		} else if (!main_counted && (line.begins_with("[resource]") || line.begins_with("[node "))) {
			resources_total++;
			main_counted = true;
		}
	}
}

void ResourceLoaderText::_progress_step() {
	resource_current++;
	if (progress && resources_total > 0) {
		std::atomic_ref<float>(*progress).store(float(resource_current) / float(resources_total), std::memory_order_relaxed);
	}
}

/* Reference callbacks */

Error ResourceLoaderText::_parse_sub_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return static_cast<ResourceLoaderText *>(p_self)->_parse_sub_resource(p_stream, r_res, line, r_err_str);
}

Error ResourceLoaderText::_parse_ext_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return static_cast<ResourceLoaderText *>(p_self)->_parse_ext_resource(p_stream, r_res, line, r_err_str);
}

Error ResourceLoaderText::_parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or string";
		return ERR_PARSE_ERROR;
	}

	const String id = _id_text(token);
	ERR_FAIL_COND_V(!int_resources.has(id), ERR_INVALID_PARAMETER);
	r_res = int_resources[id];

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error ResourceLoaderText::_parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_NUMBER && token.type != VariantParser::TK_STRING) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}

	const String id = _id_text(token);
	Error err = OK;

	if (!ignore_resource_parsing) {
		const ExtResourceEntry *entry = ext_resources.getptr(id);
		if (!entry) {
			r_err_str = "Can't load cached ext-resource id: " + id;
			return ERR_PARSE_ERROR;
		}

		if (entry->load_token.is_valid()) {
			Ref<Resource> res = ResourceLoader::finish_load(entry->load_token, &err);
			if (res.is_null()) {
				if (ResourceLoader::get_abort_on_missing_resources() && !ResourceLoader::is_clearing_tasks()) {
					error = ERR_FILE_MISSING_DEPENDENCIES;
					error_text = "[ext_resource] referenced non-existent resource at: " + entry->path;
					_printerr();
					err = error;
				}
			} else {
				err = OK;
				r_res = res;
			}
		}
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	return err;
}

/* Header */

void ResourceLoaderText::read_header(Ref<FileAccess> p_f, bool p_skip_first_tag) {
	error = OK;
	lines = 1;
	f = p_f;
	_open_stream(f);
	is_scene = false;
	ignore_resource_parsing = false;

	VariantParser::Tag tag;
	const Error err = _parse_tag(tag, nullptr);
	if (err) {
		error = err;
		_printerr();
		return;
	}

	if (tag.fields.has("format")) {
		format_version = int(tag.fields["format"]);
		if (format_version > FORMAT_VERSION) {
			error_text = "Saved with newer format version";
			_printerr();
			error = ERR_FILE_UNRECOGNIZED;
			return;
		}
	} else {
		format_version = FORMAT_VERSION;
	}

	if (tag.name == "ov_scene") {
		is_scene = true;
	} else if (tag.name == "ov_resource") {
		if (!tag.fields.has("type")) {
			error_text = "Missing 'type' field in 'ov_resource' tag";
			_printerr();
			error = ERR_PARSE_ERROR;
			return;
		}
		if (tag.fields.has("script_class")) {
			script_class = tag.fields["script_class"];
		}
		res_type = tag.fields["type"];
	} else {
		error_text = vformat("Unrecognized file type '%s'", tag.name);
		_printerr();
		error = ERR_PARSE_ERROR;
		return;
	}

	if (tag.fields.has("uid")) {
		res_uid = _text_to_uid(tag.fields["uid"]);
	} else {
		res_uid = ResourceUID::INVALID_ID;
	}

	if (!p_skip_first_tag) {
		if (_parse_tag(next_tag, &rp) != OK) {
			error_text = "Unexpected end of file";
			_printerr();
			error = ERR_FILE_CORRUPT;
		}
	}

	rp.ext_resource_func = _parse_ext_resources;
	rp.sub_resource_func = _parse_sub_resources;
	rp.userdata = this;
}

bool ResourceLoaderText::_read_header_only(const Ref<FileAccess> &p_f, VariantParser::Tag &r_tag) {
	error = OK;
	lines = 1;
	f = p_f;
	_open_stream(f);
	ignore_resource_parsing = true;

	const Error err = _parse_tag(r_tag, nullptr);
	if (err) {
		_printerr();
		return false;
	}
	return true;
}

String ResourceLoaderText::read_resource_type(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_header_only(p_f, tag)) {
		return "";
	}
	if (tag.fields.has("format") && int(tag.fields["format"]) > FORMAT_VERSION) {
		error_text = "Saved with newer format version";
		_printerr();
		return "";
	}
	if (tag.name == "ov_scene") {
		return "PackedScene";
	}
	if (tag.name != "ov_resource") {
		return "";
	}
	if (!tag.fields.has("type")) {
		error_text = "Missing 'type' field in 'ov_resource' tag";
		_printerr();
		return "";
	}
	return tag.fields["type"];
}

String ResourceLoaderText::read_script_class(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_header_only(p_f, tag)) {
		return "";
	}
	if (tag.fields.has("format") && int(tag.fields["format"]) > FORMAT_VERSION) {
		error_text = "Saved with newer format version";
		_printerr();
		return "";
	}
	if (tag.name != "ov_resource" || !tag.fields.has("script_class")) {
		return "";
	}
	return tag.fields["script_class"];
}

ResourceUID::ID ResourceLoaderText::read_uid(Ref<FileAccess> p_f) {
	VariantParser::Tag tag;
	if (!_read_header_only(p_f, tag)) {
		return ResourceUID::INVALID_ID;
	}
	if (tag.fields.has("uid")) {
		return _text_to_uid(tag.fields["uid"]);
	}
	return ResourceUID::INVALID_ID;
}

/* Load */

Error ResourceLoaderText::_load_ext_resources() {
	while (next_tag.name == "ext_resource") {
		if (!next_tag.fields.has("path")) {
			return _fail_corrupt("Missing 'path' in external resource tag");
		}
		if (!next_tag.fields.has("type")) {
			return _fail_corrupt("Missing 'type' in external resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail_corrupt("Missing 'id' in external resource tag");
		}

		String path = next_tag.fields["path"];
		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];

		if (next_tag.fields.has("uid")) {
			const String uidt = next_tag.fields["uid"];
			const ResourceUID::ID uid = _text_to_uid(uidt);
			ResourceUID *uids = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				// The unique id wins over the path: the file may have moved.
				path = uids->get_id_path(uid);
			} else {
				_err_print_error_string("load", __FILE__, __LINE__, vformat("%s:%d - ext_resource, invalid UID: %s - using text path instead: %s", res_path, lines, uidt, path), false, ERROR_TYPE_WARNING);
			}
		}

		if (!path.contains("://") && path.is_relative_path()) {
			// The path is relative to the folder of this file.
			path = _localize(local_path.get_base_dir().path_join(path));
		}

		ExtResourceEntry &entry = ext_resources[id];
		entry.path = path;
		entry.type = type;
		entry.load_token = Ref<ResourceLoader::LoadToken>();
		if (_leaves_root(path)) {
			// Refused like a file that is not there.
			ERR_PRINT(vformat("%s:%d - External resource path '%s' leads outside its root.", res_path, lines, path));
		} else {
			entry.load_token = ResourceLoader::_load_start(path, type, use_sub_threads ? ResourceLoader::LOAD_THREAD_DISTRIBUTE : ResourceLoader::LOAD_THREAD_CURRENT, cache_mode_for_external);
		}
		if (entry.load_token.is_null() && ResourceLoader::get_abort_on_missing_resources()) {
			return _fail_corrupt("[ext_resource] referenced non-existent resource at: " + path);
		}

		error = _parse_tag(next_tag, &rp);
		if (error) {
			_printerr();
			return error;
		}
	}
	return OK;
}

Error ResourceLoaderText::_load_sub_resources() {
	while (next_tag.name == "sub_resource") {
		if (!next_tag.fields.has("type")) {
			return _fail_corrupt("Missing 'type' in external resource tag");
		}
		if (!next_tag.fields.has("id")) {
			return _fail_corrupt("Missing 'id' in external resource tag");
		}

		const String type = next_tag.fields["type"];
		const String id = next_tag.fields["id"];
		const String path = local_path + "::" + id;

		Ref<Resource> res;
		bool do_assign = false;

		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && ResourceCache::has(path)) {
			// Refill the cached one in place when it has the stored class.
			Ref<Resource> cached = ResourceCache::get_ref(path);
			if (cached.is_valid() && cached->get_class() == type) {
				cached->reset_state();
				res = cached;
				do_assign = true;
			}
		}

		if (res.is_null()) {
			Ref<Resource> cache = cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE ? ResourceCache::get_ref(path) : Ref<Resource>();
			if (cache.is_valid()) {
				// The cached one stays as it is; its lines are read and dropped.
				res = cache;
			} else {
				res = _create_resource(type, error_text);
				if (res.is_null()) {
					_printerr();
					error = ERR_FILE_CORRUPT;
					return error;
				}
				do_assign = true;
			}
		}

		_progress_step();
		int_resources[id] = res;

		if (do_assign) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
			res->set_scene_unique_id(id);
		}

		while (true) {
			String assign;
			Variant value;
			next_tag.name = String();
			error = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, &rp);
			if (error) {
				_printerr();
				return error;
			}
			if (!assign.is_empty()) {
				if (do_assign) {
					_set_resource_property(res, assign, value);
				}
			} else if (!next_tag.name.is_empty()) {
				error = OK;
				break;
			} else {
				return _fail_corrupt("Premature end of file while parsing [sub_resource]");
			}
		}
	}
	return OK;
}

Error ResourceLoaderText::_load_main_resource() {
	resource = ResourceLoader::get_ref_override(local_path);
	if (resource.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE) {
		Ref<Resource> cached = ResourceCache::get_ref(local_path);
		if (cached.is_valid() && cached->get_class() == res_type) {
			cached->reset_state();
			resource = cached;
		}
	}
	if (resource.is_null()) {
		resource = _create_resource(res_type, error_text);
		if (resource.is_null()) {
			_printerr();
			error = ERR_FILE_CORRUPT;
			return error;
		}
	}

	while (true) {
		String assign;
		Variant value;
		next_tag.name = String();
		error = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, &rp);
		if (error) {
			if (error == ERR_FILE_EOF) {
				break;
			}
			_printerr();
			return error;
		}
		if (!assign.is_empty()) {
			_set_resource_property(resource, assign, value);
		} else if (!next_tag.name.is_empty()) {
			return _fail_corrupt("Extra tag found when parsing main resource file");
		} else {
			return _fail_corrupt("Premature end of file while parsing [sub_resource]");
		}
	}

	error = OK;
	if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
		resource->set_path_cache(res_path);
	} else {
		if (!ResourceCache::has(res_path)) {
			resource->set_path(res_path);
		}
		resource->set_translation_remapped(false);
	}
	_progress_step();
	return OK;
}

Error ResourceLoaderText::_load_scene() {
	Ref<PackedScene> packed_scene = _parse_node_tag(rp);
	if (packed_scene.is_null()) {
		return error;
	}

	error = OK;
	resource = packed_scene;
	if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
		packed_scene->get_state()->set_path(res_path);
		packed_scene->set_path_cache(res_path);
	} else if (!ResourceCache::has(res_path)) {
		packed_scene->set_path(res_path);
	}
	_progress_step();
	return error;
}

Error ResourceLoaderText::load() {
	if (error != OK) {
		return error;
	}

	TextLoadDepthScope depth;
	if (text_load_depth > MAX_LOAD_DEPTH) {
		error = ERR_CYCLIC_LINK;
		error_text = vformat("External resources nest deeper than %d files", MAX_LOAD_DEPTH);
		_printerr();
		return error;
	}

	if (progress) {
		count_progress_total();
	}

	if (_load_ext_resources() != OK) {
		return error;
	}
	if (_load_sub_resources() != OK) {
		return error;
	}

	if (next_tag.name == "resource") {
		if (!is_scene) {
			return _load_main_resource();
		}
		error_text = "Unexpected 'resource' tag in a scene file";
	} else if (next_tag.name == "node") {
		if (is_scene) {
			return _load_scene();
		}
		error_text = "Unexpected 'node' tag in a resource file";
	} else {
		error_text = vformat("Unknown tag '%s' in file", next_tag.name);
	}
	_printerr();
	error = ERR_FILE_CORRUPT;
	return error;
}

/* Scene */

Ref<PackedScene> ResourceLoaderText::_parse_node_tag(VariantParser::ResourceParser &parser) {
	Ref<PackedScene> packed_scene = ResourceLoader::get_ref_override(local_path);
	if (packed_scene.is_null()) {
		packed_scene.instantiate();
	}
	Ref<SceneState> state = packed_scene->get_state();
	const SceneTagKeys &keys = _scene_tag_keys();

	while (true) {
		if (next_tag.name == "node") {
			HashMap<String, Variant> &fields = next_tag.fields;

			int name = -1;
			if (fields.has(keys.name)) {
				name = state->add_name(StringName(String(fields[keys.name])));
			}

			int parent = -1;
			if (fields.has(keys.parent)) {
				NodePath np = NodePath(String(fields[keys.parent]));
				np.prepend_period();
				PackedInt32Array id_path;
				if (fields.has(keys.parent_id_path)) {
					id_path = fields[keys.parent_id_path];
				}
				parent = state->add_node_path(np, id_path);
			}

			const int32_t unique_id = fields.has(keys.unique_id) ? int32_t(_int_field(fields[keys.unique_id])) : 0;

			int type = SceneState::TYPE_INSTANTIATED;
			if (fields.has(keys.type)) {
				type = state->add_name(StringName(String(fields[keys.type])));
			}

			HashSet<StringName> path_properties;
			if (fields.has(keys.node_paths)) {
				const PackedStringArray names = fields[keys.node_paths];
				for (const String &property : names) {
					path_properties.insert(property);
				}
			}

			int instance = -1;
			if (fields.has(keys.instance)) {
				const int value = state->add_value(fields[keys.instance]);
				if (state->get_node_count() == 0 && parent == -1) {
					// The first node without a parent: this scene inherits that one.
					state->set_base_scene(value);
				} else {
					instance = value;
				}
			}

			if (fields.has(keys.instance_placeholder)) {
				const int value = state->add_value(String(fields[keys.instance_placeholder]));
				if (state->get_node_count() == 0) {
					error = ERR_FILE_CORRUPT;
					error_text = "Instance Placeholder can't be used for inheritance";
					_printerr();
					return Ref<PackedScene>();
				}
				instance = value | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER;
			}

			int owner = -1;
			if (fields.has(keys.owner)) {
				PackedInt32Array id_path;
				if (fields.has(keys.owner_uid_path)) {
					id_path = fields[keys.owner_uid_path];
				}
				owner = state->add_node_path(NodePath(String(fields[keys.owner])), id_path);
			} else if (parent != -1 && !(type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
				owner = 0; // The root.
			}

			const int index = fields.has(keys.index) ? int(_int_field(fields[keys.index])) : -1;

			const int node_id = state->add_node(parent, owner, type, name, instance, index, unique_id);

			if (fields.has(keys.groups)) {
				const Array groups = fields[keys.groups];
				for (const Variant &group : groups) {
					state->add_node_group(node_id, state->add_name(StringName(String(group))));
				}
			}

			while (true) {
				String assign;
				Variant value;
				next_tag.name = String();
				error = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, &parser);
				if (error == OK || error == ERR_FILE_MISSING_DEPENDENCIES) {
					if (!assign.is_empty()) {
						const StringName assign_name = assign;
						const int name_idx = state->add_name(assign_name);
						const int value_idx = state->add_value(error == OK ? value : Variant());
						state->add_node_property(node_id, name_idx, value_idx, path_properties.has(assign_name));
					} else if (!next_tag.name.is_empty()) {
						break;
					}
				} else if (error == ERR_FILE_EOF) {
					error = OK;
					return packed_scene;
				} else {
					ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", error_texts[error], res_path, lines));
					return Ref<PackedScene>();
				}
			}
		} else if (next_tag.name == "connection") {
			HashMap<String, Variant> &fields = next_tag.fields;
			const char *missing = nullptr;
			if (!fields.has(keys.from)) {
				missing = "missing 'from' field from connection tag";
			} else if (!fields.has(keys.to)) {
				missing = "missing 'to' field from connection tag";
			} else if (!fields.has(keys.signal)) {
				missing = "missing 'signal' field from connection tag";
			} else if (!fields.has(keys.method)) {
				missing = "missing 'method' field from connection tag";
			}
			if (missing) {
				error = ERR_FILE_CORRUPT;
				error_text = missing;
				_printerr();
				return Ref<PackedScene>();
			}

			const NodePath from = NodePath(String(fields[keys.from]));
			const NodePath to = NodePath(String(fields[keys.to]));
			const StringName method = String(fields[keys.method]);
			const StringName signal = String(fields[keys.signal]);
			Array binds;
			if (fields.has(keys.binds)) {
				binds = fields[keys.binds];
			}
			PackedInt32Array from_id_path;
			if (fields.has(keys.from_uid_path)) {
				from_id_path = fields[keys.from_uid_path];
			}
			PackedInt32Array to_id_path;
			if (fields.has(keys.to_uid_path)) {
				to_id_path = fields[keys.to_uid_path];
			}
			const int flags = fields.has(keys.flags) ? int(_int_field(fields[keys.flags])) : Object::CONNECT_PERSIST;
			const int unbinds = fields.has(keys.unbinds) ? int(_int_field(fields[keys.unbinds])) : 0;

			Vector<int32_t> bind_ints;
			for (const Variant &bind : binds) {
				bind_ints.push_back(state->add_value(bind));
			}

			const int from_idx = state->add_node_path(from.simplified(), from_id_path);
			const int to_idx = state->add_node_path(to.simplified(), to_id_path);
			const int signal_idx = state->add_name(signal);
			const int method_idx = state->add_name(method);
			state->add_connection(from_idx, to_idx, signal_idx, method_idx, flags, unbinds, bind_ints);

			error = _parse_tag(next_tag, &parser);
			if (error) {
				if (error == ERR_FILE_EOF) {
					error = OK;
					return packed_scene;
				}
				_printerr();
				return Ref<PackedScene>();
			}
		} else if (next_tag.name == "editable") {
			if (!next_tag.fields.has(keys.path)) {
				error = ERR_FILE_CORRUPT;
				error_text = "Missing 'path' field from editable tag";
				_printerr();
				return Ref<PackedScene>();
			}

			state->add_editable_instance(NodePath(String(next_tag.fields[keys.path])).simplified());

			error = _parse_tag(next_tag, &parser);
			if (error) {
				if (error == ERR_FILE_EOF) {
					error = OK;
					return packed_scene;
				}
				_printerr();
				return Ref<PackedScene>();
			}
		} else {
			error = ERR_FILE_CORRUPT;
			error_text = vformat("Unknown tag '%s' in file", next_tag.name);
			_printerr();
			return Ref<PackedScene>();
		}
	}
}
