#include "modules/camera/camera_macos.h"

#include "core/io/image.h"
#include "core/string/print_string.h"
#include "platform/host/camera.h"
#include "platform/host/notifier.h"
#include "platform/host/process_info.h"
#include "platform/host/run_loop.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The function name the frame handler's reports carry.
#define CAMERA_FRAME_HANDLER_NAME "-[MyCaptureSession captureOutput:didOutputSampleBuffer:fromConnection:]"

// A capture session that feeds one camera feed: it captures from one device
// into a video data output whose frames arrive on the main queue.
class MyCaptureSession : public host::CaptureSession, public host::SampleBufferDelegate {
	Ref<CameraFeed> feed;
	int64_t width[2] = { 0, 0 };
	int64_t height[2] = { 0, 0 };
	Vector<uint8_t> img_data[2];
	std::shared_ptr<host::CaptureDeviceInput> input;
	std::shared_ptr<host::CaptureVideoDataOutput> output;

	// Copies one plane, row by row, into its buffer and answers it as an image.
	Ref<Image> _plane_image(host::PixelBuffer &p_buffer, int p_plane, int p_bytes_per_pixel, Image::Format p_format);

public:
	// A running session for the feed and device, or null.
	static std::shared_ptr<MyCaptureSession> init_for_feed(const Ref<CameraFeed> &p_feed, const std::shared_ptr<host::CaptureDevice> &p_device);
	void cleanup();
	void capture_output(host::CaptureVideoDataOutput *p_output, const host::SampleBuffer &p_sample_buffer, const host::CaptureConnection &p_connection) override;
};

std::shared_ptr<MyCaptureSession> MyCaptureSession::init_for_feed(const Ref<CameraFeed> &p_feed, const std::shared_ptr<host::CaptureDevice> &p_device) {
	std::shared_ptr<MyCaptureSession> session = std::make_shared<MyCaptureSession>();
	session->feed = p_feed;
	session->width[0] = 0;
	session->height[0] = 0;
	session->width[1] = 0;
	session->height[1] = 0;

	session->begin_configuration();

	session->input = host::CaptureDeviceInput::create(p_device);
	if (!session->input) {
		print_line("Couldn't get input device for camera");
		session->commit_configuration();
		return nullptr;
	}
	session->add_input(session->input);

	session->output = host::CaptureVideoDataOutput::create();
	if (!session->output) {
		print_line("Couldn't get output device for camera");
		session->commit_configuration();
		return nullptr;
	}
	session->output->set_video_settings({ { host::PIXEL_BUFFER_PIXEL_FORMAT_TYPE_KEY, host::PIXEL_FORMAT_420_YPCBCR8_BIPLANAR_FULL_RANGE } });
	session->output->set_always_discards_late_video_frames(true);
	session->output->set_sample_buffer_delegate(std::weak_ptr<host::SampleBufferDelegate>(session), host::RunLoop::get_main());

	session->add_output(session->output);
	session->commit_configuration();
	session->start_running();
	return session;
}

void MyCaptureSession::cleanup() {
	stop_running();
	begin_configuration();
	if (input) {
		remove_input(input);
		input.reset();
	}
	if (output) {
		remove_output(output);
		output->set_sample_buffer_delegate(std::weak_ptr<host::SampleBufferDelegate>(), nullptr);
		output.reset();
	}
	commit_configuration();
}

Ref<Image> MyCaptureSession::_plane_image(host::PixelBuffer &p_buffer, int p_plane, int p_bytes_per_pixel, Image::Format p_format) {
	const int64_t w = int64_t(p_buffer.get_width_of_plane(p_plane));
	const int64_t h = int64_t(p_buffer.get_height_of_plane(p_plane));
	if (w != width[p_plane] || h != height[p_plane]) {
		width[p_plane] = w;
		height[p_plane] = h;
		img_data[p_plane].resize(p_bytes_per_pixel * w * h);
	}
	// Rows may be padded: each one starts bytes-per-row after the last.
	const uint8_t *source = p_buffer.get_base_address_of_plane(p_plane);
	const size_t source_stride = p_buffer.get_bytes_per_row_of_plane(p_plane);
	const size_t row_bytes = size_t(p_bytes_per_pixel * w);
	uint8_t *target = img_data[p_plane].ptrw();
	for (int64_t y = 0; y < h; y++) {
		memcpy(target + y * row_bytes, source + y * source_stride, row_bytes);
	}
	Ref<Image> image;
	image.instantiate();
	image->set_data(int(w), int(h), false, p_format, img_data[p_plane]);
	return image;
}

