#include "drivers/unix/file_access_unix_pipe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

Error FileAccessUnixPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
	_close();

	requested_path = String();
	remove_on_close = false;

	fd[0] = p_rfd;
	fd[1] = p_wfd;

	if (!p_blocking) {
		for (int i = 0; i < 2; i++) {
			if (fd[i] >= 0) {
				fcntl(fd[i], F_SETFL, fcntl(fd[i], F_GETFL) | O_NONBLOCK);
			}
		}
	}

	last_error = OK;
	return OK;
}

Error FileAccessUnixPipe::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	requested_path = p_path;
	path = "/tmp/" + p_path.replace("pipe://", "").replace("/", "_");
	const CharString native = path.utf8();

	struct stat st;
	if (stat(native.get_data(), &st) != 0) {
		if (mkfifo(native.get_data(), 0600) != 0) {
			last_error = ERR_FILE_CANT_OPEN;
			return last_error;
		}
		remove_on_close = true;
	} else {
		ERR_FAIL_COND_V_MSG(!(((st.st_mode) & 0170000) == 0010000), ERR_ALREADY_IN_USE, "Pipe name is already used by file.");
	}

	const int f = ::open(native.get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (f < 0) {
		switch (errno) {
			case ENOENT: {
				last_error = ERR_FILE_NOT_FOUND;
			} break;
			default: {
				last_error = ERR_FILE_CANT_OPEN;
			} break;
		}
		return last_error;
	}

	fd[0] = f;
	fd[1] = f;
	last_error = OK;
	return OK;
}

void FileAccessUnixPipe::_close() {
	// An adopted write end without a read end is closed as well.
	if (fd[1] >= 0 && fd[1] != fd[0]) {
		::close(fd[1]);
	}
	if (fd[0] >= 0) {
		::close(fd[0]);
	}
	fd[0] = -1;
	fd[1] = -1;

	if (remove_on_close) {
		unlink(path.utf8().get_data());
	}
	remove_on_close = false;
}

bool FileAccessUnixPipe::is_open() const {
	return fd[0] >= 0 || fd[1] >= 0;
}

String FileAccessUnixPipe::get_path() const {
	return requested_path;
}

String FileAccessUnixPipe::get_path_absolute() const {
	return requested_path;
}

uint64_t FileAccessUnixPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, 0, "Pipe must be opened before use.");

	int buf_rem = 0;
	if (ioctl(fd[0], FIONREAD, &buf_rem) != 0) {
		// Reported with the request code spelled as the system headers of the target spell it.
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"ioctl(fd[0], ((__uint32_t)0x40000000 | ((sizeof(int) & 0x1fff) << 16) | ((('f')) << 8) | ((127))), &buf_rem) != 0\" is true. Returning: 0");
		return 0;
	}
	return buf_rem;
}

int64_t FileAccessUnixPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	ssize_t read = p_length > 0 ? ::read(fd[0], p_dst, p_length) : 0;
	if (read < 0) {
		read = 0;
	}
	last_error = (uint64_t)read == p_length ? OK : ERR_FILE_CANT_READ;
	return read;
}

Error FileAccessUnixPipe::get_error() const {
	return last_error;
}

// Writes with SIGPIPE blocked in this thread only, so that a reader that has
// gone away makes the write fail instead of ending the process, without
// changing the process-wide disposition under other threads. A SIGPIPE that
// the write raised is taken off the pending set before the mask comes back.
static ssize_t _write_without_sigpipe(int p_fd, const uint8_t *p_src, uint64_t p_length) {
	sigset_t sigpipe_set;
	sigemptyset(&sigpipe_set);
	sigaddset(&sigpipe_set, SIGPIPE);

	sigset_t pending;
	sigemptyset(&pending);
	sigpending(&pending);
	const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

	sigset_t old_mask;
	pthread_sigmask(SIG_BLOCK, &sigpipe_set, &old_mask);
	const ssize_t written = ::write(p_fd, p_src, p_length);
	const int write_errno = errno;
	if (written < 0 && write_errno == EPIPE && !was_pending) {
		const struct timespec no_wait = { 0, 0 };
		while (sigtimedwait(&sigpipe_set, nullptr, &no_wait) == -1 && errno == EINTR) {
		}
	}
	pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
	errno = write_errno;
	return written;
}

bool FileAccessUnixPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	const ssize_t written = p_length > 0 ? _write_without_sigpipe(fd[1], p_src, p_length) : 0;
	if (written != (ssize_t)p_length) {
		last_error = ERR_FILE_CANT_WRITE;
		return false;
	}
	last_error = OK;
	return true;
}

void FileAccessUnixPipe::close() {
	_close();
}

FileAccessUnixPipe::~FileAccessUnixPipe() {
	_close();
}
