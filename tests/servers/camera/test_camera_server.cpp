#include "camera_test_support.h"

#include <atomic>
#include <thread>

TEST_F(CameraTest, FeedIdsAreUniqueAmongLiveFeeds) {
	Ref<CameraFeed> first = memnew(CameraFeed);
	// Made before the first is registered, the second still gets its own id.
	Ref<CameraFeed> second = memnew(CameraFeed);
	Ref<CameraFeed> third = memnew(CameraFeed);
	EXPECT_EQ(first->get_id(), 1);
	EXPECT_EQ(second->get_id(), 2);
	EXPECT_EQ(third->get_id(), 3);
	EXPECT_EQ(server->get_free_id(), 4);

	server->add_feed(first);
	server->add_feed(second);
	server->add_feed(third);
	server->remove_feed(first);
	// Removed but still held: its id stays taken.
	EXPECT_EQ(Ref<CameraFeed>(memnew(CameraFeed))->get_id(), 4);
	first.unref();
	Ref<CameraFeed> again = memnew(CameraFeed);
	EXPECT_EQ(again->get_id(), 1);

	// Without any camera server, feeds still get ids of their own.
	memdelete(server);
	server = nullptr;
	ASSERT_EQ(CameraServer::get_singleton(), nullptr);
	Ref<CameraFeed> orphan = memnew(CameraFeed);
	EXPECT_EQ(orphan->get_id(), 4);
	server = CameraServer::create();
}

TEST_F(CameraTest, ServerKeepsFeedsInOrderAndSignalsChanges) {
	log.watch_server(server);
	server->set_monitoring_feeds(true);
	EXPECT_EQ(server->get_feed_count(), 0);

	Ref<CameraFeed> a = memnew(CameraFeed);
	Ref<CameraFeed> b = memnew(CameraFeed);
	Ref<CameraFeed> c = memnew(CameraFeed);
	server->add_feed(a);
	server->add_feed(b);
	server->add_feed(c);
	server->add_feed(a); // Listed twice.
	EXPECT_EQ(server->get_feed_count(), 4);
	EXPECT_EQ(server->get_feed_by_id(2), b);
	EXPECT_TRUE(server->get_feed_by_id(9).is_null());

	const TypedArray<CameraFeed> snapshot = server->get_feeds();
	server->remove_feed(a); // Only the first entry.
	EXPECT_EQ(snapshot.size(), 4);
	EXPECT_EQ(server->get_feed(0), b);
	EXPECT_EQ(server->get_feed(1), c);
	EXPECT_EQ(server->get_feed(2), a);

	Ref<CameraFeed> stranger = memnew(CameraFeed);
	server->remove_feed(stranger); // Not registered: silent, no signal.
	EXPECT_EQ(log.events, (std::vector<std::string>{ "added 1", "added 2", "added 3", "added 1", "removed 1" }));
	EXPECT_TRUE(capture.errors.empty());

	// The script-facing names.
	const Array listed = call_bound("CameraServer", server, "feeds");
	EXPECT_EQ(listed.size(), 3);
	EXPECT_EQ(listed.get_typed_class_name(), StringName("CameraFeed"));
	EXPECT_EQ(call_bound("CameraServer", server, "get_feed_count"), Variant(3));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_default_value("CameraServer", "monitoring_feeds", &valid), Variant(false));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(ClassDB::has_signal("CameraServer", "camera_feeds_updated"));
}

TEST_F(CameraTest, ServerQueriesAreRefusedUntilMonitoring) {
	log.watch_server(server);
	Ref<CameraFeed> feed = memnew(CameraFeed);
	server->add_feed(feed); // Registration is not gated.
	server->add_feed(Ref<CameraFeed>());
	EXPECT_EQ(log.events, (std::vector<std::string>{ "added 1" }));

	struct Case {
		std::function<void()> query;
		const char *error;
		const char *message;
	};
	const char *detail = "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.";
	const Case cases[] = {
		{ [&]() { EXPECT_EQ(server->get_feed_count(), 0); }, "Condition \"!monitoring_feeds\" is true. Returning: 0", detail },
		{ [&]() { EXPECT_TRUE(server->get_feed(0).is_null()); }, "Condition \"!monitoring_feeds\" is true. Returning: nullptr", detail },
		{ [&]() { EXPECT_TRUE(server->get_feed_by_id(1).is_null()); }, "Condition \"!monitoring_feeds\" is true. Returning: nullptr", detail },
		{ [&]() {
			 const TypedArray<CameraFeed> none = server->get_feeds();
			 EXPECT_EQ(none.size(), 0);
			 EXPECT_EQ(none.get_typed_class_name(), StringName("CameraFeed"));
		 },
				"Condition \"!monitoring_feeds\" is true. Returning: {}", detail },
		{ [&]() { server->set_monitoring_feeds(true); EXPECT_TRUE(server->get_feed(-1).is_null()); }, "Index p_index = -1 is out of bounds (feeds.size() = 1).", "" },
		{ [&]() { EXPECT_TRUE(server->get_feed(1).is_null()); }, "Index p_index = 1 is out of bounds (feeds.size() = 1).", "" },
	};
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_feed.is_null()\" is true.");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		capture.clear();
		c.query();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].file, "servers/camera/camera_server.cpp");
	}
}

TEST_F(CameraTest, ExtraServerNeverTakesOverTheSingleton) {
	ASSERT_EQ(CameraServer::get_singleton(), server);
	// As a script makes one.
	Object *extra = ClassDB::instantiate("CameraServer");
	ASSERT_NE(extra, nullptr);
	EXPECT_EQ(CameraServer::get_singleton(), server);
	memdelete(extra);
	EXPECT_EQ(CameraServer::get_singleton(), server);
}

TEST_F(CameraTest, FeedsComeAndGoOnAnotherThreadWhileQueried) {
	server->set_monitoring_feeds(true);
	std::atomic<bool> done{ false };
	std::thread devices([&]() {
		for (int i = 0; i < 2000; i++) {
			Ref<CameraFeed> feed = memnew(CameraFeed);
			server->add_feed(feed);
			server->remove_feed(feed);
		}
		done = true;
	});
	int seen = 0;
	while (!done) {
		const TypedArray<CameraFeed> feeds = server->get_feeds();
		for (int i = 0; i < feeds.size(); i++) {
			seen += Object::cast_to<CameraFeed>(feeds[i].operator Object *()) ? 1 : 0;
		}
		const int count = server->get_feed_count();
		EXPECT_LE(count, 1);
		if (count == 1) {
			server->get_feed_by_id(1);
		}
	}
	devices.join();
	EXPECT_EQ(server->get_feed_count(), 0);
	EXPECT_TRUE(capture.errors.empty());
}
