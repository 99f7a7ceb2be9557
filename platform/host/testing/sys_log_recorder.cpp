#include "platform/host/testing/sys_log_recorder.h"

namespace host::testing {

bool SysLogRecorder::enabled(const SysLog &p_log, SysLog::Type p_type) {
	std::lock_guard<std::mutex> lock(mutex);
	return !disabled.count({ "*", (int)p_type }) && !disabled.count({ std::string(p_log.get_category()), (int)p_type });
}

void SysLogRecorder::write(const SysLog &p_log, SysLog::Type p_type, const char *p_text) {
	std::lock_guard<std::mutex> lock(mutex);
	entries.push_back({ p_log.get_subsystem(), p_log.get_category(), p_type, p_text });
}

void SysLogRecorder::disable(SysLog::Type p_type, const std::string &p_category) {
	std::lock_guard<std::mutex> lock(mutex);
	disabled.insert({ p_category, (int)p_type });
}

std::vector<SysLogRecorder::Entry> SysLogRecorder::get_entries() const {
	std::lock_guard<std::mutex> lock(mutex);
	return entries;
}

void SysLogRecorder::clear() {
	std::lock_guard<std::mutex> lock(mutex);
	entries.clear();
}

SysLogRecorder::SysLogRecorder() {
	previous = SysLog::set_sink(this);
}

SysLogRecorder::~SysLogRecorder() {
	SysLog::set_sink(previous);
}

} // namespace host::testing
