#include "core/io/ip.h"

#include "core/object/class_db_binding.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"

#include <atomic>

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

struct _IP_ResolverPrivate {
	struct QueueItem {
		// Polled without the mutex; everything else of the item is guarded by it.
		std::atomic<IP::ResolverStatus> status = IP::RESOLVER_STATUS_NONE;

		List<IPAddress> response;

		String hostname;
		IP::Type type = IP::TYPE_NONE;
		// Counts the requests made in this slot, so that a look-up that ends
		// after its request was erased (and the slot reused) is dropped.
		uint32_t request = 0;
	};

	QueueItem queue[IP::RESOLVER_MAX_QUERIES];

	// Guards the cache and the queue items (all but their status) between the
	// callers and the resolver thread; never held during a system look-up.
	Mutex mutex;
	Semaphore semaphore;

	Thread thread;
	std::atomic<bool> thread_abort = false;

	HashMap<String, List<IPAddress>> cache;

	// The object whose platform look-up the resolver thread calls.
	IP *owner = nullptr;

	static String get_cache_key(const String &p_hostname, IP::Type p_type) {
		return String::num_int64(p_type) + p_hostname;
	}

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load(std::memory_order_acquire) == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}

	void resolve_queued_items() {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (thread_abort.load(std::memory_order_acquire)) {
				return;
			}
			if (queue[i].status.load(std::memory_order_acquire) != IP::RESOLVER_STATUS_WAITING) {
				continue;
			}

			mutex.lock();
			const String hostname = queue[i].hostname;
			const IP::Type type = queue[i].type;
			const uint32_t request = queue[i].request;
			mutex.unlock();

			// The system look-up may be slow: it runs without the lock.
			List<IPAddress> response;
			owner->platform_resolve_hostname(response, hostname, type);

			MutexLock lock(mutex);
			// An erased request is never revived, and a request queued in the
			// same slot meanwhile never receives this answer.
			if (queue[i].status.load(std::memory_order_acquire) != IP::RESOLVER_STATUS_WAITING || queue[i].request != request) {
				continue;
			}
			if (!response.is_empty()) {
				cache[get_cache_key(hostname, type)] = response;
			}
			queue[i].response = response;
			queue[i].status.store(response.is_empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE, std::memory_order_release);
		}
	}

	static void _thread_function(void *p_self) {
		_IP_ResolverPrivate *ipr = static_cast<_IP_ResolverPrivate *>(p_self);
		while (!ipr->thread_abort.load(std::memory_order_acquire)) {
			ipr->semaphore.wait();
			ipr->resolve_queued_items();
		}
	}
};

// Ids are checked as unsigned numbers: RESOLVER_INVALID_ID is out of range.
#define IP_CHECK_ID(m_retval) \
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, m_retval, vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", p_id, (int)IP::RESOLVER_MAX_QUERIES))

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	List<IPAddress> res;
	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);

	resolver->mutex.lock();
	if (const List<IPAddress> *cached = resolver->cache.getptr(key)) {
		res = *cached;
	} else {
		// The system look-up may be slow: it runs without the lock.
		resolver->mutex.unlock();
		platform_resolve_hostname(res, p_hostname, p_type);
		resolver->mutex.lock();
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	resolver->mutex.unlock();

	PackedStringArray result;
	for (const IPAddress &E : res) {
		result.push_back(String(E));
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.size() ? IPAddress(addresses[0]) : IPAddress();
}

String IP::_resolve_hostname_bind(const String &p_hostname, Type p_type) {
	return resolve_hostname(p_hostname, p_type);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	_IP_ResolverPrivate::QueueItem &item = resolver->queue[id];
	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);
	item.hostname = p_hostname;
	item.type = p_type;
	item.request++;
	if (const List<IPAddress> *cached = resolver->cache.getptr(key)) {
		item.response = *cached;
		item.status.store(RESOLVER_STATUS_DONE, std::memory_order_release);
	} else {
		item.response = List<IPAddress>();
		item.status.store(RESOLVER_STATUS_WAITING, std::memory_order_release);
		if (resolver->thread.is_started()) {
			resolver->semaphore.post();
		} else {
			resolver->resolve_queued_items();
		}
	}

	return id;
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	IP_CHECK_ID(RESOLVER_STATUS_NONE);

	const ResolverStatus status = resolver->queue[p_id].status.load(std::memory_order_acquire);
	if (status == RESOLVER_STATUS_NONE) {
		ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
		return RESOLVER_STATUS_NONE;
	}
	return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	IP_CHECK_ID(IPAddress());

	MutexLock lock(resolver->mutex);

	const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
	if (item.status.load(std::memory_order_acquire) != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return IPAddress();
	}

	for (const IPAddress &E : item.response) {
		if (E.is_valid()) {
			return E;
		}
	}
	return IPAddress();
}

