// Start-up: finds the game's data (a pack given on the command line, a pack
// inside or beside the executable, the bundle's resources or a project
// folder), loads its settings and override files, and mounts packs into
// "res://".

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"

namespace {

String os_resource_dir() {
	const OS *os = OS::get_singleton();
	return os ? os->get_resource_dir() : String();
}

String without_trailing_slash(const String &p_path) {
	return p_path.ends_with("/") ? p_path.substr(0, p_path.length() - 1) : p_path;
}

} // namespace

void ProjectSettings::_use_packs_for_res_dirs() {
	DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	packs_in_use = true;
}

bool ProjectSettings::_load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackedData *packs = PackedData::get_singleton();
	if (packs == nullptr || packs->is_disabled() || p_pack == "res://") {
		return false;
	}

	if (!p_main_pack && !packs_in_use && !os_resource_dir().is_empty()) {
		// Packs take over "res://": the project folder is mounted first so
		// that its files stay reachable.
		packs->add_pack_source(memnew(PackedSourceDirectory));
		packs->add_pack("res://", false, 0);
		_use_packs_for_res_dirs();
	}

	if (packs->add_pack(p_pack, p_replace_files, p_offset) != OK) {
		return false;
	}

	if (settings_loaded) {
		// Classes and ids that the new pack declares become known now.
		reload_global_class_list();
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids) {
			uids->load_from_cache(false);
		}
	}

	if (!packs_in_use) {
		_use_packs_for_res_dirs();
	}
	return true;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset) {
	return _load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

void ProjectSettings::_load_override(const String &p_path, bool p_ignore_override) {
	if (p_ignore_override || bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
		return;
	}
	// A missing override file is normal; a damaged one reports itself.
	_load_settings_text(p_path);
}

Error ProjectSettings::_load_project_from_res() {
	return _load_settings_text_or_binary("res://project.orvex", "res://project.binary");
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_ignore_override) {
	const OS *os = OS::get_singleton();

	if (!os_resource_dir().is_empty()) {
		resource_path = without_trailing_slash(os_resource_dir().replace_char('\\', '/'));
	}

	if (!p_main_pack.is_empty()) {
		const bool ok = _load_resource_pack(p_main_pack, false, 0, true);
		ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));

		const Error err = _load_project_from_res();
		if (err == OK) {
			_load_override(p_main_pack.get_base_dir().path_join("override.cfg"), p_ignore_override);
		}
		return err;
	}

	const String exec_path = os ? os->get_executable_path() : String();
	if (!exec_path.is_empty()) {
		const String exec_dir = exec_path.get_base_dir();
		const String exec_file = exec_path.get_file();
		const String exec_base = exec_file.get_basename();
		const String bundle_dir = os->get_bundle_resources_dir();

		// The executable itself first (a pack stored inside it), then packs
		// named after it in the bundle, beside it and in the working folder.
		const String candidates[] = {
			exec_path,
			bundle_dir.path_join(exec_base + ".pck"),
			bundle_dir.path_join(exec_file + ".pck"),
			exec_dir.path_join(exec_base + ".pck"),
			exec_dir.path_join(exec_file + ".pck"),
			exec_base + ".pck",
			exec_file + ".pck",
		};
		bool found = false;
		for (const String &candidate : candidates) {
			if (_load_resource_pack(candidate, false, 0, true)) {
				found = true;
				break;
			}
		}
		if (found) {
			const Error err = _load_project_from_res();
			if (err == OK) {
				_load_override("res://override.cfg", p_ignore_override);
				_load_override(exec_dir.path_join("override.cfg"), p_ignore_override);
			}
			return err;
		}
	}

	if (!os_resource_dir().is_empty()) {
		const Error err = _load_project_from_res();
		if (err == OK) {
			_load_override("res://override.cfg", p_ignore_override);
		}
		return err;
	}

	resource_path = os ? os->get_bundle_resources_dir() : String();
	if (!resource_path.is_empty()) {
		resource_path = without_trailing_slash(resource_path);
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", resource_path));
		d->change_dir(resource_path);
		const Error err = _load_settings_text_or_binary(resource_path.path_join("project.orvex"), resource_path.path_join("project.binary"));
		if (err == OK && !p_ignore_override) {
			_load_override(resource_path.path_join("override.cfg"), p_ignore_override);
			return OK;
		}
	}

	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	if (!p_path.is_empty()) {
		// A folder that cannot be entered is an error: falling back to the
		// working folder would load whatever project happens to be there.
		const Error cd_err = d->change_dir(p_path);
		ERR_FAIL_COND_V_MSG(cd_err != OK, ERR_FILE_BAD_PATH, vformat("Cannot open project folder '%s'.", p_path));
	}
	const String current_dir = d->get_current_dir().replace_char('\\', '/');
	resource_path = current_dir;
	const Error err = _load_settings_text_or_binary(current_dir.path_join("project.orvex"), current_dir.path_join("project.binary"));
	if (err == OK) {
		_load_override(current_dir.path_join("override.cfg"), p_ignore_override);
		resource_path = without_trailing_slash(resource_path);
	}
	return err;
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_ignore_override);

	if (!p_ignore_override && err == OK && !bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
		const String custom_settings = get_setting_with_override("application/config/project_settings_override");
		if (!custom_settings.is_empty()) {
			_load_settings_text(custom_settings);
		}
	}

	data_dir_name = bool(get_setting_with_override("application/config/use_hidden_project_data_directory")) ? "." + PROJECT_DATA_DIR_NAME_SUFFIX : PROJECT_DATA_DIR_NAME_SUFFIX;

	// The compressors read these copies, not the settings.
	Compression::zstd_long_distance_matching = get_setting_with_override("compression/formats/zstd/long_distance_matching");
	Compression::zstd_level = get_setting_with_override("compression/formats/zstd/compression_level");
	Compression::zstd_window_log_size = get_setting_with_override("compression/formats/zstd/window_log_size");
	Compression::zlib_level = get_setting_with_override("compression/formats/zlib/compression_level");
	Compression::gzip_level = get_setting_with_override("compression/formats/gzip/compression_level");

	read_scene_groups_cache();

	settings_loaded = (err == OK);
	return err;
}
