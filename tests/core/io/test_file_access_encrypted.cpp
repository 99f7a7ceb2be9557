// Encrypted files: the block layout checked against OpenSSL's AES-256-CFB and
// MD5, password keys, and refusal of wrong keys, damage and lying lengths.

#include "core/io/file_access_encrypted.h"

#include "core/os/os.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

struct EncryptedFile : ::testing::Test {
	TempDir tmp{ "orvex-encrypted" };
	UnixFileAccessScope unix_files;
	Vector<uint8_t> key;
	// Random vectors come from the OS entropy source.
	OS *os = nullptr;

	void SetUp() override {
		if (!OS::get_singleton()) {
			os = memnew(OS);
		}
		key.resize(32);
		for (int i = 0; i < 32; i++) {
			key.write[i] = uint8_t(i * 7 + 1);
		}
	}
	void TearDown() override {
		FileAccessEncrypted::release_random_generator();
		if (os) {
			memdelete(os);
		}
	}
	String path(const char *p_name) const { return String::utf8(tmp.file(p_name).c_str()); }

	Error write(const String &p_path, const std::string &p_content, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
		Ref<FileAccess> base = FileAccess::open(p_path, FileAccess::WRITE);
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse(base, p_key, FileAccessEncrypted::MODE_WRITE_AES256, true, p_iv);
		if (err == OK) {
			fae->store_buffer(reinterpret_cast<const uint8_t *>(p_content.data()), p_content.size());
			fae->close();
		}
		return err;
	}

	Error read(const String &p_path, const Vector<uint8_t> &p_key, std::string *r_content = nullptr) {
		Ref<FileAccess> base = FileAccess::open(p_path, FileAccess::READ);
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		const Error err = fae->open_and_parse(base, p_key, FileAccessEncrypted::MODE_READ);
		if (err == OK && r_content) {
			r_content->resize(fae->get_length());
			fae->get_buffer(reinterpret_cast<uint8_t *>(r_content->data()), r_content->size());
		}
		return err;
	}

	std::vector<uint8_t> raw(const String &p_path) const { return read_file_bytes(p_path.utf8().get_data()); }
	void put_raw(const String &p_path, const std::vector<uint8_t> &p_bytes) const { write_file(p_path.utf8().get_data(), p_bytes); }
};

} // namespace

TEST_F(EncryptedFile, LayoutMatchesOpenSSL) {
	Vector<uint8_t> iv;
	iv.resize(16);
	for (int i = 0; i < 16; i++) {
		iv.write[i] = uint8_t(0xF0 - i);
	}
	for (const std::string &content : { std::string(), std::string(16, 'x'), std::string("seventeen bytes!!"), std::string(1000, 'q') }) {
		SCOPED_TRACE(content.size());
		ASSERT_EQ(write(path("f.ovec"), content, key, iv), OK);
		const std::vector<uint8_t> bytes = raw(path("f.ovec"));
		const size_t padded = (content.size() + 15) / 16 * 16;
		ASSERT_EQ(bytes.size(), 4 + 16 + 8 + 16 + padded);
		EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OVEC");

		unsigned char md5[16];
		MD5(reinterpret_cast<const unsigned char *>(content.data()), content.size(), md5);
		EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 20), std::vector<uint8_t>(md5, md5 + 16));
		uint64_t length = 0;
		memcpy(&length, &bytes[20], 8);
		EXPECT_EQ(length, content.size());
		EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.begin() + 44), std::vector<uint8_t>(iv.ptr(), iv.ptr() + 16));

		// The padded plain text decrypts from OpenSSL's AES-256-CFB128.
		std::vector<uint8_t> plain(padded, 0);
		EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
		int out_len = 0;
		EVP_DecryptInit_ex(ctx, EVP_aes_256_cfb128(), nullptr, key.ptr(), iv.ptr());
		EVP_DecryptUpdate(ctx, plain.data(), &out_len, bytes.data() + 44, int(padded));
		EVP_CIPHER_CTX_free(ctx);
		std::vector<uint8_t> expected(content.begin(), content.end());
		expected.resize(padded, 0);
		EXPECT_EQ(plain, expected);

		std::string back;
		ASSERT_EQ(read(path("f.ovec"), key, &back), OK);
		EXPECT_EQ(back, content);
	}

	// The same iv gives the same bytes; none gives a fresh random one each time.
	ASSERT_EQ(write(path("a"), "same", key, iv), OK);
	ASSERT_EQ(write(path("b"), "same", key, iv), OK);
	EXPECT_EQ(raw(path("a")), raw(path("b")));
	ASSERT_EQ(write(path("a"), "same", key), OK);
	ASSERT_EQ(write(path("b"), "same", key), OK);
	EXPECT_NE(raw(path("a")), raw(path("b")));
}

