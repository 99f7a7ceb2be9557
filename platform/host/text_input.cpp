#include "platform/host/text_input.h"

#include "platform/host/view.h"

namespace host {

namespace {

// Decodes the first code point of a UTF-8 text; 0 for an empty text.
char32_t first_code_point(const std::string &p_text) {
	if (p_text.empty()) {
		return 0;
	}
	const unsigned char c0 = (unsigned char)p_text[0];
	int extra = 0;
	char32_t cp = c0;
	if (c0 >= 0xF0) {
		extra = 3;
		cp = c0 & 0x07;
	} else if (c0 >= 0xE0) {
		extra = 2;
		cp = c0 & 0x0F;
	} else if (c0 >= 0xC0) {
		extra = 1;
		cp = c0 & 0x1F;
	}
	if (p_text.size() < size_t(extra) + 1) {
		return 0xFFFD;
	}
	for (int i = 1; i <= extra; i++) {
		cp = (cp << 6) | ((unsigned char)p_text[i] & 0x3F);
	}
	return cp;
}

// The command the input method sends for a key that types no text; empty
// for a key that types text.
std::string command_for(char32_t p_char) {
	switch (p_char) {
		case U'\r':
		case 0x03:
			return "insertNewline:";
		case U'\t':
			return "insertTab:";
		case 0x08:
		case 0x7F:
			return "deleteBackward:";
		case 0x1B:
			return "cancelOperation:";
		case 0x1C:
		case 0xF702:
			return "moveLeft:";
		case 0x1D:
		case 0xF703:
			return "moveRight:";
		case 0x1E:
		case 0xF700:
			return "moveUp:";
		case 0x1F:
		case 0xF701:
			return "moveDown:";
		case 0xF728:
			return "deleteForward:";
		default:
			break;
	}
	if (p_char < 0x20 || (p_char >= 0xF700 && p_char <= 0xF7FF)) {
		return "noop:";
	}
	return std::string();
}

const TextRange no_replacement{ TextRange::NOT_FOUND, 0 };

} // namespace

void View::interpret_key_events(const std::vector<Event> &p_events) {
	TextInputClient *client = text_input_client();
	if (client) {
		TextInputContext::current().handle_events(p_events, client);
	}
}

TextInputContext &TextInputContext::current() {
	static TextInputContext context;
	return context;
}

void TextInputContext::handle_events(const std::vector<Event> &p_events, TextInputClient *p_client) {
	for (const Event &event : p_events) {
		if (event.type != Event::TYPE_KEY_DOWN) {
			continue;
		}
		if (script_position < script.size()) {
			const Step step = script[script_position++];
			switch (step.kind) {
				case Step::MARK:
					composing_client = p_client;
					p_client->set_marked_text(step.text, step.selected_range, no_replacement);
					break;
				case Step::COMMIT:
					composing_client = nullptr;
					p_client->insert_text(step.text, no_replacement);
					break;
				case Step::CANCEL:
					composing_client = nullptr;
					p_client->unmark_text();
					break;
			}
			continue;
		}

		if (event.characters.empty()) {
			continue;
		}
		const std::string command = command_for(first_code_point(event.characters));
		if (!command.empty()) {
			p_client->do_command_by_selector(command);
		} else {
			p_client->insert_text(event.characters, no_replacement);
		}
	}
}

void TextInputContext::discard_marked_text() {
	discard_count++;
	composing_client = nullptr;
}

void TextInputContext::_script(const std::vector<Step> &p_steps) {
	script = p_steps;
	script_position = 0;
}

void TextInputContext::_reset() {
	script.clear();
	script_position = 0;
	discard_count = 0;
	composing_client = nullptr;
}

} // namespace host
