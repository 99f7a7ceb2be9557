// TCP streams on loopback against a TCPServer: connecting, status changes,
// data both ways, the peer closing, refused and timed-out connections.

#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"

#include "socket_test_fixture.h"

#include <thread>
#include <vector>

namespace {

class StreamPeerTCPTest : public SocketFixture {
protected:
	Ref<TCPServer> server;
	int port = 0;

	void SetUp() override {
		SocketFixture::SetUp();
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		port = server->get_local_port();
		ASSERT_GT(port, 0);
	}
	void TearDown() override {
		server.unref();
		SocketFixture::TearDown();
	}

	// A connected client and the server's end of the same connection.
	void connect_pair(Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_accepted) {
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(IPAddress("127.0.0.1"), port), OK);
		const StreamPeerSocket::Status s = r_client->get_status();
		ASSERT_TRUE(s == StreamPeerSocket::STATUS_CONNECTING || s == StreamPeerSocket::STATUS_CONNECTED);
		ASSERT_TRUE(eventually([&] {
			r_client->poll();
			return r_client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
		}));
		ASSERT_TRUE(eventually([&] {
			r_accepted = server->take_connection();
			return r_accepted.is_valid();
		}));
	}
};

TEST_F(StreamPeerTCPTest, ConnectsAndTheAcceptedStreamNamesBothEnds) {
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(client, accepted);

	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(to_std(String(accepted->get_connected_host())), "127.0.0.1");
	EXPECT_EQ(accepted->get_connected_port(), client->get_local_port());
	EXPECT_EQ(accepted->get_local_port(), port);
	EXPECT_EQ(to_std(String(client->get_connected_host())), "127.0.0.1");
	EXPECT_EQ(client->get_connected_port(), port);

	// A second connect while connected is refused.
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), port), ERR_ALREADY_IN_USE);

	accepted->disconnect_from_host();
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_FALSE(accepted->get_connected_host().is_valid());
	EXPECT_EQ(accepted->get_connected_port(), 0);
}

TEST_F(StreamPeerTCPTest, TypedValuesTravelBothWays) {
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(client, accepted);

	client->put_32(-123456);
	client->put_double(2.5);
	client->put_utf8_string(String::utf8("héllo"));
	client->put_var(Variant(42));
	EXPECT_EQ(accepted->get_32(), -123456);
	EXPECT_EQ(accepted->get_double(), 2.5);
	EXPECT_EQ(to_std(accepted->get_utf8_string()), "héllo");
	EXPECT_EQ(int(accepted->get_var()), 42);

	accepted->put_u64(0x0123456789abcdefULL);
	accepted->put_string("back");
	EXPECT_EQ(client->get_u64(), 0x0123456789abcdefULL);
	EXPECT_EQ(to_std(client->get_string()), "back");

	// Nothing waiting: a partial read takes nothing and stays connected.
	uint8_t buf[8];
	int got = -1;
	EXPECT_EQ(client->get_partial_data(buf, sizeof(buf), got), OK);
	EXPECT_EQ(got, 0);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);
}

TEST_F(StreamPeerTCPTest, PartialWriteStopsWhenFullAndBlockingWriteSendsAll) {
	Ref<StreamPeerTCP> client, accepted;
	connect_pair(client, accepted);

	const int size = 16 * 1024 * 1024;
	std::vector<uint8_t> data(size);
	for (int i = 0; i < size; i++) {
		data[i] = uint8_t(i * 7);
	}
	int sent = -1;
	ASSERT_EQ(client->put_partial_data(data.data(), size, sent), OK);
	EXPECT_GE(sent, 0);
	EXPECT_LT(sent, size);

	// A reader drains the other end while the blocking write sends the rest.
	std::vector<uint8_t> received(size);
	Error read_err = FAILED;
	std::thread reader([&] { read_err = accepted->get_data(received.data(), size); });
	const Error write_err = client->put_data(data.data() + sent, size - sent);
	reader.join();
	ASSERT_EQ(write_err, OK);
	ASSERT_EQ(read_err, OK);
	EXPECT_TRUE(received == data);
}

