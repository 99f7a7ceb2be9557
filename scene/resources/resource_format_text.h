#pragma once

// The text format of scenes and resources: UTF-8 files ending in "ovscn" (a
// packed scene) or "ovres" (any other resource). A file holds a header tag
// ("[ov_scene ...]" or "[ov_resource ...]"), then "ext_resource" tags for the
// resources it refers to in other files, "sub_resource" sections for the
// resources it owns, and either one "[resource]" section (a resource file) or
// the "node", "connection" and "editable" tags of a scene. Values use the
// text notation of VariantParser/VariantWriter.
//
// ResourceLoaderText reads one file for one operation; ResourceSaverText
// writes one file for one save. The format loader and saver keep no state,
// so any number of threads use them at once.
//
// Reading goes through the character stream's read-ahead buffer. Where the
// exact file position after a tag matters (dependency renaming, id rewrite),
// _tag_end_position() gives it from the file position and what is still
// buffered, and _sync_file_position() moves the file there.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"

class ResourceLoaderText {
	friend class ResourceFormatLoaderText;
	friend class ResourceFormatSaverText;
	friend struct ResourceLoaderTextTestAccess;

public:
	// The format versions: every version up to FORMAT_VERSION reads alike;
	// the writer uses FORMAT_VERSION_COMPAT while every value allows it.
	enum : int32_t {
		FORMAT_VERSION_COMPAT = 3,
		FORMAT_VERSION = 4,
	};

	// Nesting limit of the loads a text file starts for its external
	// resources, counted per thread across nested text loads. A chain of
	// files deeper than this (or a file that reaches itself through others
	// without the loader's own cycle check noticing) fails instead of
	// exhausting the stack.
	static constexpr int MAX_LOAD_DEPTH = 64;

private:
	String local_path;
	// The path given to the main resource or scene and named in messages.
	String res_path;
	String error_text;

	Ref<FileAccess> f;
	VariantParser::StreamFile stream;

	bool is_scene = false;
	int32_t format_version = FORMAT_VERSION;
	String res_type;
	String script_class;

	bool ignore_resource_parsing = false;

	struct ExtResourceEntry {
		Ref<ResourceLoader::LoadToken> load_token;
		String path;
		String type;
	};
	HashMap<String, ExtResourceEntry> ext_resources;
	HashMap<String, Ref<Resource>> int_resources;

	int resources_total = 0;
	int resource_current = 0;

	VariantParser::Tag next_tag;

	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;
	bool use_sub_threads = false;
	float *progress = nullptr;

	int lines = 0;
	ResourceUID::ID res_uid = ResourceUID::INVALID_ID;

	VariantParser::ResourceParser rp;

	Error error = OK;
	Ref<Resource> resource;

	// The state of a class scan, handed to its reference callbacks.
	struct DummyReadData {
		bool no_placeholders = false;
	};

	// The character stream over p_f, positioned where the file is.
	void _open_stream(const Ref<FileAccess> &p_f);
	// The file position just after the last character the parser took.
	uint64_t _tag_end_position() const;
	// Moves the file to _tag_end_position() and empties the stream's buffer.
	void _sync_file_position();

	// Reads one tag, or the property lines of a section up to the next tag,
	// with the reader's reference parser.
	Error _parse_tag(VariantParser::Tag &r_tag, VariantParser::ResourceParser *p_parser);

	// One property line of a resource that is being filled: an untyped array
	// or dictionary takes the typing of the property's current value.
	static void _set_resource_property(const Ref<Resource> &p_resource, const String &p_name, const Variant &p_value);

	// The progress pass: counts the sections once, then each step reports.
	void count_progress_total();
	void _progress_step();

	static Error _parse_sub_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	static Error _parse_ext_resources(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	Error _parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	Error _parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);

	// The scan's reference callbacks: they read a reference and give null.
	static Error _parse_sub_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	static Error _parse_ext_resource_dummys(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);
	static Error _parse_resource_dummy(DummyReadData *p_data, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str, bool p_sub);

