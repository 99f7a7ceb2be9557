#pragma once

// The process-wide store of the project's configuration: named values with a
// default, a display order and a few flags, feature-tag overrides, the
// mapping of "res://", "user://" and "uid://" paths to the file system and
// back, change tracking with the "settings_changed" signal, the text and
// binary settings files, the start-up search for the game's pack or folder,
// autoloads, global groups and the project data folder's caches.
//
// Every member that several threads reach is guarded by one recursive mutex
// (the store lock). Reads of values (the override lookups, `_get`,
// `has_setting`) skip it: they take a reader lock that writers take
// exclusively, inside the store lock, around each change of `props` or
// `feature_overrides`, so readers on many threads do not queue behind each
// other. The project's feature tags are read through an immutable copy. The
// version counter is an atomic that cached reads (GLOBAL_GET_CACHED) compare
// without any lock.

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/variant/typed_array.h"

#include <atomic>
#include <type_traits>

class ProjectSettings : public Object {
	OVCLASS(ProjectSettings, Object);
	friend struct ProjectSettingsTestAccess;

public:
	static constexpr int CONFIG_VERSION = 5;
	// Orders below this are built-in (handed out by set_builtin_order).
	static constexpr int32_t USER_ORDER_BASE = 65536;
	// The order given to custom save entries that the store lacks.
	static constexpr int32_t NO_BUILTIN_ORDER_BASE = 268435455;
	static inline const String PROJECT_DATA_DIR_NAME_SUFFIX = "orvex";
	static inline const String EDITOR_SETTING_OVERRIDE_PREFIX = "editor_overrides/";

	// One autoload: a scene or script that start-up adds under the scene
	// tree's root before the main scene; a singleton is reachable by name.
	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_singleton = false;
	};

	// One setting.
	struct SettingRecord {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;
		// A copy of the pairs that feature_overrides holds for this name, so
		// that a read costs one lookup of the name.
		LocalVector<Pair<StringName, StringName>> overrides;

		SettingRecord() {}
		SettingRecord(const Variant &p_value, int32_t p_order) :
				order(p_order), value(p_value) {}
	};

private:
	static ProjectSettings *singleton;

	// A reader-writer lock for reads that are far more frequent than writes:
	// a read costs one atomic add and one subtract, and readers wait only for
	// a writer. A writer announces itself, so new readers wait for it, then
	// waits for the readers inside to leave. Not re-entrant: a reader must
	// not take it again (a waiting writer would block both).
	class ReadMostlyLock {
		static constexpr uint32_t WRITER = 1u << 31;
		// The writer bit and the number of readers inside (or stepping back).
		mutable std::atomic<uint32_t> state{ 0 };

	public:
		void read_lock() const {
			while (true) {
				uint32_t s = state.fetch_add(1, std::memory_order_acquire);
				if (!(s & WRITER)) {
					return;
				}
				// A writer holds the lock or waits for it: step back.
				read_unlock();
				s = state.load(std::memory_order_relaxed);
				while (s & WRITER) {
					state.wait(s, std::memory_order_relaxed);
					s = state.load(std::memory_order_relaxed);
				}
			}
		}
		void read_unlock() const {
			if (state.fetch_sub(1, std::memory_order_release) == (WRITER | 1)) {
				// The last reader leaves a waiting writer.
				state.notify_all();
			}
		}
		void write_lock() const {
			uint32_t s = state.load(std::memory_order_relaxed);
			while (true) {
				if (s & WRITER) {
					state.wait(s, std::memory_order_relaxed);
					s = state.load(std::memory_order_relaxed);
				} else if (state.compare_exchange_weak(s, s | WRITER, std::memory_order_acquire, std::memory_order_relaxed)) {
					break;
				}
			}
			s |= WRITER;
			while (s != WRITER) {
				state.wait(s, std::memory_order_acquire);
				s = state.load(std::memory_order_acquire);
			}
		}
		void write_unlock() const {
			state.fetch_and(~WRITER, std::memory_order_release);
			state.notify_all();
		}
	};

	struct ReadLock {
		const ReadMostlyLock &lock;
		explicit ReadLock(const ReadMostlyLock &p_lock) :
				lock(p_lock) { lock.read_lock(); }
		~ReadLock() { lock.read_unlock(); }
	};
	struct WriteLock {
		const ReadMostlyLock &lock;
		explicit WriteLock(const ReadMostlyLock &p_lock) :
				lock(p_lock) { lock.write_lock(); }
		~WriteLock() { lock.write_unlock(); }
	};

	// Guards every member below except the version counter.
	Mutex mutex;
	// Taken shared by the value reads, exclusively (inside the store lock)
	// by every change of `props` and `feature_overrides`. Nothing that could
	// take the store lock or read a setting runs under it.
	ReadMostlyLock props_lock;
	bool emit_pending = false;
	std::atomic<uint32_t> version{ 1 };
	// Names written since the last notification, and the batch that the
	// notification running now reports (read by its handlers).
	HashSet<StringName> changed_settings;
	HashSet<StringName> reported_settings;
	int emitting = 0;
	int32_t next_order = USER_ORDER_BASE;
	int32_t next_builtin_order = 0;
	uint64_t last_save_time = 0;
	HashMap<StringName, SettingRecord> props;
	HashMap<StringName, PropertyInfo> custom_property_info;
	HashSet<String> custom_features;
	// The tags of custom_features as last published, read without a lock
	// (the feature test of every override lookup reaches it). Tags are
	// never removed; each copy lives as long as the store, since a reader may
	// still hold an older one.
	std::atomic<const HashSet<String> *> custom_features_view{ nullptr };
	LocalVector<HashSet<String> *> custom_features_copies;
	HashMap<StringName, LocalVector<Pair<StringName, StringName>>> feature_overrides;
	Vector<String> hidden_prefixes;

	// Set by start-up (pack mounting and the project data folder).
	bool packs_in_use = false;
	bool settings_loaded = false;
	String data_dir_name;

	// Declared through "autoload/", "autoload_prepend/" and "global_group/"
	// settings; the map's order is the autoload order.
	HashMap<StringName, AutoloadInfo> autoloads;
	// Group name to description.
	HashMap<StringName, String> global_groups;
	// Read from the project data folder's caches: the global script classes,
	// and each scene's path with the groups of its nodes.
	Array global_class_list;
	bool global_class_list_loaded = false;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;

	Error _setup(const String &p_path, const String &p_main_pack, bool p_ignore_override);
	// Reads an override file unless overrides are ignored or disabled.
	void _load_override(const String &p_path, bool p_ignore_override);
	Error _load_project_from_res();
	bool _load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack);
	void _use_packs_for_res_dirs();

	void _queue_changed(const StringName &p_name);
	void _emit_changed();

	// One section of a saved file: its name ("" for the unnamed one) and the
	// full names of its settings in file order.
	struct SaveSection;
	Error _save_settings_text(const String &p_file, const Vector<SaveSection> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const Vector<SaveSection> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features);
	void _convert_old_settings(int p_config_version);

	Error _save_custom_bind(const String &p_file);

