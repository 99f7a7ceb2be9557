// The PO and MO translation loader. Catalogs written here are compiled with
// gettext's msgfmt, read back with msgunfmt and with python's gettext module,
// and every form must give the same messages; a catalog that the system ships
// is compared message by message with python. Then the reader's rules and
// reports for each form, and MO files whose tables point outside the file.

#include "core/io/translation_loader_po.h"

#include "core/string/plural_rules.h"
#include "core/string/translation.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "gettext_peer.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

StringName u8(const char *p_text) {
	return StringName(String::utf8(p_text));
}

// (context, source) to the translated forms.
typedef std::map<std::pair<std::string, std::string>, std::vector<std::string>> Catalog;

Catalog catalog_of(const Ref<Translation> &p_translation) {
	Catalog catalog;
	for (const KeyValue<Variant, Variant> &E : p_translation->_get_messages()) {
		const Array key = E.key;
		const Array value = E.value;
		std::vector<std::string> forms;
		for (int i = 0; i < value.size(); i++) {
			forms.push_back(to_std(String(value[i])));
		}
		catalog[{ to_std(String(key[0])), to_std(String(key[1])) }] = forms;
	}
	return catalog;
}

// What python's gettext module reads from an MO file: the catalog, then the
// form index of every count from 0 to PLURAL_COUNTS - 1.
constexpr int PLURAL_COUNTS = 130;

struct PythonCatalog {
	bool ok = false;
	std::string charset;
	Catalog catalog;
	std::vector<int> plural_indices;
};

PythonCatalog python_catalog(const std::string &p_mo_path) {
	const std::string script = std::string(PEER_PYTHON_HEX) +
			"import gettext, sys\n"
			"with open(sys.argv[1], 'rb') as f:\n"
			"    t = gettext.GNUTranslations(f)\n"
			"print('C ' + (t.charset() or ''))\n"
			"print('P ' + ' '.join(str(t.plural(n)) for n in range(" +
			std::to_string(PLURAL_COUNTS) + ")))\n"
											"entries = {}\n"
											"for k, v in t._catalog.items():\n"
											"    msg, i = k if isinstance(k, tuple) else (k, None)\n"
											"    if msg == '':\n"
											"        continue\n"
											"    ctx, sep, mid = msg.rpartition('\\x04')\n"
											"    entries.setdefault((ctx, mid), {})[i] = v\n"
											"for (ctx, mid), forms in entries.items():\n"
											"    values = [forms[None]] if None in forms else [forms[i] for i in sorted(forms)]\n"
											"    print('E ' + ' '.join([hx(ctx), hx(mid)] + [hx(v) for v in values]))\n";
	const PeerResult peer = run_peer({ peer_python(), "-c", script, p_mo_path });
	PythonCatalog out;
	if (peer.status != 0) {
		return out;
	}
	for (const std::string &line : peer_lines(peer.out)) {
		if (line.rfind("C ", 0) == 0) {
			out.charset = line.substr(2);
		} else if (line.rfind("P ", 0) == 0) {
			for (const std::string &field : peer_fields(line.substr(2))) {
				out.plural_indices.push_back(std::stoi(field));
			}
		} else if (line.rfind("E ", 0) == 0) {
			const std::vector<std::string> fields = peer_fields(line.substr(2));
			std::vector<std::string> forms;
			for (size_t i = 2; i < fields.size(); i++) {
				forms.push_back(peer_unhex(fields[i]));
			}
			out.catalog[{ peer_unhex(fields[0]), peer_unhex(fields[1]) }] = forms;
		}
	}
	out.ok = true;
	return out;
}

class TranslationLoaderPOTest : public ::testing::Test {
protected:
	UnixFileAccessScope files;
	TempDir dir{ "orvex-pomo" };
	Ref<TranslationLoaderPO> loader;

	void SetUp() override { loader.instantiate(); }

	Ref<Translation> load(const std::string &p_path, Error *r_error = nullptr) {
		return loader->load(String::utf8(p_path.c_str()), "", r_error);
	}

