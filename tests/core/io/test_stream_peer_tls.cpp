// The TLS and DTLS front ends create nothing until an implementation
// registers its creators, and go back to that state at its clean-up.

#include "core/io/stream_peer_tls.h"

#include "core/io/dtls_server.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer_buffer.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "drivers/unix/net_socket_unix.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class FakeTLS : public StreamPeerTLS {
	OVCLASS(FakeTLS, StreamPeerTLS);

public:
	static inline bool options_were_null = false;

	static StreamPeerTLS *create_fake(bool p_notify_postinitialize) { return memnew(FakeTLS); }

	void poll() override {}
	Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override { return ERR_UNAVAILABLE; }
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override {
		options_were_null = p_options.is_null();
		return OK;
	}
	Status get_status() const override { return STATUS_HANDSHAKING; }
	Ref<StreamPeer> get_stream() const override { return Ref<StreamPeer>(); }
	void disconnect_from_stream() override {}
	Error put_data(const uint8_t *p_data, int p_bytes) override { return OK; }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override { return OK; }
	Error get_data(uint8_t *p_buffer, int p_bytes) override { return OK; }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override { return OK; }
	int get_available_bytes() const override { return 0; }
};

class FakeDTLS : public PacketPeerDTLS {
	OVCLASS(FakeDTLS, PacketPeerDTLS);

public:
	static inline bool options_were_null = false;

	static PacketPeerDTLS *create_fake(bool p_notify_postinitialize) { return memnew(FakeDTLS); }

	void poll() override {}
	Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options) override {
		options_were_null = p_options.is_null();
		return OK;
	}
	void disconnect_from_peer() override {}
	Status get_status() const override { return STATUS_DISCONNECTED; }
	int get_available_packet_count() const override { return 0; }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override { return ERR_UNAVAILABLE; }
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override { return ERR_UNAVAILABLE; }
	int get_max_packet_size() const override { return 0; }
};

class FakeDTLSServer : public DTLSServer {
	OVCLASS(FakeDTLSServer, DTLSServer);

public:
	static DTLSServer *create_fake(bool p_notify_postinitialize) { return memnew(FakeDTLSServer); }

	Error setup(Ref<TLSOptions> p_options) override { return OK; }
	void release_server_state() override {}
	Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) override { return Ref<PacketPeerDTLS>(); }
};

// What a TLS module does at its initialisation and clean-up.
void register_fakes() {
	StreamPeerTLS::_create = &FakeTLS::create_fake;
	PacketPeerDTLS::_create = &FakeDTLS::create_fake;
	PacketPeerDTLS::available = true;
	DTLSServer::_create = &FakeDTLSServer::create_fake;
	DTLSServer::available = true;
}

void unregister_fakes() {
	StreamPeerTLS::_create = nullptr;
	PacketPeerDTLS::_create = nullptr;
	PacketPeerDTLS::available = false;
	DTLSServer::_create = nullptr;
	DTLSServer::available = false;
}

class TLSFrontEndTest : public ::testing::Test {
protected:
	void SetUp() override {
		NetSocketUnix::register_factory();
		ClassDB::register_custom_instance_class<StreamPeerTLS>();
		ClassDB::register_custom_instance_class<PacketPeerDTLS>();
		ClassDB::register_custom_instance_class<DTLSServer>();
	}
	void TearDown() override { unregister_fakes(); }
};

TEST_F(TLSFrontEndTest, NothingIsCreatedWithoutAnImplementation) {
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(StreamPeerTLS::create(true), nullptr);
	EXPECT_EQ(PacketPeerDTLS::create(true), nullptr);
	EXPECT_EQ(DTLSServer::create(true), nullptr);
	for (const char *name : { "StreamPeerTLS", "PacketPeerDTLS", "DTLSServer" }) {
		EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
	}
}

TEST_F(TLSFrontEndTest, RegistrationAndCleanUp) {
	register_fakes();
	EXPECT_TRUE(StreamPeerTLS::is_available());
	EXPECT_TRUE(PacketPeerDTLS::is_available());
	EXPECT_TRUE(DTLSServer::is_available());

	Ref<StreamPeerTLS> tls = Ref<StreamPeerTLS>(StreamPeerTLS::create(true));
	EXPECT_NE(Object::cast_to<FakeTLS>(tls.ptr()), nullptr);
	Ref<PacketPeerDTLS> dtls = Ref<PacketPeerDTLS>(PacketPeerDTLS::create(true));
	EXPECT_NE(Object::cast_to<FakeDTLS>(dtls.ptr()), nullptr);
	Ref<DTLSServer> server = Ref<DTLSServer>(DTLSServer::create(true));
	EXPECT_NE(Object::cast_to<FakeDTLSServer>(server.ptr()), nullptr);

	// The class database hands out the implementation's objects.
	Ref<StreamPeerTLS> made = Ref<StreamPeerTLS>(Object::cast_to<StreamPeerTLS>(ClassDB::instantiate("StreamPeerTLS")));
	EXPECT_NE(Object::cast_to<FakeTLS>(made.ptr()), nullptr);

	unregister_fakes();
	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(StreamPeerTLS::create(true), nullptr);
}

TEST_F(TLSFrontEndTest, ScriptsConnectWithDefaultOptions) {
	register_fakes();
	Ref<StreamPeerTLS> tls = Ref<StreamPeerTLS>(StreamPeerTLS::create(true));
	Ref<StreamPeerBuffer> base;
	base.instantiate();
	FakeTLS::options_were_null = false;
	EXPECT_EQ(int(tls->call("connect_to_stream", Variant(base.ptr()), "example.com")), int(OK));
	EXPECT_TRUE(FakeTLS::options_were_null);
	EXPECT_EQ(int(tls->call("get_status")), int(StreamPeerTLS::STATUS_HANDSHAKING));

	Ref<PacketPeerDTLS> dtls = Ref<PacketPeerDTLS>(PacketPeerDTLS::create(true));
	Ref<PacketPeerUDP> udp;
	udp.instantiate();
	FakeDTLS::options_were_null = false;
	EXPECT_EQ(int(dtls->call("connect_to_peer", Variant(udp.ptr()), "example.com")), int(OK));
	EXPECT_TRUE(FakeDTLS::options_were_null);
}

TEST_F(TLSFrontEndTest, BothClassesBindTheSameStatuses) {
	const char *names[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (const char *cls : { "StreamPeerTLS", "PacketPeerDTLS" }) {
		for (int i = 0; i < 5; i++) {
			bool found = false;
			EXPECT_EQ(ClassDB::get_integer_constant(cls, names[i], &found), i) << cls << " " << names[i];
			EXPECT_TRUE(found);
			EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum(cls, names[i])), "Status");
		}
	}
}

} // namespace
