#pragma once

// The base of every format saver: whether it can save a resource, under which
// extensions, and the save itself. Native savers override the virtual
// operations; a script attached to a saver (or a native extension class)
// supplies the underscore methods instead, which are asked before the
// defaults. `ResourceSaver` below is the registry that picks the saver.

#include "core/io/resource.h"
#include "core/io/resource_uid.h"
#include "core/object/ovvirtual.h"
#include "core/templates/list.h"

class ResourceFormatSaver : public RefCounted {
	OVCLASS(ResourceFormatSaver, RefCounted);

protected:
	static void _bind_methods();

	OVVIRTUAL_R(Error, _save, const Ref<Resource> &, const String &, uint32_t)
	OVVIRTUAL_R(Error, _set_uid, const String &, int64_t)
	OVVIRTUAL_RC(bool, _recognize, const Ref<Resource> &)
	OVVIRTUAL_RC(PackedStringArray, _get_recognized_extensions, const Ref<Resource> &)
	OVVIRTUAL_RC(bool, _recognize_path, const Ref<Resource> &, const String &)

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	~ResourceFormatSaver() override {}
};

// Called after a successful save to a "res://" path.
typedef void (*ResourceSavedCallback)(Ref<Resource> p_resource, const String &p_path);
// The unique id to write into a file saved at the path; p_generate asks for a
// new id when the path has none yet.
typedef ResourceUID::ID (*ResourceSaverGetResourceIDForPath)(const String &p_path, bool p_generate);

// The process-wide registry of format savers: a fixed table asked in slot
// order (slot 0 first). Savers are registered at start-up and removed at
// shutdown; no lock guards the table, so registration must not overlap a save.
class ResourceSaver {
	friend struct ResourceSaverTestAccess;

public:
	enum SaverFlags {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static constexpr int MAX_SAVERS = 64;

private:
	static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static int saver_count;
	static ResourceSavedCallback save_callback;
	static ResourceSaverGetResourceIDForPath save_get_id_for_path;

public:
	// An empty path saves to the resource's own path. With FLAG_CHANGE_PATH the
	// resource carries the localized target path while the format saver runs
	// and keeps it after a successful save; a failed save gives back the old one.
	static Error save(const Ref<Resource> &p_resource, const String &p_path = "", uint32_t p_flags = FLAG_NONE);
	static Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);

	// Savers written as scripts: classes extending ResourceFormatSaver.
	static bool add_custom_resource_format_saver(const String &p_script_path);
	static void add_custom_savers();
	static void remove_custom_savers();

	// Null uninstalls a hook.
	static void set_save_callback(ResourceSavedCallback p_callback) { save_callback = p_callback; }
	static void set_get_resource_id_for_path(ResourceSaverGetResourceIDForPath p_callback) { save_get_id_for_path = p_callback; }
	// The id to write into a file saved at the path; -1 when no id provider is installed.
	static ResourceUID::ID get_resource_id_for_path(const String &p_path, bool p_generate = false);
};
