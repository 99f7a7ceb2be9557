#include "camera_test_support.h"

#include <functional>
#include <thread>

namespace {

typedef std::vector<std::string> Lines;

} // namespace

TEST_F(CameraTest, FeedStartsInactiveWithTwoPlaceholderTextures) {
	Ref<CameraFeed> feed = memnew(CameraFeed);
	EXPECT_EQ(rs->calls, (Lines{ "texture_2d_placeholder_create -> 100", "texture_2d_placeholder_create -> 101" }));
	EXPECT_EQ(to_std(feed->get_name()), "???");
	EXPECT_FALSE(feed->is_active());
	EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
	EXPECT_EQ(feed->get_position(), CameraFeed::FEED_UNSPECIFIED);
	EXPECT_EQ(feed->get_transform(), Transform2D(1, 0, 0, -1, 0, 1));
	EXPECT_EQ(feed->get_texture(CameraServer::FEED_RGBA_IMAGE).get_id(), 100u);
	EXPECT_EQ(feed->get_texture(CameraServer::FEED_CBCR_IMAGE).get_id(), 101u);
	EXPECT_EQ(feed->get_formats().size(), 0);
	EXPECT_FALSE(feed->set_format(0, Dictionary()));
	EXPECT_EQ(Array(feed->get("formats")).size(), 0);

	// Without a script or an extension hook, activation succeeds silently.
	feed->set_active(true);
	EXPECT_TRUE(feed->is_active());
	feed->set_active(false);
	EXPECT_FALSE(feed->is_active());
	EXPECT_TRUE(capture.errors.empty());

	// The feed frees its two textures with its last reference.
	rs->calls.clear();
	feed.unref();
	EXPECT_EQ(rs->calls, (Lines{ "free_rid 100", "free_rid 101" }));
}

TEST_F(CameraTest, FramesReachTheSameTexturesAndQueueTheirSignals) {
	Ref<CameraFeed> feed = memnew(CameraFeed);
	log.watch_feed(feed.ptr());
	const RID slot0 = feed->get_texture(CameraServer::FEED_Y_IMAGE);
	const RID slot1 = feed->get_texture(CameraServer::FEED_CBCR_IMAGE);

	struct Step {
		const char *what;
		std::function<void(CameraFeed *)> action;
		Lines calls;
		Lines signals;
		CameraFeed::FeedDataType datatype;
		int width;
	};
	const Step steps[] = {
		{ "inactive feed drops the frame", [](CameraFeed *f) { f->set_rgb_image(image(4, 2)); }, {}, {}, CameraFeed::FEED_RGB, 0 },
		{ "activation", [](CameraFeed *f) { f->set_active(true); }, {}, {}, CameraFeed::FEED_RGB, 0 },
		{ "first frame rebuilds slot 0", [](CameraFeed *f) { f->set_rgb_image(image(4, 2)); },
				{ "texture_2d_create 4x2 -> 102", "texture_replace 100 102" }, { "format_changed", "frame_changed" }, CameraFeed::FEED_RGB, 4 },
		{ "same size uploads in place", [](CameraFeed *f) { f->set_rgb_image(image(4, 2)); },
				{ "texture_2d_update 100 4x2 0" }, { "frame_changed" }, CameraFeed::FEED_RGB, 4 },
		{ "new type at the same size", [](CameraFeed *f) { f->set_ycbcr_image(image(4, 2)); },
				{ "texture_2d_update 100 4x2 0" }, { "format_changed", "frame_changed" }, CameraFeed::FEED_YCBCR, 4 },
		{ "separate planes at the same size", [](CameraFeed *f) { f->set_ycbcr_images(image(4, 2, Image::FORMAT_R8), image(2, 1, Image::FORMAT_RG8)); },
				{ "texture_2d_update 100 4x2 0", "texture_2d_update 101 2x1 0" }, { "format_changed", "frame_changed" }, CameraFeed::FEED_YCBCR_SEP, 4 },
		{ "a new chroma size alone rebuilds nothing", [](CameraFeed *f) { f->set_ycbcr_images(image(4, 2, Image::FORMAT_R8), image(1, 1, Image::FORMAT_RG8)); },
				{ "texture_2d_update 100 4x2 0", "texture_2d_update 101 1x1 0" }, { "frame_changed" }, CameraFeed::FEED_YCBCR_SEP, 4 },
		{ "a new luma size rebuilds both", [](CameraFeed *f) { f->set_ycbcr_images(image(8, 4, Image::FORMAT_R8), image(4, 2, Image::FORMAT_RG8)); },
				{ "texture_2d_create 8x4 -> 103", "texture_replace 100 103", "texture_2d_create 4x2 -> 104", "texture_replace 101 104" }, { "format_changed", "frame_changed" }, CameraFeed::FEED_YCBCR_SEP, 8 },
		{ "external at the same size, inactive", [](CameraFeed *f) { f->set_active(false); f->set_external(8, 4); },
				{}, { "format_changed", "frame_changed" }, CameraFeed::FEED_EXTERNAL, 8 },
		{ "external again", [](CameraFeed *f) { f->set_external(8, 4); }, {}, { "frame_changed" }, CameraFeed::FEED_EXTERNAL, 8 },
		{ "external at a new size", [](CameraFeed *f) { f->set_external(16, 8); },
				{ "texture_external_create 16x8 0 -> 105", "texture_replace 100 105" }, { "format_changed", "frame_changed" }, CameraFeed::FEED_EXTERNAL, 16 },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		rs->calls.clear();
		log.events.clear();
		step.action(feed.ptr());
		EXPECT_EQ(rs->calls, step.calls);
		// Nothing is emitted inside the setter.
		EXPECT_TRUE(log.events.empty());
		queue->flush();
		EXPECT_EQ(log.events, step.signals);
		EXPECT_EQ(feed->get_datatype(), step.datatype);
		EXPECT_EQ(feed->get_image_width(), step.width);
		EXPECT_EQ(feed->get_texture(CameraServer::FEED_Y_IMAGE), slot0);
		EXPECT_EQ(feed->get_texture(CameraServer::FEED_CBCR_IMAGE), slot1);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraTest, FeedRefusesNullImagesAndSlotsOutsideTheTwo) {
	Ref<CameraFeed> feed = memnew(CameraFeed);
	feed->set_active(true);
	log.watch_feed(feed.ptr());
	rs->calls.clear();

	struct Case {
		std::function<void(CameraFeed *)> action;
		const char *error;
	};
	const Case cases[] = {
		{ [](CameraFeed *f) { f->set_rgb_image(Ref<Image>()); }, "Condition \"p_rgb_img.is_null()\" is true." },
		{ [](CameraFeed *f) { f->set_ycbcr_image(Ref<Image>()); }, "Condition \"p_ycbcr_img.is_null()\" is true." },
		// The Y plane is tested first; the chroma plane is then not examined.
		{ [](CameraFeed *f) { f->set_ycbcr_images(Ref<Image>(), Ref<Image>()); }, "Condition \"p_y_img.is_null()\" is true." },
		{ [](CameraFeed *f) { f->set_ycbcr_images(image(2, 2), Ref<Image>()); }, "Condition \"p_cbcr_img.is_null()\" is true." },
		{ [](CameraFeed *f) { EXPECT_EQ(f->get_texture_tex_id(CameraServer::FeedImage(2)), 0u); }, "Index int(p_which) = 2 is out of bounds (int(CameraServer::FEED_IMAGES) = 2)." },
		{ [](CameraFeed *f) { EXPECT_EQ(f->get_texture_tex_id(CameraServer::FeedImage(-1)), 0u); }, "Index int(p_which) = -1 is out of bounds (int(CameraServer::FEED_IMAGES) = 2)." },
		{ [](CameraFeed *f) { EXPECT_TRUE(f->get_texture(CameraServer::FeedImage(5)).is_null()); }, "Index int(p_which) = 5 is out of bounds (int(CameraServer::FEED_IMAGES) = 2)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		capture.clear();
		c.action(feed.ptr());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].file, "servers/camera/camera_feed.cpp");
	}
	queue->flush();
	EXPECT_TRUE(log.events.empty());
	EXPECT_TRUE(rs->calls.empty());
	EXPECT_EQ(feed->get_image_width(), 0);

	// A slot in range asks the server for its texture's handle, placeholder or not.
	EXPECT_EQ(feed->get_texture_tex_id(CameraServer::FEED_CBCR_IMAGE), 101u + 1000u);
	EXPECT_EQ(call_bound("CameraFeed", feed.ptr(), "get_texture_tex_id", { 0 }), Variant(100 + 1000));
}

