#include "platform/macos/display_server_macos.h"

#include "core/io/image.h"
#include "core/os/os.h"
#include "platform/host/image.h"
#include "platform/host/screen.h"
#include "platform/macos/orvex_window.h"

#include <algorithm>
#include <cmath>
#include <set>

// Replaces the special screen values of `p_screen` and refuses an index
// outside the screen list with the query's neutral value.
#define SCREENS_RESOLVE_OR_RETURN(m_retval)     \
	p_screen = _resolve_screen(p_screen);       \
	const int screen_count = get_screen_count(); \
	ERR_FAIL_INDEX_V(p_screen, screen_count, m_retval)

namespace {

// The scale that positions and sizes are computed with: the largest screen
// scale, truncated (never below 1, so that it divides safely).
int screens_int_scale(const DisplayServerMacOS *p_ds) {
	return MAX(1, (int)p_ds->screen_get_max_scale());
}

// A captured image in the bytes of a premultiplied RGBA bitmap context.
bool screens_capture_pixels(const host::Rect &p_area, const HashMap<DisplayServer::WindowID, DisplayServerMacOS::WindowData> &p_windows, int &r_width, int &r_height, Vector<uint8_t> &r_pixels) {
	std::set<int> excluded;
	for (const KeyValue<DisplayServer::WindowID, DisplayServerMacOS::WindowData> &E : p_windows) {
		if (E.value.exclude_from_capture && E.value.window_object) {
			excluded.insert(E.value.window_object->window_number());
		}
	}
	std::vector<int> list = host::screens::on_screen_window_list();
	for (int i = (int)list.size() - 1; i >= 0; i--) {
		if (excluded.count(list[i])) {
			list.erase(list.begin() + i);
		}
	}

	std::shared_ptr<host::Image> image = host::screens::capture(p_area, list);
	if (!image || image->representations.empty() || !image->representations[0]) {
		return false;
	}
	const host::BitmapRep &rep = *image->representations[0];
	if (rep.samples_per_pixel != 4 || rep.bits_per_sample != 8 || rep.width <= 0 || rep.height <= 0) {
		return false;
	}
	r_width = rep.width;
	r_height = rep.height;
	r_pixels.resize((int64_t)r_width * r_height * 4);
	uint8_t *dst = r_pixels.ptrw();
	for (int y = 0; y < r_height; y++) {
		const uint8_t *row = rep.data.data() + (size_t)rep.bytes_per_row * y;
		for (int x = 0; x < r_width; x++) {
			const uint8_t *src = row + x * 4;
			const unsigned a = src[3];
			dst[0] = (uint8_t)(src[0] * a / 255);
			dst[1] = (uint8_t)(src[1] * a / 255);
			dst[2] = (uint8_t)(src[2] * a / 255);
			dst[3] = (uint8_t)a;
			dst += 4;
		}
	}
	return true;
}

// A capture of the area of the screens in points, brought to the size in
// pixels; null when nothing was captured.
Ref<Image> screens_capture_image(const host::Rect &p_area, const HashMap<DisplayServer::WindowID, DisplayServerMacOS::WindowData> &p_windows, const Size2i &p_size) {
	int width = 0;
	int height = 0;
	Vector<uint8_t> pixels;
	if (!screens_capture_pixels(p_area, p_windows, width, height, pixels)) {
		return Ref<Image>();
	}
	Ref<Image> image = Image::create_from_data(width, height, false, Image::FORMAT_RGBA8, pixels);
	image->resize(p_size.width, p_size.height, Image::INTERPOLATE_NEAREST);
	return image;
}

} // namespace

/* conversions */

Point2i DisplayServerMacOS::get_native_screen_position(int p_screen) const {
	const host::ScreenInfo *screen = host::screens::at(p_screen);
	if (p_screen < host::screens::count() && screen) {
		const host::Rect frame = screen->frame;
		const int s = screens_int_scale(this);
		return Point2i((int)frame.origin.x * s, (int)(frame.origin.y + frame.size.height) * s);
	}
	return Point2i();
}

void DisplayServerMacOS::on_displays_reconfigured(uint32_t p_display_id, uint32_t p_flags, void *p_user_data) {
	DisplayServerMacOS *ds = static_cast<DisplayServerMacOS *>(p_user_data);
	if (!ds) {
		ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	}
	if (ds) {
		ds->screens_origin_dirty = true;
	}
}

int DisplayServerMacOS::_resolve_screen(int p_screen) const {
	switch (p_screen) {
		case SCREEN_WITH_MOUSE_FOCUS:
			return get_screen_from_rect(Rect2(Vector2(mouse_get_position()), Vector2(1, 1)));
		case SCREEN_WITH_KEYBOARD_FOCUS:
			return get_keyboard_focus_screen();
		case SCREEN_PRIMARY:
			return get_primary_screen();
		case SCREEN_OF_MAIN_WINDOW:
			return window_get_current_screen(MAIN_WINDOW_ID);
		default:
			return p_screen;
	}
}

Point2i DisplayServerMacOS::get_screens_origin() const {
	if (screens_origin_dirty) {
		// The cache is the only state a query changes; the server object is
		// never itself const.
		DisplayServerMacOS *self = const_cast<DisplayServerMacOS *>(this);
		Point2i origin;
		const int count = host::screens::count();
		for (int i = 0; i < count; i++) {
			const Point2i position = get_native_screen_position(i);
			origin.x = MIN(origin.x, position.x);
			origin.y = MAX(origin.y, position.y);
		}
		self->screens_origin = origin;
		self->screens_origin_dirty = false;
	}
	return screens_origin;
}

