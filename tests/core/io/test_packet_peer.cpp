// Packet peers: values and byte arrays over the four transport operations,
// the encode buffer limits, the extension fallbacks, and framed packets over
// a stream that delivers its bytes in pieces.

#include "core/io/marshalls.h"
#include "core/io/packet_peer_extension.h"
#include "core/io/packet_peer_stream.h"
#include "core/object/class_db.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A stream whose incoming bytes the test releases piece by piece, and which
// records everything written to it.
class TrickleStream : public StreamPeer {
	OVCLASS(TrickleStream, StreamPeer);

public:
	std::deque<uint8_t> ready;
	std::vector<uint8_t> written;

	void feed(const std::vector<uint8_t> &p_bytes) { ready.insert(ready.end(), p_bytes.begin(), p_bytes.end()); }

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		written.insert(written.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		get_partial_data(p_buffer, p_bytes, got);
		return got == p_bytes ? OK : ERR_UNAVAILABLE;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = 0;
		while (r_received < p_bytes && !ready.empty()) {
			p_buffer[r_received++] = ready.front();
			ready.pop_front();
		}
		return OK;
	}
	int get_available_bytes() const override { return int(ready.size()); }
};

std::vector<uint8_t> frame(uint32_t p_len, uint8_t p_fill = 0xAB) {
	std::vector<uint8_t> f = { uint8_t(p_len), uint8_t(p_len >> 8), uint8_t(p_len >> 16), uint8_t(p_len >> 24) };
	f.insert(f.end(), p_len, p_fill);
	return f;
}

// Its stored "text" is 64 characters longer on every read, as a script
// getter's may be: each encoding outgrows the size measured just before.
class PacketsGrowingObject : public RefCounted {
	OVCLASS(PacketsGrowingObject, RefCounted);

	mutable int length = 4;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_text", "text"), &PacketsGrowingObject::set_text);
		ClassDB::bind_method(D_METHOD("get_text"), &PacketsGrowingObject::get_text);
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	}

public:
	void set_text(const String &p_value) { length = p_value.length(); }
	String get_text() const {
		length += 64;
		return String("x").repeat(length - 64);
	}
};

struct Packets : ::testing::Test {
	Ref<TrickleStream> stream;
	Ref<PacketPeerStream> pps;
	void SetUp() override {
		ClassDB::register_class<TrickleStream>();
		ClassDB::register_class<PacketPeerStream>();
		ClassDB::register_class<PacketPeerExtension>();
		ClassDB::register_class<PacketsGrowingObject>();
		stream.instantiate();
		pps.instantiate();
		pps->set_stream_peer(stream);
	}
};

} // namespace

TEST_F(Packets, FramesOnTheWireAndTheirLimits) {
	EXPECT_EQ(pps->get_max_packet_size(), 65536);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 65532);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);

	std::vector<uint8_t> payload(65532, 7);
	EXPECT_EQ(pps->put_packet(payload.data(), payload.size()), OK);
	EXPECT_EQ(stream->written.size(), 65536u);
	EXPECT_EQ(std::vector<uint8_t>(stream->written.begin(), stream->written.begin() + 4), (std::vector<uint8_t>{ 0xFC, 0xFF, 0, 0 }));
	ErrorCapture capture;
	payload.push_back(7);
	EXPECT_EQ(pps->put_packet(payload.data(), payload.size()), ERR_INVALID_PARAMETER);
	stream->written.clear();
	EXPECT_EQ(pps->put_packet(payload.data(), 0), OK);
	EXPECT_TRUE(stream->written.empty());

	// The largest frame the ring can hold is delivered whole.
	stream->feed(frame(65531));
	ASSERT_EQ(pps->get_available_packet_count(), 1);
	const uint8_t *buf = nullptr;
	int size = 0;
	ASSERT_EQ(pps->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 65531);
	EXPECT_EQ(buf[65530], 0xAB);
}

