#pragma once

// Runs the gettext tools and python3's gettext module as peers for the
// translation tests: a program started with an argument vector (no shell),
// its standard output captured. Fields that python prints are written as "x"
// followed by the hex digits of their UTF-8 bytes, so any text survives.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct PeerResult {
	int status = -1; // The exit status; -1 when the program could not run.
	std::string out;
};

inline PeerResult run_peer(const std::vector<std::string> &p_argv) {
	PeerResult result;
	// Built before forking: the child only execs.
	std::vector<char *> argv;
	for (const std::string &arg : p_argv) {
		argv.push_back(const_cast<char *>(arg.c_str()));
	}
	argv.push_back(nullptr);
	int fds[2];
	if (pipe(fds) != 0) {
		return result;
	}
	const pid_t pid = fork();
	if (pid < 0) {
		close(fds[0]);
		close(fds[1]);
		return result;
	}
	if (pid == 0) {
		dup2(fds[1], STDOUT_FILENO);
		close(fds[0]);
		close(fds[1]);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	close(fds[1]);
	char buffer[65536];
	ssize_t n;
	while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) {
		result.out.append(buffer, (size_t)n);
	}
	close(fds[0]);
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
	return result;
}

// Whether a program can be started (exits 0 with the given arguments).
inline bool peer_available(const std::vector<std::string> &p_argv) {
	return run_peer(p_argv).status == 0;
}

// The system's python when there is one: version-manager shims take a second
// or more to start.
inline std::string peer_python() {
	return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The python helper that writes a field as "x" and hex.
inline const char *PEER_PYTHON_HEX = "def hx(s):\n"
									 "    return 'x' + s.encode('utf-8', 'surrogateescape').hex()\n";

inline std::string peer_unhex(const std::string &p_field) {
	std::string out;
	for (size_t i = 1; i + 1 < p_field.size(); i += 2) {
		out.push_back((char)std::strtol(p_field.substr(i, 2).c_str(), nullptr, 16));
	}
	return out;
}

// Splits at single spaces.
inline std::vector<std::string> peer_fields(const std::string &p_line) {
	std::vector<std::string> fields;
	size_t start = 0;
	while (start <= p_line.size()) {
		const size_t end = p_line.find(' ', start);
		fields.push_back(p_line.substr(start, end == std::string::npos ? std::string::npos : end - start));
		if (end == std::string::npos) {
			break;
		}
		start = end + 1;
	}
	return fields;
}

inline std::vector<std::string> peer_lines(const std::string &p_out) {
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < p_out.size()) {
		size_t end = p_out.find('\n', start);
		if (end == std::string::npos) {
			end = p_out.size();
		}
		lines.push_back(p_out.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}
