#include "platform/host/view.h"

#include "platform/host/application.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

const char *const PASTEBOARD_TYPE_FILE_URL = "public.file-url";

void Layer::set_needs_display() {
	needs_display_requests++;
}

void View::add_subview(const std::shared_ptr<View> &p_view) {
}

void View::remove_from_superview() {
}

void View::set_frame(const Rect &p_frame) {
	frame_rect = p_frame;
}

void View::set_frame_origin(const Point &p_origin) {
	frame_rect.origin = p_origin;
}

void View::set_frame_size(const Size &p_size) {
	frame_rect.size = p_size;
}

void View::set_wants_layer(bool p_wants) {
	wants_layer = p_wants;
}

std::shared_ptr<Layer> View::make_backing_layer() {
	return std::make_shared<Layer>();
}

void View::add_tracking_area(const std::shared_ptr<TrackingArea> &p_area) {
}

void View::remove_tracking_area(const std::shared_ptr<TrackingArea> &p_area) {
}

void View::add_observer(const std::string &p_observer, const std::string &p_key_path) {
}

void View::remove_observer(const std::string &p_observer, const std::string &p_key_path) {
}

} // namespace host
