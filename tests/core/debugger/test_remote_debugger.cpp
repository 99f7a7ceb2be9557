#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "core/io/tcp_server.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/socket_test_fixture.h"

#include <thread>

namespace {

// The front end's side of the connection, written here from the wire format:
// a 4-byte little-endian length, then one encoded value.
class RemoteDebuggerTest : public SocketFixture {
protected:
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> front;
	Ref<RemoteDebuggerPeerTCP> peer;
	ErrorCapture *capture = nullptr;

	void SetUp() override {
		SocketFixture::SetUp();
		capture = new ErrorCapture();
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		const String uri = "tcp://127.0.0.1:" + String::num_int64(server->get_local_port());
		RemoteDebuggerPeer *created = RemoteDebuggerPeerTCP::create_tcp(uri);
		ASSERT_NE(created, nullptr);
		peer = Ref<RemoteDebuggerPeerTCP>(static_cast<RemoteDebuggerPeerTCP *>(created));
		ASSERT_TRUE(eventually([&]() { return server->is_connection_available(); }));
		front = server->take_connection();
		ASSERT_TRUE(front.is_valid());
	}

	void TearDown() override {
		if (peer.is_valid()) {
			peer->close();
		}
		peer.unref();
		front.unref();
		server.unref();
		delete capture;
		SocketFixture::TearDown();
	}

	void send_raw(const Variant &p_value) {
		int len = 0;
		ASSERT_EQ(encode_variant(p_value, nullptr, len), OK);
		Vector<uint8_t> buf;
		buf.resize(len + 4);
		encode_uint32(len, buf.ptrw());
		encode_variant(p_value, buf.ptrw() + 4, len);
		ASSERT_EQ(front->put_data(buf.ptr(), buf.size()), OK);
	}

	Variant receive() {
		uint8_t head[4];
		EXPECT_EQ(front->get_data(head, 4), OK);
		const uint32_t len = decode_uint32(head);
		Vector<uint8_t> buf;
		buf.resize(len);
		EXPECT_EQ(front->get_data(buf.ptrw(), len), OK);
		Variant v;
		int used = 0;
		EXPECT_EQ(decode_variant(v, buf.ptr(), len, &used), OK);
		EXPECT_EQ((uint32_t)used, len);
		return v;
	}

	// The next message that is not forwarded output or an error report.
	Array receive_protocol() {
		while (true) {
			const Array msg = receive();
			if (msg.is_empty() || (to_std(msg[0]) != "error" && to_std(msg[0]) != "output")) {
				return msg;
			}
		}
	}

	static Array message(const String &p_name, int64_t p_thread, const Array &p_data) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(p_thread);
		msg.push_back(p_data);
		return msg;
	}
};

} // namespace

TEST_F(RemoteDebuggerTest, PeerFramesMessagesBothWays) {
	Array out;
	out.push_back("hello");
	out.push_back(42);
	ASSERT_EQ(peer->put_message(out), OK);
	EXPECT_EQ(Array(receive()), out);

	// A value that is not an Array is dropped; the next packet still arrives.
	Dictionary d;
	d["k"] = 1;
	send_raw(d);
	const Array in = message("ping", 1, Array());
	send_raw(in);
	ASSERT_TRUE(eventually([&]() { return peer->has_message(); }));
	EXPECT_EQ(peer->get_message(), in);
	EXPECT_TRUE(peer->is_peer_connected());
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].error, "Condition \"var.get_type() != Variant::ARRAY\" is true. Continuing.");
	EXPECT_EQ(capture->errors[0].message, "Malformed packet received, not an Array.");

	// An empty queue answers an empty Array with its report.
	capture->clear();
	EXPECT_TRUE(peer->get_message().is_empty());
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "No remote debugger messages in queue." }));
}

TEST_F(RemoteDebuggerTest, OversizedPacketDisconnects) {
	uint8_t head[4];
	encode_uint32(8388613, head);
	ASSERT_EQ(front->put_data(head, 4), OK);
	ASSERT_TRUE(eventually([&]() { return !peer->is_peer_connected(); }));
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "Remote debugger: Packet too large (8388613 > 8388612 bytes). Disconnecting." }));
}

TEST_F(RemoteDebuggerTest, OutgoingQueueLimit) {
	// Stop the worker so that nothing is sent.
	peer->close();
	const int limit = peer->get_max_queued_messages();
	for (int i = 0; i < limit; i++) {
		ASSERT_EQ(peer->put_message(Array()), OK);
	}
	EXPECT_EQ(peer->put_message(Array()), ERR_OUT_OF_MEMORY);
}

TEST_F(RemoteDebuggerTest, PortOutOfRangeIsRefused) {
	EXPECT_EQ(RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:70000"), nullptr);
	EXPECT_EQ(RemoteDebuggerPeerTCP::create_tcp("unix:///tmp/x"), nullptr);
	EXPECT_EQ(capture->errors.back().error, "Condition \"!p_uri.begins_with(\"tcp://\")\" is true. Returning: nullptr");
}

namespace {

class TestRemoteDebugger : public RemoteDebugger {
public:
	explicit TestRemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) :
			RemoteDebugger(p_peer) {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
};

} // namespace

// A malformed request inside a break ends the break with its report and
// leaves it properly ("debug_exit"), instead of leaving the thread marked as
// stopped; the break loop also serves breakpoints and stepping.
TEST_F(RemoteDebuggerTest, BreakLoopCommandsAndMalformedRequest) {
	TestRemoteDebugger *debugger = memnew(TestRemoteDebugger(peer));
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();

	struct Case {
		const char *command;
		Array data;
		const char *error; // The report that ends the break, or null.
	};
	Array bp;
	bp.push_back("res://a.ov");
	bp.push_back(10);
	bp.push_back(true);
	Array short_bp;
	short_bp.push_back("res://a.ov");
	const Case cases[] = {
		{ "breakpoint", short_bp, "Condition \"data.size() < 3\" is true." },
		{ "set_skip_breakpoints", Array(), "Condition \"data.is_empty()\" is true." },
		{ "breakpoint", bp, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		capture->clear();
		std::thread stopped([&]() { sd->debug(nullptr, true, false); });
		const Array enter = receive_protocol();
		ASSERT_EQ(to_std(enter[0]), "debug_enter");
		const int64_t tid = Array(enter[2])[3];
		send_raw(message(c.command, tid, c.data));
		if (!c.error) {
			send_raw(message("next", tid, Array()));
		}
		const Array exit = receive_protocol();
		EXPECT_EQ(to_std(exit[0]), "debug_exit");
		stopped.join();
		if (c.error) {
			ASSERT_FALSE(capture->errors.empty());
			EXPECT_EQ(capture->errors[0].error, c.error);
			EXPECT_EQ(capture->errors[0].function, "debug");
		}
	}
	EXPECT_TRUE(sd->is_breakpoint(10, "res://a.ov"));

	// Outside a break the "core" capture serves the main thread's messages.
	Array unset;
	unset.push_back("res://a.ov");
	unset.push_back(10);
	unset.push_back(false);
	send_raw(message("breakpoint", Thread::MAIN_ID, unset));
	ASSERT_TRUE(eventually([&]() {
		debugger->poll_events(false);
		return !sd->is_breakpoint(10, "res://a.ov");
	}));
	memdelete(debugger);
}