	// Writes p_content to p_name and loads it; a failure must report exactly
	// one error, whose message is returned with the path written as PATH.
	std::string load_failure(const std::string &p_name, const std::string &p_content) {
		const std::string path = dir.file(p_name);
		write_file(path, p_content);
		ErrorCapture capture;
		Error err = OK;
		const Ref<Translation> t = load(path, &err);
		EXPECT_TRUE(t.is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		if (capture.errors.size() != 1) {
			ADD_FAILURE() << "expected one report, got " << capture.errors.size();
			return std::string();
		}
		std::string message = capture.errors[0].message;
		for (size_t at = message.find(path); at != std::string::npos; at = message.find(path)) {
			message.replace(at, path.size(), "PATH");
		}
		return capture.errors[0].error + " | " + message;
	}

	Ref<Translation> load_text(const std::string &p_name, const std::string &p_content) {
		const std::string path = dir.file(p_name);
		write_file(path, p_content);
		Error err = ERR_BUG;
		Ref<Translation> t = load(path, &err);
		EXPECT_EQ(err, t.is_valid() ? OK : ERR_FILE_CORRUPT);
		return t;
	}
};

/* Catalogs against gettext's own tools */

const char *const GERMAN_PO = R"(# German catalog.
# Comments of every kind are skipped.
msgid ""
msgstr ""
"Project-Id-Version: test 1.0\n"
"Language: de\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

#: main.cpp:10
#. A note for translators.
msgid "Open"
msgstr "Öffnen"

msgctxt "menu"
msgid "Open"
msgstr "Öffnen…"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%d Dateien"

msgctxt "disk"
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Akte"
msgstr[1] "%d Akten"

#, fuzzy
msgid "Fuzzy one"
msgstr "Unscharf"

#, c-format
msgid ""
"Hello "
"world"
msgstr ""
"Hallo "
"Welt"

msgid "Tab\there \"quoted\"\nline \\ back"
msgstr "Tab\tda „zitiert“\nZeile \\ zurück"

#| msgid "Old source"
msgid "Emoji 😀"
msgstr "Smiley 😀 ✓"

#~ msgid "Obsolete"
#~ msgstr "Veraltet"
)";

const char *const RUSSIAN_PO = R"(msgid ""
msgstr ""
"Language: ru-RU\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

msgid "window"
msgid_plural "windows"
msgstr[0] "окно"
msgstr[1] "окна"
msgstr[2] "окон"

msgctxt "building"
msgid "window"
msgid_plural "windows"
msgstr[0] "окошко"
msgstr[1] "окошка"
msgstr[2] "окошек"

msgctxt "building"
msgid "Door"
msgstr "Дверь"
)";

const char *const ARABIC_PO = R"(msgid ""
msgstr ""
"Language: ar\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;\n"

msgid "day"
msgid_plural "days"
msgstr[0] "لا أيام"
msgstr[1] "يوم"
msgstr[2] "يومان"
msgstr[3] "أيام"
msgstr[4] "يومًا"
msgstr[5] "يوم"
)";

const char *const JAPANESE_PO = R"(msgid ""
msgstr ""
"X-Language: ja_JP\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=1; plural=0;\n"

msgid "apple"
msgid_plural "apples"
msgstr[0] "りんご"

msgid "Quit"
msgstr "終了"
)";

