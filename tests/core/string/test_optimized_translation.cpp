// The compact catalog: the text hash, lookups through the hash and bucket
// tables with plain and compressed texts, damaged tables from files, the
// warnings of what it cannot answer, its stored properties and its use in a
// translation domain.

#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "core/string/translation_domain.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Entry {
	std::string source;
	std::string stored; // the bytes in the strings blob
	uint32_t text_size;
};

// A text stored as it is, with its terminating NUL.
Entry plain(const char *p_source, const char *p_text) {
	std::string stored = p_text;
	stored.push_back('\0');
	return { p_source, stored, (uint32_t)stored.size() };
}

struct Tables {
	PackedInt32Array hash_table;
	PackedInt32Array bucket_table;
	PackedByteArray strings;
};

// Lays the entries out as a catalog of p_slots slots, each bucket with the
// first seed that keeps its second hashes apart.
Tables build(const std::vector<Entry> &p_entries, int p_slots) {
	std::map<int, std::vector<Entry>> slots;
	for (const Entry &e : p_entries) {
		slots[OptimizedTranslation::text_hash(0, e.source.c_str()) % p_slots].push_back(e);
	}
	Tables t;
	t.hash_table.resize(p_slots);
	t.hash_table.fill(-1);
	for (const auto &[slot, entries] : slots) {
		uint32_t seed = 0;
		for (bool distinct = false; !distinct; seed += distinct ? 0 : 1) {
			std::map<uint32_t, int> seen;
			distinct = true;
			for (const Entry &e : entries) {
				distinct = distinct && seen.emplace(OptimizedTranslation::text_hash(seed, e.source.c_str()), 0).second;
			}
		}
		t.hash_table.set(slot, t.bucket_table.size());
		t.bucket_table.push_back((int)entries.size());
		t.bucket_table.push_back((int)seed);
		for (const Entry &e : entries) {
			t.bucket_table.push_back((int)OptimizedTranslation::text_hash(seed, e.source.c_str()));
			t.bucket_table.push_back(t.strings.size());
			t.bucket_table.push_back((int)e.stored.size());
			t.bucket_table.push_back((int)e.text_size);
			for (char c : e.stored) {
				t.strings.push_back((uint8_t)c);
			}
		}
	}
	return t;
}

Ref<OptimizedTranslation> make(const Tables &p_tables) {
	Ref<OptimizedTranslation> t;
	t.instantiate();
	t->set("hash_table", p_tables.hash_table);
	t->set("bucket_table", p_tables.bucket_table);
	t->set("strings", p_tables.strings);
	return t;
}

std::string lookup(const Ref<OptimizedTranslation> &p_t, const char *p_source) {
	return to_std(p_t->get_message(StringName(String::utf8(p_source))));
}

const std::vector<Entry> &catalog() {
	static const std::vector<Entry> entries = {
		plain("Open", "Öffnen"),
		plain("Close", "Schließen"),
		plain("", "leer"),
		plain("日本", "Japan"),
		// "the and of" and a NUL from the codebook and a literal byte.
		{ "Compressed", std::string("\x01\x00\x07\x00\x05\xfe\x00", 7), 11 },
		// A literal run: code 255, length 4 - 1, four bytes.
		{ "Run", std::string("\xff\x03" "Lauf", 6), 4 },
		plain("Save", "Speichern"),
		plain("Quit", "Beenden"),
	};
	return entries;
}

TEST(OptimizedTranslation, TextHash) {
	EXPECT_EQ(OptimizedTranslation::text_hash(0, "abc"), 0x4B3C77EDu);
	EXPECT_EQ(OptimizedTranslation::text_hash(0, ""), 0x1000193u);
	EXPECT_EQ(OptimizedTranslation::text_hash(7, ""), 7u);
	EXPECT_EQ(OptimizedTranslation::text_hash(0x1000193, "abc"), OptimizedTranslation::text_hash(0, "abc"));
	// FNV-1 from the prime: bytes are unsigned.
	uint32_t h = 0x1000193;
	for (uint8_t c : std::string("\xc3\xa9t\xc3\xa9")) {
		h = (h * 0x1000193) ^ c;
	}
	EXPECT_EQ(OptimizedTranslation::text_hash(0, "\xc3\xa9t\xc3\xa9"), h);
}

