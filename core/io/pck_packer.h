#pragma once

// Writes resource packs: start a pack, add files (optionally encrypted) and
// removals of files that earlier packs hold, then write the directory. The
// packs are format version 3 with a relative file base; every file's data
// and the directory start at a multiple of the chosen alignment.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

class PCKPacker : public RefCounted {
	OVCLASS(PCKPacker, RefCounted);

	struct PackerEntry {
		String path;
		String source_path;
		uint64_t offset = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};

	Ref<FileAccess> file;
	int32_t alignment = 0;
	Vector<uint8_t> key;
	bool encrypt_directory = false;
	uint64_t file_base = 0;
	uint64_t file_base_position = 0;
	uint64_t directory_offset_position = 0;
	Vector<PackerEntry> entries;

	void _pad();

protected:
	static void _bind_methods();

public:
	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000", bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	PCKPacker() {}
	~PCKPacker() override;
};
