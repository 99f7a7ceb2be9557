#pragma once

// Stand-in for views and their layers. A view has a frame in its window's
// coordinates (bottom-left origin), a layer when it wants one, tracking areas,
// registered drag types, an observer set, and the responder handlers that the
// application's dispatch calls. A layer carries the properties the platform
// layer sets and a pixel store that a renderer presents into.

#include "platform/host/event.h"
#include "platform/host/geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host {

class Layer;
class TextInputClient;
class View;
class Window;

class LayerDelegate {
public:
	virtual void display_layer(Layer *p_layer) = 0;
	virtual ~LayerDelegate() {}
};

class Layer {
public:
	// Contents placement values.
	enum Placement {
		PLACEMENT_SCALE_AXES_INDEPENDENTLY = 0,
		PLACEMENT_TOP_RIGHT = 5,
		PLACEMENT_RIGHT = 6,
		PLACEMENT_BOTTOM_RIGHT = 7,
		PLACEMENT_BOTTOM_LEFT = 9,
		PLACEMENT_LEFT = 10,
		PLACEMENT_TOP_LEFT = 11,
	};
	enum AutoresizingMask {
		AUTORESIZE_WIDTH_SIZABLE = 2,
		AUTORESIZE_HEIGHT_SIZABLE = 16,
	};

	bool is_metal = false;
	double contents_scale = 1.0;
	Rgba background_color;
	bool opaque = false;
	LayerDelegate *delegate = nullptr; // Not owned.
	uint64_t autoresizing_mask = 0;
	bool needs_display_on_bounds_change = false;
	uint32_t edge_antialiasing_mask = 15;
	bool masks_to_bounds = false;
	bool presents_with_transaction = false;
	int animations_removed = 0;
	int needs_display_requests = 0;
	// Pixels presented into the layer, RGBA8, row by row from the top.
	int pixel_width = 0;
	int pixel_height = 0;
	std::vector<uint8_t> pixels;

	// Asks for a redraw: counts it and, as the system does on its next
	// display pass, tells the delegate at once.
	void set_needs_display();
	void remove_all_animations() { animations_removed++; }
	virtual ~Layer() {}
};

struct TrackingArea {
	// Option bits.
	static constexpr uint32_t MOUSE_ENTERED_AND_EXITED = 0x01;
	static constexpr uint32_t MOUSE_MOVED = 0x02;
	static constexpr uint32_t CURSOR_UPDATE = 0x04;
	static constexpr uint32_t ACTIVE_WHEN_FIRST_RESPONDER = 0x10;
	static constexpr uint32_t ACTIVE_IN_KEY_WINDOW = 0x20;
	static constexpr uint32_t ACTIVE_IN_ACTIVE_APP = 0x40;
	static constexpr uint32_t ACTIVE_ALWAYS = 0x80;
	static constexpr uint32_t IN_VISIBLE_RECT = 0x200;

	Rect rect;
	uint32_t options = 0;
	View *owner = nullptr;
};

// What a drag offers: one entry per pasteboard item, type to string.
struct DraggingInfo {
	std::vector<std::map<std::string, std::string>> items;
};

// The pasteboard type of file URLs.
extern const char *const PASTEBOARD_TYPE_FILE_URL;

class View : public std::enable_shared_from_this<View> {
	friend class Window;

	Window *window = nullptr; // The window holding the view, not owned.
	View *superview = nullptr;
	std::vector<std::shared_ptr<View>> subviews;
	Rect frame_rect;
	bool hidden = false;
	bool wants_layer = false;
	std::shared_ptr<Layer> layer;
	int layer_contents_redraw_policy = 0;
	int layer_contents_placement = 0;
	std::vector<std::shared_ptr<TrackingArea>> tracking_areas;
	std::vector<std::string> dragged_types;
	std::multiset<std::string> observers;
	int needs_display_requests = 0;

public:
	enum Operation {
		DRAG_OPERATION_NONE = 0,
		DRAG_OPERATION_COPY = 1,
	};

	Window *get_window() const { return window; }
	View *get_superview() const { return superview; }
	const std::vector<std::shared_ptr<View>> &get_subviews() const { return subviews; }
	void add_subview(const std::shared_ptr<View> &p_view);
	void remove_from_superview();

