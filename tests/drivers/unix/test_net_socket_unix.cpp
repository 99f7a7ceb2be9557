// BSD sockets on loopback: TCP, UDP, IPv6 and Unix-domain sockets.

#include "drivers/unix/net_socket_unix.h"

#include "core/os/memory.h"
#include "drivers/unix/ip_unix.h"

#include "test_utils.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Family = NetSocket::Family;
using Address = NetSocket::Address;

class NetSocketUnixTest : public ::testing::Test {
protected:
	IP *ip = nullptr;
	std::string dir;

	void SetUp() override {
		NetSocketUnix::register_factory();
		IPUnix::register_factory();
		ip = IP::create();
		char tmpl[] = "/tmp/orvex_net_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override {
		memdelete(ip);
		const std::string cmd = "rm -rf '" + dir + "'";
		ASSERT_EQ(system(cmd.c_str()), 0);
	}

	static Ref<NetSocket> open_inet(NetSocket::Protocol p_protocol, IP::Type p_type) {
		Ref<NetSocket> s = NetSocket::create();
		IP::Type type = p_type;
		if (s.is_null() || s->open(Family::INET, p_protocol, type) != OK) {
			return Ref<NetSocket>();
		}
		return s;
	}

	static Ref<NetSocket> open_unix() {
		Ref<NetSocket> s = NetSocket::create();
		IP::Type type = IP::TYPE_NONE;
		EXPECT_EQ(s->open(Family::UNIX, NetSocket::PROTOCOL_NONE, type), OK);
		return s;
	}

	// A listening TCP socket on an ephemeral port of the address.
	static Ref<NetSocket> listen_tcp(const char *p_address, IP::Type p_type, uint16_t &r_port) {
		Ref<NetSocket> server = open_inet(NetSocket::PROTOCOL_TCP, p_type);
		if (server.is_null()) {
			return server;
		}
		server->set_reuse_address_enabled(true);
		EXPECT_EQ(server->bind(Address(IPAddress(p_address), 0)), OK);
		EXPECT_EQ(server->listen(8), OK);
		Address local;
		EXPECT_EQ(server->get_socket_address(&local), OK);
		r_port = local.get_port();
		return server;
	}

	std::string path_of_length(size_t p_length) const {
		std::string path = dir + "/";
		path.append(p_length - path.size(), 'p');
		return path;
	}
};

CharString cs(const std::string &p_text) {
	return CharString(p_text.c_str());
}

std::string received(const Ref<NetSocket> &p_sock, int p_len) {
	std::vector<uint8_t> buf(p_len);
	int read = 0;
	EXPECT_EQ(p_sock->poll(NetSocket::POLL_READ, 5000), OK);
	EXPECT_EQ(p_sock->recv(buf.data(), p_len, read), OK);
	return std::string((const char *)buf.data(), read > 0 ? read : 0);
}

void send_text(const Ref<NetSocket> &p_sock, const std::string &p_text) {
	int sent = 0;
	EXPECT_EQ(p_sock->send((const uint8_t *)p_text.data(), (int)p_text.size(), sent), OK);
	EXPECT_EQ(sent, (int)p_text.size());
}

// Connects a non-blocking client: busy first, then OK once established.
void connect_nonblocking(const Ref<NetSocket> &p_client, const Address &p_to) {
	p_client->set_blocking_enabled(false);
	Error err = p_client->connect_to_host(p_to);
	if (err == ERR_BUSY) {
		EXPECT_EQ(p_client->poll(NetSocket::POLL_WRITE, 5000), OK);
		err = p_client->connect_to_host(p_to);
	}
	EXPECT_EQ(err, OK);
}