	// The scene from the node, connection and editable tags, starting at the
	// current (node) tag; null on failure, with error set.
	Ref<PackedScene> _parse_node_tag(VariantParser::ResourceParser &parser);

	// Steps of load().
	Error _load_ext_resources();
	Error _load_sub_resources();
	Error _load_main_resource();
	Error _load_scene();

	// "path:line - Parse Error: text." through the error printer.
	void _printerr();
	// Marks the file corrupt with p_text, prints it and answers the error.
	Error _fail_corrupt(const String &p_text);

	// Header-only reads shared by the three header queries; false when the
	// header tag could not be read (reported).
	bool _read_header_only(const Ref<FileAccess> &p_f, VariantParser::Tag &r_tag);

public:
	void set_local_path(const String &p_local_path) { local_path = p_local_path; }
	void set_res_path(const String &p_res_path) { res_path = p_res_path; }
	void set_cache_mode(ResourceFormatLoader::CacheMode p_mode) { cache_mode = p_mode; }
	void set_cache_mode_for_external(ResourceFormatLoader::CacheMode p_mode) { cache_mode_for_external = p_mode; }
	void set_use_sub_threads(bool p_use) { use_sub_threads = p_use; }
	void set_progress(float *r_progress) { progress = r_progress; }

	Ref<Resource> get_resource() const { return resource; }
	Error get_error() const { return error; }
	const String &get_error_text() const { return error_text; }
	int get_format_version() const { return format_version; }
	ResourceUID::ID get_uid() const { return res_uid; }
	bool is_scene_file() const { return is_scene; }

	// Reads the header tag and, unless p_skip_first_tag, the first section tag.
	void read_header(Ref<FileAccess> p_f, bool p_skip_first_tag = false);
	// Loads everything after read_header(); the result stays in get_resource().
	Error load();

	String read_resource_type(Ref<FileAccess> p_f);
	String read_script_class(Ref<FileAccess> p_f);
	ResourceUID::ID read_uid(Ref<FileAccess> p_f);

	void get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	// Writes p_path + ".depren": the file with its header and ext_resource
	// tags written anew through p_map; the file read is left unchanged.
	Error rename_dependencies(Ref<FileAccess> p_f, const String &p_path, const HashMap<String, String> &p_map);
	// Adds the classes named by the file; expects read_header() first.
	Error get_classes_used(HashSet<StringName> *r_classes);

	// Writes the local path + ".uidren": the file with a new header carrying
	// p_uid (defined with the saver).
	Error set_uid(Ref<FileAccess> p_f, ResourceUID::ID p_uid);

	ResourceLoaderText();
};

class ResourceFormatLoaderText : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderText, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override;
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

class ResourceSaverText {
	String local_path;
	Ref<PackedScene> packed_scene;
	bool takeover_paths = false;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;

	// Values of non-persistent properties, read once while collecting.
	HashMap<Ref<Resource>, HashMap<StringName, Variant>, ResourceRefHasher> non_persistent_map;

	HashSet<Ref<Resource>, ResourceRefHasher> resource_set;
	List<Ref<Resource>> saved_resources;
	HashMap<Ref<Resource>, String, ResourceRefHasher> external_resources;
	HashMap<Ref<Resource>, String, ResourceRefHasher> internal_resources;

	// Cleared when a value needs the notation of the newer format version.
	bool use_compat = true;
	// Set when the collection pass stopped at its depth limit: the save fails.
	bool find_failed = false;

	// Nesting limit of values and resources walked by the collection pass.
	static constexpr int MAX_FIND_DEPTH = VariantWriter::MAX_RECURSION;

	// The collection pass: which resources go inline and in which order,
	// which ones are external.
	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	// The reference text of a resource inside a value.
	String _write_resource(const Ref<Resource> &p_resource);
	static String _write_resources(void *p_ud, const Ref<Resource> &p_resource);

	// A property name as a line key: bare, or quoted with escapes.
	static String _encode_property_name(const String &p_name);

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
};

class ResourceFormatSaverText : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverText, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
