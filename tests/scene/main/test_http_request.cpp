// The HTTP request node against a small HTTP server on loopback, in both
// modes (one step per frame, and its own thread): URL splitting, redirects,
// gzip bodies, body limits, download files, busy and cancelled requests, and
// the settings a running request uses.

#include "scene/main/http_request.h"
#include "scene/main/timer.h"

#include "core/io/compression.h"
#include "core/io/ip.h"
#include "core/object/callable_method_pointer.h"
#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/net_socket_unix.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include "test_utils.h"
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {


// Answers host names from a table.
class TableIP : public IP {
	OVCLASS(TableIP, IP);

public:
	std::map<std::string, std::vector<std::string>> answers;

	void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		auto it = answers.find(to_std(p_hostname));
		if (it != answers.end()) {
			for (const std::string &a : it->second) {
				r_addresses.push_back(IPAddress(String::utf8(a.c_str())));
			}
		}
	}
	void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const override {}
};


std::string reply_with_body(const std::string &p_body, const std::string &p_extra_headers = "", const std::string &p_status = "200 OK") {
	return "HTTP/1.1 " + p_status + "\r\nContent-Length: " + std::to_string(p_body.size()) + "\r\n" + p_extra_headers + "\r\n" + p_body;
}

bool has_header(const std::string &p_head, const std::string &p_line) {
	return p_head.find("\r\n" + p_line + "\r\n") != std::string::npos;
}

std::string gzip(const std::string &p_text) {
	std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(p_text.size(), Compression::MODE_GZIP)));
	const int64_t size = Compression::compress(out.data(), (const uint8_t *)p_text.data(), p_text.size(), Compression::MODE_GZIP);
	return std::string((const char *)out.data(), size_t(size));
}

std::string as_string(const PackedByteArray &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), size_t(p_bytes.size()));
}

class CompletionLog : public Object {
	OVCLASS(CompletionLog, Object);

public:
	struct Completion {
		int result = -1;
		int code = -1;
		PackedStringArray headers;
		PackedByteArray body;
	};
	std::vector<Completion> completions;
	void done(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
		completions.push_back({ p_result, p_code, p_headers, p_body });
	}
};

class HTTPRequestTest : public ::testing::TestWithParam<bool> {
protected:
	ErrorCapture capture;
	LoopbackHttpServer server;
	TableIP *ip = nullptr;
	SceneTree *tree = nullptr;
	HTTPRequest *request = nullptr;
	CompletionLog *log = nullptr;
	MessageQueue *owned_queue = nullptr;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		ClassDB::register_class<Node>();
		ClassDB::register_class<Timer>();
		ClassDB::register_class<HTTPRequest>();
		ClassDB::register_class<CompletionLog>();
		NetSocketUnix::register_factory();
		ip = memnew(TableIP);
		ip->answers["loopback.test"] = { "127.0.0.1" };
		Node::_init_node_hrcr_count();
		tree = memnew(SceneTree);
		tree->initialize();
		log = memnew(CompletionLog);
		request = memnew(HTTPRequest);
		request->set_use_threads(GetParam());
		request->connect("request_completed", callable_mp(log, &CompletionLog::done));
		tree->get_root()->add_child(request);
	}

	void TearDown() override {
		if (request->is_inside_tree()) {
			tree->get_root()->remove_child(request);
		}
		memdelete(request);
		MessageQueue::get_main_singleton()->flush();
		tree->finalize();
		memdelete(tree);
		memdelete(log);
		server.stop();
		memdelete(ip);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	String url(const std::string &p_path) const { return String::utf8(("http://loopback.test:" + std::to_string(server.port) + p_path).c_str()); }

	// Runs frames (steps and queue flushes) until a completion arrives.
	const CompletionLog::Completion &finish() {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (log->completions.empty() && std::chrono::steady_clock::now() < deadline) {
			if (request->is_processing_internal()) {
				request->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			MessageQueue::get_main_singleton()->flush();
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
		static const CompletionLog::Completion none;
		EXPECT_EQ(log->completions.size(), 1u);
		return log->completions.empty() ? none : log->completions.back();
	}
};

} // namespace

TEST_P(HTTPRequestTest, GetSendsPathAndQueryAndDeliversTheBody) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &r_close) {
		r_close = true;
		return reply_with_body("hello", "X-Test: 1\r\n");
	}));
	ASSERT_EQ(request->request(url("/a/b?q=1#frag"), { "X-Mine: yes" }), OK);
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(done.code, 200);
	EXPECT_EQ(as_string(done.body), "hello");
	EXPECT_TRUE(done.headers.has("X-Test: 1"));
	EXPECT_EQ(request->get_body_size(), 5);
	EXPECT_EQ(request->get_downloaded_bytes(), 5);
	const std::vector<LoopbackHttpServer::Request> seen = server.received();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].head.substr(0, seen[0].head.find("\r\n")), "GET /a/b?q=1 HTTP/1.1");
	EXPECT_TRUE(has_header(seen[0].head, "X-Mine: yes"));
	EXPECT_TRUE(has_header(seen[0].head, "Accept-Encoding: gzip, deflate"));
	EXPECT_EQ(request->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);
}

