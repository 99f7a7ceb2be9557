#pragma once

// The binary resource format: one main resource with the sub-resources it
// owns, a table of the other resource files it references and every stored
// property in a compact typed encoding. Plain files begin with "RSRC";
// compressed ones are the block-compressed container with the magic "RSCC"
// around the same bytes (without the leading magic).
//
// Layout, after the magic: the big-endian word and a reserved word (always
// little-endian), then in the file's byte order the engine major and minor
// versions, the format version, the main class name, the import metadata
// offset, the flags, the unique id, the script class (with its flag), 11
// reserved words, the string table, the external table, the internal table,
// the resource bodies and the trailing "RSRC".
//
// ResourceLoaderBinary reads one file for one operation; ResourceWriterBinary
// writes one file for one save or id rewrite. The format loader and saver
// keep no state, so any number of threads use them at once.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"

class Script;

// The numbers of the format. The value codes are listed in one table with
// gaps: every code not named here is a corrupt file.
struct ResourceFormatBinary {
	enum : uint32_t {
		FORMAT_VERSION = 6,
		// Files of this version or newer can have their tables rewritten in place.
		FORMAT_VERSION_CAN_RENAME_DEPS = 1,
		// Older files store one subname more in every node path.
		FORMAT_VERSION_NO_NODEPATH_PROPERTY = 3,
		ENGINE_VERSION_MAJOR = 4,
		ENGINE_VERSION_MINOR = 6,
	};

	enum : uint32_t {
		HEADER_FLAG_SCENE_IDS = 1,
		HEADER_FLAG_UIDS = 2,
		HEADER_FLAG_REAL64 = 4,
		HEADER_FLAG_SCRIPT_CLASS = 8,
		RESERVED_FIELDS = 11,
	};

	enum : uint32_t {
		REF_KIND_NONE = 0,
		REF_KIND_PATH = 1,
		REF_KIND_INTERNAL = 2,
		REF_KIND_EXTERNAL = 3,
	};

	enum : uint32_t {
		VARIANT_NIL = 1,
		VARIANT_BOOL = 2,
		VARIANT_INT = 3,
		VARIANT_FLOAT = 4,
		VARIANT_STRING = 5,
		VARIANT_VECTOR2 = 10,
		VARIANT_RECT2 = 11,
		VARIANT_VECTOR3 = 12,
		VARIANT_PLANE = 13,
		VARIANT_QUATERNION = 14,
		VARIANT_AABB = 15,
		VARIANT_BASIS = 16,
		VARIANT_TRANSFORM3D = 17,
		VARIANT_TRANSFORM2D = 18,
		VARIANT_COLOR = 20,
		VARIANT_NODE_PATH = 22,
		VARIANT_RID = 23,
		VARIANT_OBJECT = 24,
		VARIANT_DICTIONARY = 26,
		VARIANT_ARRAY = 30,
		VARIANT_PACKED_BYTE_ARRAY = 31,
		VARIANT_PACKED_INT32_ARRAY = 32,
		VARIANT_PACKED_FLOAT32_ARRAY = 33,
		VARIANT_PACKED_STRING_ARRAY = 34,
		VARIANT_PACKED_VECTOR3_ARRAY = 35,
		VARIANT_PACKED_COLOR_ARRAY = 36,
		VARIANT_PACKED_VECTOR2_ARRAY = 37,
		VARIANT_INT64 = 40,
		VARIANT_DOUBLE = 41,
		VARIANT_CALLABLE = 42,
		VARIANT_SIGNAL = 43,
		VARIANT_STRING_NAME = 44,
		VARIANT_VECTOR2I = 45,
		VARIANT_RECT2I = 46,
		VARIANT_VECTOR3I = 47,
		VARIANT_PACKED_INT64_ARRAY = 48,
		VARIANT_PACKED_FLOAT64_ARRAY = 49,
		VARIANT_VECTOR4 = 50,
		VARIANT_VECTOR4I = 51,
		VARIANT_PROJECTION = 52,
		VARIANT_PACKED_VECTOR4_ARRAY = 53,
	};

