// The multiplayer transport interface: the base fields, the extension's
// fallbacks and overrides, and the peer ids it generates.

#include "core/object/class_db.h"
#include "core/os/time.h"
#include "scene/main/multiplayer_peer.h"
#include "support/ov_override_doubles.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// The least transport: the abstract operations do nothing.
class StillPeer : public MultiplayerPeer {
	OVCLASS(StillPeer, MultiplayerPeer);

public:
	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override { return ERR_UNAVAILABLE; }
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override { return OK; }
	int get_max_packet_size() const override { return 0; }
	void set_target_peer(int p_peer_id) override {}
	int get_packet_peer() const override { return 0; }
	TransferMode get_packet_mode() const override { return TRANSFER_MODE_RELIABLE; }
	int get_packet_channel() const override { return 0; }
	void disconnect_peer(int p_peer, bool p_force) override {}
	bool is_server() const override { return false; }
	void poll() override {}
	void close() override {}
	int get_unique_id() const override { return 7; }
	ConnectionStatus get_connection_status() const override { return CONNECTION_CONNECTED; }
};

struct MultiplayerPeers : ::testing::Test {
	void SetUp() override {
		ClassDB::register_abstract_class<PacketPeer>();
		ClassDB::register_abstract_class<MultiplayerPeer>();
		ClassDB::register_class<MultiplayerPeerExtension>();
		ClassDB::register_class<StillPeer>();
	}
};

} // namespace

TEST_F(MultiplayerPeers, BaseStoresItsSettingsUnchecked) {
	Ref<StillPeer> peer;
	peer.instantiate();
	EXPECT_EQ(peer->get_transfer_channel(), 0);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_RELIABLE);
	EXPECT_FALSE(peer->is_refusing_new_connections());
	EXPECT_FALSE(peer->is_server_relay_supported());

	// The range 0 to 255 only guides editors.
	peer->set("transfer_channel", 300);
	EXPECT_EQ(peer->get_transfer_channel(), 300);
	peer->set("transfer_mode", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED);
	peer->set("refuse_new_connections", true);
	EXPECT_TRUE(peer->is_refusing_new_connections());
}

TEST_F(MultiplayerPeers, ExtensionWithoutOverridesReportsOnce) {
	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(peer->call("get_available_packet_count"), Variant(0));
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	EXPECT_EQ(count_text(capture, "Required virtual method MultiplayerPeerExtension::_get_available_packet_count must be overridden before calling."), 1);

	const uint8_t *buffer = nullptr;
	int size = -1;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(count_text(capture, "MultiplayerPeerExtension::_get_packet_native is unimplemented!"), 1);
	const uint8_t byte = 1;
	EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
	EXPECT_EQ(peer->put_packet(&byte, 1), FAILED);
	EXPECT_EQ(count_text(capture, "MultiplayerPeerExtension::_put_packet_native is unimplemented!"), 1);
	EXPECT_EQ(peer->put_packet(&byte, -1), ERR_INVALID_PARAMETER);

	// The stored fields are not what the extension answers: without an
	// override the mode is 0 although the registered default is 2.
	peer->set_transfer_mode(MultiplayerPeer::TRANSFER_MODE_RELIABLE);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	EXPECT_EQ(ClassDB::get_property_default_value("MultiplayerPeerExtension", "transfer_mode"), Variant(2));
	EXPECT_EQ(peer->get_connection_status(), MultiplayerPeer::CONNECTION_DISCONNECTED);

	// The refusal flag falls back to the base behaviour without a report.
	const size_t reports = capture.errors.size();
	peer->set_refuse_new_connections(true);
	EXPECT_TRUE(peer->is_refusing_new_connections());
	EXPECT_EQ(capture.errors.size(), reports);
}

TEST_F(MultiplayerPeers, ScriptPacketsTravelAsByteArrays) {
	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(peer.ptr());
	PackedByteArray next;
	std::vector<PackedByteArray> put;
	script->add("_get_packet_script", 0, [&](const Variant **) { return Variant(next); });
	script->add("_put_packet_script", 1, [&](const Variant **p_args) {
		put.push_back(*p_args[0]);
		return Variant(OK);
	});
	script->add("_set_refuse_new_connections", 1, [](const Variant **) { return Variant(); });

	const uint8_t *buffer = nullptr;
	int size = -1;
	EXPECT_EQ(peer->get_packet(&buffer, size), ERR_UNAVAILABLE);
	next.push_back(4);
	next.push_back(2);
	ASSERT_EQ(peer->get_packet(&buffer, size), OK);
	ASSERT_EQ(size, 2);
	next.clear();
	// The bytes stay valid after the script drops its array.
	EXPECT_EQ(buffer[0], 4);
	EXPECT_EQ(buffer[1], 2);

	const uint8_t bytes[] = { 9, 8, 7 };
	EXPECT_EQ(peer->put_packet(bytes, 3), OK);
	EXPECT_EQ(peer->put_packet(nullptr, 0), OK);
	ASSERT_EQ(put.size(), 2u);
	EXPECT_EQ(put[0].size(), 3);
	EXPECT_EQ(put[0][2], 7);
	EXPECT_TRUE(put[1].is_empty());

	// An override of the setter replaces the base behaviour.
	peer->set_refuse_new_connections(true);
	EXPECT_FALSE(peer->is_refusing_new_connections());
}

TEST_F(MultiplayerPeers, GeneratedIdsAreNeitherBroadcastNorServerNorNegative) {
	Ref<StillPeer> peer;
	peer.instantiate();
	ErrorCapture capture; // an OS for the tick counter
	Time *time = memnew(Time); // the clock of the system
	for (int i = 0; i < 2000; i++) {
		const uint32_t id = peer->generate_unique_id();
		EXPECT_GE(id, 2u);
		EXPECT_LE(id, 2147483647u);
	}
	memdelete(time);
}
