#pragma once

// The registry of resource unique ids: 63-bit numbers that name resource
// files independently of their paths, written as "uid://" and base-34 digits.
// It maps ids to paths (and, once the reverse index is on, paths to ids),
// creates new ids and reads the project's id cache file. The runtime never
// writes that file; the dirty flag, the cache entry count and each entry's
// stored_in_cache flag are kept for a writer.

#include "core/crypto/crypto_core.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"

class ResourceUID : public Object {
	OVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

	// The cache file's name inside the project data folder.
	static constexpr const char *CACHE_FILE = "uid_cache.bin";

private:
	static ResourceUID *singleton;

	struct Cache {
		CharString cs;
		bool stored_in_cache = false;
	};

	// Created and seeded on the first create_id.
	CryptoCore::RandomGenerator *crypto = nullptr;
	Mutex mutex;
	HashMap<ID, Cache> unique_ids;
	bool reverse_index_enabled = false;
	HashMap<CharString, ID> reverse_index;
	uint32_t cache_entries = 0;
	bool changed = false;
	// Set once an id was added or loaded; from then on an unknown id is reported.
	bool ids_known = false;

protected:
	static void _bind_methods();

public:
	static ResourceUID *get_singleton() { return singleton; }

	String id_to_text(ID p_id) const;
	ID text_to_id(const String &p_text) const;

	// A new random id that is not registered.
	ID create_id();
	// An id derived from the project name, the path and the file's contents,
	// not registered; the same inputs give the same id while it is free.
	ID create_id_for_path(const String &p_path);

	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	// INVALID_ID when the path is not indexed or the reverse index is off.
	ID find_path_id(const String &p_path) const;

	// Engine start-up turns the reverse index on before the first cache load.
	void set_reverse_index_enabled(bool p_enabled);
	bool is_reverse_index_enabled() const;

	static String get_cache_path();
	// Reads the cache file; with p_reset the registry is emptied first.
	Error load_from_cache(bool p_reset);

	// Bookkeeping for a writer of the cache file.
	bool has_changes() const;
	uint32_t get_cache_entry_count() const;

	static String uid_to_path(const String &p_uid);
	static String path_to_uid(const String &p_path);
	// The registered path for a "uid://" text, else the argument unchanged.
	static String ensure_path(const String &p_uid_or_path);

	ResourceUID();
	~ResourceUID() override;
};
