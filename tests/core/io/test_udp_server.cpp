// A UDP server on loopback: new senders become pending peers that share the
// server's socket; limits on pending peers; stopping with peers outstanding.

#include "core/io/udp_server.h"

#include "socket_test_fixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class UDPServerTest : public SocketFixture {
protected:
	Ref<UDPServer> server;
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

	Ref<PacketPeerUDP> make_client() {
		Ref<PacketPeerUDP> c;
		c.instantiate();
		EXPECT_EQ(c->bind(0, IPAddress("127.0.0.1")), OK);
		EXPECT_EQ(c->set_dest_address(IPAddress("127.0.0.1"), port), OK);
		return c;
	}

	static void send(const Ref<PacketPeerUDP> &p_client, uint8_t p_byte) {
		ASSERT_EQ(p_client->put_packet(&p_byte, 1), OK);
	}

	// A sender taken as a peer before the test starts, whose datagrams mark
	// how far the server has read.
	Ref<PacketPeerUDP> probe;
	Ref<PacketPeerUDP> probe_peer;

	void open_probe() {
		probe = make_client();
		send(probe, 0xEE);
		ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
		probe_peer = server->take_connection();
		ASSERT_TRUE(probe_peer.is_valid());
		ASSERT_EQ(next_byte(probe_peer), 0xEE);
	}

	// Polls until a datagram sent now from the probe has reached its peer.
	// Datagrams sent over the loopback from one thread arrive in the order
	// sent, so every datagram sent before has been handled by then.
	void settle() {
		ASSERT_TRUE(probe.is_valid());
		send(probe, 0xEF);
		ASSERT_TRUE(eventually([&] { return server->poll() == OK && probe_peer->get_available_packet_count() == 1; }));
		EXPECT_EQ(next_byte(probe_peer), 0xEF);
	}

	static uint8_t next_byte(const Ref<PacketPeerUDP> &p_peer) {
		const uint8_t *data = nullptr;
		int size = 0;
		EXPECT_EQ(p_peer->get_packet(&data, size), OK);
		return size == 1 ? data[0] : 0;
	}
};

TEST_F(UDPServerTest, NewSenderBecomesAPendingPeerThatRepliesFromTheServerPort) {
	open_probe();
	Ref<PacketPeerUDP> client = make_client();
	send(client, 1);
	send(client, 2);
	ASSERT_TRUE(eventually([&] {
		server->poll();
		return server->is_connection_available();
	}));
	settle();

	Ref<PacketPeerUDP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_packet_port(), client->get_local_port());
	EXPECT_EQ(to_std(String(peer->get_packet_address())), "127.0.0.1");
	// Both datagrams of the one sender went to the one peer.
	ASSERT_EQ(peer->get_available_packet_count(), 2);
	EXPECT_EQ(next_byte(peer), 1);
	EXPECT_EQ(next_byte(peer), 2);

	// Later datagrams reach the taken peer through the server's poll.
	send(client, 3);
	ASSERT_TRUE(eventually([&] {
		server->poll();
		return peer->get_available_packet_count() == 1;
	}));
	EXPECT_EQ(next_byte(peer), 3);

	// The reply leaves from the server's port.
	uint8_t reply = 9;
	ASSERT_EQ(peer->put_packet(&reply, 1), OK);
	ASSERT_TRUE(eventually([&] { return client->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_byte(client), 9);
	EXPECT_EQ(client->get_packet_port(), port);

	// A server peer is locked against changes of its socket.
	ErrorCapture capture;
	EXPECT_EQ(peer->connect_to_host(IPAddress("127.0.0.1"), 9), ERR_LOCKED);
	EXPECT_EQ(peer->join_multicast_group(IPAddress("224.0.0.1"), "lo"), ERR_LOCKED);
	EXPECT_EQ(peer->leave_multicast_group(IPAddress("224.0.0.1"), "lo"), ERR_LOCKED);
	EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE);

	// Dropping the taken peer makes its sender new again.
	peer.unref();
	send(client, 4);
	ASSERT_TRUE(eventually([&] {
		server->poll();
		return server->is_connection_available();
	}));
	Ref<PacketPeerUDP> again = server->take_connection();
	ASSERT_TRUE(again.is_valid());
	EXPECT_EQ(next_byte(again), 4);
}

