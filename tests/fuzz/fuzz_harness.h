#pragma once

// Start-up shared by the libFuzzer targets: the core brought up once per
// process (memory, string names, every core class registered, an OS that
// keeps reports off the terminal), and, for the readers that open paths, a
// settings store whose "res://" is a scratch folder of this process, reached
// through the Unix file and directory classes.
//
// Set ORVEX_FUZZ_VERBOSE=1 to see the engine's reports while reproducing a
// finding.

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Brings the core up; later calls do nothing.
void start();

// Also makes the settings store and the scratch folder, with real files.
void start_with_files();

// The scratch folder ("res://" maps to it), without a trailing slash.
String scratch_dir();

// Writes the bytes to a file in the scratch folder and returns its absolute path.
String write_scratch(const char *p_name, const uint8_t *p_data, size_t p_size);

// Opens and reads every file that the mounted packs serve under "res://",
// walking their folders (with limits on depth and count).
void read_packed_tree();

inline Vector<uint8_t> to_bytes(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> v;
	v.resize((int64_t)p_size);
	for (size_t i = 0; i < p_size; i++) {
		v.write[(int64_t)i] = p_data[i];
	}
	return v;
}

// The input read as UTF-8, as the engine reads text files.
inline String to_text(const uint8_t *p_data, size_t p_size) {
	return String::utf8((const char *)p_data, (int64_t)p_size);
}

} // namespace fuzz
