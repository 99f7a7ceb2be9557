#include "platform/host/camera.h"

#include "platform/host/camera_state.h"


#include <algorithm>
#include <mutex>

namespace host {

const char *const MEDIA_TYPE_VIDEO = "vide";
const char *const CAPTURE_DEVICE_TYPE_EXTERNAL = "external";
const char *const CAPTURE_DEVICE_TYPE_EXTERNAL_UNKNOWN = "external-unknown";
const char *const CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA = "built-in-wide-angle";
const char *const CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA = "continuity";
const char *const CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION = "capture-device-was-connected";
const char *const CAPTURE_DEVICE_WAS_DISCONNECTED_NOTIFICATION = "capture-device-was-disconnected";
const char *const PIXEL_BUFFER_PIXEL_FORMAT_TYPE_KEY = "pixel-format-type";

namespace camera {

CameraState &camera_state() {
	static CameraState state;
	return state;
}

void run_completions_elsewhere(std::vector<std::function<void(bool)>> p_completions, bool p_granted) {
	if (p_completions.empty()) {
		return;
	}
	std::thread worker([completions = std::move(p_completions), p_granted]() {
		for (const std::function<void(bool)> &completion : completions) {
			completion(p_granted);
		}
	});
	worker.join();
}

} // namespace camera

using camera::CameraState;
using camera::camera_state;
using camera::run_completions_elsewhere;

CaptureDevice::CaptureDevice(const std::string &p_unique_id, const std::string &p_localized_name, int p_position, const std::string &p_device_type) :
		unique_id(p_unique_id), localized_name(p_localized_name), position(p_position), device_type(p_device_type) {}

AuthorizationStatus CaptureDevice::authorization_status_for_media_type(const std::string &p_media_type) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	return p_media_type == MEDIA_TYPE_VIDEO ? state.status : AUTHORIZATION_STATUS_AUTHORIZED;
}

void CaptureDevice::request_access_for_media_type(const std::string &p_media_type, std::function<void(bool)> p_completion) {
	CameraState &state = camera_state();
	AuthorizationStatus status;
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		status = p_media_type == MEDIA_TYPE_VIDEO ? state.status : AUTHORIZATION_STATUS_AUTHORIZED;
		if (status == AUTHORIZATION_STATUS_NOT_DETERMINED) {
			state.pending.push_back(std::move(p_completion));
			return;
		}
	}
	run_completions_elsewhere({ std::move(p_completion) }, status == AUTHORIZATION_STATUS_AUTHORIZED);
}

std::vector<CaptureDeviceRef> discover_capture_devices(const std::vector<std::string> &p_device_types, const std::string &p_media_type, int p_position) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	state.last_types = p_device_types;
	std::vector<CaptureDeviceRef> found;
	if (p_media_type != MEDIA_TYPE_VIDEO) {
		return found;
	}
	for (const CaptureDeviceRef &device : state.devices) {
		const bool type_matches = std::find(p_device_types.begin(), p_device_types.end(), device->get_device_type()) != p_device_types.end();
		const bool position_matches = p_position == CAPTURE_DEVICE_POSITION_UNSPECIFIED || p_position == device->get_position();
		if (type_matches && position_matches) {
			found.push_back(device);
		}
	}
	return found;
}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::create(const CaptureDeviceRef &p_device) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	if (!p_device || state.fail_input || std::find(state.devices.begin(), state.devices.end(), p_device) == state.devices.end()) {
		return nullptr;
	}
	return std::make_shared<CaptureDeviceInput>(p_device);
}

void PixelBuffer::lock_base_address(uint32_t p_flags) {
	lock_count++;
}

void PixelBuffer::unlock_base_address(uint32_t p_flags) {
	lock_count--;
}

const uint8_t *PixelBuffer::get_base_address_of_plane(size_t p_plane) const {
	if (p_plane >= planes.size() || !planes[p_plane].has_base_address || planes[p_plane].bytes.empty()) {
		return nullptr;
	}
	return planes[p_plane].bytes.data();
}

size_t PixelBuffer::get_width_of_plane(size_t p_plane) const {
	return p_plane < planes.size() ? planes[p_plane].width : 0;
}

size_t PixelBuffer::get_height_of_plane(size_t p_plane) const {
	return p_plane < planes.size() ? planes[p_plane].height : 0;
}

size_t PixelBuffer::get_bytes_per_row_of_plane(size_t p_plane) const {
	return p_plane < planes.size() ? planes[p_plane].bytes_per_row : 0;
}

std::shared_ptr<CaptureVideoDataOutput> CaptureVideoDataOutput::create() {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	if (state.fail_output) {
		return nullptr;
	}
	return std::make_shared<CaptureVideoDataOutput>();
}

void CaptureVideoDataOutput::set_sample_buffer_delegate(std::weak_ptr<SampleBufferDelegate> p_delegate, RunLoop *p_queue) {
	delegate = std::move(p_delegate);
	queue = p_queue;
}

void CaptureSession::begin_configuration() {
	configuration_depth++;
}

void CaptureSession::commit_configuration() {
	configuration_depth--;
	commit_count++;
}

void CaptureSession::add_input(const std::shared_ptr<CaptureDeviceInput> &p_input) {
	if (p_input) {
		inputs.push_back(p_input);
	}
}

void CaptureSession::remove_input(const std::shared_ptr<CaptureDeviceInput> &p_input) {
	inputs.erase(std::remove(inputs.begin(), inputs.end(), p_input), inputs.end());
}

void CaptureSession::add_output(const std::shared_ptr<CaptureVideoDataOutput> &p_output) {
	if (p_output) {
		outputs.push_back(p_output);
	}
}

void CaptureSession::remove_output(const std::shared_ptr<CaptureVideoDataOutput> &p_output) {
	outputs.erase(std::remove(outputs.begin(), outputs.end(), p_output), outputs.end());
}

void CaptureSession::start_running() {
	running = true;
	started_on = std::this_thread::get_id();
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	state.started.push_back(weak_from_this());
}

void CaptureSession::stop_running() {
	running = false;
}

namespace camera {

void _reset() {
	CameraState &state = camera_state();
	std::vector<std::function<void(bool)>> dropped;
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		state.devices.clear();
		state.status = AUTHORIZATION_STATUS_NOT_DETERMINED;
		dropped.swap(state.pending);
		state.fail_input = false;
		state.fail_output = false;
		state.last_types.clear();
		state.started.clear();
	}
	// The completions may hold objects whose release takes other locks.
	dropped.clear();
}

} // namespace camera

} // namespace host
