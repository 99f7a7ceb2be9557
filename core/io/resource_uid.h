#pragma once

// The registry of resource unique ids: 63-bit numbers that name resource
// files independently of their paths, written as "uid://" and base-34 digits.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"

class ResourceUID : public Object {
	OVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	static ResourceUID *singleton;

	struct Cache {
		CharString cs;
		bool saved_to_cache = false;
	};

	Mutex mutex;
	HashMap<ID, Cache> unique_ids;
	// Set once an id was added; from then on an unknown id is reported.
	bool ids_known = false;

public:
	static ResourceUID *get_singleton() { return singleton; }

	String id_to_text(ID p_id) const;
	ID text_to_id(const String &p_text) const;

	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);

	ResourceUID();
	~ResourceUID() override;
};
