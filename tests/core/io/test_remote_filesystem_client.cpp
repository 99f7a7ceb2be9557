// The remote file system client against a small server in the test process
// that speaks the protocol over loopback with plain POSIX sockets; the file
// list is decompressed with libzstd.

#include "core/io/remote_filesystem_client.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include "socket_test_fixture.h"
#include "unix_file_access_scope.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What the client sent before the server answered.
struct ClientHello {
	std::string magic;
	uint32_t version = 0;
	Bytes password;
	std::vector<std::string> tags;
	uint32_t list_size = 0;
	std::string list; // Decompressed.
	bool complete = false;
};

// Builds the server's answer.
class Reply {
public:
	Bytes bytes;
	void u32(uint32_t p_v) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void u64(uint64_t p_v) {
		for (int i = 0; i < 8; i++) {
			bytes.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void str(const std::string &p_s) {
		u32(uint32_t(p_s.size()));
		bytes.insert(bytes.end(), p_s.begin(), p_s.end());
	}
	void entry(const std::string &p_path, uint64_t p_time) {
		str(p_path);
		u64(p_time);
	}
	void contents(const std::string &p_data) {
		u64(p_data.size());
		bytes.insert(bytes.end(), p_data.begin(), p_data.end());
	}
};

// Accepts one client, reads its hello, sends the reply made from it, closes.
class FakeServer {
	int listener = -1;
	std::thread thread;

	static bool read_all(int p_fd, void *p_buf, size_t p_size) {
		uint8_t *dst = static_cast<uint8_t *>(p_buf);
		while (p_size > 0) {
			const ssize_t n = ::recv(p_fd, dst, p_size, 0);
			if (n <= 0) {
				return false;
			}
			dst += n;
			p_size -= size_t(n);
		}
		return true;
	}
	static bool read_u32(int p_fd, uint32_t &r_v) {
		uint8_t b[4];
		if (!read_all(p_fd, b, 4)) {
			return false;
		}
		r_v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
		return true;
	}

	static void read_hello(int p_fd, ClientHello &r_hello) {
		char magic[4];
		if (!read_all(p_fd, magic, 4)) {
			return;
		}
		r_hello.magic.assign(magic, 4);
		r_hello.password.resize(32);
		uint32_t tag_count = 0;
		if (!read_u32(p_fd, r_hello.version) || !read_all(p_fd, r_hello.password.data(), 32) || !read_u32(p_fd, tag_count)) {
			return;
		}
		for (uint32_t i = 0; i < tag_count; i++) {
			uint32_t len = 0;
			if (!read_u32(p_fd, len)) {
				return;
			}
			std::string tag(len, '\0');
			if (!read_all(p_fd, tag.data(), len)) {
				return;
			}
			r_hello.tags.push_back(tag);
		}
		if (!read_u32(p_fd, r_hello.list_size)) {
			return;
		}
		if (r_hello.list_size > 0) {
			uint32_t compressed_size = 0;
			if (!read_u32(p_fd, compressed_size)) {
				return;
			}
			Bytes compressed(compressed_size);
			if (!read_all(p_fd, compressed.data(), compressed_size)) {
				return;
			}
			r_hello.list.resize(r_hello.list_size);
			const size_t n = ZSTD_decompress(r_hello.list.data(), r_hello.list_size, compressed.data(), compressed_size);
			if (ZSTD_isError(n) || n != r_hello.list_size) {
				return;
			}
		}
		r_hello.complete = true;
	}

public:
	int port = 0;
	ClientHello hello;

	void start(std::function<Bytes(const ClientHello &)> p_reply) {
		listener = ::socket(AF_INET, SOCK_STREAM, 0);
		ASSERT_GE(listener, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		ASSERT_EQ(::bind(listener, (sockaddr *)&addr, sizeof(addr)), 0);
		ASSERT_EQ(::listen(listener, 1), 0);
		socklen_t len = sizeof(addr);
		ASSERT_EQ(getsockname(listener, (sockaddr *)&addr, &len), 0);
		port = ntohs(addr.sin_port);
		thread = std::thread([this, p_reply] {
			const int fd = ::accept(listener, nullptr, nullptr);
			if (fd < 0) {
				return;
			}
			read_hello(fd, hello);
			const Bytes out = p_reply(hello);
			size_t done = 0;
			while (done < out.size()) {
				const ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
				if (n <= 0) {
					break;
				}
				done += size_t(n);
			}
			::close(fd);
		});
	}

	void join() {
		if (thread.joinable()) {
			thread.join();
		}
		if (listener >= 0) {
			::close(listener);
			listener = -1;
		}
	}
	~FakeServer() { join(); }
};

class RemoteFilesystemClientTest : public SocketFixture {
protected:
	UnixFileAccessScope unix_files;
	std::string cache; // The cache folder.
	std::string files; // The mirror folder inside it.

	void SetUp() override {
		SocketFixture::SetUp();
		cache = dir + "/cache";
		files = cache + "/remote_filesystem_files";
		// The OS layer hands over an existing folder.
		ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
	}
	void TearDown() override {
		SocketFixture::TearDown();
	}

	// Runs one synchronisation against a server answering with `p_reply`.
	Error sync(FakeServer &r_server, std::function<Bytes(const ClientHello &)> p_reply, String &r_path, const String &p_password = "secret") {
		r_server.start(p_reply);
		RemoteFilesystemClient client;
		r_path = String::utf8(cache.c_str());
		const Error err = client.synchronize_with_server("127.0.0.1", r_server.port, p_password, r_path);
		r_server.join();
		return err;
	}

	static std::string read_file(const std::string &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	static bool exists(const std::string &p_path) {
		struct stat st;
		return stat(p_path.c_str(), &st) == 0;
	}
	static uint64_t mtime(const std::string &p_path) {
		struct stat st;
		stat(p_path.c_str(), &st);
		return uint64_t(st.st_mtime);
	}
	// Names in a folder, for spotting leftover temporary files.
	static std::set<std::string> listing(const std::string &p_dir) {
		std::set<std::string> names;
		if (DIR *d = opendir(p_dir.c_str())) {
			while (dirent *e = readdir(d)) {
				const std::string n = e->d_name;
				if (n != "." && n != "..") {
					names.insert(n);
				}
			}
			closedir(d);
		}
		return names;
	}
};

TEST_F(RemoteFilesystemClientTest, FirstRunStoresEverythingAndTheNextAnnouncesIt) {
	FakeServer first;
	String path;
	const std::string big(300000, 'z');
	ASSERT_EQ(sync(first, [&](const ClientHello &) {
		Reply r;
		r.u32(3);
		r.entry("a.txt", 100);
		r.entry("sub/dir/b.bin", 200);
		r.entry("big.dat", 300);
		r.contents("hello");
		r.contents(std::string("\0\1\2", 3));
		r.contents(big);
		return r.bytes;
	}, path, String::utf8("pä€sswörd-that-is-longer-than-thirty-two")),
			OK);

	// The hello: magic, version, the password cut to 32 low bytes, the tags, no list.
	ASSERT_TRUE(first.hello.complete);
	EXPECT_EQ(first.hello.magic, "ORFS");
	EXPECT_EQ(first.hello.version, 1u);
	const std::string sent_password(first.hello.password.begin(), first.hello.password.end());
	EXPECT_EQ(sent_password, "p\xe4\xacssw\xf6rd-that-is-longer-than-th");
	EXPECT_EQ(first.hello.tags, (std::vector<std::string>{ "macos", "etc2", "astc" }));
	EXPECT_EQ(first.hello.list_size, 0u);

	EXPECT_EQ(to_std(path), files);
	EXPECT_EQ(read_file(files + "/a.txt"), "hello");
	EXPECT_EQ(read_file(files + "/sub/dir/b.bin"), std::string("\0\1\2", 3));
	EXPECT_TRUE(read_file(files + "/big.dat") == big);
	EXPECT_EQ(read_file(cache + "/remote_filesystem.cache"),
			"1\na.txt::100::" + std::to_string(mtime(files + "/a.txt")) +
					"\nsub/dir/b.bin::200::" + std::to_string(mtime(files + "/sub/dir/b.bin")) +
					"\nbig.dat::300::" + std::to_string(mtime(files + "/big.dat")) + "\n");
	// Files are written beside their targets and renamed: nothing is left over.
	EXPECT_EQ(listing(cache), (std::set<std::string>{ "remote_filesystem.cache", "remote_filesystem_files" }));
	EXPECT_EQ(listing(files), (std::set<std::string>{ "a.txt", "big.dat", "sub" }));

	// The second run announces what it holds; the server deletes one file and
	// leaves the rest unmentioned.
	FakeServer second;
	ASSERT_EQ(sync(second, [&](const ClientHello &) {
		Reply r;
		r.u32(1);
		r.entry("a.txt", 0);
		return r.bytes;
	}, path, ""),
			OK);
	ASSERT_TRUE(second.hello.complete);
	EXPECT_EQ(second.hello.password, Bytes(32, 0));
	EXPECT_EQ(second.hello.list, "a.txt::100\nsub/dir/b.bin::200\nbig.dat::300\n");
	EXPECT_FALSE(exists(files + "/a.txt"));
	EXPECT_EQ(read_file(cache + "/remote_filesystem.cache"),
			"1\nsub/dir/b.bin::200::" + std::to_string(mtime(files + "/sub/dir/b.bin")) +
					"\nbig.dat::300::" + std::to_string(mtime(files + "/big.dat")) + "\n");
}

TEST_F(RemoteFilesystemClientTest, AMissingCacheFolderIsMadeNotReplacedByTheWorkingFolder) {
	ASSERT_EQ(rmdir(cache.c_str()), 0);
	FakeServer server;
	String path;
	ASSERT_EQ(sync(server, [&](const ClientHello &) {
		Reply r;
		r.u32(1);
		r.entry("a.txt", 100);
		r.contents("hi");
		return r.bytes;
	}, path),
			OK);
	EXPECT_EQ(to_std(path), files);
	EXPECT_EQ(read_file(files + "/a.txt"), "hi");
}

TEST_F(RemoteFilesystemClientTest, StaleRecordsAreNotAnnounced) {
	FakeServer first;
	String path;
	ASSERT_EQ(sync(first, [](const ClientHello &) {
		Reply r;
		r.u32(2);
		r.entry("kept.txt", 1);
		r.entry("edited.txt", 2);
		r.contents("k");
		r.contents("e");
		return r.bytes;
	}, path),
			OK);

	// A local edit changes the modification time: the copy is dropped and asked for again.
	struct timeval times[2] = { { 1000, 0 }, { 1000, 0 } };
	ASSERT_EQ(utimes((files + "/edited.txt").c_str(), times), 0);
	FakeServer second;
	ASSERT_EQ(sync(second, [](const ClientHello &) {
		Reply r;
		r.u32(0);
		return r.bytes;
	}, path),
			OK);
	EXPECT_EQ(second.hello.list, "kept.txt::1\n");
	EXPECT_FALSE(exists(files + "/edited.txt"));

	// A cache file of another version is ignored as a whole.
	std::ofstream(cache + "/remote_filesystem.cache") << "2\nkept.txt::1::" << mtime(files + "/kept.txt") << "\n";
	FakeServer third;
	ASSERT_EQ(sync(third, [](const ClientHello &) {
		Reply r;
		r.u32(0);
		return r.bytes;
	}, path),
			OK);
	EXPECT_EQ(third.hello.list_size, 0u);
}

TEST_F(RemoteFilesystemClientTest, NamesOutsideTheMirrorFolderAreRefused) {
	const char *names[] = { "", "/tmp/evil", "../evil", "sub/../../evil", "..", "res://evil" };
	for (const char *name : names) {
		SCOPED_TRACE(name);
		FakeServer server;
		String path;
		ErrorCapture capture;
		const Error err = sync(server, [&](const ClientHello &) {
			Reply r;
			r.u32(1);
			r.entry(name, 5);
			r.contents("owned");
			return r.bytes;
		}, path);
		EXPECT_EQ(err, ERR_CONNECTION_ERROR);
		EXPECT_EQ(to_std(path), cache);
		ASSERT_FALSE(capture.shown().empty());
		EXPECT_EQ(capture.shown().back(), "Invalid file name received from remote filesystem.");
		EXPECT_FALSE(exists(dir + "/evil"));
		EXPECT_FALSE(exists(cache + "/remote_filesystem.cache"));
	}
}

TEST_F(RemoteFilesystemClientTest, LengthsFromTheServerAreCheckedBeforeUse) {
	struct Case {
		const char *what;
		std::function<void(Reply &)> reply;
		Error expected;
		const char *message;
		std::vector<std::string> stored;
	};
	const std::vector<Case> cases = {
		{ "huge name length", [](Reply &r) {
			 r.u32(1);
			 r.u32(0xffffffffu);
		 },
				ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.", {} },
		{ "huge content length", [](Reply &r) {
			 r.u32(2);
			 r.entry("a", 1);
			 r.entry("b", 1);
			 r.u64(uint64_t(1) << 40);
			 r.contents("never read");
		 },
				OK, "Error retrieving file from remote filesystem: 'a'.", {} },
		{ "contents cut short", [](Reply &r) {
			 r.u32(2);
			 r.entry("a", 1);
			 r.entry("b", 1);
			 r.contents("whole");
			 r.u64(1000000);
			 r.bytes.push_back('x');
		 },
				OK, "Error retrieving file from remote filesystem: 'b'.", { "a" } },
		{ "list cut short", [](Reply &r) {
			 r.u32(1000);
			 r.entry("a", 1);
		 },
				ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		FakeServer server;
		String path;
		ErrorCapture capture;
		const Error err = sync(server, [&](const ClientHello &) {
			Reply r;
			c.reply(r);
			return r.bytes;
		}, path);
		EXPECT_EQ(err, c.expected);
		const std::vector<std::string> shown = capture.shown();
		EXPECT_TRUE(std::find(shown.begin(), shown.end(), c.message) != shown.end());
		for (const char *name : { "a", "b" }) {
			const bool expect_stored = std::find(c.stored.begin(), c.stored.end(), name) != c.stored.end();
			EXPECT_EQ(exists(files + "/" + name), expect_stored) << name;
		}
		if (err == OK) {
			std::string expected_cache = "1\n";
			for (const std::string &name : c.stored) {
				expected_cache += name + "::1::" + std::to_string(mtime(files + "/" + name)) + "\n";
			}
			EXPECT_EQ(read_file(cache + "/remote_filesystem.cache"), expected_cache);
		}
		const std::string cmd = "rm -rf '" + cache + "' && mkdir '" + cache + "'";
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
}

TEST_F(RemoteFilesystemClientTest, UnreachableServers) {
	RemoteFilesystemClient client;
	ErrorCapture capture;
	String path = String::utf8(cache.c_str());
	EXPECT_EQ(client.synchronize_with_server("nowhere.invalid", 1234, "", path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.shown().back(), "Unable to resolve remote filesystem server hostname: 'nowhere.invalid'.");

	// A port where nothing listens.
	int port = 0;
	{
		FakeServer closed;
		closed.start([](const ClientHello &) { return Bytes(); });
		port = closed.port;
		// Let the accept finish so that the listener closes.
		const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(uint16_t(port));
		ASSERT_EQ(::connect(fd, (sockaddr *)&addr, sizeof(addr)), 0);
		::close(fd);
	}
	capture.clear();
	const Error err = client.synchronize_with_server("localhost", port, "", path);
	EXPECT_TRUE(err == ERR_CANT_CONNECT || err == FAILED) << err;
	EXPECT_EQ(to_std(path), cache);
}

} // namespace
