#pragma once

// Imported assets. A source asset (an image, a sound, a model) is loaded from
// the file it was converted into, which a text file beside it names: the
// asset's path plus ".import". Its "remap" section holds the converted path
// ("path", or "path.<feature>" for builds with that feature tag), the class of
// the resource, the importer's name, the asset's unique id, its group file,
// importer metadata and whether the import is valid.
//
// `ResourceFormatImporter` is the format loader that answers for every path
// that has such a file and forwards loads and queries to the converted file.
// `ResourceFormatImporterSaver` rewrites the unique id stored in the file.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

// A converter of source assets. The import remap loader asks its importers
// which extensions they convert, what they produce and in which order.
class ResourceImporter : public RefCounted {
	OVCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String get_importer_name() const = 0;
	// The source extensions this importer converts.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	// The extension of the converted file; empty when it writes none.
	virtual String get_save_extension() const = 0;
	virtual String get_resource_type() const = 0;
	virtual float get_priority() const = 0;
	virtual int get_import_order() const = 0;

	~ResourceImporter() override {}
};

VARIANT_ENUM_CAST(ResourceImporter::ImportOrder)

class ResourceFormatImporter : public ResourceFormatLoader {
	friend struct ResourceFormatImporterTestAccess;

public:
	// What one read of a ".import" file yields.
	struct ImportRemapInfo {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
	};

	// Whether textures of a compressed family ("astc", "bptc", "etc2",
	// "s3tc") can be decompressed here; filled by the image subsystem.
	typedef bool (*CanDecompressFunc)(const String &p_format);

private:
	static ResourceFormatImporter *singleton;
	static CanDecompressFunc can_decompress_func;

	// In registration order; not changed after start-up.
	Vector<Ref<ResourceImporter>> importers;

	static bool _can_decompress(const String &p_format) { return can_decompress_func && can_decompress_func(p_format); }

public:
	// The class has no class record of its own: scripts see a
	// ResourceFormatLoader, and only casts recognise the concrete class.
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || ResourceFormatLoader::is_class_ptr(p_ptr);
	}

	static ResourceFormatImporter *get_singleton() { return singleton; }
	static void set_can_decompress_func(CanDecompressFunc p_func) { can_decompress_func = p_func; }

	// Reads the ".import" file of an asset. p_for_load allows a path for a
	// texture family that this build can decompress when it has none of its
	// own. r_valid, when given, receives the file's validity flag.
	Error _get_path_and_type(const String &p_path, ImportRemapInfo &r_path_and_type, bool p_for_load, bool *r_valid = nullptr) const;

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override;
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool is_import_valid(const String &p_path) const override;
	bool is_imported(const String &p_path) const override;
	int get_import_order(const String &p_path) const override;
	String get_import_group_file(const String &p_path) const override;
	virtual Variant get_resource_metadata(const String &p_path) const;

	// The converted file of an asset; empty when its ".import" file cannot be read.
	String get_internal_resource_path(const String &p_path) const;
	Ref<ResourceImporter> get_importer_by_name(const String &p_name) const;
	// The importer of highest priority among those converting the file's extension.
	Ref<ResourceImporter> get_importer_by_file(const String &p_file) const;

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

class ResourceFormatImporterSaver : public ResourceFormatSaver {
	OVCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	// Stores the id as the "uid" of the "remap" section of the path's ".import" file.
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