void MyCaptureSession::capture_output(host::CaptureVideoDataOutput *p_output, const host::SampleBuffer &p_sample_buffer, const host::CaptureConnection &p_connection) {
	static std::atomic<bool> plane_count_reported{ false };
	static std::atomic<bool> plane_data_reported{ false };

	host::PixelBuffer *buffer = p_sample_buffer.image_buffer.get();
	if (buffer == nullptr) {
		return;
	}
	buffer->lock_base_address(host::PIXEL_BUFFER_LOCK_READ_ONLY);

	const size_t plane_count = buffer->get_plane_count();
	if (plane_count < 2) {
		if (!plane_count_reported.exchange(true)) {
			_err_print_error_string(CAMERA_FRAME_HANDLER_NAME, __FILE__, __LINE__, "Unexpected plane count in pixel buffer (expected 2, got " + String::num_int64(int64_t(plane_count)) + ")");
		}
		buffer->unlock_base_address(host::PIXEL_BUFFER_LOCK_READ_ONLY);
		return;
	}

	// A row shorter than its pixels would send the copy past the plane's end,
	// so such a plane counts as unreadable.
	const bool rows_fit = buffer->get_bytes_per_row_of_plane(0) >= buffer->get_width_of_plane(0) && buffer->get_bytes_per_row_of_plane(1) >= 2 * buffer->get_width_of_plane(1);
	if (buffer->get_base_address_of_plane(0) == nullptr || buffer->get_base_address_of_plane(1) == nullptr || !rows_fit) {
		if (!plane_data_reported.exchange(true)) {
			_err_print_error(CAMERA_FRAME_HANDLER_NAME, __FILE__, __LINE__, "Couldn't access pixel buffer plane data");
		}
		buffer->unlock_base_address(host::PIXEL_BUFFER_LOCK_READ_ONLY);
		return;
	}

	Ref<Image> y_image = _plane_image(*buffer, 0, 1, Image::FORMAT_R8);
	Ref<Image> cbcr_image = _plane_image(*buffer, 1, 2, Image::FORMAT_RG8);
	feed->set_ycbcr_images(y_image, cbcr_image);

	buffer->unlock_base_address(host::PIXEL_BUFFER_LOCK_READ_ONLY);
}

// Watches device connections and rescans the server's feeds on each.
class MyDeviceNotifications {
	CameraMacOS *camera_server = nullptr;

public:
	explicit MyDeviceNotifications(CameraMacOS *p_server) :
			camera_server(p_server) {
		host::Notifier &centre = host::Notifier::default_centre();
		centre.add_observer(this, host::CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION, [this]() { devices_changed(); });
		centre.add_observer(this, host::CAPTURE_DEVICE_WAS_DISCONNECTED_NOTIFICATION, [this]() { devices_changed(); });
	}

	CameraMacOS *get_server() const { return camera_server; }

	void devices_changed() {
		camera_server->update_feeds();
	}

	~MyDeviceNotifications() {
		host::Notifier &centre = host::Notifier::default_centre();
		centre.remove_observer(this, host::CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION);
		centre.remove_observer(this, host::CAPTURE_DEVICE_WAS_DISCONNECTED_NOTIFICATION);
	}

	MyDeviceNotifications(const MyDeviceNotifications &) = delete;
	MyDeviceNotifications &operator=(const MyDeviceNotifications &) = delete;
};

// Held while feeds are monitored.
static std::unique_ptr<MyDeviceNotifications> device_notifications;

static CameraFeed::FeedPosition _feed_position(int p_device_position) {
	switch (p_device_position) {
		case host::CAPTURE_DEVICE_POSITION_BACK:
			return CameraFeed::FEED_BACK;
		case host::CAPTURE_DEVICE_POSITION_FRONT:
			return CameraFeed::FEED_FRONT;
		default:
			return CameraFeed::FEED_UNSPECIFIED;
	}
}

void CameraFeedMacOS::set_device(const std::shared_ptr<host::CaptureDevice> &p_device) {
	device = p_device;
	set_name(String::utf8(device ? device->get_localized_name().c_str() : ""));
	set_position(_feed_position(device ? device->get_position() : host::CAPTURE_DEVICE_POSITION_UNSPECIFIED));
}

void CameraFeedMacOS::_start_granted_session() {
	// A later activation may have made one meanwhile.
	if (capture_session) {
		return;
	}
	capture_session = MyCaptureSession::init_for_feed(Ref<CameraFeed>(this), device);
}