TEST_F(TranslationLoaderPOTest, CatalogsAgreeWithGettextTools) {
	if (!peer_available({ peer_python(), "-c", "import gettext" })) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	if (!peer_available({ "msgfmt", "--version" })) {
		GTEST_SKIP() << "msgfmt is not available";
	}
	struct Case {
		const char *name;
		const char *po;
		const char *locale;
		int plural_forms;
		size_t messages;
	} cases[] = {
		{ "de", GERMAN_PO, "de", 2, 7 },
		{ "ru", RUSSIAN_PO, "ru_RU", 3, 3 },
		{ "ar", ARABIC_PO, "ar", 6, 1 },
		{ "ja", JAPANESE_PO, "ja_JP", 1, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string po = dir.file(std::string(c.name) + ".po");
		const std::string mo = dir.file(std::string(c.name) + ".mo");
		const std::string back = dir.file(std::string(c.name) + "-back.po");
		write_file(po, c.po);
		ASSERT_EQ(run_peer({ "msgfmt", "-o", mo, po }).status, 0);
		ASSERT_EQ(run_peer({ "msgunfmt", "-o", back, mo }).status, 0);

		ErrorCapture capture;
		const Ref<Translation> from_po = load(po);
		const Ref<Translation> from_mo = load(mo);
		const Ref<Translation> from_back = load(back);
		ASSERT_TRUE(from_po.is_valid());
		ASSERT_TRUE(from_mo.is_valid());
		ASSERT_TRUE(from_back.is_valid());
		EXPECT_TRUE(capture.errors.empty());

		const PythonCatalog peer = python_catalog(mo);
		ASSERT_TRUE(peer.ok);
		const Catalog catalog = catalog_of(from_po);
		EXPECT_EQ(catalog.size(), c.messages);
		EXPECT_EQ(catalog, peer.catalog);
		EXPECT_EQ(catalog_of(from_mo), peer.catalog);
		EXPECT_EQ(catalog_of(from_back), peer.catalog);

		for (const Ref<Translation> &t : { from_po, from_mo, from_back }) {
			EXPECT_EQ(to_std(t->get_locale()), c.locale);
			EXPECT_EQ(t->get_plural_forms(), c.plural_forms);
			ASSERT_EQ(peer.plural_indices.size(), (size_t)PLURAL_COUNTS);
			for (int n = 0; n < PLURAL_COUNTS; n++) {
				EXPECT_EQ(t->resolve_plural_rules()->get_form_index(n), peer.plural_indices[n]) << "n = " << n;
			}
		}
	}
}

TEST_F(TranslationLoaderPOTest, GermanCatalogContent) {
	const Ref<Translation> t = load_text("de.po", GERMAN_PO);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_message("Open"), u8("Öffnen"));
	EXPECT_EQ(t->get_message("Open", "menu"), u8("Öffnen…"));
	EXPECT_EQ(t->get_plural_message("%d file", "%d files", 1), StringName("%d Datei"));
	EXPECT_EQ(t->get_plural_message("%d file", "%d files", 3, "disk"), StringName("%d Akten"));
	EXPECT_EQ(t->get_message("Fuzzy one"), StringName());
	EXPECT_EQ(t->get_message("Hello world"), StringName("Hallo Welt"));
	EXPECT_EQ(t->get_message(String::utf8("Tab\there \"quoted\"\nline \\ back")), StringName(String::utf8("Tab\tda „zitiert“\nZeile \\ zurück")));
	EXPECT_EQ(t->get_message(String::utf8("Emoji 😀")), StringName(String::utf8("Smiley 😀 ✓")));
	EXPECT_EQ(t->get_message("Obsolete"), StringName());
	EXPECT_EQ(to_std(t->get_plural_rules_override()), "Plural-Forms: nplurals=2; plural=(n != 1);");
}

// A catalog that the system ships, compared message by message with python.
TEST_F(TranslationLoaderPOTest, SystemCatalogAgreesWithPython) {
	if (!peer_available({ peer_python(), "-c", "import gettext" })) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	const char *const candidates[] = {
		"/usr/share/locale/ru/LC_MESSAGES/gettext-tools.mo",
		"/usr/share/locale/pl/LC_MESSAGES/gettext-tools.mo",
		"/usr/share/locale/de/LC_MESSAGES/gettext-tools.mo",
		"/usr/share/locale/ru/LC_MESSAGES/gettext-runtime.mo",
		"/usr/share/locale/de/LC_MESSAGES/gettext-runtime.mo",
	};
	const bool can_unformat = peer_available({ "msgunfmt", "--version" });
	int compared = 0;
	for (const char *mo : candidates) {
		if (read_file_bytes(mo).empty()) {
			continue;
		}
		SCOPED_TRACE(mo);
		const PythonCatalog peer = python_catalog(mo);
		ASSERT_TRUE(peer.ok);
		if (peer.charset != "UTF-8") {
			continue; // the loader reads every catalog as UTF-8
		}
		ErrorCapture capture;
		const Ref<Translation> t = load(mo);
		ASSERT_TRUE(t.is_valid());
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_GT(peer.catalog.size(), 20u);
		EXPECT_EQ(catalog_of(t), peer.catalog);
		for (int n = 0; n < PLURAL_COUNTS; n++) {
			EXPECT_EQ(t->resolve_plural_rules()->get_form_index(n), peer.plural_indices[n]) << "n = " << n;
		}

		// The same catalog as msgunfmt writes it, through the PO reader.
		if (can_unformat) {
			const std::string back = dir.file("system-back.po");
			ASSERT_EQ(run_peer({ "msgunfmt", "-o", back, mo }).status, 0);
			const Ref<Translation> from_back = load(back);
			ASSERT_TRUE(from_back.is_valid());
			EXPECT_EQ(catalog_of(from_back), peer.catalog);
			EXPECT_EQ(to_std(from_back->get_locale()), to_std(t->get_locale()));
		}
		EXPECT_TRUE(capture.errors.empty());
		compared++;
	}
	if (compared == 0) {
		GTEST_SKIP() << "no UTF-8 system catalog of gettext found";
	}
}

