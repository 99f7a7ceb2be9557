#include "platform/macos/orvex_content_view.h"

// Placeholder bodies; the real ones replace this file.

void OrvexContentView::key_down(const host::Event &p_event) {
}

void OrvexContentView::key_up(const host::Event &p_event) {
}

void OrvexContentView::flags_changed(const host::Event &p_event) {
}

void OrvexContentView::cancel_composition() {
}

bool OrvexContentView::has_marked_text() {
	return false;
}

host::TextRange OrvexContentView::marked_range() {
	return host::TextRange();
}

host::TextRange OrvexContentView::selected_range() {
	return host::TextRange();
}

void OrvexContentView::set_marked_text(const std::string &p_text, const host::TextRange &p_selected_range, const host::TextRange &p_replacement_range) {
}

void OrvexContentView::unmark_text() {
}

std::vector<std::string> OrvexContentView::valid_attributes_for_marked_text() {
	return std::vector<std::string>();
}

bool OrvexContentView::attributed_substring_for_proposed_range(const host::TextRange &p_range, host::TextRange &r_actual_range, std::string &r_text) {
	return false;
}

uint64_t OrvexContentView::character_index_for_point(const host::Point &p_point) {
	return host::TextRange::NOT_FOUND;
}

host::Rect OrvexContentView::first_rect_for_character_range(const host::TextRange &p_range, host::TextRange &r_actual_range) {
	return host::Rect();
}

void OrvexContentView::insert_text(const std::string &p_text, const host::TextRange &p_replacement_range) {
}

void OrvexContentView::do_command_by_selector(const std::string &p_selector) {
}