bool CameraFeedMacOS::activate_feed() {
	if (capture_session) {
		return true;
	}
	switch (host::CaptureDevice::authorization_status_for_media_type(host::MEDIA_TYPE_VIDEO)) {
		case host::AUTHORIZATION_STATUS_NOT_DETERMINED: {
			// The answer comes on a system thread; the session is made on the
			// main thread, which alone touches `capture_session`. The feed
			// reference moves on to the main thread with the answer, so the
			// feed is never released on the system thread.
			Ref<CameraFeedMacOS> self(this);
			host::CaptureDevice::request_access_for_media_type(host::MEDIA_TYPE_VIDEO, [self](bool p_granted) mutable {
				host::RunLoop::get_main()->perform([feed = std::move(self), p_granted]() {
					if (p_granted) {
						feed->_start_granted_session();
					}
				});
			});
			return false;
		}
		case host::AUTHORIZATION_STATUS_RESTRICTED:
			print_line("Camera access restricted.");
			return false;
		case host::AUTHORIZATION_STATUS_DENIED:
			print_line("Camera permission denied by user.");
			return false;
		case host::AUTHORIZATION_STATUS_AUTHORIZED:
			capture_session = MyCaptureSession::init_for_feed(Ref<CameraFeed>(this), device);
			return capture_session != nullptr;
		default:
			return false;
	}
}

void CameraFeedMacOS::deactivate_feed() {
	if (capture_session) {
		capture_session->cleanup();
		capture_session.reset();
	}
}

CameraFeedMacOS::~CameraFeedMacOS() {
	if (is_active()) {
		deactivate_feed();
	}
	capture_session.reset();
	device.reset();
}

void CameraMacOS::update_feeds() {
	const host::OperatingSystemVersion version = host::ProcessInfo::get_os_version();
	std::vector<std::string> device_types;
	if (version.major >= 14) {
		device_types = { host::CAPTURE_DEVICE_TYPE_EXTERNAL, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA, host::CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA };
	} else {
		device_types = { host::CAPTURE_DEVICE_TYPE_EXTERNAL_UNKNOWN, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA };
	}
	const std::vector<std::shared_ptr<host::CaptureDevice>> devices = host::discover_capture_devices(device_types, host::MEDIA_TYPE_VIDEO, host::CAPTURE_DEVICE_POSITION_UNSPECIFIED);

	// The feeds are walked from a copy: removing one changes the list.
	Vector<Ref<CameraFeed>> current;
	{
		MutexLock lock(mutex);
		current = feeds;
	}
	for (int i = current.size() - 1; i >= 0; i--) {
		CameraFeedMacOS *feed = Object::cast_to<CameraFeedMacOS>(current[i].ptr());
		if (feed == nullptr || std::find(devices.begin(), devices.end(), feed->get_device()) != devices.end()) {
			continue;
		}
		// A session that a late permission answer started runs although the
		// feed never became active; it is stopped as well.
		if (feed->is_active() || feed->is_capturing()) {
			feed->deactivate_feed();
		}
		remove_feed(current[i]);
	}

	for (const std::shared_ptr<host::CaptureDevice> &device : devices) {
		bool known = false;
		{
			MutexLock lock(mutex);
			for (const Ref<CameraFeed> &feed : feeds) {
				const CameraFeedMacOS *macos_feed = Object::cast_to<CameraFeedMacOS>(feed.ptr());
				if (macos_feed && macos_feed->get_device() == device) {
					known = true;
					break;
				}
			}
		}
		if (known) {
			continue;
		}
		Ref<CameraFeedMacOS> feed;
		feed.instantiate();
		feed->set_device(device);
		add_feed(feed);
	}

	static const StringName feeds_updated_signal_name("camera_feeds_updated", true);
	emit_signal(feeds_updated_signal_name);
}

void CameraMacOS::set_monitoring_feeds(bool p_monitoring_feeds) {
	if (p_monitoring_feeds == monitoring_feeds) {
		return;
	}
	CameraServer::set_monitoring_feeds(p_monitoring_feeds);
	if (p_monitoring_feeds) {
		update_feeds();
		device_notifications = std::make_unique<MyDeviceNotifications>(this);
	} else {
		device_notifications.reset();
	}
}

CameraMacOS::~CameraMacOS() {
	// A session and its feed hold each other: stop the sessions, or the
	// feeds would outlive the server and go on capturing.
	Vector<Ref<CameraFeed>> current;
	{
		MutexLock lock(mutex);
		current = feeds;
	}
	for (const Ref<CameraFeed> &feed : current) {
		CameraFeedMacOS *macos_feed = Object::cast_to<CameraFeedMacOS>(feed.ptr());
		if (macos_feed && macos_feed->is_capturing()) {
			macos_feed->deactivate_feed();
		}
	}
	// A server freed while monitoring must not be reached by later notifications.
	if (device_notifications && device_notifications->get_server() == this) {
		device_notifications.reset();
	}
}
