#include "drivers/unix/ip_unix.h"

#include "core/string/print_string.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstring>

// The address of a system socket address; invalid for a family other than
// IPv4 and IPv6.
static IPAddress _sockaddr2ip(const struct sockaddr *p_addr) {
	IPAddress ip;
	if (p_addr->sa_family == AF_INET) {
		const struct sockaddr_in *addr = (const struct sockaddr_in *)p_addr;
		ip.set_ipv4((const uint8_t *)&(addr->sin_addr.s_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = (const struct sockaddr_in6 *)p_addr;
		ip.set_ipv6(addr6->sin6_addr.s6_addr);
	}
	return ip;
}

static bool _list_has(const List<IPAddress> &p_list, const IPAddress &p_ip) {
	for (const IPAddress &E : p_list) {
		if (E == p_ip) {
			return true;
		}
	}
	return false;
}

void IPUnix::platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	struct addrinfo hints;
	struct addrinfo *result = nullptr;

	memset(&hints, 0, sizeof(struct addrinfo));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
		hints.ai_flags = AI_ADDRCONFIG;
	}
	// Socket type and protocol stay 0: each address may come once per socket
	// type, and the repeats are dropped below.

	const int s = getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &result);
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}

	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result) {
			freeaddrinfo(result);
		}
		return;
	}

	for (struct addrinfo *next = result; next != nullptr; next = next->ai_next) {
		if (next->ai_addr == nullptr) {
			continue;
		}
		const IPAddress ip = _sockaddr2ip(next->ai_addr);
		if (ip.is_valid() && !_list_has(r_addresses, ip)) {
			r_addresses.push_back(ip);
		}
	}

	freeaddrinfo(result);
}

void IPUnix::platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const {
	struct ifaddrs *ifAddrStruct = nullptr;
	if (getifaddrs(&ifAddrStruct) != 0 || ifAddrStruct == nullptr) {
		return;
	}

	for (struct ifaddrs *ifa = ifAddrStruct; ifa != nullptr; ifa = ifa->ifa_next) {
		if (!ifa->ifa_addr) {
			continue;
		}

		const int family = ifa->ifa_addr->sa_family;
		if (family != AF_INET && family != AF_INET6) {
			continue;
		}

		HashMap<String, LocalInterface>::Iterator E = r_interfaces->find(ifa->ifa_name);
		if (!E) {
			LocalInterface iface;
			iface.name = ifa->ifa_name;
			iface.friendly_name = ifa->ifa_name;
			iface.index = String::num_uint64(if_nametoindex(ifa->ifa_name));
			E = r_interfaces->insert(ifa->ifa_name, iface);
			ERR_CONTINUE(!E);
		}

		LocalInterface &iface = E->value;
		iface.addresses.insert_before(iface.addresses.front(), _sockaddr2ip(ifa->ifa_addr));
	}

	freeifaddrs(ifAddrStruct);
}

IP *IPUnix::_create_unix() {
	return memnew(IPUnix);
}

void IPUnix::register_factory() {
	_create = _create_unix;
}
