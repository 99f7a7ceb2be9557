#include "platform/host/alert.h"

#include "platform/host/dialogs.h"

#include <cstdio>
#include <mutex>

namespace host {

static std::mutex alert_mutex;
static std::vector<Alert> shown;
static int answer = 0;
static bool has_typed_text = false;
static std::string typed_text;

int Alert::run_modal() {
	fprintf(stderr, "%s\n%s%s%s\n", message_text.c_str(), informative_text.c_str(), informative_text.empty() ? "" : "\n", accessory_label.c_str());
	fflush(stderr);
	std::lock_guard<std::mutex> lock(alert_mutex);
	if (accessory_text_field && has_typed_text) {
		accessory_text_field->string_value = typed_text;
	}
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

void Alert::_set_typed_text(const std::string *p_text) {
	std::lock_guard<std::mutex> lock(alert_mutex);
	has_typed_text = p_text != nullptr;
	typed_text = p_text ? *p_text : std::string();
}

void Alert::_reset() {
	std::lock_guard<std::mutex> lock(alert_mutex);
	shown.clear();
	answer = 0;
	has_typed_text = false;
	typed_text.clear();
}

} // namespace host