TEST_F(StreamPeerTCPTest, PeerClosingIsSeenByPollAndByReads) {
	for (bool by_poll : { true, false }) {
		SCOPED_TRACE(by_poll ? "poll" : "partial read");
		Ref<StreamPeerTCP> client, accepted;
		connect_pair(client, accepted);
		accepted->disconnect_from_host();

		if (by_poll) {
			ASSERT_TRUE(eventually([&] {
				EXPECT_EQ(client->poll(), OK);
				return client->get_status() != StreamPeerSocket::STATUS_CONNECTED;
			}));
			EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
		} else {
			uint8_t b = 0;
			int got = -1;
			Error err = OK;
			ASSERT_TRUE(eventually([&] {
				err = client->get_partial_data(&b, 1, got);
				return err != OK || got != 0;
			}));
			EXPECT_EQ(err, ERR_FILE_EOF);
			EXPECT_EQ(got, 0);
			EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
		}

		// Data operations on a stream that is not connected fail quietly.
		ErrorCapture capture;
		uint8_t b = 0;
		int n = 0;
		EXPECT_EQ(client->put_data(&b, 1), FAILED);
		EXPECT_EQ(client->put_partial_data(&b, 1, n), FAILED);
		EXPECT_EQ(client->get_data(&b, 1), FAILED);
		EXPECT_EQ(client->get_partial_data(&b, 1, n), FAILED);
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST_F(StreamPeerTCPTest, RefusedConnectionFailsAtOnceOrOnPoll) {
	server->stop();
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ErrorCapture capture;
	const Error err = client->connect_to_host(IPAddress("127.0.0.1"), port);
	if (err == FAILED) {
		EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
		ASSERT_FALSE(capture.shown().empty());
		EXPECT_EQ(capture.shown().back(), "Connection to remote host failed!");
		return;
	}
	ASSERT_EQ(err, OK);
	Error poll_err = OK;
	ASSERT_TRUE(eventually([&] {
		poll_err = client->poll();
		return client->get_status() != StreamPeerSocket::STATUS_CONNECTING;
	}));
	EXPECT_EQ(poll_err, ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_ERROR);

	// Refused until the stream is reset.
	EXPECT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), port), ERR_ALREADY_IN_USE);
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST_F(StreamPeerTCPTest, PortAndAddressChecks) {
	struct Case {
		const char *what;
		bool bind;
		int port;
		const char *host;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "remote port 0", false, 0, "127.0.0.1", ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "remote port 65536", false, 65536, "127.0.0.1", ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "invalid host", false, 80, "", ERR_INVALID_PARAMETER, "" },
		{ "local port -1", true, -1, "*", ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive)." },
		{ "local port 65536", true, 65536, "*", ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Ref<StreamPeerTCP> peer;
		peer.instantiate();
		ErrorCapture capture;
		const IPAddress host = String(c.host).is_empty() ? IPAddress() : IPAddress(c.host);
		const Error err = c.bind ? peer->bind(c.port, host) : peer->connect_to_host(host, c.port);
		EXPECT_EQ(err, c.expected);
		ASSERT_EQ(capture.errors.size(), 1u);
		if (*c.message) {
			EXPECT_EQ(capture.errors[0].message, c.message);
		}
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	}

	// A bound stream keeps its socket and connects from the bound port.
	Ref<StreamPeerTCP> bound;
	bound.instantiate();
	ASSERT_EQ(bound->bind(0, IPAddress("127.0.0.1")), OK);
	const int local = bound->get_local_port();
	EXPECT_GT(local, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(bound->bind(0, IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	}
	ASSERT_EQ(bound->connect_to_host(IPAddress("127.0.0.1"), port), OK);
	Ref<StreamPeerTCP> accepted;
	ASSERT_TRUE(eventually([&] {
		accepted = server->take_connection();
		return accepted.is_valid();
	}));
	EXPECT_EQ(accepted->get_connected_port(), local);
}

TEST_F(StreamPeerTCPTest, ScriptConnectTakesAddressTextOrResolvesNames) {
	Ref<StreamPeerTCP> by_ip;
	by_ip.instantiate();
	EXPECT_EQ(int(call_bound("StreamPeerTCP", by_ip.ptr(), "connect_to_host", { "127.0.0.1", port })), OK);
	EXPECT_NE(by_ip->get_status(), StreamPeerSocket::STATUS_NONE);

	Ref<StreamPeerTCP> by_name;
	by_name.instantiate();
	EXPECT_EQ(int(call_bound("StreamPeerTCP", by_name.ptr(), "connect_to_host", { "localhost", port })), OK);
	EXPECT_EQ(to_std(String(by_name->get_connected_host())), "127.0.0.1");

	Ref<StreamPeerTCP> unknown;
	unknown.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(int(call_bound("StreamPeerTCP", unknown.ptr(), "connect_to_host", { "nowhere.invalid", port })), ERR_CANT_RESOLVE);
	EXPECT_EQ(unknown->get_status(), StreamPeerSocket::STATUS_NONE);
}

// A socket whose connect never completes, so that only the deadline ends it.
class NeverConnectingSocket : public NetSocket {
public:
	bool open_flag = false;
	static NetSocket *make() { return memnew(NeverConnectingSocket); }
	static void install() { _create = make; }

	Error open(Family, Protocol, IP::Type &) override {
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(const Address &) override { return OK; }
	Error listen(int) override { return OK; }
	Error connect_to_host(const Address &) override { return ERR_BUSY; }
	Error poll(PollKind, int) const override { return ERR_BUSY; }
	Error recv(uint8_t *, int, int &) override { return ERR_BUSY; }
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return ERR_BUSY; }
	Error send(const uint8_t *, int, int &) override { return ERR_BUSY; }
	Error sendto(const uint8_t *, int, int &, const IPAddress &, uint16_t) override { return ERR_BUSY; }
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return 0; }
	Error get_socket_address(Address *) const override { return FAILED; }
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return OK; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return OK; }
};

TEST_F(StreamPeerTCPTest, ConnectingEndsInErrorOnlyAfterTheDeadline) {
	NeverConnectingSocket::install();
	Ref<StreamPeerTCP> client;
	client.instantiate();
	NetSocketUnix::register_factory();

	ASSERT_EQ(client->connect_to_host(IPAddress("192.0.2.1"), 80), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	os->shift_usec = 29 * 1000000ULL;
	EXPECT_EQ(client->poll(), OK);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTING);

	os->shift_usec = 30 * 1000000ULL + 5000;
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_ERROR);
}

} // namespace
