// Parsing IPv4 and IPv6 address texts.

#include "core/io/ip_address.h"

#include "test_utils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The address as dotted octets (IPv4) or eight uncompressed hex words.
std::string address_text(const IPAddress &p_ip) {
	const uint8_t *b = p_ip.get_ipv6();
	char buf[64];
	if (p_ip.is_ipv4()) {
		snprintf(buf, sizeof(buf), "%d.%d.%d.%d", b[12], b[13], b[14], b[15]);
		return buf;
	}
	std::string out;
	for (int i = 0; i < 8; i++) {
		snprintf(buf, sizeof(buf), i ? ":%x" : "%x", (b[i * 2] << 8) | b[i * 2 + 1]);
		out += buf;
	}
	return out;
}

TEST(IPAddress, ParsesAddresses) {
	const struct {
		const char *text;
		const char *address;
		bool ipv4;
	} cases[] = {
		{ "255.255.255.255", "255.255.255.255", true },
		{ "0.0.0.0", "0.0.0.0", true },
		{ "01.002.3.4", "1.2.3.4", true },
		{ "::1", "0:0:0:0:0:0:0:1", false },
		{ "::", "0:0:0:0:0:0:0:0", false },
		{ "ABCD:ef01::", "abcd:ef01:0:0:0:0:0:0", false },
		{ "1::2", "1:0:0:0:0:0:0:2", false },
		{ "1:2::3:4", "1:2:0:0:0:0:3:4", false },
		{ "1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0", false },
		{ "1:2:3:4::5:6:7:8", "1:2:3:4:5:6:7:8", false },
		{ "1:2:3:4:5:6:7::8", "1:2:3:4:5:6:7:8", false },
		{ "::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7", false },
		{ "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", false },
		{ "::ffff:192.168.0.1", "192.168.0.1", true },
		{ "0:0:0:0:0:ffff:192.168.0.1", "192.168.0.1", true },
		{ "0::FFFF:1.2.3.4", "1.2.3.4", true },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		const IPAddress ip = IPAddress(String(c.text));
		SCOPED_TRACE(c.text);
		EXPECT_TRUE(ip.is_valid());
		EXPECT_FALSE(ip.is_wildcard());
		EXPECT_EQ(ip.is_ipv4(), c.ipv4);
		EXPECT_EQ(address_text(ip), c.address);
		EXPECT_TRUE(IPAddress::is_valid_text(String(c.text)));
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST(IPAddress, RefusesNonAddresses) {
	const struct {
		const char *text;
		const char *message; // Empty: the "Invalid IP address." report.
	} cases[] = {
		{ "", "Invalid IPv4 address: " },
		{ "256.1.1.1", "Invalid IPv4 address: 256.1.1.1" },
		{ "1.2.3", "Invalid IPv4 address: 1.2.3" },
		{ "1.2.3.4.5", "Invalid IPv4 address: 1.2.3.4.5" },
		{ ".1.2.3", "Invalid IPv4 address: .1.2.3" },
		{ "1..2.3", "Invalid IPv4 address: 1..2.3" },
		{ "1.2.3.4.", "Invalid IPv4 address: 1.2.3.4." },
		{ "1.2.3.4 ", "Invalid IPv4 address: 1.2.3.4 " },
		{ "+1.2.3.4", "Invalid IPv4 address: +1.2.3.4" },
		{ "123.123.123.1234", "" },
		{ "0000:0000:0000:0000:0000:ffff:192.168.100.200", "" },
		{ "1:2:3:4:5:6:7:8:9", "Invalid IPv6 address: 1:2:3:4:5:6:7:8:9" },
		{ "1:2:3:4:5:6:7:8::", "Invalid IPv6 address: 1:2:3:4:5:6:7:8::" },
		{ "::1:2:3:4:5:6:7:8", "Invalid IPv6 address: ::1:2:3:4:5:6:7:8" },
		{ "1:2:3:4:5:6:7", "Invalid IPv6 address: 1:2:3:4:5:6:7" },
		{ "12345::", "Invalid IPv6 address: 12345::" },
		{ ":1", "Invalid IPv6 address: :1" },
		{ "1:", "Invalid IPv6 address: 1:" },
		{ ":", "Invalid IPv6 address: :" },
		{ ":::", "Invalid IPv6 address: :::" },
		{ "1:::2", "Invalid IPv6 address: 1:::2" },
		{ "1::2::3", "Invalid IPv6 address: 1::2::3" },
		{ "g::1", "Invalid IPv6 address: g::1" },
		{ "fe80::1%eth0", "Invalid IPv6 address: fe80::1%eth0" },
		{ "[::1]", "Invalid IPv6 address: [::1]" },
		{ "1.2.3.4:80", "Invalid IPv6 address: 1.2.3.4:80" },
		{ "::192.168.0.1", "Invalid IPv6 address: ::192.168.0.1" },
		{ "1::ffff:1.2.3.4", "Invalid IPv6 address: 1::ffff:1.2.3.4" },
		{ "0:0:0:0:ffff:1.2.3.4", "Invalid IPv6 address: 0:0:0:0:ffff:1.2.3.4" },
		{ "ffff::1.2.3.4", "Invalid IPv6 address: ffff::1.2.3.4" },
		{ "::ffff:1.2.3", "Invalid IPv6 address: ::ffff:1.2.3" },
		{ "::ffff:1.2.3.256", "Invalid IPv6 address: ::ffff:1.2.3.256" },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		const IPAddress ip = IPAddress(String(c.text));
		SCOPED_TRACE(c.text);
		EXPECT_FALSE(ip.is_valid());
		EXPECT_FALSE(ip.is_wildcard());
		EXPECT_FALSE(IPAddress::is_valid_text(String(c.text)));
		ASSERT_EQ(capture.errors.size(), 1u);
		if (*c.message) {
			EXPECT_EQ(capture.errors[0].error, "Condition \"!valid\" is true.");
			EXPECT_EQ(capture.errors[0].message, c.message);
		} else {
			EXPECT_EQ(capture.errors[0].error, "Invalid IP address.");
			EXPECT_EQ(capture.errors[0].message, "");
		}
	}
}

TEST(IPAddress, WildcardAndDefault) {
	const IPAddress wildcard = IPAddress(String("*"));
	EXPECT_TRUE(wildcard.is_wildcard());
	EXPECT_FALSE(wildcard.is_valid());
	EXPECT_FALSE(IPAddress::is_valid_text(String("*")));

	const IPAddress none;
	EXPECT_FALSE(none.is_valid());
	EXPECT_FALSE(none.is_wildcard());
	EXPECT_FALSE(none.is_ipv4());

	// A failed IPv4 parse leaves the mapped prefix behind.
	ErrorCapture capture;
	EXPECT_TRUE(IPAddress(String("1.2.x.4")).is_ipv4());
}

// Random IPv6 texts and small mutations of them, checked against the C
// library's parser. The known, deliberate differences are skipped: "::"
// standing for no group at all, leading zeros in a dotted part, and dotted
// forms other than the IPv4-mapped one (refused here).
std::string random_ipv6_text(std::mt19937 &p_rng) {
	static const char hex[] = "0123456789abcdefABCDEF";
	const int groups = 1 + p_rng() % 8;
	const bool dotted = p_rng() % 4 == 0;
	const int compress_at = p_rng() % 3 == 0 ? -1 : (int)(p_rng() % (groups + 1));
	std::string s;
	for (int g = 0; g < groups; g++) {
		if (g == compress_at) {
			s += "::";
		} else if (g > 0) {
			s += ":";
		}
		if (dotted && g == groups - 1) {
			s += p_rng() % 2 ? "ffff:" : "";
			for (int k = 0; k < 4; k++) {
				s += std::to_string(p_rng() % 300) + (k < 3 ? "." : "");
			}
			continue;
		}
		const int digits = p_rng() % 5 == 0 ? 1 : 1 + p_rng() % 4;
		for (int d = 0; d < digits; d++) {
			s += p_rng() % 3 ? '0' : hex[p_rng() % 22];
		}
	}
	if (compress_at == groups) {
		s += "::";
	}
	// Mutations: drop, double or insert one character.
	const int mutation = p_rng() % 6;
	if (mutation < 3 && !s.empty()) {
		const size_t pos = p_rng() % s.size();
		if (mutation == 0) {
			s.erase(pos, 1);
		} else if (mutation == 1) {
			s.insert(pos, 1, s[pos]);
		} else {
			s.insert(pos, 1, ":.0fg"[p_rng() % 5]);
		}
	}
	return s;
}

TEST(IPAddress, AgreesWithInetPton) {
	std::mt19937 rng(2024);
	int accepted = 0;
	for (int iter = 0; iter < 40000; iter++) {
		const std::string text = random_ipv6_text(rng);
		if (text.size() >= 40 || text.find(':') == std::string::npos) {
			continue;
		}
		uint8_t expected[16];
		const bool libc_ok = inet_pton(AF_INET6, text.c_str(), expected) == 1;
		const bool ours_ok = IPAddress::is_valid_text(String(text.c_str()));

		const bool has_dot = text.find('.') != std::string::npos;
		// Eight written groups around a "::" are accepted here, not by libc.
		int colons = 0;
		for (char c : text) {
			colons += c == ':';
		}
		const bool full_with_compression = text.find("::") != std::string::npos && !has_dot &&
				colons == 8 && text.find("::") != 0 && text.rfind("::") != text.size() - 2;
		if (has_dot || full_with_compression) {
			// Only the direction that must hold for both is checked.
			if (ours_ok && libc_ok) {
				ErrorCapture capture;
				const IPAddress ip = IPAddress(String(text.c_str()));
				EXPECT_EQ(memcmp(ip.get_ipv6(), expected, 16), 0) << text;
			}
			continue;
		}
		ASSERT_EQ(ours_ok, libc_ok) << text;
		if (ours_ok) {
			accepted++;
			ErrorCapture capture;
			const IPAddress ip = IPAddress(String(text.c_str()));
			ASSERT_TRUE(ip.is_valid()) << text;
			EXPECT_EQ(memcmp(ip.get_ipv6(), expected, 16), 0) << text;
		}
	}
	// The generator must reach the accepting paths often enough to matter.
	EXPECT_GT(accepted, 3000);
}

TEST(IPAddress, Ipv4AgreesWithInetPtonWithoutLeadingZeros) {
	std::mt19937 rng(77);
	for (int iter = 0; iter < 20000; iter++) {
		std::string text;
		const int parts = 3 + rng() % 3;
		for (int k = 0; k < parts; k++) {
			text += std::to_string(rng() % 320);
			if (k + 1 < parts) {
				text += rng() % 25 ? "." : "..";
			}
		}
		if (rng() % 10 == 0) {
			text.insert(rng() % text.size(), 1, " x+-"[rng() % 4]);
		}
		if (text.size() > 15) {
			continue;
		}
		uint8_t expected[4];
		const bool libc_ok = inet_pton(AF_INET, text.c_str(), expected) == 1;
		ASSERT_EQ(IPAddress::is_valid_text(String(text.c_str())), libc_ok) << text;
		if (libc_ok) {
			const IPAddress ip = IPAddress(String(text.c_str()));
			EXPECT_EQ(memcmp(ip.get_ipv6() + 12, expected, 4), 0) << text;
		}
	}
}

TEST(IPAddress, ByteAccessAndEquality) {
	const uint8_t v4[4] = { 10, 0, 0, 1 };
	IPAddress a;
	a.set_ipv4(v4);
	EXPECT_TRUE(a.is_valid());
	EXPECT_TRUE(a.is_ipv4());
	EXPECT_EQ(String(a), "10.0.0.1");
	EXPECT_EQ(memcmp(a.get_ipv4(), v4, 4), 0);

	uint8_t v6[16] = {};
	v6[0] = 0xfe;
	v6[1] = 0x80;
	v6[15] = 1;
	IPAddress b("*");
	b.set_ipv6(v6);
	EXPECT_TRUE(b.is_valid());
	EXPECT_FALSE(b.is_wildcard());
	EXPECT_EQ(String(b), "fe80:0:0:0:0:0:0:1");

	{
		// An IPv6 address still answers with its last four bytes, after a report.
		ErrorCapture capture;
		EXPECT_EQ(b.get_ipv4(), b.get_ipv6() + 12);
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "IPv4 requested, but current IP is IPv6." }));
	}

	EXPECT_TRUE(IPAddress("10.0.0.1") == IPAddress("10.0.0.1"));
	EXPECT_TRUE(IPAddress("::ffff:10.0.0.1") == a);
	EXPECT_TRUE(a != b);
	EXPECT_FALSE(IPAddress("*") == IPAddress("*"));
	EXPECT_FALSE(IPAddress() == IPAddress());
	const IPAddress invalid;
	EXPECT_FALSE(invalid == invalid);
}

} // namespace
