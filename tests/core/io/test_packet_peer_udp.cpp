// UDP peers on loopback: binding, connecting, sending and receiving, the
// broadcast flag, the receive queue's limit and waiting.

#include "core/io/packet_peer_udp.h"

#include "socket_test_fixture.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class PacketPeerUDPTest : public SocketFixture {
protected:
	static Vector<uint8_t> bytes(int p_size, uint8_t p_fill) {
		Vector<uint8_t> v;
		v.resize(p_size);
		for (int i = 0; i < p_size; i++) {
			v.write[i] = uint8_t(p_fill + i);
		}
		return v;
	}

	static Vector<uint8_t> as_vector(const uint8_t *p_data, int p_size) {
		Vector<uint8_t> v;
		v.resize(p_size);
		for (int i = 0; i < p_size; i++) {
			v.write[i] = p_data[i];
		}
		return v;
	}

	// Sends from `p_from` to 127.0.0.1 at `p_port`.
	static void send_to(const Ref<PacketPeerUDP> &p_from, int p_port, const Vector<uint8_t> &p_data) {
		ASSERT_EQ(p_from->set_dest_address(IPAddress("127.0.0.1"), p_port), OK);
		ASSERT_EQ(p_from->put_packet(p_data.ptr(), p_data.size()), OK);
	}

	// Waits until `p_peer` has `p_count` packets queued.
	static bool has_packets(const Ref<PacketPeerUDP> &p_peer, int p_count) {
		return eventually([&] { return p_peer->get_available_packet_count() >= p_count; });
	}
};

TEST_F(PacketPeerUDPTest, BoundPeerReceivesWithSenderAndRepliesToIt) {
	Ref<PacketPeerUDP> server, client;
	server.instantiate();
	client.instantiate();
	ASSERT_EQ(server->bind(0, IPAddress("127.0.0.1")), OK);
	EXPECT_TRUE(server->is_bound());
	const int port = server->get_local_port();
	ASSERT_GT(port, 0);
	EXPECT_EQ(server->get_max_packet_size(), 512);
	EXPECT_EQ(to_std(String(server->get_packet_address())), "");

	// An unbound sender opens its socket on demand and can receive the reply.
	send_to(client, port, bytes(3, 1));
	send_to(client, port, bytes(1000, 9));
	EXPECT_TRUE(client->is_bound());
	ASSERT_TRUE(has_packets(server, 2));

	const uint8_t *data = nullptr;
	int size = 0;
	ASSERT_EQ(server->get_packet(&data, size), OK);
	EXPECT_EQ(as_vector(data, size), bytes(3, 1));
	EXPECT_EQ(to_std(String(server->get_packet_address())), "127.0.0.1");
	EXPECT_EQ(to_std(String(call_bound("PacketPeerUDP", server.ptr(), "get_packet_ip"))), "127.0.0.1");
	EXPECT_EQ(server->get_packet_port(), client->get_local_port());
	ASSERT_EQ(server->get_packet(&data, size), OK);
	EXPECT_EQ(size, 1000);

	// An empty queue: unavailable, without a report.
	{
		ErrorCapture capture;
		EXPECT_EQ(server->get_packet(&data, size), ERR_UNAVAILABLE);
		EXPECT_TRUE(capture.errors.empty());
	}

	ASSERT_EQ(server->set_dest_address(server->get_packet_address(), server->get_packet_port()), OK);
	ASSERT_EQ(server->put_packet(bytes(5, 50).ptr(), 5), OK);
	ASSERT_TRUE(has_packets(client, 1));
	ASSERT_EQ(client->get_packet(&data, size), OK);
	EXPECT_EQ(as_vector(data, size), bytes(5, 50));
	EXPECT_EQ(client->get_packet_port(), port);
}

