// Host-name look-up and interface listing against the system's own answers.

#include "drivers/unix/ip_unix.h"

#include "core/os/memory.h"
#include "core/os/os.h"

#include "test_utils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

class IPUnixTest : public ::testing::Test {
protected:
	IP *ip = nullptr;

	void SetUp() override {
		IPUnix::register_factory();
		ip = IP::create();
		ASSERT_NE(ip, nullptr);
	}
	void TearDown() override {
		memdelete(ip);
	}
};

// Lines printed through print_line while alive, from any thread.
class PrintCapture {
	PrintHandlerList handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		PrintCapture *self = (PrintCapture *)p_userdata;
		std::lock_guard lock(self->mutex);
		self->lines.push_back(to_std(p_string));
	}

public:
	std::mutex mutex;
	std::vector<std::string> lines;

	PrintCapture() {
		handler.callback = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

std::string text_of(const struct sockaddr *p_addr) {
	char buf[INET6_ADDRSTRLEN] = {};
	if (p_addr->sa_family == AF_INET) {
		inet_ntop(AF_INET, &((const struct sockaddr_in *)p_addr)->sin_addr, buf, sizeof(buf));
	} else if (p_addr->sa_family == AF_INET6) {
		inet_ntop(AF_INET6, &((const struct sockaddr_in6 *)p_addr)->sin6_addr, buf, sizeof(buf));
	}
	// The engine prints IPv6 without compression: compare parsed forms.
	return to_std(String(IPAddress(buf)));
}

// The system resolver's distinct answers, in order.
std::vector<std::string> system_lookup(const char *p_host, int p_family, int p_flags) {
	struct addrinfo hints = {};
	hints.ai_family = p_family;
	hints.ai_flags = p_flags;
	struct addrinfo *result = nullptr;
	std::vector<std::string> out;
	if (getaddrinfo(p_host, nullptr, &hints, &result) != 0) {
		return out;
	}
	for (struct addrinfo *a = result; a; a = a->ai_next) {
		const std::string t = text_of(a->ai_addr);
		if (std::find(out.begin(), out.end(), t) == out.end()) {
			out.push_back(t);
		}
	}
	freeaddrinfo(result);
	return out;
}

std::vector<std::string> texts_of(const PackedStringArray &p_list) {
	std::vector<std::string> r;
	for (const String &s : p_list) {
		r.push_back(to_std(s));
	}
	return r;
}

TEST_F(IPUnixTest, LooksUpLikeTheSystemResolverWithoutRepeats) {
	const struct {
		IP::Type type;
		int family;
		int flags;
	} cases[] = {
		{ IP::TYPE_IPV4, AF_INET, 0 },
		{ IP::TYPE_IPV6, AF_INET6, 0 },
		{ IP::TYPE_ANY, AF_UNSPEC, AI_ADDRCONFIG },
		{ IP::TYPE_NONE, AF_UNSPEC, AI_ADDRCONFIG },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		const std::vector<std::string> got = texts_of(ip->resolve_hostname_addresses("localhost", c.type));
		EXPECT_EQ(got, system_lookup("localhost", c.family, c.flags));
		if (c.type == IP::TYPE_IPV4) {
			EXPECT_EQ(got, (std::vector<std::string>{ "127.0.0.1" }));
		}
		for (const std::string &t : got) {
			const bool v4 = IPAddress(String::utf8(t.c_str())).is_ipv4();
			EXPECT_TRUE(c.type != IP::TYPE_IPV4 || v4) << t;
		}
	}

	// An address already in the list is not added again.
	List<IPAddress> list;
	list.push_back(IPAddress("127.0.0.1"));
	ip->platform_resolve_hostname(list, "localhost", IP::TYPE_IPV4);
	EXPECT_EQ(list.size(), 1);
}

TEST_F(IPUnixTest, AnUnknownHostGivesNothing) {
	ErrorCapture capture;
	OS::get_singleton()->set_verbose_stdout(true);
	PrintCapture prints;
	EXPECT_TRUE(ip->resolve_hostname_addresses("no-such-host.invalid").is_empty());
	EXPECT_FALSE(ip->resolve_hostname("no-such-host.invalid").is_valid());
	OS::get_singleton()->set_verbose_stdout(false);
	EXPECT_EQ(prints.lines, (std::vector<std::string>(2, "getaddrinfo failed! Cannot resolve hostname.")));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(IPUnixTest, QueuedLookupsResolveOnTheResolverThread) {
	const IP::ResolverID ok = ip->resolve_hostname_queue_item("localhost", IP::TYPE_IPV4);
	const IP::ResolverID bad = ip->resolve_hostname_queue_item("no-such-host.invalid");
	ASSERT_NE(ok, IP::RESOLVER_INVALID_ID);
	ASSERT_NE(bad, IP::RESOLVER_INVALID_ID);

	EXPECT_TRUE(eventually([&] { return ip->get_resolve_item_status(ok) != IP::RESOLVER_STATUS_WAITING; }));
	EXPECT_TRUE(eventually([&] { return ip->get_resolve_item_status(bad) != IP::RESOLVER_STATUS_WAITING; }));
	EXPECT_EQ(ip->get_resolve_item_status(ok), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->get_resolve_item_status(bad), IP::RESOLVER_STATUS_ERROR);
	EXPECT_EQ(String(ip->get_resolve_item_address(ok)), "127.0.0.1");
	ip->erase_resolve_item(ok);
	ip->erase_resolve_item(bad);
}

TEST_F(IPUnixTest, LocalInterfacesMatchTheSystemList) {
	HashMap<String, IP::LocalInterface> interfaces;
	ip->platform_get_local_interfaces(&interfaces);

	// The system's view: names with internet addresses, and those addresses in order.
	struct ifaddrs *ifa_list = nullptr;
	ASSERT_EQ(getifaddrs(&ifa_list), 0);
	std::vector<std::string> names;
	std::set<std::string> all_names;
	std::vector<std::pair<std::string, std::string>> system_addresses;
	for (struct ifaddrs *ifa = ifa_list; ifa; ifa = ifa->ifa_next) {
		all_names.insert(ifa->ifa_name);
		if (!ifa->ifa_addr || (ifa->ifa_addr->sa_family != AF_INET && ifa->ifa_addr->sa_family != AF_INET6)) {
			continue;
		}
		if (std::find(names.begin(), names.end(), ifa->ifa_name) == names.end()) {
			names.push_back(ifa->ifa_name);
		}
		system_addresses.push_back({ ifa->ifa_name, text_of(ifa->ifa_addr) });
	}
	freeifaddrs(ifa_list);

	std::vector<std::string> got_names;
	for (const KeyValue<String, IP::LocalInterface> &E : interfaces) {
		got_names.push_back(to_std(E.key));
		const IP::LocalInterface &iface = E.value;
		EXPECT_EQ(iface.name, E.key);
		EXPECT_EQ(iface.friendly_name, E.key);
		EXPECT_EQ(to_std(iface.index), std::to_string(if_nametoindex(to_std(E.key).c_str())));
		// Each address went to the front: the reverse of the system's order.
		std::vector<std::string> expected;
		for (const auto &a : system_addresses) {
			if (a.first == to_std(E.key)) {
				expected.insert(expected.begin(), a.second);
			}
		}
		std::vector<std::string> got;
		for (const IPAddress &a : iface.addresses) {
			got.push_back(to_std(a));
		}
		EXPECT_EQ(got, expected) << to_std(E.key);
	}
	// Interfaces with only link-layer entries are left out.
	EXPECT_EQ(got_names, names);
	EXPECT_LE(names.size(), all_names.size());

	ASSERT_TRUE(interfaces.has("lo"));
	bool has_loopback = false;
	for (const IPAddress &a : interfaces["lo"].addresses) {
		has_loopback |= String(a) == "127.0.0.1";
	}
	EXPECT_TRUE(has_loopback);

	List<IPAddress> local;
	ip->get_local_addresses(&local);
	EXPECT_EQ((size_t)local.size(), system_addresses.size());
}

} // namespace
