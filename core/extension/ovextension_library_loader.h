#pragma once

// Opens the dynamic library of a native extension described by an
// ".ovextension" configuration file and runs the library's entry function.
// The configuration file names the entry symbol, the engine versions the
// library supports, the library file per set of feature tags, further
// libraries to load with it and the icons of its classes.

#include "core/extension/ovextension.h"
#include "core/io/config_file.h"
#include "core/templates/hash_map.h"

#include <functional>

class OVExtensionLibraryLoader : public OVExtensionLoader {
	OVCLASS(OVExtensionLibraryLoader, OVExtensionLoader);

public:
	// One further library chosen from the "dependencies" section.
	struct LibraryDependency {
		String path;
		Vector<String> tags;
		String target;
	};

	// Answers whether the build has one feature tag.
	using FeatureTest = std::function<bool(const String &)>;

private:
	String config_path;
	void *library_handle = nullptr;
	String library_path;
	String entry_symbol;
	Vector<LibraryDependency> dependencies;
	HashMap<String, String> class_icon_paths;

public:
	Error parse_ovextension_file(const String &p_path);
	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags = nullptr);
	static Vector<LibraryDependency> find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature);

	Error open_library(const String &p_path) override;
	Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	bool has_library_changed() const override;
	bool library_exists() const override;

	const String &get_config_path() const { return config_path; }
	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	const Vector<LibraryDependency> &get_dependencies() const { return dependencies; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }
};
