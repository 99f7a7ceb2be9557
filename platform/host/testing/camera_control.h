#pragma once

// Test side of the video capture stand-in: devices that come and go, the
// user's answer to the camera permission request, forced failures, the
// sessions that ran, and frames sent from a device to the sessions that
// capture from it.

#include "platform/host/camera.h"

#include <string>
#include <vector>

namespace host::testing::camera {

// Connects a device and posts the connected notification.
CaptureDeviceRef add_device(const std::string &p_unique_id, const std::string &p_localized_name, int p_position, const std::string &p_device_type);
// Disconnects a device and posts the disconnected notification; false when
// no such device is connected.
bool remove_device(const std::string &p_unique_id);

void set_authorization_status(AuthorizationStatus p_status);
// Requests still waiting for the user.
int pending_access_requests();
// The user answers: the status becomes authorised or denied, and every
// waiting completion runs on another thread, which has ended on return.
void answer_access_requests(bool p_granted);

void fail_device_input(bool p_fail);
void fail_video_output(bool p_fail);

// The device types of the newest discovery call.
std::vector<std::string> last_discovery_types();

// The sessions that were started and are still alive, oldest first.
std::vector<std::shared_ptr<CaptureSession>> sessions();

// Queues the sample on the delivery queue of every output of every running
// session that captures from the device; answers how many were queued.
int deliver_sample(const std::string &p_unique_id, const SampleBuffer &p_sample);

// A frame of two planes: a luma plane of p_width x p_height bytes and an
// interleaved chroma plane of half the width and height, two bytes per
// pixel. Rows are p_bytes_per_row long (at least the row's bytes; 0: packed),
// with the padding filled with 0xEE. The luma byte at (x, y) is
// (x + 16 * y) & 0xFF, the chroma pair is (128 + x, 64 + y).
SampleBuffer make_nv12_sample(size_t p_width, size_t p_height, size_t p_y_bytes_per_row = 0, size_t p_cbcr_bytes_per_row = 0);

} // namespace host::testing::camera
