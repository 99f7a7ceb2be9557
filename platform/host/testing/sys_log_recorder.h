#pragma once

// Test side of the system-log stand-in: while alive, every entry is recorded
// here instead of reaching syslog, and chosen types can be refused.

#include "platform/host/sys_log.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host::testing {

class SysLogRecorder : public SysLog::Sink {
public:
	struct Entry {
		std::string subsystem;
		std::string category;
		SysLog::Type type = SysLog::TYPE_DEFAULT;
		std::string text;
	};

private:
	mutable std::mutex mutex;
	std::vector<Entry> entries;
	// (category, type) pairs that the logs refuse; the category "*" stands for every log.
	std::set<std::pair<std::string, int>> disabled;
	SysLog::Sink *previous = nullptr;

public:
	bool enabled(const SysLog &p_log, SysLog::Type p_type) override;
	void write(const SysLog &p_log, SysLog::Type p_type, const char *p_text) override;

	// Makes the logs of the category (all logs with "*") refuse the type.
	void disable(SysLog::Type p_type, const std::string &p_category = "*");
	std::vector<Entry> get_entries() const;
	void clear();

	SysLogRecorder();
	~SysLogRecorder() override;
};

} // namespace host::testing
