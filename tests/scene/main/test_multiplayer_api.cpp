// The multiplayer interface: the compact value form against byte tables, its
// list and raw forms, the default-interface registry, and the extension's
// defaults and overrides.

#include "core/io/marshalls.h"
#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "scene/main/multiplayer_api.h"
#include "support/ov_override_doubles.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

void register_multiplayer_classes() {
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_abstract_class<MultiplayerPeer>();
	ClassDB::register_class<MultiplayerPeerExtension>();
	ClassDB::register_abstract_class<MultiplayerAPI>();
	ClassDB::register_class<MultiplayerAPIExtension>();
}

Bytes compress(const Variant &p_value) {
	int len = -1;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, nullptr, 0, len, false), OK);
	Bytes out;
	out.assign(size_t(len), 0xEE);
	int written = -1;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, out.data(), len, written, false), OK);
	EXPECT_EQ(written, len);
	return out;
}

Bytes standard(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, false), OK);
	Bytes out;
	out.resize(size_t(len));
	EXPECT_EQ(encode_variant(p_value, out.data(), len, len, false), OK);
	return out;
}

} // namespace

TEST(MultiplayerEncoding, ScalarsMatchTheirByteTables) {
	struct Case {
		Variant value;
		Bytes bytes;
	};
	const Case cases[] = {
		{ true, { 0x81 } },
		{ false, { 0x01 } },
		{ 5, { 0x02, 0x05 } },
		{ -1, { 0x02, 0xFF } },
		{ 127, { 0x02, 0x7F } },
		{ -128, { 0x02, 0x80 } },
		{ 128, { 0x42, 0x80, 0x00 } },
		{ -129, { 0x42, 0x7F, 0xFF } },
		{ 300, { 0x42, 0x2C, 0x01 } },
		{ 32767, { 0x42, 0xFF, 0x7F } },
		{ 32768, { 0x82, 0x00, 0x80, 0x00, 0x00 } },
		{ 70000, { 0x82, 0x70, 0x11, 0x01, 0x00 } },
		{ int64_t(-2147483648LL), { 0x82, 0x00, 0x00, 0x00, 0x80 } },
		{ int64_t(2147483648LL), { 0xC2, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00 } },
		{ int64_t(1) << 40, { 0xC2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00 } },
		{ INT64_MIN, { 0xC2, 0, 0, 0, 0, 0, 0, 0, 0x80 } },
		{ INT64_MAX, { 0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(c.value).utf8().get_data());
		EXPECT_EQ(compress(c.value), c.bytes);
		Variant back;
		int used = -1;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, c.bytes.data(), int(c.bytes.size()), &used, false), OK);
		EXPECT_EQ(used, int(c.bytes.size()));
		EXPECT_EQ(back.get_type(), c.value.get_type());
		EXPECT_EQ(back, c.value);
	}

	// Bit 6 of a bool header is not looked at.
	const uint8_t odd_true = 0xC1;
	Variant value;
	int used = -1;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(value, &odd_true, 1, &used, false), OK);
	EXPECT_EQ(value, Variant(true));
	EXPECT_EQ(used, 1);
}

TEST(MultiplayerEncoding, OtherTypesKeepTheStandardEncoding) {
	const Variant values[] = { 1.5, String("héllo"), Vector2(1, -2), PackedByteArray(), Variant() };
	for (const Variant &value : values) {
		SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
		const Bytes bytes = compress(value);
		EXPECT_EQ(bytes, standard(value));
		Variant back;
		int used = -1;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, bytes.data(), int(bytes.size()), &used, false), OK);
		EXPECT_EQ(used, int(bytes.size()));
		EXPECT_EQ(back, value);
	}
}

// A byte array whose padding the packet leaves out is read, and no more than
// the packet is counted as used.
TEST(MultiplayerEncoding, ByteArrayWithoutItsPaddingUsesNoMoreThanThePacket) {
	PackedByteArray five;
	for (uint8_t b : { 1, 2, 3, 4, 5 }) {
		five.push_back(b);
	}
	const Bytes bytes = compress(five);
	ASSERT_EQ(bytes.size(), 16u);
	for (const int len : { 13, 16 }) {
		SCOPED_TRACE(len);
		Vector<Variant> values;
		values.resize(1);
		int used = -1;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, bytes.data(), len, used, false, false), OK);
		EXPECT_EQ(used, len);
		EXPECT_EQ(PackedByteArray(values[0]), five);
	}
}