	Rect frame() const { return frame_rect; }
	// The frame's size at the origin.
	Rect bounds() const { return Rect(0, 0, frame_rect.size.width, frame_rect.size.height); }
	void set_frame(const Rect &p_frame);
	void set_frame_origin(const Point &p_origin);
	// Overridable: the window calls it when its content size changes.
	virtual void set_frame_size(const Size &p_size);
	void set_hidden(bool p_hidden) { hidden = p_hidden; }
	bool is_hidden() const { return hidden; }
	void set_needs_display() { needs_display_requests++; }
	int get_needs_display_requests() const { return needs_display_requests; }

	/* layer */

	// Makes the backing layer (through `make_backing_layer`) when turned on.
	void set_wants_layer(bool p_wants);
	bool get_wants_layer() const { return wants_layer; }
	std::shared_ptr<Layer> get_layer() const { return layer; }
	virtual std::shared_ptr<Layer> make_backing_layer();
	void set_layer_contents_redraw_policy(int p_policy) { layer_contents_redraw_policy = p_policy; }
	int get_layer_contents_redraw_policy() const { return layer_contents_redraw_policy; }
	void set_layer_contents_placement(int p_placement) { layer_contents_placement = p_placement; }
	int get_layer_contents_placement() const { return layer_contents_placement; }

	/* tracking, drags and observers */

	void add_tracking_area(const std::shared_ptr<TrackingArea> &p_area);
	void remove_tracking_area(const std::shared_ptr<TrackingArea> &p_area);
	const std::vector<std::shared_ptr<TrackingArea>> &get_tracking_areas() const { return tracking_areas; }
	virtual void update_tracking_areas() {}

	// title-bar buttons: told when the view has been put into a window (or
	// taken out of one).
	virtual void view_did_move_to_window() {}

	void register_for_dragged_types(const std::vector<std::string> &p_types) { dragged_types = p_types; }
	const std::vector<std::string> &get_registered_dragged_types() const { return dragged_types; }
	// Key-value observers, named by the observer's description. Removing one
	// that was never added throws, as the system does.
	virtual void add_observer(const std::string &p_observer, const std::string &p_key_path);
	virtual void remove_observer(const std::string &p_observer, const std::string &p_key_path);
	int count_observers() const { return int(observers.size()); }

	/* responder */

	virtual bool accepts_first_responder() const { return false; }
	virtual bool accepts_first_mouse(const Event *p_event) const { return false; }
	virtual bool can_become_key_view() const { return true; }
	virtual bool is_opaque() const { return false; }
	virtual bool wants_update_layer() const { return false; }
	virtual void mouse_down(const Event &p_event) {}
	virtual void mouse_up(const Event &p_event) {}
	virtual void right_mouse_down(const Event &p_event) {}
	virtual void right_mouse_up(const Event &p_event) {}
	virtual void other_mouse_down(const Event &p_event) {}
	virtual void other_mouse_up(const Event &p_event) {}
	virtual void mouse_moved(const Event &p_event) {}
	virtual void mouse_dragged(const Event &p_event) {}
	virtual void right_mouse_dragged(const Event &p_event) {}
	virtual void other_mouse_dragged(const Event &p_event) {}
	virtual void mouse_entered(const Event &p_event) {}
	virtual void mouse_exited(const Event &p_event) {}
	virtual void cursor_update(const Event &p_event) {}
	virtual void scroll_wheel(const Event &p_event) {}
	virtual void magnify(const Event &p_event) {}
	virtual void swipe(const Event &p_event) {}
	virtual void key_down(const Event &p_event) {}
	virtual void key_up(const Event &p_event) {}
	virtual void flags_changed(const Event &p_event) {}
	// Hands key events to the current input method, which calls back the
	// view's text-input client.
	void interpret_key_events(const std::vector<Event> &p_events);
	// The view's text-input client, or null when it is not one.
	virtual TextInputClient *text_input_client() { return nullptr; }

	/* drag and drop */

	virtual int dragging_entered(const DraggingInfo &p_info) { return DRAG_OPERATION_NONE; }
	virtual int dragging_updated(const DraggingInfo &p_info) { return DRAG_OPERATION_NONE; }
	virtual bool perform_drag_operation(const DraggingInfo &p_info) { return false; }

	View() {}
	virtual ~View() {}
};

} // namespace host
