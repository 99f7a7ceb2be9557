#include "platform/host/sys_log.h"

#include <syslog.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace host {

static std::atomic<SysLog::Sink *> sink{ nullptr };
// Whether syslog has its identifier.
static bool opened = false;

static const char *_copy(const char *p_text) {
	return strdup(p_text ? p_text : "");
}

SysLog::SysLog(const char *p_subsystem, const char *p_category) :
		subsystem(_copy(p_subsystem)), category(_copy(p_category)) {
}

SysLog *SysLog::create(const char *p_subsystem, const char *p_category) {
	// One handle per subsystem and category, kept for the life of the process.
	static std::mutex mutex;
	// Never destroyed, so that the handles stay reachable to the very end.
	static std::vector<SysLog *> &handles = *new std::vector<SysLog *>;
	const char *subsystem = p_subsystem ? p_subsystem : "";
	const char *category = p_category ? p_category : "";
	std::lock_guard<std::mutex> lock(mutex);
	for (SysLog *log : handles) {
		if (strcmp(log->subsystem, subsystem) == 0 && strcmp(log->category, category) == 0) {
			return log;
		}
	}
	SysLog *log = new SysLog(subsystem, category);
	handles.push_back(log);
	// syslog names every entry with one identifier per process: the first subsystem.
	if (log->subsystem[0] && !opened) {
		openlog(log->subsystem, LOG_PID, LOG_USER);
		opened = true;
	}
	return log;
}

SysLog *SysLog::get_default() {
	static SysLog *default_log = new SysLog(nullptr, nullptr);
	return default_log;
}

SysLog::Sink *SysLog::set_sink(Sink *p_sink) {
	return sink.exchange(p_sink);
}

bool SysLog::enabled(Type p_type) const {
	Sink *current = sink.load();
	if (current) {
		return current->enabled(*this, p_type);
	}
	// As the unified log does by default, debug entries are not kept.
	return p_type != TYPE_DEBUG;
}

void SysLog::write(Type p_type, const char *p_text) const {
	Sink *current = sink.load();
	if (current) {
		current->write(*this, p_type, p_text);
		return;
	}
	int priority = LOG_NOTICE;
	switch (p_type) {
		case TYPE_DEFAULT:
			priority = LOG_NOTICE;
			break;
		case TYPE_INFO:
			priority = LOG_INFO;
			break;
		case TYPE_DEBUG:
			priority = LOG_DEBUG;
			break;
		case TYPE_ERROR:
			priority = LOG_ERR;
			break;
		case TYPE_FAULT:
			priority = LOG_CRIT;
			break;
	}
	if (category[0]) {
		syslog(priority, "[%s] %s", category, p_text);
	} else {
		syslog(priority, "%s", p_text);
	}
}

} // namespace host