// A null object goes out as the standard encoder writes it, nil, so that a
// receiver that takes no objects can read it back.
TEST(MultiplayerEncoding, NullObjectTravelsAsNil) {
	const Variant null_object = static_cast<Object *>(nullptr);
	ASSERT_EQ(null_object.get_type(), Variant::OBJECT);
	const Bytes bytes = compress(null_object);
	EXPECT_EQ(bytes, standard(Variant()));
	Variant back = 7;
	int used = -1;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, bytes.data(), int(bytes.size()), &used, false), OK);
	EXPECT_EQ(used, int(bytes.size()));
	EXPECT_EQ(back.get_type(), Variant::NIL);
}

TEST(MultiplayerEncoding, TruncatedAndUnknownHeadersAreRefused) {
	const Bytes cases[] = {
		{},
		{ 0x02 },
		{ 0x42, 0x80 },
		{ 0x82, 0x01, 0x02, 0x03 },
		{ 0xC2, 1, 2, 3, 4, 5, 6, 7 },
		{ 39, 0, 0, 0 },
		{ 0x3F, 0, 0, 0 },
		{ 0xE7, 0, 0, 0 },
		{ 0x04 }, // a string header without its length
	};
	for (const Bytes &bytes : cases) {
		SCOPED_TRACE(::testing::PrintToString(bytes));
		ErrorCapture capture;
		Variant value = 77;
		int used = -1;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(value, bytes.data(), int(bytes.size()), &used, false), ERR_INVALID_DATA);
		EXPECT_FALSE(capture.errors.empty());
		EXPECT_EQ(value, Variant(77));
	}
}

TEST(MultiplayerEncoding, ListsAndTheRawForm) {
	// An empty list with the raw flag asked for: nothing written, flag set.
	int len = -1;
	bool raw = false;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(nullptr, 0, nullptr, 0, len, &raw), OK);
	EXPECT_EQ(len, 0);
	EXPECT_TRUE(raw);

	// One byte array travels as its bare bytes, and only raw decoding into
	// exactly one value restores it.
	PackedByteArray payload;
	payload.push_back(9);
	payload.push_back(0);
	payload.push_back(0xFF);
	const Variant array_value = payload;
	const Variant *one[] = { &array_value };
	Bytes buffer(3);
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, buffer.data(), int(buffer.size()), len, &raw), OK);
	EXPECT_TRUE(raw);
	EXPECT_EQ(buffer, (Bytes{ 9, 0, 0xFF }));
	Vector<Variant> single;
	single.resize(1);
	int used = -1;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variants(single, buffer.data(), 3, used, true), OK);
	EXPECT_EQ(used, 3);
	EXPECT_EQ(single[0], array_value);
	Vector<Variant> two;
	two.resize(2);
	{
		ErrorCapture capture;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(two, buffer.data(), 3, used, true), ERR_INVALID_DATA);
	}
	Vector<Variant> none;
	EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(none, nullptr, 0, used, true), OK);
	EXPECT_EQ(used, 0);

	// Without the raw-flag output the array keeps its standard encoding.
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, nullptr, 0, len, nullptr), OK);
	Bytes framed;
	framed.resize(size_t(len));
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, framed.data(), int(framed.size()), len, nullptr), OK);
	EXPECT_EQ(framed, standard(array_value));
	EXPECT_EQ(framed[0], 0x1D);

	// Values back to back, without count or separators.
	const Variant t = true;
	const Variant five = 5;
	const Variant *pair[] = { &t, &five };
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(pair, 2, nullptr, 0, len, &raw), OK);
	EXPECT_EQ(len, 3);
	Bytes packed(3);
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(pair, 2, packed.data(), int(packed.size()), len, &raw), OK);
	EXPECT_EQ(packed, (Bytes{ 0x81, 0x02, 0x05 }));

	Vector<Variant> three;
	three.resize(3);
	{
		ErrorCapture capture;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(three, packed.data(), 3, used, false), ERR_INVALID_DATA);
		EXPECT_EQ(count_text(capture, "Invalid packet received. Size too small."), 1);
	}
	// The values decoded before the failure are kept.
	EXPECT_EQ(three[0], Variant(true));
	EXPECT_EQ(three[1], Variant(5));

	// A value that fails to decode names the state variable after its own report.
	const Bytes broken = { 0x81, 0x42, 0x01 };
	Vector<Variant> pair_out;
	pair_out.resize(2);
	{
		ErrorCapture capture;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(pair_out, broken.data(), 3, used, false), ERR_INVALID_DATA);
		ASSERT_GE(capture.shown().size(), 2u);
		EXPECT_EQ(capture.shown().back(), "Invalid packet received. Unable to decode state variable.");
	}
	EXPECT_EQ(pair_out[0], Variant(true));
}

