#pragma once

// The content view of each native window: turns the system's pointer, wheel,
// gesture, tablet and key events into engine input, serves the input method
// as the window's text-input client, accepts file drops, and keeps the layer
// drawn during a live resize. It knows its window only by the engine id.

#include "platform/host/text_input.h"
#include "platform/host/view.h"
#include "servers/display/display_server.h"

#include <memory>

enum class MouseButton;

class OrvexContentLayerDelegate : public host::LayerDelegate {
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	bool need_redraw = false;

public:
	void set_window_id(DisplayServer::WindowID p_id) { window_id = p_id; }
	void set_need_redraw(bool p_redraw) { need_redraw = p_redraw; }
	bool get_need_redraw() const { return need_redraw; }
	void display_layer(host::Layer *p_layer) override;
};

class OrvexContentView : public host::View, public host::TextInputClient {
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	std::shared_ptr<host::TrackingArea> tracking_area;
	std::string marked_text; // UTF-8
	bool ime_input_event_in_progress = false;
	bool mouse_down_control = false;
	bool ignore_momentum_scroll = false;
	bool last_pen_inverted = false;
	bool ime_suppress_next_keyup = false;
	std::shared_ptr<OrvexContentLayerDelegate> layer_delegate;
	std::set<std::string> registered_observers;

	void process_mouse_event(const host::Event &p_event, MouseButton p_index, bool p_pressed, bool p_outofstream);
	void process_scroll_event(const host::Event &p_event, MouseButton p_button, double p_factor);
	void process_pan_event(const host::Event &p_event, double p_dx, double p_dy);

public:
	// Call once after construction (the view's init).
	void init();
	void set_window_id(DisplayServer::WindowID p_id);
	DisplayServer::WindowID get_window_id() const { return window_id; }
	void update_layer_delegate();
	OrvexContentLayerDelegate *get_layer_delegate() const { return layer_delegate.get(); }
	bool is_ignoring_momentum_scroll() const { return ignore_momentum_scroll; }

	/* view overrides */

	std::shared_ptr<host::Layer> make_backing_layer() override;
	bool wants_update_layer() const override { return true; }
	bool is_opaque() const override { return true; }
	bool accepts_first_mouse(const host::Event *p_event) const override { return true; }
	bool accepts_first_responder() const override { return true; }
	bool can_become_key_view() const override;
	void set_frame_size(const host::Size &p_size) override;
	void update_tracking_areas() override;
	void add_observer(const std::string &p_observer, const std::string &p_key_path) override;
	void remove_observer(const std::string &p_observer, const std::string &p_key_path) override;

	/* pointer */

	void mouse_down(const host::Event &p_event) override;
	void mouse_up(const host::Event &p_event) override;
	void right_mouse_down(const host::Event &p_event) override;
	void right_mouse_up(const host::Event &p_event) override;
	void other_mouse_down(const host::Event &p_event) override;
	void other_mouse_up(const host::Event &p_event) override;
	void mouse_moved(const host::Event &p_event) override;
	void mouse_dragged(const host::Event &p_event) override;
	void right_mouse_dragged(const host::Event &p_event) override;
	void other_mouse_dragged(const host::Event &p_event) override;
	void mouse_entered(const host::Event &p_event) override;
	void mouse_exited(const host::Event &p_event) override;
	void cursor_update(const host::Event &p_event) override;
	void scroll_wheel(const host::Event &p_event) override;
	void magnify(const host::Event &p_event) override;
	void swipe(const host::Event &p_event) override;

	/* drag and drop */

	int dragging_entered(const host::DraggingInfo &p_info) override;
	int dragging_updated(const host::DraggingInfo &p_info) override;
	bool perform_drag_operation(const host::DraggingInfo &p_info) override;

	/* keyboard and text input */

	void key_down(const host::Event &p_event) override;
	void key_up(const host::Event &p_event) override;
	void flags_changed(const host::Event &p_event) override;
	host::TextInputClient *text_input_client() override { return this; }
	void cancel_composition();

	bool has_marked_text() override;
	host::TextRange marked_range() override;
	host::TextRange selected_range() override;
	void set_marked_text(const std::string &p_text, const host::TextRange &p_selected_range, const host::TextRange &p_replacement_range) override;
	void unmark_text() override;
	std::vector<std::string> valid_attributes_for_marked_text() override;
	bool attributed_substring_for_proposed_range(const host::TextRange &p_range, host::TextRange &r_actual_range, std::string &r_text) override;
	uint64_t character_index_for_point(const host::Point &p_point) override;
	host::Rect first_rect_for_character_range(const host::TextRange &p_range, host::TextRange &r_actual_range) override;
	void insert_text(const std::string &p_text, const host::TextRange &p_replacement_range) override;
	void do_command_by_selector(const std::string &p_selector) override;
};
