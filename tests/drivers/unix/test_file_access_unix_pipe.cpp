#include "drivers/unix/file_access_unix_pipe.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Registers the pipe class for "pipe://" paths and gives each test FIFO
// names of its own under "/tmp/".
class FileAccessUnixPipeTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved = nullptr;
	std::string prefix;

	void SetUp() override {
		saved = FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE];
		FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE] = FileAccess::_create_builtin<FileAccessUnixPipe>;
		prefix = "orvex_pipe_test_" + std::to_string(getpid()) + "_";
	}
	void TearDown() override {
		FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE] = saved;
	}

	String pipe_path(const std::string &p_name) const { return String::utf8(("pipe://" + prefix + p_name).c_str()); }
	std::string fifo_path(const std::string &p_name) const { return "/tmp/" + prefix + p_name; }
};

} // namespace

TEST_F(FileAccessUnixPipeTest, OpeningByPathCreatesAndRemovesTheFifo) {
	const String name = String::utf8(("pipe://" + prefix + "dir/log").c_str());
	const std::string fifo = "/tmp/" + prefix + "dir_log";
	{
		Ref<FileAccess> first = FileAccess::open(name, FileAccess::READ);
		ASSERT_TRUE(first.is_valid());
		struct stat st;
		ASSERT_EQ(stat(fifo.c_str(), &st), 0);
		EXPECT_TRUE(S_ISFIFO(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0600u);
		EXPECT_EQ(first->get_path(), name);
		EXPECT_EQ(first->get_path_absolute(), name);

		// A second handle joins the FIFO; bytes written through one come out of the other.
		{
			Ref<FileAccess> second = FileAccess::open(name, FileAccess::WRITE);
			ASSERT_TRUE(second.is_valid());
			EXPECT_TRUE(second->store_line("hello"));
			EXPECT_EQ(first->get_length(), 6u);
			EXPECT_EQ(to_std(first->get_line()), "hello");
		}
		EXPECT_EQ(access(fifo.c_str(), F_OK), 0); // The joining handle leaves it.
	}
	EXPECT_NE(access(fifo.c_str(), F_OK), 0);
}

TEST_F(FileAccessUnixPipeTest, ANameUsedByAFileIsRefused) {
	const std::string file = fifo_path("plain");
	std::ofstream(file) << "x";
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(pipe_path("plain"), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!(((st.st_mode) & 0170000) == 0010000)\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.errors[0].message, "Pipe name is already used by file.");
	EXPECT_EQ(capture.errors[0].file, "drivers/unix/file_access_unix_pipe.cpp");
	unlink(file.c_str());
}

TEST_F(FileAccessUnixPipeTest, ReadsNeverWait) {
	Ref<FileAccessUnixPipe> f = FileAccess::open(pipe_path("reads"), FileAccess::READ_WRITE);
	ASSERT_TRUE(f.is_valid());
	uint8_t buf[16];
	EXPECT_EQ(f->get_buffer(buf, 4), 0);
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_READ);

	EXPECT_TRUE(f->store_buffer((const uint8_t *)"abcde", 5));
	EXPECT_EQ(f->get_error(), OK);
	EXPECT_EQ(f->get_length(), 5u);
	EXPECT_EQ(f->get_buffer(buf, 5), 5);
	EXPECT_EQ(f->get_error(), OK);

	EXPECT_TRUE(f->store_buffer((const uint8_t *)"xy", 2));
	EXPECT_EQ(f->get_buffer(buf, 16), 2);
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_READ);

	// A pipe has no position, size or attributes.
	EXPECT_EQ(f->resize(10), ERR_UNAVAILABLE);
	f->seek(3);
	f->flush();
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_FALSE(FileAccess::exists(pipe_path("reads")));
	EXPECT_EQ(FileAccess::get_size(pipe_path("reads")), -1);
	EXPECT_EQ(FileAccess::set_unix_permissions(pipe_path("reads"), 0644), ERR_UNAVAILABLE);
	EXPECT_EQ(FileAccess::set_extended_attribute(pipe_path("reads"), "a", PackedByteArray{ 1 }), ERR_UNAVAILABLE);
}

TEST_F(FileAccessUnixPipeTest, WriterThreadFeedsAReader) {
	Ref<FileAccess> reader = FileAccess::open(pipe_path("thread"), FileAccess::READ);
	ASSERT_TRUE(reader.is_valid());

	std::atomic<bool> written = false;
	std::thread writer([&]() {
		Ref<FileAccess> w = FileAccess::open(pipe_path("thread"), FileAccess::WRITE);
		for (uint32_t i = 0; i < 100; i++) {
			w->store_32(i);
		}
		written = true;
	});
	writer.join();
	ASSERT_TRUE(written);
	ASSERT_TRUE(eventually([&]() { return reader->get_length() >= 400; }));
	for (uint32_t i = 0; i < 100; i++) {
		ASSERT_EQ(reader->get_32(), i);
	}
	EXPECT_EQ(reader->get_length(), 0u);
}

TEST_F(FileAccessUnixPipeTest, AdoptedDescriptors) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	Ref<FileAccessUnixPipe> w;
	w.instantiate();
	ASSERT_EQ(w->open_existing(-1, fds[1], false), OK);
	EXPECT_TRUE(w->is_open());
	EXPECT_TRUE(fcntl(fds[1], F_GETFL) & O_NONBLOCK);
	EXPECT_EQ(w->get_path(), "");

	ErrorCapture capture;
	uint8_t buf[4];
	EXPECT_EQ(w->get_length(), 0u);
	EXPECT_EQ(w->get_buffer(buf, 4), -1);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"fd[0] < 0\" is true. Returning: 0",
									   "Condition \"fd[0] < 0\" is true. Returning: -1",
							   }));
	EXPECT_EQ(capture.shown()[0], "Pipe must be opened before use.");
	capture.clear();

	EXPECT_TRUE(w->store_buffer((const uint8_t *)"ok", 2));
	EXPECT_EQ(read(fds[0], buf, 4), 2);

	// A reader that has gone away makes the write fail; the process goes on.
	close(fds[0]);
	EXPECT_FALSE(w->store_buffer((const uint8_t *)"lost", 4));
	EXPECT_EQ(w->get_error(), ERR_FILE_CANT_WRITE);
	sigset_t pending;
	sigpending(&pending);
	EXPECT_FALSE(sigismember(&pending, SIGPIPE));

	// Closing the handle closes the write end it adopted.
	w->close();
	EXPECT_FALSE(w->is_open());
	EXPECT_EQ(fcntl(fds[1], F_GETFD), -1);

	EXPECT_FALSE(w->store_8(1));
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"fd[1] < 0\" is true. Returning: false" }));
}

TEST_F(FileAccessUnixPipeTest, ChildProcessWritesThroughAdoptedPipe) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(fds[0]);
		const char text[] = "from child\n";
		(void)!write(fds[1], text, sizeof(text) - 1);
		_exit(0);
	}
	close(fds[1]);
	Ref<FileAccessUnixPipe> r;
	r.instantiate();
	ASSERT_EQ(r->open_existing(fds[0], -1, true), OK);
	EXPECT_EQ(to_std(r->get_line()), "from child");
	int status = 0;
	waitpid(child, &status, 0);
	EXPECT_TRUE(WIFEXITED(status));
}