/* The PO text form */

TEST_F(TranslationLoaderPOTest, PoReaderRules) {
	const std::string header = "msgid \"\"\nmsgstr \"Language: fr\\nPlural-Forms: nplurals=2; plural=(n > 1);\\n\"\n\n";
	{
		// Text after the closing quote is ignored; a context covers one entry;
		// an escaped backslash does not escape the closing quote.
		const Ref<Translation> t = load_text("a.po", header + "msgctxt \"c\"\nmsgid \"one\" trailing words\nmsgstr \"un\"\n\nmsgid \"one\"\nmsgstr \"une\"\n\nmsgid \"slash\"\nmsgstr \"a\\\\\"\n\nmsgid \"crlf\"\r\nmsgstr \"ok\"\r\n");
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_message("one", "c"), StringName("un"));
		EXPECT_EQ(t->get_message("one"), StringName("une"));
		EXPECT_EQ(t->get_message("slash"), StringName("a\\"));
		EXPECT_EQ(t->get_message("crlf"), StringName("ok"));
		EXPECT_EQ(to_std(t->get_locale()), "fr");
	}
	{
		// The last line needs no line feed; an untranslated entry is kept empty.
		const Ref<Translation> t = load_text("b.po", header + "msgid \"empty\"\nmsgstr \"\"\n\nmsgid \"last\"\nmsgstr \"dernier\"");
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_message("last"), StringName("dernier"));
		EXPECT_EQ(t->get_message_count(), 2);
	}
	{
		// The first header with text is the configuration; a later "Language"
		// line overrides an earlier "X-Language" one; a fuzzy header counts.
		const Ref<Translation> t = load_text("c.po", "#, fuzzy\nmsgid \"\"\nmsgstr \"X-Language: it\\nLanguage: es-MX\\n\"\n\nmsgid \"\"\nmsgstr \"Language: pt\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n");
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(to_std(t->get_locale()), "es_MX");
		EXPECT_EQ(t->get_message("a"), StringName("b"));
	}
	{
		// A file that is only a header loads with no messages.
		const Ref<Translation> t = load_text("d.po", "msgid \"\"\nmsgstr \"Language: nl\\n\"\n");
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_message_count(), 0);
		EXPECT_EQ(to_std(t->get_locale()), "nl");
	}
	{
		// A header without "Plural-Forms" leaves the locale's rule in force.
		const Ref<Translation> t = load_text("e.po", "msgid \"\"\nmsgstr \"Language: pl\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n");
		ASSERT_TRUE(t.is_valid());
		EXPECT_TRUE(t->get_plural_rules_override().is_empty());
		EXPECT_EQ(t->get_plural_forms(), 3);
	}
}

