// The whole-file helpers of FileAccess on real files: whole reads, digests
// (checked against OpenSSL), temporary files, the encrypted and compressed
// entry points, stored values, packed paths, and the script interface.

#include "core/io/file_access.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace {

std::string openssl_digest(const EVP_MD *p_md, const std::string &p_data) {
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	EVP_Digest(p_data.data(), p_data.size(), digest, &len, p_md, nullptr);
	static const char hex[] = "0123456789abcdef";
	std::string out;
	for (unsigned int i = 0; i < len; i++) {
		out += hex[digest[i] >> 4];
		out += hex[digest[i] & 0xf];
	}
	return out;
}

// An OS whose temporary folder is the test's own.
class TempDirOS : public OS {
public:
	String temp_dir;
	String get_temp_path() const override { return temp_dir; }
};

// Real files and folders in a fresh folder per test, with a temporary folder inside it.
class FileHelpers : public ::testing::Test {
protected:
	UnixFileAccessScope unix_files;
	std::string dir;
	TempDirOS os;

	void SetUp() override {
		std::string pattern = std::filesystem::temp_directory_path().string() + "/orvex_helpers_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		std::filesystem::create_directory(dir + "/tmp");
		os.temp_dir = String::utf8((dir + "/tmp").c_str());
	}
	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}

	std::string at(const std::string &p_name) const { return dir + "/" + p_name; }
	String path(const std::string &p_name) const { return String::utf8(at(p_name).c_str()); }
	std::vector<std::string> temp_files() const { return list_dir(dir + "/tmp"); }
};

std::string bytes_to_std(const Vector<uint8_t> &p_bytes) {
	return std::string((const char *)p_bytes.ptr(), p_bytes.size());
}

} // namespace

/* Whole files */

TEST_F(FileHelpers, WholeFileReadsDecodeAsText) {
	struct Case {
		std::string content;
		std::string text;
	} cases[] = {
		{ "", "" },
		{ "plain\r\nlines\n", "plain\r\nlines\n" },
		{ "\xEF\xBB\xBFwith mark", "with mark" },
		{ std::string("ab\0cd", 5), "ab" },
		{ "caf\xC3\xA9", "caf\xC3\xA9" },
	};
	// A zero byte ends the text, with a report from the decoder.
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.content);
		write_file(at("f.txt"), c.content);
		Error err = FAILED;
		EXPECT_EQ(bytes_to_std(FileAccess::get_file_as_bytes(path("f.txt"), &err)), c.content);
		EXPECT_EQ(err, OK);
		err = FAILED;
		EXPECT_EQ(to_std(FileAccess::get_file_as_string(path("f.txt"), &err)), c.text);
		EXPECT_EQ(err, OK);
	}
}

TEST_F(FileHelpers, WholeFileReadFailures) {
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing"), &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	err = OK;
	EXPECT_TRUE(FileAccess::get_file_as_string(path("missing"), &err).is_empty());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	// With an error out-parameter nothing is printed.
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_TRUE(FileAccess::get_file_as_bytes(path("missing")).is_empty());
	EXPECT_TRUE(FileAccess::get_file_as_string(path("missing")).is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Can't open file from path '" + at("missing") + "'.",
									   "Can't get file as string from path '" + at("missing") + "'.",
							   }));

	// The script forms keep their outcome for get_open_error, success included.
	write_file(at("f.txt"), "abc");
	EXPECT_TRUE(FileAccess::_get_file_as_string(path("missing")).is_empty());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(to_std(FileAccess::_get_file_as_string(path("f.txt"))), "abc");
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	EXPECT_TRUE(FileAccess::_get_file_as_bytes(path("missing")).is_empty());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(bytes_to_std(FileAccess::_get_file_as_bytes(path("f.txt"))), "abc");
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

/* Digests */