protected:
	// The project folder as a file-system path, without a trailing "/";
	// empty until start-up finds the project.
	String resource_path;

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

	// Defines the setting of one input action: {"deadzone": 0.5, "events": p_events}.
	void _define_input_action(const String &p_action, const Array &p_events);
	void register_builtin_input_actions();

public:
	static ProjectSettings *get_singleton() { return singleton; }

	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	Variant get_setting_with_override(const StringName &p_name) const;
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;

	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	void set_builtin_order(const String &p_name);
	int get_order(const String &p_name) const;
	void set_order(const String &p_name, int p_order);
	void clear(const String &p_name);
	void set_custom_property_info(const PropertyInfo &p_info);
	void add_hidden_prefix(const String &p_prefix);

	uint32_t get_version() const { return version.load(std::memory_order_acquire); }

	// A "res://" or "user://" path whose ".." parts climb above its root is
	// refused by globalize_path: it gives "" with an error.
	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;

	String get_resource_path() const;
	String get_project_data_path() const;

	bool has_custom_feature(const String &p_feature) const;
	bool is_using_packs() const;

	// Describes a setting for editors from a dictionary with "name", "type",
	// and optionally "hint" and "hint_string" (scripts' form).
	void add_property_info(const Dictionary &p_info);

	PackedStringArray get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;

	// Settings files: "project.orvex" and "override.cfg" in text form,
	// "project.binary" in binary form.
	Error _load_settings_text(const String &p_path);
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error save_custom(const String &p_path = "", const HashMap<String, Variant> &p_custom = HashMap<String, Variant>(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);
	Error save();
	uint64_t get_last_saved_time() const;

	// Finds the game's pack or project folder and loads its settings and
	// override files (p_upwards has no effect).
	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	// Mounts a pack into "res://" as an additional pack.
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0);

	void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const;
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }
	// Turns "uid://" autoload paths into resource paths.
	void resolve_autoload_uids();

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);

	String global_class_cache_path() const;
	String scene_groups_cache_path() const;
	TypedArray<Dictionary> get_global_class_list();
	// Reads the class cache again and registers its classes with the script server.
	void reload_global_class_list();
	void read_scene_groups_cache();

	ProjectSettings();
	~ProjectSettings() override;

	friend Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal);
};

// Defines a built-in setting: writes the default when the setting is missing,
// records the default as its initial value, gives it a built-in order and
// sets its flags. Returns the current value (with feature overrides).
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true)
#define GLOBAL_DEF_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, true)
#define GLOBAL_DEF_RST_NOVAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, false, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, false, true)

#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// Reads a setting through a per-site cache that is refreshed only when the
// store's version changed. The type must be trivially destructible.
#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([&]() -> m_type {                                                 \
	static_assert(std::is_trivially_destructible<m_type>::value, "GLOBAL_GET_CACHED must use a trivially destructible type."); \
	static m_type local_var{};                                                                                           \
	static uint32_t local_version = 0;                                                                                   \
	static SpinLock local_lock;                                                                                          \
	const uint32_t new_version = ProjectSettings::get_singleton()->get_version();                                        \
	local_lock.lock();                                                                                                   \
	if (local_version != new_version) {                                                                                  \
		local_lock.unlock();                                                                                             \
		const m_type value = ProjectSettings::get_singleton()->get_setting_with_override(m_setting_name);                \
		local_lock.lock();                                                                                               \
		local_version = new_version;                                                                                     \
		local_var = value;                                                                                               \
		local_lock.unlock();                                                                                             \
		return value;                                                                                                    \
	}                                                                                                                    \
	const m_type value = local_var;                                                                                      \
	local_lock.unlock();                                                                                                 \
	return value;                                                                                                        \
}())
