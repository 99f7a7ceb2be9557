// Running other programs. Every child starts through fork and exec with an
// argument vector; no shell command line is ever built, so arguments reach
// the program exactly as given. A close-on-exec status pipe tells the parent
// whether exec succeeded, so a program that cannot be started is an error of
// the call rather than a child that dies at once.

#include "drivers/unix/os_unix.h"

#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "drivers/unix/file_access_unix_pipe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The program path and its arguments as UTF-8, and the null-ended vector that
// exec takes. Built before the fork, so that the child allocates nothing.
struct ChildArguments {
	Vector<CharString> strings;
	Vector<char *> argv;

	ChildArguments(const String &p_path, const List<String> &p_arguments) {
		strings.push_back(p_path.utf8());
		for (const String &arg : p_arguments) {
			strings.push_back(arg.utf8());
		}
		for (int64_t i = 0; i < strings.size(); i++) {
			argv.push_back(const_cast<char *>(strings[i].get_data()));
		}
		argv.push_back(nullptr);
	}
};

// What the child does with its standard streams before exec. A descriptor of
// -1 leaves the stream as the engine has it.
struct ChildSetup {
	bool new_session = false;
	int fd_in = -1;
	int fd_out = -1;
	int fd_err = -1;
	bool err_to_null = false;
};

// The exit status of a child that ended normally, else the raw wait status.
int _exit_code_from_status(int p_status) {
	return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : p_status;
}

// Waits for the child, blocking, through interruptions by signals.
pid_t _wait_blocking(pid_t p_pid, int &r_status) {
	pid_t ret;
	do {
		ret = waitpid(p_pid, &r_status, 0);
	} while (ret < 0 && errno == EINTR);
	return ret;
}

// Waits for the child of `execute` and gives its exit code; when the wait
// fails, FAILED and the code 0.
Error _wait_for_exit(pid_t p_pid, int *r_exitcode) {
	int status = 0;
	const bool waited = _wait_blocking(p_pid, status) >= 0;
	if (r_exitcode) {
		*r_exitcode = waited ? _exit_code_from_status(status) : 0;
	}
	return waited ? OK : FAILED;
}

// In the child: puts p_fd on the standard descriptor p_std. Only calls that
// are safe after a fork.
void _child_redirect(int p_fd, int p_std) {
	if (p_fd == p_std) {
		// Already in place; it only has to survive the exec.
		fcntl(p_std, F_SETFD, 0);
	} else {
		dup2(p_fd, p_std);
	}
}

// Forks and starts the program in the child. Returns the child's id, or -1
// when the status pipe or the fork failed. When the child could not start
// the program, it has been waited for and r_exec_error holds the reason.
pid_t _spawn(const ChildArguments &p_args, const ChildSetup &p_setup, int &r_exec_error) {
	r_exec_error = 0;
	int status_pipe[2] = { -1, -1 };
	if (pipe2(status_pipe, O_CLOEXEC) != 0) {
		return -1;
	}

	const pid_t pid = fork();
	if (pid == 0) {
		if (p_setup.new_session) {
			setsid();
		}
		if (p_setup.fd_in >= 0) {
			_child_redirect(p_setup.fd_in, STDIN_FILENO);
		}
		if (p_setup.fd_out >= 0) {
			_child_redirect(p_setup.fd_out, STDOUT_FILENO);
		}
		if (p_setup.fd_err >= 0) {
			_child_redirect(p_setup.fd_err, STDERR_FILENO);
		} else if (p_setup.err_to_null) {
			const int null_fd = open("/dev/null", O_WRONLY);
			if (null_fd >= 0) {
				_child_redirect(null_fd, STDERR_FILENO);
				if (null_fd != STDERR_FILENO) {
					close(null_fd);
				}
			} else {
				close(STDERR_FILENO);
			}
		}
		// Every other descriptor of the engine's pipes is close-on-exec.
		execvp(p_args.argv[0], p_args.argv.ptr());
		const int err = errno;
		ssize_t unused = write(status_pipe[1], &err, sizeof(err));
		(void)unused;
		_exit(127);
	}

	close(status_pipe[1]);
	if (pid < 0) {
		close(status_pipe[0]);
		return -1;
	}
	// The pipe ends without data when exec closed the child's end.
	int err = 0;
	ssize_t got;
	do {
		got = read(status_pipe[0], &err, sizeof(err));
	} while (got < 0 && errno == EINTR);
	close(status_pipe[0]);
	if (got == (ssize_t)sizeof(err)) {
		r_exec_error = err != 0 ? err : ENOEXEC;
		int status = 0;
		_wait_blocking(pid, status);
	}
	return pid;
}

