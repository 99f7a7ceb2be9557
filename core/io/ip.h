#pragma once

// The host-name resolver and the list of local network interfaces. Look-ups
// run synchronously or through a table of 256 queries that a resolver thread
// works through while callers poll; successful answers are cached by type and
// host name. The platform supplies the look-up and the interface listing
// through a subclass whose creator it registers in `_create`.

#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

struct _IP_ResolverPrivate;

class IP : public Object {
	OVCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	// Int-sized so that any number from a script is a value that can be range-checked.
	enum Type : int {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1
	};

	typedef int ResolverID;

	// One local network interface as the platform reports it.
	struct LocalInterface {
		String name;
		String friendly_name;
		String index; // The system's interface index as decimal text.
		List<IPAddress> addresses;
	};

private:
	_IP_ResolverPrivate *resolver = nullptr;

	// The bound forms, which hand addresses to scripts as text.
	String _resolve_hostname_bind(const String &p_hostname, Type p_type = TYPE_ANY);
	String _get_resolve_item_address_bind(ResolverID p_id) const;
	PackedStringArray _get_local_addresses() const;
	TypedArray<Dictionary> _get_local_interfaces() const;

	void _stop_resolver();

protected:
	static IP *singleton;
	static void _bind_methods();
	void _notification(int p_what);

public:
	static IP *(*_create)();

	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	// Queues a look-up; RESOLVER_INVALID_ID when all 256 slots are taken.
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
	// Forgets one host for every type, or everything for the empty text.
	void clear_cache(const String &p_hostname = "");

	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	// Appends the addresses found for a host; may run on several threads at once.
	virtual void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	virtual void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const = 0;

	static IP *get_singleton();
	static IP *create();

	IP();
	~IP();
};

VARIANT_ENUM_CAST(IP::Type);
VARIANT_ENUM_CAST(IP::ResolverStatus);