TEST_F(NetSocketUnixTest, TcpOverLoopback) {
	uint16_t port = 0;
	Ref<NetSocket> server = listen_tcp("127.0.0.1", IP::TYPE_IPV4, port);
	ASSERT_TRUE(server.is_valid());
	ASSERT_NE(port, 0);

	// Nothing pending yet.
	EXPECT_EQ(server->poll(NetSocket::POLL_READ, 0), ERR_BUSY);

	Ref<NetSocket> client = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(client.is_valid());
	connect_nonblocking(client, Address(IPAddress("127.0.0.1"), port));
	client->set_tcp_no_delay_enabled(true);
	Address client_local;
	ASSERT_EQ(client->get_socket_address(&client_local), OK);

	ASSERT_EQ(server->poll(NetSocket::POLL_READ, 5000), OK);
	Address peer;
	Ref<NetSocket> conn = server->accept(peer);
	ASSERT_TRUE(conn.is_valid());
	EXPECT_EQ(peer.get_family(), Family::INET);
	EXPECT_EQ(String(peer.get_ip()), "127.0.0.1");
	EXPECT_EQ(peer.get_port(), client_local.get_port());
	Address conn_local;
	ASSERT_EQ(conn->get_socket_address(&conn_local), OK);
	EXPECT_EQ(String(conn_local.get_ip()), "127.0.0.1");
	EXPECT_EQ(conn_local.get_port(), port);

	// The accepted socket is non-blocking: an empty read would block.
	uint8_t buf[16];
	int read = 0;
	EXPECT_EQ(conn->recv(buf, sizeof(buf), read), ERR_BUSY);
	EXPECT_EQ(read, -1);

	send_text(client, "hello");
	ASSERT_EQ(conn->poll(NetSocket::POLL_READ, 5000), OK);
	EXPECT_EQ(conn->get_available_bytes(), 5);
	EXPECT_EQ(received(conn, 16), "hello");
	send_text(conn, "back");
	EXPECT_EQ(received(client, 16), "back");

	// The peer closed: a read gives 0, and writing to it raises no signal.
	client->close();
	EXPECT_FALSE(client->is_open());
	EXPECT_EQ(received(conn, 16), "");
	int sent = 0;
	Error err = OK;
	for (int i = 0; i < 10 && err == OK; i++) {
		err = conn->send((const uint8_t *)"x", 1, sent);
	}
	EXPECT_EQ(err, FAILED);
	EXPECT_TRUE(conn->is_open());
}

TEST_F(NetSocketUnixTest, RefusedConnectionFailsAndCloses) {
	uint16_t port = 0;
	{
		// A port that was free a moment ago and has no listener now.
		Ref<NetSocket> probe = listen_tcp("127.0.0.1", IP::TYPE_IPV4, port);
		ASSERT_TRUE(probe.is_valid());
	}
	Ref<NetSocket> client = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV4);
	ASSERT_TRUE(client.is_valid());
	EXPECT_EQ(client->connect_to_host(Address(IPAddress("127.0.0.1"), port)), FAILED);
	EXPECT_FALSE(client->is_open());

	// Non-blocking: busy, then the wait reports the error.
	client = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV4);
	client->set_blocking_enabled(false);
	Error err = client->connect_to_host(Address(IPAddress("127.0.0.1"), port));
	if (err == ERR_BUSY) {
		EXPECT_EQ(client->poll(NetSocket::POLL_WRITE, 5000), FAILED);
		err = client->connect_to_host(Address(IPAddress("127.0.0.1"), port));
	}
	EXPECT_EQ(err, FAILED);
	EXPECT_FALSE(client->is_open());
}

