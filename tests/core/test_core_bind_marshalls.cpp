#include "core/core_bind_marshalls.h"

#include "core/io/encoded_object_as_id.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

class CoreBindMarshallsTest : public ::testing::Test {
protected:
	CoreBind::Marshalls *marshalls = nullptr;

	void SetUp() override {
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<CoreBind::Marshalls>();
		marshalls = memnew(CoreBind::Marshalls);
	}
	void TearDown() override {
		memdelete(marshalls);
	}
};

// OpenSSL's Base64 of the bytes: the standard alphabet, "=" padding, no line breaks.
std::string openssl_b64(const Vector<uint8_t> &p_bytes) {
	std::string out(4 * ((p_bytes.size() + 2) / 3) + 1, '\0');
	int n = EVP_EncodeBlock((unsigned char *)out.data(), p_bytes.ptr(), p_bytes.size());
	out.resize(n);
	return out;
}

Vector<uint8_t> bytes_of(const std::string &p_bytes) {
	Vector<uint8_t> v;
	for (char c : p_bytes) {
		v.push_back((uint8_t)c);
	}
	return v;
}

TEST_F(CoreBindMarshallsTest, SingletonIsTheFirstInstance) {
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), marshalls);
	CoreBind::Marshalls *extra = memnew(CoreBind::Marshalls);
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), marshalls);
	memdelete(extra);
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), marshalls);
}

TEST_F(CoreBindMarshallsTest, ValuesThroughBase64) {
	// Type word 2, then the 32-bit value 1.
	EXPECT_EQ(marshalls->variant_to_base64(1), "AgAAAAEAAAA=");
	EXPECT_EQ(marshalls->base64_to_variant("AgAAAAEAAAA="), Variant(1));

	// Through the bound methods, with the default filled in.
	EXPECT_EQ(marshalls->call("variant_to_base64", 1), Variant("AgAAAAEAAAA="));
	EXPECT_EQ(marshalls->call("base64_to_variant", "AgAAAAEAAAA="), Variant(1));

	Array arr;
	arr.push_back("text");
	arr.push_back(Vector3(1, 2, 3));
	Dictionary dict;
	dict["k"] = arr;
	String b64 = marshalls->variant_to_base64(dict);
	EXPECT_TRUE(marshalls->base64_to_variant(b64) == Variant(dict));

	// Trailing bytes after the value are ignored.
	EXPECT_EQ(marshalls->base64_to_variant("AgAAAAEAAAAAAAAA"), Variant(1));
}

TEST_F(CoreBindMarshallsTest, RawAndTextAgreeWithOpenSSL) {
	std::mt19937 rng(7);
	for (int size : { 1, 2, 3, 4, 5, 6, 31, 1000 }) {
		SCOPED_TRACE(size);
		Vector<uint8_t> bytes;
		for (int i = 0; i < size; i++) {
			bytes.push_back((uint8_t)rng());
		}
		String b64 = marshalls->raw_to_base64(bytes);
		EXPECT_EQ(to_std(b64), openssl_b64(bytes));
		EXPECT_EQ(marshalls->base64_to_raw(b64), bytes);
	}

	String text = String::utf8("h\xC3\xA9llo w\xC3\xB6rld \xE2\x9C\x93");
	String b64 = marshalls->utf8_to_base64(text);
	EXPECT_EQ(to_std(b64), openssl_b64(bytes_of("h\xC3\xA9llo w\xC3\xB6rld \xE2\x9C\x93")));
	EXPECT_EQ(marshalls->base64_to_utf8(b64), text);

	// Line breaks fit: the buffer is sized from the whole text.
	EXPECT_EQ(marshalls->base64_to_raw("QUJD\nREVG"), bytes_of("ABCDEF"));
	EXPECT_EQ(marshalls->base64_to_utf8("QUJD\r\nREVG\r\n"), "ABCDEF");
	// The text ends at a zero byte.
	EXPECT_EQ(marshalls->base64_to_utf8(marshalls->raw_to_base64(bytes_of(std::string("ab\0cd", 5)))), "ab");
}

