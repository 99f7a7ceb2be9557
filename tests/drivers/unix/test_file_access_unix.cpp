#include "drivers/unix/file_access_unix.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix_pipe.h"

#include "test_files.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The descriptor flags of the process's open descriptor on the file, or -1
// when no descriptor is open on it.
int descriptor_flags_for(const std::string &p_path) {
	for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
		std::error_code ec;
		const auto target = std::filesystem::read_symlink(entry.path(), ec);
		if (!ec && target == p_path) {
			return fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
		}
	}
	return -1;
}

class TestProjectSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

// Registers the Unix file classes and gives each test a fresh folder.
class FileAccessUnixTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved[FileAccess::ACCESS_MAX];
	std::string dir;

	void SetUp() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved[i] = FileAccess::create_func[i];
		}
		FileAccess::create_func[FileAccess::ACCESS_RESOURCES] = FileAccess::_create_builtin<FileAccessUnix>;
		FileAccess::create_func[FileAccess::ACCESS_USERDATA] = FileAccess::_create_builtin<FileAccessUnix>;
		FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = FileAccess::_create_builtin<FileAccessUnix>;
		FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE] = FileAccess::_create_builtin<FileAccessUnixPipe>;
		FileAccess::backup_save = false;
		FileAccess::close_fail_notify = nullptr;

		std::string pattern = std::filesystem::temp_directory_path().string() + "/orvex_files_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
	}
	void TearDown() override {
		FileAccess::backup_save = false;
		FileAccess::close_fail_notify = nullptr;
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::create_func[i] = saved[i];
		}
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}

	std::string at(const std::string &p_name) const { return dir + "/" + p_name; }
	String path(const std::string &p_name) const { return String::utf8(at(p_name).c_str()); }

	// Whether the folder's file system keeps user extended attributes.
	bool user_xattrs_supported() {
		const std::string probe = at("xattr_probe");
		write_file(probe, "");
		const bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
		unlink(probe.c_str());
		return ok;
	}
};

} // namespace

/* Opening */