TEST_F(NetSocketUnixTest, UdpDatagrams) {
	Ref<NetSocket> a = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV4);
	Ref<NetSocket> b = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	ASSERT_EQ(a->bind(Address(IPAddress("127.0.0.1"), 0)), OK);
	ASSERT_EQ(b->bind(Address(IPAddress("*"), 0)), OK);
	Address a_addr, b_addr;
	ASSERT_EQ(a->get_socket_address(&a_addr), OK);
	ASSERT_EQ(b->get_socket_address(&b_addr), OK);
	b->set_blocking_enabled(false);

	uint8_t buf[64];
	int read = 0;
	IPAddress from;
	uint16_t from_port = 0;
	EXPECT_EQ(b->recvfrom(buf, sizeof(buf), read, from, from_port), ERR_BUSY);

	int sent = 0;
	ASSERT_EQ(a->sendto((const uint8_t *)"datagram", 8, sent, IPAddress("127.0.0.1"), b_addr.get_port()), OK);
	EXPECT_EQ(sent, 8);
	ASSERT_EQ(b->poll(NetSocket::POLL_READ, 5000), OK);
	// A peek leaves the datagram for the next read.
	ASSERT_EQ(b->recvfrom(buf, sizeof(buf), read, from, from_port, true), OK);
	EXPECT_EQ(read, 8);
	ASSERT_EQ(b->recvfrom(buf, sizeof(buf), read, from, from_port), OK);
	EXPECT_EQ(std::string((const char *)buf, read), "datagram");
	EXPECT_EQ(String(from), "127.0.0.1");
	EXPECT_EQ(from_port, a_addr.get_port());
	EXPECT_EQ(b->recvfrom(buf, sizeof(buf), read, from, from_port), ERR_BUSY);
}

TEST_F(NetSocketUnixTest, BroadcastOption) {
	Ref<NetSocket> s = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(s.is_valid());
	int sent = 0;
	const IPAddress broadcast("255.255.255.255");
	// Broadcasting starts disabled: the system refuses the datagram.
	EXPECT_EQ(s->sendto((const uint8_t *)"b", 1, sent, broadcast, 9), FAILED);
	EXPECT_EQ(s->set_broadcasting_enabled(true), OK);
	const Error enabled = s->sendto((const uint8_t *)"b", 1, sent, broadcast, 9);
	// Some sandboxes have no route for the limited broadcast; the refusal above is what matters.
	if (enabled != OK) {
		std::printf("broadcast send after enabling gave %d\n", (int)enabled);
	}
	EXPECT_EQ(s->set_broadcasting_enabled(false), OK);

	Ref<NetSocket> v6 = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV6);
	if (v6.is_valid()) {
		ErrorCapture capture;
		EXPECT_EQ(v6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST_F(NetSocketUnixTest, IPv6AndDualStack) {
	uint16_t port = 0;
	ErrorCapture capture;
	Ref<NetSocket> v6 = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV6);
	if (v6.is_null()) {
		GTEST_SKIP() << "no IPv6 sockets on this host";
	}
	// An IPv4 address does not fit an IPv6 socket; the socket stays open.
	EXPECT_EQ(v6->bind(Address(IPAddress("127.0.0.1"), 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!_can_use_ip(p_addr, true)\" is true. Returning: ERR_INVALID_PARAMETER" }));
	EXPECT_TRUE(v6->is_open());
	v6->close();
	capture.clear();

	Ref<NetSocket> server = listen_tcp("::1", IP::TYPE_IPV6, port);
	if (server.is_null() || !server->is_open()) {
		GTEST_SKIP() << "no IPv6 loopback on this host";
	}
	Ref<NetSocket> client = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV6);
	connect_nonblocking(client, Address(IPAddress("::1"), port));
	ASSERT_EQ(server->poll(NetSocket::POLL_READ, 5000), OK);
	Address peer;
	Ref<NetSocket> conn = server->accept(peer);
	ASSERT_TRUE(conn.is_valid());
	EXPECT_EQ(String(peer.get_ip()), "0:0:0:0:0:0:0:1");
	send_text(client, "six");
	EXPECT_EQ(received(conn, 8), "six");

	// A dual-stack listener on the wildcard takes IPv4 clients, seen as IPv4.
	uint16_t any_port = 0;
	Ref<NetSocket> dual = listen_tcp("*", IP::TYPE_ANY, any_port);
	ASSERT_TRUE(dual.is_valid());
	Ref<NetSocket> client4 = open_inet(NetSocket::PROTOCOL_TCP, IP::TYPE_IPV4);
	connect_nonblocking(client4, Address(IPAddress("127.0.0.1"), any_port));
	ASSERT_EQ(dual->poll(NetSocket::POLL_READ, 5000), OK);
	Ref<NetSocket> conn4 = dual->accept(peer);
	ASSERT_TRUE(conn4.is_valid());
	EXPECT_TRUE(peer.get_ip().is_ipv4());
	EXPECT_EQ(String(peer.get_ip()), "127.0.0.1");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NetSocketUnixTest, UnixDomainStreams) {
	const std::string path = dir + "/listener.sock";
	Ref<NetSocket> server = open_unix();
	ASSERT_EQ(server->bind(Address(cs(path))), OK);
	ASSERT_EQ(server->listen(8), OK);

	Ref<NetSocket> client = open_unix();
	client->set_blocking_enabled(false);
	ASSERT_EQ(client->connect_to_host(Address(cs(path))), OK);

	ASSERT_EQ(server->poll(NetSocket::POLL_READ, 5000), OK);
	Address untouched(IPAddress("10.0.0.1"), 7);
	Ref<NetSocket> conn = server->accept(untouched);
	ASSERT_TRUE(conn.is_valid());
	EXPECT_EQ(untouched.get_family(), Family::INET);
	EXPECT_EQ(untouched.get_port(), 7);
	Address conn_addr;
	ASSERT_EQ(conn->get_socket_address(&conn_addr), OK);
	EXPECT_EQ(conn_addr.get_family(), Family::UNIX);
	EXPECT_EQ(std::string(conn_addr.get_path().get_data()), path);

	send_text(client, "over unix");
	EXPECT_EQ(received(conn, 32), "over unix");
	send_text(conn, "reply");
	EXPECT_EQ(received(client, 32), "reply");

	// A completed connect repeated is not accepted on this family.
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host(Address(cs(path))), FAILED);
	EXPECT_FALSE(client->is_open());

	// Unix-domain sockets are not streams for the TCP option.
	conn->set_tcp_no_delay_enabled(true);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!_is_stream\" is true." }));

	struct stat st;
	conn->close();
	EXPECT_EQ(stat(path.c_str(), &st), 0);
	server->close();
	EXPECT_NE(stat(path.c_str(), &st), 0);
}

