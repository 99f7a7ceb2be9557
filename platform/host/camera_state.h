#pragma once

// The video capture stand-in's shared state, for its own sources and its
// test side only.

#include "platform/host/camera.h"

#include <functional>
#include <mutex>

namespace host::camera {

// The machine's capture state. The permission completion runs on its own
// thread, so everything here is read and written under the lock.
struct CameraState {
	std::mutex mutex;
	std::vector<CaptureDeviceRef> devices;
	AuthorizationStatus status = AUTHORIZATION_STATUS_NOT_DETERMINED;
	std::vector<std::function<void(bool)>> pending;
	bool fail_input = false;
	bool fail_output = false;
	std::vector<std::string> last_types;
	std::vector<std::weak_ptr<CaptureSession>> started;
};

CameraState &camera_state();

// Runs completions on a thread of their own and waits for it to end.
void run_completions_elsewhere(std::vector<std::function<void(bool)>> p_completions, bool p_granted);

} // namespace host::camera
