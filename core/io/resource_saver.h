#pragma once

// The base of every format saver: whether it can save a resource, under which
// extensions, and the save itself. Native savers override the virtual
// operations; a script attached to a saver (or a native extension class)
// supplies the underscore methods instead, which are asked before the
// defaults. The saver registry comes with the resource system.

#include "core/io/resource.h"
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
