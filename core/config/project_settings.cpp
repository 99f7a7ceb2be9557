#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"

#include <algorithm>
#include <vector>

ProjectSettings *ProjectSettings::singleton = nullptr;

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (HashSet<String> *copy : custom_features_copies) {
		memdelete(copy);
	}
}

namespace {

const String empty_tag;

// The text of a feature tag, without copying it (a copy would share its
// reference count between every reading thread).
_FORCE_INLINE_ const String &tag_text(const StringName &p_tag) {
	const StringName::_Data *data = p_tag._get_data();
	return data ? data->name : empty_tag;
}

} // namespace

/*************************************************************************/
/*  Reading and writing settings                                         */
/*************************************************************************/

bool ProjectSettings::has_setting(const String &p_var) const {
	const StringName name = p_var;
	ReadLock lock(props_lock);
	return props.has(name);
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	// Held across the read so that the setting cannot vanish in between.
	MutexLock lock(mutex);
	if (props.has(p_setting)) {
		return get(p_setting);
	}
	return p_default_value;
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(mutex);

	if (p_value.get_type() == Variant::NIL) {
		{
			WriteLock props_write(props_lock);
			props.erase(p_name);
		}
		const String name = p_name;
		if (name.begins_with("autoload/")) {
			const StringName autoload_name = name.get_slicec('/', 1);
			if (autoloads.has(autoload_name)) {
				remove_autoload(autoload_name);
			}
		} else if (name.begins_with("global_group/")) {
			const StringName group_name = name.get_slicec('/', 1);
			if (global_groups.has(group_name)) {
				remove_global_group(group_name);
			}
		}
		version.fetch_add(1, std::memory_order_acq_rel);
		_queue_changed(p_name);
		return true;
	}

	HashMap<StringName, SettingRecord>::Iterator existing = props.find(p_name);
	if (existing && existing->value.value.hash_compare(p_value)) {
		return true;
	}

	const String name = p_name;
	if (name == "_custom_features") {
		const Vector<String> features = String(p_value).split(",");
		bool added = false;
		for (const String &feature : features) {
			if (!custom_features.has(feature)) {
				custom_features.insert(feature);
				added = true;
			}
		}
		if (added) {
			HashSet<String> *copy = memnew(HashSet<String>(custom_features));
			custom_features_copies.push_back(copy);
			custom_features_view.store(copy, std::memory_order_release);
		}
		version.fetch_add(1, std::memory_order_acq_rel);
		_queue_changed(p_name);
		return true;
	}

	// The names are interned before the reader lock is taken.
	StringName base;
	LocalVector<Pair<StringName, StringName>> entries;
	if (name.contains_char('.')) {
		const Vector<String> parts = name.split(".");
		base = parts[0];
		for (int i = 1; i < parts.size(); i++) {
			entries.push_back(Pair<StringName, StringName>(parts[i].strip_edges(), p_name));
		}
	}

	{
		WriteLock props_write(props_lock);
		if (!entries.is_empty()) {
			LocalVector<Pair<StringName, StringName>> &overrides = feature_overrides[base];
			for (const Pair<StringName, StringName> &entry : entries) {
				// The same pair twice would change no lookup; writing a
				// setting again must not grow the list.
				bool known = false;
				for (const Pair<StringName, StringName> &other : overrides) {
					if (other.first == entry.first && other.second == entry.second) {
						known = true;
						break;
					}
				}
				if (!known) {
					overrides.push_back(entry);
				}
			}
			HashMap<StringName, SettingRecord>::Iterator base_record = props.find(base);
			if (base_record) {
				base_record->value.overrides = overrides;
			}
		}

		if (existing) {
			existing->value.value = p_value;
		} else {
			SettingRecord record(p_value, next_order++);
			HashMap<StringName, LocalVector<Pair<StringName, StringName>>>::ConstIterator overrides = feature_overrides.find(p_name);
			if (overrides) {
				record.overrides = overrides->value;
			}
			props.insert(p_name, record);
		}
	}

	const bool prepend = name.begins_with("autoload_prepend/");
	if (prepend || name.begins_with("autoload/")) {
		AutoloadInfo autoload;
		autoload.name = name.get_slicec('/', 1);
		const String path = p_value;
		if (path.begins_with("*")) {
			autoload.is_singleton = true;
			autoload.path = path.substr(1).simplify_path();
		} else {
			autoload.path = path.simplify_path();
		}
		add_autoload(autoload, prepend);
	} else if (name.begins_with("global_group/")) {
		add_global_group(name.get_slicec('/', 1), p_value);
	}

	version.fetch_add(1, std::memory_order_acq_rel);
	_queue_changed(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	ReadLock lock(props_lock);
	HashMap<StringName, SettingRecord>::ConstIterator E = props.find(p_name);
	if (!E) {
		return false;
	}
	r_ret = E->value.value;
	return true;
}

// Both lookups hold the reader lock, not the store lock. The feature test
// runs under it: OS::has_feature reads the project's tags through their
// published copy, never through a lock of the store.
Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	{
		ReadLock lock(props_lock);
		HashMap<StringName, SettingRecord>::ConstIterator E = props.find(p_name);
		if (E && E->value.overrides.is_empty()) {
			return E->value.value;
		}
		// Overrides may exist without the setting itself.
		const LocalVector<Pair<StringName, StringName>> *overrides = nullptr;
		if (E) {
			overrides = &E->value.overrides;
		} else {
			HashMap<StringName, LocalVector<Pair<StringName, StringName>>>::ConstIterator O = feature_overrides.find(p_name);
			if (O) {
				overrides = &O->value;
			}
		}
		OS *os = OS::get_singleton();
		if (overrides && os) {
			for (const Pair<StringName, StringName> &override : *overrides) {
				if (os->has_feature(tag_text(override.first))) {
					HashMap<StringName, SettingRecord>::ConstIterator O = props.find(override.second);
					if (O) {
						return O->value.value;
					}
				}
			}
		}
		if (E) {
			return E->value.value;
		}
	}
	WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
	return Variant();
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	{
		ReadLock lock(props_lock);
		const StringName *name = &p_name;
		HashMap<StringName, LocalVector<Pair<StringName, StringName>>>::ConstIterator overrides = feature_overrides.find(p_name);
		if (overrides) {
			for (const Pair<StringName, StringName> &override : overrides->value) {
				if (p_features.has(tag_text(override.first).to_lower()) && props.has(override.second)) {
					name = &override.second;
					break;
				}
			}
		}

		HashMap<StringName, SettingRecord>::ConstIterator E = props.find(*name);
		if (E) {
			return E->value.value;
		}
	}
	WARN_PRINT("Property not found: " + String(p_name));
	return Variant();
}

