#include "drivers/unix/net_socket_unix.h"

#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

// The system's Unix-domain address seen through a 104-byte path field, the
// size on the BSD systems, so that usable paths are 1 to 102 bytes everywhere
// (Linux's field holds 108). The calls get the system structure whole.
union UnixSocketAddress {
	struct sockaddr_un sys;
	struct {
		sa_family_t sun_family;
		char sun_path[104];
	};
};

static_assert(offsetof(UnixSocketAddress, sun_path) == offsetof(struct sockaddr_un, sun_path));
static_assert(sizeof(UnixSocketAddress::sun_path) <= sizeof(sockaddr_un::sun_path));

// The IP and port of a system internet address; false for another family.
static bool _sockaddr_to_ip_port(const struct sockaddr_storage *p_addr, IPAddress &r_ip, uint16_t &r_port) {
	if (p_addr->ss_family == AF_INET) {
		const struct sockaddr_in *addr4 = (const struct sockaddr_in *)p_addr;
		r_ip.set_ipv4((const uint8_t *)&(addr4->sin_addr.s_addr));
		r_port = ntohs(addr4->sin_port);
		return true;
	}
	if (p_addr->ss_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = (const struct sockaddr_in6 *)p_addr;
		r_ip.set_ipv6(addr6->sin6_addr.s6_addr);
		r_port = ntohs(addr6->sin6_port);
		return true;
	}
	return false;
}

// Writing to a closed peer must not raise SIGPIPE. Linux has no such socket
// option: stream and Unix-domain sends pass MSG_NOSIGNAL instead.
static void _set_no_sigpipe(int p_sock) {
#ifdef SO_NOSIGPIPE
	int par = 1;
	if (setsockopt(p_sock, SOL_SOCKET, SO_NOSIGPIPE, &par, sizeof(int)) != 0) {
		print_verbose("Unable to turn off SIGPIPE on socket.");
	}
#else
	(void)p_sock;
#endif
}

size_t NetSocketUnix::_set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(struct sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		// An IPv6 socket takes IPv4 addresses only in the mapped form, and only when dual-stack.
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);

		struct sockaddr_in6 *addr6 = (struct sockaddr_in6 *)p_addr;
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(sockaddr_in6);
	}

	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);

	struct sockaddr_in *addr4 = (struct sockaddr_in *)p_addr;
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(sockaddr_in);
}

size_t NetSocketUnix::_unix_set_sockaddr(UnixSocketAddress *p_addr, const CharString &p_path) {
	const size_t path_len = (size_t)p_path.length();
	ERR_FAIL_COND_V(path_len >= sizeof(p_addr->sun_path) - 1, 0);

	memset(p_addr, 0, sizeof(UnixSocketAddress));
	p_addr->sys.sun_family = AF_UNIX;
	memcpy(p_addr->sun_path, p_path.get_data(), path_len + 1);
	return sizeof(struct sockaddr_un);
}

NetSocketUnix::ErrnoClass NetSocketUnix::_classify_errno() const {
	const int err = errno;
	switch (err) {
		case EISCONN:
			return IS_CONNECTED;
		case EINPROGRESS:
		case EALREADY:
			return IN_PROGRESS;
#if EAGAIN != EWOULDBLOCK
		case EAGAIN:
#endif
		case EWOULDBLOCK:
			return WOULD_BLOCK;
		case EADDRINUSE:
		case EINVAL:
		case EADDRNOTAVAIL:
			return ADDRESS_UNAVAILABLE;
		case EACCES:
			return UNAUTHORIZED;
		case ENOBUFS:
			return BUFFER_TOO_SMALL;
		default:
			print_verbose("Socket error: " + String::num_int64(err) + ".");
			return OTHER;
	}
}

bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	} else if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	// The address must fit the socket's IP type.
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return _ip_type == IP::TYPE_ANY || p_ip.is_wildcard() || _ip_type == type;
}

bool NetSocketUnix::_can_use_path(const CharString &p_path) const {
	return !p_path.is_empty() && (size_t)p_path.length() < sizeof(UnixSocketAddress::sun_path);
}

void NetSocketUnix::_set_close_exec_enabled(bool p_enabled) {
	const int opts = fcntl(_sock, F_GETFD);
	fcntl(_sock, F_SETFD, p_enabled ? (opts | FD_CLOEXEC) : (opts & ~FD_CLOEXEC));
}

void NetSocketUnix::_set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_family = p_family;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

/* Opening and closing */

Error NetSocketUnix::open(Family p_family, Protocol p_protocol, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);

	switch (p_family) {
		case Family::INET:
			return _inet_open(p_protocol, r_ip_type);
		case Family::UNIX:
			return _unix_open();
		default:
			return ERR_INVALID_PARAMETER;
	}
}

