#include "platform/host/power.h"

#include <mutex>

namespace host::power {

const char *const ASSERTION_TYPE_PREVENT_USER_IDLE_DISPLAY_SLEEP = "PreventUserIdleDisplaySleep";

namespace {

std::mutex power_mutex;
std::vector<Assertion> power_live;
AssertionID power_next_id = 1;
int power_created = 0;

} // namespace

int assertion_create_with_description(const std::string &p_type, const std::string &p_name, const std::string &p_details, const std::string &p_human_readable_reason, const std::string &p_localization_bundle_path, double p_timeout, const std::string &p_timeout_action, AssertionID *r_id) {
	if (p_type.empty() || p_name.empty() || r_id == nullptr) {
		return RETURN_BAD_ARGUMENT;
	}
	std::lock_guard<std::mutex> lock(power_mutex);
	Assertion assertion;
	assertion.id = power_next_id++;
	if (power_next_id == 0) {
		power_next_id = 1;
	}
	assertion.type = p_type;
	assertion.name = p_name;
	assertion.details = p_details;
	assertion.human_readable_reason = p_human_readable_reason;
	assertion.localization_bundle_path = p_localization_bundle_path;
	assertion.timeout = p_timeout;
	assertion.timeout_action = p_timeout_action;
	power_live.push_back(assertion);
	power_created++;
	*r_id = assertion.id;
	return RETURN_SUCCESS;
}

int assertion_release(AssertionID p_id) {
	std::lock_guard<std::mutex> lock(power_mutex);
	for (size_t i = 0; i < power_live.size(); i++) {
		if (power_live[i].id == p_id) {
			power_live.erase(power_live.begin() + i);
			return RETURN_SUCCESS;
		}
	}
	return RETURN_BAD_ARGUMENT;
}

std::vector<Assertion> _live_assertions() {
	std::lock_guard<std::mutex> lock(power_mutex);
	return power_live;
}

int _created_count() {
	std::lock_guard<std::mutex> lock(power_mutex);
	return power_created;
}

void _reset() {
	std::lock_guard<std::mutex> lock(power_mutex);
	power_live.clear();
	power_next_id = 1;
	power_created = 0;
}

} // namespace host::power
