// Incremental digests for scripts, checked against OpenSSL.

#include "core/crypto/hashing_context.h"

#include "core/object/class_db.h"
#include "crypto_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

std::string openssl_digest(HashingContext::HashType p_type, const std::vector<uint8_t> &p_data) {
	const EVP_MD *md = p_type == HashingContext::HASH_MD5 ? EVP_md5() : (p_type == HashingContext::HASH_SHA1 ? EVP_sha1() : EVP_sha256());
	unsigned char out[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	EVP_Digest(p_data.data(), p_data.size(), out, &len, md, nullptr);
	return to_hex(out, len);
}

class HashingContextTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	Ref<HashingContext> ctx;

	void SetUp() override {
		ClassDB::register_class<HashingContext>();
		ctx.instantiate();
	}
};

TEST_F(HashingContextTest, DigestsOfChunkedStreamsMatchOpenSSL) {
	const std::vector<uint8_t> data = pattern_bytes(5000, 1);
	const struct {
		HashingContext::HashType type;
		int size;
	} types[] = { { HashingContext::HASH_MD5, 16 }, { HashingContext::HASH_SHA1, 20 }, { HashingContext::HASH_SHA256, 32 } };
	for (const auto &t : types) {
		// The same object digests an empty stream, a three-byte text and chunks of varied sizes.
		ASSERT_EQ(ctx->start(t.type), OK);
		PackedByteArray digest = ctx->finish();
		EXPECT_EQ(digest.size(), t.size);
		EXPECT_EQ(hex(digest), openssl_digest(t.type, {}));

		ASSERT_EQ(ctx->start(t.type), OK);
		ASSERT_EQ(ctx->update(bytes({ 'a', 'b', 'c' })), OK);
		EXPECT_EQ(hex(ctx->finish()), openssl_digest(t.type, { 'a', 'b', 'c' }));

		ASSERT_EQ(ctx->start(t.type), OK);
		size_t pos = 0;
		for (size_t piece = 1; pos < data.size(); piece = piece * 2 + 3) {
			const size_t n = std::min(piece, data.size() - pos);
			ASSERT_EQ(ctx->update(bytes(std::vector<uint8_t>(data.begin() + pos, data.begin() + pos + n))), OK);
			pos += n;
		}
		EXPECT_EQ(hex(ctx->finish()), openssl_digest(t.type, data));
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(HashingContextTest, MisuseIsReportedAndLeavesTheRunningDigestAlone) {
	// Not started.
	EXPECT_EQ(ctx->update(bytes({ 1 })), ERR_UNCONFIGURED);
	EXPECT_TRUE(ctx->finish().is_empty());

	// An unknown type records no context, so a valid start follows.
	EXPECT_EQ(ctx->start((HashingContext::HashType)3), ERR_UNAVAILABLE);
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);

	// A second start and an empty chunk change nothing.
	EXPECT_EQ(ctx->update(bytes({ 'a' })), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	EXPECT_EQ(ctx->update(bytes({ 'b', 'c' })), OK);
	const PackedByteArray digest = ctx->finish();
	EXPECT_EQ(hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

	// Finishing ends the digest.
	EXPECT_TRUE(ctx->finish().is_empty());

	const std::vector<std::string> expected = {
		"Parameter \"ctx\" is null.",
		"Parameter \"ctx\" is null.",
		"Parameter \"ctx\" is null.",
		"Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE",
		"Condition \"len == 0\" is true. Returning: FAILED",
		"Parameter \"ctx\" is null.",
	};
	EXPECT_EQ(capture.texts(), expected);
	const std::vector<std::string> functions = { "update", "finish", "start", "start", "update", "finish" };
	ASSERT_EQ(capture.errors.size(), functions.size());
	for (size_t i = 0; i < functions.size(); i++) {
		EXPECT_EQ(capture.errors[i].function, functions[i]) << i;
	}
}

TEST_F(HashingContextTest, ScriptsReachTheBoundMethodsAndConstants) {
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_MD5"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA1"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA256"), 2);

	Object *obj = ClassDB::instantiate("HashingContext");
	ASSERT_NE(obj, nullptr);
	Ref<HashingContext> script_ctx(Object::cast_to<HashingContext>(obj));
	ASSERT_TRUE(script_ctx.is_valid());
	EXPECT_EQ((int)script_ctx->call("start", 1), OK);
	EXPECT_EQ((int)script_ctx->call("update", bytes({ 'a', 'b', 'c' })), OK);
	EXPECT_EQ(hex(script_ctx->call("finish")), "a9993e364706816aba3e25717850c26c9cd0d89d");
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
