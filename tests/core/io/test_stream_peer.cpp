// Byte streams: the typed values and their byte order, strings, encoded
// values, the script forms of the data operations, the memory stream's
// position rules, and a stream without an implementation.

#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_extension.h"
#include "core/math/vector2.h"
#include "core/object/class_db.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A memory stream that records how many bytes each get_data asks for.
class RecordingBuffer : public StreamPeerBuffer {
	OVCLASS(RecordingBuffer, StreamPeerBuffer);

public:
	std::vector<int> requests;
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		requests.push_back(p_bytes);
		return StreamPeerBuffer::get_data(p_buffer, p_bytes);
	}
};

struct Streams : ::testing::Test {
	Ref<StreamPeerBuffer> spb;
	void SetUp() override {
		ClassDB::register_class<StreamPeerBuffer>();
		ClassDB::register_class<StreamPeerExtension>();
		spb.instantiate();
	}
	std::vector<uint8_t> bytes() const {
		const Vector<uint8_t> d = spb->get_data_array();
		return std::vector<uint8_t>(d.ptr(), d.ptr() + d.size());
	}
	void set_bytes(const std::vector<uint8_t> &p_bytes) {
		Vector<uint8_t> d;
		for (uint8_t b : p_bytes) {
			d.push_back(b);
		}
		spb->set_data_array(d);
	}
};

} // namespace

TEST_F(Streams, IntegersInBothByteOrders) {
	spb->put_u16(0x1234);
	spb->put_32(-2);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF }));
	spb->clear();
	spb->set_big_endian(true);
	spb->put_u16(0x1234);
	spb->put_u64(0x0102030405060708ull);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8 }));

	set_bytes({ 0x12, 0x34 });
	EXPECT_EQ(spb->get_u16(), 0x1234);
	spb->set_big_endian(false);
	spb->seek(0);
	EXPECT_EQ(spb->get_u16(), 0x3412);

	set_bytes({ 0xFE, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(spb->get_u32(), 4294967294u);
	spb->seek(0);
	EXPECT_EQ(spb->get_32(), -2);
	// Bytes that are not there read as zero.
	set_bytes({ 0x01 });
	EXPECT_EQ(spb->get_32(), 1);
}

TEST_F(Streams, HalfFloats) {
	const struct {
		float value;
		uint16_t half;
	} cases[] = {
		{ 1.0f, 0x3C00 },
		{ 65536.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ 1e-5f, 0x0000 },
		{ -0.0f, 0x0000 },
		{ 1.0009765625f, 0x3C01 },
		// Between two halves: cut towards zero.
		{ 1.0009f, 0x3C00 },
		{ NAN, 0x7FFF },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value);
		spb->clear();
		spb->put_half(c.value);
		EXPECT_EQ(bytes(), (std::vector<uint8_t>{ uint8_t(c.half & 0xFF), uint8_t(c.half >> 8) }));
	}
	set_bytes({ 0x01, 0x00, 0x00, 0x3C, 0x00, 0xFC });
	EXPECT_EQ(spb->get_half(), std::ldexp(1.0f, -24));
	EXPECT_EQ(spb->get_half(), 1.0f);
	EXPECT_EQ(spb->get_half(), -INFINITY);
}

