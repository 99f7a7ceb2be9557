#include "core/io/image_loader.h"

#include "core/object/class_db_binding.h"

/* ImageFormatLoader */

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (extension.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	BIND_BITFIELD_FLAG(FLAG_NONE);
	BIND_BITFIELD_FLAG(FLAG_FORCE_LINEAR);
	BIND_BITFIELD_FLAG(FLAG_CONVERT_COLORS);
}

/* ImageFormatLoaderExtension */

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	Error err = ERR_UNAVAILABLE;
	_ovvirtual__load_image_call(p_image, p_fileaccess, p_flags, p_scale, err);
	return err;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (_ovvirtual__get_recognized_extensions_call(extensions)) {
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(D_METHOD("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

/* ImageLoader */

Vector<Ref<ImageFormatLoader>> ImageLoader::loader;
BinaryMutex ImageLoader::loader_mutex;

Vector<Ref<ImageFormatLoader>> ImageLoader::_snapshot() {
	MutexLock lock(loader_mutex);
	return loader;
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");

	const String path = ResourceUID::ensure_path(p_file);
	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err = OK;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	// Every loader that is tried reads the file from where the image begins.
	const uint64_t start = f->get_position();
	bool tried = false;
	// A copy: a script loader may change the registry while it runs.
	const Vector<Ref<ImageFormatLoader>> loaders = _snapshot();
	for (const Ref<ImageFormatLoader> &format_loader : loaders) {
		if (!format_loader->recognize(extension)) {
			continue;
		}
		if (tried) {
			f->seek(start);
		}
		tried = true;
		const Error err = format_loader->load_image(p_image, f, p_flags, p_scale);
		if (err == OK) {
			return OK;
		}
		ERR_PRINT(vformat("Error loading image: '%s'.", path));
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::add_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	// Every entry is a loader: the lookups call it without a check.
	ERR_FAIL_COND(p_loader.is_null());
	MutexLock lock(loader_mutex);
	loader.push_back(p_loader);
}

void ImageLoader::remove_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	// Released after the lock, like the loaders that clear_format_loaders drops.
	Ref<ImageFormatLoader> removed;
	MutexLock lock(loader_mutex);
	for (int64_t i = 0; i < loader.size(); i++) {
		if (loader[i] == p_loader) {
			removed = loader[i];
			loader.remove_at(i);
			return;
		}
	}
}

void ImageLoader::clear_format_loaders() {
	// The loaders are released after the lock: a loader's destructor may
	// reach the registry.
	Vector<Ref<ImageFormatLoader>> released = _snapshot();
	MutexLock lock(loader_mutex);
	while (!loader.is_empty()) {
		loader.remove_at(0);
	}
}

/* ResourceFormatLoaderImage */

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	const bool unrecognized = header[0] != 'O' || header[1] != 'V' || header[2] != 'I' || header[3] != 'M';
	if (unrecognized) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	// The extension's length is read from the file: it must fit in what is left.
	const uint64_t length_at = f->get_position();
	const uint32_t length = f->get_32();
	const uint64_t position = f->get_position();
	const uint64_t remaining = f->get_length() > position ? f->get_length() - position : 0;
	if (position != length_at + 4 || length > remaining) {
		if (r_error) {
			*r_error = ERR_FILE_CORRUPT;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("The image file '%s' is truncated or corrupt.", p_path));
	}
	f->seek(length_at);
	const String extension = f->get_pascal_string();

	Ref<ImageFormatLoader> found;
	for (const Ref<ImageFormatLoader> &format_loader : ImageLoader::_snapshot()) {
		if (format_loader->recognize(extension)) {
			found = format_loader;
			break;
		}
	}
	if (found.is_null()) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();
	const Error err = found->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : "";
}