TEST_F(UDPServerTest, PendingLimitDropsNewSendersOnly) {
	open_probe(); // Taken: not among the pending.
	server->set_max_pending_connections(2);
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 3; i++) {
		clients.push_back(make_client());
	}
	send(clients[0], 10);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
	send(clients[1], 11);
	settle();
	send(clients[2], 12);
	settle();

	Ref<PacketPeerUDP> first = server->take_connection();
	Ref<PacketPeerUDP> second = server->take_connection();
	ASSERT_TRUE(first.is_valid() && second.is_valid());
	EXPECT_EQ(next_byte(first), 10);
	EXPECT_EQ(next_byte(second), 11);
	EXPECT_TRUE(server->take_connection().is_null());

	// With room again, the third sender is accepted on its next datagram.
	send(clients[2], 13);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
	EXPECT_EQ(next_byte(server->take_connection()), 13);

	// 0 refuses new senders while known peers keep receiving.
	server->set_max_pending_connections(0);
	Ref<PacketPeerUDP> newcomer = make_client();
	send(newcomer, 14);
	send(clients[0], 15);
	ASSERT_TRUE(eventually([&] {
		server->poll();
		return first->get_available_packet_count() == 1;
	}));
	settle();
	EXPECT_FALSE(server->is_connection_available());
}

TEST_F(UDPServerTest, LoweringTheLimitDestroysTheNewestPending) {
	open_probe();
	std::vector<Ref<PacketPeerUDP>> clients;
	for (int i = 0; i < 3; i++) {
		clients.push_back(make_client());
		send(clients.back(), uint8_t(20 + i));
		// One at a time, so that the pending order is known.
		settle();
	}
	{
		ErrorCapture capture;
		server->set_max_pending_connections(-1);
		ASSERT_EQ(capture.shown().size(), 1u);
		EXPECT_EQ(capture.shown()[0], "Max pending connections value must be a positive number (0 means refuse new connections).");
		EXPECT_EQ(server->get_max_pending_connections(), 16);
	}
	server->set_max_pending_connections(1);
	Ref<PacketPeerUDP> oldest = server->take_connection();
	ASSERT_TRUE(oldest.is_valid());
	EXPECT_EQ(next_byte(oldest), 20);
	EXPECT_TRUE(server->take_connection().is_null());
}

TEST_F(UDPServerTest, StoppingDetachesTakenPeersWhichStayUsable) {
	Ref<PacketPeerUDP> client = make_client();
	send(client, 1);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	ASSERT_TRUE(taken.is_valid());

	// A second sender left pending when the server stops.
	Ref<PacketPeerUDP> other = make_client();
	send(other, 2);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_FALSE(taken->is_socket_connected());
	EXPECT_EQ(taken->get_available_packet_count(), -1);

	// The old peer sends to its sender from a fresh socket of its own.
	uint8_t b = 5;
	ASSERT_EQ(taken->put_packet(&b, 1), OK);
	ASSERT_TRUE(eventually([&] { return client->get_available_packet_count() == 1; }));
	EXPECT_EQ(next_byte(client), 5);
	EXPECT_NE(client->get_packet_port(), port);

	// The server listens again, and a peer outliving it is left alone.
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(0, IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	}
	port = server->get_local_port();
	ASSERT_EQ(client->set_dest_address(IPAddress("127.0.0.1"), port), OK);
	send(client, 6);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
	Ref<PacketPeerUDP> attached = server->take_connection();
	server.unref();
	EXPECT_FALSE(attached->is_socket_connected());
	attached.unref();
}

TEST_F(UDPServerTest, StoppingEndsAPendingWaitOfATakenPeer) {
	Ref<PacketPeerUDP> client = make_client();
	send(client, 1);
	ASSERT_TRUE(eventually([&] { return server->poll() == OK && server->is_connection_available(); }));
	Ref<PacketPeerUDP> taken = server->take_connection();
	ASSERT_TRUE(taken.is_valid());

	ErrorCapture capture;
	const int result = wait_ended_by(taken, [&] { server->stop(); });
	ASSERT_NE(result, -1);
	EXPECT_NE(result, int(OK));
	EXPECT_FALSE(taken->is_socket_connected());
}

} // namespace
