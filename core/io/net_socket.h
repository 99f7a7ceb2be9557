#pragma once

// The platform socket that every network class holds: TCP and UDP over IPv4
// and IPv6, and Unix-domain stream sockets addressed by a path. The platform
// supplies the implementation through the factory in `_create`.

#include "core/io/ip.h"
#include "core/object/ref_counted.h"

class NetSocket : public RefCounted {
	OVCLASS(NetSocket, RefCounted);

protected:
	static NetSocket *(*_create)();

public:
	enum class Family : int32_t {
		NONE,
		INET, // An IP address and a port.
		UNIX, // A path.
	};

	enum Protocol {
		PROTOCOL_NONE, // With Family::UNIX, which always gives a stream socket.
		PROTOCOL_TCP,
		PROTOCOL_UDP,
	};

	enum PollKind {
		POLL_READ,
		POLL_WRITE,
		POLL_READ_WRITE,
	};

	class Address {
		Family family = Family::NONE;
		CharString path; // The UTF-8 bytes of a Unix-domain path.
		IPAddress ip;
		uint16_t port = 0;

	public:
		_FORCE_INLINE_ Family get_family() const { return family; }
		_FORCE_INLINE_ bool is_inet() const { return family == Family::INET; }
		_FORCE_INLINE_ bool is_unix() const { return family == Family::UNIX; }
		_FORCE_INLINE_ const CharString &get_path() const { return path; }
		_FORCE_INLINE_ const IPAddress &get_ip() const { return ip; }
		_FORCE_INLINE_ uint16_t get_port() const { return port; }

		Address() {}
		Address(const IPAddress &p_ip, uint16_t p_port) :
				family(Family::INET), ip(p_ip), port(p_port) {}
		explicit Address(const CharString &p_path) :
				family(Family::UNIX), path(p_path) {}
	};

	// The IP type of a socket that talks to p_address.
	static IP::Type ip_type_of(const IPAddress &p_address) { return p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6; }
	// The IP type of a socket bound to p_address: any type when it names no
	// address (the wildcard).
	static IP::Type bind_ip_type_of(const IPAddress &p_address) { return p_address.is_valid() ? ip_type_of(p_address) : IP::TYPE_ANY; }

	// A new closed socket from the platform's factory; null without one.
	static Ref<NetSocket> create();

	// Opens a socket; an IP type of TYPE_ANY may come back as TYPE_IPV4 when
	// the system has no dual-stack socket.
	virtual Error open(Family p_family, Protocol p_protocol, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(const Address &p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	// OK when connected (also again on a connected socket); ERR_BUSY while in progress.
	virtual Error connect_to_host(const Address &p_addr) = 0;
	// OK when ready, ERR_BUSY on time-out; -1 waits without limit.
	virtual Error poll(PollKind p_type, int p_timeout) const = 0;
	// OK with the count (0 when the peer closed); ERR_BUSY when nothing can be read now.
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) = 0;
	// A new non-blocking socket for one pending connection, or null. For
	// Family::INET the peer's address is stored; for Family::UNIX it is left as it was.
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;

	virtual bool is_open() const = 0;
	// Bytes readable now; -1 when closed or on failure.
	virtual int get_available_bytes() const = 0;
	// The local IP and port, or the bound path; a null address only checks.
	virtual Error get_socket_address(Address *r_addr) const = 0;

	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;

	virtual ~NetSocket() {}
};
