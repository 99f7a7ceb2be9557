#pragma once

// Stand-in for the power-management assertions that keep the display awake.
// Nothing sleeps on this machine: the stand-in keeps a record of the live
// assertions so that tests see what was asked for and what was released.

#include <cstdint>
#include <string>
#include <vector>

namespace host::power {

typedef uint32_t AssertionID;

// The assertion type that stops the display from sleeping while idle.
extern const char *const ASSERTION_TYPE_PREVENT_USER_IDLE_DISPLAY_SLEEP;

// Result codes.
constexpr int RETURN_SUCCESS = 0;
constexpr int RETURN_BAD_ARGUMENT = -1;

struct Assertion {
	AssertionID id = 0;
	std::string type;
	std::string name;
	std::string details;
	std::string human_readable_reason;
	std::string localization_bundle_path;
	double timeout = 0.0;
	std::string timeout_action;
};

// Makes an assertion and writes its id (never 0) to r_id; an empty type or
// name is refused with RETURN_BAD_ARGUMENT and leaves r_id alone.
int assertion_create_with_description(const std::string &p_type, const std::string &p_name, const std::string &p_details, const std::string &p_human_readable_reason, const std::string &p_localization_bundle_path, double p_timeout, const std::string &p_timeout_action, AssertionID *r_id);
// Releases a live assertion; an unknown id answers RETURN_BAD_ARGUMENT.
int assertion_release(AssertionID p_id);

// Test side: the live assertions, oldest first.
std::vector<Assertion> _live_assertions();
// Test side: how many assertions were made since the last reset.
int _created_count();
// Test side: forgets every assertion.
void _reset();

} // namespace host::power
