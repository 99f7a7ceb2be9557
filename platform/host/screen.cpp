#include "platform/host/screen.h"

#include "platform/host/image.h"
#include "platform/host/view.h"
#include "platform/host/window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// Choices of this stand-in where the system's behaviour is not stated:
// - the main display is the primary screen (the first of the list);
// - the reconfiguration callbacks hear one call per display of the new list
//   (one call with display 0 when the list is empty);
// - a capture is made at the largest backing scale of the screens the area
//   touches; parts of the area that no listed window covers are opaque black.

namespace host::screens {

namespace {

std::vector<ScreenInfo> &screens_list() {
	static std::vector<ScreenInfo> list;
	return list;
}

std::optional<int> &main_override() {
	static std::optional<int> index;
	return index;
}

std::vector<std::pair<ReconfigurationCallback, void *>> &callbacks() {
	static std::vector<std::pair<ReconfigurationCallback, void *>> list;
	return list;
}

ScreenInfo default_screen() {
	ScreenInfo screen;
	screen.frame = Rect(0, 0, 1920, 1080);
	screen.visible_frame = Rect(0, 0, 1920, 1080 - 25);
	screen.backing_scale = 1.0;
	screen.display_id = 1;
	screen.physical_size_mm = Size{ 527, 296 };
	screen.refresh_rate = 60.0;
	return screen;
}

const ScreenInfo *screen_of_display(uint32_t p_display_id) {
	for (const ScreenInfo &screen : screens_list()) {
		if (screen.display_id == p_display_id) {
			return &screen;
		}
	}
	return nullptr;
}

// The height of the primary screen: display coordinates flip about it.
double primary_height() {
	return screens_list().empty() ? 0.0 : screens_list()[0].frame.size.height;
}

bool intersects(const Rect &p_a, const Rect &p_b) {
	return p_a.min_x() < p_b.max_x() && p_b.min_x() < p_a.max_x() && p_a.min_y() < p_b.max_y() && p_b.min_y() < p_a.max_y();
}

// A screen rectangle (bottom-left origin, y up) in display coordinates.
Rect to_display(const Rect &p_rect) {
	return Rect(p_rect.origin.x, primary_height() - p_rect.max_y(), p_rect.size.width, p_rect.size.height);
}

struct Initializer {
	Initializer() { _reset(); }
} initializer;

} // namespace

int count() {
	return (int)screens_list().size();
}

const ScreenInfo *at(int p_index) {
	if (p_index < 0 || p_index >= count()) {
		return nullptr;
	}
	return &screens_list()[p_index];
}

int main_index() {
	if (main_override().has_value()) {
		return *main_override();
	}
	std::shared_ptr<Window> key = Window::key_window();
	if (key) {
		const int index = key->screen_index();
		if (index >= 0) {
			return index;
		}
	}
	return 0;
}

Size device_size(int p_index) {
	const ScreenInfo *screen = at(p_index);
	return screen ? screen->frame.size : Size();
}

uint32_t main_display_id() {
	return screens_list().empty() ? 0 : screens_list()[0].display_id;
}

Rect display_bounds(uint32_t p_display_id) {
	const ScreenInfo *screen = screen_of_display(p_display_id);
	return screen ? to_display(screen->frame) : Rect();
}

Size display_screen_size_mm(uint32_t p_display_id) {
	const ScreenInfo *screen = screen_of_display(p_display_id);
	return screen ? screen->physical_size_mm : Size();
}

double display_refresh_rate(uint32_t p_display_id) {
	const ScreenInfo *screen = screen_of_display(p_display_id);
	return screen ? screen->refresh_rate : -1.0;
}

void register_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data) {
	if (p_callback) {
		callbacks().emplace_back(p_callback, p_user_data);
	}
}

void remove_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data) {
	std::vector<std::pair<ReconfigurationCallback, void *>> &list = callbacks();
	for (size_t i = 0; i < list.size(); i++) {
		if (list[i].first == p_callback && list[i].second == p_user_data) {
			list.erase(list.begin() + i);
			return;
		}
	}
}

int count_reconfiguration_callbacks() {
	return (int)callbacks().size();
}

std::vector<int> on_screen_window_list() {
	std::vector<int> numbers;
	for (const std::shared_ptr<Window> &window : Window::ordered_windows()) {
		if (window && window->is_visible()) {
			numbers.push_back(window->window_number());
		}
	}
	return numbers;
}

