// The resolver's query table, thread and cache, driven through a scripted
// platform look-up (the system look-up is tested with the Unix driver).

#include "core/io/ip.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/dictionary.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers from a table; counts calls and can hold one host's look-up until
// the test lets it go.
class ScriptedIP : public IP {
	OVCLASS(ScriptedIP, IP);

public:
	mutable std::mutex mutex;
	mutable std::condition_variable cond;
	std::map<std::string, std::vector<std::string>> answers;
	std::string held_host;
	bool holding = false;
	mutable bool held_entered = false;
	mutable std::vector<std::pair<std::string, Type>> calls;

	void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		std::unique_lock lock(mutex);
		const std::string host = to_std(p_hostname);
		calls.push_back({ host, p_type });
		if (host == held_host) {
			held_entered = true;
			cond.notify_all();
			cond.wait(lock, [this] { return !holding; });
		}
		auto it = answers.find(host);
		if (it != answers.end()) {
			for (const std::string &a : it->second) {
				r_addresses.push_back(IPAddress(String::utf8(a.c_str())));
			}
		}
	}

	void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const override {
		LocalInterface lo;
		lo.name = "lo";
		lo.friendly_name = "lo";
		lo.index = "1";
		lo.addresses.push_back(IPAddress("127.0.0.1"));
		lo.addresses.push_back(IPAddress("::1"));
		r_interfaces->insert("lo", lo);
		LocalInterface eth;
		eth.name = "eth0";
		eth.friendly_name = "eth0";
		eth.index = "2";
		eth.addresses.push_back(IPAddress("10.0.0.2"));
		r_interfaces->insert("eth0", eth);
	}

	void set_answer(const std::string &p_host, const std::vector<std::string> &p_addresses) {
		std::lock_guard lock(mutex);
		answers[p_host] = p_addresses;
	}
	void hold(const std::string &p_host) {
		std::lock_guard lock(mutex);
		held_host = p_host;
		holding = true;
		held_entered = false;
	}
	void wait_held() {
		std::unique_lock lock(mutex);
		cond.wait(lock, [this] { return held_entered; });
	}
	void release() {
		std::lock_guard lock(mutex);
		holding = false;
		cond.notify_all();
	}
	int call_count(const std::string &p_host) const {
		std::lock_guard lock(mutex);
		int n = 0;
		for (const auto &c : calls) {
			n += c.first == p_host;
		}
		return n;
	}
	std::vector<std::pair<std::string, Type>> calls_copy() const {
		std::lock_guard lock(mutex);
		return calls;
	}
};

class IPTest : public ::testing::Test {
protected:
	ScriptedIP *ip = nullptr;

	void SetUp() override {
		ip = memnew(ScriptedIP);
		ip->set_answer("two.test", { "10.0.0.1", "::1" });
		ip->set_answer("one.test", { "192.168.1.7" });
	}
	void TearDown() override {
		if (ip) {
			ip->release();
			memdelete(ip);
		}
		EXPECT_EQ(IP::get_singleton(), nullptr);
	}

	IP::ResolverStatus wait_done(IP::ResolverID p_id) {
		IP::ResolverStatus status = IP::RESOLVER_STATUS_NONE;
		EXPECT_TRUE(eventually([&] {
			status = ip->get_resolve_item_status(p_id);
			return status != IP::RESOLVER_STATUS_WAITING;
		}));
		return status;
	}
};

std::vector<std::string> texts_of(const PackedStringArray &p_list) {
	std::vector<std::string> r;
	for (const String &s : p_list) {
		r.push_back(to_std(s));
	}
	return r;
}

std::vector<std::string> texts_of(const Array &p_list) {
	std::vector<std::string> r;
	for (int i = 0; i < p_list.size(); i++) {
		r.push_back(to_std(p_list[i]));
	}
	return r;
}

