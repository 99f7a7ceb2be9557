#pragma once

// Stand-in for screens and displays. Screens are a configured list; the
// first is the primary screen, whose bottom-left corner is the origin of
// screen points (y up). Display coordinates (the pointer's warp and location
// space) have their origin at the top-left of the main display, y down.
// The default is one 1920x1080-point screen at scale 1 with a 25-point menu
// bar, display id 1, 60 Hz and 527x296 mm.

#include "platform/host/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class Image;
class Window;

struct ScreenInfo {
	Rect frame;
	Rect visible_frame;
	double backing_scale = 1.0;
	uint32_t display_id = 1;
	// The size of the screen in millimetres; zero when the display does not
	// report one.
	Size physical_size_mm;
	// Negative when the display mode tells no rate.
	double refresh_rate = 60.0;
};

namespace screens {

int count();
// The screen at the index, or null.
const ScreenInfo *at(int p_index);
// The index of the screen with the key window (else the primary screen).
int main_index();
// The device size of a screen in points (its frame's size).
Size device_size(int p_index);

// Display queries by display id.
uint32_t main_display_id();
// Bounds of a display in display coordinates; zero for an unknown id.
Rect display_bounds(uint32_t p_display_id);
Size display_screen_size_mm(uint32_t p_display_id);
// The refresh rate of the display's current mode; negative when there is no
// mode for the id.
double display_refresh_rate(uint32_t p_display_id);

// Reconfiguration callbacks, told when the screen list changes.
typedef void (*ReconfigurationCallback)(uint32_t p_display_id, uint32_t p_flags, void *p_user_data);
void register_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data);
void remove_reconfiguration_callback(ReconfigurationCallback p_callback, void *p_user_data);
int count_reconfiguration_callbacks();

// The numbers of the on-screen windows, front to back.
std::vector<int> on_screen_window_list();
// An image of the area (display coordinates, in points) at the backing
// scale, composed from the layers of the listed windows (front to back, as
// `on_screen_window_list` gives them); null when the area is empty.
std::shared_ptr<Image> capture(const Rect &p_area, const std::vector<int> &p_windows);

// Test side.
void _set_screens(const std::vector<ScreenInfo> &p_screens);
void _set_main_index(int p_index);
void _reset();

} // namespace screens

} // namespace host
