#include "test_files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

TempDir::TempDir(const char *p_prefix) {
	std::string tmpl = std::string("/tmp/") + p_prefix + "-XXXXXX";
	if (mkdtemp(tmpl.data())) {
		dir = tmpl;
	}
}

TempDir::~TempDir() {
	if (!dir.empty()) {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
}

std::string read_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> read_file_bytes(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &p_path, const std::string &p_content) {
	std::ofstream out(p_path, std::ios::binary);
	out << p_content;
}

void write_file(const std::string &p_path, const std::vector<uint8_t> &p_content) {
	std::ofstream out(p_path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(p_content.data()), std::streamsize(p_content.size()));
}

std::vector<std::string> list_dir(const std::string &p_dir) {
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(p_dir)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t p_bytes) {
	old_handler = signal(SIGXFSZ, SIG_IGN);
	struct rlimit limit;
	getrlimit(RLIMIT_FSIZE, &limit);
	old_soft_limit = limit.rlim_cur;
	limit.rlim_cur = p_bytes;
	setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
	struct rlimit limit;
	getrlimit(RLIMIT_FSIZE, &limit);
	limit.rlim_cur = old_soft_limit;
	setrlimit(RLIMIT_FSIZE, &limit);
	signal(SIGXFSZ, old_handler);
}
