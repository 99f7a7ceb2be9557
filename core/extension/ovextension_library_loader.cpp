#include "core/extension/ovextension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/version.h"

namespace {

struct EngineVersion {
	int major = 0;
	int minor = 0;
	int patch = 0;
};

constexpr EngineVersion running_version = { ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH };

// The first three numbers of a "major.minor.patch" text; a missing or
// negative number counts as p_missing.
EngineVersion parse_version(const String &p_text, int p_missing) {
	const Vector<int> parts = p_text.split_integers(".");
	int numbers[3] = { p_missing, p_missing, p_missing };
	for (int i = 0; i < 3 && i < parts.size(); i++) {
		if (parts[i] >= 0) {
			numbers[i] = parts[i];
		}
	}
	return { numbers[0], numbers[1], numbers[2] };
}

int compare_versions(const EngineVersion &p_a, const EngineVersion &p_b) {
	if (p_a.major != p_b.major) {
		return p_a.major < p_b.major ? -1 : 1;
	}
	if (p_a.minor != p_b.minor) {
		return p_a.minor < p_b.minor ? -1 : 1;
	}
	if (p_a.patch != p_b.patch) {
		return p_a.patch < p_b.patch ? -1 : 1;
	}
	return 0;
}

// Relative paths of a configuration file are relative to its folder.
String resolve_path(const String &p_config_path, const String &p_path) {
	if (p_path.is_relative_path()) {
		return p_config_path.get_base_dir().path_join(p_path);
	}
	return p_path;
}

// Whether every tag of a key (split at ".", empty parts kept, each tested
// with its edges stripped) passes the feature test.
bool tags_apply(const Vector<String> &p_tags, const OVExtensionLibraryLoader::FeatureTest &p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag.strip_edges())) {
			return false;
		}
	}
	return true;
}

bool os_has_feature(const String &p_tag) {
	return OS::get_singleton()->has_feature(p_tag);
}

String globalize(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->globalize_path(p_path) : p_path;
}

} // namespace

