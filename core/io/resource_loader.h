#pragma once

// The base of every format loader: the operations through which the loader
// registry asks a loader what it recognizes and has it load a file. Native
// loaders override the virtual operations; a script attached to a loader (or a
// native extension class) supplies the underscore methods instead, which are
// asked before the defaults.
//
// The registry itself (ordered loader list, threaded loading, the cache) comes
// with the resource system; until the file layer exists, the defaults that
// would read files (`exists`, the ".uid" side file of `get_resource_uid`)
// answer as if the file were missing.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

class ResourceFormatLoader : public RefCounted {
	OVCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(PackedStringArray, _get_recognized_extensions)
	OVVIRTUAL_RC(bool, _recognize_path, const String &, const StringName &)
	OVVIRTUAL_RC(bool, _handles_type, const StringName &)
	OVVIRTUAL_RC(String, _get_resource_type, const String &)
	OVVIRTUAL_RC(String, _get_resource_script_class, const String &)
	OVVIRTUAL_RC(int64_t, _get_resource_uid, const String &)
	OVVIRTUAL_RC(PackedStringArray, _get_dependencies, const String &, bool)
	OVVIRTUAL_RC(PackedStringArray, _get_classes_used, const String &)
	OVVIRTUAL_RC(Error, _rename_dependencies, const String &, const Dictionary &)
	OVVIRTUAL_RC(bool, _exists, const String &)
	OVVIRTUAL_RC_REQUIRED(Variant, _load, const String &, const String &, bool, int)

public:
	// r_error and r_progress may be null.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	virtual int64_t get_resource_uid(const String &p_path) const;
	virtual bool has_custom_uid_support() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	// Only the import remap loader overrides these.
	virtual bool is_import_valid(const String &p_path) const { return true; }
	virtual bool is_imported(const String &p_path) const { return false; }
	virtual int get_import_order(const String &p_path) const { return 0; }
	virtual String get_import_group_file(const String &p_path) const { return ""; }

	~ResourceFormatLoader() override {}
};

VARIANT_ENUM_CAST(ResourceFormatLoader::CacheMode)