	// The value codes of the types stored through a shared description: the
	// fixed-size math types (core/variant/math_type_layout.h) and the packed
	// arrays (core/variant/packed_array_layout.h).
	struct TypeCode {
		uint32_t code;
		Variant::Type type;
	};
	static constexpr TypeCode MATH_VALUE_CODES[] = {
		{ VARIANT_VECTOR2, Variant::VECTOR2 },
		{ VARIANT_VECTOR2I, Variant::VECTOR2I },
		{ VARIANT_RECT2, Variant::RECT2 },
		{ VARIANT_RECT2I, Variant::RECT2I },
		{ VARIANT_VECTOR3, Variant::VECTOR3 },
		{ VARIANT_VECTOR3I, Variant::VECTOR3I },
		{ VARIANT_TRANSFORM2D, Variant::TRANSFORM2D },
		{ VARIANT_VECTOR4, Variant::VECTOR4 },
		{ VARIANT_VECTOR4I, Variant::VECTOR4I },
		{ VARIANT_PLANE, Variant::PLANE },
		{ VARIANT_QUATERNION, Variant::QUATERNION },
		{ VARIANT_AABB, Variant::AABB },
		{ VARIANT_BASIS, Variant::BASIS },
		{ VARIANT_TRANSFORM3D, Variant::TRANSFORM3D },
		{ VARIANT_PROJECTION, Variant::PROJECTION },
	};
	static constexpr TypeCode PACKED_ARRAY_CODES[] = {
		{ VARIANT_PACKED_BYTE_ARRAY, Variant::PACKED_BYTE_ARRAY },
		{ VARIANT_PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY },
		{ VARIANT_PACKED_INT64_ARRAY, Variant::PACKED_INT64_ARRAY },
		{ VARIANT_PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT32_ARRAY },
		{ VARIANT_PACKED_FLOAT64_ARRAY, Variant::PACKED_FLOAT64_ARRAY },
		{ VARIANT_PACKED_STRING_ARRAY, Variant::PACKED_STRING_ARRAY },
		{ VARIANT_PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR2_ARRAY },
		{ VARIANT_PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR3_ARRAY },
		{ VARIANT_PACKED_COLOR_ARRAY, Variant::PACKED_COLOR_ARRAY },
		{ VARIANT_PACKED_VECTOR4_ARRAY, Variant::PACKED_VECTOR4_ARRAY },
	};
	// The type of p_code in p_table; NIL when it is not there.
	template <size_t N>
	static constexpr Variant::Type type_of_code(const TypeCode (&p_table)[N], uint32_t p_code) {
		for (const TypeCode &entry : p_table) {
			if (entry.code == p_code) {
				return entry.type;
			}
		}
		return Variant::NIL;
	}
	// The code of p_type in p_table; 0 when it is not there.
	template <size_t N>
	static constexpr uint32_t code_of_type(const TypeCode (&p_table)[N], Variant::Type p_type) {
		for (const TypeCode &entry : p_table) {
			if (entry.type == p_type) {
				return entry.code;
			}
		}
		return 0;
	}
};

class ResourceLoaderBinary {
	friend class ResourceFormatLoaderBinary;

	bool translation_remapped = false;
	String local_path;
	// The base of sub-resource paths; always equal to local_path.
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;

	Ref<FileAccess> f;
	uint64_t file_length = 0;

	uint64_t importmd_ofs = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;

	Vector<char> str_buf;
	List<Ref<Resource>> resource_cache;

	Vector<StringName> string_map;

	bool using_named_scene_ids = false;
	bool using_uids = false;
	bool real64 = false;
	String script_class;
	bool use_sub_threads = false;
	float *progress = nullptr;