TEST(MultiplayerEncoding, ListEncoderFailsOnARefusedValue) {
	// An array holding itself is refused by the standard encoder; the list
	// reports that failure instead of a short success (the measuring pass is
	// where a caller meets it).
	Array loop;
	loop.push_back(loop);
	const Variant first = 1;
	const Variant looped = loop;
	const Variant *values[] = { &first, &looped };
	{
		ErrorCapture capture;
		int len = -1;
		EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(values, 2, nullptr, 0, len, nullptr), ERR_OUT_OF_MEMORY);
		bool raw = true;
		EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(values + 1, 1, nullptr, 0, len, &raw), ERR_OUT_OF_MEMORY);
		EXPECT_FALSE(raw);
		EXPECT_FALSE(capture.errors.empty());
	}
	loop.clear();
}

TEST(MultiplayerInterface, RegistryAndExtensionDefaults) {
	register_multiplayer_classes();
	ASSERT_EQ(MultiplayerAPI::get_default_interface(), StringName());

	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	ASSERT_TRUE(api.is_valid());
	EXPECT_TRUE(Object::cast_to<MultiplayerAPIExtension>(api.ptr()) != nullptr);
	EXPECT_EQ(api->poll(), OK);
	EXPECT_EQ(api->get_unique_id(), 1);
	EXPECT_TRUE(api->is_server());
	EXPECT_FALSE(api->has_multiplayer_peer());
	EXPECT_TRUE(api->get_peer_ids().is_empty());
	EXPECT_EQ(api->get_remote_sender_id(), 0);
	EXPECT_EQ(api->call("rpc", 0, api.ptr(), StringName("poll")), Variant(ERR_UNAVAILABLE));
	EXPECT_EQ(api->object_configuration_add(api.ptr(), Variant()), ERR_UNAVAILABLE);
	EXPECT_EQ(api->object_configuration_remove(api.ptr(), Variant()), ERR_UNAVAILABLE);
	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	api->set_multiplayer_peer(peer);
	EXPECT_FALSE(api->has_multiplayer_peer());

	const char *refused[] = { "RefCounted", "NoSuchClass", "MultiplayerPeer" };
	for (const char *name : refused) {
		ErrorCapture capture;
		MultiplayerAPI::set_default_interface(name);
		EXPECT_EQ(count_text(capture, vformat("Can't make %s the default multiplayer interface since it does not extend MultiplayerAPI.", name).utf8().get_data()), 1) << name;
		EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	}

	MultiplayerAPI::set_default_interface("MultiplayerAPIExtension");
	EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName("MultiplayerAPIExtension"));
	Ref<MultiplayerAPI> a = MultiplayerAPI::create_default_interface();
	Ref<MultiplayerAPI> b = MultiplayerAPI::create_default_interface();
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	EXPECT_NE(a.ptr(), b.ptr());

	// The abstract base cannot be made: nothing usable comes back.
	MultiplayerAPI::set_default_interface("MultiplayerAPI");
	{
		ErrorCapture capture;
		EXPECT_TRUE(MultiplayerAPI::create_default_interface().is_null());
	}
	MultiplayerAPI::set_default_interface("MultiplayerAPIExtension");
}

TEST(MultiplayerInterface, ScriptOverridesReplaceSingleOperations) {
	register_multiplayer_classes();
	Ref<MultiplayerAPIExtension> api;
	api.instantiate();
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(api.ptr());
	script->add("_get_unique_id", 0, [](const Variant **) { return Variant(5); });
	EXPECT_EQ(api->get_unique_id(), 5);
	EXPECT_FALSE(api->is_server());
	EXPECT_EQ(api->poll(), OK);
	EXPECT_EQ(api->get_remote_sender_id(), 0);

	// The script method "rpc" hands the array's elements to _rpc in order;
	// an empty argument list gives an empty array.
	Array seen;
	int seen_peer = 0;
	script->add("_rpc", 4, [&](const Variant **p_args) {
		seen_peer = *p_args[0];
		seen = *p_args[3];
		return Variant(ERR_BUSY);
	});
	Array args;
	args.push_back(3);
	args.push_back("x");
	EXPECT_EQ(api->call("rpc", -2, api.ptr(), StringName("m"), args), Variant(ERR_BUSY));
	EXPECT_EQ(seen_peer, -2);
	EXPECT_EQ(seen, args);
	EXPECT_EQ(api->call("rpc", 0, api.ptr(), StringName("m")), Variant(ERR_BUSY));
	EXPECT_TRUE(seen.is_empty());
}
