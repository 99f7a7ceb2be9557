#pragma once

// Stand-in for the system's video capture: the video devices of the machine
// (added and removed by the test side, with connect and disconnect
// notifications on the default notification centre), the camera permission
// with its asynchronous request, device discovery by type, capture sessions
// with their inputs and video data outputs, and pixel buffers of two planes
// that reach an output's sample-buffer delegate on the queue it names.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace host {

class RunLoop;

// Media types and device types, as the discovery call takes them.
extern const char *const MEDIA_TYPE_VIDEO;
extern const char *const CAPTURE_DEVICE_TYPE_EXTERNAL;
extern const char *const CAPTURE_DEVICE_TYPE_EXTERNAL_UNKNOWN;
extern const char *const CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA;
extern const char *const CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA;

// Posted on `Notifier::default_centre()`.
extern const char *const CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION;
extern const char *const CAPTURE_DEVICE_WAS_DISCONNECTED_NOTIFICATION;

// The key of the pixel format in an output's video settings, and the
// full-range bi-planar 4:2:0 format ('420f').
extern const char *const PIXEL_BUFFER_PIXEL_FORMAT_TYPE_KEY;
constexpr uint32_t PIXEL_FORMAT_420_YPCBCR8_BIPLANAR_FULL_RANGE = 0x34323066;
constexpr uint32_t PIXEL_BUFFER_LOCK_READ_ONLY = 1;

enum CaptureDevicePosition {
	CAPTURE_DEVICE_POSITION_UNSPECIFIED = 0,
	CAPTURE_DEVICE_POSITION_BACK = 1,
	CAPTURE_DEVICE_POSITION_FRONT = 2,
};

enum AuthorizationStatus {
	AUTHORIZATION_STATUS_NOT_DETERMINED = 0,
	AUTHORIZATION_STATUS_RESTRICTED = 1,
	AUTHORIZATION_STATUS_DENIED = 2,
	AUTHORIZATION_STATUS_AUTHORIZED = 3,
};

class CaptureDevice {
	std::string unique_id;
	std::string localized_name;
	int position = CAPTURE_DEVICE_POSITION_UNSPECIFIED;
	std::string device_type;

public:
	const std::string &get_unique_id() const { return unique_id; }
	const std::string &get_localized_name() const { return localized_name; }
	int get_position() const { return position; }
	const std::string &get_device_type() const { return device_type; }

	static AuthorizationStatus authorization_status_for_media_type(const std::string &p_media_type);
	// Asks the user; the completion runs on a thread of the system once the
	// user has answered (at once when the answer is already known).
	static void request_access_for_media_type(const std::string &p_media_type, std::function<void(bool)> p_completion);

	CaptureDevice(const std::string &p_unique_id, const std::string &p_localized_name, int p_position, const std::string &p_device_type);
};

typedef std::shared_ptr<CaptureDevice> CaptureDeviceRef;

// The connected devices of the given types, media type and position
// (unspecified: any), in the order they were connected.
std::vector<CaptureDeviceRef> discover_capture_devices(const std::vector<std::string> &p_device_types, const std::string &p_media_type, int p_position);

class CaptureDeviceInput {
	CaptureDeviceRef device;

public:
	const CaptureDeviceRef &get_device() const { return device; }
	// Null when the device is no longer connected (or the test side refuses it).
	static std::shared_ptr<CaptureDeviceInput> create(const CaptureDeviceRef &p_device);
	explicit CaptureDeviceInput(const CaptureDeviceRef &p_device) :
			device(p_device) {}
};

struct PixelBufferPlane {
	size_t width = 0;
	size_t height = 0;
	size_t bytes_per_row = 0;
	std::vector<uint8_t> bytes;
	// False: the plane answers no base address.
	bool has_base_address = true;
};

