#include "platform/host/view.h"

#include "platform/host/application.h"
#include "platform/host/window.h"

#include <algorithm>

namespace host {

const char *const PASTEBOARD_TYPE_FILE_URL = "public.file-url";

void Layer::set_needs_display() {
	needs_display_requests++;
	if (delegate) {
		delegate->display_layer(this);
	}
}

void View::add_subview(const std::shared_ptr<View> &p_view) {
	if (!p_view || p_view.get() == this) {
		return;
	}
	std::shared_ptr<View> keep = p_view;
	keep->remove_from_superview();
	keep->superview = this;
	subviews.push_back(keep);
	Window::_set_view_window(keep.get(), window);
}

void View::remove_from_superview() {
	if (!superview) {
		return;
	}
	// Keep this view alive while its superview lets go of it.
	std::shared_ptr<View> self = weak_from_this().lock();
	std::vector<std::shared_ptr<View>> &siblings = superview->subviews;
	siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const std::shared_ptr<View> &v) { return v.get() == this; }), siblings.end());
	superview = nullptr;
	Window::_set_view_window(this, nullptr);
}

void View::set_frame(const Rect &p_frame) {
	if (p_frame.size != frame_rect.size) {
		set_frame_size(p_frame.size);
	}
	frame_rect.origin = p_frame.origin;
}

void View::set_frame_origin(const Point &p_origin) {
	frame_rect.origin = p_origin;
}

void View::set_frame_size(const Size &p_size) {
	frame_rect.size = p_size;
}

void View::set_wants_layer(bool p_wants) {
	wants_layer = p_wants;
	if (p_wants && !layer) {
		layer = make_backing_layer();
	} else if (!p_wants) {
		layer.reset();
	}
}

std::shared_ptr<Layer> View::make_backing_layer() {
	return std::make_shared<Layer>();
}

void View::add_tracking_area(const std::shared_ptr<TrackingArea> &p_area) {
	if (p_area && std::find(tracking_areas.begin(), tracking_areas.end(), p_area) == tracking_areas.end()) {
		tracking_areas.push_back(p_area);
	}
}

void View::remove_tracking_area(const std::shared_ptr<TrackingArea> &p_area) {
	tracking_areas.erase(std::remove(tracking_areas.begin(), tracking_areas.end(), p_area), tracking_areas.end());
}

static std::string view_observer_key(const std::string &p_observer, const std::string &p_key_path) {
	return p_observer + '\n' + p_key_path;
}

void View::add_observer(const std::string &p_observer, const std::string &p_key_path) {
	observers.insert(view_observer_key(p_observer, p_key_path));
}

void View::remove_observer(const std::string &p_observer, const std::string &p_key_path) {
	auto it = observers.find(view_observer_key(p_observer, p_key_path));
	if (it == observers.end()) {
		throw Exception("Cannot remove an observer <" + p_observer + "> for the key path \"" + p_key_path + "\" because it is not registered as an observer.");
	}
	observers.erase(it);
}

} // namespace host
