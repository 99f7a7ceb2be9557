#pragma once

// A fixture for the socket tests: the Unix sockets behind NetSocket, a name
// resolver that answers from a table (no system look-ups), an OS whose clock
// can be moved forward, and a temporary folder for Unix-domain socket paths.

#include "core/io/ip.h"
#include "core/io/packet_peer_udp.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "drivers/unix/net_socket_unix.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

// Moves its clock forward on request, so that time-outs pass at once.
class ShiftedClockOS : public OS {
public:
	uint64_t shift_usec = 0;
	uint64_t get_ticks_usec() const override { return OS::get_ticks_usec() + shift_usec; }
	int get_preferred_texture_format() const override { return texture_format; }
	String get_name() const override { return "macOS"; }
	int texture_format = 1;
};

// Resolves names from a table only.
class TableIP : public IP {
	OVCLASS(TableIP, IP);

public:
	std::map<std::string, std::string> names;

	void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		auto it = names.find(to_std(p_hostname));
		if (it != names.end()) {
			r_addresses.push_back(IPAddress(String::utf8(it->second.c_str())));
		}
	}
	void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const override {}
};

class SocketFixture : public ::testing::Test {
protected:
	ShiftedClockOS *os = nullptr;
	TableIP *ip = nullptr;
	std::string dir;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(ShiftedClockOS);
		NetSocketUnix::register_factory();
		ip = memnew(TableIP);
		ip->names["localhost"] = "127.0.0.1";
		char tmpl[] = "/tmp/orvex-sock-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}

	void TearDown() override {
		// Stops the resolver thread.
		memdelete(ip);
		memdelete(os);
		const std::string cmd = "rm -rf '" + dir + "'";
		ASSERT_EQ(system(cmd.c_str()), 0);
	}

	String path(const std::string &p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
};

// Runs p_peer->wait() on a thread of its own, calls p_end once that thread
// sleeps in the wait, and answers the Error that wait() returned. When wait()
// still blocks after p_end, the test fails, the thread is left behind and the
// answer is -1.
inline int wait_ended_by(const Ref<PacketPeerUDP> &p_peer, const std::function<void()> &p_end) {
	// Shared with the waiter, which may outlive this call.
	auto result = std::make_shared<std::atomic<int>>(-1);
	auto waiter_tid = std::make_shared<std::atomic<int>>(0);
	std::thread waiter([p_peer, result, waiter_tid] {
		waiter_tid->store(current_thread_id());
		result->store(int(p_peer->wait()));
	});
	EXPECT_TRUE(eventually([&] { return waiter_tid->load() != 0; }) && blocked_in_wait(*waiter_tid));
	EXPECT_EQ(result->load(), -1); // Still in wait().
	p_end();
	if (!eventually([&] { return result->load() != -1; })) {
		waiter.detach();
		ADD_FAILURE() << "wait() still blocks";
		return -1;
	}
	waiter.join();
	return result->load();
}
