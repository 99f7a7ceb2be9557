#pragma once

// Writes every message and error report to a log file. When it starts, an
// existing log is kept as a copy named after the local date and time, and the
// oldest such copies are deleted so that at most `max_files` logs remain.

#include "core/io/logger.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"

class FileAccess;

class RotatedFileLogger : public Logger {
	String base_path;
	int max_files = 1;

	// Held while the file is written and flushed; recursive so that a report
	// raised by the file layer during a write comes back on the same thread
	// and is dropped instead of deadlocking.
	Mutex file_mutex;
	Ref<FileAccess> file;
	bool writing = false;

	void remove_old_backups();
	void rotate_and_open();

public:
	explicit RotatedFileLogger(const String &p_base_path, int p_max_files);

	virtual void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));

	virtual ~RotatedFileLogger();
};
