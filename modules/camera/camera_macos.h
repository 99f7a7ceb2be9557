#pragma once

// The macOS camera server: it lists the system's video capture devices as
// camera feeds, keeps the list current while feeds are monitored, and
// captures frames from one device per active feed, handing each frame to the
// feed as a luma image and an interleaved chroma image.

#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"

#include <memory>

namespace host {
class CaptureDevice;
} // namespace host

class MyCaptureSession;

class CameraFeedMacOS : public CameraFeed {
	OVCLASS(CameraFeedMacOS, CameraFeed);

	std::shared_ptr<host::CaptureDevice> device;
	// Read and written on the main thread only: a session granted by the
	// permission request is handed over to the main thread first.
	std::shared_ptr<MyCaptureSession> capture_session;

	void _start_granted_session();

public:
	const std::shared_ptr<host::CaptureDevice> &get_device() const { return device; }
	void set_device(const std::shared_ptr<host::CaptureDevice> &p_device);
	// Whether a capture session runs for this feed.
	bool is_capturing() const { return capture_session != nullptr; }

	bool activate_feed() override;
	void deactivate_feed() override;

	~CameraFeedMacOS() override;
};

class CameraMacOS : public CameraServer {
	OVCLASS(CameraMacOS, CameraServer);

public:
	// Rescans the devices: drops the feeds of vanished devices, adds one for
	// each new device and emits "camera_feeds_updated".
	void update_feeds();

	void set_monitoring_feeds(bool p_monitoring_feeds) override;

	~CameraMacOS() override;
};