std::shared_ptr<Image> capture(const Rect &p_area, const std::vector<int> &p_windows) {
	if (!(p_area.size.width > 0.0) || !(p_area.size.height > 0.0)) {
		return nullptr;
	}
	double scale = 1.0;
	for (const ScreenInfo &screen : screens_list()) {
		if (intersects(to_display(screen.frame), p_area)) {
			scale = std::max(scale, screen.backing_scale);
		}
	}
	const double width_px = std::ceil(p_area.size.width * scale);
	const double height_px = std::ceil(p_area.size.height * scale);
	// Far beyond any display: refused as the system refuses an image it cannot make.
	constexpr double MAX_SIDE = 32768.0;
	if (width_px > MAX_SIDE || height_px > MAX_SIDE) {
		return nullptr;
	}
	const int width = (int)width_px;
	const int height = (int)height_px;
	std::shared_ptr<BitmapRep> rep = BitmapRep::create(width, height, 8, 4, true, width * 4);
	if (!rep) {
		return nullptr;
	}
	for (size_t i = 3; i < rep->data.size(); i += 4) {
		rep->data[i] = 255;
	}

	// The list runs front to back: draw from its end.
	for (auto it = p_windows.rbegin(); it != p_windows.rend(); ++it) {
		std::shared_ptr<Window> window = Window::with_number(*it);
		if (!window) {
			continue;
		}
		std::shared_ptr<View> view = window->get_content_view();
		std::shared_ptr<Layer> layer = view ? view->get_layer() : nullptr;
		if (!layer || layer->pixel_width <= 0 || layer->pixel_height <= 0 || layer->pixels.size() < (size_t)layer->pixel_width * layer->pixel_height * 4) {
			continue;
		}
		const Rect content = to_display(window->convert_rect_to_screen(view->frame()));
		if (!(content.size.width > 0.0) || !(content.size.height > 0.0)) {
			continue;
		}
		for (int y = 0; y < height; y++) {
			const double point_y = p_area.origin.y + (y + 0.5) / scale;
			if (point_y < content.min_y() || point_y >= content.max_y()) {
				continue;
			}
			const int layer_y = std::min(layer->pixel_height - 1, (int)((point_y - content.min_y()) * layer->pixel_height / content.size.height));
			for (int x = 0; x < width; x++) {
				const double point_x = p_area.origin.x + (x + 0.5) / scale;
				if (point_x < content.min_x() || point_x >= content.max_x()) {
					continue;
				}
				const int layer_x = std::min(layer->pixel_width - 1, (int)((point_x - content.min_x()) * layer->pixel_width / content.size.width));
				const uint8_t *src = &layer->pixels[((size_t)layer_y * layer->pixel_width + layer_x) * 4];
				uint8_t *dst = &rep->data[((size_t)y * width + x) * 4];
				// Source over, straight alpha.
				const unsigned a = src[3];
				const unsigned da = dst[3];
				const unsigned out_a = a + da * (255 - a) / 255;
				for (int c = 0; c < 3; c++) {
					const unsigned premul = src[c] * a + dst[c] * da * (255 - a) / 255;
					dst[c] = out_a ? (uint8_t)((premul + out_a / 2) / out_a) : 0;
				}
				dst[3] = (uint8_t)out_a;
			}
		}
	}

	std::shared_ptr<Image> image = Image::create(Size{ (double)width, (double)height });
	image->add_representation(rep);
	return image;
}

void _set_screens(const std::vector<ScreenInfo> &p_screens) {
	screens_list() = p_screens;
	// A copy: a callback may register or remove callbacks.
	const std::vector<std::pair<ReconfigurationCallback, void *>> list = callbacks();
	std::vector<uint32_t> displays;
	for (const ScreenInfo &screen : p_screens) {
		displays.push_back(screen.display_id);
	}
	if (displays.empty()) {
		displays.push_back(0);
	}
	for (uint32_t display_id : displays) {
		for (const std::pair<ReconfigurationCallback, void *> &entry : list) {
			entry.first(display_id, 0, entry.second);
		}
	}
}

void _set_main_index(int p_index) {
	main_override() = p_index;
}

void _reset() {
	screens_list() = { default_screen() };
	main_override().reset();
	callbacks().clear();
}

} // namespace host::screens
