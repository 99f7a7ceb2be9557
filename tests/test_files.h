#pragma once

// Helpers for tests that work with real files: a scratch folder and whole-file
// reads and writes through the C++ library, independent of the engine's own
// file layer that the tests check.

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with its contents when the object goes.
class TempDir {
	std::string dir;

public:
	explicit TempDir(const char *p_prefix = "orvex-test");
	~TempDir();
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	const std::string &path() const { return dir; }
	// The path of a name inside the folder.
	std::string file(const std::string &p_name) const { return dir + "/" + p_name; }
};

std::string read_file(const std::string &p_path);
std::vector<uint8_t> read_file_bytes(const std::string &p_path);
void write_file(const std::string &p_path, const std::string &p_content);
void write_file(const std::string &p_path, const std::vector<uint8_t> &p_content);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string &p_dir);

// Limits the size of files this process writes, as a full disk would: writes
// past the limit fail (EFBIG) instead of raising SIGXFSZ. Restored on scope exit.
class ScopedFileSizeLimit {
	uint64_t old_soft_limit = 0;
	void (*old_handler)(int) = nullptr;

public:
	explicit ScopedFileSizeLimit(uint64_t p_bytes);
	~ScopedFileSizeLimit();
	ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
	ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;
};