TEST_F(Packets, FramesReassembleFromPieces) {
	std::vector<uint8_t> two = frame(10, 1);
	const std::vector<uint8_t> second = frame(0);
	two.insert(two.end(), second.begin(), second.end());

	// Three bytes: nothing to take, nothing consumed.
	stream->feed({ two[0], two[1], two[2] });
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	const uint8_t *buf = nullptr;
	int size = -1;
	{
		ErrorCapture capture;
		EXPECT_EQ(pps->get_packet(&buf, size), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	for (size_t i = 3; i < 14; i++) {
		EXPECT_EQ(pps->get_available_packet_count(), 0) << i;
		stream->feed({ two[i] });
	}
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	stream->feed(std::vector<uint8_t>(two.begin() + 14, two.end()));
	EXPECT_EQ(pps->get_available_packet_count(), 2);
	ASSERT_EQ(pps->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 10);
	ASSERT_EQ(pps->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 0);

	// A partial frame blocks resizing; a new stream drops it, the same one keeps it.
	stream->feed({ 5, 0, 0, 0, 1 });
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	ErrorCapture capture;
	pps->set_input_buffer_max_size(100);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);
	pps->set_stream_peer(stream);
	stream->feed({ 2, 3, 4, 5 });
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	Ref<TrickleStream> other;
	other.instantiate();
	pps->set_stream_peer(other);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	pps->set_input_buffer_max_size(100);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);
	pps->set_input_buffer_max_size(65533);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 131068);
	pps->set_output_buffer_max_size(-1);
	EXPECT_EQ(pps->get_max_packet_size(), 4);
}

TEST_F(Packets, ValuesAndTheEncodeBuffer) {
	Array value;
	value.push_back(1);
	value.push_back("two");
	ASSERT_EQ(pps->put_var(value), OK);
	stream->feed(stream->written);
	Variant back;
	ASSERT_EQ(pps->get_var(back), OK);
	EXPECT_EQ(back, Variant(value));

	ErrorCapture capture;
	pps->set_encode_buffer_max_size(1023);
	pps->set_encode_buffer_max_size(268435457);
	EXPECT_EQ(pps->get_encode_buffer_max_size(), 8 * 1024 * 1024);
	pps->set_encode_buffer_max_size(3000);
	EXPECT_EQ(pps->get_encode_buffer_max_size(), 4096);
	pps->set_encode_buffer_max_size(1024);

	// A value whose encoding is exactly the maximum is sent; one byte more is not.
	PackedByteArray bytes;
	bytes.resize(1024 - 8);
	int len = 0;
	ASSERT_EQ(encode_variant(bytes, nullptr, len), OK);
	ASSERT_EQ(len, 1024);
	stream->written.clear();
	EXPECT_EQ(pps->put_var(bytes), OK);
	EXPECT_EQ(stream->written.size(), 1028u);
	bytes.resize(1024 - 7);
	stream->written.clear();
	EXPECT_EQ(pps->put_var(bytes), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(stream->written.empty());

	// The script form keeps the last error.
	Callable::CallError ce;
	const Variant got = pps->callp("get_packet", nullptr, 0, ce);
	EXPECT_EQ(PackedByteArray(got).size(), 0);
	EXPECT_EQ(pps->get_packet_error(), ERR_UNAVAILABLE);
	stream->feed(frame(3));
	pps->callp("get_packet", nullptr, 0, ce);
	EXPECT_EQ(pps->get_packet_error(), OK);
}

// A value that outgrows its measured size while it is written is not sent at
// all, neither as a packet nor on a stream.
TEST_F(Packets, ValueThatOutgrowsItsMeasureSendsNothing) {
	Ref<PacketsGrowingObject> obj;
	obj.instantiate();
	ErrorCapture capture;
	stream->written.clear();
	EXPECT_EQ(pps->put_var(Variant(obj.ptr()), true), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(stream->written.empty());
	stream->put_var(Variant(obj.ptr()), true);
	EXPECT_TRUE(stream->written.empty());
	const std::string changed = "The value changed while it was encoded: it no longer fits the measured size.";
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ changed, "Error when trying to encode Variant.", changed, "Condition \"err != OK\" is true." }));
}

TEST_F(Packets, ExtensionWithoutHooksWarnsOnce) {
	Ref<PacketPeerExtension> ext;
	ext.instantiate();
	ErrorCapture capture;
	const uint8_t *buf = nullptr;
	int size = 0;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(ext->get_packet(&buf, size), FAILED);
		EXPECT_EQ(ext->put_packet(buf, 0), FAILED);
		EXPECT_EQ(ext->get_available_packet_count(), 0);
		EXPECT_EQ(ext->get_max_packet_size(), 0);
	}
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 4u);
	EXPECT_EQ(shown[0], "PacketPeerExtension::_get_packet_native is unimplemented!");
	EXPECT_EQ(shown[1], "PacketPeerExtension::_put_packet_native is unimplemented!");
	EXPECT_EQ(shown[2], "Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.");
}