TEST_F(CameraTest, SignalsQueuedOnACaptureThreadRunOnTheMainQueue) {
	Ref<CameraFeed> feed = memnew(CameraFeed);
	feed->set_active(true);
	log.watch_feed(feed.ptr());
	std::thread capture_thread([&]() { feed->set_rgb_image(image(2, 2)); });
	capture_thread.join();
	EXPECT_TRUE(log.events.empty());
	queue->flush();
	EXPECT_EQ(log.events, (Lines{ "format_changed", "frame_changed" }));
}

TEST_F(CameraTest, FeedWithoutRenderingServerReportsAtDestruction) {
	Ref<CameraFeed> feed = memnew(CameraFeed);
	memdelete(rs);
	rs = nullptr;
	feed.unref();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"RenderingServer::get_singleton()\" is null.");
	EXPECT_EQ(capture.errors[0].function, "~CameraFeed");
	rs = memnew(RenderingServerRecorder);
}

TEST_F(CameraTest, FeedBindings) {
	for (const char *method : { "get_id", "is_active", "set_active", "get_name", "set_name", "get_position", "set_position",
				 "get_transform", "set_transform", "set_rgb_image", "set_ycbcr_image", "set_ycbcr_images", "set_external",
				 "get_texture_tex_id", "get_datatype", "get_formats", "set_format" }) {
		EXPECT_TRUE(ClassDB::has_method("CameraFeed", method)) << method;
	}
	EXPECT_TRUE(ClassDB::has_signal("CameraFeed", "frame_changed"));
	EXPECT_TRUE(ClassDB::has_signal("CameraFeed", "format_changed"));
	for (const char *property : { "feed_is_active", "feed_transform", "formats" }) {
		EXPECT_TRUE(ClassDB::has_property("CameraFeed", property)) << property;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("CameraFeed", "FEED_EXTERNAL"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant("CameraFeed", "FEED_BACK"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant("CameraServer", "FEED_CBCR_IMAGE"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("CameraServer", "FEED_Y_IMAGE"), 0);

	Ref<CameraFeed> feed = memnew(CameraFeed);
	call_bound("CameraFeed", feed.ptr(), "set_name", { "Front camera" });
	call_bound("CameraFeed", feed.ptr(), "set_position", { 1 });
	call_bound("CameraFeed", feed.ptr(), "set_active", { true });
	EXPECT_EQ(to_std(feed->get_name()), "Front camera");
	EXPECT_EQ(feed->get_position(), CameraFeed::FEED_FRONT);
	EXPECT_EQ(feed->get("feed_is_active"), Variant(true));
}
