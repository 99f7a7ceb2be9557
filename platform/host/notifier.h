#pragma once

// Stand-in for the notification centres: observers register for a name with
// a token and are called, on the posting thread, when the name is posted.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class Notifier {
	struct Entry {
		const void *token = nullptr;
		std::string name;
		std::function<void()> handler;
	};
	std::mutex mutex;
	std::vector<Entry> entries;

public:
	// The process's centres.
	static Notifier &distributed();
	static Notifier &workspace();

	// camera: the default centre of the process (device connections).
	static Notifier &default_centre();


	void add_observer(const void *p_token, const std::string &p_name, std::function<void()> p_handler);
	void remove_observer(const void *p_token, const std::string &p_name);
	int count_observers(const void *p_token);
	void post(const std::string &p_name);
	void _reset();
};

} // namespace host
