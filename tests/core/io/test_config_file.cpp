// Settings files: the text format, sections and keys in order, the reports of
// missing entries, parse errors with their lines, objects refused unless
// allowed, saving through a temporary file, and encrypted files.

#include "core/io/config_file.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> strings(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(to_std(s));
	}
	return out;
}

// Through the script bindings, as scripts call them.
std::vector<std::string> call_strings(const Ref<ConfigFile> &p_cf, const char *p_method, std::initializer_list<Variant> p_args = {}) {
	if (!ClassDB::class_exists("ConfigFile")) {
		ClassDB::register_class<ConfigFile>();
	}
	return strings(call_bound("ConfigFile", p_cf.ptr(), p_method, p_args));
}

TEST(ConfigFile, TextFormat) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("", "a", 1);
	cf->set_value("s", "b", "x");
	EXPECT_EQ(to_std(cf->encode_to_text()), "a=1\n\n[s]\n\nb=\"x\"\n");

	// The unnamed section stays first, also when made last.
	cf.instantiate();
	cf->set_value("s", "b", 2);
	cf->set_value("", "a", Variant(PackedByteArray({ 1, 2 })));
	cf->set_value("t", "c", Vector2(1, 2));
	EXPECT_EQ(to_std(cf->encode_to_text()), "a=PackedByteArray(1, 2)\n\n[s]\n\nb=2\n\n[t]\n\nc=Vector2(1, 2)\n");
	EXPECT_EQ(call_strings(cf, "get_sections"), (std::vector<std::string>{ "", "s", "t" }));

	// Keys and section names that need quoting or escaping read back unchanged.
	cf.instantiate();
	const char *keys[] = { "with space", "q\"uote", "back\\slash", "semi;colon", "eq=ual", "[br]", "caf\xC3\xA9" };
	for (const char *key : keys) {
		cf->set_value("sec]tion", String::utf8(key), String::utf8(key));
	}
	const String text = cf->encode_to_text();
	EXPECT_NE(to_std(text).find("[sec\\]tion]\n\n\"with space\"=\"with space\"\n\"q\\\"uote\"="), std::string::npos) << to_std(text);
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->parse(text), OK);
	EXPECT_EQ(to_std(back->encode_to_text()), to_std(text));
	for (const char *key : keys) {
		EXPECT_EQ(to_std(back->get_value("sec]tion", String::utf8(key))), key);
	}
}

TEST(ConfigFile, SectionsAndKeys) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("s", "a", 1);
	cf->set_value("s", "b", 2);
	cf->set_value("s", "a", 3); // Replacing keeps the place.
	EXPECT_EQ(call_strings(cf, "get_section_keys", { "s" }), (std::vector<std::string>{ "a", "b" }));
	cf->set_value("s", "a", Variant());
	cf->set_value("s", "a", 4); // Erased and set again: at the end.
	EXPECT_EQ(call_strings(cf, "get_section_keys", { "s" }), (std::vector<std::string>{ "b", "a" }));
	EXPECT_TRUE(cf->has_section_key("s", "a"));
	EXPECT_FALSE(cf->has_section_key("t", "a"));
	EXPECT_EQ((int)cf->get_value("s", "a"), 4);
	EXPECT_EQ((int)cf->get_value("s", "zz", 0), 0);

	// The last key set to null takes its section with it.
	cf->set_value("t", "only", true);
	cf->set_value("t", "only", Variant());
	EXPECT_FALSE(cf->has_section("t"));
	cf->set_value("missing", "k", Variant());
	cf->erase_section_key("s", "b");
	cf->erase_section_key("s", "a");
	EXPECT_FALSE(cf->has_section("s"));

	cf->set_value("s", "a", 1);
	cf->erase_section("s");
	EXPECT_FALSE(cf->has_section("s"));
	cf->set_value("s", "a", 1);
	cf->clear();
	EXPECT_TRUE(call_strings(cf, "get_sections").empty());
}

