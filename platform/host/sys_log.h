#pragma once

// Stand-in for the system's unified log: handles for a subsystem and a
// category that accept entries of a type. Entries go to syslog(3), or to the
// sink that the test side installs.

namespace host {

class SysLog {
public:
	// The entry types, with the unified log's values.
	enum Type {
		TYPE_DEFAULT = 0x00,
		TYPE_INFO = 0x01,
		TYPE_DEBUG = 0x02,
		TYPE_ERROR = 0x10,
		TYPE_FAULT = 0x11,
	};

	// Receives the entries in place of syslog(3).
	class Sink {
	public:
		virtual bool enabled(const SysLog &p_log, Type p_type) = 0;
		virtual void write(const SysLog &p_log, Type p_type, const char *p_text) = 0;
		virtual ~Sink() {}
	};

private:
	const char *subsystem = nullptr;
	const char *category = nullptr;

	SysLog(const char *p_subsystem, const char *p_category);

public:
	// A handle for the subsystem and category; it lives as long as the
	// process. Null arguments stand for empty names.
	static SysLog *create(const char *p_subsystem, const char *p_category);
	// The process's default log, with no subsystem and no category.
	static SysLog *get_default();

	// Installs a sink (null: back to syslog). Returns the previous one.
	static Sink *set_sink(Sink *p_sink);

	const char *get_subsystem() const { return subsystem; }
	const char *get_category() const { return category; }

	// Whether the log accepts entries of the type.
	bool enabled(Type p_type) const;
	void write(Type p_type, const char *p_text) const;

	SysLog(const SysLog &) = delete;
	SysLog &operator=(const SysLog &) = delete;
};

} // namespace host
