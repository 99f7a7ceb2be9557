// TCP servers on loopback: listening, refusals, taking connections, stopping.

#include "core/io/stream_peer_tcp.h"
#include "core/io/tcp_server.h"

#include "socket_test_fixture.h"

namespace {

using TCPServerTest = SocketFixture;

TEST_F(TCPServerTest, ListensTakesEachPendingConnectionAndStops) {
	Ref<TCPServer> server;
	server.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(server->get_local_port(), 0);
		EXPECT_FALSE(server->is_listening());
	}
	ASSERT_EQ(server->listen(0), OK);
	const int port = server->get_local_port();
	EXPECT_GT(port, 0);
	EXPECT_TRUE(server->is_listening());

	// Nothing pending: none, without a report.
	{
		ErrorCapture capture;
		EXPECT_TRUE(server->take_connection().is_null());
		EXPECT_TRUE(capture.errors.empty());
	}

	// The wildcard listener takes IPv4 clients; two waiting clients give two streams.
	Ref<StreamPeerTCP> a, b;
	a.instantiate();
	b.instantiate();
	ASSERT_EQ(a->connect_to_host(IPAddress("127.0.0.1"), port), OK);
	ASSERT_EQ(b->connect_to_host(IPAddress("127.0.0.1"), port), OK);
	ASSERT_TRUE(eventually([&] {
		a->poll();
		b->poll();
		return a->get_status() == StreamPeerSocket::STATUS_CONNECTED && b->get_status() == StreamPeerSocket::STATUS_CONNECTED;
	}));
	Ref<StreamPeerTCP> first, second;
	ASSERT_TRUE(eventually([&] { return (first = server->take_connection()).is_valid(); }));
	ASSERT_TRUE(eventually([&] { return (second = server->take_connection()).is_valid(); }));
	EXPECT_NE(first->get_connected_port(), second->get_connected_port());
	Ref<StreamPeerSocket> none = server->take_socket_connection();
	EXPECT_TRUE(none.is_null());

	// Accepted streams outlive the server's listening.
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	first->put_32(5);
	EXPECT_EQ((a->get_local_port() == first->get_connected_port() ? a : b)->get_32(), 5);

	// The server can listen again after stopping.
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	EXPECT_TRUE(server->is_listening());
}

TEST_F(TCPServerTest, RefusedListens) {
	Ref<TCPServer> holder;
	holder.instantiate();
	ASSERT_EQ(holder->listen(0, IPAddress("127.0.0.1")), OK);
	const uint16_t taken = uint16_t(holder->get_local_port());

	ErrorCapture capture;
	EXPECT_EQ(holder->listen(0), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(holder->is_listening());

	Ref<TCPServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(taken, IPAddress("127.0.0.1")), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(other->is_listening());
	EXPECT_EQ(other->listen(0, IPAddress()), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(other->is_listening());
	EXPECT_EQ(other->listen(0, IPAddress("127.0.0.1")), OK);

	// The script form takes the address as text.
	Ref<TCPServer> scripted;
	scripted.instantiate();
	EXPECT_EQ(int(call_bound("TCPServer", scripted.ptr(), "listen", { 0, "127.0.0.1" })), OK);
	EXPECT_GT(int(call_bound("TCPServer", scripted.ptr(), "get_local_port")), 0);
}

TEST_F(TCPServerTest, TakeSocketConnectionGivesATCPStream) {
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ASSERT_EQ(client->connect_to_host(IPAddress("127.0.0.1"), server->get_local_port()), OK);
	Ref<StreamPeerSocket> taken;
	ASSERT_TRUE(eventually([&] { return (taken = server->take_socket_connection()).is_valid(); }));
	Ref<StreamPeerTCP> as_tcp = taken;
	ASSERT_TRUE(as_tcp.is_valid());
	EXPECT_EQ(as_tcp->get_status(), StreamPeerSocket::STATUS_CONNECTED);
}

} // namespace