TEST(ConfigFile, MissingEntriesReport) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("s", "a", 1);
	struct Case {
		std::function<void()> call;
		std::string message;
	};
	const Case cases[] = {
		{ [&] { EXPECT_EQ(cf->get_value("s", "b"), Variant()); }, "Couldn't find the given section \"s\" and key \"b\", and no default was given." },
		{ [&] { EXPECT_TRUE(call_strings(cf, "get_section_keys", { "x" }).empty()); }, "Cannot get keys from nonexistent section \"x\"." },
		{ [&] { cf->erase_section("x"); }, "Cannot erase nonexistent section \"x\"." },
		{ [&] { cf->erase_section_key("x", "k"); }, "Cannot erase key \"k\" from nonexistent section \"x\"." },
		{ [&] { cf->erase_section_key("s", "k"); }, "Cannot erase nonexistent key \"k\" from section \"s\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u) << c.message;
		EXPECT_EQ(capture.errors[0].message, c.message);
	}
	EXPECT_EQ(to_std(cf->encode_to_text()), "[s]\n\na=1\n");
}

TEST(ConfigFile, Parse) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("keep", "old", 1);
	cf->set_value("s", "k", "replaced");
	ASSERT_EQ(cf->parse("top = [1, 2] ; comment\n[  s  ]\nk = 5 ; five\nhand written=\"v\"\n\"quoted key\"=\"w\"\nk2=null\n"), OK);
	EXPECT_EQ(to_std(cf->get_value("", "top").get_construct_string()), "[1, 2]");
	EXPECT_EQ((int)cf->get_value("s", "k"), 5);
	EXPECT_TRUE(cf->has_section_key("s", "handwritten")); // Unquoted spaces are dropped.
	EXPECT_TRUE(cf->has_section_key("s", "quoted key"));
	EXPECT_FALSE(cf->has_section_key("s", "k2"));
	EXPECT_EQ((int)cf->get_value("keep", "old"), 1);

	struct Case {
		const char *text;
		Error err;
		std::string report;
	};
	const Case cases[] = {
		{ "a=1\nb=2\n[sec", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:2: Unexpected EOF while parsing simple tag." },
		{ "a=1\n\n\nb=[1,\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:4: " },
		{ "a=1\nb=nonsense\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:1: " },
	};
	for (const Case &c : cases) {
		Ref<ConfigFile> bad;
		bad.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(bad->parse(c.text), c.err) << c.text;
		ASSERT_EQ(capture.errors.size(), 1u) << c.text;
		EXPECT_EQ(capture.errors[0].error.substr(0, c.report.size()), c.report) << c.text;
		// What came before the failure stays.
		EXPECT_EQ((int)bad->get_value("", "a"), 1);
	}
}

TEST(ConfigFile, ObjectsOnlyWhenAllowed) {
	const String text = "o=Object(RefCounted,\"script\":null)\n";
	Ref<ConfigFile> cf;
	cf.instantiate();
	{
		ErrorCapture capture;
		EXPECT_NE(cf->parse(text), OK);
	}
	EXPECT_FALSE(cf->has_section_key("", "o"));

	cf->set_allow_objects(true);
	ASSERT_EQ(cf->parse(text), OK);
	Object *obj = cf->get_value("", "o");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(to_std(obj->get_class()), "RefCounted");
}

struct ConfigFiles : ::testing::Test {
	TempDir tmp{ "orvex-config" };
	UnixFileAccessScope unix_files;
	OS *os = nullptr;

	void SetUp() override {
		if (!OS::get_singleton()) {
			os = memnew(OS);
		}
	}
	void TearDown() override {
		FileAccessEncrypted::release_random_generator();
		if (os) {
			memdelete(os);
		}
	}
	String path(const char *p_name) const { return String::utf8(tmp.file(p_name).c_str()); }

	Ref<ConfigFile> sample() const {
		Ref<ConfigFile> cf;
		cf.instantiate();
		cf->set_value("", "top", 1.5);
		cf->set_value("player", "name", String::utf8("Zo\xC3\xAB"));
		cf->set_value("player", "inventory", Array({ 1, "two", Vector3(3, 3, 3) }));
		return cf;
	}
};

