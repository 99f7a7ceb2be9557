#include "modules/camera/camera_macos.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/string/print_string.h"
#include "modules/camera/register_types.h"
#include "platform/host/notifier.h"
#include "platform/host/process_info.h"
#include "platform/host/run_loop.h"
#include "platform/host/testing/camera_control.h"
#include "platform/host/testing/stand_in.h"
#include "support/rendering_server_recorder.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cam = host::testing::camera;

// Logs the camera server's signals; `on_removed` also notes whether the
// watched session still ran when the feed left the server.
class CameraMacOSSignalLog : public Object {
	OVCLASS(CameraMacOSSignalLog, Object);

public:
	std::vector<std::string> events;
	std::shared_ptr<host::CaptureSession> watched_session;
	std::vector<bool> running_at_removal;

	void on_added(int p_id) { events.push_back("added " + std::to_string(p_id)); }
	void on_removed(int p_id) {
		events.push_back("removed " + std::to_string(p_id));
		running_at_removal.push_back(watched_session && watched_session->is_running());
	}
	void on_updated() { events.push_back("updated"); }

	void watch(CameraServer *p_server) {
		p_server->connect("camera_feed_added", callable_mp(this, &CameraMacOSSignalLog::on_added));
		p_server->connect("camera_feed_removed", callable_mp(this, &CameraMacOSSignalLog::on_removed));
		p_server->connect("camera_feeds_updated", callable_mp(this, &CameraMacOSSignalLog::on_updated));
	}
};

namespace {

class CameraMacOSTest : public ::testing::Test {
	PrintHandlerList print_handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		CameraMacOSTest *self = static_cast<CameraMacOSTest *>(p_userdata);
		std::lock_guard<std::mutex> lock(self->print_mutex);
		self->printed.push_back(p_string.utf8().get_data());
	}

protected:
	host::testing::StandInScope stand_in;
	ErrorCapture capture;
	std::mutex print_mutex;
	std::vector<std::string> printed;
	RenderingServerRecorder *rs = nullptr;
	MessageQueue *queue = nullptr;
	CameraMacOS *server = nullptr;
	CameraMacOSSignalLog log;

	void SetUp() override {
		ClassDB::register_class<CameraFeed>();
		ClassDB::register_class<CameraServer>();
		ClassDB::register_class<CameraFeedMacOS>();
		ClassDB::register_class<CameraMacOS>();
		ClassDB::register_class<CameraMacOSSignalLog>();
		const host::OperatingSystemVersion sonoma = { 14, 0, 0 };
		host::ProcessInfo::_set_os_version(&sonoma);
		print_handler.callback = _print;
		print_handler.userdata = this;
		add_print_handler(&print_handler);
		rs = memnew(RenderingServerRecorder);
		queue = memnew(MessageQueue);
		server = memnew(CameraMacOS);
		log.watch(server);
	}
	void TearDown() override {
		if (server) {
			memdelete(server);
		}
		// Blocks still queued may hold feeds.
		host::RunLoop::get_main()->_reset();
		memdelete(queue);
		memdelete(rs);
		remove_print_handler(&print_handler);
	}

	// One pass of the main run loop: the main queue's blocks run.
	static void camera_pump() {
		host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	}

	std::vector<std::string> feed_names() {
		std::vector<std::string> names;
		for (int i = 0; i < server->get_feed_count(); i++) {
			names.push_back(server->get_feed(i)->get_name().utf8().get_data());
		}
		return names;
	}

	Ref<CameraFeedMacOS> camera_feed_for(const std::string &p_id, const std::string &p_name = "Cam") {
		host::CaptureDeviceRef device = cam::add_device(p_id, p_name, host::CAPTURE_DEVICE_POSITION_FRONT, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA);
		Ref<CameraFeedMacOS> feed;
		feed.instantiate();
		feed->set_device(device);
		return feed;
	}

	Ref<Image> camera_texture_image(const Ref<CameraFeed> &p_feed, CameraServer::FeedImage p_which) {
		return rs->texture_2d_get(p_feed->get_texture(p_which));
	}
};

