#pragma once

// A fixture for the pack tests: a temporary folder holding a project folder
// that "res://" maps to, the Unix file and directory classes for every root,
// and a fresh pack registry.

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

class PackTestSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class PackFixture : public ::testing::Test {
protected:
	std::string dir; // The temporary folder.
	std::string project; // The project folder under it.
	UnixFileAccessScope unix_files;
	PackTestSettings *settings = nullptr;
	PackedData *packs = nullptr;
	OS *os = nullptr; // Made when none exists: encrypted writes take entropy from it.

	void SetUp() override {
		if (!OS::get_singleton()) {
			os = memnew(OS);
		}
		char tmpl[] = "/tmp/orvex-packs-XXXXXX";
		dir = mkdtemp(tmpl);
		project = dir + "/project";
		mkdir(project.c_str(), 0700);
		settings = memnew(PackTestSettings);
		settings->set_resource_path(String::utf8(project.c_str()));
		packs = memnew(PackedData);
	}

	void TearDown() override {
		memdelete(packs);
		memdelete(settings);
		if (os) {
			memdelete(os);
		}
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		std::system(("rm -rf '" + dir + "'").c_str());
	}

	// The absolute path of a name in the temporary folder.
	String path(const std::string &p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }

	// Writes a file below the temporary folder, making its folders.
	void write_raw(const std::string &p_name, const Bytes &p_data) const {
		const std::string full = dir + "/" + p_name;
		for (size_t at = full.find('/', dir.size() + 1); at != std::string::npos; at = full.find('/', at + 1)) {
			mkdir(full.substr(0, at).c_str(), 0700);
		}
		std::ofstream out(full, std::ios::binary | std::ios::trunc);
		out.write((const char *)p_data.data(), (std::streamsize)p_data.size());
	}
	void write_text(const std::string &p_name, const std::string &p_text) const { write_raw(p_name, Bytes(p_text.begin(), p_text.end())); }

	Bytes read_raw(const std::string &p_name) const {
		std::ifstream in(dir + "/" + p_name, std::ios::binary);
		return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}

	// The rest of an open file from its current position.
	static std::string read_all(const Ref<FileAccess> &p_file) {
		const uint64_t left = p_file->get_length() - p_file->get_position();
		std::string out(left, '\0');
		const int64_t got = p_file->get_buffer((uint8_t *)out.data(), left);
		out.resize(got > 0 ? size_t(got) : 0);
		return out;
	}

	// The content of a path opened for reading, or "<null>" when it does not open.
	static std::string open_and_read(const String &p_path) {
		Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
		return f.is_null() ? std::string("<null>") : read_all(f);
	}
};