TEST_F(TranslationLoaderPOTest, PoReaderFailures) {
	const std::string header3 = "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\\n\"\n\n"; // lines 1-3
	const std::string plural2 = header3 + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n"; // lines 4-7
	struct Case {
		const char *name;
		std::string content;
		std::string report;
	} cases[] = {
		{ "first msgctxt", "msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n",
				"Condition \"status != STATUS_READING_STRING && status != STATUS_READING_PLURAL\" is true. Returning: Ref<Resource>() | Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: PATH:1." },
		{ "comments only", "# nothing\n\n#, fuzzy\n",
				"Condition \"config.is_empty()\" is true. Returning: Ref<Resource>() | No config found in file: 'PATH'." },
		{ "empty header", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
				"Condition \"config.is_empty()\" is true. Returning: Ref<Resource>() | No config found in file: 'PATH'." },
		{ "plural without rule", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n",
				"Method/function failed. Returning: Ref<Resource>() | PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: PATH:5." },
		{ "too few forms at msgid", plural2 + "\nmsgid \"b\"\nmsgstr \"c\"\n",
				"Condition \"plural_index != plural_forms - 1\" is true. Returning: Ref<Resource>() | Number of 'msgstr[]' doesn't match with number of plural forms: PATH:9." },
		{ "too few forms at msgctxt", plural2 + "msgctxt \"k\"\nmsgid \"b\"\nmsgstr \"c\"\n",
				"Condition \"plural_index != plural_forms - 1\" is true. Returning: Ref<Resource>() | Number of 'msgstr[]' doesn't match with number of plural forms: PATH:8." },
		{ "too few forms at the last line", plural2.substr(0, plural2.size() - 1),
				"Condition \"plural_index != plural_forms - 1\" is true. Returning: Ref<Resource>() | Number of 'msgstr[]' doesn't match with number of plural forms: PATH:8." },
		{ "too few forms at the end", plural2,
				"Method/function failed. Returning: Ref<Resource>() | Unexpected EOF while reading PO file at: PATH:8." },
		{ "too many forms", plural2 + "msgstr[2] \"z\"\nmsgstr[3] \"w\"\n",
				"Condition \"plural_index >= plural_forms\" is true. Returning: Ref<Resource>() | Unexpected plural form while parsing: PATH:9." },
		{ "two-digit form index", header3 + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[10] \"x\"\n",
				"Condition \"!l.begins_with(\"\\\"\") || status == STATUS_NONE\" is true. Returning: Ref<Resource>() | Invalid line '] \"x\"' while parsing: PATH:6." },
		{ "msgid_plural after msgstr", header3 + "msgid \"a\"\nmsgstr \"b\"\nmsgid_plural \"as\"\n",
				"Method/function failed. Returning: Ref<Resource>() | Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: PATH:6." },
		{ "msgid twice", header3 + "msgid \"a\"\nmsgid \"b\"\n",
				"Condition \"status == STATUS_READING_ID\" is true. Returning: Ref<Resource>() | Unexpected 'msgid', was expecting 'msgstr' while parsing: PATH:5." },
		{ "msgstr[] without plural", header3 + "msgid \"a\"\nmsgstr[0] \"b\"\n",
				"Condition \"status != STATUS_READING_PLURAL\" is true. Returning: Ref<Resource>() | Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: PATH:5." },
		{ "msgstr first", "msgstr \"b\"\n",
				"Condition \"status != STATUS_READING_ID\" is true. Returning: Ref<Resource>() | Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: PATH:1." },
		{ "string before any keyword", "\"loose\"\n",
				"Condition \"!l.begins_with(\"\\\"\") || status == STATUS_NONE\" is true. Returning: Ref<Resource>() | Invalid line '\"loose\"' while parsing: PATH:1." },
		{ "unknown keyword", header3 + "msgfoo \"a\"\n",
				"Condition \"!l.begins_with(\"\\\"\") || status == STATUS_NONE\" is true. Returning: Ref<Resource>() | Invalid line 'msgfoo \"a\"' while parsing: PATH:4." },
		{ "unterminated string", header3 + "msgid \"a\\\"\n",
				"Condition \"end_pos == -1\" is true. Returning: Ref<Resource>() | Expected '\"' at end of message while parsing: PATH:4." },
		{ "end inside an entry", header3 + "msgid \"a\"\n",
				"Method/function failed. Returning: Ref<Resource>() | Unexpected EOF while reading PO file at: PATH:5." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(load_failure("bad.po", c.content), c.report);
	}
}

// A header may claim any number of forms: nothing is allocated for forms
// that no line supplies.
TEST_F(TranslationLoaderPOTest, HugePluralCountInHeaderAllocatesNothing) {
	const std::string po = "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2000000000; plural=n;\\n\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n\nmsgid \"b\"\nmsgstr \"c\"\n";
	EXPECT_EQ(load_failure("huge.po", po), "Condition \"plural_index != plural_forms - 1\" is true. Returning: Ref<Resource>() | Number of 'msgstr[]' doesn't match with number of plural forms: PATH:9.");
}

/* The MO binary form */

struct MoEntry {
	std::string id;
	std::string str;
};

// An MO file as msgfmt lays it out, with the version words given.
std::vector<uint8_t> make_mo(const std::vector<MoEntry> &p_entries, uint16_t p_major = 0, uint16_t p_minor = 0) {
	std::vector<uint8_t> out;
	const auto put32 = [&out](uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			out.push_back((uint8_t)(p_value >> (8 * i)));
		}
	};
	const uint32_t n = (uint32_t)p_entries.size();
	const uint32_t ids = 28;
	const uint32_t strs = ids + 8 * n;
	uint32_t data = strs + 8 * n;
	put32(0x950412DE);
	put32((uint32_t)p_major | ((uint32_t)p_minor << 16));
	put32(n);
	put32(ids);
	put32(strs);
	put32(0);
	put32(0);
	std::string blob;
	for (int table = 0; table < 2; table++) {
		for (const MoEntry &e : p_entries) {
			const std::string &s = table == 0 ? e.id : e.str;
			put32((uint32_t)s.size());
			put32(data + (uint32_t)blob.size());
			blob += s;
			blob.push_back('\0');
		}
	}
	out.insert(out.end(), blob.begin(), blob.end());
	return out;
}