TEST_F(FileHelpers, DigestsMatchOpenSSL) {
	// Sizes around the 4096-byte short-step rule and the 32768-byte step.
	for (size_t size : { 0, 1, 4095, 4096, 32767, 32768, 32769, 100000 }) {
		SCOPED_TRACE(size);
		std::string content(size, '\0');
		for (size_t i = 0; i < size; i++) {
			content[i] = char((i * 31) ^ (i >> 7));
		}
		write_file(at("f.bin"), content);
		EXPECT_EQ(to_std(FileAccess::get_md5(path("f.bin"))), openssl_digest(EVP_md5(), content));
		EXPECT_EQ(to_std(FileAccess::get_sha256(path("f.bin"))), openssl_digest(EVP_sha256(), content));
	}

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::get_md5(path("missing")).is_empty());
	EXPECT_TRUE(FileAccess::get_sha256(path("missing")).is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

/* Temporary files */

TEST_F(FileHelpers, TempFileNamesAreUniqueAndUnpredictable) {
	struct Case {
		const char *prefix;
		const char *extension;
		const char *pattern;
	} cases[] = {
		{ "", "", "^[0-9]{14}[0-9]+-[0-9a-f]{12}$" },
		{ "job", ".txt", "^job-[0-9]{14}[0-9]+-[0-9a-f]{12}\\.txt$" },
		{ "job", "txt", "^job-[0-9]{14}[0-9]+-[0-9a-f]{12}\\.txt$" },
	};
	std::set<std::string> seen;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pattern);
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, c.prefix, c.extension, true);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(FileAccess::get_open_error(), OK);
		const std::filesystem::path p(to_std(f->get_path_absolute()));
		EXPECT_EQ(p.parent_path().string(), dir + "/tmp");
		EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex(c.pattern))) << p.filename();
		// Created by this process alone, for its owner alone.
		struct stat st;
		ASSERT_EQ(lstat(p.c_str(), &st), 0);
		EXPECT_TRUE(S_ISREG(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0600u);
		// The random part differs from file to file.
		const std::string name = p.filename().string();
		EXPECT_TRUE(seen.insert(name.substr(name.rfind('-') + 1, 12)).second);
	}

	const String a = DirAccess::_make_temp_name("p", 0);
	const String b = DirAccess::_make_temp_name("p", 0);
	EXPECT_NE(to_std(a).substr(to_std(a).rfind('-')), to_std(b).substr(to_std(b).rfind('-')));
	EXPECT_TRUE(std::regex_match(to_std(DirAccess::_make_temp_name("p", 3, "x")), std::regex("^p-[0-9]{14}[0-9]+3-[0-9a-f]{12}\\.x$")));
}

TEST_F(FileHelpers, TempFileGoesWithItsLastReference) {
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, "gone");
		ASSERT_TRUE(f.is_valid());
		ASSERT_TRUE(f->store_string("data"));
		f->seek(0);
		EXPECT_EQ(to_std(f->get_as_text()), "data");
		EXPECT_EQ(temp_files().size(), 1u);
		Ref<FileAccess> other = f;
		f.unref();
		EXPECT_EQ(temp_files().size(), 1u);
	}
	EXPECT_TRUE(temp_files().empty());

	std::string kept;
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE, "kept", "", true);
		ASSERT_TRUE(f.is_valid());
		f->store_string("stay");
		kept = to_std(f->get_path_absolute());
	}
	EXPECT_EQ(read_file(kept), "stay");

	// A read-only temporary file exists (empty) before it is opened.
	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->get_length(), 0u);
	}
	EXPECT_EQ(temp_files().size(), 1u);
}

TEST_F(FileHelpers, TempFileFailures) {
	struct Case {
		const char *prefix;
		const char *extension;
		const char *message;
	} cases[] = {
		{ "a/b", "", "Error while creating temporary file: \"a/b\" is not a valid prefix." },
		{ " a", "", "Error while creating temporary file: \" a\" is not a valid prefix." },
		{ "ok", "x:y", "Error while creating temporary file: \"x:y\" is not a valid extension." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, c.prefix, c.extension).is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_BAD_PATH);
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ c.message });
	}

	// A temporary folder that does not exist: the creation fails and is reported.
	os.temp_dir = path("no_such_folder");
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].message.find("Error while creating temporary file: could not create"), std::string::npos);
	EXPECT_TRUE(temp_files().empty());
}

/* Encrypted and compressed files */