TEST_F(FileAccessUnixTest, ModesAndRefusals) {
	Ref<FileAccessUnix> f;
	f.instantiate();
	EXPECT_EQ(f->open_internal(path("missing"), FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(f->get_error(), ERR_FILE_NOT_FOUND);

	// Unknown modes and folders are refused without touching the recorded error.
	for (int mode : { 0, 4, 5, 6, 8, 16, -1 }) {
		EXPECT_EQ(f->open_internal(path("any"), mode), ERR_INVALID_PARAMETER) << mode;
	}
	for (int mode : { FileAccess::READ, FileAccess::WRITE, FileAccess::READ_WRITE, FileAccess::WRITE_READ }) {
		EXPECT_EQ(f->open_internal(String::utf8(dir.c_str()), mode), ERR_FILE_CANT_OPEN) << mode;
	}
	EXPECT_EQ(f->get_error(), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(std::filesystem::exists(at("any")));

	EXPECT_EQ(f->open_internal(path("missing"), FileAccess::READ_WRITE), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(f->open_internal(path("no_dir/x"), FileAccess::WRITE), ERR_FILE_NOT_FOUND);

	// WRITE creates, WRITE_READ truncates, READ_WRITE keeps the content.
	EXPECT_EQ(f->open_internal(path("a.txt"), FileAccess::WRITE), OK);
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_TRUE(f->store_string("hello"));
	f->close();
	EXPECT_EQ(read_file(at("a.txt")), "hello");
	ASSERT_EQ(f->open_internal(path("a.txt"), FileAccess::READ_WRITE), OK);
	EXPECT_TRUE(f->store_8('j'));
	f->close();
	EXPECT_EQ(read_file(at("a.txt")), "jello");
	ASSERT_EQ(f->open_internal(path("a.txt"), FileAccess::WRITE_READ), OK);
	EXPECT_EQ(f->get_length(), 0u);
	f->close();
	EXPECT_FALSE(f->is_open());

	// Through the interface: the handle reports both paths.
	Error err = FAILED;
	Ref<FileAccess> g = FileAccess::open(path("a.txt"), FileAccess::READ, &err);
	ASSERT_TRUE(g.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(g->get_path(), path("a.txt"));
	EXPECT_EQ(g->get_path_absolute(), path("a.txt"));
}

TEST_F(FileAccessUnixTest, EveryDescriptorIsCloseOnExec) {
	write_file(at("a.txt"), "abc");
	for (int mode : { FileAccess::READ, FileAccess::WRITE, FileAccess::READ_WRITE, FileAccess::WRITE_READ }) {
		Ref<FileAccess> f = FileAccess::open(path("a.txt"), mode);
		ASSERT_TRUE(f.is_valid());
		const int flags = descriptor_flags_for(at("a.txt"));
		ASSERT_NE(flags, -1) << mode;
		EXPECT_TRUE(flags & FD_CLOEXEC) << mode;
	}
	FileAccess::backup_save = true;
	Ref<FileAccess> f = FileAccess::open(path("a.txt"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	const int flags = descriptor_flags_for(to_std(f->get_path_absolute()));
	ASSERT_NE(flags, -1);
	EXPECT_TRUE(flags & FD_CLOEXEC);
}

TEST_F(FileAccessUnixTest, ResourcePathsStayInTheProject) {
	std::filesystem::create_directories(at("proj/sub"));
	write_file(at("proj/in.txt"), "inside");
	write_file(at("secret.txt"), "outside");
	TestProjectSettings *settings = memnew(TestProjectSettings);
	settings->set_resource_path(path("proj"));

	Ref<FileAccess> f = FileAccess::open("res://in.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(to_std(f->get_as_text()), "inside");
	EXPECT_TRUE(FileAccess::exists("res://sub/../in.txt"));

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::open("res://../secret.txt", FileAccess::READ, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		EXPECT_TRUE(FileAccess::open("res://a/../../secret.txt", FileAccess::WRITE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		EXPECT_FALSE(FileAccess::exists("res://../secret.txt"));
		EXPECT_EQ(capture.errors.size(), 3u);
	}
	EXPECT_EQ(read_file(at("secret.txt")), "outside");
	memdelete(settings);
}

/* Reading and writing */

TEST_F(FileAccessUnixTest, ErrorStateFollowsReadsAndWrites) {
	write_file(at("a.bin"), std::string("\x01\x02\x03", 3));
	Ref<FileAccessUnix> f = FileAccess::open(path("a.bin"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());

	uint8_t buf[8];
	EXPECT_EQ(f->get_buffer(buf, 8), 3);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_TRUE(f->eof_reached());
	// A successful seek leaves the error until the next read or write.
	f->seek(0);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 2), 2);
	EXPECT_EQ(f->get_error(), OK);

	EXPECT_EQ(f->get_buffer(nullptr, 0), 0);
	EXPECT_TRUE(f->store_buffer(nullptr, 0));

	// Seeking past the end does not change the length until something is written.
	f->seek(10);
	EXPECT_EQ(f->get_position(), 10u);
	EXPECT_EQ(f->get_length(), 3u);
	f->seek_end(-1);
	EXPECT_EQ(f->get_position(), 2u);
	EXPECT_EQ(f->get_8(), 3);

	EXPECT_EQ(f->resize(6), OK);
	EXPECT_EQ(f->get_length(), 6u);
	f->close();
	EXPECT_EQ(read_file(at("a.bin")), std::string("\x01\x02\x03\0\0\0", 6));

	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(nullptr, 1), -1);
	EXPECT_EQ(f->resize(1), FAILED);
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_EQ(f->get_length(), 0u);
	f->seek(0);
	f->flush();
	EXPECT_FALSE(f->eof_reached());
	ASSERT_EQ(capture.errors.size(), 7u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Parameter \"f\" is null.");
		EXPECT_EQ(e.message, "File must be opened before use.");
		EXPECT_EQ(e.file, "drivers/unix/file_access_unix.cpp");
	}
	EXPECT_EQ(f->get_error(), OK);

	capture.clear();
	ASSERT_EQ(f->open_internal(path("a.bin"), FileAccess::READ), OK);
	EXPECT_EQ(f->get_buffer(nullptr, 1), -1);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!p_dst && p_length > 0\" is true. Returning: -1" }));
}

TEST_F(FileAccessUnixTest, TypedValuesRoundTripThroughADiskFile) {
	Ref<FileAccess> f = FileAccess::open(path("t.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	f->set_big_endian(true);
	f->store_32(0x01020304);
	f->store_half(1.0f);
	f->store_pascal_string("name");
	f->store_csv_line({ "a", "b,c" });
	f->store_line("last");
	f->seek(0);
	EXPECT_EQ(f->get_32(), 0x01020304u);
	EXPECT_EQ(f->get_half(), 1.0f);
	EXPECT_EQ(to_std(f->get_pascal_string()), "name");
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "a", "b,c" }));
	EXPECT_EQ(to_std(f->get_line()), "last");
	EXPECT_EQ(to_std(f->get_line()), "");
	EXPECT_TRUE(f->eof_reached());
	f->close();
	EXPECT_EQ(read_file(at("t.bin")).substr(0, 6), std::string("\x01\x02\x03\x04\x3C\x00", 6));
}

/* Safe save */

TEST_F(FileAccessUnixTest, SafeSaveReplacesTheFileOnClose) {
	write_file(at("save.dat"), "old");
	chmod(at("save.dat").c_str(), 0640);
	FileAccess::backup_save = true;

	Ref<FileAccess> f = FileAccess::open(path("save.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_string("new content");
	f->flush();

	const std::string temp = to_std(f->get_path_absolute());
	EXPECT_EQ(temp.substr(0, at("save.dat-").size()), at("save.dat-"));
	EXPECT_EQ(temp.size(), at("save.dat-").size() + 6);
	EXPECT_EQ(f->get_path(), path("save.dat"));
	EXPECT_EQ(read_file(at("save.dat")), "old");
	EXPECT_EQ(list_dir(dir).size(), 2u);
	struct stat st;
	ASSERT_EQ(stat(temp.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);

	f->close();
	EXPECT_EQ(read_file(at("save.dat")), "new content");
	EXPECT_EQ(list_dir(dir), (std::vector<std::string>{ "save.dat" }));

	// A new file gets the mode of a plain write; other modes write in place.
	f = FileAccess::open(path("fresh.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->close();
	ASSERT_EQ(stat(at("fresh.dat").c_str(), &st), 0);
	write_file(at("plain.dat"), "");
	struct stat plain;
	ASSERT_EQ(stat(at("plain.dat").c_str(), &plain), 0);
	EXPECT_EQ(st.st_mode & 07777, plain.st_mode & 07777);
	unlink(at("plain.dat").c_str());
	f = FileAccess::open(path("save.dat"), FileAccess::WRITE_READ);
	EXPECT_EQ(to_std(f->get_path_absolute()), at("save.dat"));
}

// Whatever the umask, a safe save creates a new file with the mode that a
// plain write gives it, and a replaced file keeps its mode; the temporary
// file is never more open than the file it becomes.
TEST_F(FileAccessUnixTest, SafeSaveModesFollowTheUmask) {
	struct UmaskScope {
		mode_t saved;
		explicit UmaskScope(mode_t p_mask) :
				saved(umask(p_mask)) {}
		~UmaskScope() { umask(saved); }
	};
	auto mode_of = [&](const std::string &p_name) {
		struct stat st;
		EXPECT_EQ(stat(at(p_name).c_str(), &st), 0) << p_name;
		return st.st_mode & 07777;
	};
	auto write_with = [&](const std::string &p_name, bool p_safe) {
		FileAccess::backup_save = p_safe;
		Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid()) << p_name;
		f->store_string("data");
		f->close();
		EXPECT_EQ(f->get_error(), OK);
	};
	for (mode_t mask : { 022, 077, 027, 002, 0 }) {
		SCOPED_TRACE(mask);
		UmaskScope scope(mask);
		const std::string n = std::to_string(mask);
		write_with("plain" + n, false);
		write_with("safe" + n, true);
		EXPECT_EQ(mode_of("plain" + n), 0666u & ~mask);
		EXPECT_EQ(mode_of("safe" + n), mode_of("plain" + n));

		// A replaced file keeps its mode, also bits that the umask would take.
		chmod(at("plain" + n).c_str(), 0664);
		write_with("plain" + n, true);
		EXPECT_EQ(mode_of("plain" + n), 0664u);
	}

	// A private file stays private while its new content is written.
	UmaskScope scope(0);
	write_file(at("private.dat"), "old");
	chmod(at("private.dat").c_str(), 0600);
	FileAccess::backup_save = true;
	Ref<FileAccess> f = FileAccess::open(path("private.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	struct stat st;
	ASSERT_EQ(stat(to_std(f->get_path_absolute()).c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	f->close();
	EXPECT_EQ(mode_of("private.dat"), 0600u);
}

TEST_F(FileAccessUnixTest, SafeSaveThroughALinkReplacesItsTarget) {
	std::filesystem::create_directory(at("real"));
	std::filesystem::create_directory(at("links"));
	write_file(at("real/data.txt"), "old");
	symlink("../real/data.txt", at("links/data.txt").c_str());
	FileAccess::backup_save = true;

	Ref<FileAccess> f = FileAccess::open(path("links/data.txt"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(list_dir(at("links")).size(), 2u); // The temporary file sits beside the link.
	f->store_string("new");
	f->close();

	EXPECT_TRUE(std::filesystem::is_symlink(at("links/data.txt")));
	EXPECT_EQ(read_file(at("real/data.txt")), "new");
	EXPECT_EQ(list_dir(at("links")), (std::vector<std::string>{ "data.txt" }));
}

namespace {
std::vector<std::string> notified;
void record_close_failure(const String &p_path) {
	notified.push_back(to_std(p_path));
}
} // namespace

TEST_F(FileAccessUnixTest, FailedRenameKeepsBothFilesAndReports) {
	write_file(at("target"), "old");
	FileAccess::backup_save = true;
	FileAccess::close_fail_notify = record_close_failure;
	notified.clear();

	Ref<FileAccess> f = FileAccess::open(path("target"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_string("new");
	const std::string temp = to_std(f->get_path_absolute());
	// Something else takes the name meanwhile: a folder that is not empty.
	unlink(at("target").c_str());
	std::filesystem::create_directories(at("target/inner"));

	ErrorCapture capture;
	f->close();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"rename_error != 0\" is true.");
	EXPECT_EQ(capture.errors[0].function, "_close");
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(read_file(temp), "new");
	EXPECT_TRUE(std::filesystem::is_directory(at("target/inner")));
	EXPECT_EQ(notified, (std::vector<std::string>{ at("target") }));
}

TEST_F(FileAccessUnixTest, FailedWriteLeavesTheOldFileWhole) {
	write_file(at("big.dat"), "old");
	FileAccess::backup_save = true;

	ErrorCapture capture;
	Ref<FileAccess> f;
	{
		// A file-size limit makes the writes fail as a full disk would.
		ScopedFileSizeLimit limit(4096);
		f = FileAccess::open(path("big.dat"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		const std::string chunk(1 << 16, 'x');
		f->store_string(String(chunk.c_str()));
		capture.clear();
		f->close();
	}

	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(read_file(at("big.dat")), "old");
	EXPECT_EQ(list_dir(dir), (std::vector<std::string>{ "big.dat" }));
}

// Buffered bytes that cannot be written when the file is closed (a full disk)
// show in the error state after close and after flush; a good close leaves it clear.
TEST_F(FileAccessUnixTest, ErrorsAtCloseReachTheCaller) {
	Ref<FileAccess> closed = FileAccess::open(path("closed.txt"), FileAccess::WRITE);
	Ref<FileAccess> flushed = FileAccess::open(path("flushed.txt"), FileAccess::WRITE);
	ASSERT_TRUE(closed.is_valid() && flushed.is_valid());
	{
		ScopedFileSizeLimit limit(16);
		// Both texts stay in the stream buffers until close and flush.
		EXPECT_TRUE(closed->store_string("more than sixteen bytes of text"));
		EXPECT_TRUE(flushed->store_string("more than sixteen bytes of text"));
		EXPECT_EQ(closed->get_error(), OK);
		closed->close();
		EXPECT_EQ(closed->get_error(), ERR_FILE_CANT_WRITE);
		flushed->flush();
		EXPECT_EQ(flushed->get_error(), ERR_FILE_CANT_WRITE);
	}

	Ref<FileAccess> good = FileAccess::open(path("good.txt"), FileAccess::WRITE);
	ASSERT_TRUE(good.is_valid());
	good->store_string("fine");
	good->close();
	EXPECT_EQ(good->get_error(), OK);
	EXPECT_EQ(read_file(at("good.txt")), "fine");
}

TEST_F(FileAccessUnixTest, FailedSafeSaveOpenLeavesNoPendingTarget) {
	write_file(at("keep.txt"), "keep");
	FileAccess::backup_save = true;
	Ref<FileAccessUnix> f;
	f.instantiate();
	// No folder for the temporary file.
	EXPECT_EQ(f->open_internal(path("no_dir/x.txt"), FileAccess::WRITE), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_OPEN);
	FileAccess::backup_save = false;
	ASSERT_EQ(f->open_internal(path("other.txt"), FileAccess::WRITE), OK);
	f->store_string("other");
	f->close();
	EXPECT_EQ(read_file(at("other.txt")), "other");
	EXPECT_EQ(read_file(at("keep.txt")), "keep");
}

/* Per-path queries */

TEST_F(FileAccessUnixTest, SizeTimesAndPermissions) {
	write_file(at("f.txt"), "12345");
	chmod(at("f.txt").c_str(), 04755);
	struct stat st;
	ASSERT_EQ(stat(at("f.txt").c_str(), &st), 0);

	EXPECT_EQ(FileAccess::get_size(path("f.txt")), 5);
	EXPECT_EQ(FileAccess::get_modified_time(path("f.txt")), (uint64_t)st.st_mtime);
	EXPECT_EQ(FileAccess::get_access_time(path("f.txt")), (uint64_t)st.st_atime);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("f.txt")), 04755);
	EXPECT_EQ(FileAccess::set_unix_permissions(path("f.txt"), FileAccess::UNIX_READ_OWNER | FileAccess::UNIX_WRITE_OWNER), OK);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("f.txt")), 0600);
	// Folders have times but no size.
	EXPECT_NE(FileAccess::get_modified_time(String::utf8(dir.c_str())), 0u);
	EXPECT_TRUE(FileAccess::exists(path("f.txt")));
	EXPECT_FALSE(FileAccess::exists(String::utf8(dir.c_str())));

	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_modified_time(path("missing")), 0u);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(FileAccess::set_unix_permissions(path("missing"), 0644), FAILED);
	EXPECT_FALSE(FileAccess::exists(path("missing")));
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(FileAccess::get_size(String::utf8(dir.c_str())), -1);
	EXPECT_EQ(FileAccess::get_access_time(path("missing")), 0u);
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions(path("missing")), 0);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: -1");
	EXPECT_EQ(capture.errors[0].message, "Failed to get size for: " + dir);
	EXPECT_EQ(capture.errors[1].error, "Method/function failed. Returning: 0");
	EXPECT_EQ(capture.errors[1].message, "Failed to get access time for: " + at("missing"));
	EXPECT_EQ(capture.errors[2].message, "Failed to get unix permissions for: " + at("missing") + ".");
}

TEST_F(FileAccessUnixTest, HiddenAndReadOnlyFlags) {
	if (!user_xattrs_supported()) {
		GTEST_SKIP() << "The file system of " << dir << " refuses user extended attributes, which keep the file flags here.";
	}
	write_file(at("f.txt"), "x");
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("f.txt")));
	EXPECT_EQ(FileAccess::set_hidden_attribute(path("f.txt"), true), OK);
	EXPECT_EQ(FileAccess::set_read_only_attribute(path("f.txt"), true), OK);
	EXPECT_TRUE(FileAccess::get_hidden_attribute(path("f.txt")));
	EXPECT_TRUE(FileAccess::get_read_only_attribute(path("f.txt")));
	// Each setter changes only its own flag.
	EXPECT_EQ(FileAccess::set_hidden_attribute(path("f.txt"), false), OK);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("f.txt")));
	EXPECT_TRUE(FileAccess::get_read_only_attribute(path("f.txt")));
	// The flags are not attributes of their own.
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("f.txt")).is_empty());

	ErrorCapture capture;
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path("missing")));
	EXPECT_EQ(FileAccess::set_read_only_attribute(path("missing"), true), FAILED);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Failed to get attributes for: " + at("missing"));
	EXPECT_EQ(capture.errors[1].error, "Condition \"err\" is true. Returning: FAILED");
}

TEST_F(FileAccessUnixTest, ExtendedAttributes) {
	if (!user_xattrs_supported()) {
		GTEST_SKIP() << "The file system of " << dir << " refuses user extended attributes.";
	}
	write_file(at("f.txt"), "x");
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("f.txt")).is_empty());
	EXPECT_EQ(FileAccess::set_extended_attribute(path("f.txt"), "com.example.tag", PackedByteArray{ 1, 2, 0, 3 }), OK);
	EXPECT_EQ(FileAccess::set_extended_attribute(path("f.txt"), String::utf8("ü"), PackedByteArray{ 9 }), OK);

	// The system keeps the bare names in the user namespace.
	char value[8];
	EXPECT_EQ(getxattr(at("f.txt").c_str(), "user.com.example.tag", value, sizeof(value)), 4);

	EXPECT_EQ(FileAccess::get_extended_attribute(path("f.txt"), "com.example.tag"), (PackedByteArray{ 1, 2, 0, 3 }));
	PackedStringArray names = FileAccess::get_extended_attributes_list(path("f.txt"));
	names.sort();
	EXPECT_EQ(names, (PackedStringArray{ "com.example.tag", String::utf8("ü") }));
	EXPECT_EQ(FileAccess::remove_extended_attribute(path("f.txt"), "com.example.tag"), OK);
	EXPECT_TRUE(FileAccess::get_extended_attribute(path("f.txt"), "com.example.tag").is_empty());

	ErrorCapture capture;
	EXPECT_EQ(FileAccess::remove_extended_attribute(path("f.txt"), "com.example.tag"), FAILED);
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path("missing")).is_empty());
	EXPECT_TRUE(FileAccess::get_extended_attribute(path("missing"), "a").is_empty());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(FileAccess::get_extended_attribute(path("f.txt"), "").is_empty());
	EXPECT_EQ(FileAccess::set_extended_attribute(path("f.txt"), "", PackedByteArray{ 1 }), FAILED);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_attribute_name.is_empty()\" is true. Returning: PackedByteArray()",
									   "Condition \"p_attribute_name.is_empty()\" is true. Returning: FAILED",
							   }));
}

