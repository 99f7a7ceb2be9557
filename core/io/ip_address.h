#pragma once

// One network address: IPv4 (held in the IPv4-mapped IPv6 form), IPv6, none,
// or the wildcard that stands for any local address.

#include "core/string/ustring.h"

class IPAddress {
	// Network byte order.
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

	static bool _parse_ipv4(const String &p_string, int p_start, uint8_t *r_dest);
	static bool _parse_ipv6(const String &p_string, uint8_t *r_dest);

public:
	void clear();

	_FORCE_INLINE_ bool is_valid() const { return valid; }
	_FORCE_INLINE_ bool is_wildcard() const { return wildcard; }
	bool is_ipv4() const;
	// The four octets (bytes 12-15); reported when the address is not IPv4.
	const uint8_t *get_ipv4() const;
	// Clears, then holds the IPv4 address of the four octets.
	void set_ipv4(const uint8_t *p_ip);
	_FORCE_INLINE_ const uint8_t *get_ipv6() const { return field8; }
	// Clears, then holds the 16 bytes.
	void set_ipv6(const uint8_t *p_buf);

	// Equal only when both are valid and hold the same bytes: an invalid
	// address (the wildcard included) equals no address.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	// Whether a text is an IPv4 or IPv6 address; prints nothing.
	static bool is_valid_text(const String &p_text);

	// Parses a text; a text that is no address is reported and leaves the
	// address invalid. "*" is the wildcard.
	IPAddress(const String &p_string);
	// Always valid: with p_is_v6 the 16 bytes are a, b, c, d each written
	// most significant byte first; otherwise the IPv4 address of the low 8
	// bits of a, b, c and d.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() { clear(); }

	// "*" for the wildcard, the empty text when not valid, dotted decimal for
	// IPv4, otherwise eight lower-case hexadecimal groups without compression.
	operator String() const;
};
