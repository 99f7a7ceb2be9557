#include "platform/host/testing/camera_control.h"

#include "platform/host/camera_state.h"
#include "platform/host/notifier.h"
#include "platform/host/run_loop.h"

#include <algorithm>

namespace host::testing::camera {

using host::camera::CameraState;
using host::camera::camera_state;
using host::camera::run_completions_elsewhere;

CaptureDeviceRef add_device(const std::string &p_unique_id, const std::string &p_localized_name, int p_position, const std::string &p_device_type) {
	CaptureDeviceRef device = std::make_shared<CaptureDevice>(p_unique_id, p_localized_name, p_position, p_device_type);
	{
		CameraState &state = camera_state();
		std::lock_guard<std::mutex> lock(state.mutex);
		state.devices.push_back(device);
	}
	Notifier::default_centre().post(CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION);
	return device;
}

bool remove_device(const std::string &p_unique_id) {
	{
		CameraState &state = camera_state();
		std::lock_guard<std::mutex> lock(state.mutex);
		auto found = std::find_if(state.devices.begin(), state.devices.end(), [&](const CaptureDeviceRef &p_device) { return p_device->get_unique_id() == p_unique_id; });
		if (found == state.devices.end()) {
			return false;
		}
		state.devices.erase(found);
	}
	Notifier::default_centre().post(CAPTURE_DEVICE_WAS_DISCONNECTED_NOTIFICATION);
	return true;
}

void set_authorization_status(AuthorizationStatus p_status) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	state.status = p_status;
}

int pending_access_requests() {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	return int(state.pending.size());
}

void answer_access_requests(bool p_granted) {
	CameraState &state = camera_state();
	std::vector<std::function<void(bool)>> completions;
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		state.status = p_granted ? AUTHORIZATION_STATUS_AUTHORIZED : AUTHORIZATION_STATUS_DENIED;
		completions.swap(state.pending);
	}
	run_completions_elsewhere(std::move(completions), p_granted);
}

void fail_device_input(bool p_fail) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	state.fail_input = p_fail;
}

void fail_video_output(bool p_fail) {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	state.fail_output = p_fail;
}

std::vector<std::string> last_discovery_types() {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	return state.last_types;
}

std::vector<std::shared_ptr<CaptureSession>> sessions() {
	CameraState &state = camera_state();
	std::lock_guard<std::mutex> lock(state.mutex);
	std::vector<std::shared_ptr<CaptureSession>> alive;
	for (const std::weak_ptr<CaptureSession> &session : state.started) {
		if (std::shared_ptr<CaptureSession> strong = session.lock()) {
			if (std::find(alive.begin(), alive.end(), strong) == alive.end()) {
				alive.push_back(strong);
			}
		}
	}
	return alive;
}

int deliver_sample(const std::string &p_unique_id, const SampleBuffer &p_sample) {
	int queued = 0;
	for (const std::shared_ptr<CaptureSession> &session : sessions()) {
		if (!session->is_running()) {
			continue;
		}
		for (const std::shared_ptr<CaptureDeviceInput> &input : session->get_inputs()) {
			if (input->get_device()->get_unique_id() != p_unique_id) {
				continue;
			}
			for (const std::shared_ptr<CaptureVideoDataOutput> &output : session->get_outputs()) {
				RunLoop *queue = output->get_sample_buffer_queue();
				std::shared_ptr<SampleBufferDelegate> delegate = output->get_sample_buffer_delegate();
				if (!queue || !delegate) {
					continue;
				}
				// The delegate is looked up again when the block runs: a
				// session released in between receives nothing.
				std::weak_ptr<SampleBufferDelegate> weak_delegate = delegate;
				queue->perform([weak_delegate, output, input, p_sample]() {
					if (std::shared_ptr<SampleBufferDelegate> target = weak_delegate.lock()) {
						target->capture_output(output.get(), p_sample, CaptureConnection{ input, output.get() });
					}
				});
				queued++;
			}
		}
	}
	return queued;
}

SampleBuffer make_nv12_sample(size_t p_width, size_t p_height, size_t p_y_bytes_per_row, size_t p_cbcr_bytes_per_row) {
	const size_t chroma_width = p_width / 2;
	const size_t chroma_height = p_height / 2;
	PixelBufferPlane luma;
	luma.width = p_width;
	luma.height = p_height;
	luma.bytes_per_row = std::max(p_y_bytes_per_row, p_width);
	luma.bytes.assign(luma.bytes_per_row * p_height, 0xEE);
	for (size_t y = 0; y < p_height; y++) {
		for (size_t x = 0; x < p_width; x++) {
			luma.bytes[y * luma.bytes_per_row + x] = uint8_t((x + 16 * y) & 0xFF);
		}
	}
	PixelBufferPlane chroma;
	chroma.width = chroma_width;
	chroma.height = chroma_height;
	chroma.bytes_per_row = std::max(p_cbcr_bytes_per_row, chroma_width * 2);
	chroma.bytes.assign(chroma.bytes_per_row * chroma_height, 0xEE);
	for (size_t y = 0; y < chroma_height; y++) {
		for (size_t x = 0; x < chroma_width; x++) {
			chroma.bytes[y * chroma.bytes_per_row + 2 * x] = uint8_t((128 + x) & 0xFF);
			chroma.bytes[y * chroma.bytes_per_row + 2 * x + 1] = uint8_t((64 + y) & 0xFF);
		}
	}
	std::vector<PixelBufferPlane> planes;
	planes.push_back(std::move(luma));
	planes.push_back(std::move(chroma));
	SampleBuffer sample;
	sample.image_buffer = std::make_shared<PixelBuffer>(std::move(planes));
	return sample;
}

} // namespace host::testing::camera