TEST_F(CameraMacOSTest, MonitoredFeedsFollowDeviceConnections) {
	cam::add_device("back", "Back Camera", host::CAPTURE_DEVICE_POSITION_BACK, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA);
	cam::add_device("front", "Caméra avant", host::CAPTURE_DEVICE_POSITION_FRONT, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA);
	cam::add_device("usb", "USB Camera", host::CAPTURE_DEVICE_POSITION_UNSPECIFIED, host::CAPTURE_DEVICE_TYPE_EXTERNAL);
	// Nothing is listed before monitoring starts.
	EXPECT_TRUE(log.events.empty());

	server->set_monitoring_feeds(true);
	EXPECT_EQ(feed_names(), (std::vector<std::string>{ "Back Camera", "Caméra avant", "USB Camera" }));
	const CameraFeed::FeedPosition positions[] = { CameraFeed::FEED_BACK, CameraFeed::FEED_FRONT, CameraFeed::FEED_UNSPECIFIED };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(server->get_feed(i)->get_position(), positions[i]);
	}
	const int back_id = server->get_feed(0)->get_id();
	const int front_id = server->get_feed(1)->get_id();
	const int usb_id = server->get_feed(2)->get_id();
	EXPECT_EQ(log.events, (std::vector<std::string>{ "added " + std::to_string(back_id), "added " + std::to_string(front_id), "added " + std::to_string(usb_id), "updated" }));

	// Switching it on again rescans nothing.
	log.events.clear();
	server->set_monitoring_feeds(true);
	EXPECT_TRUE(log.events.empty());

	// A connection adds one feed; a repeated notification adds none.
	cam::add_device("desk", "Desk Camera", host::CAPTURE_DEVICE_POSITION_UNSPECIFIED, host::CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA);
	host::Notifier::default_centre().post(host::CAPTURE_DEVICE_WAS_CONNECTED_NOTIFICATION);
	ASSERT_EQ(server->get_feed_count(), 4);
	const int desk_id = server->get_feed(3)->get_id();
	EXPECT_EQ(log.events, (std::vector<std::string>{ "added " + std::to_string(desk_id), "updated", "updated" }));

	// A disconnection removes only the vanished device's feed.
	log.events.clear();
	ASSERT_TRUE(cam::remove_device("front"));
	EXPECT_EQ(feed_names(), (std::vector<std::string>{ "Back Camera", "USB Camera", "Desk Camera" }));
	EXPECT_EQ(log.events, (std::vector<std::string>{ "removed " + std::to_string(front_id), "updated" }));

	// Without monitoring the feeds stay registered and changes go unnoticed
	// until it is switched on again.
	const Ref<CameraFeed> kept = server->get_feed(0);
	log.events.clear();
	server->set_monitoring_feeds(false);
	cam::add_device("late", "Late Camera", host::CAPTURE_DEVICE_POSITION_BACK, host::CAPTURE_DEVICE_TYPE_EXTERNAL);
	ASSERT_TRUE(cam::remove_device("usb"));
	EXPECT_TRUE(log.events.empty());
	server->set_monitoring_feeds(true);
	EXPECT_EQ(feed_names(), (std::vector<std::string>{ "Back Camera", "Desk Camera", "Late Camera" }));
	EXPECT_EQ(server->get_feed(0), kept);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraMacOSTest, DeviceTypesFollowTheSystemVersion) {
	cam::add_device("ext", "External", host::CAPTURE_DEVICE_POSITION_UNSPECIFIED, host::CAPTURE_DEVICE_TYPE_EXTERNAL);
	cam::add_device("old-ext", "Old External", host::CAPTURE_DEVICE_POSITION_UNSPECIFIED, host::CAPTURE_DEVICE_TYPE_EXTERNAL_UNKNOWN);
	cam::add_device("wide", "Built-in", host::CAPTURE_DEVICE_POSITION_FRONT, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA);
	cam::add_device("phone", "Phone", host::CAPTURE_DEVICE_POSITION_BACK, host::CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA);
	struct Case {
		host::OperatingSystemVersion version;
		std::vector<std::string> types;
		std::vector<std::string> names;
	};
	const Case cases[] = {
		{ { 13, 6, 1 }, { host::CAPTURE_DEVICE_TYPE_EXTERNAL_UNKNOWN, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA }, { "Old External", "Built-in" } },
		{ { 14, 0, 0 }, { host::CAPTURE_DEVICE_TYPE_EXTERNAL, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA, host::CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA }, { "External", "Built-in", "Phone" } },
		{ { 15, 2, 0 }, { host::CAPTURE_DEVICE_TYPE_EXTERNAL, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA, host::CAPTURE_DEVICE_TYPE_CONTINUITY_CAMERA }, { "External", "Built-in", "Phone" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version.major * 100 + c.version.minor);
		memdelete(server);
		server = memnew(CameraMacOS);
		host::ProcessInfo::_set_os_version(&c.version);
		server->set_monitoring_feeds(true);
		EXPECT_EQ(cam::last_discovery_types(), c.types);
		EXPECT_EQ(feed_names(), c.names);
	}
}

TEST_F(CameraMacOSTest, ActivationFollowsThePermissionAndSessionSetUp) {
	struct Case {
		const char *label;
		host::AuthorizationStatus status;
		bool fail_input;
		bool fail_output;
		bool activates;
		std::vector<std::string> printed;
	};
	const Case cases[] = {
		{ "authorised", host::AUTHORIZATION_STATUS_AUTHORIZED, false, false, true, {} },
		{ "denied", host::AUTHORIZATION_STATUS_DENIED, false, false, false, { "Camera permission denied by user." } },
		{ "restricted", host::AUTHORIZATION_STATUS_RESTRICTED, false, false, false, { "Camera access restricted." } },
		{ "no input", host::AUTHORIZATION_STATUS_AUTHORIZED, true, false, false, { "Couldn't get input device for camera" } },
		{ "no output", host::AUTHORIZATION_STATUS_AUTHORIZED, false, true, false, { "Couldn't get output device for camera" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		host::testing::reset_stand_in();
		printed.clear();
		cam::set_authorization_status(c.status);
		cam::fail_device_input(c.fail_input);
		cam::fail_video_output(c.fail_output);
		Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
		feed->set_active(true);
		EXPECT_EQ(feed->is_active(), c.activates);
		EXPECT_EQ(feed->is_capturing(), c.activates);
		EXPECT_EQ(printed, c.printed);
		EXPECT_EQ(cam::pending_access_requests(), 0);
		const std::vector<std::shared_ptr<host::CaptureSession>> sessions = cam::sessions();
		ASSERT_EQ(sessions.size(), c.activates ? 1u : 0u);
		if (!c.activates) {
			continue;
		}
		const host::CaptureSession &session = *sessions[0];
		EXPECT_TRUE(session.is_running());
		EXPECT_EQ(session.get_configuration_depth(), 0);
		ASSERT_EQ(session.get_inputs().size(), 1u);
		EXPECT_EQ(session.get_inputs()[0]->get_device(), feed->get_device());
		ASSERT_EQ(session.get_outputs().size(), 1u);
		const host::CaptureVideoDataOutput &output = *session.get_outputs()[0];
		EXPECT_EQ(output.get_video_settings(), (std::vector<std::pair<std::string, uint32_t>>{ { host::PIXEL_BUFFER_PIXEL_FORMAT_TYPE_KEY, 0x34323066u } }));
		EXPECT_TRUE(output.get_always_discards_late_video_frames());
		EXPECT_EQ(output.get_sample_buffer_queue(), host::RunLoop::get_main());
		EXPECT_NE(output.get_sample_buffer_delegate(), nullptr);

		// A second activation keeps the running session.
		EXPECT_TRUE(feed->activate_feed());
		EXPECT_EQ(cam::sessions().size(), 1u);
		feed->set_active(false);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraMacOSTest, AnsweredPermissionStartsTheSessionOnTheMainThread) {
	for (const bool granted : { true, false }) {
		SCOPED_TRACE(granted ? "granted" : "refused");
		host::testing::reset_stand_in();
		printed.clear();
		Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
		feed->set_active(true);
		EXPECT_FALSE(feed->is_active());
		EXPECT_EQ(cam::pending_access_requests(), 1);

		// The answer arrives on another thread; the session is not made there.
		cam::answer_access_requests(granted);
		EXPECT_FALSE(feed->is_capturing());
		EXPECT_TRUE(cam::sessions().empty());

		camera_pump();
		EXPECT_EQ(feed->is_capturing(), granted);
		const std::vector<std::shared_ptr<host::CaptureSession>> sessions = cam::sessions();
		ASSERT_EQ(sessions.size(), granted ? 1u : 0u);
		if (granted) {
			EXPECT_TRUE(sessions[0]->is_running());
			EXPECT_EQ(sessions[0]->get_started_on(), std::this_thread::get_id());
			// The engine's flag stays off until the next activation, which
			// answers at once from the running session.
			EXPECT_FALSE(feed->is_active());
			feed->set_active(true);
			EXPECT_TRUE(feed->is_active());
			EXPECT_EQ(cam::sessions().size(), 1u);
			EXPECT_TRUE(printed.empty());
		} else {
			feed->set_active(true);
			EXPECT_FALSE(feed->is_active());
			EXPECT_EQ(printed, (std::vector<std::string>{ "Camera permission denied by user." }));
		}
		EXPECT_EQ(cam::pending_access_requests(), 0);
		feed->set_active(false);
	}
}

TEST_F(CameraMacOSTest, FeedWaitingForThePermissionIsReleasedOnTheMainThread) {
	ObjectID id;
	{
		Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
		id = feed->get_instance_id();
		feed->set_active(true);
	}
	// Only the waiting request holds the feed now; the refusal hands it to
	// the main queue instead of dropping it on the answering thread.
	ASSERT_NE(ObjectDB::get_instance(id), nullptr);
	cam::answer_access_requests(false);
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	camera_pump();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_TRUE(cam::sessions().empty());
}

TEST_F(CameraMacOSTest, FramesReachTheFeedAsLumaAndChromaImages) {
	cam::set_authorization_status(host::AUTHORIZATION_STATUS_AUTHORIZED);
	Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
	feed->set_active(true);
	ASSERT_TRUE(feed->is_active());
	struct Frame {
		const char *label;
		size_t width, height, y_stride, cbcr_stride;
	};
	const Frame frames[] = {
		{ "packed", 4, 2, 0, 0 },
		{ "padded rows", 4, 2, 7, 12 },
		{ "new size", 8, 6, 0, 0 },
		{ "padded rows at the new size", 8, 6, 16, 20 },
	};
	for (const Frame &f : frames) {
		SCOPED_TRACE(f.label);
		const host::SampleBuffer sample = cam::make_nv12_sample(f.width, f.height, f.y_stride, f.cbcr_stride);
		ASSERT_EQ(cam::deliver_sample("cam", sample), 1);
		camera_pump();

		Vector<uint8_t> luma;
		for (size_t y = 0; y < f.height; y++) {
			for (size_t x = 0; x < f.width; x++) {
				luma.push_back(uint8_t(x + 16 * y));
			}
		}
		Vector<uint8_t> chroma;
		for (size_t y = 0; y < f.height / 2; y++) {
			for (size_t x = 0; x < f.width / 2; x++) {
				chroma.push_back(uint8_t(128 + x));
				chroma.push_back(uint8_t(64 + y));
			}
		}
		const Ref<Image> y_image = camera_texture_image(feed, CameraServer::FEED_Y_IMAGE);
		const Ref<Image> cbcr_image = camera_texture_image(feed, CameraServer::FEED_CBCR_IMAGE);
		ASSERT_TRUE(y_image.is_valid());
		ASSERT_TRUE(cbcr_image.is_valid());
		EXPECT_EQ(y_image->get_width(), int(f.width));
		EXPECT_EQ(y_image->get_height(), int(f.height));
		EXPECT_EQ(y_image->get_format(), Image::FORMAT_R8);
		EXPECT_TRUE(y_image->get_data() == luma);
		EXPECT_EQ(cbcr_image->get_width(), int(f.width / 2));
		EXPECT_EQ(cbcr_image->get_height(), int(f.height / 2));
		EXPECT_EQ(cbcr_image->get_format(), Image::FORMAT_RG8);
		EXPECT_TRUE(cbcr_image->get_data() == chroma);
		EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR_SEP);
		EXPECT_EQ(sample.image_buffer->get_lock_count(), 0);
	}
	feed->set_active(false);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraMacOSTest, MalformedBuffersAreReportedOnceAndSkipped) {
	cam::set_authorization_status(host::AUTHORIZATION_STATUS_AUTHORIZED);
	Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
	feed->set_active(true);
	ASSERT_TRUE(feed->is_active());

	const auto one_plane = []() {
		host::PixelBufferPlane plane;
		plane.width = 4;
		plane.height = 2;
		plane.bytes_per_row = 4;
		plane.bytes.assign(8, 1);
		host::SampleBuffer sample;
		sample.image_buffer = std::make_shared<host::PixelBuffer>(std::vector<host::PixelBufferPlane>{ plane });
		return sample;
	};
	const auto with_plane = [](const std::function<void(host::PixelBufferPlane &)> &p_change) {
		host::SampleBuffer sample = cam::make_nv12_sample(4, 2);
		std::vector<host::PixelBufferPlane> planes;
		for (size_t i = 0; i < 2; i++) {
			host::PixelBufferPlane plane;
			plane.width = sample.image_buffer->get_width_of_plane(i);
			plane.height = sample.image_buffer->get_height_of_plane(i);
			plane.bytes_per_row = sample.image_buffer->get_bytes_per_row_of_plane(i);
			plane.bytes.assign(sample.image_buffer->get_base_address_of_plane(i), sample.image_buffer->get_base_address_of_plane(i) + plane.bytes_per_row * plane.height);
			planes.push_back(plane);
		}
		p_change(planes[1]);
		sample.image_buffer = std::make_shared<host::PixelBuffer>(planes);
		return sample;
	};
	const std::string handler = "-[MyCaptureSession captureOutput:didOutputSampleBuffer:fromConnection:]";
	struct Case {
		const char *label;
		host::SampleBuffer sample;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "no image", host::SampleBuffer(), {} },
		{ "one plane", one_plane(), { "Unexpected plane count in pixel buffer (expected 2, got 1)" } },
		{ "one plane again", one_plane(), {} },
		{ "chroma without base address", with_plane([](host::PixelBufferPlane &p) { p.has_base_address = false; }), { "Couldn't access pixel buffer plane data" } },
		{ "chroma without base address again", with_plane([](host::PixelBufferPlane &p) { p.has_base_address = false; }), {} },
		// Rows shorter than their pixels would read past the plane.
		{ "chroma rows too short", with_plane([](host::PixelBufferPlane &p) { p.bytes_per_row = 3; p.bytes.resize(3); }), {} },
	};
	// The reports come once per program run; a repeated run sees none.
	static bool first_run = true;
	rs->calls.clear();
	const CameraFeed::FeedDataType datatype = feed->get_datatype();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		capture.clear();
		ASSERT_EQ(cam::deliver_sample("cam", c.sample), 1);
		camera_pump();
		ASSERT_EQ(capture.errors.size(), first_run ? c.errors.size() : 0u);
		for (size_t i = 0; i < capture.errors.size(); i++) {
			EXPECT_EQ(capture.errors[i].error, c.errors[i]);
			EXPECT_EQ(capture.errors[i].function, handler);
			EXPECT_EQ(capture.errors[i].file, "modules/camera/camera_macos.cpp");
		}
		if (c.sample.image_buffer) {
			EXPECT_EQ(c.sample.image_buffer->get_lock_count(), 0);
		}
	}
	EXPECT_TRUE(rs->calls.empty());
	EXPECT_EQ(feed->get_datatype(), datatype);
	feed->set_active(false);
	first_run = false;
}

TEST_F(CameraMacOSTest, DeactivationStopsTheSessionAndItsFrames) {
	cam::set_authorization_status(host::AUTHORIZATION_STATUS_AUTHORIZED);
	Ref<CameraFeedMacOS> feed = camera_feed_for("cam");
	feed->set_active(true);
	ASSERT_EQ(cam::sessions().size(), 1u);
	const std::shared_ptr<host::CaptureSession> session = cam::sessions()[0];
	const std::shared_ptr<host::CaptureVideoDataOutput> output = session->get_outputs()[0];
	const int commits = session->get_commit_count();

	// A frame already queued when the session goes never reaches the feed.
	ASSERT_EQ(cam::deliver_sample("cam", cam::make_nv12_sample(4, 2)), 1);
	rs->calls.clear();
	feed->set_active(false);
	camera_pump();
	EXPECT_TRUE(rs->calls.empty());

	EXPECT_FALSE(feed->is_capturing());
	EXPECT_FALSE(session->is_running());
	EXPECT_TRUE(session->get_inputs().empty());
	EXPECT_TRUE(session->get_outputs().empty());
	EXPECT_EQ(session->get_configuration_depth(), 0);
	EXPECT_EQ(session->get_commit_count(), commits + 1);
	EXPECT_EQ(output->get_sample_buffer_delegate(), nullptr);
	EXPECT_EQ(output->get_sample_buffer_queue(), nullptr);
	EXPECT_EQ(cam::deliver_sample("cam", cam::make_nv12_sample(4, 2)), 0);

	// Activating again makes a new session.
	feed->set_active(true);
	ASSERT_EQ(cam::sessions().size(), 2u);
	EXPECT_NE(cam::sessions()[1], session);
	EXPECT_TRUE(cam::sessions()[1]->is_running());
	feed->set_active(false);
}

TEST_F(CameraMacOSTest, VanishedDeviceStopsCapturingBeforeItsFeedGoes) {
	struct Case {
		const char *label;
		// Whether the session comes from a permission answered late, which
		// leaves the feed inactive while it captures.
		bool late_answer;
	};
	const Case cases[] = { { "active feed", false }, { "late answer", true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		memdelete(server);
		host::testing::reset_stand_in();
		server = memnew(CameraMacOS);
		log.events.clear();
		log.running_at_removal.clear();
		log.watch(server);
		cam::add_device("cam", "Camera", host::CAPTURE_DEVICE_POSITION_BACK, host::CAPTURE_DEVICE_TYPE_BUILT_IN_WIDE_ANGLE_CAMERA);
		server->set_monitoring_feeds(true);
		ASSERT_EQ(server->get_feed_count(), 1);
		Ref<CameraFeed> feed = server->get_feed(0);
		if (c.late_answer) {
			feed->set_active(true);
			cam::answer_access_requests(true);
			camera_pump();
		} else {
			cam::set_authorization_status(host::AUTHORIZATION_STATUS_AUTHORIZED);
			feed->set_active(true);
		}
		ASSERT_EQ(cam::sessions().size(), 1u);
		log.watched_session = cam::sessions()[0];

		ASSERT_TRUE(cam::remove_device("cam"));
		EXPECT_EQ(server->get_feed_count(), 0);
		EXPECT_EQ(log.running_at_removal, std::vector<bool>{ false });
		EXPECT_FALSE(log.watched_session->is_running());
		EXPECT_FALSE(Object::cast_to<CameraFeedMacOS>(feed.ptr())->is_capturing());
		log.watched_session.reset();
	}
}

TEST_F(CameraMacOSTest, ServerFreedWhileMonitoringStopsCapturingAndListening) {
	cam::add_device("cam", "Camera", host::CAPTURE_DEVICE_POSITION_BACK, host::CAPTURE_DEVICE_TYPE_EXTERNAL);
	server->set_monitoring_feeds(true);
	cam::set_authorization_status(host::AUTHORIZATION_STATUS_AUTHORIZED);
	server->get_feed(0)->set_active(true);
	ASSERT_EQ(cam::sessions().size(), 1u);
	const std::weak_ptr<host::CaptureSession> session = cam::sessions()[0];
	memdelete(server);
	server = nullptr;
	// The session is stopped and released with its feed.
	EXPECT_TRUE(session.expired());
	EXPECT_TRUE(cam::sessions().empty());
	// The freed server's rescan would run here.
	cam::add_device("other", "Other", host::CAPTURE_DEVICE_POSITION_FRONT, host::CAPTURE_DEVICE_TYPE_EXTERNAL);
	ASSERT_TRUE(cam::remove_device("cam"));

	// A new server monitors afresh.
	server = memnew(CameraMacOS);
	server->set_monitoring_feeds(true);
	EXPECT_EQ(feed_names(), std::vector<std::string>{ "Other" });
}

TEST_F(CameraMacOSTest, ModuleInstallsTheServerAtTheSceneLevel) {
	memdelete(server);
	server = nullptr;
	// The other levels leave the creation function as it was.
	CameraServer *before = CameraServer::create();
	const bool was_macos = Object::cast_to<CameraMacOS>(before) != nullptr;
	memdelete(before);
	for (const ModuleInitializationLevel level : { INITIALIZATION_LEVEL_CORE, INITIALIZATION_LEVEL_SERVERS, INITIALIZATION_LEVEL_EDITOR }) {
		initialize_camera_module(level);
		CameraServer *made = CameraServer::create();
		EXPECT_EQ(Object::cast_to<CameraMacOS>(made) != nullptr, was_macos);
		memdelete(made);
	}
	initialize_camera_module(INITIALIZATION_LEVEL_SCENE);
	CameraServer *made = CameraServer::create();
	EXPECT_NE(Object::cast_to<CameraMacOS>(made), nullptr);
	EXPECT_EQ(CameraServer::get_singleton(), made);
	uninitialize_camera_module(INITIALIZATION_LEVEL_SCENE);
	memdelete(made);
}

} // namespace
