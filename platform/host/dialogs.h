#pragma once

// Stand-in for the system's dialogs beyond the plain alert: the alert
// sound, the text field an alert can show, the open and save panels, and the
// controls of a panel's accessory view.
//
// Panels never block: `begin` and `begin_sheet` answer at once with the
// answer the test side queued (cancel when none is queued), after running
// the answer's `before` step, in which a test drives the accessory controls
// as a user would. An OK answer first asks the panel's delegate about each
// chosen URL; a refused URL keeps the panel open in the system, so here the
// user is taken to give up and the answer becomes cancel.
//
// URLs are file URLs, held as their absolute paths.

#include "platform/host/content_types.h"
#include "platform/host/geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

class Window;

// Plays the system alert sound; the stand-in counts the calls.
void beep();

// An editable one-line text field.
class TextField {
public:
	Rect frame;
	std::string string_value;
};

/* accessory view controls */

class Control {
public:
	int tag = 0;
	// Target and action: called with the control when the user acts on it.
	std::function<void(Control *)> action;

	virtual ~Control() {}
};

class Label : public Control {
public:
	std::string text;
	std::string text_color;
	// The point size of the system font; 0 keeps the label's default font.
	double font_size = 0.0;
};

class PopUpButton : public Control {
public:
	bool pulls_down = false;
	std::vector<std::string> items;
	int selected_index = -1;

	void add_item(const std::string &p_title);
	// Any index: one outside the items leaves nothing selected.
	void select_item(int p_index);
	int index_of_selected_item() const { return selected_index; }

	// Test side: the user picks an item (or, with an index outside the
	// items, nothing), and the action runs.
	void _choose(int p_index);
};

class CheckBox : public Control {
public:
	enum State {
		STATE_OFF = 0,
		STATE_ON = 1,
	};
	std::string title;
	int state = STATE_OFF;

	// Test side: the user clicks the box, and the action runs.
	void _toggle();
};

class GridView {
public:
	enum RowAlignment {
		ROW_ALIGNMENT_INHERITED = 0,
		ROW_ALIGNMENT_NONE = 1,
		ROW_ALIGNMENT_FIRST_BASELINE = 2,
		ROW_ALIGNMENT_LAST_BASELINE = 3,
	};
	int column_count = 0;
	double column_spacing = 0.0;
	double row_spacing = 0.0;
	int row_alignment = ROW_ALIGNMENT_INHERITED;
	bool translates_autoresizing_mask = true;
	std::vector<std::vector<std::shared_ptr<Control>>> rows;

	void add_row(std::vector<std::shared_ptr<Control>> p_views) { rows.push_back(std::move(p_views)); }
};

// "first.attribute = second.attribute + constant".
struct LayoutConstraint {
	std::string first;
	std::string second;
	double constant = 0.0;
};

class AccessoryView {
public:
	Rect frame;
	bool translates_autoresizing_mask = true;
	std::vector<std::shared_ptr<GridView>> subviews;
	std::vector<LayoutConstraint> active_constraints;
};

/* panels */

class SavePanel;

class OpenSavePanelDelegate {
public:
	// Whether the panel may accept the URL.
	virtual bool panel_validate_url(SavePanel *p_panel, const std::string &p_url) = 0;
	virtual ~OpenSavePanelDelegate() {}
};

class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
	enum Response {
		RESPONSE_CANCEL = 0,
		RESPONSE_OK = 1,
	};

	// What the test side queues for the next panel to begin.
	struct Answer {
		int response = RESPONSE_CANCEL;
		std::vector<std::string> urls;
		std::function<void(SavePanel &)> before;
	};

	std::string directory_url;
	bool extension_hidden = false;
	bool can_select_hidden_extension = false;
	bool can_create_directories = false;
	bool shows_hidden_files = false;
	std::string name_field_string_value;
	std::shared_ptr<AccessoryView> accessory_view;
	std::vector<ContentTypeRef> allowed_content_types;
	bool allows_other_file_types = false;
	std::weak_ptr<OpenSavePanelDelegate> delegate;

	// After an OK answer: the chosen file. The directory then becomes the
	// folder that holds it.
	std::string url;

	// How the panel was shown: the window it was a sheet on, or none.
	std::shared_ptr<Window> sheet_window;
	bool began = false;
	// URLs the delegate refused.
	std::vector<std::string> refused_urls;

	static std::shared_ptr<SavePanel> save_panel();
	virtual bool is_open_panel() const { return false; }

	void begin_sheet(const std::shared_ptr<Window> &p_window, const std::function<void(int)> &p_handler);
	void begin(const std::function<void(int)> &p_handler);

	virtual ~SavePanel() {}

	// Test side.
	static void _queue_answer(const Answer &p_answer);
	static std::vector<std::shared_ptr<SavePanel>> _get_shown();

protected:
	SavePanel();
	virtual void _take_urls(const std::vector<std::string> &p_urls);

private:
	void _run(const std::function<void(int)> &p_handler);
};

class OpenPanel : public SavePanel {
public:
	bool can_choose_files = true;
	bool can_choose_directories = false;
	bool allows_multiple_selection = false;
	// After an OK answer: the chosen items, in the panel's order.
	std::vector<std::string> urls;

	static std::shared_ptr<OpenPanel> open_panel();
	bool is_open_panel() const override { return true; }

protected:
	OpenPanel() {}
	void _take_urls(const std::vector<std::string> &p_urls) override;
};

namespace file_url {
// The path with "." and ".." components and repeated "/" removed.
std::string standardized(const std::string &p_path);
// The path with the symbolic links of its existing part resolved.
std::string resolving_symlinks(const std::string &p_path);
} // namespace file_url

namespace dialogs {
// Test side.
int _get_beep_count();
void _reset();
} // namespace dialogs

} // namespace host