String _exec_failure_message(const String &p_path, int p_error) {
	return vformat("Could not create child process: %s (%s).", p_path, String::utf8(strerror(p_error)));
}

void _close_fds(std::initializer_list<int> p_fds) {
	for (int fd : p_fds) {
		if (fd != -1) {
			close(fd);
		}
	}
}

} // namespace

Error OS_Unix::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	const ChildArguments args(p_path, p_arguments);

	if (!r_pipe) {
		// Start the program and wait for it.
		int exec_error = 0;
		const pid_t pid = _spawn(args, ChildSetup(), exec_error);
		ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
		ERR_FAIL_COND_V_MSG(exec_error != 0, ERR_CANT_CREATE, _exec_failure_message(p_path, exec_error));

		return _wait_for_exit(pid, r_exitcode);
	}

	// Capture the output through a pipe; standard error joins it or is discarded.
	int out_pipe[2] = { -1, -1 };
	ERR_FAIL_COND_V_MSG(pipe2(out_pipe, O_CLOEXEC) != 0, ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");

	ChildSetup setup;
	setup.fd_out = out_pipe[1];
	if (read_stderr) {
		setup.fd_err = out_pipe[1];
	} else {
		setup.err_to_null = true;
	}
	int exec_error = 0;
	const pid_t pid = _spawn(args, setup, exec_error);
	close(out_pipe[1]);
	if (pid < 0 || exec_error != 0) {
		close(out_pipe[0]);
	}
	ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
	ERR_FAIL_COND_V_MSG(exec_error != 0, ERR_CANT_CREATE, _exec_failure_message(p_path, exec_error));

	FILE *f = fdopen(out_pipe[0], "r");
	if (!f) {
		// The child meets a closed pipe and ends.
		close(out_pipe[0]);
		int status = 0;
		_wait_blocking(pid, status);
	}
	ERR_FAIL_NULL_V_MSG(f, ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");

	// One piece per line, or per 65,534 bytes of a longer line.
	char buf[65535];
	while (true) {
		if (!fgets(buf, sizeof(buf), f)) {
			if (ferror(f) && errno == EINTR) {
				clearerr(f);
				continue;
			}
			break;
		}
		String piece;
		if (piece.append_utf8(buf) != OK) {
			// Not UTF-8: one character per byte.
			piece = String::latin1(buf);
		}
		if (p_pipe_mutex) {
			p_pipe_mutex->lock();
		}
		(*r_pipe) += piece;
		if (p_pipe_mutex) {
			p_pipe_mutex->unlock();
		}
	}
	fclose(f);

	return _wait_for_exit(pid, r_exitcode);
}

Dictionary OS_Unix::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	const ChildArguments args(p_path, p_arguments);

	// Every pipe end is close-on-exec, so that no other child (started by
	// another thread meanwhile) keeps one open; the child's own copies on its
	// standard descriptors survive its exec.
	auto pipe = [](int *r_fds) { return pipe2(r_fds, O_CLOEXEC); };

	int pipe_in[2] = { -1, -1 };
	int pipe_out[2] = { -1, -1 };
	int pipe_err[2] = { -1, -1 };

	ERR_FAIL_COND_V(pipe(pipe_in) != 0, ret);
	if (pipe(pipe_out) != 0 || pipe(pipe_err) != 0) {
		_close_fds({ pipe_in[0], pipe_in[1], pipe_out[0], pipe_out[1], pipe_err[0], pipe_err[1] });
		ERR_FAIL_V(ret);
	}

	ChildSetup setup;
	setup.new_session = true;
	setup.fd_in = pipe_in[0];
	setup.fd_out = pipe_out[1];
	setup.fd_err = pipe_err[1];
	int exec_error = 0;
	const pid_t pid = _spawn(args, setup, exec_error);
	if (pid < 0) {
		_close_fds({ pipe_in[0], pipe_in[1], pipe_out[0], pipe_out[1], pipe_err[0], pipe_err[1] });
		ERR_FAIL_V(ret);
	}
	_close_fds({ pipe_in[0], pipe_out[1], pipe_err[1] });
	if (exec_error != 0) {
		_close_fds({ pipe_in[1], pipe_out[0], pipe_err[0] });
		ERR_FAIL_V_MSG(ret, _exec_failure_message(p_path, exec_error));
	}

	Ref<FileAccessUnixPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);

	Ref<FileAccessUnixPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], -1, p_blocking);

	process_map_mutex.lock();
	if (process_map) {
		process_map->insert(pid, ProcessInfo());
	}
	process_map_mutex.unlock();

	ret["stdio"] = Variant(main_pipe.ptr());
	ret["stderr"] = Variant(err_pipe.ptr());
	ret["pid"] = (int64_t)pid;
	return ret;
}