TEST_P(HTTPRequestTest, RedirectedPostIsSentAgainAsGetWithTheSameBody) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &p_request, bool &r_close) {
		r_close = true;
		if (p_request.head.rfind("POST /old", 0) == 0) {
			return std::string("HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n");
		}
		return reply_with_body("moved");
	}));
	ASSERT_EQ(request->request(url("/old"), { "Content-Type: text/plain", "Authorization: x", "X-Keep: 1" }, HTTPClient::METHOD_POST, "data"), OK);
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(as_string(done.body), "moved");
	const std::vector<LoopbackHttpServer::Request> seen = server.received();
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[1].head.substr(0, seen[1].head.find("\r\n")), "GET /new HTTP/1.1");
	EXPECT_FALSE(has_header(seen[1].head, "Content-Type: text/plain"));
	EXPECT_FALSE(has_header(seen[1].head, "Authorization: x"));
	EXPECT_TRUE(has_header(seen[1].head, "X-Keep: 1"));
	EXPECT_EQ(seen[1].body, "data");
}

TEST_P(HTTPRequestTest, RedirectLimitEndsWithTheRedirectCode) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &r_close) {
		r_close = true;
		return std::string("HTTP/1.1 301 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
	}));
	request->set_max_redirects(2);
	ASSERT_EQ(request->request(url("/start")), OK);
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(done.result, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED);
	EXPECT_EQ(done.code, 301);
	EXPECT_TRUE(done.body.is_empty());
	EXPECT_EQ(server.received().size(), 3u);
}

TEST_P(HTTPRequestTest, GzipBodiesAreDecodedAndLimited) {
	const std::string text(5000, 'z');
	const std::string packed = gzip(text);
	ASSERT_LT(packed.size(), 200u);
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &, bool &r_close) {
		r_close = true;
		return reply_with_body(packed, "Content-Encoding: GZIP\r\n");
	}));
	struct Case {
		bool accept_gzip;
		int limit;
		int result;
		size_t body_size;
	};
	const Case cases[] = {
		{ true, -1, HTTPRequest::RESULT_SUCCESS, text.size() },
		{ false, -1, HTTPRequest::RESULT_SUCCESS, packed.size() },
		// Small on the wire, beyond the limit once decoded.
		{ true, 1000, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED, 0 },
		// The declared length alone exceeds the limit.
		{ false, 10, HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.accept_gzip) + " " + std::to_string(c.limit));
		log->completions.clear();
		request->set_accept_gzip(c.accept_gzip);
		request->set_body_size_limit(c.limit);
		ASSERT_EQ(request->request(url("/z")), OK);
		const CompletionLog::Completion &done = finish();
		EXPECT_EQ(done.result, c.result);
		EXPECT_EQ(size_t(done.body.size()), c.body_size);
		if (c.result == HTTPRequest::RESULT_SUCCESS) {
			EXPECT_EQ(as_string(done.body), c.accept_gzip ? text : packed);
		}
		EXPECT_EQ(request->get_body_size(), int(packed.size()));
	}
	const std::vector<LoopbackHttpServer::Request> seen = server.received();
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_TRUE(has_header(seen[0].head, "Accept-Encoding: gzip, deflate"));
	EXPECT_FALSE(has_header(seen[1].head, "Accept-Encoding: gzip, deflate"));
}

TEST_P(HTTPRequestTest, DownloadFileHoldsTheBody) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &r_close) {
		r_close = true;
		return reply_with_body("file contents");
	}));
	FileAccess::CreateFunc saved = FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM];
	FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = FileAccess::_create_builtin<FileAccessUnix>;
	const std::string file_name = (std::filesystem::temp_directory_path() / ("orvex_http_request_" + std::to_string(getpid()) + (GetParam() ? "_t" : "_f"))).string();
	const String path = String::utf8(file_name.c_str());
	request->set_download_file(path);
	ASSERT_EQ(request->request(url("/f")), OK);
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_TRUE(done.body.is_empty());
	Ref<FileAccess> file = FileAccess::open(path, FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	EXPECT_EQ(file->get_as_utf8_string(), "file contents");
	file.unref();
	::unlink(file_name.c_str());
	FileAccess::create_func[FileAccess::ACCESS_FILESYSTEM] = saved;
}