TEST_F(FileHelpers, CompressedOpenerRoundTrips) {
	std::string content;
	for (int i = 0; i < 10000; i++) {
		content += char('a' + (i * 7) % 13);
	}
	Ref<FileAccess> f = FileAccess::open_compressed(path("c.bin"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	ASSERT_TRUE(f->store_string(String::utf8(content.c_str())));
	f.unref();

	// The default is FastLZ in 4096-byte blocks under the magic "OCPF".
	const std::string raw = read_file(at("c.bin"));
	ASSERT_GE(raw.size(), 16u);
	EXPECT_EQ(raw.substr(0, 4), "OCPF");
	EXPECT_EQ(raw.substr(4, 4), std::string("\0\0\0\0", 4));
	EXPECT_EQ(raw.substr(8, 4), std::string("\0\x10\0\0", 4));
	EXPECT_EQ(raw.substr(raw.size() - 4), "OCPF");

	f = FileAccess::open_compressed(path("c.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(to_std(f->get_as_text()), content);

	// Written with another mode, read back with it.
	f = FileAccess::open_compressed(path("z.bin"), FileAccess::WRITE, FileAccess::COMPRESSION_ZSTD);
	ASSERT_TRUE(f.is_valid());
	f->store_string("zstd data");
	f.unref();
	f = FileAccess::open_compressed(path("z.bin"), FileAccess::READ, FileAccess::COMPRESSION_ZSTD);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(to_std(f->get_as_text()), "zstd data");

	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::open_compressed(path("missing"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::open_compressed(path("x.bin"), FileAccess::WRITE, (FileAccess::CompressionMode)9).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(std::filesystem::exists(at("x.bin")));
}

TEST_F(FileHelpers, EncryptedOpenersRoundTrip) {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 3 + 1));
	}
	Ref<FileAccess> f = FileAccess::open_encrypted(path("e.bin"), FileAccess::WRITE, key);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	f->store_line("secret line");
	f.unref();
	const std::string raw = read_file(at("e.bin"));
	EXPECT_EQ(raw.substr(0, 4), "OVEC");
	EXPECT_EQ(raw.find("secret"), std::string::npos);

	f = FileAccess::open_encrypted(path("e.bin"), FileAccess::READ, key);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(to_std(f->get_line()), "secret line");
	f.unref();

	ErrorCapture capture;
	Vector<uint8_t> wrong = key;
	wrong.write[0] ^= 1;
	EXPECT_TRUE(FileAccess::open_encrypted(path("e.bin"), FileAccess::READ, wrong).is_null());
	EXPECT_NE(FileAccess::get_open_error(), OK);
	EXPECT_TRUE(FileAccess::open_encrypted(path("missing"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	capture.clear();

	f = FileAccess::open_encrypted_with_pass(path("p.bin"), FileAccess::WRITE, "pass phrase");
	ASSERT_TRUE(f.is_valid());
	f->store_string("by pass");
	f.unref();
	f = FileAccess::open_encrypted_with_pass(path("p.bin"), FileAccess::READ, "pass phrase");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(to_std(f->get_as_text()), "by pass");
	f.unref();
	EXPECT_TRUE(FileAccess::open_encrypted_with_pass(path("p.bin"), FileAccess::READ, "other").is_null());
	EXPECT_NE(FileAccess::get_open_error(), OK);
}

/* Stored values */

TEST_F(FileHelpers, StoredValuesRoundTrip) {
	Array array;
	array.push_back(1);
	array.push_back("two");
	Dictionary dict;
	dict["k"] = 2.5;
	const Variant values[] = { Variant(), Variant(42), Variant(-1.25), Variant("text"), Variant(array), Variant(dict), Variant(PackedByteArray{ 1, 2, 3 }) };

	for (bool big_endian : { false, true }) {
		SCOPED_TRACE(big_endian);
		Ref<FileAccess> f = FileAccess::open(path("v.bin"), FileAccess::WRITE_READ);
		ASSERT_TRUE(f.is_valid());
		f->set_big_endian(big_endian);
		for (const Variant &v : values) {
			EXPECT_TRUE(f->store_var(v));
		}
		f->seek(0);
		for (const Variant &v : values) {
			EXPECT_EQ(f->get_var(), v);
		}
		EXPECT_FALSE(f->eof_reached());

		// The layout: a 32-bit count in the handle's byte order, then the encoded bytes.
		f->seek(0);
		int len = 0;
		ASSERT_EQ(encode_variant(values[0], nullptr, len), OK);
		EXPECT_EQ(f->get_32(), (uint32_t)len);
	}
}

TEST_F(FileHelpers, StoredValueFailures) {
	Ref<FileAccess> f = FileAccess::open(path("v.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	// A count far beyond the end of the file: nothing is allocated for it.
	f->store_32(0xFFFFFFF0u);
	f->store_32(2);
	f->seek(0);
	ErrorCapture capture;
	EXPECT_EQ(f->get_var(), Variant());
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(capture.errors.size(), 1u);

	// Bytes that do not decode.
	capture.clear();
	f = FileAccess::open(path("w.bin"), FileAccess::WRITE_READ);
	f->store_32(4);
	f->store_32(0xFFFF);
	f->seek(0);
	EXPECT_EQ(f->get_var(), Variant());
	EXPECT_FALSE(capture.errors.empty());
}

/* Packed paths */

namespace {

// A pack kind whose files are memory files with fixed contents.
class FixedPackSource : public PackSource {
public:
	std::map<std::string, std::string> contents;
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override { return false; }
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override {
		auto it = contents.find(to_std(p_path.simplify_path()));
		if (it == contents.end()) {
			return Ref<FileAccess>();
		}
		Ref<FileAccessMemory> f;
		f.instantiate();
		if (f->open_custom((const uint8_t *)it->second.data(), it->second.size()) != OK) {
			return Ref<FileAccess>();
		}
		return f;
	}
};

} // namespace

TEST_F(FileHelpers, PackedPathsAnswerFromTheRegistry) {
	PackedData packs;
	FixedPackSource *source = memnew(FixedPackSource);
	source->contents["res://data/a.txt"] = "packed!";
	packs.add_pack_source(source);
	const uint8_t md5[16] = {};
	packs.add_path("test.pck", "res://data/a.txt", 0, 7, md5, source, false);

	ErrorCapture capture;
	EXPECT_EQ(bytes_to_std(FileAccess::get_file_as_bytes("res://data/a.txt")), "packed!");
	EXPECT_EQ(to_std(FileAccess::get_md5("res://data/a.txt")), openssl_digest(EVP_md5(), "packed!"));
	capture.clear();
	EXPECT_EQ(FileAccess::get_size("res://data/a.txt"), 7);
	EXPECT_EQ(FileAccess::get_size("res://data"), -1);
	EXPECT_EQ(FileAccess::get_modified_time("res://data/a.txt"), 0u);
	EXPECT_EQ(FileAccess::set_hidden_attribute("res://data/a.txt", true), ERR_UNAVAILABLE);
	EXPECT_EQ(FileAccess::set_extended_attribute_string("res://data", "a", "b"), ERR_UNAVAILABLE);
	EXPECT_TRUE(FileAccess::get_extended_attribute_string("res://data/a.txt", "a").is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

/* Script interface */

TEST_F(FileHelpers, ScriptInterface) {
	ClassDB::register_abstract_class<FileAccess>();
	EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));

	// Every method, in registration order.
	const char *names[] = { "open", "open_encrypted", "open_encrypted_with_pass", "open_compressed", "get_open_error", "create_temp", "get_file_as_bytes", "get_file_as_string", "resize", "flush", "get_path", "get_path_absolute", "is_open", "seek", "seek_end", "get_position", "get_length", "eof_reached", "get_8", "get_16", "get_32", "get_64", "get_half", "get_float", "get_double", "get_real", "get_buffer", "get_line", "get_csv_line", "get_as_text", "get_md5", "get_sha256", "is_big_endian", "set_big_endian", "get_error", "get_var", "store_8", "store_16", "store_32", "store_64", "store_half", "store_float", "store_double", "store_real", "store_buffer", "store_line", "store_csv_line", "store_string", "store_var", "store_pascal_string", "get_pascal_string", "close", "file_exists", "get_modified_time", "get_access_time", "get_size", "get_unix_permissions", "set_unix_permissions", "get_hidden_attribute", "set_hidden_attribute", "set_read_only_attribute", "get_read_only_attribute", "get_extended_attribute", "get_extended_attribute_string", "set_extended_attribute", "set_extended_attribute_string", "remove_extended_attribute", "get_extended_attributes_list" };
	List<MethodInfo> methods;
	ClassDB::get_method_list("FileAccess", &methods, true);
	std::vector<std::string> listed;
	for (const MethodInfo &mi : methods) {
		listed.push_back(to_std(mi.name));
	}
	EXPECT_EQ(listed, std::vector<std::string>(std::begin(names), std::end(names)));
	EXPECT_EQ(listed.size(), 68u);

	// A few representative signatures.
	struct Case {
		const char *name;
		int arguments;
		int defaults;
		bool is_static;
		bool is_const;
	} cases[] = {
		{ "open", 2, 0, true, false },
		{ "open_compressed", 3, 1, true, false },
		{ "create_temp", 4, 3, true, false },
		{ "seek_end", 1, 1, false, false },
		{ "get_csv_line", 1, 1, false, true },
		{ "get_var", 1, 1, false, true },
		{ "store_var", 2, 1, false, false },
		{ "get_pascal_string", 0, 0, false, false },
		{ "get_size", 1, 0, true, false },
	};
	for (const Case &c : cases) {
		MethodBind *mb = ClassDB::get_method("FileAccess", c.name);
		ASSERT_NE(mb, nullptr) << c.name;
		EXPECT_EQ(mb->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(mb->get_default_argument_count(), c.defaults) << c.name;
		EXPECT_EQ(mb->is_static(), c.is_static) << c.name;
		EXPECT_EQ(mb->is_const(), c.is_const) << c.name;
	}
	EXPECT_EQ((int64_t)ClassDB::get_method("FileAccess", "open_compressed")->get_default_argument(2), (int64_t)FileAccess::COMPRESSION_FASTLZ);
	// Arguments and results of the enumerations carry their names.
	const PropertyInfo mode_arg = ClassDB::get_method("FileAccess", "open")->get_argument_info(1);
	EXPECT_EQ(to_std(mode_arg.class_name), "FileAccess.ModeFlags");
	EXPECT_TRUE(mode_arg.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	EXPECT_EQ(to_std(ClassDB::get_method("FileAccess", "open_compressed")->get_argument_info(2).class_name), "FileAccess.CompressionMode");
	const PropertyInfo permissions = ClassDB::get_method("FileAccess", "get_unix_permissions")->get_return_info();
	EXPECT_EQ(to_std(permissions.class_name), "FileAccess.UnixPermissionFlags");
	EXPECT_TRUE(permissions.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);
	EXPECT_EQ(to_std(ClassDB::get_method("FileAccess", "get_csv_line")->get_default_argument(0)), ",");
	EXPECT_EQ(to_std(ClassDB::get_method("FileAccess", "store_csv_line")->get_default_argument(1)), ",");

	// Enumerations: the bypass flag stays internal, the permissions form a bit field.
	List<StringName> modes;
	ClassDB::get_enum_constants("FileAccess", "ModeFlags", &modes, true);
	std::vector<std::string> mode_names;
	for (const StringName &n : modes) {
		mode_names.push_back(to_std(n));
	}
	EXPECT_EQ(mode_names, (std::vector<std::string>{ "READ", "WRITE", "READ_WRITE", "WRITE_READ" }));
	EXPECT_FALSE(ClassDB::has_integer_constant("FileAccess", "BYPASS_PACKS"));
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "COMPRESSION_BROTLI"), 4);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("FileAccess", "CompressionMode"));
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_READ_OWNER") + ClassDB::get_integer_constant("FileAccess", "UNIX_WRITE_OWNER") + ClassDB::get_integer_constant("FileAccess", "UNIX_EXECUTE_OWNER"), 448);
	EXPECT_EQ(to_std(ClassDB::get_property_setter("FileAccess", "big_endian")), "set_big_endian");
	EXPECT_EQ(to_std(ClassDB::get_property_getter("FileAccess", "big_endian")), "is_big_endian");

	// Calls through the registry: the static openers keep their outcome.
	EXPECT_EQ((Object *)call_bound("FileAccess", nullptr, "open", { path("missing"), (int)FileAccess::READ }), nullptr);
	EXPECT_EQ((int64_t)call_bound("FileAccess", nullptr, "get_open_error", {}), (int64_t)ERR_FILE_NOT_FOUND);
	Ref<FileAccess> f = Ref<FileAccess>(Object::cast_to<FileAccess>((Object *)call_bound("FileAccess", nullptr, "open", { path("s.txt"), (int)FileAccess::WRITE_READ })));
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ((int64_t)call_bound("FileAccess", nullptr, "get_open_error", {}), (int64_t)OK);

	Callable::CallError ce;
	const Variant line = "a\rb";
	const Variant *args[] = { &line };
	EXPECT_EQ(f->callp("store_line", args, 1, ce), Variant(true));
	EXPECT_EQ(to_std(f->callp("get_as_text", nullptr, 0, ce)), "a\rb\n");

	// The older get_as_text drops carriage returns when asked.
	ClassDB::ClassRecord *record = ClassDB::classes.getptr("FileAccess");
	ASSERT_NE(record, nullptr);
	LocalVector<MethodBind *> *compat = record->compat_method_map.getptr("get_as_text");
	ASSERT_NE(compat, nullptr);
	ASSERT_EQ(compat->size(), 1u);
	const Variant skip = true;
	const Variant *skip_args[] = { &skip };
	EXPECT_EQ(to_std((*compat)[0]->call(f.ptr(), skip_args, 1, ce)), "ab\n");
	EXPECT_EQ(record->compat_method_map.getptr("store_8")->size(), 1u);
	EXPECT_FALSE((*record->compat_method_map.getptr("store_8"))[0]->has_return());
	f.unref();

	EXPECT_TRUE((bool)call_bound("FileAccess", nullptr, "file_exists", { path("s.txt") }));
	EXPECT_EQ((int64_t)call_bound("FileAccess", nullptr, "get_size", { path("s.txt") }), 4);
}