TEST_F(CoreBindMarshallsTest, EmptyInputs) {
	ErrorCapture capture;
	EXPECT_EQ(marshalls->utf8_to_base64(String()), String());
	EXPECT_EQ(marshalls->base64_to_raw(String()), Vector<uint8_t>());
	EXPECT_EQ(marshalls->base64_to_utf8(String()), String());
	EXPECT_TRUE(capture.errors.empty());

	// Zero bytes give an empty text, which is reported.
	EXPECT_EQ(marshalls->raw_to_base64(Vector<uint8_t>()), String());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"ret.is_empty()\" is true. Returning: ret");
	EXPECT_EQ(capture.errors[0].function, "raw_to_base64");

	// No bytes to decode a value from.
	capture.clear();
	EXPECT_EQ(marshalls->base64_to_variant(String()), Variant());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA", "Error when trying to decode Variant." }));
	EXPECT_EQ(capture.errors.back().function, "base64_to_variant");
}

TEST_F(CoreBindMarshallsTest, MalformedTextIsRefused) {
	ErrorCapture capture;

	EXPECT_EQ(marshalls->base64_to_raw("QU*D"), Vector<uint8_t>());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Vector<uint8_t>()");

	capture.clear();
	EXPECT_EQ(marshalls->base64_to_utf8("QU*D"), String());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: String()");

	capture.clear();
	EXPECT_EQ(marshalls->base64_to_variant("QU*D"), Variant());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Variant()");

	// Text that does not fill whole groups of four is refused by all three.
	for (const char *partial : { "QUJDQ", "QQ" }) {
		capture.clear();
		EXPECT_EQ(marshalls->base64_to_raw(partial), Vector<uint8_t>()) << partial;
		EXPECT_EQ(marshalls->base64_to_utf8(partial), String()) << partial;
		EXPECT_EQ(marshalls->base64_to_variant(partial), Variant()) << partial;
		ASSERT_EQ(capture.errors.size(), 3u) << partial;
		EXPECT_EQ(capture.errors[0].function, "base64_to_raw");
		EXPECT_EQ(capture.errors[1].function, "base64_to_utf8");
		EXPECT_EQ(capture.errors[2].function, "base64_to_variant");
	}

	// A character above 127 is reported by the 8-bit conversion and read as a space.
	capture.clear();
	EXPECT_EQ(marshalls->base64_to_raw(String::utf8("QUJD\xC3\xA9")), bytes_of("ABC"));
	EXPECT_EQ(capture.printed_errors, std::vector<std::string>{ "Unicode parsing error: Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1" });
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CoreBindMarshallsTest, ObjectsNeedPermissionToDecode) {
	ErrorCapture capture;
	Ref<EncodedObjectAsID> obj;
	obj.instantiate();
	obj->set_object_id(ObjectID((uint64_t)42));

	String full = marshalls->variant_to_base64(Variant(obj.ptr()), true);
	EXPECT_EQ(marshalls->base64_to_variant(full), Variant());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED", "Error when trying to decode Variant." }));

	capture.clear();
	Variant back = marshalls->base64_to_variant(full, true);
	EncodedObjectAsID *copy = Object::cast_to<EncodedObjectAsID>(back.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, obj.ptr());
	EXPECT_EQ((uint64_t)copy->get_object_id(), 42u);
	EXPECT_TRUE(capture.errors.empty());

	// By id, no permission is needed.
	back = marshalls->base64_to_variant(marshalls->variant_to_base64(Variant(obj.ptr())));
	EncodedObjectAsID *as_id = Object::cast_to<EncodedObjectAsID>(back.get_validated_object());
	ASSERT_NE(as_id, nullptr);
	EXPECT_EQ(as_id->get_object_id(), obj->get_instance_id());
}

TEST_F(CoreBindMarshallsTest, EncodingFailureGivesEmptyText) {
	ErrorCapture capture;
	Array self;
	self.push_back(self);
	EXPECT_EQ(marshalls->variant_to_base64(self), String());
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().error, "Condition \"err != OK\" is true. Returning: \"\"");
	EXPECT_EQ(capture.errors.back().message, "Error when trying to encode Variant.");
	EXPECT_EQ(capture.errors.back().function, "variant_to_base64");
	self.clear();
}

} // namespace
