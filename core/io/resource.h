#pragma once

// The base of every shareable, savable data object: a path that names it in
// the project and keys it in the resource cache, a free-form name, an id
// inside the file that holds it, the "changed" signal, local-to-scene copies,
// copying of stored properties and duplication.
//
// Locks: the resource cache's mutex guards the cache, the path changes that go
// with it and the list of translation-remapped resources. The loader's mutex
// may be held while the cache mutex is taken, never the reverse.

#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"

class Node;
class Resource;

// Declares, right after OVCLASS, the file extension under which a resource of
// this class is saved on its own: get_base_extension answers it, and
// registering this class or a descendant that declares none maps the extension
// to this class in the class registry (the first class registered for an
// extension keeps it).
#define OVRES_BASE_EXTENSION(m_extension)                                                                  \
public:                                                                                                  \
	String get_base_extension() const override { return m_extension; }                                   \
	static void _register_custom_data_to_classdb() { _add_base_extension(m_extension, get_class_static()); } \
                                                                                                         \
private:

// Remap maps of duplication hash resources by identity.
struct ResourceRefHasher {
	static _FORCE_INLINE_ uint32_t hash(const Ref<Resource> &p_ref) { return hash_one_uint64((uint64_t)(uintptr_t)p_ref.ptr()); }
};

class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

public:
	enum DeepDuplicateMode : int {
		DEEP_DUPLICATE_NONE = ::DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL = ::DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL = ::DEEP_DUPLICATE_ALL,
		// Count of modes; the no-mode value of local-to-scene copies.
		RESOURCE_DEEP_DUPLICATE_MAX,
	};

	enum ChangedSignalState : uint32_t {
		CHANGED_SIGNAL_FREE, // emit_changed emits at once.
		CHANGED_SIGNAL_HELD, // Emission held back; none requested yet.
		CHANGED_SIGNAL_PENDING, // Emission held back; at least one requested.
	};

	// Source resource to its copy, both held, for one duplication scope.
	typedef HashMap<Ref<Resource>, Ref<Resource>, ResourceRefHasher> DuplicateRemapCacheT;

	struct DuplicationParams {
		bool deep = false;
		DeepDuplicateMode subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
		Node *local_scene = nullptr; // Set only for local-to-scene copies.
	};

	// Editor-side listeners; both stay null in the runtime.
	static void (*configuration_warning_hook)();
	static Node *(*local_scene_provider)();

private:
	friend class ResourceCache;

	String name;
	String path_cache;
	String scene_unique_id;
	ChangedSignalState changed_signal_state = CHANGED_SIGNAL_FREE;
	bool local_to_scene = false;
	Node *local_scene = nullptr;
	ObjectID local_scene_id; // Tells whether local_scene still lives.
	SelfList<Resource> remapped_list;

	// The duplication scope of the calling thread: its map (null outside a
	// scope) and whether end_value_duplication must free it.
	static thread_local DuplicateRemapCacheT *thread_duplicate_remap_cache;
	static thread_local bool thread_duplicate_remap_cache_needs_deallocation;

	// The value step of duplication: which sub-resources are copied.
	Variant _duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage, int p_depth = 0) const;
	void _set_local_scene(Node *p_scene);
	// Emits "changed" on this thread, or hands it to the loader on a loading thread.
	void _emit_changed_now();

	String _get_scene_unique_id_bind() const { return scene_unique_id; }
	Ref<Resource> _duplicate_bind(bool p_deep) const { return duplicate(p_deep); }
	Ref<Resource> _duplicate_deep_bind(DeepDuplicateMode p_mode) const { return duplicate_deep(p_mode); }
	void _set_path_bind(const String &p_path) { set_path(p_path); }
	// Node is not known here: scripts get the scene as an Object.
	Object *_get_local_scene_bind() const;

protected:
	static void _bind_methods();
	// The registration hook of Resource and of the classes that declare no
	// extension of their own: maps "res" to Resource.
	static void _register_custom_data_to_classdb();
	// Maps an extension to the class that declares it, unless already mapped.
	static void _add_base_extension(const char *p_extension, const StringName &p_class);

	OVVIRTUAL(_setup_local_to_scene)
	OVVIRTUAL_RC(RID, _get_rid)
	OVVIRTUAL_C(_set_path_cache, String)
	OVVIRTUAL(_reset_state)

	virtual String _class_to_string() const override;