Error NetSocketUnix::_inet_open(Protocol p_protocol, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

	int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	const int protocol = p_protocol == PROTOCOL_TCP ? IPPROTO_TCP : IPPROTO_UDP;
	const int type = p_protocol == PROTOCOL_TCP ? SOCK_STREAM : SOCK_DGRAM;
	_sock = socket(family, type, protocol);

	if (_sock == -1 && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 on this system: fall back to IPv4.
		r_ip_type = IP::TYPE_IPV4;
		family = AF_INET;
		_sock = socket(family, type, protocol);
	}

	ERR_FAIL_COND_V(_sock == -1, FAILED);
	_ip_type = r_ip_type;
	_family = Family::INET;

	if (family == AF_INET6) {
		// A dual-stack socket accepts IPv4 traffic; an IPv6 one refuses it.
		set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
	}

	if (protocol == IPPROTO_UDP) {
		// Broadcasting starts disabled whatever the system's default.
		set_broadcasting_enabled(false);
	}

	_is_stream = p_protocol == PROTOCOL_TCP;

	_set_close_exec_enabled(true);
	_set_no_sigpipe(_sock);

	return OK;
}

Error NetSocketUnix::_unix_open() {
	_sock = socket(AF_UNIX, SOCK_STREAM, 0);
	ERR_FAIL_COND_V(_sock == -1, FAILED);

	_family = Family::UNIX;

	_set_close_exec_enabled(true);
	_set_no_sigpipe(_sock);

	return OK;
}

void NetSocketUnix::close() {
	// The descriptor is taken first, so that a poll woken by the shutdown
	// already sees the socket closed.
	const int fd = _sock.exchange(-1);
	if (fd != -1) {
		// Wakes a poll that waits on the socket; close alone leaves it waiting.
		::shutdown(fd, SHUT_RDWR);
		::close(fd);
		if (_family == Family::UNIX && _remove_path_on_close) {
			::unlink(_bound_path.get_data());
			_remove_path_on_close = false;
			_bound_path = CharString();
		}
	}

	_sock = -1;
	_family = Family::NONE;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

/* Binding, listening and connecting */

Error NetSocketUnix::bind(const Address &p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != p_addr.get_family(), ERR_INVALID_PARAMETER);

	if (_family == Family::INET) {
		return _inet_bind(p_addr.get_ip(), p_addr.get_port());
	}
	_bound_path = p_addr.get_path();
	return _unix_bind(_bound_path);
}

Error NetSocketUnix::_inet_bind(const IPAddress &p_addr, uint16_t p_port) {
	ERR_FAIL_COND_V(!_can_use_ip(p_addr, true), ERR_INVALID_PARAMETER);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_addr, p_port, _ip_type);

	if (::bind(_sock, (struct sockaddr *)&addr, addr_size) != 0) {
		const ErrnoClass err = _classify_errno();
		print_verbose("Failed to bind socket. Error: " + String::num_int64(err) + ".");
		close();
		return ERR_UNAVAILABLE;
	}

	return OK;
}

Error NetSocketUnix::_unix_bind(const CharString &p_path) {
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	UnixSocketAddress addr;
	const size_t addr_size = _unix_set_sockaddr(&addr, p_path);
	ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);

	// A socket file left by an earlier run is replaced; any other file is kept.
	if (access(p_path.get_data(), F_OK) == 0) {
		struct stat st;
		if (stat(p_path.get_data(), &st) == 0) {
			if (!S_ISSOCK(st.st_mode)) {
				return ERR_ALREADY_EXISTS;
			}
			if (unlink(p_path.get_data()) != 0) {
				return FAILED;
			}
		}
	}

	_remove_path_on_close = true;

	if (::bind(_sock, (struct sockaddr *)&addr.sys, addr_size) != 0) {
		const ErrnoClass err = _classify_errno();
		print_verbose("Failed to bind socket. Error: " + String::num_int64(err) + ".");
		close();
		return err == UNAUTHORIZED ? ERR_UNAUTHORIZED : ERR_UNAVAILABLE;
	}

	return OK;
}

Error NetSocketUnix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	if (::listen(_sock, p_max_pending) != 0) {
		_classify_errno();
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}

	return OK;
}

Error NetSocketUnix::connect_to_host(const Address &p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != p_addr.get_family(), ERR_INVALID_PARAMETER);

	if (_family == Family::INET) {
		return _inet_connect_to_host(p_addr.get_ip(), p_addr.get_port());
	}
	return _unix_connect_to_host(p_addr.get_path());
}