TEST_F(NetSocketUnixTest, UnixDomainPathLimits) {
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(dir.c_str()), 0);

	const std::string cond_long = "Condition \"path_len >= sizeof(p_addr->sun_path) - 1\" is true. Returning: 0";
	const std::string cond_size = "Condition \"addr_size == 0\" is true. Returning: ERR_INVALID_PARAMETER";
	const std::string cond_path = "Condition \"!_can_use_path(p_path)\" is true. Returning: ERR_INVALID_PARAMETER";
	const std::string cond_empty = "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER";
	const struct {
		size_t length;
		Error bind;
		std::vector<std::string> bind_reports;
		Error connect;
		std::vector<std::string> connect_reports;
	} cases[] = {
		{ 0, ERR_INVALID_PARAMETER, { cond_empty }, ERR_INVALID_PARAMETER, { cond_path } },
		{ 1, OK, {}, OK, {} },
		{ 102, OK, {}, OK, {} },
		{ 103, ERR_INVALID_PARAMETER, { cond_long, cond_size }, ERR_INVALID_PARAMETER, { cond_long, cond_size } },
		{ 104, ERR_INVALID_PARAMETER, { cond_long, cond_size }, ERR_INVALID_PARAMETER, { cond_path } },
		{ 200, ERR_INVALID_PARAMETER, { cond_long, cond_size }, ERR_INVALID_PARAMETER, { cond_path } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.length);
		const std::string path = c.length == 0 ? "" : c.length == 1 ? "s" : path_of_length(c.length);
		ASSERT_EQ(path.size(), c.length);
		ErrorCapture capture;
		Ref<NetSocket> server = open_unix();
		EXPECT_EQ(server->bind(Address(cs(path))), c.bind);
		EXPECT_EQ(capture.texts(), c.bind_reports);
		if (c.bind == OK) {
			EXPECT_EQ(server->listen(1), OK);
		}
		capture.clear();
		Ref<NetSocket> client = open_unix();
		EXPECT_EQ(client->connect_to_host(Address(cs(path))), c.connect);
		EXPECT_EQ(capture.texts(), c.connect_reports);
	}

	ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(NetSocketUnixTest, UnixDomainBindOverExistingFiles) {
	// A regular file is kept and the socket stays open.
	const std::string file = dir + "/regular";
	FILE *f = fopen(file.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fputs("keep", f);
	fclose(f);
	Ref<NetSocket> s = open_unix();
	EXPECT_EQ(s->bind(Address(cs(file))), ERR_ALREADY_EXISTS);
	EXPECT_TRUE(s->is_open());
	s->close();
	struct stat st;
	ASSERT_EQ(stat(file.c_str(), &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));

	// A stale socket file left by a process that did not clean up is replaced.
	const std::string stale = dir + "/stale.sock";
	const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	struct sockaddr_un addr = {};
	addr.sun_family = AF_UNIX;
	strcpy(addr.sun_path, stale.c_str());
	ASSERT_EQ(::bind(fd, (struct sockaddr *)&addr, sizeof(addr)), 0);
	::close(fd);
	ASSERT_EQ(stat(stale.c_str(), &st), 0);
	Ref<NetSocket> server = open_unix();
	EXPECT_EQ(server->bind(Address(cs(stale))), OK);
	EXPECT_EQ(server->listen(1), OK);
	Ref<NetSocket> client = open_unix();
	EXPECT_EQ(client->connect_to_host(Address(cs(stale))), OK);
}

TEST_F(NetSocketUnixTest, PreconditionsAndClosedSockets) {
	Ref<NetSocket> s = NetSocket::create();
	ASSERT_TRUE(s.is_valid());
	ErrorCapture capture;
	uint8_t buf[4];
	int n = 0;
	IPAddress ip;
	uint16_t port = 0;
	Address addr;
	const std::string not_open = "Condition \"!is_open()\" is true.";

	EXPECT_FALSE(s->is_open());
	EXPECT_EQ(s->bind(Address(IPAddress("127.0.0.1"), 0)), ERR_UNCONFIGURED);
	EXPECT_EQ(s->listen(1), ERR_UNCONFIGURED);
	EXPECT_EQ(s->connect_to_host(Address(IPAddress("127.0.0.1"), 1)), ERR_UNCONFIGURED);
	EXPECT_EQ(s->poll(NetSocket::POLL_READ, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(s->recv(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->recvfrom(buf, 4, n, ip, port), ERR_UNCONFIGURED);
	EXPECT_EQ(s->send(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->sendto(buf, 4, n, IPAddress("127.0.0.1"), 1), ERR_UNCONFIGURED);
	EXPECT_TRUE(s->accept(addr).is_null());
	EXPECT_EQ(s->get_available_bytes(), -1);
	EXPECT_EQ(s->get_socket_address(&addr), FAILED);
	EXPECT_EQ(s->set_broadcasting_enabled(true), ERR_UNCONFIGURED);
	s->set_blocking_enabled(false);
	s->set_ipv6_only_enabled(false);
	s->set_tcp_no_delay_enabled(true);
	s->set_reuse_address_enabled(true);
	EXPECT_EQ(s->join_multicast_group(IPAddress("224.0.0.1"), "lo"), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   not_open + " Returning: ERR_UNCONFIGURED", not_open + " Returning: ERR_UNCONFIGURED",
									   not_open + " Returning: ERR_UNCONFIGURED", not_open + " Returning: ERR_UNCONFIGURED",
									   not_open + " Returning: ERR_UNCONFIGURED", not_open + " Returning: ERR_UNCONFIGURED",
									   not_open + " Returning: ERR_UNCONFIGURED", not_open + " Returning: ERR_UNCONFIGURED",
									   not_open + " Returning: out", not_open + " Returning: -1", not_open + " Returning: FAILED",
									   not_open + " Returning: ERR_UNCONFIGURED", not_open, not_open, not_open, not_open,
									   not_open + " Returning: ERR_UNCONFIGURED" }));
	EXPECT_EQ(capture.errors.back().function, "_change_multicast_group");

	capture.clear();
	IP::Type type = (IP::Type)7;
	EXPECT_EQ(s->open(Family::INET, NetSocket::PROTOCOL_TCP, type), ERR_INVALID_PARAMETER);
	type = IP::TYPE_IPV4;
	EXPECT_EQ(s->open(Family::NONE, NetSocket::PROTOCOL_TCP, type), ERR_INVALID_PARAMETER);
	ASSERT_EQ(s->open(Family::INET, NetSocket::PROTOCOL_UDP, type), OK);
	EXPECT_EQ(s->open(Family::INET, NetSocket::PROTOCOL_UDP, type), ERR_ALREADY_IN_USE);
	EXPECT_EQ(s->bind(Address(cs(dir + "/x"))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(s->connect_to_host(Address(IPAddress("::1"), 1)), ERR_INVALID_PARAMETER);
	// An idle socket times out at once.
	EXPECT_EQ(s->poll(NetSocket::POLL_READ, 0), ERR_BUSY);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE\" is true. Returning: ERR_INVALID_PARAMETER",
									   "Condition \"is_open()\" is true. Returning: ERR_ALREADY_IN_USE",
									   "Condition \"_family != p_addr.get_family()\" is true. Returning: ERR_INVALID_PARAMETER",
									   "Condition \"!_can_use_ip(p_host, false)\" is true. Returning: ERR_INVALID_PARAMETER" }));

	capture.clear();
	Ref<NetSocket> u = open_unix();
	EXPECT_EQ(u->recvfrom(buf, 4, n, ip, port), ERR_UNAVAILABLE);
	EXPECT_EQ(u->sendto(buf, 4, n, IPAddress("127.0.0.1"), 1), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>(2, "Condition \"_family != Family::INET\" is true. Returning: ERR_UNAVAILABLE")));
}

TEST_F(NetSocketUnixTest, MulticastInterfaceLookup) {
	ErrorCapture capture;
	Ref<NetSocket> s = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV4);
	ASSERT_TRUE(s.is_valid());
	// No such interface: no IPv4 address to join on.
	EXPECT_EQ(s->join_multicast_group(IPAddress("239.1.2.3"), "no-such-if"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!if_ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER" }));
	capture.clear();
	// An IPv6 group does not fit an IPv4 socket.
	EXPECT_EQ(s->join_multicast_group(IPAddress("ff02::1:3"), "lo"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!_can_use_ip(p_ip, false)\" is true. Returning: ERR_INVALID_PARAMETER" }));
	capture.clear();

	if (s->join_multicast_group(IPAddress("239.1.2.3"), "lo") == OK) {
		EXPECT_EQ(s->leave_multicast_group(IPAddress("239.1.2.3"), "lo"), OK);
	}

	// IPv6 groups go by interface index; an unknown name uses index 0 and is
	// not refused before the system is asked.
	Ref<NetSocket> v6 = open_inet(NetSocket::PROTOCOL_UDP, IP::TYPE_IPV6);
	if (v6.is_valid()) {
		capture.clear();
		const Error err = v6->join_multicast_group(IPAddress("ff02::1:3"), "no-such-if");
		EXPECT_NE(err, ERR_INVALID_PARAMETER);
	}
}

// Reaches the protected factory pointer.
struct FactoryAccess : NetSocket {
	static NetSocket *(*swap(NetSocket *(*p_create)()))() {
		NetSocket *(*old)() = _create;
		_create = p_create;
		return old;
	}
};

TEST_F(NetSocketUnixTest, CreateWithoutAFactory) {
	ErrorCapture capture;
	NetSocket *(*saved)() = FactoryAccess::swap(nullptr);
	EXPECT_TRUE(NetSocket::create().is_null());
	FactoryAccess::swap(saved);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"_create\" is null.");
	EXPECT_EQ(capture.errors[0].message, "Unable to create network socket, platform not supported");
}

} // namespace