TEST(OptimizedTranslation, EmptyTablesAnswerEmpty) {
	ErrorCapture capture;
	Ref<OptimizedTranslation> t;
	t.instantiate();
	EXPECT_EQ(t->get_message("Open"), StringName());
	EXPECT_EQ(t->get_plural_message("Open", "Opens", 2), StringName());
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST(OptimizedTranslation, Lookups) {
	ErrorCapture capture;
	for (int slots : { 1, 3, 16 }) { // one bucket holding all, collisions, mostly single
		const Ref<OptimizedTranslation> t = make(build(catalog(), slots));
		EXPECT_EQ(lookup(t, "Open"), "Öffnen") << slots;
		EXPECT_EQ(lookup(t, "Close"), "Schließen") << slots;
		EXPECT_EQ(lookup(t, ""), "leer") << slots;
		EXPECT_EQ(lookup(t, "日本"), "Japan") << slots;
		EXPECT_EQ(lookup(t, "Compressed"), "the and of") << slots;
		EXPECT_EQ(lookup(t, "Run"), "Lauf") << slots;
		EXPECT_EQ(lookup(t, "Missing"), "") << slots;
		// Contexts and plural forms do not exist here.
		EXPECT_EQ(to_std(t->get_message("Save", "menu")), "Speichern");
		EXPECT_EQ(to_std(t->get_plural_message("Quit", "Quits", -1, "ctx")), "Beenden");

		std::vector<std::string> texts;
		for (const String &s : t->get_translated_message_list()) {
			texts.push_back(to_std(s));
		}
		EXPECT_EQ(texts.size(), catalog().size()) << slots;
	}
	EXPECT_TRUE(capture.errors.empty());

	// Slot order, then bucket order.
	const Tables tables = build({ plain("a", "A"), plain("b", "B") }, 1);
	std::vector<std::string> texts;
	for (const String &s : make(tables)->get_translated_message_list()) {
		texts.push_back(to_std(s));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "A", "B" }));
}

TEST(OptimizedTranslation, RepeatedLookupsMatchTheCatalog) {
	// A random catalog with ASCII and other sources, looked up many times in
	// random order (so texts are handed out again), by several threads, then
	// with its strings replaced: every answer is the catalog's.
	std::mt19937 gen(7);
	std::uniform_int_distribution<int> letter(0, 25);
	auto word = [&](int p_length, bool p_accented) {
		std::string w;
		for (int i = 0; i < p_length; i++) {
			w.push_back(char('a' + letter(gen)));
			if (p_accented && i == 1) {
				w += "\xc3\xa9"; // é
			}
		}
		return w;
	};
	std::map<std::string, std::string> reference;
	std::vector<Entry> entries;
	while (entries.size() < 300) {
		const std::string source = word(3 + entries.size() % 17, entries.size() % 5 == 0);
		if (reference.emplace(source, "T:" + source).second) {
			entries.push_back(plain(source.c_str(), ("T:" + source).c_str()));
		}
	}
	std::vector<std::string> asked;
	for (const auto &[source, text] : reference) {
		asked.push_back(source);
		asked.push_back(source + "x"); // Absent.
	}

	const Tables tables = build(entries, 97);
	const Ref<OptimizedTranslation> t = make(tables);
	ErrorCapture capture;
	auto check = [&](uint32_t p_seed, const std::string &p_prefix, std::atomic<int> &r_wrong) {
		std::mt19937 order(p_seed);
		for (int i = 0; i < 3000; i++) {
			const std::string &source = asked[order() % asked.size()];
			const auto found = reference.find(source);
			const std::string want = found == reference.end() ? "" : p_prefix + found->first;
			if (lookup(t, source.c_str()) != want) {
				r_wrong++;
			}
		}
	};
	std::atomic<int> wrong{ 0 };
	check(1, "T:", wrong);
	EXPECT_EQ(wrong.load(), 0);
	std::vector<std::thread> threads;
	for (uint32_t seed = 2; seed < 6; seed++) {
		threads.emplace_back([&, seed]() { check(seed, "T:", wrong); });
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);

	// Same layout, other texts: "T:" becomes "U:".
	PackedByteArray replaced = tables.strings;
	for (int64_t i = 0; i + 1 < replaced.size(); i++) {
		if (replaced[i] == 'T' && replaced[i + 1] == ':' && (i == 0 || replaced[i - 1] == 0)) {
			replaced.set(i, 'U');
		}
	}
	t->set("strings", replaced);
	check(9, "U:", wrong);
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST(OptimizedTranslation, EmptySlotsDoNotReadBuckets) {
	ErrorCapture capture;
	Tables tables;
	tables.hash_table = PackedInt32Array({ -1, -1, -1 });
	const Ref<OptimizedTranslation> t = make(tables);
	EXPECT_EQ(lookup(t, "Open"), "");
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST(OptimizedTranslation, DamagedTablesAnswerEmpty) {
	const Tables good = build({ plain("Open", "Öffnen"), { "Run", std::string("\xff\x03" "Lauf", 6), 4 } }, 1);
	ASSERT_EQ(good.bucket_table.size(), 10);

	struct Case {
		const char *what;
		int index; // in bucket_table, or -1 for the slot
		int value;
		int truncate_buckets; // keep only this many entries when >= 0
		int truncate_strings;
	} cases[] = {
		{ "bucket past the table", -1, 10, -1, -1 },
		{ "bucket before the table", -1, -7, -1, -1 },
		{ "header cut off", -1, 9, -1, -1 },
		{ "count past the table", 0, 3, -1, -1 },
		{ "count overflowing", 0, 0x7fffffff, -1, -1 },
		{ "elements cut off", -1, 0, 7, -1 },
		{ "offset past the strings", 3, 1000, -1, -1 },
		{ "offset wrapping", 3, -1, -1, -1 },
		{ "size past the strings", 4, 0x7ffffff0, -1, -1 },
		{ "strings cut off", -1, 0, -1, 5 },
		{ "compressed text too large", 9, 0x7fffffff, -1, -1 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Tables t = good;
		if (c.index == -1 && c.truncate_buckets < 0 && c.truncate_strings < 0) {
			t.hash_table.set(0, c.value);
		} else if (c.index >= 0) {
			t.bucket_table.set(c.index, c.value);
		}
		if (c.truncate_buckets >= 0) {
			t.bucket_table.resize(c.truncate_buckets);
		}
		if (c.truncate_strings >= 0) {
			t.strings.resize(c.truncate_strings);
		}
		const Ref<OptimizedTranslation> ot = make(t);
		const std::string open = lookup(ot, "Open");
		const std::string run = lookup(ot, "Run");
		EXPECT_TRUE(open.empty() || open == "Öffnen") << c.what;
		EXPECT_TRUE(run.empty() || run == "Lauf") << c.what;
		EXPECT_TRUE(open.empty() || run.empty()) << c.what;
		ot->get_translated_message_list();
		EXPECT_FALSE(capture.errors.empty()) << c.what;
	}
}

TEST(OptimizedTranslation, WarnsOnceForWhatItCannotList) {
	ErrorCapture capture;
	Ref<OptimizedTranslation> t;
	t.instantiate();
	const std::string warning = "OptimizedTranslation does not store the message texts to be translated.";

	EXPECT_EQ(t->get_message_count(), 0);
	EXPECT_EQ(t->get_message_count(), 0);
	ASSERT_EQ(capture.shown(), (std::vector<std::string>{ warning }));
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);

	List<StringName> list;
	list.push_back("kept");
	t->get_message_list(&list);
	t->get_message_list(&list);
	EXPECT_EQ(list.size(), 1);
	EXPECT_TRUE(t->_get_message_list().is_empty());
	EXPECT_TRUE(t->_get_message_list().is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ warning, warning, warning }));
}