/*************************************************************************/
/*  Record setters                                                       */
/*************************************************************************/

// The setters take the store lock too: other threads may write settings
// meanwhile.

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].initial_value = p_value.duplicate();
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].restart_if_changed = p_restart;
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].internal = p_internal;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	// Documentation is not generated by this program: only the name is checked.
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	SettingRecord &record = props[p_name];
	if (record.order >= USER_ORDER_BASE) {
		record.order = next_builtin_order++;
	}
}

int ProjectSettings::get_order(const String &p_name) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].order;
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].order = p_order;
}

void ProjectSettings::clear(const String &p_name) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	WriteLock props_write(props_lock);
	props.erase(p_name);
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	MutexLock lock(mutex);
	const String &prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_info[prop_name] = p_info;
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	MutexLock lock(mutex);
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	const HashSet<String> *features = custom_features_view.load(std::memory_order_acquire);
	return features != nullptr && features->has(p_feature);
}

bool ProjectSettings::is_using_packs() const {
	return packs_in_use;
}

/*************************************************************************/
/*  Defining built-in settings                                           */
/*************************************************************************/

Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// One lock over the whole definition: a write from another thread between
	// the test and the write of the default would otherwise be overwritten.
	MutexLock lock(settings->mutex);
	if (!settings->props.has(p_var)) {
		settings->set(p_var, p_default);
	}
	const Variant ret = settings->get_setting_with_override(p_var);

	settings->set_initial_value(p_var, p_default);
	settings->set_builtin_order(p_var);
	settings->set_as_basic(p_var, p_basic);
	settings->set_restart_if_changed(p_var, p_restart_if_changed);
	settings->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	settings->set_as_internal(p_var, p_internal);
	return ret;
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = _GLOBAL_DEF(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings::get_singleton()->set_custom_property_info(p_info);
	return ret;
}

/*************************************************************************/
/*  Property list                                                        */
/*************************************************************************/

namespace {

struct ListEntry {
	String name;
	Variant::Type type = Variant::NIL;
	int32_t order = 0;
	uint32_t usage = 0;
};

} // namespace

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(mutex);

	std::vector<ListEntry> main_set;
	HashMap<String, LocalVector<ListEntry>> override_lists;

	for (const KeyValue<StringName, SettingRecord> &E : props) {
		const SettingRecord &record = E.value;
		ListEntry entry;
		entry.name = E.key;
		entry.type = record.value.get_type();
		entry.order = record.order;

		if (record.internal) {
			entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
		} else {
			entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
			for (const String &prefix : hidden_prefixes) {
				if (entry.name.begins_with(prefix)) {
					entry.usage = PROPERTY_USAGE_STORAGE;
					break;
				}
			}
		}
		if (record.basic) {
			entry.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (record.restart_if_changed) {
			entry.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}

		const int dot = entry.name.rfind_char('.');
		if (dot != -1) {
			const String base = entry.name.substr(0, dot);
			if (props.has(base)) {
				override_lists[base].push_back(entry);
				continue;
			}
		}
		main_set.push_back(entry);
	}

	std::sort(main_set.begin(), main_set.end(), [](const ListEntry &p_a, const ListEntry &p_b) {
		if (p_a.order != p_b.order) {
			return p_a.order < p_b.order;
		}
		return p_a.name < p_b.name;
	});

	const auto append = [&](const ListEntry &p_entry) {
		HashMap<StringName, PropertyInfo>::ConstIterator info = custom_property_info.find(p_entry.name);
		if (info) {
			PropertyInfo pi = info->value;
			pi.name = p_entry.name;
			pi.usage = p_entry.usage;
			p_list->push_back(pi);
		} else {
			p_list->push_back(PropertyInfo(p_entry.type, p_entry.name, PROPERTY_HINT_NONE, String(), p_entry.usage));
		}
	};

	for (const ListEntry &entry : main_set) {
		append(entry);
		HashMap<String, LocalVector<ListEntry>>::ConstIterator overrides = override_lists.find(entry.name);
		if (overrides) {
			for (const ListEntry &override : overrides->value) {
				append(override);
			}
		}
	}
}

