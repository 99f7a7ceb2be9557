#pragma once

// Host-name look-up with getaddrinfo and the local interfaces from getifaddrs.
// Holds no state: concurrent calls share nothing but the system resolver.

#include "core/io/ip.h"

class IPUnix : public IP {
	OVCLASS(IPUnix, IP);

	static IP *_create_unix();

public:
	void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const override;

	// Makes IP::create build an IPUnix.
	static void register_factory();

	IPUnix() {}
};