void put32_at(std::vector<uint8_t> &r_data, size_t p_offset, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_data[p_offset + i] = (uint8_t)(p_value >> (8 * i));
	}
}

TEST_F(TranslationLoaderPOTest, MoReaderRules) {
	const std::string header = "Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);\n";
	const std::vector<MoEntry> entries = {
		{ "", header },
		{ "Open", "Öffnen" },
		{ "menu\x04Open", "Öffnen…" },
		{ std::string("file\0files", 10), std::string("Datei\0Dateien\0Dateienchen", 25) },
	};
	struct Version {
		uint16_t major;
		uint16_t minor;
	};
	for (const Version v : { Version{ 0, 0 }, Version{ 1, 0 }, Version{ 1, 7 } }) {
		SCOPED_TRACE(v.major * 100 + v.minor);
		const std::string path = dir.file("v.mo");
		write_file(path, make_mo(entries, v.major, v.minor));
		const Ref<Translation> t = load(path);
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(to_std(t->get_locale()), "de");
		EXPECT_EQ(t->get_message("Open"), u8("Öffnen"));
		EXPECT_EQ(t->get_message("Open", "menu"), u8("Öffnen…"));
		// The number of forms is not compared with the rule.
		EXPECT_EQ(catalog_of(t)[std::make_pair(std::string(), std::string("file"))], (std::vector<std::string>{ "Datei", "Dateien", "Dateienchen" }));
	}

	write_file(dir.file("v2.mo"), make_mo(entries, 2, 3));
	EXPECT_EQ(load_failure("v2.mo", read_file(dir.file("v2.mo"))), "Condition \"version_maj > 1\" is true. Returning: Ref<Resource>() | Unsupported MO file PATH, version 2.3.");

	// Of two headers the later one is the configuration.
	{
		const std::string path = dir.file("two.mo");
		write_file(path, make_mo({ { "", "Language: fr\n" }, { "", "Language: it\n" }, { "a", "b" } }));
		const Ref<Translation> t = load(path);
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(to_std(t->get_locale()), "it");
	}

	// The first four bytes decide the form, not the extension.
	{
		const std::string path = dir.file("really-mo.po");
		write_file(path, make_mo(entries));
		const Ref<Translation> t = load(path);
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_message("Open"), u8("Öffnen"));
		const Ref<Translation> text = load_text("really-po.mo", "msgid \"\"\nmsgstr \"Language: sv\\n\"\n");
		ASSERT_TRUE(text.is_valid());
		EXPECT_EQ(to_std(text->get_locale()), "sv");
	}

	// A big-endian MO file is not recognised and fails as text.
	{
		std::vector<uint8_t> big = make_mo(entries);
		std::reverse(big.begin(), big.begin() + 4);
		write_file(dir.file("big.mo"), big);
		ErrorCapture capture;
		EXPECT_TRUE(load(dir.file("big.mo")).is_null());
		EXPECT_FALSE(capture.errors.empty());
	}
}

