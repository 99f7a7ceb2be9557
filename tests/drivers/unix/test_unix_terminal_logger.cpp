#include "drivers/unix/unix_terminal_logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "drivers/stack_only_language.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// What a call wrote to standard output and standard error. Standard error
// always goes to a file; standard output to a file, or to a terminal (a
// pseudo-terminal) whose text is not kept.
struct Output {
	std::string out;
	std::string err;
};

std::string read_all(FILE *p_file) {
	std::string text;
	fflush(p_file);
	rewind(p_file);
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), p_file)) > 0) {
		text.append(buffer, n);
	}
	return text;
}

Output capture(bool p_stdout_is_terminal, const std::function<void()> &p_call) {
	fflush(stdout);
	fflush(stderr);
	const int saved_out = dup(STDOUT_FILENO);
	const int saved_err = dup(STDERR_FILENO);

	FILE *err_file = tmpfile();
	FILE *out_file = nullptr;
	int terminal_main = -1;
	int terminal_side = -1;
	if (p_stdout_is_terminal) {
		terminal_main = posix_openpt(O_RDWR | O_NOCTTY);
		EXPECT_GE(terminal_main, 0);
		EXPECT_EQ(grantpt(terminal_main), 0);
		EXPECT_EQ(unlockpt(terminal_main), 0);
		terminal_side = open(ptsname(terminal_main), O_RDWR | O_NOCTTY);
		EXPECT_GE(terminal_side, 0);
		dup2(terminal_side, STDOUT_FILENO);
	} else {
		out_file = tmpfile();
		dup2(fileno(out_file), STDOUT_FILENO);
	}
	dup2(fileno(err_file), STDERR_FILENO);

	p_call();

	fflush(stdout);
	fflush(stderr);
	dup2(saved_out, STDOUT_FILENO);
	dup2(saved_err, STDERR_FILENO);
	close(saved_out);
	close(saved_err);

	Output output;
	output.err = read_all(err_file);
	fclose(err_file);
	if (out_file) {
		output.out = read_all(out_file);
		fclose(out_file);
	} else {
		close(terminal_side);
		close(terminal_main);
	}
	return output;
}

const Vector<Ref<ScriptBacktrace>> no_backtraces;

// Whether a pseudo-terminal can be had here; the colour cases need one.
bool terminal_available() {
	const int fd = posix_openpt(O_RDWR | O_NOCTTY);
	if (fd < 0) {
		return false;
	}
	close(fd);
	return true;
}

} // namespace

TEST(UnixTerminalLogger, EachKindHasItsLabelColoursAndIndentation) {
	struct Case {
		int kind;
		const char *rationale;
		const char *plain;
		const char *coloured;
	} cases[] = {
		{ 0, "Broken", "ERROR: Broken\n   at: f (scene_tree:12)\n",
				"\x1b[1;31mERROR:\x1b[0;91m Broken\n\x1b[0;90m   at: f (scene_tree:12)\x1b[0m\n" },
		{ 1, "Bad value", "WARNING: Bad value\n     at: f (scene_tree:12)\n",
				"\x1b[1;33mWARNING:\x1b[0;93m Bad value\n\x1b[0;90m     at: f (scene_tree:12)\x1b[0m\n" },
		{ 2, "Bad call", "SCRIPT ERROR: Bad call\n          at: f (scene_tree:12)\n",
				"\x1b[1;35mSCRIPT ERROR:\x1b[0;95m Bad call\n\x1b[0;90m          at: f (scene_tree:12)\x1b[0m\n" },
		{ 3, "Bad uniform", "SHADER ERROR: Bad uniform\n          at: f (scene_tree:12)\n",
				"\x1b[1;36mSHADER ERROR:\x1b[0;96m Bad uniform\n\x1b[0;90m          at: f (scene_tree:12)\x1b[0m\n" },
		// Without a rationale the code stands in; an unknown kind is shown in red.
		{ 7, "", "UNKNOWN ERROR: code\n           at: f (scene_tree:12)\n",
				"\x1b[1;31mUNKNOWN ERROR:\x1b[0;91m code\n\x1b[0;90m           at: f (scene_tree:12)\x1b[0m\n" },
	};
	UnixTerminalLogger logger;
	const int modes = terminal_available() ? 2 : 1;
	for (const Case &c : cases) {
		for (int mode = 0; mode < modes; mode++) {
			const bool terminal = mode == 1;
			const Output output = capture(terminal, [&] {
				logger.log_error("f", "scene_tree", 12, "code", c.rationale, true, (ErrorHandlerType)c.kind, no_backtraces);
			});
			EXPECT_EQ(output.err, terminal ? c.coloured : c.plain) << "kind " << c.kind << (terminal ? " on a terminal" : "");
			EXPECT_EQ(output.out, "");
		}
	}
}

TEST(UnixTerminalLogger, BacktracesFollowIndentedByTheKind) {
	StackOnlyLanguage *language = memnew(StackOnlyLanguage);
	language->stack.push_back({ "res://main.gd", "_ready", 4 });
	language->stack.push_back({ "res://main.gd", "_init", 2 });
	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(Ref<ScriptBacktrace>());
	Ref<ScriptBacktrace> empty;
	empty.instantiate();
	backtraces.push_back(empty);
	Ref<ScriptBacktrace> full;
	full.instantiate(language, false);
	memdelete(language);
	backtraces.push_back(full);

	UnixTerminalLogger logger;
	Output output = capture(false, [&] {
		logger.log_error("f", "a.cpp", 1, "code", "why", false, ERROR_TYPE_WARNING, backtraces);
	});
	EXPECT_EQ(output.err,
			"WARNING: why\n"
			"     at: f (a.cpp:1)\n"
			"     Stack backtrace (most recent call first):\n"
			"         [0] _ready (res://main.gd:4)\n"
			"         [1] _init (res://main.gd:2)\n");

	if (!terminal_available()) {
		GTEST_SKIP() << "No pseudo-terminal here for the coloured form.";
	}
	output = capture(true, [&] {
		logger.log_error("f", "a.cpp", 1, "code", "why", false, ERROR_TYPE_SCRIPT, backtraces);
	});
	EXPECT_EQ(output.err,
			"\x1b[1;35mSCRIPT ERROR:\x1b[0;95m why\n"
			"\x1b[0;90m          at: f (a.cpp:1)\x1b[0m\n"
			"\x1b[0;90m          Stack backtrace (most recent call first):\n"
			"              [0] _ready (res://main.gd:4)\n"
			"              [1] _init (res://main.gd:2)\x1b[0m\n");
}

TEST(UnixTerminalLogger, WritesNothingWhileErrorPrintingIsOff) {
	UnixTerminalLogger logger;
	CoreGlobals::print_error_enabled = false;
	const Output output = capture(terminal_available(), [&] {
		logger.log_error("f", "a.cpp", 1, "code", "why", false, ERROR_TYPE_ERROR, no_backtraces);
	});
	CoreGlobals::print_error_enabled = true;
	EXPECT_EQ(output.err, "");
}

TEST(UnixTerminalLogger, MessagesGoOutAsTheStandardLoggerWritesThem) {
	UnixTerminalLogger logger;
	const Output output = capture(false, [&] {
		logger.logf("plain %d\n", 1);
		logger.log_formatted_error("error %s\n", "two");
	});
	EXPECT_EQ(output.out, "plain 1\n");
	EXPECT_EQ(output.err, "error two\n");
}