TEST(OptimizedTranslation, StoredPropertiesAndScriptInterface) {
	ErrorCapture capture;
	ClassDB::register_class<Translation>();
	ClassDB::register_class<OptimizedTranslation>();
	const Tables tables = build(catalog(), 4);
	const Ref<OptimizedTranslation> t = make(tables);
	EXPECT_EQ(PackedInt32Array(t->get("hash_table")), tables.hash_table);
	EXPECT_EQ(PackedInt32Array(t->get("bucket_table")), tables.bucket_table);
	EXPECT_EQ(PackedByteArray(t->get("strings")), tables.strings);

	bool valid = true;
	t->get("load_from", &valid);
	EXPECT_FALSE(valid);

	// "load_from" and generate leave the tables as they are.
	Ref<Translation> source;
	source.instantiate();
	source->add_message("Other", "Andere");
	t->set("load_from", source.ptr());
	call_bound("OptimizedTranslation", t.ptr(), "generate", { source.ptr() });
	EXPECT_EQ(PackedInt32Array(t->get("hash_table")), tables.hash_table);
	EXPECT_EQ(lookup(t, "Open"), "Öffnen");
	EXPECT_EQ(lookup(t, "Other"), "");

	List<PropertyInfo> props;
	t->get_property_list(&props);
	std::vector<std::string> names;
	std::map<std::string, PropertyInfo> by_name;
	for (const PropertyInfo &p : props) {
		names.push_back(to_std(p.name));
		by_name[to_std(p.name)] = p;
	}
	auto at = [&](const char *p_name) {
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == p_name) {
				return (int)i;
			}
		}
		return -1;
	};
	ASSERT_NE(at("hash_table"), -1);
	EXPECT_LT(at("plural_rules_override"), at("hash_table"));
	EXPECT_EQ(at("hash_table") + 1, at("bucket_table"));
	EXPECT_EQ(at("bucket_table") + 1, at("strings"));
	EXPECT_EQ(at("strings") + 1, at("load_from"));
	EXPECT_EQ(by_name["hash_table"].type, Variant::PACKED_INT32_ARRAY);
	EXPECT_EQ(by_name["hash_table"].usage, (uint32_t)PROPERTY_USAGE_STORAGE);
	EXPECT_EQ(by_name["strings"].type, Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(by_name["load_from"].type, Variant::OBJECT);
	EXPECT_EQ(by_name["load_from"].hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(to_std(by_name["load_from"].hint_string), "Translation");
	EXPECT_EQ(by_name["load_from"].usage, (uint32_t)PROPERTY_USAGE_EDITOR);

	// Saved under its own class name, so that its tables come back.
	EXPECT_EQ(to_std(t->get_saved_class_name()), "OptimizedTranslation");
	EXPECT_EQ(to_std(source->get_saved_class_name()), "Translation");
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