TEST_F(IPTest, QueuedLookupRunsOnTheResolverThreadAndIsCached) {
	EXPECT_EQ(IP::get_singleton(), ip);

	const IP::ResolverID id = ip->resolve_hostname_queue_item("two.test");
	ASSERT_EQ(id, 0);
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip->get_resolve_item_address(id)), "10.0.0.1");
	EXPECT_EQ(texts_of(ip->get_resolve_item_addresses(id)), (std::vector<std::string>{ "10.0.0.1", "0:0:0:0:0:0:0:1" }));

	// The same host again finishes inside the call, without the platform.
	const IP::ResolverID again = ip->resolve_hostname_queue_item("two.test");
	EXPECT_EQ(again, 1);
	EXPECT_EQ(ip->get_resolve_item_status(again), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(texts_of(ip->get_resolve_item_addresses(again)), (std::vector<std::string>{ "10.0.0.1", "0:0:0:0:0:0:0:1" }));
	EXPECT_EQ(ip->call_count("two.test"), 1);

	// The synchronous look-up shares the cache.
	EXPECT_EQ(texts_of(ip->resolve_hostname_addresses("two.test")), (std::vector<std::string>{ "10.0.0.1", "0:0:0:0:0:0:0:1" }));
	EXPECT_EQ(ip->call_count("two.test"), 1);

	ip->erase_resolve_item(id);
	ip->erase_resolve_item(again);
}

TEST_F(IPTest, FailedLookupEndsInErrorAndIsNotCached) {
	ErrorCapture capture;
	const IP::ResolverID id = ip->resolve_hostname_queue_item("nowhere.invalid");
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_ERROR);

	EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
	EXPECT_EQ(ip->get_resolve_item_addresses(id).size(), 0);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Resolve of 'nowhere.invalid' didn't complete yet.", "Resolve of 'nowhere.invalid' didn't complete yet." }));
	ip->erase_resolve_item(id);

	// Not cached: a new query and a synchronous look-up go to the platform again.
	const IP::ResolverID id2 = ip->resolve_hostname_queue_item("nowhere.invalid");
	EXPECT_EQ(wait_done(id2), IP::RESOLVER_STATUS_ERROR);
	ip->erase_resolve_item(id2);
	EXPECT_TRUE(ip->resolve_hostname_addresses("nowhere.invalid").is_empty());
	EXPECT_EQ(ip->call_count("nowhere.invalid"), 3);

	capture.clear();
	const IPAddress none = ip->resolve_hostname("nowhere.invalid");
	EXPECT_FALSE(none.is_valid());
	EXPECT_EQ(String(none), "");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(IPTest, ReadingAWaitingQueryIsAnError) {
	ErrorCapture capture;
	ip->hold("one.test");
	const IP::ResolverID id = ip->resolve_hostname_queue_item("one.test");
	ip->wait_held();
	EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_WAITING);
	EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Resolve of 'one.test' didn't complete yet." }));
	ip->release();
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip->get_resolve_item_address(id)), "192.168.1.7");
	ip->erase_resolve_item(id);
}

TEST_F(IPTest, CacheKeysSeparateTypesAndClearCacheForgetsAllFour) {
	const IP::Type types[] = { IP::TYPE_NONE, IP::TYPE_IPV4, IP::TYPE_IPV6, IP::TYPE_ANY };
	for (IP::Type type : types) {
		ip->resolve_hostname_addresses("one.test", type);
		ip->resolve_hostname_addresses("one.test", type);
	}
	// One platform call per type: each type has its own key.
	std::vector<std::pair<std::string, IP::Type>> expected;
	for (IP::Type type : types) {
		expected.push_back({ "one.test", type });
	}
	EXPECT_EQ(ip->calls_copy(), expected);

	ip->resolve_hostname_addresses("two.test", IP::TYPE_ANY);
	ip->clear_cache("one.test");
	for (IP::Type type : types) {
		ip->resolve_hostname_addresses("one.test", type);
	}
	EXPECT_EQ(ip->call_count("one.test"), 8);
	// Another host's entry stays.
	ip->resolve_hostname_addresses("two.test", IP::TYPE_ANY);
	EXPECT_EQ(ip->call_count("two.test"), 1);

	ip->clear_cache();
	ip->resolve_hostname_addresses("two.test", IP::TYPE_ANY);
	EXPECT_EQ(ip->call_count("two.test"), 2);
}