TEST_P(HTTPRequestTest, RefusedStartsChangeNothing) {
	const char *bad_urls[] = { "ftp://loopback.test/x", "loopback.test/x", "http://:80/" };
	for (const char *bad : bad_urls) {
		capture.clear();
		EXPECT_NE(request->request(bad), OK) << bad;
		EXPECT_FALSE(capture.errors.empty()) << bad;
	}
	capture.clear();
	EXPECT_EQ(request->request("ftp://h/x"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(count_text(capture, "Invalid URL scheme: 'ftp://'."), 1);

	// A second request while one runs is refused and the first completes.
	std::atomic<bool> release{ false };
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &, bool &r_close) {
		while (!release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		r_close = true;
		return reply_with_body("first");
	}));
	ASSERT_EQ(request->request(url("/one")), OK);
	capture.clear();
	EXPECT_EQ(request->request(url("/two")), ERR_BUSY);
	EXPECT_EQ(count_text(capture, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one."), 1);
	// Guarded settings stay while the connection is open.
	request->set_body_size_limit(5);
	EXPECT_EQ(request->get_body_size_limit(), -1);
	release = true;
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(as_string(done.body), "first");

	HTTPRequest *outside = memnew(HTTPRequest);
	capture.clear();
	EXPECT_EQ(outside->request(url("/x")), ERR_UNCONFIGURED);
	memdelete(outside);
}

TEST_P(HTTPRequestTest, CancelAndLeavingTheTreeEndSilently) {
	if (GetParam()) {
		// A threaded cancel waits for the blocking client call, which here
		// waits for a server that holds its answer: only per-frame mode can
		// be cancelled mid-answer without a race.
		GTEST_SKIP();
	}
	std::atomic<bool> release{ false };
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &, bool &r_close) {
		while (!release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		r_close = true;
		return reply_with_body("late");
	}));
	ASSERT_EQ(request->request(url("/slow")), OK);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	request->cancel_request();
	EXPECT_EQ(request->request(url("/slow")), OK);
	tree->get_root()->remove_child(request);
	release = true;
	for (int i = 0; i < 50; i++) {
		MessageQueue::get_main_singleton()->flush();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_TRUE(log->completions.empty());
	EXPECT_EQ(request->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);
}

// The time-out counts frames of unscaled time from the start of the request;
// when it runs out the request is cancelled and ends with the time-out result.
// The node's only child is the timer that counts it.
TEST_P(HTTPRequestTest, TimeoutEndsARequestTheServerHoldsAnswering) {
	ASSERT_EQ(request->get_child_count(), 1);
	EXPECT_NE(Object::cast_to<Timer>(request->get_child(0)), nullptr);

	std::atomic<bool> stop{ false };
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &, bool &r_close) {
		// Held until the request gave up (a threaded cancel waits for the
		// blocking read to return) or for half a second at most.
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
		while (!stop && std::chrono::steady_clock::now() < until) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		r_close = true;
		return reply_with_body("late");
	}));
	Engine *own_engine = Engine::get_singleton() ? nullptr : memnew(Engine);
	// The unscaled frame step is what counts, whatever the time scale.
	Engine::get_singleton()->process_step.set(0.1);
	Engine::get_singleton()->set_time_scale(0.0);

	request->set_timeout(0.25);
	ASSERT_EQ(request->request(url("/held")), OK);
	int frames = 0;
	while (log->completions.empty() && frames < 100) {
		tree->process(0.0);
		MessageQueue::get_main_singleton()->flush();
		frames++;
	}
	stop = true;
	ASSERT_EQ(log->completions.size(), 1u);
	EXPECT_EQ(log->completions[0].result, int(HTTPRequest::RESULT_TIMEOUT));
	EXPECT_EQ(log->completions[0].code, 0);
	EXPECT_TRUE(log->completions[0].body.is_empty());
	EXPECT_GE(frames, 3);
	EXPECT_LE(frames, 5);
	EXPECT_EQ(request->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);

	Engine::get_singleton()->set_time_scale(1.0);
	Engine::get_singleton()->process_step.set(0.0);
	if (own_engine) {
		memdelete(own_engine);
	}
}

TEST_P(HTTPRequestTest, RunningRequestKeepsTheSettingsOfItsStart) {
	// The server holds its first answer until the main thread has changed
	// the settings; the request must still follow the redirect and decode.
	std::atomic<bool> changed{ false };
	const std::string packed = gzip("decoded");
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &p_request, bool &r_close) {
		r_close = true;
		if (p_request.head.rfind("GET /first", 0) == 0) {
			while (!changed) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return std::string("HTTP/1.1 302 Found\r\nLocation: /second\r\nContent-Length: 0\r\n\r\n");
		}
		return reply_with_body(packed, "Content-Encoding: gzip\r\n");
	}));
	ASSERT_EQ(request->request(url("/first")), OK);
	std::thread changer([&] {
		for (int i = 0; i < 200; i++) {
			request->set_max_redirects(i % 2 ? 0 : 8);
			request->set_accept_gzip(i % 2 == 0);
		}
	});
	changer.join();
	request->set_max_redirects(0);
	request->set_accept_gzip(false);
	changed = true;
	const CompletionLog::Completion &done = finish();
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(as_string(done.body), "decoded");
	EXPECT_EQ(request->get_max_redirects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, HTTPRequestTest, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool> &p_info) {
	return std::string(p_info.param ? "Threaded" : "PerFrame");
});