String IP::_get_resolve_item_address_bind(ResolverID p_id) const {
	return get_resolve_item_address(p_id);
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	IP_CHECK_ID(Array());

	MutexLock lock(resolver->mutex);

	const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
	if (item.status.load(std::memory_order_acquire) != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return Array();
	}

	Array result;
	for (const IPAddress &E : item.response) {
		if (E.is_valid()) {
			result.push_back(String(E));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	IP_CHECK_ID();

	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE, std::memory_order_release);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);

	if (p_hostname.is_empty()) {
		resolver->cache.clear();
	} else {
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, TYPE_NONE));
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, TYPE_IPV4));
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, TYPE_IPV6));
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, TYPE_ANY));
	}
}

PackedStringArray IP::_get_local_addresses() const {
	PackedStringArray addresses;
	List<IPAddress> ip_addresses;
	get_local_addresses(&ip_addresses);
	for (const IPAddress &E : ip_addresses) {
		addresses.push_back(String(E));
	}
	return addresses;
}

TypedArray<Dictionary> IP::_get_local_interfaces() const {
	TypedArray<Dictionary> results;
	HashMap<String, LocalInterface> interfaces;
	platform_get_local_interfaces(&interfaces);
	for (const KeyValue<String, LocalInterface> &E : interfaces) {
		const LocalInterface &c = E.value;
		Dictionary rc;
		rc["name"] = c.name;
		rc["friendly"] = c.friendly_name;
		rc["index"] = c.index;

		Array ips;
		for (const IPAddress &F : c.addresses) {
			ips.push_back(String(F));
		}
		rc["addresses"] = ips;

		results.push_back(rc);
	}
	return results;
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, LocalInterface> interfaces;
	platform_get_local_interfaces(&interfaces);
	for (const KeyValue<String, LocalInterface> &E : interfaces) {
		for (const IPAddress &F : E.value.addresses) {
			r_addresses->insert_before(r_addresses->front(), F);
		}
	}
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::_resolve_hostname_bind, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::_get_resolve_item_address_bind);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, DEFVAL(""));

	BIND_ENUM_CONSTANT(RESOLVER_STATUS_NONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_WAITING);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_DONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_ERROR);

	BIND_CONSTANT(RESOLVER_MAX_QUERIES);
	BIND_CONSTANT(RESOLVER_INVALID_ID);

	BIND_ENUM_CONSTANT(TYPE_NONE);
	BIND_ENUM_CONSTANT(TYPE_IPV4);
	BIND_ENUM_CONSTANT(TYPE_IPV6);
	BIND_ENUM_CONSTANT(TYPE_ANY);
}

IP *IP::get_singleton() {
	return singleton;
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

void IP::_stop_resolver() {
	if (!resolver->thread.is_started()) {
		return;
	}
	resolver->thread_abort.store(true, std::memory_order_release);
	resolver->semaphore.post();
	resolver->thread.wait_to_finish();
}

void IP::_notification(int p_what) {
	// The resolver thread calls the platform's look-up: stop it while the
	// object is still whole, before any subclass is destroyed.
	if (p_what == NOTIFICATION_PREDELETE) {
		_stop_resolver();
	}
}

IP::IP() {
	// A second instance never replaces the engine's singleton.
	if (singleton == nullptr) {
		singleton = this;
	}

	resolver = memnew(_IP_ResolverPrivate);
	resolver->owner = this;
	resolver->thread.start(_IP_ResolverPrivate::_thread_function, resolver);
}

IP::~IP() {
	_stop_resolver();
	memdelete(resolver);

	if (singleton == this) {
		singleton = nullptr;
	}
}
