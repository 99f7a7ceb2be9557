#pragma once

// Stand-in for the notification centres: observers register for a name with
// a token and are called, on the posting thread, when the name is posted.

#include <functional>
#include <map>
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
	std::map<std::string, std::string> last_objects;

public:
	// The process's centres.
	static Notifier &distributed();
	static Notifier &workspace();

	// The default centre of the process (device connections).
	static Notifier &default_centre();

	void add_observer(const void *p_token, const std::string &p_name, std::function<void()> p_handler);
	void remove_observer(const void *p_token, const std::string &p_name);
	int count_observers(const void *p_token);
	void post(const std::string &p_name);
	// Posts with an object, a string naming the poster's subject; observers
	// here are not told it, other processes would be.
	void post(const std::string &p_name, const std::string &p_object);
	// Test side: the object of the last post of the name ("" when none).
	std::string _get_last_object(const std::string &p_name);
	void _reset();
};

} // namespace host
