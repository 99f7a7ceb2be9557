#pragma once

// Mirrors a project's files from a remote file server into a local cache
// folder before the project loads. The client announces what it holds (with
// the server's modification times), receives what changed or vanished, and
// keeps a small text cache file of what the folder holds. Synchronous.

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String cache_path;
	HashSet<String> validated_directories;

protected:
	struct FileCache {
		String path; // Project-relative, as the server names it.
		uint64_t server_modified_time = 0;
		uint64_t modified_time = 0; // Of the local copy, right after it was written.
	};

	String _get_cache_path() const { return cache_path; }

	virtual bool _is_configured() const { return !cache_path.is_empty(); }
	virtual Vector<FileCache> _load_cache_file();
	virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_file, uint64_t &r_modified_time);
	virtual Error _remove_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<FileCache> &p_cache);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _update_cache_path(String &r_path);

public:
	// A server-given name that stays inside the mirror folder: relative, and
	// never climbing out with "..".
	static bool is_safe_file_name(const String &p_path);

	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);

	virtual ~RemoteFilesystemClient() {}
};
