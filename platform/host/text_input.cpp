#include "platform/host/text_input.h"

#include "platform/host/view.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

void View::interpret_key_events(const std::vector<Event> &p_events) {
}

TextInputContext &TextInputContext::current() {
	static TextInputContext context;
	return context;
}

void TextInputContext::handle_events(const std::vector<Event> &p_events, TextInputClient *p_client) {
}

void TextInputContext::discard_marked_text() {
	discard_count++;
}

void TextInputContext::_script(const std::vector<Step> &p_steps) {
}

void TextInputContext::_reset() {
}

} // namespace host