TEST_F(IPTest, TheQueryTableHolds256Queries) {
	ErrorCapture capture;
	// A cached host: every query finishes inside the queueing call.
	ip->resolve_hostname_addresses("one.test");
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip->resolve_hostname_queue_item("one.test"), i);
	}
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), IP::RESOLVER_INVALID_ID);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Out of resolver queries");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);

	// The lowest free slot is taken next.
	ip->erase_resolve_item(200);
	ip->erase_resolve_item(17);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 17);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 200);
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ip->erase_resolve_item(i);
	}
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 0);
	ip->erase_resolve_item(0);
}

TEST_F(IPTest, IdsOutsideTheTableAreIndexErrors) {
	const std::string message_minus = "Too many concurrent DNS resolver queries (-1, but should be 256 at most). Try performing less network requests at once.";
	const std::string message_256 = "Too many concurrent DNS resolver queries (256, but should be 256 at most). Try performing less network requests at once.";
	for (int id : { -1, 256 }) {
		SCOPED_TRACE(id);
		ErrorCapture capture;
		EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_NONE);
		EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
		EXPECT_EQ(ip->get_resolve_item_addresses(id).size(), 0);
		ip->erase_resolve_item(id);
		ASSERT_EQ(capture.errors.size(), 4u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_NE(e.error.find("p_id"), std::string::npos) << e.error;
			EXPECT_NE(e.error.find("IP::RESOLVER_MAX_QUERIES"), std::string::npos) << e.error;
			EXPECT_EQ(e.message, id < 0 ? message_minus : message_256);
		}
	}

	ErrorCapture capture;
	EXPECT_EQ(ip->get_resolve_item_status(5), IP::RESOLVER_STATUS_NONE);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Condition status == IP::RESOLVER_STATUS_NONE" }));
}

TEST_F(IPTest, AnErasedQueryIsNeverRevived) {
	ErrorCapture capture;
	ip->hold("one.test");
	const IP::ResolverID id = ip->resolve_hostname_queue_item("one.test");
	ip->wait_held();
	ip->erase_resolve_item(id);
	ip->release();

	// The pass ends with the slot still free and nothing cached.
	EXPECT_TRUE(eventually([&] { return ip->call_count("one.test") == 1; }));
	const IP::ResolverID marker = ip->resolve_hostname_queue_item("two.test");
	EXPECT_EQ(marker, id);
	EXPECT_EQ(wait_done(marker), IP::RESOLVER_STATUS_DONE);
	ip->erase_resolve_item(marker);
	ip->resolve_hostname_addresses("one.test");
	EXPECT_EQ(ip->call_count("one.test"), 2);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(IPTest, AReusedSlotGetsOnlyItsOwnAnswer) {
	ip->hold("one.test");
	const IP::ResolverID id = ip->resolve_hostname_queue_item("one.test");
	ip->wait_held();
	// Erased and queued again for another host while the first look-up runs.
	ip->erase_resolve_item(id);
	ASSERT_EQ(ip->resolve_hostname_queue_item("two.test"), id);
	ip->release();

	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(texts_of(ip->get_resolve_item_addresses(id)), (std::vector<std::string>{ "10.0.0.1", "0:0:0:0:0:0:0:1" }));
	ip->erase_resolve_item(id);
	// The first request's answer was dropped, not cached.
	ip->resolve_hostname_addresses("one.test");
	EXPECT_EQ(ip->call_count("one.test"), 2);
}

TEST_F(IPTest, LocalAddressesAndInterfaces) {
	List<IPAddress> addresses;
	ip->get_local_addresses(&addresses);
	std::vector<std::string> got;
	for (const IPAddress &a : addresses) {
		got.push_back(to_std(a));
	}
	// Each address goes to the front: the reverse of the visiting order.
	EXPECT_EQ(got, (std::vector<std::string>{ "10.0.0.2", "0:0:0:0:0:0:0:1", "127.0.0.1" }));

	ClassDB::register_abstract_class<IP>();
	const Array interfaces = ip->call("get_local_interfaces");
	ASSERT_EQ(interfaces.size(), 2);
	const Dictionary lo = interfaces[0];
	EXPECT_EQ(texts_of(lo.keys()), (std::vector<std::string>{ "name", "friendly", "index", "addresses" }));
	EXPECT_EQ(to_std(lo["name"]), "lo");
	EXPECT_EQ(to_std(lo["friendly"]), "lo");
	EXPECT_EQ(to_std(lo["index"]), "1");
	EXPECT_EQ(texts_of(lo["addresses"].operator Array()), (std::vector<std::string>{ "127.0.0.1", "0:0:0:0:0:0:0:1" }));
	EXPECT_EQ(to_std(interfaces[1].operator Dictionary()["name"]), "eth0");

	EXPECT_EQ(texts_of(ip->call("get_local_addresses").operator PackedStringArray()), got);
}

TEST_F(IPTest, ScriptBindings) {
	ClassDB::register_abstract_class<IP>();
	for (const char *method : { "resolve_hostname", "resolve_hostname_addresses", "resolve_hostname_queue_item", "get_resolve_item_status",
				 "get_resolve_item_address", "get_resolve_item_addresses", "erase_resolve_item", "get_local_addresses", "get_local_interfaces", "clear_cache" }) {
		EXPECT_TRUE(ClassDB::has_method("IP", method)) << method;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "RESOLVER_MAX_QUERIES"), 256);
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "RESOLVER_INVALID_ID"), -1);
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "TYPE_ANY"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("IP", "TYPE_IPV6"), StringName("Type"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("IP", "RESOLVER_STATUS_ERROR"), StringName("ResolverStatus"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("IP", "RESOLVER_MAX_QUERIES"), StringName());

	// Addresses reach scripts as text; the type defaults to TYPE_ANY.
	EXPECT_EQ(to_std(ip->call("resolve_hostname", "one.test")), "192.168.1.7");
	EXPECT_EQ(to_std(ip->call("resolve_hostname", "nowhere.invalid")), "");
	EXPECT_EQ(ip->calls_copy().back().second, IP::TYPE_ANY);
	const int id = ip->call("resolve_hostname_queue_item", "one.test", (int)IP::TYPE_IPV4);
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(to_std(ip->call("get_resolve_item_address", id)), "192.168.1.7");
	ip->call("erase_resolve_item", id);
	EXPECT_EQ(ip->calls_copy().back(), (std::pair<std::string, IP::Type>{ "one.test", IP::TYPE_IPV4 }));
}

