#include "fuzz_harness.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzz {

namespace {

bool started = false;
bool files_started = false;
std::string scratch;

class FuzzSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

void remove_scratch() {
	if (!scratch.empty()) {
		// Only this process's own folder, made by mkdtemp.
		const std::string cmd = "rm -rf '" + scratch + "'";
		(void)std::system(cmd.c_str());
	}
}

} // namespace

void start() {
	if (started) {
		return;
	}
	started = true;
	Thread::claim_main_thread();
	ObjectDB::setup();
	OS *os = memnew(OS);
	const bool verbose = std::getenv("ORVEX_FUZZ_VERBOSE") != nullptr;
	os->set_stderr_enabled(verbose);
	os->set_stdout_enabled(verbose);
	CoreGlobals::print_ready = true;
	CoreGlobals::leak_reporting_enabled = false;
	core_register_types();
	if (MessageQueue::get_singleton() == nullptr) {
		memnew(MessageQueue);
	}
}

void start_with_files() {
	start();
	if (files_started) {
		return;
	}
	files_started = true;
	for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
		FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
	}
	for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
		DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
	}
	const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
	std::string tmpl = std::string(base) + "/orvex-fuzz-XXXXXX";
	char *made = mkdtemp(tmpl.data());
	if (made == nullptr) {
		perror("mkdtemp");
		std::abort();
	}
	scratch = made;
	std::atexit(remove_scratch);
	memnew(Engine);
	FuzzSettings *settings = memnew(FuzzSettings);
	settings->set_resource_path(String::utf8(scratch.c_str()));
}

String scratch_dir() {
	return String::utf8(scratch.c_str());
}

String write_scratch(const char *p_name, const uint8_t *p_data, size_t p_size) {
	const std::string path = scratch + "/" + p_name;
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (fd < 0) {
		perror("open");
		std::abort();
	}
	size_t done = 0;
	while (done < p_size) {
		const ssize_t n = write(fd, p_data + done, p_size - done);
		if (n <= 0) {
			perror("write");
			std::abort();
		}
		done += (size_t)n;
	}
	close(fd);
	return String::utf8(path.c_str());
}

static void read_packed_dir(PackedData *p_packs, const String &p_dir, int p_depth, int &r_budget) {
	Ref<DirAccess> dir = p_packs->try_open_directory(p_dir);
	if (dir.is_null() || p_depth > 16) {
		return;
	}
	uint8_t chunk[1024];
	dir->list_dir_begin();
	for (String name = dir->get_next(); !name.is_empty() && r_budget > 0; name = dir->get_next()) {
		r_budget--;
		if (name == "." || name == "..") {
			continue;
		}
		const String path = p_dir.path_join(name);
		if (dir->current_is_dir()) {
			read_packed_dir(p_packs, path, p_depth + 1, r_budget);
			continue;
		}
		Ref<FileAccess> f = p_packs->try_open_path(path);
		if (f.is_valid()) {
			(void)f->get_length();
			while (f->get_buffer(chunk, sizeof(chunk)) > 0) {
			}
			f->seek(0);
			(void)f->get_32();
		}
	}
	dir->list_dir_end();
}

void read_packed_tree() {
	PackedData *packs = PackedData::get_singleton();
	if (packs == nullptr) {
		return;
	}
	int budget = 256;
	read_packed_dir(packs, "res://", 0, budget);
}

} // namespace fuzz
