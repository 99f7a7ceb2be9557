#pragma once

// Stand-in for modal alerts: the alert is printed to standard error and
// answers at once, with the button the test side scripted (the first one
// when nothing is scripted). It never blocks.

#include <memory>
#include <string>
#include <vector>

namespace host {

class TextField;

class Alert {
public:
	enum Style {
		STYLE_WARNING = 0,
		STYLE_INFORMATIONAL = 1,
		STYLE_CRITICAL = 2,
	};
	// The answer of the first button; the others follow.
	static constexpr int FIRST_BUTTON_RETURN = 1000;

	std::string message_text;
	std::string informative_text;
	// The text of the label shown as the accessory view, if any.
	std::string accessory_label;
	std::vector<std::string> buttons;
	Style style = STYLE_WARNING;

	// dialogs: a text field shown as the accessory view; the caller reads
	// its text after the run.
	std::shared_ptr<TextField> accessory_text_field;

	void add_button(const std::string &p_title) { buttons.push_back(p_title); }
	int run_modal();

	// Test side: the alerts run so far, and the button index the next ones answer.
	static std::vector<Alert> _get_shown();
	static void _set_answer(int p_button_index);

	// dialogs: the text the user leaves in an accessory text field before the
	// next alerts close (null: the field keeps its text).
	static void _set_typed_text(const std::string *p_text);
	static void _reset();
};

} // namespace host