Error OVExtensionLibraryLoader::parse_ovextension_file(const String &p_path) {
	config_path = p_path;

	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	if (err != OK) {
		ERR_PRINT(vformat("Error loading OVExtension configuration file: '%s'.", p_path));
		return err;
	}

	if (!config->has_section_key("configuration", "entry_symbol")) {
		ERR_PRINT(vformat("OVExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	entry_symbol = config->get_value("configuration", "entry_symbol");

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		ERR_PRINT(vformat("OVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	const EngineVersion minimum = parse_version(config->get_value("configuration", "compatibility_minimum"), 0);
	if (minimum.major < 4 || (minimum.major == 4 && minimum.minor == 0)) {
		ERR_PRINT(vformat("OVExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum.major, minimum.minor, minimum.patch, p_path));
		return ERR_INVALID_DATA;
	}
	if (compare_versions(minimum, running_version) > 0) {
		ERR_PRINT(vformat("OVExtension only compatible with Orvex version %d.%d.%d or later: %s, but your Orvex version is %d.%d.%d",
				minimum.major, minimum.minor, minimum.patch, p_path, running_version.major, running_version.minor, running_version.patch));
		return ERR_INVALID_DATA;
	}

	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		const EngineVersion maximum = parse_version(maximum_text, 9999);
		if (compare_versions(maximum, running_version) < 0) {
			ERR_PRINT(vformat("OVExtension only compatible with Orvex version %s or earlier: %s, but your Orvex version is %d.%d.%d",
					maximum_text, p_path, running_version.major, running_version.minor, running_version.patch));
			return ERR_INVALID_DATA;
		}
	}

	library_path = find_extension_library(p_path, config, os_has_feature);
	if (library_path.is_empty()) {
		const Engine *engine = Engine::get_singleton();
		const String os_arch = OS::get_singleton()->get_name().to_lower() + "." + (engine ? engine->get_architecture_name() : String());
		ERR_PRINT(vformat("No OVExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
		return ERR_FILE_NOT_FOUND;
	}
	if (!library_path.is_resource_file() && !library_path.is_absolute_path()) {
		library_path = p_path.get_base_dir().path_join(library_path);
	}

	dependencies = find_extension_dependencies(p_path, config, os_has_feature);

	if (config->has_section("icons")) {
		List<String> keys;
		config->get_section_keys("icons", &keys);
		for (const String &key : keys) {
			const String icon_path = config->get_value("icons", key);
			class_icon_paths[key] = resolve_path(p_path, icon_path);
		}
	}

	return OK;
}

String OVExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags) {
	String candidate;
	Vector<String> best_tags;
	bool have_best = false;

	if (p_config->has_section("libraries")) {
		List<String> keys;
		p_config->get_section_keys("libraries", &keys);
		for (const String &key : keys) {
			const Vector<String> tags = key.split(".");
			if (!tags_apply(tags, p_has_feature)) {
				continue;
			}
			if (have_best ? tags.size() > best_tags.size() : tags.size() >= 1) {
				have_best = true;
				best_tags = tags;
				candidate = p_config->get_value("libraries", key);
			}
		}
	}

	if (!candidate.is_empty()) {
		if (r_tags) {
			r_tags->append_array(best_tags);
		}
		return resolve_path(p_path, candidate);
	}

	// Automatic detection: the file in the prefix's folder whose name, after
	// the prefix, carries the most applicable tags.
	if (!p_config->has_section_key("configuration", "autodetect_library_prefix")) {
		return String();
	}
	const String prefix = p_config->get_value("configuration", "autodetect_library_prefix");
	if (prefix.is_empty()) {
		return String();
	}
	const String prefix_path = resolve_path(p_path, prefix);

	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(prefix_path)) {
		folder = prefix_path;
	} else if (DirAccess::dir_exists_absolute(prefix_path.get_base_dir())) {
		folder = prefix_path.get_base_dir();
		file_prefix = prefix_path.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix));
	}

	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix));

	String best_file;
	best_tags.clear();
	dir->list_dir_begin();
	for (String file = dir->get_next(); !file.is_empty(); file = dir->get_next()) {
		if (dir->current_is_dir() || !file.begins_with(file_prefix)) {
			continue;
		}
		String rest = file.trim_prefix(file_prefix);
		rest = rest.trim_suffix(rest.get_extension());
		const Vector<String> tags = rest.split(".", false);
		if (tags.is_empty() || !tags_apply(tags, p_has_feature)) {
			continue;
		}
		if (tags.size() > best_tags.size()) {
			best_tags = tags;
			best_file = file;
		}
	}
	dir->list_dir_end();

	if (best_file.is_empty()) {
		return String();
	}
	if (r_tags) {
		r_tags->append_array(best_tags);
	}
	return folder.path_join(best_file);
}

Vector<OVExtensionLibraryLoader::LibraryDependency> OVExtensionLibraryLoader::find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature) {
	Vector<LibraryDependency> result;
	if (!p_config->has_section("dependencies")) {
		return result;
	}
	List<String> keys;
	p_config->get_section_keys("dependencies", &keys);
	for (const String &key : keys) {
		const Vector<String> tags = key.split(".");
		if (!tags_apply(tags, p_has_feature)) {
			continue;
		}
		const Variant value = p_config->get_value("dependencies", key);
		if (value.get_type() == Variant::DICTIONARY) {
			const Dictionary entries = value;
			for (const KeyValue<Variant, Variant> &entry : entries) {
				LibraryDependency dependency;
				dependency.path = resolve_path(p_path, entry.key);
				dependency.tags = tags;
				dependency.target = entry.value;
				result.push_back(dependency);
			}
		}
		break;
	}
	return result;
}

Error OVExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_ovextension_file(p_path);
	if (err != OK) {
		return err;
	}

	const String absolute_path = globalize(library_path);
	// An empty path would open the main program itself rather than fail.
	ERR_FAIL_COND_V_MSG(absolute_path.is_empty(), ERR_FILE_NOT_FOUND, vformat("OVExtension library path '%s' does not name a file.", library_path));

	// The OS layer of this platform reads only the resolved-path output of the
	// options; the dependencies are chosen but not handed over.
	OS::OVExtensionData data;
	data.r_resolved_path = &library_path;
	// Only the first error counts: a second attempt with an empty path would
	// open the main program and look the entry symbol up there.
	return OS::get_singleton()->open_dynamic_library(absolute_path, library_handle, &data);
}

Error OVExtensionLibraryLoader::initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) {
	for (const KeyValue<String, String> &icon : class_icon_paths) {
		p_extension->set_class_icon_path(icon.key, icon.value);
	}

	void *entry_function = nullptr;
	const Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library_handle, entry_symbol, entry_function, false);
	if (err != OK) {
		ERR_PRINT(vformat("OVExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
		return err;
	}

	const OVExtensionInitializationFunction initialization_function = (OVExtensionInitializationFunction)entry_function;
	const OVExtensionBool ok = initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization);
	if (ok) {
		return OK;
	}
	ERR_PRINT(vformat("OVExtension initialization function '%s' returned an error.", entry_symbol));
	return FAILED;
}

void OVExtensionLibraryLoader::close_library() {
	if (library_handle) {
		OS::get_singleton()->close_dynamic_library(library_handle);
	}
	library_handle = nullptr;
}

bool OVExtensionLibraryLoader::is_library_open() const {
	return library_handle != nullptr;
}

bool OVExtensionLibraryLoader::has_library_changed() const {
	return false;
}

bool OVExtensionLibraryLoader::library_exists() const {
	return FileAccess::exists(config_path);
}