TEST_F(IPTest, CreationGoesThroughTheRegisteredCreator) {
	ErrorCapture capture;
	IP *(*saved)() = IP::_create;
	IP::_create = [] { return (IP *)memnew(ScriptedIP); };
	// One instance exists already.
	EXPECT_EQ(IP::create(), nullptr);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "IP singleton already exists." }));

	// A second instance made directly never replaces the singleton.
	ScriptedIP *extra = memnew(ScriptedIP);
	EXPECT_EQ(IP::get_singleton(), ip);
	memdelete(extra);
	EXPECT_EQ(IP::get_singleton(), ip);

	memdelete(ip);
	ip = nullptr;
	IP *created = IP::create();
	ASSERT_NE(created, nullptr);
	EXPECT_EQ(IP::get_singleton(), created);
	memdelete(created);

	capture.clear();
	IP::_create = nullptr;
	EXPECT_EQ(IP::create(), nullptr);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Parameter \"_create\" is null." }));
	IP::_create = saved;
}

TEST_F(IPTest, DestroyingStopsTheThreadWithQueriesPending) {
	// Queries still waiting when the resolver goes away: the thread stops
	// after the look-up in progress and is joined.
	ip->hold("one.test");
	ip->resolve_hostname_queue_item("one.test");
	ip->wait_held();
	for (int i = 0; i < 20; i++) {
		ip->resolve_hostname_queue_item(String("q") + String::num_int64(i) + ".test");
	}
	const int main_tid = current_thread_id();
	std::thread releaser([this, main_tid] {
		// Released once the destructor waits for the thread.
		EXPECT_TRUE(blocked_in_wait(main_tid));
		ip->release();
	});
	memdelete(ip);
	releaser.join();
	ip = nullptr;
}

} // namespace