Error OS_Unix::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	const ChildArguments args(p_path, p_arguments);

	ChildSetup setup;
	setup.new_session = true;
	int exec_error = 0;
	const pid_t pid = _spawn(args, setup, exec_error);
	ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
	ERR_FAIL_COND_V_MSG(exec_error != 0, ERR_CANT_CREATE, _exec_failure_message(p_path, exec_error));

	process_map_mutex.lock();
	if (process_map) {
		process_map->insert(pid, ProcessInfo());
	}
	process_map_mutex.unlock();

	if (r_child_id) {
		*r_child_id = pid;
	}
	return OK;
}

Error OS_Unix::kill(const ProcessID &p_pid) {
	// 0 and negative ids would signal a whole process group or every process.
	ERR_FAIL_COND_V_MSG(p_pid <= 0 || p_pid != (pid_t)p_pid, ERR_INVALID_PARAMETER, vformat("Invalid process ID: %d.", p_pid));
	ERR_FAIL_COND_V_MSG(p_pid == getpid(), ERR_INVALID_PARAMETER, "Cannot kill the engine's own process.");

	MutexLock lock(process_map_mutex);
	ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (info && !info->is_running) {
		// That child was already waited for; the id may belong to another
		// process by now.
		return ERR_INVALID_PARAMETER;
	}
	if (::kill((pid_t)p_pid, SIGKILL) != 0) {
		return ERR_INVALID_PARAMETER;
	}
	// Wait, so that the child leaves no zombie, and record its end.
	int status = 0;
	if (_wait_blocking((pid_t)p_pid, status) == (pid_t)p_pid && info) {
		info->is_running = false;
		info->exit_code = _exit_code_from_status(status);
	}
	return OK;
}

int OS_Unix::get_process_id() const {
	return getpid();
}

bool OS_Unix::_check_pid_is_running(const pid_t p_pid, int *r_status) const {
	const ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (info && !info->is_running) {
		if (r_status) {
			*r_status = info->exit_code;
		}
		return false;
	}

	int status = 0;
	pid_t waited;
	do {
		waited = waitpid(p_pid, &status, WNOHANG);
	} while (waited < 0 && errno == EINTR);
	if (waited == 0) {
		return true;
	}
	const int result = waited < 0 ? errno : 0;
	ERR_FAIL_COND_V_MSG(result != 0, false, vformat("Thread %d exited with errno: %d", (int)p_pid, result));

	const int exit_code = _exit_code_from_status(status);
	if (info) {
		info->is_running = false;
		info->exit_code = exit_code;
	}
	if (r_status) {
		*r_status = exit_code;
	}
	return false;
}

bool OS_Unix::is_process_running(const ProcessID &p_pid) const {
	// 0 and negative ids would ask about, and reap, any child at all.
	ERR_FAIL_COND_V_MSG(p_pid <= 0 || p_pid != (pid_t)p_pid, false, vformat("Invalid process ID: %d.", p_pid));
	MutexLock lock(process_map_mutex);
	return _check_pid_is_running((pid_t)p_pid, nullptr);
}

int OS_Unix::get_process_exit_code(const ProcessID &p_pid) const {
	ERR_FAIL_COND_V_MSG(p_pid <= 0 || p_pid != (pid_t)p_pid, 0, vformat("Invalid process ID: %d.", p_pid));
	MutexLock lock(process_map_mutex);
	int exit_code = 0;
	if (_check_pid_is_running((pid_t)p_pid, &exit_code)) {
		return -1;
	}
	return exit_code;
}