Error NetSocketUnix::_inet_connect_to_host(const IPAddress &p_host, uint16_t p_port) {
	ERR_FAIL_COND_V(!_can_use_ip(p_host, false), ERR_INVALID_PARAMETER);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_host, p_port, _ip_type);

	if (::connect(_sock, (struct sockaddr *)&addr, addr_size) != 0) {
		switch (_classify_errno()) {
			case WOULD_BLOCK:
			case IN_PROGRESS:
				return ERR_BUSY;
			case IS_CONNECTED:
				return OK;
			default:
				print_verbose("Connection to remote host failed.");
				close();
				return FAILED;
		}
	}

	return OK;
}

Error NetSocketUnix::_unix_connect_to_host(const CharString &p_path) {
	ERR_FAIL_COND_V(!_can_use_path(p_path), ERR_INVALID_PARAMETER);

	UnixSocketAddress addr;
	const size_t addr_size = _unix_set_sockaddr(&addr, p_path);
	ERR_FAIL_COND_V(addr_size == 0, ERR_INVALID_PARAMETER);

	if (::connect(_sock, (struct sockaddr *)&addr.sys, addr_size) != 0) {
		switch (_classify_errno()) {
			case WOULD_BLOCK:
			case IN_PROGRESS:
				return ERR_BUSY;
			case ADDRESS_UNAVAILABLE:
				return ERR_INVALID_PARAMETER;
			case UNAUTHORIZED:
				return ERR_UNAUTHORIZED;
			default:
				print_verbose("Connection to host failed.");
				close();
				return FAILED;
		}
	}

	return OK;
}

/* Waiting and transfers */

Error NetSocketUnix::poll(PollKind p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct pollfd pfd;
	pfd.fd = _sock;
	pfd.events = POLLIN;
	pfd.revents = 0;
	switch (p_type) {
		case POLL_READ:
			pfd.events = POLLIN;
			break;
		case POLL_WRITE:
			pfd.events = POLLOUT;
			break;
		case POLL_READ_WRITE:
			pfd.events = POLLOUT | POLLIN;
			break;
	}

	const int ret = ::poll(&pfd, 1, p_timeout);
	// A descriptor closed under the poll is a failure, not readiness.
	if (ret < 0 || (pfd.revents & (POLLERR | POLLNVAL))) {
		_classify_errno();
		print_verbose("Error when polling socket.");
		return FAILED;
	}

	if (ret == 0) {
		return ERR_BUSY;
	}

	return OK;
}

// The shared mapping of a failed transfer.
#define NET_SOCKET_TRANSFER_ERROR()             \
	switch (_classify_errno()) {                \
		case WOULD_BLOCK:                       \
			return ERR_BUSY;                    \
		case BUFFER_TOO_SMALL:                  \
			return ERR_OUT_OF_MEMORY;           \
		default:                                \
			return FAILED;                      \
	}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	r_read = (int)::recv(_sock, p_buffer, p_len, 0);
	if (r_read < 0) {
		NET_SOCKET_TRANSFER_ERROR();
	}

	return OK;
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);

	struct sockaddr_storage from;
	socklen_t len = sizeof(struct sockaddr_storage);
	memset(&from, 0, len);

	r_read = (int)::recvfrom(_sock, p_buffer, p_len, p_peek ? MSG_PEEK : 0, (struct sockaddr *)&from, &len);
	if (r_read < 0) {
		NET_SOCKET_TRANSFER_ERROR();
	}

	if (!_sockaddr_to_ip_port(&from, r_ip, r_port)) {
		ERR_FAIL_V(FAILED);
	}

	return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	int flags = 0;
	if (_is_stream || _family == Family::UNIX) {
		flags = MSG_NOSIGNAL;
	}
	r_sent = (int)::send(_sock, p_buffer, p_len, flags);
	if (r_sent < 0) {
		NET_SOCKET_TRANSFER_ERROR();
	}

	return OK;
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	r_sent = (int)::sendto(_sock, p_buffer, p_len, 0, (struct sockaddr *)&addr, addr_size);
	if (r_sent < 0) {
		NET_SOCKET_TRANSFER_ERROR();
	}

	return OK;
}

#undef NET_SOCKET_TRANSFER_ERROR

/* Accepting */

Ref<NetSocket> NetSocketUnix::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	if (_family == Family::INET) {
		return _inet_accept(r_addr);
	}
	if (_family == Family::UNIX) {
		return _unix_accept();
	}
	return out;
}

