#include "platform/host/dialogs.h"

#include <deque>
#include <filesystem>
#include <mutex>

namespace host {

namespace {

std::mutex dialogs_mutex;
int dialogs_beeps = 0;
std::deque<SavePanel::Answer> dialogs_answers;
std::vector<std::shared_ptr<SavePanel>> dialogs_shown;

} // namespace

void beep() {
	std::lock_guard<std::mutex> lock(dialogs_mutex);
	dialogs_beeps++;
}

void PopUpButton::add_item(const std::string &p_title) {
	items.push_back(p_title);
	if (selected_index < 0) {
		selected_index = 0;
	}
}

void PopUpButton::select_item(int p_index) {
	selected_index = (p_index >= 0 && p_index < (int)items.size()) ? p_index : -1;
}

void PopUpButton::_choose(int p_index) {
	select_item(p_index);
	if (action) {
		action(this);
	}
}

void CheckBox::_toggle() {
	state = state == STATE_ON ? STATE_OFF : STATE_ON;
	if (action) {
		action(this);
	}
}

SavePanel::SavePanel() {
	// The system's name for a new document.
	name_field_string_value = "Untitled";
}

std::shared_ptr<SavePanel> SavePanel::save_panel() {
	return std::shared_ptr<SavePanel>(new SavePanel());
}

std::shared_ptr<OpenPanel> OpenPanel::open_panel() {
	std::shared_ptr<OpenPanel> panel(new OpenPanel());
	panel->name_field_string_value.clear();
	return panel;
}

void SavePanel::_take_urls(const std::vector<std::string> &p_urls) {
	url = p_urls.front();
	directory_url = std::filesystem::path(url).parent_path().string();
}

void OpenPanel::_take_urls(const std::vector<std::string> &p_urls) {
	urls = p_urls;
	if (!allows_multiple_selection) {
		urls.resize(1);
	}
	url = urls.front();
}

void SavePanel::begin_sheet(const std::shared_ptr<Window> &p_window, const std::function<void(int)> &p_handler) {
	sheet_window = p_window;
	_run(p_handler);
}

void SavePanel::begin(const std::function<void(int)> &p_handler) {
	sheet_window.reset();
	_run(p_handler);
}

void SavePanel::_run(const std::function<void(int)> &p_handler) {
	Answer answer;
	{
		std::lock_guard<std::mutex> lock(dialogs_mutex);
		dialogs_shown.push_back(shared_from_this());
		if (!dialogs_answers.empty()) {
			answer = dialogs_answers.front();
			dialogs_answers.pop_front();
		}
	}
	began = true;
	if (answer.before) {
		answer.before(*this);
	}
	int response = answer.response;
	if (response == RESPONSE_OK) {
		if (answer.urls.empty()) {
			response = RESPONSE_CANCEL;
		} else if (std::shared_ptr<OpenSavePanelDelegate> validator = delegate.lock()) {
			for (const std::string &chosen : answer.urls) {
				if (!validator->panel_validate_url(this, chosen)) {
					refused_urls.push_back(chosen);
				}
			}
			if (!refused_urls.empty()) {
				response = RESPONSE_CANCEL;
			}
		}
	}
	if (response == RESPONSE_OK) {
		_take_urls(answer.urls);
	}
	// The handler may hold the last other reference to the panel.
	std::shared_ptr<SavePanel> keep = shared_from_this();
	if (p_handler) {
		p_handler(response);
	}
}

void SavePanel::_queue_answer(const Answer &p_answer) {
	std::lock_guard<std::mutex> lock(dialogs_mutex);
	dialogs_answers.push_back(p_answer);
}

std::vector<std::shared_ptr<SavePanel>> SavePanel::_get_shown() {
	std::lock_guard<std::mutex> lock(dialogs_mutex);
	return dialogs_shown;
}

namespace file_url {

std::string standardized(const std::string &p_path) {
	return std::filesystem::path(p_path).lexically_normal().string();
}

std::string resolving_symlinks(const std::string &p_path) {
	std::error_code error;
	std::filesystem::path resolved = std::filesystem::weakly_canonical(p_path, error);
	return error ? p_path : resolved.string();
}

} // namespace file_url

namespace dialogs {

int _get_beep_count() {
	std::lock_guard<std::mutex> lock(dialogs_mutex);
	return dialogs_beeps;
}

void _reset() {
	std::lock_guard<std::mutex> lock(dialogs_mutex);
	dialogs_beeps = 0;
	dialogs_answers.clear();
	dialogs_shown.clear();
}

} // namespace dialogs

} // namespace host
