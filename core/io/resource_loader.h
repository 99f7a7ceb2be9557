#pragma once

// `ResourceFormatLoader` is the base of every format loader: the operations
// through which the loader registry asks a loader what it recognizes and has
// it load a file. Native loaders override the virtual operations; a script
// attached to a loader (or a native extension class) supplies the underscore
// methods instead, which are asked before the defaults. Loaders keep no state
// between calls, so one registered loader serves any number of threads.
//
// `ResourceLoader` is the static front of loading: the ordered table of format
// loaders, the load tasks that every load runs as (on the calling thread or on
// the worker pool), threaded requests with status and progress, and path
// remapping (translation remaps, "uid://" texts, ".remap" redirect files).
//
// Lock order: the loader mutex may be held while the resource cache's mutex is
// taken, never the reverse. Code that may load (Resource::set_path,
// Resource::copy_from, "changed" callables) runs without the loader mutex.

#include "core/io/resource.h"
#include "core/io/resource_uid.h"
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
	// r_error and r_progress may be null. Other threads read the progress
	// while the load runs: store it with a relaxed atomic (std::atomic_ref).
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

typedef void (*ResourceLoadErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);

class ResourceLoader {
	friend struct ResourceLoaderTestAccess;

	enum {
		MAX_LOADERS = 64
	};

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum LoadThreadMode {
		LOAD_THREAD_CURRENT,
		LOAD_THREAD_SINGLE_TASK,
		LOAD_THREAD_DISTRIBUTE,
	};

	struct ThreadLoadTask;

	// The handle of one load task. Dropping the last reference clears it,
	// which removes its task and waits for a pool task nobody waited for.
	struct LoadToken : public RefCounted {
		String local_path;
		String user_path;
		uint32_t user_request_count = 0;
		// The token's own task when it could not enter the task table.
		ThreadLoadTask *unregistered_task = nullptr;

		void clear();

		~LoadToken() override;
	};

private:
	static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static int loader_count;

	static bool abort_on_missing_resource;
	static bool create_missing_resources_if_class_unavailable;
	static ResourceLoadErrorNotify dep_err_notify;

	// Local source path to "target:locale" entries, in project-settings order.
	// The resources loaded through a translation remap are listed in
	// ResourceCache::translation_remapped_list.
	static HashMap<String, Vector<String>> translation_remaps;

	// Seams for services that come later: the rendering server's sync and the
	// translation server's locale queries.
	static void (*rendering_server_sync_func)();
	static String (*locale_func)();
	static int (*compare_locales_func)(const String &p_locale_a, const String &p_locale_b);

	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);

	static void _run_load_task(void *p_userdata);
	static void _run_claimed_task(ThreadLoadTask *p_task);
	// The caller holds the loader mutex once; it is held again on return.
	static Ref<Resource> _load_complete_inner(LoadToken *p_load_token, Error *r_error);
	static float _dependency_get_progress(const String &p_path);
	static bool _ensure_load_progress();

public:
	// A "uid://" text becomes its registered path, a relative path gets
	// "res://" in front, any other path is localized by the project settings.
	static String _validate_local_path(const String &p_path);

	// The dispatch: asks the loaders in table order. The path must already be
	// remapped; the result is neither cached nor given its path here.
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);

	/* Load tasks */

	// A stored array or dictionary about to be set on p_name of p_res takes
	// the element types of that property, when those differ.
	static void match_property_container_type(const Ref<Resource> &p_res, const StringName &p_name, Variant &r_value);
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "", ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);

	// Format loaders start a dependency's load with LOAD_THREAD_CURRENT or
	// LOAD_THREAD_DISTRIBUTE, keep the token and collect it with finish_load.
	// Null when the path has no local path.
	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	static Ref<Resource> finish_load(const Ref<LoadToken> &p_load_token, Error *r_error);

	static bool is_within_load();
	static bool is_clearing_tasks();
	// Shutdown: fails tasks not yet started, waits for running ones, drops user requests.
	static void clear_load_tasks();

	// One object per path for a load and the loads nested in it on one thread.
	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static Ref<Resource> get_ref_override(const String &p_path);

	// "changed" traffic of resources on loading threads other than the main one.
	static void resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void resource_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void resource_changed_emit(Resource *p_source);

	/* Registry and queries */

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);

	static bool exists(const String &p_path, const String &p_type_hint = "");
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static String get_resource_type(const String &p_path);
	static ResourceUID::ID get_resource_uid(const String &p_path);
	static Vector<String> list_directory(const String &p_directory);

	static bool add_custom_resource_format_loader(const String &p_script_path);
	static void add_custom_loaders();
	static void remove_custom_loaders();

	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resource = p_abort; }
	static bool get_abort_on_missing_resources() { return abort_on_missing_resource; }
	static void set_create_missing_resources_if_class_unavailable(bool p_enable) { create_missing_resources_if_class_unavailable = p_enable; }
	static bool is_creating_missing_resources_if_class_unavailable_enabled() { return create_missing_resources_if_class_unavailable; }
	static void set_dependency_error_notify_func(ResourceLoadErrorNotify p_err_notify) { dep_err_notify = p_err_notify; }
	static void report_dependency_error(const String &p_path, const String &p_dependency, const String &p_type);

	/* Remapping */

	static String path_remap(const String &p_path);
	static String import_remap(const String &p_path);
	static void load_translation_remaps();
	static void clear_translation_remaps();
	static void reload_translation_remaps();

	static void set_rendering_server_sync_func(void (*p_func)()) { rendering_server_sync_func = p_func; }
	static void set_locale_funcs(String (*p_get_locale)(), int (*p_compare_locales)(const String &, const String &)) {
		locale_func = p_get_locale;
		compare_locales_func = p_compare_locales;
	}

	static void initialize() {}
	static void finalize() {}
};

VARIANT_ENUM_CAST(ResourceLoader::ThreadLoadStatus)