TEST_F(PacketPeerUDPTest, ConnectedPeerTakesOnlyItsHostAndFlushesTheQueue) {
	Ref<PacketPeerUDP> a, b, stranger;
	a.instantiate();
	b.instantiate();
	stranger.instantiate();
	ASSERT_EQ(a->bind(0, IPAddress("127.0.0.1")), OK);
	ASSERT_EQ(b->bind(0, IPAddress("127.0.0.1")), OK);
	const int a_port = a->get_local_port();

	send_to(stranger, a_port, bytes(4, 0));
	ASSERT_TRUE(has_packets(a, 1));

	ASSERT_EQ(a->connect_to_host(IPAddress("127.0.0.1"), b->get_local_port()), OK);
	EXPECT_TRUE(a->is_socket_connected());
	EXPECT_EQ(a->get_available_packet_count(), 0);

	{
		// The destination of a connected peer cannot be changed.
		ErrorCapture capture;
		EXPECT_EQ(a->set_dest_address(IPAddress("127.0.0.1"), 9), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Destination address cannot be set for connected sockets");
	}

	send_to(stranger, a_port, bytes(4, 0));
	send_to(b, a_port, bytes(6, 60));
	ASSERT_TRUE(has_packets(a, 1));
	const uint8_t *data = nullptr;
	int size = 0;
	ASSERT_EQ(a->get_packet(&data, size), OK);
	EXPECT_EQ(as_vector(data, size), bytes(6, 60));
	EXPECT_EQ(a->get_available_packet_count(), 0);

	// A connected peer sends without an address, to its host.
	ASSERT_EQ(a->put_packet(bytes(2, 20).ptr(), 2), OK);
	ASSERT_TRUE(has_packets(b, 1));

	a->close();
	EXPECT_FALSE(a->is_bound());
	EXPECT_FALSE(a->is_socket_connected());
}

TEST_F(PacketPeerUDPTest, RefusedCalls) {
	struct Case {
		const char *what;
		std::function<Error(PacketPeerUDP *)> call;
		Error expected;
		const char *message;
	};
	const std::vector<Case> cases = {
		{ "bind port -1", [](PacketPeerUDP *p) { return p->bind(-1); }, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive)." },
		{ "bind port 65536", [](PacketPeerUDP *p) { return p->bind(65536); }, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive)." },
		{ "bind invalid address", [](PacketPeerUDP *p) { return p->bind(0, IPAddress()); }, ERR_INVALID_PARAMETER, "" },
		{ "connect port 0", [](PacketPeerUDP *p) { return p->connect_to_host(IPAddress("127.0.0.1"), 0); }, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive)." },
		{ "put without destination", [](PacketPeerUDP *p) { return p->put_packet((const uint8_t *)"x", 1); }, ERR_UNCONFIGURED, "" },
		{ "leave on a closed socket", [](PacketPeerUDP *p) { return p->leave_multicast_group(IPAddress("224.0.0.1"), "lo"); }, ERR_UNCONFIGURED, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Ref<PacketPeerUDP> peer;
		peer.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(c.call(peer.ptr()), c.expected);
		ASSERT_EQ(capture.errors.size(), 1u);
		if (*c.message) {
			EXPECT_EQ(capture.errors[0].message, c.message);
		}
		EXPECT_FALSE(peer->is_bound());
	}

	// A closed socket: no count and no packet, quietly.
	Ref<PacketPeerUDP> closed;
	closed.instantiate();
	ErrorCapture capture;
	const uint8_t *data = nullptr;
	int size = 0;
	EXPECT_EQ(closed->get_available_packet_count(), -1);
	EXPECT_EQ(closed->get_packet(&data, size), FAILED);
	EXPECT_TRUE(capture.errors.empty());

	ASSERT_EQ(closed->bind(0), OK);
	EXPECT_EQ(closed->bind(0), ERR_ALREADY_IN_USE);
}

TEST_F(PacketPeerUDPTest, QueueKeepsWhatFitsAndDropsTheRest) {
	// A receive size of 1000 gives a 1024-byte queue holding 1023 bytes.
	Ref<PacketPeerUDP> receiver, sender;
	receiver.instantiate();
	sender.instantiate();
	ASSERT_EQ(receiver->bind(0, IPAddress("127.0.0.1"), 1000), OK);
	const int port = receiver->get_local_port();

	// 2 x (400 + 24) = 848 bytes; a third 400-byte payload would need 1272.
	send_to(sender, port, bytes(400, 1));
	send_to(sender, port, bytes(400, 2));
	send_to(sender, port, bytes(400, 3));
	// 1023 - 848 = 175 left: a 151-byte payload fits exactly, a 152-byte one does not.
	send_to(sender, port, bytes(152, 4));
	send_to(sender, port, bytes(151, 5));
	// Datagrams from one socket over the loopback arrive in order: once the
	// last one is queued, the two before it have been judged.
	ASSERT_TRUE(has_packets(receiver, 3));
	EXPECT_EQ(receiver->get_available_packet_count(), 3);

	const uint8_t *data = nullptr;
	int size = 0;
	const int expected_fill[] = { 1, 2, 5 };
	for (int fill : expected_fill) {
		ASSERT_EQ(receiver->get_packet(&data, size), OK);
		EXPECT_EQ(as_vector(data, size), bytes(fill == 5 ? 151 : 400, uint8_t(fill)));
	}
	EXPECT_EQ(receiver->get_available_packet_count(), 0);

	// A datagram larger than the whole queue is dropped too. The 1-byte one
	// after it is the first to arrive: nothing dropped above came in late.
	send_to(sender, port, bytes(2000, 0));
	send_to(sender, port, bytes(1, 7));
	ASSERT_TRUE(has_packets(receiver, 1));
	ASSERT_EQ(receiver->get_packet(&data, size), OK);
	EXPECT_EQ(size, 1);
}

TEST_F(PacketPeerUDPTest, BroadcastFlagAndWait) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	peer->set_broadcast_enabled(true);
	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	// Sending to the limited broadcast address needs the flag.
	ASSERT_EQ(peer->set_dest_address(IPAddress("255.255.255.255"), peer->get_local_port()), OK);
	const Error with_flag = peer->put_packet((const uint8_t *)"b", 1);
	peer->set_broadcast_enabled(false);
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->put_packet((const uint8_t *)"b", 1), FAILED);
	}
	// Where the system has no broadcast route the send fails either way.
	if (with_flag != OK) {
		EXPECT_EQ(with_flag, FAILED);
	}

	// wait blocks until a datagram arrives.
	Ref<PacketPeerUDP> receiver;
	receiver.instantiate();
	ASSERT_EQ(receiver->bind(0, IPAddress("127.0.0.1")), OK);
	const int port = receiver->get_local_port();
	const int main_tid = current_thread_id();
	std::thread later([&] {
		// Sends once the receiver sleeps in wait().
		EXPECT_TRUE(blocked_in_wait(main_tid));
		Ref<PacketPeerUDP> sender;
		sender.instantiate();
		send_to(sender, port, bytes(1, 1));
	});
	EXPECT_EQ(receiver->wait(), OK);
	later.join();
	EXPECT_EQ(receiver->get_available_packet_count(), 1);
}

TEST_F(PacketPeerUDPTest, ClosingEndsAPendingWaitWithoutReportingData) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->bind(0, IPAddress("127.0.0.1")), OK);
	ErrorCapture capture;
	const int result = wait_ended_by(peer, [&] { peer->close(); });
	ASSERT_NE(result, -1);
	EXPECT_NE(result, int(OK));
	EXPECT_EQ(peer->get_available_packet_count(), -1);
}

} // namespace