TEST_F(ConfigFiles, SaveAndLoad) {
	Ref<ConfigFile> cf = sample();
	ASSERT_EQ(cf->save(path("a.cfg")), OK);
	EXPECT_EQ(read_file(tmp.file("a.cfg")), to_std(cf->encode_to_text()));
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "a.cfg" }));

	Ref<ConfigFile> back;
	back.instantiate();
	back->set_value("other", "kept", true);
	ASSERT_EQ(back->load(path("a.cfg")), OK);
	EXPECT_EQ(to_std(back->get_value("player", "name")), "Zo\xC3\xAB");
	EXPECT_TRUE((bool)back->get_value("other", "kept"));

	// A file that does not open: its error, nothing changes.
	EXPECT_EQ(back->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
	EXPECT_NE(cf->save(path("no/such/folder.cfg")), OK);
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "a.cfg" }));

	// A file with a parse error reports the path and the line.
	write_file(tmp.file("bad.cfg"), "a=1\n[oops");
	ErrorCapture capture;
	EXPECT_EQ(back->load(path("bad.cfg")), ERR_PARSE_ERROR);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "ConfigFile parse error at " + tmp.file("bad.cfg") + ":1: Unexpected EOF while parsing simple tag.");
}

// Saving writes a new file and renames it over the old one: the old file is
// never truncated in place, and a failed save leaves it whole.
TEST_F(ConfigFiles, SaveGoesThroughTemporaryFile) {
	write_file(tmp.file("a.cfg"), "old=1\n");
	ASSERT_EQ(link(tmp.file("a.cfg").c_str(), tmp.file("hardlink").c_str()), 0);
	Ref<ConfigFile> cf = sample();
	ASSERT_EQ(cf->save(path("a.cfg")), OK);
	EXPECT_EQ(read_file(tmp.file("a.cfg")), to_std(cf->encode_to_text()));
	EXPECT_EQ(read_file(tmp.file("hardlink")), "old=1\n"); // The old inode was not rewritten.
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "a.cfg", "hardlink" }));

	// A value that cannot be written fails the save before any file is touched.
	Array self;
	self.push_back(self);
	cf->set_value("x", "self", self);
	{
		ErrorCapture capture;
		EXPECT_EQ(cf->save(path("a.cfg")), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(cf->save_encrypted_pass(path("a.cfg"), "pw"), ERR_OUT_OF_MEMORY);
	}
	self.clear();
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "a.cfg", "hardlink" }));
	EXPECT_NE(read_file(tmp.file("a.cfg")).find("[player]"), std::string::npos);

	// A folder that does not allow writing: the save fails, the old file stays.
	if (geteuid() != 0) {
		const std::string sub = tmp.file("ro");
		ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
		write_file(sub + "/c.cfg", "old=2\n");
		chmod(sub.c_str(), 0555);
		EXPECT_NE(sample()->save(String::utf8((sub + "/c.cfg").c_str())), OK);
		chmod(sub.c_str(), 0755);
		EXPECT_EQ(read_file(sub + "/c.cfg"), "old=2\n");
		EXPECT_EQ(list_dir(sub), (std::vector<std::string>{ "c.cfg" }));
	}
}

// Every section name and key that the writer takes reads back the same from
// the written text and from the saved file. Names that the plain tag would
// lose (a backslash at the end, blanks at the edges, control characters, a
// leading double quote) are written in double quotes.
TEST_F(ConfigFiles, AwkwardNamesRoundTrip) {
	const char *const names[] = {
		"plain", "a\\", "\\", "a\\]b", "sec]tion", "]", "[x]", "]\\", " lead", "trail ", "\t", "\"quoted\"", "\"",
		"x\\\"y", "tab\there", "new\nline", "\x01" "ctl", "del\x7f", "caf\xC3\xA9", "\xE4\xB8\xAD \xF0\x9F\x98\x80", "\\u0041",
		"a;b", "a=b", "#", "\"\\u0000\"",
	};
	Ref<ConfigFile> cf;
	cf.instantiate();
	int n = 0;
	for (const char *section : names) {
		for (const char *key : names) {
			cf->set_value(String::utf8(section), String::utf8(key), n++);
		}
	}
	ASSERT_EQ(cf->save(path("awkward.cfg")), OK);
	const String text = cf->encode_to_text();

	Ref<ConfigFile> from_text;
	from_text.instantiate();
	ASSERT_EQ(from_text->parse(text), OK) << to_std(text);
	Ref<ConfigFile> from_file;
	from_file.instantiate();
	ASSERT_EQ(from_file->load(path("awkward.cfg")), OK);
	for (const Ref<ConfigFile> &back : { from_text, from_file }) {
		EXPECT_EQ(call_strings(back, "get_sections"), call_strings(cf, "get_sections"));
		n = 0;
		for (const char *section : names) {
			for (const char *key : names) {
				EXPECT_EQ((int)back->get_value(String::utf8(section), String::utf8(key), -1), n++) << section << " / " << key;
			}
		}
		EXPECT_EQ(to_std(back->encode_to_text()), to_std(text));
	}

	// Names that read back in the plain form keep it, "]" escaped as before.
	EXPECT_NE(to_std(text).find("\n[sec\\]tion]\n"), std::string::npos);
	EXPECT_NE(to_std(text).find("\n[caf\xC3\xA9]\n"), std::string::npos);
	EXPECT_NE(to_std(text).find("\n[\"a\\\\\"]\n"), std::string::npos);
	EXPECT_NE(to_std(text).find("\n[\"\\u0001ctl\"]\n"), std::string::npos);
}