// Descriptors that point outside the file are refused before anything is
// allocated or read; lengths near 2^32 cannot wrap.
TEST_F(TranslationLoaderPOTest, MoTablesOutsideTheFileAreRefused) {
	const std::vector<MoEntry> entries = { { "", "Language: de\n" }, { "Open", "Öffnen" } };
	const std::vector<uint8_t> good = make_mo(entries);
	const uint32_t size = (uint32_t)good.size();
	const size_t id_table = 28;
	const size_t str_table = 28 + 16;

	struct Case {
		const char *name;
		size_t offset;
		uint32_t value;
		const char *message;
	} cases[] = {
		{ "source table past the end", 12, size - 4, "Corrupt MO file PATH: the descriptor of string 0 lies outside the file." },
		{ "translated table near 2^32", 16, 0xFFFFFFF8u, "Corrupt MO file PATH: the descriptor of string 0 lies outside the file." },
		{ "string count beyond the table", 8, 0xFFFFFFFFu, "Corrupt MO file PATH: " },
		{ "length 2^32 - 1", id_table + 8, 0xFFFFFFFFu, "Corrupt MO file PATH: string 1 lies outside the file." },
		{ "offset near 2^32", str_table + 8 + 4, 0xFFFFFFFCu, "Corrupt MO file PATH: string 1 lies outside the file." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> bad = good;
		put32_at(bad, c.offset, c.value);
		const std::string path = dir.file("corrupt.mo");
		write_file(path, bad);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load(path, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		ASSERT_FALSE(capture.errors.empty());
		std::string message = capture.errors.back().message;
		const size_t at = message.find(path);
		if (at != std::string::npos) {
			message.replace(at, path.size(), "PATH");
		}
		EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
	}

	// The last string, "Öffnen" and its zero byte, ends at the end of the
	// file: counting the zero byte in its length is still inside; one more is not.
	std::vector<uint8_t> edge = good;
	put32_at(edge, str_table + 8, 8);
	write_file(dir.file("edge.mo"), edge);
	const Ref<Translation> t = load(dir.file("edge.mo"));
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_message_count(), 1);
	put32_at(edge, str_table + 8, 9);
	EXPECT_EQ(load_failure("edge.mo", std::string(edge.begin(), edge.end())), "Condition \"offset + length > p_file_length\" is true. Returning: false | Corrupt MO file PATH: string 1 lies outside the file.");

	// A file cut inside its header is refused too.
	const std::string cut = dir.file("cut.mo");
	write_file(cut, std::vector<uint8_t>(good.begin(), good.begin() + 10));
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load(cut, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_FALSE(capture.errors.empty());
}

/* The loader interface */

TEST_F(TranslationLoaderPOTest, LoaderInterface) {
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	std::vector<std::string> names;
	for (const String &e : extensions) {
		names.push_back(to_std(e));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "po", "mo" }));
	EXPECT_TRUE(loader->handles_type("Translation"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("OptimizedTranslation"));
	EXPECT_EQ(to_std(loader->get_resource_type("res://l10n/de.PO")), "Translation");
	EXPECT_EQ(to_std(loader->get_resource_type("res://l10n/de.mo")), "Translation");
	EXPECT_EQ(to_std(loader->get_resource_type("res://l10n/de.pot")), "");
	EXPECT_TRUE(loader->recognize_path("res://l10n/de.mo"));

	// No class record of its own; casts still see it.
	EXPECT_EQ(to_std(loader->get_class()), "ResourceFormatLoader");
	ResourceFormatLoader *base = loader.ptr();
	EXPECT_EQ(Object::cast_to<TranslationLoaderPO>(base), loader.ptr());

	ErrorCapture capture;
	Error err = OK;
	const std::string missing = dir.file("missing.po");
	EXPECT_TRUE(load(missing, &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().error, "Condition \"f.is_null()\" is true. Returning: Ref<Resource>()");
	EXPECT_EQ(capture.errors.back().message, "Cannot open file '" + missing + "'.");
	EXPECT_EQ(capture.errors.back().function, "load");
}

} // namespace