TEST_F(Streams, Strings) {
	spb->put_string("abc");
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 3, 0, 0, 0, 'a', 'b', 'c' }));
	spb->seek(0);
	EXPECT_EQ(to_std(spb->get_string()), "abc");
	set_bytes({ 'a', 'b', 'c' });
	EXPECT_EQ(to_std(spb->get_string(3)), "abc");

	{
		ErrorCapture capture;
		spb->clear();
		spb->put_string(String::utf8("caf\xC3\xA9"));
		EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 4, 0, 0, 0, 'c', 'a', 'f', ' ' }));
	}
	spb->clear();
	spb->put_utf8_string(String::utf8("caf\xC3\xA9"));
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 5, 0, 0, 0, 'c', 'a', 'f', 0xC3, 0xA9 }));
	spb->seek(0);
	EXPECT_EQ(to_std(spb->get_utf8_string()), "caf\xC3\xA9");

	// The text ends at a zero byte, but all the bytes are consumed.
	set_bytes({ 5, 0, 0, 0, 'a', 0, 'b', 'c', 'd', 'z' });
	EXPECT_EQ(to_std(spb->get_string()), "a");
	EXPECT_EQ(spb->get_available_bytes(), 1);

	ErrorCapture capture;
	set_bytes({ 0xFF, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(to_std(spb->get_string()), "");
	EXPECT_EQ(capture.errors.size(), 1u);
	// A prefix longer than the stream fails the read.
	set_bytes({ 10, 0, 0, 0, 'a' });
	EXPECT_EQ(to_std(spb->get_utf8_string()), "");
}

TEST_F(Streams, EncodedValues) {
	spb->put_var(42);
	const std::vector<uint8_t> b = bytes();
	ASSERT_GE(b.size(), 4u);
	EXPECT_EQ(int(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24), int(b.size() - 4));
	spb->seek(0);
	EXPECT_EQ(spb->get_var(), Variant(42));

	Array nested;
	nested.push_back("text");
	nested.push_back(Vector2(1, 2));
	spb->clear();
	spb->set_big_endian(true);
	spb->put_var(nested);
	spb->seek(0);
	EXPECT_EQ(spb->get_var(), Variant(nested));

	ErrorCapture capture;
	set_bytes({ 8, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0 });
	spb->set_big_endian(false);
	EXPECT_EQ(spb->get_var(), Variant());
	set_bytes({ 0xF0, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(spb->get_var(), Variant());
	EXPECT_GE(capture.errors.size(), 2u);
}

// The length prefix of a value comes from the peer: a claim that the data
// does not back must not size a buffer, and one above the limit is refused.
TEST_F(Streams, ValueLengthsAreBoundedAndReadAsTheBytesArrive) {
	ClassDB::register_class<RecordingBuffer>();
	Ref<RecordingBuffer> peer;
	peer.instantiate();
	auto feed = [&](const std::vector<uint8_t> &p_bytes) {
		Vector<uint8_t> d;
		for (uint8_t b : p_bytes) {
			d.push_back(b);
		}
		peer->set_data_array(d);
		peer->requests.clear();
	};
	const std::vector<uint8_t> ten(10, 0x01);

	ErrorCapture capture;
	std::vector<uint8_t> huge = { 0xFF, 0xFF, 0xFF, 0x7F };
	huge.insert(huge.end(), ten.begin(), ten.end());
	feed(huge);
	EXPECT_EQ(peer->get_var(), Variant());
	EXPECT_TRUE(peer->requests.size() == 1 && peer->requests[0] == 4) << "only the prefix is read";
	ASSERT_EQ(capture.shown().size(), 1u);
	EXPECT_EQ(capture.shown()[0], "Refusing to read a value of 2147483647 bytes from the stream: values are limited to 268435456 bytes.");

	// 200 MiB claimed, ten bytes sent: the read fails after a small buffer.
	std::vector<uint8_t> claim = { 0x00, 0x00, 0x80, 0x0C };
	claim.insert(claim.end(), ten.begin(), ten.end());
	feed(claim);
	capture.clear();
	EXPECT_EQ(peer->get_var(), Variant());
	ASSERT_EQ(peer->requests.size(), 2u);
	EXPECT_LE(peer->requests[1], 64 * 1024);
	EXPECT_EQ(capture.errors.size(), 1u);

	// A value larger than one step reads back whole, in growing steps.
	Vector<uint8_t> big;
	big.resize(300000);
	for (int64_t i = 0; i < big.size(); i++) {
		big.write[i] = uint8_t(i * 7);
	}
	peer->clear();
	peer->put_var(big);
	peer->seek(0);
	peer->requests.clear();
	EXPECT_EQ(peer->get_var(), Variant(big));
	EXPECT_EQ(peer->requests, (std::vector<int>{ 4, 65536, 65536, 131072, 300008 - 262144 }));
}

TEST_F(Streams, ScriptFormsOfTheDataOperations) {
	Callable::CallError ce;
	auto call = [&](const char *p_method, const Variant &p_arg) {
		const Variant *args[1] = { &p_arg };
		return spb->callp(p_method, args, 1, ce);
	};
	{
		ErrorCapture capture;
		const Array r = call("get_data", -1);
		EXPECT_EQ(int(r[0]), int(ERR_OUT_OF_MEMORY));
		EXPECT_EQ(PackedByteArray(r[1]).size(), 0);
	}
	const Array sent = call("put_partial_data", PackedByteArray());
	EXPECT_EQ(int(sent[0]), int(OK));
	EXPECT_EQ(int(sent[1]), 0);

	set_bytes({ 1, 2 });
	const Array partial = call("get_partial_data", 8);
	EXPECT_EQ(int(partial[0]), int(OK));
	EXPECT_EQ(PackedByteArray(partial[1]).size(), 2);
	const Array at_end = call("get_partial_data", 8);
	EXPECT_EQ(PackedByteArray(at_end[1]).size(), 0);
	spb->seek(0);
	const Array whole = call("get_data", 4);
	EXPECT_EQ(int(whole[0]), int(ERR_INVALID_PARAMETER));
	EXPECT_EQ(PackedByteArray(whole[1]).size(), 4);
}

TEST_F(Streams, MemoryStreamPositionRules) {
	spb->put_32(1);
	EXPECT_EQ(spb->get_size(), 4);
	EXPECT_EQ(spb->get_position(), 4);
	EXPECT_EQ(spb->get_available_bytes(), 0);

	const uint8_t two[2] = { 9, 9 };
	spb->seek(1);
	spb->put_data(two, 2);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 1, 9, 9, 0 }));
	spb->seek(2);
	const uint8_t four[4] = { 7, 7, 7, 7 };
	spb->put_data(four, 4);
	EXPECT_EQ(spb->get_size(), 6);

	ErrorCapture capture;
	spb->seek(6);
	spb->seek(7);
	spb->seek(-1);
	EXPECT_EQ(spb->get_position(), 6);
	EXPECT_EQ(capture.errors.size(), 2u);

	// Shrinking below the position leaves it there: reads find nothing and
	// the next write fills the gap with zeros.
	set_bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
	spb->seek(8);
	spb->resize(2);
	EXPECT_EQ(spb->get_available_bytes(), -6);
	uint8_t out[4];
	int received = 99;
	EXPECT_EQ(spb->get_partial_data(out, 4, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(spb->get_data(out, 1), ERR_INVALID_PARAMETER);
	spb->put_data(two, 2);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 1, 2, 0, 0, 0, 0, 0, 0, 9, 9 }));

	// A duplicate shares nothing that either side writes.
	spb->set_big_endian(true);
	spb->seek(3);
	Ref<StreamPeerBuffer> copy = spb->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	copy->put_u8(42);
	EXPECT_EQ(bytes()[0], 1);
	EXPECT_EQ(copy->get_data_array()[0], 42);
}

TEST_F(Streams, ExtensionWithoutImplementationWarnsOnce) {
	Ref<StreamPeerExtension> ext;
	ext.instantiate();
	ErrorCapture capture;
	uint8_t buf[4] = {};
	int count = 0;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(ext->get_data(buf, 4), FAILED);
		EXPECT_EQ(ext->get_partial_data(buf, 4, count), FAILED);
		EXPECT_EQ(ext->put_data(buf, 4), FAILED);
		EXPECT_EQ(ext->put_partial_data(buf, 4, count), FAILED);
		EXPECT_EQ(ext->get_available_bytes(), 0);
	}
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 5u);
	EXPECT_EQ(shown[0], "StreamPeerExtension::_get_data is unimplemented!");
	EXPECT_EQ(shown[4], "Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.");
}