TEST_F(EncryptedFile, PasswordKeyIsTheHexDigestText) {
	Ref<FileAccess> base = FileAccess::open(path("p"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse_password(base, "hunter2", FileAccessEncrypted::MODE_WRITE_AES256), OK);
	fae->store_buffer(reinterpret_cast<const uint8_t *>("secret"), 6);
	fae->close();
	base.unref();

	const CharString hex = String("hunter2").md5_text().ascii();
	Vector<uint8_t> text_key;
	text_key.resize(32);
	memcpy(text_key.ptrw(), hex.get_data(), 32);
	std::string back;
	ASSERT_EQ(read(path("p"), text_key, &back), OK);
	EXPECT_EQ(back, "secret");
}

TEST_F(EncryptedFile, RefusesWrongKeysDamageAndBadArguments) {
	ASSERT_EQ(write(path("f"), "The quick brown fox jumps over the lazy dog", key), OK);
	const std::vector<uint8_t> good = raw(path("f"));

	ErrorCapture capture;
	Vector<uint8_t> wrong = key;
	wrong.write[0] ^= 1;
	EXPECT_EQ(read(path("f"), wrong), ERR_FILE_CORRUPT);
	EXPECT_NE(capture.shown().back().find("The MD5 sum of the decrypted file does not match"), std::string::npos);

	const struct {
		const char *name;
		size_t at;
		uint8_t value;
		Error expected;
	} damage[] = {
		{ "cipher byte", 50, 0x01, ERR_FILE_CORRUPT },
		{ "magic", 0, 'X', ERR_FILE_UNRECOGNIZED },
		{ "length beyond the file", 27, 0x80, ERR_FILE_CORRUPT },
		{ "length one block too long", 20, 43 + 16, ERR_FILE_CORRUPT },
	};
	for (const auto &d : damage) {
		SCOPED_TRACE(d.name);
		std::vector<uint8_t> bytes = good;
		if (d.at == 20) {
			bytes[d.at] = d.value;
		} else {
			bytes[d.at] ^= d.value;
		}
		put_raw(path("bad"), bytes);
		EXPECT_EQ(read(path("bad"), key), d.expected);
	}

	// Keys and vectors of the wrong size.
	Vector<uint8_t> short_key = key;
	short_key.resize(31);
	EXPECT_EQ(write(path("g"), "x", short_key), ERR_INVALID_PARAMETER);
	Vector<uint8_t> long_key = key;
	long_key.push_back(0);
	EXPECT_EQ(read(path("f"), long_key), ERR_INVALID_PARAMETER);
	Vector<uint8_t> iv;
	iv.resize(15);
	EXPECT_EQ(write(path("g"), "x", key, iv), ERR_INVALID_PARAMETER);
}

TEST_F(EncryptedFile, PositionRulesAndOverwrites) {
	Ref<FileAccess> base = FileAccess::open(path("f"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(base, key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
	fae->store_buffer(reinterpret_cast<const uint8_t *>("0123456789"), 10);
	fae->seek(4);
	fae->store_buffer(reinterpret_cast<const uint8_t *>("ab"), 2);
	EXPECT_EQ(fae->get_length(), 10u);
	// A second open on the same object is refused.
	ErrorCapture capture;
	EXPECT_EQ(fae->open_and_parse(base, key, FileAccessEncrypted::MODE_WRITE_AES256), ERR_ALREADY_IN_USE);
	uint8_t byte;
	EXPECT_EQ(fae->get_buffer(&byte, 1), -1);
	fae->close();
	base.unref();

	Ref<FileAccess> rbase = FileAccess::open(path("f"), FileAccess::READ);
	Ref<FileAccessEncrypted> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open_and_parse(rbase, key, FileAccessEncrypted::MODE_READ), OK);
	EXPECT_EQ(to_std(reader->get_as_utf8_string()), "0123ab6789");
	reader->seek(100);
	EXPECT_EQ(reader->get_position(), 10u);
	EXPECT_EQ(reader->get_buffer(&byte, 0), 0);
	EXPECT_FALSE(reader->eof_reached());
	EXPECT_EQ(reader->get_buffer(&byte, 1), 0);
	EXPECT_TRUE(reader->eof_reached());
	EXPECT_FALSE(reader->store_8(1));
}
