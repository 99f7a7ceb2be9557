#include "platform/host/alert.h"

#include <cstdio>
#include <mutex>

namespace host {

static std::mutex alert_mutex;
static std::vector<Alert> shown;
static int answer = 0;

int Alert::run_modal() {
	fprintf(stderr, "%s\n%s%s%s\n", message_text.c_str(), informative_text.c_str(), informative_text.empty() ? "" : "\n", accessory_label.c_str());
	fflush(stderr);
	std::lock_guard<std::mutex> lock(alert_mutex);
	shown.push_back(*this);
	int index = answer;
	if (index < 0 || index >= (int)buttons.size()) {
		index = 0;
	}
	return FIRST_BUTTON_RETURN + index;
}

std::vector<Alert> Alert::_get_shown() {
	std::lock_guard<std::mutex> lock(alert_mutex);
	return shown;
}

void Alert::_set_answer(int p_button_index) {
	std::lock_guard<std::mutex> lock(alert_mutex);
	answer = p_button_index;
}

void Alert::_reset() {
	std::lock_guard<std::mutex> lock(alert_mutex);
	shown.clear();
	answer = 0;
}

} // namespace host