TEST_F(FileAccessUnixTest, ExtendedAttributeStrings) {
	if (!user_xattrs_supported()) {
		GTEST_SKIP() << "The file system of " << dir << " refuses user extended attributes.";
	}
	write_file(at("f.txt"), "x");
	// The text's UTF-8 bytes and one zero byte.
	EXPECT_EQ(FileAccess::set_extended_attribute_string(path("f.txt"), "tag", "ab"), OK);
	EXPECT_EQ(FileAccess::get_extended_attribute(path("f.txt"), "tag"), (PackedByteArray{ 0x61, 0x62, 0x00 }));
	EXPECT_EQ(to_std(FileAccess::get_extended_attribute_string(path("f.txt"), "tag")), "ab");

	EXPECT_EQ(FileAccess::set_extended_attribute_string(path("f.txt"), "tag", String::utf8("é")), OK);
	EXPECT_EQ(to_std(FileAccess::get_extended_attribute_string(path("f.txt"), "tag")), "é");
	EXPECT_EQ(FileAccess::set_extended_attribute_string(path("f.txt"), "empty", ""), OK);
	EXPECT_EQ(FileAccess::get_extended_attribute(path("f.txt"), "empty"), (PackedByteArray{ 0x00 }));

	// Decoding stops at a zero byte; an attribute that is not there reads as "".
	EXPECT_EQ(FileAccess::set_extended_attribute(path("f.txt"), "raw", PackedByteArray{ 'h', 'i', 0, 'x' }), OK);
	EXPECT_EQ(to_std(FileAccess::get_extended_attribute_string(path("f.txt"), "raw")), "hi");
	EXPECT_TRUE(FileAccess::get_extended_attribute_string(path("f.txt"), "none").is_empty());
}

TEST_F(FileAccessUnixTest, TempFileIsRemovedAfterTheFileIsClosed) {
	class TempOS : public OS {
	public:
		String temp;
		String get_temp_path() const override { return temp; }
	} os;
	os.temp = String::utf8(dir.c_str());
	for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
		DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
	}

	// The platform file closes its stream before the base removes the file.
	std::string made;
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE, "unix");
		ASSERT_TRUE(f.is_valid());
		made = to_std(f->get_path_absolute());
		EXPECT_TRUE(f->store_string("pending"));
		EXPECT_EQ(descriptor_flags_for(made) & FD_CLOEXEC, FD_CLOEXEC);
	}
	EXPECT_FALSE(std::filesystem::exists(made));
}
