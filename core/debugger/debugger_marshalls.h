#pragma once

// The payloads that the remote debugger exchanges with its front end, each
// with its serialised Array form.

#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

// A script call stack: [3 * frames, then file, line, function per frame].
struct DebugStackDump {
	List<ScriptLanguage::StackInfo> frames;

	Array serialize();
};

// A variable of a stack frame: [name, kind, type, value]; values whose
// encoding is larger than the limit are sent as nil.
struct DebugStackVariable {
	enum Kind {
		KIND_LOCAL,
		KIND_MEMBER,
		KIND_GLOBAL,
		KIND_EVALUATION,
	};

	String name;
	Variant value;
	int kind = 0;

	Array serialize(int p_max_size = 1 << 20);
};

enum DebugOutputKind {
	OUTPUT_LOG,
	OUTPUT_ERROR,
	OUTPUT_LOG_RICH,
};

struct DebugOutputLine {
	String text;
	DebugOutputKind kind = OUTPUT_LOG;
};

// An error or warning report: [hours, minutes, seconds, msec, file, function,
// line, error, description, warning, 3 * frames, then file, function, line
// per frame].
struct DebugErrorReport {
	int hours = -1;
	int minutes = -1;
	int seconds = -1;
	int msec = -1;
	String source_file;
	String source_function;
	int source_line = -1;
	String error;
	String description;
	bool warning = false;
	Vector<ScriptLanguage::StackInfo> call_stack;

	// Fills the four time fields from milliseconds since engine start.
	void set_time(uint64_t p_msec);
	Array serialize();
};