	struct ExtResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		Ref<ResourceLoader::LoadToken> load_token;
	};
	Vector<ExtResource> external_resources;

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};
	Vector<IntResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;

	HashMap<String, String> remaps;
	Error error = OK;

	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;

	// Set by a primitive read that met a length, count or index the file
	// cannot hold; the caller turns it into ERR_FILE_CORRUPT.
	bool bad_data = false;
	// Nesting of containers in the value being decoded.
	int depth = 0;

	// Whether p_count items of at least p_item_size bytes each fit in what is
	// left of the file; sets bad_data when they do not.
	bool _fits(uint64_t p_count, uint64_t p_item_size);
	void _advance_padding(uint32_t p_len);
	Error _read_packed(uint8_t *p_dst, uint64_t p_count, uint32_t p_element_size);
	Error _read_real_array(real_t *p_dst, uint64_t p_count);
	// The count and elements of a packed array; Traits is a PackedArrayTraits.
	template <typename Traits>
	Error _parse_packed(Variant &r_v);
	// A path stored in the file: a relative one is taken from the folder of the file.
	String _resolve_stored_path(const String &p_path) const;
	// Steps of load().
	bool _take_internal_path(int p_index, bool p_main, String &r_path, String &r_id);
	Error _parse_object(Variant &r_v);

public:
	// A value code with its payload. r_v is assigned only when the whole value decoded.
	Error parse_variant(Variant &r_v);
	String _read_utf8(uint32_t len);
	Error _parse_element(Variant &r_v);
	String read_unicode_string();
	StringName read_string_ref();

	void set_local_path(const String &p_local_path);
	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	void set_remaps(const HashMap<String, String> &p_remaps) { remaps = p_remaps; }

	Ref<Resource> get_resource() { return resource; }
	Error get_error() const { return error; }
	ResourceUID::ID get_uid() const { return uid; }
	const String &get_type() const { return type; }

	// Reads the header and, unless p_no_resources, the three tables.
	void open(Ref<FileAccess> p_f, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	// Builds the resources; on OK the main resource is kept.
	Error load();

	String read_type_only(Ref<FileAccess> p_f);
	String read_script_class_only(Ref<FileAccess> p_f);
	void collect_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	void collect_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes);

	ResourceLoaderBinary() {}
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	// Filled by the scene classes: adds every node class of a loaded packed
	// scene, and the classes of the objects its node properties hold.
	static inline void (*packed_scene_classes_used_func)(const Ref<Resource> &p_scene, HashSet<StringName> *r_classes) = nullptr;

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

class ResourceWriterBinary {
	String base_dir;
	String file_path;
	bool relative_paths = false;
	bool bundle = false;
	bool omit_editor_properties = false;
	bool big_endian = false;
	bool replace_subresource_paths = false;

	HashSet<Ref<Resource>, ResourceRefHasher> collected;
	// Values of non-persistent properties, read once while collecting.
	HashMap<Ref<Resource>, HashMap<StringName, Variant>, ResourceRefHasher> generated_values;

	HashMap<StringName, int> string_index;
	Vector<StringName> string_table;
	HashMap<Ref<Resource>, int, ResourceRefHasher> external_index;
	List<Ref<Resource>> save_list;

	struct PropertyRecord {
		int name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};

	struct ResourceRecord {
		String type;
		List<PropertyRecord> properties;
	};

	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	void _gather_properties(const Ref<Resource> &p_resource, ResourceRecord &r_record);
	static void save_unicode_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len = false);
	// The code, count and elements of a packed array; Traits is a PackedArrayTraits.
	template <typename Traits>
	static void _store_packed(const Ref<FileAccess> &p_f, const Variant &p_value);
	int string_table_index(const StringName &p_string);

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	// Rewrites the unique id in the header of an existing file.
	Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	static void write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_resource_map, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_external_resources, HashMap<StringName, int> &p_string_map, int p_depth = 0);

	ResourceWriterBinary() {}
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static ResourceFormatSaverBinary *singleton;

	// Filled by the scene classes with the default value of a property for an
	// object; while unset, the attached script's default, else the class's.
	static inline Variant (*property_default_func)(const Object *p_object, const StringName &p_property) = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary() override;
};
