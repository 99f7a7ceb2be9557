// Unix-domain socket streams and their server, under a temporary folder.

#include "core/io/stream_peer_uds.h"
#include "core/io/uds_server.h"

#include "socket_test_fixture.h"

#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

class StreamPeerUDSTest : public SocketFixture {
protected:
	static bool exists(const String &p_path) {
		struct stat st;
		return stat(p_path.utf8().get_data(), &st) == 0;
	}
};

TEST_F(StreamPeerUDSTest, ConnectsCarriesDataAndNamesThePath) {
	const String sock_path = path("sö©k");
	Ref<UDSServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(sock_path), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_TRUE(exists(sock_path));

	Ref<StreamPeerUDS> client;
	client.instantiate();
	ASSERT_EQ(client->connect_to_host(sock_path), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
	}));
	EXPECT_EQ(to_std(client->get_connected_path()), to_std(sock_path));

	Ref<StreamPeerSocket> accepted;
	ASSERT_TRUE(eventually([&] {
		accepted = server->take_socket_connection();
		return accepted.is_valid();
	}));
	Ref<StreamPeerUDS> accepted_uds = accepted;
	ASSERT_TRUE(accepted_uds.is_valid());
	EXPECT_EQ(accepted_uds->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(to_std(accepted_uds->get_connected_path()), "");

	client->put_u32(0xdeadbeef);
	client->put_utf8_string("over unix");
	EXPECT_EQ(accepted_uds->get_u32(), 0xdeadbeefu);
	EXPECT_EQ(to_std(accepted_uds->get_utf8_string()), "over unix");
	accepted_uds->put_16(-2);
	EXPECT_EQ(client->get_16(), -2);

	// The server going away leaves accepted streams alone.
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(exists(sock_path));
	accepted_uds->put_8(7);
	EXPECT_EQ(client->get_8(), 7);

	client->disconnect_from_host();
	EXPECT_EQ(to_std(client->get_connected_path()), "");
	ASSERT_TRUE(eventually([&] {
		accepted_uds->poll();
		return accepted_uds->get_status() == StreamPeerSocket::STATUS_NONE;
	}));
}

TEST_F(StreamPeerUDSTest, RefusedArgumentsAndStates) {
	ErrorCapture capture;
	Ref<StreamPeerUDS> peer;
	peer.instantiate();
	EXPECT_EQ(peer->connect_to_host(""), ERR_INVALID_PARAMETER);

	ASSERT_EQ(peer->bind(path("client")), OK);
	EXPECT_EQ(peer->connect_to_host(path("server")), ERR_ALREADY_IN_USE);
	EXPECT_EQ(peer->bind(path("client2")), ERR_ALREADY_IN_USE);

	// Nothing listens at the path: the connect fails at once and can be retried.
	Ref<StreamPeerUDS> lonely;
	lonely.instantiate();
	capture.clear();
	EXPECT_EQ(lonely->connect_to_host(path("nobody")), FAILED);
	EXPECT_EQ(lonely->get_status(), StreamPeerSocket::STATUS_NONE);
	ASSERT_FALSE(capture.shown().empty());
	EXPECT_EQ(capture.shown().back(), "Connection to remote host failed!");
	EXPECT_EQ(lonely->connect_to_host(path("nobody")), FAILED);
}

TEST_F(StreamPeerUDSTest, ServerPathRules) {
	ErrorCapture capture;
	Ref<UDSServer> server;
	server.instantiate();
	EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(server->is_listening());

	// A regular file at the path is kept and refused.
	const String file_path = path("regular");
	std::ofstream(to_std(file_path)) << "keep";
	EXPECT_EQ(server->listen(file_path), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(server->is_listening());
	EXPECT_TRUE(exists(file_path));

	// A stale socket file, left by a process that did not clean up, is replaced.
	const String stale = path("stale");
	{
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		ASSERT_GE(fd, 0);
		sockaddr_un addr = {};
		addr.sun_family = AF_UNIX;
		strncpy(addr.sun_path, stale.utf8().get_data(), sizeof(addr.sun_path) - 1);
		ASSERT_EQ(::bind(fd, (sockaddr *)&addr, sizeof(addr)), 0);
		::close(fd);
	}
	ASSERT_TRUE(exists(stale));
	ASSERT_EQ(server->listen(stale), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_EQ(server->listen(stale), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(server->is_listening());

	server->stop();
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_FALSE(exists(stale));
	EXPECT_EQ(server->take_connection().is_valid(), false);
}

} // namespace