class PixelBuffer {
	std::vector<PixelBufferPlane> planes;
	std::atomic<int> lock_count{ 0 };

public:
	void lock_base_address(uint32_t p_flags);
	void unlock_base_address(uint32_t p_flags);
	size_t get_plane_count() const { return planes.size(); }
	// Null for a plane that does not exist or has no base address.
	const uint8_t *get_base_address_of_plane(size_t p_plane) const;
	size_t get_width_of_plane(size_t p_plane) const;
	size_t get_height_of_plane(size_t p_plane) const;
	size_t get_bytes_per_row_of_plane(size_t p_plane) const;
	// Locks not yet undone.
	int get_lock_count() const { return lock_count.load(); }

	explicit PixelBuffer(std::vector<PixelBufferPlane> p_planes) :
			planes(std::move(p_planes)) {}
};

struct SampleBuffer {
	// Null: a sample that carries no image.
	std::shared_ptr<PixelBuffer> image_buffer;
};

class CaptureVideoDataOutput;

// The link between one input and one output of a session.
struct CaptureConnection {
	std::shared_ptr<CaptureDeviceInput> input;
	CaptureVideoDataOutput *output = nullptr;
};

class SampleBufferDelegate {
public:
	virtual void capture_output(CaptureVideoDataOutput *p_output, const SampleBuffer &p_sample_buffer, const CaptureConnection &p_connection) = 0;
	virtual ~SampleBufferDelegate() {}
};

class CaptureVideoDataOutput {
	std::vector<std::pair<std::string, uint32_t>> video_settings;
	bool always_discards_late_video_frames = false;
	std::weak_ptr<SampleBufferDelegate> delegate;
	RunLoop *queue = nullptr;

public:
	// Null when the test side refuses it.
	static std::shared_ptr<CaptureVideoDataOutput> create();

	void set_video_settings(const std::vector<std::pair<std::string, uint32_t>> &p_settings) { video_settings = p_settings; }
	const std::vector<std::pair<std::string, uint32_t>> &get_video_settings() const { return video_settings; }
	void set_always_discards_late_video_frames(bool p_enable) { always_discards_late_video_frames = p_enable; }
	bool get_always_discards_late_video_frames() const { return always_discards_late_video_frames; }
	// The delegate is not owned; frames are queued on p_queue.
	void set_sample_buffer_delegate(std::weak_ptr<SampleBufferDelegate> p_delegate, RunLoop *p_queue);
	std::shared_ptr<SampleBufferDelegate> get_sample_buffer_delegate() const { return delegate.lock(); }
	RunLoop *get_sample_buffer_queue() const { return queue; }
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
	std::vector<std::shared_ptr<CaptureDeviceInput>> inputs;
	std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
	int configuration_depth = 0;
	int commit_count = 0;
	bool running = false;
	std::thread::id started_on;

public:
	void begin_configuration();
	void commit_configuration();
	void add_input(const std::shared_ptr<CaptureDeviceInput> &p_input);
	void remove_input(const std::shared_ptr<CaptureDeviceInput> &p_input);
	void add_output(const std::shared_ptr<CaptureVideoDataOutput> &p_output);
	void remove_output(const std::shared_ptr<CaptureVideoDataOutput> &p_output);
	// Both are kept in the machine's session list while running.
	void start_running();
	void stop_running();

	bool is_running() const { return running; }
	const std::vector<std::shared_ptr<CaptureDeviceInput>> &get_inputs() const { return inputs; }
	const std::vector<std::shared_ptr<CaptureVideoDataOutput>> &get_outputs() const { return outputs; }
	// Test side: unbalanced configuration brackets, commits so far, and the
	// thread that started the session.
	int get_configuration_depth() const { return configuration_depth; }
	int get_commit_count() const { return commit_count; }
	std::thread::id get_started_on() const { return started_on; }

	virtual ~CaptureSession() {}
};

namespace camera {
// Test side: no devices, no sessions, the permission not yet asked and no
// pending request or forced failure.
void _reset();
} // namespace camera

} // namespace host
