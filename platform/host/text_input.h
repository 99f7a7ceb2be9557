#pragma once

// Stand-in for the input method. By default it commits the characters of a
// key event to the text-input client, or sends a command for the special
// keys (arrows, return, delete, ...). The test side can script compositions:
// marked text steps, then a commit or a cancel, played on the next key events.

#include "platform/host/event.h"
#include "platform/host/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct TextRange {
	static constexpr uint64_t NOT_FOUND = ~uint64_t(0) >> 1;
	uint64_t location = NOT_FOUND;
	uint64_t length = 0;
	bool operator==(const TextRange &p_other) const { return location == p_other.location && length == p_other.length; }
};

// What a view must answer to take text from the input method. Texts are
// UTF-8; ranges count UTF-16 units, as the system's do.
class TextInputClient {
public:
	virtual bool has_marked_text() = 0;
	virtual TextRange marked_range() = 0;
	virtual TextRange selected_range() = 0;
	virtual void set_marked_text(const std::string &p_text, const TextRange &p_selected_range, const TextRange &p_replacement_range) = 0;
	virtual void unmark_text() = 0;
	virtual std::vector<std::string> valid_attributes_for_marked_text() = 0;
	// The text of the range, or null (false) when there is none.
	virtual bool attributed_substring_for_proposed_range(const TextRange &p_range, TextRange &r_actual_range, std::string &r_text) = 0;
	virtual uint64_t character_index_for_point(const Point &p_point) = 0;
	// Screen rectangle for the candidate window.
	virtual Rect first_rect_for_character_range(const TextRange &p_range, TextRange &r_actual_range) = 0;
	virtual void insert_text(const std::string &p_text, const TextRange &p_replacement_range) = 0;
	// A command the input method could not turn into text, by selector name
	// ("insertNewline:", "deleteBackward:", "moveLeft:", ...).
	virtual void do_command_by_selector(const std::string &p_selector) = 0;
	virtual ~TextInputClient() {}
};

class TextInputContext {
public:
	// One step of a scripted composition.
	struct Step {
		enum Kind {
			MARK, // set marked text
			COMMIT, // insert text, ending the composition
			CANCEL, // unmark, leaving nothing
		};
		Kind kind = MARK;
		std::string text;
		TextRange selected_range{ 0, 0 };
	};

	static TextInputContext &current();

	// Hands the key events to the input method for the client.
	void handle_events(const std::vector<Event> &p_events, TextInputClient *p_client);
	// Drops the composition in progress.
	void discard_marked_text();
	int get_discard_count() const { return discard_count; }

	// Test side: each key event handed over plays the next step, instead of
	// committing its characters, until the script is used up.
	void _script(const std::vector<Step> &p_steps);
	void _reset();

private:
	std::vector<Step> script;
	size_t script_position = 0;
	int discard_count = 0;
	TextInputClient *composing_client = nullptr;
};

} // namespace host
