#include "platform/host/midi.h"

#include "platform/host/testing/midi_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace hm = host::midi;
namespace midi_ctl = host::testing::midi;

class MidiStandInTest : public ::testing::Test {
protected:
	midi_ctl::MidiScope scope;
};

TEST_F(MidiStandInTest, PacketListLayout) {
	struct Case {
		const char *label;
		std::vector<std::vector<uint8_t>> packets;
		size_t size;
		std::vector<size_t> offsets; // of each packet from the list start
	};
	const std::vector<Case> cases = {
		{ "empty list", {}, 4, {} },
		{ "aligned packet", { { 0x90, 0x3C } }, 16, { 4 } },
		{ "padding after one byte", { { 0xF8 }, { 0x90, 0x3C, 0x64 } }, 32, { 4, 16 } },
		{ "empty packet", { {}, { 0xF8 } }, 28, { 4, 16 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		std::vector<uint8_t> bytes = midi_ctl::build_packet_list(c.packets);
		ASSERT_EQ(bytes.size(), c.size);
		std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
		memcpy(aligned.data(), bytes.data(), bytes.size());
		const auto *list = reinterpret_cast<const hm::PacketList *>(aligned.data());
		ASSERT_EQ(hm::packet_list_count(list), c.packets.size());
		const hm::Packet *packet = hm::packet_list_first(list);
		for (size_t i = 0; i < c.packets.size(); i++) {
			EXPECT_EQ(reinterpret_cast<const uint8_t *>(packet) - reinterpret_cast<const uint8_t *>(list), ptrdiff_t(c.offsets[i]));
			uint64_t time_stamp;
			memcpy(&time_stamp, packet, 8);
			EXPECT_EQ(time_stamp, i);
			ASSERT_EQ(hm::packet_length(packet), c.packets[i].size());
			EXPECT_EQ(std::vector<uint8_t>(hm::packet_data(packet), hm::packet_data(packet) + c.packets[i].size()), c.packets[i]);
			packet = hm::packet_next(packet);
		}
	}
}

TEST_F(MidiStandInTest, CallsAnswerStatusCodes) {
	hm::ObjectRef client = 0, port = 0;
	ASSERT_EQ(hm::client_create("Test", &client), hm::STATUS_OK);
	ASSERT_EQ(hm::input_port_create(client, "In", nullptr, nullptr, &port), hm::STATUS_OK);
	hm::ObjectRef open = midi_ctl::add_source("Open");
	hm::ObjectRef closed = midi_ctl::add_source("Closed", { false, true });
	hm::ObjectRef nameless = midi_ctl::add_source("Nameless", { true, false });
	midi_ctl::add_missing_source();
	hm::ObjectRef unused = 0;
	std::string name = "kept";

	struct Case {
		const char *label;
		hm::Status status;
		hm::Status expected;
	};
	const std::vector<Case> cases = {
		{ "port on unknown client", hm::input_port_create(client + 1000, "In", nullptr, nullptr, &unused), hm::STATUS_INVALID_CLIENT },
		{ "connect", hm::port_connect_source(port, open, nullptr), hm::STATUS_OK },
		{ "connect refused", hm::port_connect_source(port, closed, nullptr), hm::STATUS_NOT_PERMITTED },
		{ "connect missing source", hm::port_connect_source(port, hm::get_source(3), nullptr), hm::STATUS_UNKNOWN_ENDPOINT },
		{ "connect on unknown port", hm::port_connect_source(port + 1000, open, nullptr), hm::STATUS_INVALID_PORT },
		{ "disconnect unconnected", hm::port_disconnect_source(port, nameless), hm::STATUS_NO_CONNECTION },
		{ "unreadable name", hm::get_display_name(nameless, &name), hm::STATUS_UNKNOWN_PROPERTY },
		{ "disconnect", hm::port_disconnect_source(port, open), hm::STATUS_OK },
		{ "port dispose", hm::port_dispose(port), hm::STATUS_OK },
		{ "port dispose twice", hm::port_dispose(port), hm::STATUS_INVALID_PORT },
		{ "client dispose", hm::client_dispose(client), hm::STATUS_OK },
		{ "client dispose twice", hm::client_dispose(client), hm::STATUS_INVALID_CLIENT },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.status, c.expected) << c.label;
	}
	EXPECT_EQ(name, "kept");
	EXPECT_EQ(midi_ctl::names_handed_out(), 0);
	EXPECT_EQ(hm::get_number_of_sources(), 4u);
	EXPECT_EQ(hm::get_source(3), 0u);
	EXPECT_EQ(hm::get_source(4), 0u);
}

struct MidiStandInDelivery {
	std::thread::id thread;
	void *port_context = nullptr;
	void *source_context = nullptr;
	std::vector<uint8_t> bytes;
};

void midi_stand_in_read(const hm::PacketList *p_list, void *p_port_context, void *p_source_context) {
	auto *d = static_cast<MidiStandInDelivery *>(p_port_context);
	d->thread = std::this_thread::get_id();
	d->port_context = p_port_context;
	d->source_context = p_source_context;
	const hm::Packet *packet = hm::packet_list_first(p_list);
	for (uint32_t i = 0; i < hm::packet_list_count(p_list); i++) {
		d->bytes.insert(d->bytes.end(), hm::packet_data(packet), hm::packet_data(packet) + hm::packet_length(packet));
		packet = hm::packet_next(packet);
	}
}

TEST_F(MidiStandInTest, SendDeliversOnItsOwnThreadAndWaits) {
	MidiStandInDelivery delivery;
	int source_context = 0;
	hm::ObjectRef client = 0, port = 0;
	ASSERT_EQ(hm::client_create("Test", &client), hm::STATUS_OK);
	ASSERT_EQ(hm::input_port_create(client, "In", midi_stand_in_read, &delivery, &port), hm::STATUS_OK);
	hm::ObjectRef src = midi_ctl::add_source("Keys");
	hm::ObjectRef other = midi_ctl::add_source("Other");
	ASSERT_EQ(hm::port_connect_source(port, src, &source_context), hm::STATUS_OK);

	EXPECT_EQ(midi_ctl::send(other, { { 0x90 } }), 0);
	EXPECT_EQ(midi_ctl::send(src, { { 0x90, 0x3C }, { 0x64 } }), 1);
	// The call returns after the read procedure has finished.
	EXPECT_EQ(delivery.bytes, (std::vector<uint8_t>{ 0x90, 0x3C, 0x64 }));
	EXPECT_NE(delivery.thread, std::this_thread::get_id());
	EXPECT_EQ(delivery.port_context, &delivery);
	EXPECT_EQ(delivery.source_context, &source_context);

	// Disposing of the client takes its port and connections with it.
	ASSERT_EQ(hm::client_dispose(client), hm::STATUS_OK);
	EXPECT_EQ(midi_ctl::live_port_count(), 0);
	EXPECT_EQ(midi_ctl::connection_count(), 0);
	EXPECT_EQ(midi_ctl::send(src, { { 0x90 } }), 0);
}

} // namespace
