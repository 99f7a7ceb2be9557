#pragma once

// BSD sockets: TCP and UDP over IPv4, IPv6 or both, and Unix-domain stream
// sockets. Failed system calls are reduced to a small set of classes that each
// operation maps to an Error; operations that would block give ERR_BUSY.

#include "core/io/net_socket.h"

#include <atomic>

struct sockaddr_storage;
union UnixSocketAddress;

class NetSocketUnix : public NetSocket {
	OVCLASS(NetSocketUnix, NetSocket);

	// Atomic: another thread may close the socket while one waits on it.
	std::atomic<int> _sock{ -1 };
	Family _family = Family::NONE;
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;
	CharString _bound_path;
	bool _remove_path_on_close = false;

	// What a failed system call's errno means here; the number is printed
	// with a failed bind.
	enum ErrnoClass {
		WOULD_BLOCK = 0,
		IS_CONNECTED = 1,
		IN_PROGRESS = 2,
		ADDRESS_UNAVAILABLE = 3,
		UNAUTHORIZED = 4,
		BUFFER_TOO_SMALL = 5,
		OTHER = 6,
	};

	ErrnoClass _classify_errno() const;
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	bool _can_use_path(const CharString &p_path) const;

	static size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type);
	static size_t _unix_set_sockaddr(UnixSocketAddress *p_addr, const CharString &p_path);

	Error _inet_open(Protocol p_protocol, IP::Type &r_ip_type);
	Error _unix_open();
	Error _inet_bind(const IPAddress &p_addr, uint16_t p_port);
	Error _unix_bind(const CharString &p_path);
	Error _inet_connect_to_host(const IPAddress &p_host, uint16_t p_port);
	Error _unix_connect_to_host(const CharString &p_path);
	Ref<NetSocket> _inet_accept(Address &r_addr);
	Ref<NetSocket> _unix_accept();
	Error _read_local_address(IPAddress &r_ip, uint16_t &r_port) const;
	Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);
	void _set_close_exec_enabled(bool p_enabled);
	void _set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream);

	static NetSocket *_create_func();

public:
	// Makes NetSocket::create build a NetSocketUnix.
	static void register_factory();
	// The counterpart for the OS layer's shutdown; nothing to undo.
	static void cleanup();

	Error open(Family p_family, Protocol p_protocol, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(const Address &p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(const Address &p_addr) override;
	Error poll(PollKind p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(Address &r_addr) override;

	bool is_open() const override;
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;

	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketUnix() {}
	~NetSocketUnix() override;
};
