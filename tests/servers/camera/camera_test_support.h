#pragma once

// What the camera tests share: a listener that logs the signals of feeds and
// of the camera server, and a fixture with a recording rendering server, a
// message queue and the registered camera classes.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera/camera_server.h"
#include "support/rendering_server_recorder.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CameraSignalLog : public Object {
	OVCLASS(CameraSignalLog, Object);

public:
	std::vector<std::string> events;

	void on_added(int p_id) { events.push_back("added " + std::to_string(p_id)); }
	void on_removed(int p_id) { events.push_back("removed " + std::to_string(p_id)); }
	void on_format() { events.push_back("format_changed"); }
	void on_frame() { events.push_back("frame_changed"); }

	void watch_feed(CameraFeed *p_feed) {
		p_feed->connect("format_changed", callable_mp(this, &CameraSignalLog::on_format));
		p_feed->connect("frame_changed", callable_mp(this, &CameraSignalLog::on_frame));
	}
	void watch_server(CameraServer *p_server) {
		p_server->connect("camera_feed_added", callable_mp(this, &CameraSignalLog::on_added));
		p_server->connect("camera_feed_removed", callable_mp(this, &CameraSignalLog::on_removed));
	}
};

class CameraTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RenderingServerRecorder *rs = nullptr;
	MessageQueue *queue = nullptr;
	CameraServer *server = nullptr;
	CameraSignalLog log;

	void SetUp() override {
		ClassDB::register_class<CameraFeed>();
		ClassDB::register_class<CameraServer>();
		rs = memnew(RenderingServerRecorder);
		queue = memnew(MessageQueue);
		server = CameraServer::create();
	}
	void TearDown() override {
		memdelete(server);
		memdelete(queue);
		memdelete(rs);
	}

	static Ref<Image> image(int p_width, int p_height, Image::Format p_format = Image::FORMAT_RGB8) {
		return Image::create_empty(p_width, p_height, false, p_format);
	}
};
