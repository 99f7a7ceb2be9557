#pragma once

// Image files into Image objects: the process-wide, ordered registry of
// format loaders (ImageLoader), the interface each format implements
// (ImageFormatLoader), a loader supplied by a script or native extension
// (ImageFormatLoaderExtension), and the resource loader of the raw image
// file, "OVIM" followed by an extension and an embedded file of that format.
//
// Scripts may register loaders while loads run on worker threads: the
// registry is changed under a lock, and a load walks a snapshot of it.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/object/ovvirtual.h"
#include "core/os/mutex.h"

class ImageFormatLoader : public RefCounted {
	OVCLASS(ImageFormatLoader, RefCounted);

	friend class ImageLoader;
	friend class ResourceFormatLoaderImage;

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

protected:
	static void _bind_methods();

public:
	// Fills p_image from p_fileaccess, positioned at the first byte of the encoded image.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	// Appends the handled extensions, without the dot.
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	// Whether one listed extension equals p_extension, ignoring case.
	bool recognize(const String &p_extension) const;

	~ImageFormatLoader() override {}
};

VARIANT_BITFIELD_CAST(ImageFormatLoader::LoaderFlags)

class ImageFormatLoaderExtension : public ImageFormatLoader {
	OVCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(PackedStringArray, _get_recognized_extensions)
	OVVIRTUAL_R(Error, _load_image, Ref<Image>, Ref<FileAccess>, BitField<ImageFormatLoader::LoaderFlags>, float)

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	// Registers or unregisters this loader with ImageLoader.
	void add_format_loader();
	void remove_format_loader();
};

class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> loader;
	static BinaryMutex loader_mutex;
	friend class ResourceFormatLoaderImage;

	// The registered loaders, in order, as they stand now.
	static Vector<Ref<ImageFormatLoader>> _snapshot();

public:
	// Fills p_image from the file at p_file, or from p_custom when given (then
	// p_file supplies only the extension and the text of messages).
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);

	static void add_format_loader(const Ref<ImageFormatLoader> &p_loader);
	// Removes the first entry holding this very loader; nothing when there is none.
	static void remove_format_loader(const Ref<ImageFormatLoader> &p_loader);
	static void clear_format_loaders();
};

class ResourceFormatLoaderImage : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