/*************************************************************************/
/*  Paths                                                                */
/*************************************************************************/

String ProjectSettings::get_resource_path() const {
	return resource_path;
}

String ProjectSettings::get_project_data_path() const {
	return "res://" + data_dir_name;
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();

	if (resource_path.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_path))) {
		return path;
	}

	// A path with a scheme ("res://", "user://", ...) stays as it is.
	const int scheme = path.find("://");
	if (scheme > 0) {
		bool letters_only = true;
		for (int i = 0; i < scheme; i++) {
			if (!is_ascii_alphanumeric_char(path[i])) {
				letters_only = false;
				break;
			}
		}
		if (letters_only) {
			return path;
		}
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		String cwd = dir->get_current_dir().replace_char('\\', '/');
		if (!cwd.ends_with("/")) {
			cwd += "/";
		}
		String res_path = resource_path.replace_char('\\', '/');
		if (!res_path.ends_with("/")) {
			res_path += "/";
		}
		if (cwd.begins_with(res_path)) {
			return cwd.replace_first(res_path, "res://");
		}
		return path;
	}

	// A file, or a path that does not exist: localize its folder.
	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	const int plus = parent.ends_with("/") ? 1 : 0;
	return parent + path.substr(sep + plus);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	// The mapped path is checked as file access checks it: every "res:/"
	// (or "user:/") in the path is replaced, not only the first.
	if (p_path.begins_with("res://")) {
		const String mapped = resource_path.is_empty() ? p_path.replace("res://", "") : p_path.replace("res:/", resource_path);
		ERR_FAIL_COND_V_MSG(!FileAccess::path_stays_inside_root(mapped, resource_path), String(), vformat("Path '%s' leads outside the project folder.", p_path));
		return mapped;
	}
	if (p_path.begins_with("uid://")) {
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids) {
			const ResourceUID::ID id = uids->text_to_id(p_path);
			if (uids->has_id(id)) {
				const String path = uids->get_id_path(id);
				if (path.begins_with("res://")) {
					return globalize_path(path);
				}
				return path;
			}
		}
		return p_path;
	}
	if (p_path.begins_with("user://")) {
		OS *os = OS::get_singleton();
		const String data_dir = os ? os->get_user_data_dir() : String();
		const String mapped = data_dir.is_empty() ? p_path.replace("user://", "") : p_path.replace("user:/", data_dir);
		ERR_FAIL_COND_V_MSG(!FileAccess::path_stays_inside_root(mapped, data_dir), String(), vformat("Path '%s' leads outside the user data folder.", p_path));
		return mapped;
	}
	return p_path;
}

/*************************************************************************/
/*  Change notification                                                  */
/*************************************************************************/

void ProjectSettings::_queue_changed(const StringName &p_name) {
	MutexLock lock(mutex);
	changed_settings.insert(p_name);
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue == nullptr || emit_pending) {
		return;
	}
	emit_pending = true;
	queue->push_callable(callable_mp(this, &ProjectSettings::_emit_changed));
}

void ProjectSettings::_emit_changed() {
	{
		MutexLock lock(mutex);
		if (!emit_pending) {
			return;
		}
		emit_pending = false;
		// The batch moves aside: names written while the signal runs make the
		// next batch instead of being dropped with this one.
		reported_settings = changed_settings;
		changed_settings.clear();
		emitting++;
	}
	// Emitted without the store lock: handlers may wait for other threads
	// that write settings.
	emit_signal("settings_changed");
	MutexLock lock(mutex);
	if (--emitting == 0) {
		reported_settings.clear();
	}
}

PackedStringArray ProjectSettings::get_changed_settings() const {
	MutexLock lock(mutex);
	PackedStringArray arr;
	for (const StringName &name : emitting ? reported_settings : changed_settings) {
		arr.push_back(name);
	}
	return arr;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	MutexLock lock(mutex);
	for (const StringName &name : emitting ? reported_settings : changed_settings) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}