std::shared_ptr<host::Image> DisplayServerMacOS::_convert_to_nsimg(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), nullptr);
	p_image->convert(Image::FORMAT_RGBA8);
	const int width = p_image->get_width();
	const int height = p_image->get_height();

	std::shared_ptr<host::BitmapRep> imgrep = host::BitmapRep::create(width, height, 8, 4, true, width * 4);
	ERR_FAIL_NULL_V(imgrep, nullptr);

	const Vector<uint8_t> data = p_image->get_data();
	const uint8_t *src = data.ptr();
	uint8_t *dst = imgrep->data.data();
	const int64_t pixels = (int64_t)width * height;
	for (int64_t i = 0; i < pixels; i++) {
		const unsigned a = src[i * 4 + 3];
		dst[i * 4 + 0] = (uint8_t)(src[i * 4 + 0] * a / 255);
		dst[i * 4 + 1] = (uint8_t)(src[i * 4 + 1] * a / 255);
		dst[i * 4 + 2] = (uint8_t)(src[i * 4 + 2] * a / 255);
		dst[i * 4 + 3] = (uint8_t)a;
	}

	std::shared_ptr<host::Image> nsimg = host::Image::create(host::Size{ (double)width, (double)height });
	ERR_FAIL_NULL_V(nsimg, nullptr);
	nsimg->add_representation(imgrep);
	return nsimg;
}

/* queries */

int DisplayServerMacOS::get_screen_count() const {
	MutexLock lock(display_server_lock);
	return host::screens::count();
}

int DisplayServerMacOS::get_primary_screen() const {
	return 0;
}

int DisplayServerMacOS::get_keyboard_focus_screen() const {
	const int index = host::screens::main_index();
	if (index < 0 || index >= host::screens::count()) {
		return get_primary_screen();
	}
	return index;
}

Point2i DisplayServerMacOS::screen_get_position(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(Point2i());
	const Point2i position = get_native_screen_position(p_screen);
	const Point2i origin = get_screens_origin();
	return Point2i(position.x - origin.x, origin.y - position.y);
}

Size2i DisplayServerMacOS::screen_get_size(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(Size2i());
	const host::Rect frame = host::screens::at(p_screen)->frame;
	const int s = screens_int_scale(this);
	return Size2i((int)frame.size.width * s, (int)frame.size.height * s);
}

Rect2i DisplayServerMacOS::screen_get_usable_rect(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(Rect2i());
	const host::Rect visible = host::screens::at(p_screen)->visible_frame;
	const int s = screens_int_scale(this);
	const Point2i origin = get_screens_origin();
	const Point2i position((int)visible.origin.x * s - origin.x, origin.y - (int)(visible.origin.y + visible.size.height) * s);
	const Size2i size(s * (int)visible.size.width, s * (int)visible.size.height);
	return Rect2i(position, size);
}

int DisplayServerMacOS::screen_get_dpi(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(72);
	const host::ScreenInfo *screen = host::screens::at(p_screen);
	const host::Size device = host::screens::device_size(p_screen);
	const host::Size mm = host::screens::display_screen_size_mm(screen->display_id);
	const double inch = (double)25.4f;
	const double w = mm.width / inch;
	const double h = mm.height / inch;
	const float q = (float)(w * w + h * h);
	if (q <= 0) {
		return 72;
	}
	return (int)std::ceil(std::sqrt(device.width * device.width + device.height * device.height) / std::sqrt((double)q) * screen->backing_scale);
}

float DisplayServerMacOS::screen_get_scale(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(1.0f);
	if (OS::get_singleton() && OS::get_singleton()->is_hidpi_allowed()) {
		return (float)MAX(host::screens::at(p_screen)->backing_scale, 1.0);
	}
	return 1.0f;
}

float DisplayServerMacOS::screen_get_max_scale() const {
	MutexLock lock(display_server_lock);
	return max_screen_scale;
}

float DisplayServerMacOS::screen_get_refresh_rate(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(REFRESH_RATE_FALLBACK);
	const double rate = host::screens::display_refresh_rate(host::screens::at(p_screen)->display_id);
	if (rate < 0) {
		return REFRESH_RATE_FALLBACK;
	}
	return (float)rate;
}

/* capture */

Color DisplayServerMacOS::screen_get_pixel(const Point2i &p_position) const {
	const Point2i p0 = screen_get_position(0);
	const int s = screens_int_scale(this);
	// The captured point lies one pixel up and left of the asked position.
	const host::Rect area((p_position.x - p0.x - 1) / s, (p_position.y - p0.y - 1) / s, 1, 1);
	int width = 0;
	int height = 0;
	Vector<uint8_t> pixels;
	if (!screens_capture_pixels(area, windows, width, height, pixels)) {
		return Color(0, 0, 0, 1);
	}
	const uint8_t *px = pixels.ptr();
	return Color(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f);
}

Ref<Image> DisplayServerMacOS::screen_get_image(int p_screen) const {
	MutexLock lock(display_server_lock);
	SCREENS_RESOLVE_OR_RETURN(Ref<Image>());
	const Point2i p0 = screen_get_position(0);
	const int s = screens_int_scale(this);
	const Point2i position = screen_get_position(p_screen);
	const Size2i size = screen_get_size(p_screen);
	const host::Rect area((position.x - p0.x) / s, (position.y - p0.y) / s, size.width / s, size.height / s);
	return screens_capture_image(area, windows, size);
}

Ref<Image> DisplayServerMacOS::screen_get_image_rect(const Rect2i &p_rect) const {
	MutexLock lock(display_server_lock);
	const Point2i p0 = screen_get_position(0);
	const int s = screens_int_scale(this);
	const host::Rect area((p_rect.position.x - p0.x) / s, (p_rect.position.y - p0.y) / s, p_rect.size.width / s, p_rect.size.height / s);
	return screens_capture_image(area, windows, p_rect.size);
}