public:
	/* Virtual operations, in slot order. */

	// The class's base file extension: "res" unless the class or an ancestor
	// below Resource declares one (OVRES_BASE_EXTENSION).
	virtual String get_base_extension() const;
	// Called at the end of every set_path that changed the path.
	virtual void _resource_path_changed();
	// Called first when a local copy is bound to a scene.
	virtual void _on_local_scene_reset();
	// The copy step of duplication; runs only inside a duplication scope.
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const;
	virtual bool editor_can_reload_from_file();
	// Clears the stored state before copy_from or a reload fills it again.
	virtual void reset_state();
	// Copies the other resource's stored properties (not its path).
	virtual Error copy_from(const Ref<Resource> &p_resource);
	// Reloads the data from the resource's file.
	virtual void reload_from_file();
	// Sets the path and keeps the resource cache in step; with p_take_over the
	// resource cached under the path loses it to this one.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	// Sets the path without touching the resource cache.
	virtual void set_path_cache(const String &p_path);
	virtual void setup_local_to_scene();
	// The server-side handle of the resource; empty by default.
	virtual RID get_rid() const;

	/* Path and identity. */

	_FORCE_INLINE_ String get_path() const { return path_cache; }
	void take_over_path(const String &p_path) { set_path(p_path, true); }

	void set_name(const String &p_name);
	String get_name() const { return name; }

	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }
	// Five characters of the calling thread's generator.
	static String generate_scene_unique_id();
	// Seeds the calling thread's generator; 0 makes it seed itself from the clock again.
	static void seed_scene_unique_ids(uint32_t p_seed);

	// True without a file of its own: an empty path, a sub-resource ("::") or an internal one ("local://").
	bool is_built_in() const;

	// No per-referrer id table is kept: the setter does nothing, the getter answers "".
	void set_id_for_path(const String &p_referrer_path, const String &p_id);
	String get_id_for_path(const String &p_referrer_path) const;

	// Links or unlinks the resource in the list of translation-remapped resources.
	void set_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const { return remapped_list.in_list(); }

	/* Local to scene. */

	void set_local_to_scene(bool p_enable);
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const;
	void notify_configuration_warning();

	/* The "changed" signal. */

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);
	// Hold back emissions; release emits once when any was asked for meanwhile.
	void hold_changed_signal();
	void release_changed_signal();
	ChangedSignalState get_changed_signal_state() const { return changed_signal_state; }

	/* Duplication. */

	Ref<Resource> duplicate(bool p_deep = false) const;
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	// For the duplication of values holding this resource.
	Ref<Resource> duplicate_from_value(bool p_deep, DeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const;
	// Ends the scope that duplicate_from_value opened for one value duplication.
	static void end_value_duplication();
	// The copy that scene instancing makes of a local-to-scene resource.
	Ref<Resource> duplicate_for_scene(Node *p_for_scene, DuplicateRemapCacheT &p_remap_cache) const;
	// Binds a local-to-scene resource that is not copied, with its local-to-scene sub-resources, to a scene.
	void configure_for_scene(Node *p_for_scene, DuplicateRemapCacheT &p_remap_cache);

	Resource();
	~Resource() override;
};

VARIANT_ENUM_CAST(Resource::DeepDuplicateMode)

// The process-wide map from path to resource. It holds no references: a
// resource adds its entry when it gets a path and removes it when it loses
// the path or dies; lookups drop entries whose resource is already dying.
class ResourceCache {
	friend class Resource;

	static HashMap<String, Resource *> entries;

	// Drops the entry of a dying resource and clears its path. Under the mutex.
	static void _drop_entry(const String &p_path, Resource *p_resource);

public:
	// Recursive. Guards the entries, the path changes that go with them and
	// translation_remapped_list. Taken after the loader's mutex, never before.
	static Mutex mutex;
	// The resources loaded through a translation remap, most recent first.
	static SelfList<Resource>::List translation_remapped_list;

	static bool has(const String &p_path);
	// Null when the path has no entry or its resource is dying.
	static Ref<Resource> get_ref(const String &p_path);
	static int get_resource_count();
	// At shutdown: reports the resources still cached and empties the map.
	static void clear();
};
