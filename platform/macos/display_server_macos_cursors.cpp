#include "platform/macos/display_server_macos.h"

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "platform/host/application.h"
#include "platform/host/cursor.h"
#include "platform/host/image.h"

#include <vector>

namespace {

bool cursors_mode_shows_cursor(DisplayServer::MouseMode p_mode) {
	return p_mode == DisplayServer::MOUSE_MODE_VISIBLE || p_mode == DisplayServer::MOUSE_MODE_CONFINED;
}

// The 32-bit bitmap layout the cursor and icon images use.
std::shared_ptr<host::BitmapRep> cursors_make_bitmap(int p_width, int p_height) {
	return host::BitmapRep::create(p_width, p_height, 8, 4, true, p_width * 4);
}

// The application's icon; nothing to set before the application exists.
void cursors_set_application_icon(const std::shared_ptr<host::Image> &p_icon) {
	if (host::Application *app = host::Application::shared()) {
		app->set_application_icon_image(p_icon);
	}
}

} // namespace

void DisplayServerMacOS::cursor_set_shape(CursorShape p_shape) {
	MutexLock lock(display_server_lock);

	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	if (cursor_shape == p_shape) {
		return;
	}
	cursor_shape = p_shape;
	if (cursors_mode_shows_cursor(mouse_mode)) {
		update_cursor_shape();
	}
}

DisplayServer::CursorShape DisplayServerMacOS::cursor_get_shape() const {
	return cursor_shape;
}

void DisplayServerMacOS::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	MutexLock lock(display_server_lock);

	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);

	if (p_cursor.is_null()) {
		custom_cursors[p_shape].reset();
		custom_cursor_sources.erase(p_shape);
		update_cursor_shape();
		return;
	}

	if (custom_cursor_sources.has(p_shape)) {
		const Vector<Variant> &cached = custom_cursor_sources[p_shape];
		if (cached.size() == 2 && cached[0] == Variant(p_cursor.ptr()) && cached[1] == Variant(p_hotspot)) {
			// Made from the same source before: nothing is rebuilt.
			cursor_set_shape(p_shape);
			return;
		}
		custom_cursor_sources.erase(p_shape);
	}

	Ref<Image> image = _get_cursor_image_from_resource(p_cursor, p_hotspot);
	ERR_FAIL_COND(image.is_null());

	const int width = image->get_width();
	const int height = image->get_height();
	std::shared_ptr<host::BitmapRep> imgrep = cursors_make_bitmap(width, height);
	ERR_FAIL_NULL(imgrep);

	uint8_t *pixels = imgrep->data.data();
	const int64_t count = (int64_t)width * height;
	for (int64_t i = 0; i < count; i++) {
		const uint32_t color = image->get_pixel((int)(i % width), (int)(i / width)).to_argb32();
		const uint32_t alpha = (color >> 24) & 0xFF;
		pixels[i * 4 + 0] = (uint8_t)(((color >> 16) & 0xFF) * alpha / 255);
		pixels[i * 4 + 1] = (uint8_t)(((color >> 8) & 0xFF) * alpha / 255);
		pixels[i * 4 + 2] = (uint8_t)((color & 0xFF) * alpha / 255);
		pixels[i * 4 + 3] = (uint8_t)alpha;
	}

	std::shared_ptr<host::Image> nsimg = host::Image::create(host::Size{ (double)width, (double)height });
	nsimg->add_representation(imgrep);
	std::shared_ptr<host::Cursor> cursor = host::Cursor::create(nsimg, host::Point{ p_hotspot.x, p_hotspot.y });
	ERR_FAIL_NULL(cursor);

	custom_cursors[p_shape] = cursor;
	Vector<Variant> source;
	source.push_back(Variant(p_cursor.ptr()));
	source.push_back(p_hotspot);
	custom_cursor_sources.insert(p_shape, source);

	if (p_shape == cursor_shape && cursors_mode_shows_cursor(mouse_mode)) {
		cursor->set();
	}
}

void DisplayServerMacOS::set_native_icon(const String &p_filename) {
	MutexLock lock(display_server_lock);

	Ref<FileAccess> f = FileAccess::open(p_filename, FileAccess::READ);
	ERR_FAIL_COND(f.is_null());
	const uint64_t len = f->get_length();
	ERR_FAIL_COND_MSG(len < 8, "Error reading icon data.");

	std::vector<uint8_t> buffer(len);
	const int64_t read = f->get_buffer(buffer.data(), len);
	// A short read leaves no data to make the icon from.
	std::unique_ptr<std::vector<uint8_t>> icon_data;
	if (read >= 0 && (uint64_t)read == len) {
		icon_data = std::make_unique<std::vector<uint8_t>>(std::move(buffer));
	}
	ERR_FAIL_NULL_MSG(icon_data, "Error reading icon data.");

	std::shared_ptr<host::Image> icon = host::Image::from_data(*icon_data);
	ERR_FAIL_NULL_MSG(icon, "Error loading icon.");
	cursors_set_application_icon(icon);
}

void DisplayServerMacOS::set_icon(const Ref<Image> &p_icon) {
	MutexLock lock(display_server_lock);

	if (p_icon.is_null()) {
		cursors_set_application_icon(nullptr);
		return;
	}
	ERR_FAIL_COND(p_icon->get_width() <= 0 || p_icon->get_height() <= 0);

	Ref<Image> img = p_icon->duplicate();
	std::shared_ptr<host::Image> nsimg = _convert_to_nsimg(img);
	if (!nsimg) {
		return; // The conversion has reported the error.
	}
	cursors_set_application_icon(nsimg);
}