// A file reads as the String of its bytes reads: section names UTF-8
// decoded, and a zero byte ends the text inside a section tag.
TEST_F(ConfigFiles, FileAndStringAgree) {
	const std::string texts[] = {
		std::string("[a\\\0]\nk=1\n", 10),
		std::string("[a\0b]\nk=1\n", 10),
		"[ caf\xC3\xA9 ]\nk=1\n",
		"\"caf\xC3\xA9\"=1\n[s]\n\"\xE4\xB8\xAD\"=2 ; comment\n",
		"[a\\]b]\nk=1\n",
		"[\"q\\u0009\\\"\"]\nk=1\n",
	};
	for (const std::string &bytes : texts) {
		write_file(tmp.file("t.cfg"), bytes);
		ErrorCapture capture;
		Ref<ConfigFile> from_file;
		from_file.instantiate();
		const Error file_err = from_file->load(path("t.cfg"));
		Ref<ConfigFile> from_text;
		from_text.instantiate();
		const Error text_err = from_text->parse(String::utf8(bytes.data(), (int64_t)bytes.size()));
		EXPECT_EQ(file_err, text_err) << bytes;
		EXPECT_EQ(call_strings(from_file, "get_sections"), call_strings(from_text, "get_sections")) << bytes;
		EXPECT_EQ(to_std(from_file->encode_to_text()), to_std(from_text->encode_to_text())) << bytes;
	}

	// A zero byte inside the tag is the end of the text, not part of the name.
	write_file(tmp.file("t.cfg"), std::string("[a\\\0]\nk=1\n", 10));
	ErrorCapture capture;
	Ref<ConfigFile> cf;
	cf.instantiate();
	EXPECT_EQ(cf->load(path("t.cfg")), ERR_PARSE_ERROR);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "ConfigFile parse error at " + tmp.file("t.cfg") + ":0: Unexpected EOF while parsing simple tag.");
}

TEST_F(ConfigFiles, Encrypted) {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 5 + 3));
	}
	Vector<uint8_t> wrong_key = key;
	wrong_key.write[0] ^= 1;
	Ref<ConfigFile> cf = sample();
	const std::string plain = to_std(cf->encode_to_text());

	ASSERT_EQ(cf->save_encrypted(path("k.cfg"), key), OK);
	ASSERT_EQ(cf->save_encrypted_pass(path("p.cfg"), "secret"), OK);
	EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{ "k.cfg", "p.cfg" }));
	for (const char *name : { "k.cfg", "p.cfg" }) {
		const std::string raw = read_file(tmp.file(name));
		EXPECT_EQ(raw.substr(0, 4), "OVEC");
		EXPECT_EQ(raw.find("player"), std::string::npos);
	}

	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load_encrypted(path("k.cfg"), key), OK);
	EXPECT_EQ(to_std(back->encode_to_text()), plain);
	back.instantiate();
	ASSERT_EQ(back->load_encrypted_pass(path("p.cfg"), "secret"), OK);
	EXPECT_EQ(to_std(back->encode_to_text()), plain);

	ErrorCapture capture;
	back.instantiate();
	EXPECT_NE(back->load_encrypted(path("k.cfg"), wrong_key), OK);
	EXPECT_NE(back->load_encrypted_pass(path("p.cfg"), "wrong"), OK);
	EXPECT_NE(back->load_encrypted(path("k.cfg"), Vector<uint8_t>()), OK);
	EXPECT_TRUE(call_strings(back, "get_sections").empty());
}

} // namespace
