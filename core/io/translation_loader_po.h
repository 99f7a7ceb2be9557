#pragma once

// Loads gettext message catalogs, the text form (".po") and the compiled
// form (".mo"), into a `Translation`. The form is told by the first four
// bytes, never by the extension: the little-endian MO magic marks an MO file,
// anything else is read as PO text. Stateless: one loader serves any number
// of threads.
//
// The class has no class record of its own: scripts see a
// ResourceFormatLoader, and only casts recognise the concrete class.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"

class TranslationLoaderPO : public ResourceFormatLoader {
public:
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	virtual bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || ResourceFormatLoader::is_class_ptr(p_ptr);
	}

	// Reads an open catalog; null with ERR_FILE_CORRUPT in r_error on any fault.
	static Ref<Resource> load_translation(const Ref<FileAccess> &p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