Ref<NetSocket> NetSocketUnix::_inet_accept(Address &r_addr) {
	struct sockaddr_storage their_addr;
	socklen_t size = sizeof(their_addr);
	const int fd = ::accept(_sock, (struct sockaddr *)&their_addr, &size);
	if (fd == -1) {
		_classify_errno();
		print_verbose("Error when accepting socket connection.");
		return Ref<NetSocket>();
	}

	IPAddress ip;
	uint16_t port = 0;
	_sockaddr_to_ip_port(&their_addr, ip, port);

	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, Family::INET, _ip_type, _is_stream);
	ns->_set_close_exec_enabled(true);
	ns->set_blocking_enabled(false);

	r_addr = Address(ip, port);
	return Ref<NetSocket>(ns);
}

Ref<NetSocket> NetSocketUnix::_unix_accept() {
	UnixSocketAddress their_addr;
	socklen_t size = sizeof(struct sockaddr_un);
	const int fd = ::accept(_sock, (struct sockaddr *)&their_addr.sys, &size);
	if (fd == -1) {
		_classify_errno();
		print_verbose("Error when accepting socket connection.");
		return Ref<NetSocket>();
	}

	// The connection shows the listener's path but never removes it.
	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, Family::UNIX, _ip_type, false);
	ns->_bound_path = _bound_path;
	// Close-on-exec like every other socket, so that the connection does not
	// leak into child processes.
	ns->_set_close_exec_enabled(true);
	ns->set_blocking_enabled(false);

	return Ref<NetSocket>(ns);
}

/* Queries */

bool NetSocketUnix::is_open() const {
	return _sock != -1;
}

int NetSocketUnix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);

	int len = 0;
	if (ioctl(_sock, FIONREAD, &len) == -1) {
		_classify_errno();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return len;
}

Error NetSocketUnix::_read_local_address(IPAddress &r_ip, uint16_t &r_port) const {
	struct sockaddr_storage addr;
	socklen_t len = sizeof(addr);
	memset(&addr, 0, len);
	if (getsockname(_sock, (struct sockaddr *)&addr, &len) != 0) {
		_classify_errno();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	_sockaddr_to_ip_port(&addr, r_ip, r_port);
	return OK;
}

Error NetSocketUnix::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	if (_family == Family::UNIX) {
		if (r_addr) {
			*r_addr = Address(_bound_path);
		}
		return OK;
	}

	if (_family == Family::INET) {
		IPAddress ip;
		uint16_t port = 0;
		const Error res = _read_local_address(ip, port);
		ERR_FAIL_COND_V(res != OK, res);
		if (r_addr) {
			*r_addr = Address(ip, port);
		}
		return OK;
	}

	return FAILED;
}

/* Options */

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(int)) != 0) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	const int opts = fcntl(_sock, F_GETFL);
	const int ret = fcntl(_sock, F_SETFL, p_enabled ? (opts & ~O_NONBLOCK) : (opts | O_NONBLOCK));
	if (ret != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// An IPv4 socket has no such option.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(int)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream);

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(int)) < 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(int)) < 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

/* Multicast */

Error NetSocketUnix::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != Family::INET, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);
	// The interfaces are listed by the resolver service.
	ERR_FAIL_NULL_V(IP::get_singleton(), ERR_UNCONFIGURED);

	// The group decides the level: a dual-stack socket joins IPv4 groups as IPv4.
	const IP::Type type = (_ip_type == IP::TYPE_ANY && p_ip.is_ipv4()) ? IP::TYPE_IPV4 : _ip_type;
	const int level = type == IP::TYPE_IPV4 ? IPPROTO_IP : IPPROTO_IPV6;

	IPAddress if_ip;
	uint32_t if_v6id = 0;
	HashMap<String, IP::LocalInterface> if_info;
	IP::get_singleton()->platform_get_local_interfaces(&if_info);
	if (const IP::LocalInterface *c = if_info.getptr(p_if_name)) {
		if_v6id = (uint32_t)c->index.to_int();
		if (type == IP::TYPE_IPV4) {
			for (const IPAddress &F : c->addresses) {
				if (F.is_ipv4()) {
					if_ip = F;
					break;
				}
			}
		}
	}

	int ret = -1;
	if (level == IPPROTO_IP) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		struct ip_mreq greq;
		const int sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		ret = setsockopt(_sock, level, sock_opt, (const char *)&greq, sizeof(greq));
	} else {
		struct ipv6_mreq greq;
		const int sock_opt = p_add ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP;
		memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
		greq.ipv6mr_interface = if_v6id;
		ret = setsockopt(_sock, level, sock_opt, (const char *)&greq, sizeof(greq));
	}
	ERR_FAIL_COND_V(ret != 0, FAILED);

	return OK;
}

Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}

/* Factory */

NetSocket *NetSocketUnix::_create_func() {
	return memnew(NetSocketUnix);
}

void NetSocketUnix::register_factory() {
	_create = _create_func;
}

void NetSocketUnix::cleanup() {
}

NetSocketUnix::~NetSocketUnix() {
	close();
}
