#include "platform/host/notifier.h"

namespace host {

Notifier &Notifier::distributed() {
	static Notifier centre;
	return centre;
}

Notifier &Notifier::workspace() {
	static Notifier centre;
	return centre;
}

Notifier &Notifier::default_centre() {
	static Notifier centre;
	return centre;
}

void Notifier::add_observer(const void *p_token, const std::string &p_name, std::function<void()> p_handler) {
	std::lock_guard<std::mutex> lock(mutex);
	entries.push_back({ p_token, p_name, std::move(p_handler) });
}

void Notifier::remove_observer(const void *p_token, const std::string &p_name) {
	std::lock_guard<std::mutex> lock(mutex);
	for (size_t i = 0; i < entries.size();) {
		if (entries[i].token == p_token && entries[i].name == p_name) {
			entries.erase(entries.begin() + i);
		} else {
			i++;
		}
	}
}

int Notifier::count_observers(const void *p_token) {
	std::lock_guard<std::mutex> lock(mutex);
	int count = 0;
	for (const Entry &entry : entries) {
		count += entry.token == p_token;
	}
	return count;
}

void Notifier::post(const std::string &p_name) {
	std::vector<std::function<void()>> handlers;
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (const Entry &entry : entries) {
			if (entry.name == p_name) {
				handlers.push_back(entry.handler);
			}
		}
	}
	for (const std::function<void()> &handler : handlers) {
		handler();
	}
}

void Notifier::post(const std::string &p_name, const std::string &p_object) {
	{
		std::lock_guard<std::mutex> lock(mutex);
		last_objects[p_name] = p_object;
	}
	post(p_name);
}

std::string Notifier::_get_last_object(const std::string &p_name) {
	std::lock_guard<std::mutex> lock(mutex);
	auto it = last_objects.find(p_name);
	return it == last_objects.end() ? std::string() : it->second;
}

void Notifier::_reset() {
	std::lock_guard<std::mutex> lock(mutex);
	entries.clear();
	last_objects.clear();
}

} // namespace host
