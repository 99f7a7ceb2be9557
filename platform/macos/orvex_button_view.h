#pragma once

// The close, miniaturize and zoom buttons of a window whose content extends
// under the title bar, kept at a custom offset from the window's top corner
// (the top-left corner, or the top-right one in right-to-left layout).

#include "platform/host/view.h"

#include <memory>

class OrvexButtonView : public host::View {
	std::shared_ptr<host::TrackingArea> tracking_area;
	// Distance of the group from the window's top corner, points.
	host::Point offset{ 8.0, 8.0 };
	// Distance between the origins of neighbouring buttons, points.
	double spacing = 20.0;
	bool mouse_in_group = false;
	bool rtl = false;
	std::shared_ptr<host::View> close_button;
	std::shared_ptr<host::View> miniaturize_button;
	std::shared_ptr<host::View> zoom_button;

public:
	// Autoresizing bits that keep the group at the window's top corner.
	static constexpr uint64_t AUTORESIZE_MIN_X_MARGIN = 1;
	static constexpr uint64_t AUTORESIZE_MAX_X_MARGIN = 4;
	static constexpr uint64_t AUTORESIZE_MIN_Y_MARGIN = 8;

	void init_with_frame(const host::Rect &p_frame);
	// Takes the three standard buttons, places them p_spacing apart and puts
	// the centre of the button next to the window's corner at p_offset.
	void init_buttons(double p_spacing, const host::Point &p_offset, bool p_rtl);
	// A new centre for the corner button; nothing before `init_buttons`.
	void set_offset(const host::Point &p_offset);
	host::Point get_offset() const { return offset; }
	void display_buttons();
	// Whether the pointer is over the group; the buttons draw their hover
	// state from it.
	bool is_mouse_in_group() const { return mouse_in_group; }
	uint64_t get_autoresizing_mask() const { return autoresizing_mask; }

	// Places the group at its corner of the window that now holds the view.
	void view_did_move_to_window() override;
	void update_tracking_areas() override;
	void mouse_entered(const host::Event &p_event) override;
	void mouse_exited(const host::Event &p_event) override;

private:
	uint64_t autoresizing_mask = 0;
};
