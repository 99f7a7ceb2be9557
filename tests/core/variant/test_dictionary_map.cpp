#include "core/variant/dictionary_map.h"

#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The straightforward ordered map the dictionary must agree with: a list of
// entries in insertion order, searched from the front with the key rule.
struct DictRefModel {
	std::vector<std::pair<Variant, Variant>> entries;

	int find(const Variant &p_key) const {
		for (size_t i = 0; i < entries.size(); i++) {
			if (StringLikeVariantComparator::compare(entries[i].first, p_key)) {
				return (int)i;
			}
		}
		return -1;
	}
	void set(const Variant &p_key, const Variant &p_value) {
		const int i = find(p_key);
		if (i >= 0) {
			entries[i].second = p_value; // The stored key stays as it was.
		} else {
			entries.emplace_back(p_key, p_value);
		}
	}
	bool erase(const Variant &p_key) {
		const int i = find(p_key);
		if (i < 0) {
			return false;
		}
		entries.erase(entries.begin() + i);
		return true;
	}
};

// A random key from a small pool, so that keys repeat, collide and come back
// after erasure: integers, floats equal to some of them, Strings, and
// StringNames with the same texts as some Strings.
Variant dict_ref_random_key(std::mt19937_64 &p_rng) {
	const uint64_t r = p_rng();
	const int64_t n = (int64_t)((r >> 8) % 300) - 50;
	switch (r % 6) {
		case 0:
		case 1:
			return n;
		case 2:
			return (double)(n % 40);
		case 3:
			return String("k") + String::num_int64(n);
		case 4:
			return StringName(String("k") + String::num_int64(n % 60));
		default:
			// Large integers, whose hashes spread over the whole table.
			return (int64_t)(r ^ (r << 17));
	}
}

void dict_ref_expect_same(const Dictionary &p_dictionary, const DictRefModel &p_model) {
	ASSERT_EQ(p_dictionary.size(), (int)p_model.entries.size());
	size_t i = 0;
	for (const KeyValue<Variant, Variant> &E : p_dictionary) {
		ASSERT_LT(i, p_model.entries.size());
		// Same type and value: the stored key keeps the type it was inserted with.
		ASSERT_EQ(E.key.get_type(), p_model.entries[i].first.get_type());
		ASSERT_TRUE(E.key.hash_compare(p_model.entries[i].first, 0, true)) << to_std(E.key.stringify());
		ASSERT_TRUE(E.value.hash_compare(p_model.entries[i].second, 0, true));
		i++;
	}
	ASSERT_EQ(i, p_model.entries.size());
	// next() walks the same order.
	const Variant *key = p_dictionary.next();
	for (const std::pair<Variant, Variant> &entry : p_model.entries) {
		ASSERT_NE(key, nullptr);
		ASSERT_TRUE(key->hash_compare(entry.first, 0, true));
		key = p_dictionary.next(key);
	}
	ASSERT_EQ(key, nullptr);
}

TEST(DictionaryMapTest, RandomOperationsMatchAnOrderedList) {
	for (uint64_t seed = 1; seed <= 6; seed++) {
		std::mt19937_64 rng(seed);
		Dictionary d;
		DictRefModel model;
		for (int step = 0; step < 4000; step++) {
			const Variant key = dict_ref_random_key(rng);
			const uint64_t op = rng() % 10;
			if (op < 5) {
				const Variant value = (int64_t)step;
				ASSERT_TRUE(d.set(key, value));
				model.set(key, value);
			} else if (op < 8) {
				ASSERT_EQ(d.erase(key), model.erase(key)) << to_std(key.stringify());
			} else {
				const int i = model.find(key);
				const Variant *found = d.getptr(key);
				ASSERT_EQ(found != nullptr, i >= 0) << to_std(key.stringify());
				ASSERT_EQ(d.has(key), i >= 0);
				if (found != nullptr) {
					ASSERT_TRUE(found->hash_compare(model.entries[i].second, 0, true));
				}
			}
			if (step % 97 == 0) {
				dict_ref_expect_same(d, model);
			}
			if (step == 2500 && seed % 2 == 0) {
				// Empty it completely once: the storage starts over.
				for (const std::pair<Variant, Variant> &entry : std::vector<std::pair<Variant, Variant>>(model.entries)) {
					ASSERT_TRUE(d.erase(entry.first));
				}
				model.entries.clear();
				ASSERT_TRUE(d.is_empty());
			}
			if (step == 3000 && seed % 3 == 0) {
				d.clear();
				model.entries.clear();
			}
		}
		dict_ref_expect_same(d, model);
		// Copies keep the order and the contents.
		dict_ref_expect_same(d.duplicate(), model);
		Dictionary assigned;
		assigned.assign(d);
		dict_ref_expect_same(assigned, model);
	}
}

TEST(DictionaryMapTest, ValueAddressesSurviveGrowthErasureAndSort) {
	Dictionary d;
	std::vector<const Variant *> values;
	for (int64_t i = 0; i < 64; i++) {
		d[i * 3] = i;
		values.push_back(d.getptr(i * 3));
	}
	const Variant *first_key = d.next(nullptr);
	// Grow well past the first tables and chunks, erase others, sort.
	for (int64_t i = 0; i < 20000; i++) {
		d[String("s") + String::num_int64(i)] = i;
	}
	for (int64_t i = 0; i < 20000; i += 2) {
		ASSERT_TRUE(d.erase(String("s") + String::num_int64(i)));
	}
	d.sort();
	for (int64_t i = 0; i < 64; i++) {
		ASSERT_EQ(d.getptr(i * 3), values[i]);
		ASSERT_EQ((int64_t)*values[i], i);
	}
	ASSERT_EQ((int64_t)*first_key, 0);
	EXPECT_EQ(d.size(), 64 + 10000);
}

TEST(DictionaryMapTest, InlineHashAgreesWithVariantHash) {
	std::mt19937_64 rng(42);
	std::vector<Variant> keys = { int64_t(0), int64_t(-1), int64_t(INT64_MIN), int64_t(INT64_MAX), String(), String("a"), StringName(), StringName("a"), 1.0, Variant() };
	for (int i = 0; i < 2000; i++) {
		const uint64_t r = rng();
		keys.push_back((int64_t)r);
		String text;
		const int length = (int)(r % 24);
		for (int c = 0; c < length; c++) {
			// Mostly ASCII, some beyond the BMP; never NUL.
			const uint64_t pick = rng();
			text += (char32_t)(pick % 5 == 0 ? 0x1F600 + pick % 64 : 0x20 + pick % 95);
		}
		keys.push_back(text);
		keys.push_back(StringName(text));
	}
	for (const Variant &key : keys) {
		const uint32_t expected = key.hash() == 0 ? 1 : key.hash();
		ASSERT_EQ(DictionaryMap::key_hash(key), expected) << to_std(key.stringify());
		ASSERT_TRUE(DictionaryMap::key_equal(key, key));
	}
	// Strings and names of one text are one key; texts of different lengths or
	// one character apart are not; 1 and 1.0 are not.
	EXPECT_TRUE(DictionaryMap::key_equal(String("abc"), StringName("abc")));
	EXPECT_FALSE(DictionaryMap::key_equal(String("abc"), String("abcd")));
	EXPECT_FALSE(DictionaryMap::key_equal(String("abd"), String("abc")));
	EXPECT_FALSE(DictionaryMap::key_equal(int64_t(1), 1.0));
	EXPECT_TRUE(DictionaryMap::key_equal(String(), String("")));
}

} // namespace
