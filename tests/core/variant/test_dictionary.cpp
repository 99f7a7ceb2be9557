#include "core/variant/dictionary.h"

#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/typed_dictionary.h"
#include "core/variant/variant.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class DictionaryTestNode : public Object {
	OVCLASS(DictionaryTestNode, Object);
};

// Keys in order, as "text:type" so that 1 and 1.0 or a String and a StringName differ.
std::vector<std::string> keys_of(const Dictionary &p_dictionary) {
	std::vector<std::string> r;
	for (const KeyValue<Variant, Variant> &E : p_dictionary) {
		r.push_back(to_std(E.key.stringify()) + ":" + to_std(Variant::get_type_name(E.key.get_type())));
	}
	return r;
}

std::string text(const Variant &p_value) {
	return to_std(p_value.stringify());
}

Dictionary typed_dictionary(Variant::Type p_key, Variant::Type p_value) {
	Dictionary d;
	d.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
	return d;
}

Dictionary nested(int p_levels) {
	Dictionary inner;
	inner["leaf"] = 1;
	for (int i = 1; i < p_levels; i++) {
		Dictionary outer;
		outer["next"] = inner;
		inner = outer;
	}
	return inner;
}

class DictionaryTest : public ::testing::Test {};

} // namespace

/* storage, keys and order */

TEST_F(DictionaryTest, InsertionOrderAndSharing) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	d["c"] = 3;
	EXPECT_TRUE(d.erase("b"));
	EXPECT_FALSE(d.erase("b"));
	d["b"] = 4;
	d["a"] = 5;
	EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "a:String", "c:String", "b:String" }));
	EXPECT_EQ(text(d.get_value_at_index(0)), "5");
	EXPECT_EQ(text(d.get_value_at_index(2)), "4");
	EXPECT_EQ(d.get_value_at_index(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_value_at_index(3).get_type(), Variant::NIL);

	Dictionary copy = d;
	copy["d"] = 6;
	EXPECT_EQ(d.size(), 4);
	EXPECT_EQ(copy.id(), d.id());
	Dictionary separate = d.duplicate();
	separate["e"] = 7;
	EXPECT_EQ(d.size(), 4);

	const LocalVector<Variant> keys = d.get_key_list();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(text(keys[3]), "d");
	d.clear();
	EXPECT_TRUE(copy.is_empty());
}

TEST_F(DictionaryTest, StringLikeKeysAreOneKey) {
	Dictionary d;
	d[StringName("name")] = 1;
	EXPECT_EQ(text(d["name"]), "1");
	EXPECT_TRUE(d.has(String("name")));
	d.set(String("name"), 2);
	EXPECT_EQ(d.size(), 1);
	// The stored key keeps the type it was first inserted with.
	EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "name:StringName" }));
	EXPECT_EQ(text(d.get(StringName("name"), 0)), "2");

	// No other types are alike: 1 and 1.0 are two keys.
	Dictionary numbers;
	numbers[1] = "int";
	numbers[1.0] = "float";
	EXPECT_EQ(numbers.size(), 2);

	// A typed side converts first: an integer key becomes the float.
	Dictionary floats = typed_dictionary(Variant::FLOAT, Variant::NIL);
	floats.set(1, "x");
	EXPECT_EQ(keys_of(floats), (std::vector<std::string>{ "1.0:float" }));
	EXPECT_TRUE(floats.has(1));
}

TEST_F(DictionaryTest, MutableAccessInsertsTheValueTypeDefault) {
	Dictionary ints = typed_dictionary(Variant::NIL, Variant::INT);
	ints["x"] = 5;
	const Variant &fresh = ints["y"];
	EXPECT_EQ(fresh.get_type(), Variant::INT);
	EXPECT_EQ(keys_of(ints), (std::vector<std::string>{ "x:String", "y:String" }));

	Dictionary arrays = typed_dictionary(Variant::NIL, Variant::ARRAY);
	EXPECT_EQ(arrays["a"].get_type(), Variant::ARRAY);

	Dictionary untyped;
	EXPECT_EQ(untyped["a"].get_type(), Variant::NIL);
	EXPECT_EQ(untyped.size(), 1);

	// A rejected key hands out the default; what is written there is lost.
	Dictionary int_keys = typed_dictionary(Variant::INT, Variant::INT);
	{
		ErrorCapture capture;
		Variant &slot = int_keys["text"];
		EXPECT_EQ(slot.get_type(), Variant::INT);
		slot = 99;
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
		const Variant &again = int_keys["other"];
		EXPECT_EQ(text(again), "0");
	}
	EXPECT_TRUE(int_keys.is_empty());
}

TEST_F(DictionaryTest, ConstAccessAndNext) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	const Dictionary &view = d;
	EXPECT_EQ(text(view["b"]), "2");
	{
		ErrorCapture capture;
		EXPECT_EQ(view["missing"].get_type(), Variant::NIL);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "operator[]");
		EXPECT_EQ(capture.errors[0].file, "core/variant/dictionary.cpp");
		EXPECT_EQ(capture.errors[0].error, "Condition \"!value\" is true. Returning: empty");
		EXPECT_EQ(capture.errors[0].message, "Bug: Dictionary::operator[] used when there was no value for the given key \"missing\". Please report.");
	}
	EXPECT_EQ(view.getptr("missing"), nullptr);
	ASSERT_NE(view.getptr("a"), nullptr);
	EXPECT_EQ(view.get_valid("missing").get_type(), Variant::NIL);
	EXPECT_EQ(text(view.get("missing", 7)), "7");

	const Variant *first = d.next();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(text(*first), "a");
	const Variant *second = d.next(first);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(text(*second), "b");
	EXPECT_EQ(d.next(second), nullptr);
	const Variant absent = "zzz";
	EXPECT_EQ(d.next(&absent), nullptr);
	EXPECT_EQ(Dictionary().next(), nullptr);

	// get_or_add inserts the default once.
	EXPECT_EQ(text(d.get_or_add("c", 3)), "3");
	EXPECT_EQ(text(d.get_or_add("c", 4)), "3");
	EXPECT_EQ(d.size(), 3);
}

TEST_F(DictionaryTest, TypedRefusalsReportTheirCondition) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::STRING);
	d[1] = "one";
	struct Case {
		const char *function;
		std::function<void()> call;
		std::string validator_message;
		std::string condition;
	};
	const std::string key_message = "a variable of type 'Vector2' into a TypedDictionary.Key of type 'int'.";
	const std::vector<Case> cases = {
		{ "set", [&] { EXPECT_FALSE(d.set(Vector2(), "x")); }, "Attempted to set " + key_message, "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false" },
		{ "set", [&] { EXPECT_FALSE(d.set(2, Vector2())); }, "Attempted to set a variable of type 'Vector2' into a TypedDictionary.Value of type 'String'.", "Condition \"!_p->typed_value.validate(value, \"set\")\" is true. Returning: false" },
		{ "has", [&] { EXPECT_FALSE(d.has(Vector2())); }, "Attempted to use 'has' " + key_message, "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false" },
		{ "erase", [&] { EXPECT_FALSE(d.erase(Vector2())); }, "Attempted to erase " + key_message, "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false" },
		{ "get_valid", [&] { EXPECT_EQ(d.get_valid(Vector2()).get_type(), Variant::NIL); }, "Attempted to get_valid " + key_message, "Condition \"!_p->typed_key.validate(key, \"get_valid\")\" is true. Returning: Variant()" },
		{ "get", [&] { EXPECT_EQ(text(d.get(Vector2(), 5)), "5"); }, "Attempted to get " + key_message, "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default" },
		{ "get_or_add", [&] { EXPECT_EQ(d.get_or_add(2, Vector2()).get_type(), Variant::VECTOR2); }, "Attempted to add a variable of type 'Vector2' into a TypedDictionary.Value of type 'String'.", "Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value" },
		{ "find_key", [&] { EXPECT_EQ(d.find_key(Vector2()).get_type(), Variant::NIL); }, "Attempted to find_key a variable of type 'Vector2' into a TypedDictionary.Value of type 'String'.", "Condition \"!_p->typed_value.validate(value, \"find_key\")\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.condition);
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].message, c.validator_message);
		EXPECT_EQ(capture.errors[1].function, c.function);
		EXPECT_EQ(capture.errors[1].error, c.condition);
	}
	EXPECT_EQ(d.size(), 1);

	// Validation converts the probe.
	Dictionary floats = typed_dictionary(Variant::NIL, Variant::FLOAT);
	floats["a"] = 2.0;
	EXPECT_EQ(text(floats.find_key(2)), "a");
}

TEST_F(DictionaryTest, SetTypedRefusals) {
	struct Case {
		const char *name;
		std::function<void(Dictionary &)> prepare;
		uint32_t key_type;
		const char *key_class;
		uint32_t value_type;
		std::string condition;
		std::string message;
	};
	Dictionary holder;
	const std::vector<Case> cases = {
		{ "read-only", [](Dictionary &d) { d.make_read_only(); }, Variant::INT, "", Variant::NIL, "Condition \"_p->read_only\" is true.", "Dictionary is in read-only state." },
		{ "entries", [](Dictionary &d) { d[1] = 1; }, Variant::INT, "", Variant::NIL, "Condition \"_p->variant_map.size() > 0\" is true.", "Type can only be set when dictionary is empty." },
		{ "shared", [&holder](Dictionary &d) { holder = d; }, Variant::INT, "", Variant::NIL, "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when dictionary has no more than one user." },
		{ "typed twice", [](Dictionary &d) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant()); }, Variant::INT, "", Variant::NIL, "Condition \"_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class on non-object", [](Dictionary &) {}, Variant::INT, "Node", Variant::NIL, "Condition \"(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)\" is true.", "Class names can only be set for type OBJECT." },
		{ "type out of range", [](Dictionary &) {}, Variant::INT, "", 39, "Condition \"p_key_type >= Variant::VARIANT_MAX || p_value_type >= Variant::VARIANT_MAX\" is true.", "Invalid element type 39." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Dictionary d;
		c.prepare(d);
		const bool was_typed_value = d.is_typed_value();
		ErrorCapture capture;
		d.set_typed(c.key_type, StringName(c.key_class), Variant(), c.value_type, StringName(), Variant());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "set_typed");
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_FALSE(d.is_typed_key());
		EXPECT_EQ(d.is_typed_value(), was_typed_value);
		holder = Dictionary();
	}

	// Both sides get their names, also when one side stays untyped.
	Dictionary values_only = typed_dictionary(Variant::NIL, Variant::INT);
	EXPECT_TRUE(values_only.is_typed());
	EXPECT_FALSE(values_only.is_typed_key());
	EXPECT_EQ(values_only.get_typed_value_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(values_only.get_typed_key_script().get_type(), Variant::OBJECT);
	EXPECT_TRUE(values_only.is_same_typed_key(Dictionary()));
	EXPECT_FALSE(values_only.is_same_typed(Dictionary()));
	EXPECT_TRUE(values_only.is_same_typed(typed_dictionary(Variant::NIL, Variant::INT)));
	const ContainerType value_type = values_only.get_value_type();
	EXPECT_EQ(value_type.builtin_type, Variant::INT);
}

TEST_F(DictionaryTest, ReadOnlyState) {
	Dictionary d = typed_dictionary(Variant::NIL, Variant::INT);
	d["a"] = 1;
	d["b"] = 2;
	Dictionary other = d;
	other.make_read_only();
	EXPECT_TRUE(d.is_read_only());

	struct Case {
		const char *function;
		std::function<void()> call;
		std::string condition;
	};
	const std::vector<Case> cases = {
		{ "set", [&] { EXPECT_FALSE(d.set("a", 9)); }, "Condition \"_p->read_only\" is true. Returning: false" },
		{ "erase", [&] { EXPECT_FALSE(d.erase("a")); }, "Condition \"_p->read_only\" is true. Returning: false" },
		{ "clear", [&] { d.clear(); }, "Condition \"_p->read_only\" is true." },
		{ "merge", [&] { Dictionary more; more["z"] = 1; d.merge(more); }, "Condition \"_p->read_only\" is true." },
		{ "sort", [&] { d.sort(); }, "Condition \"_p->read_only\" is true." },
		{ "reserve", [&] { d.reserve(10); }, "Condition \"_p->read_only\" is true." },
		{ "set_typed", [&] { d.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant()); }, "Condition \"_p->read_only\" is true." },
		{ "assign", [&] { Dictionary more; more["z"] = 1; d.assign(more); }, "Condition \"_p->read_only\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, "Dictionary is in read-only state.");
		EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "a:String", "b:String" }));
	}

	// Mutable access works on a scratch copy, silently.
	ErrorCapture capture;
	d["a"] = 100;
	EXPECT_EQ(text(d.get("a", 0)), "1");
	EXPECT_EQ(text(d["b"]), "2");
	EXPECT_EQ(text(d["missing"]), "0");
	EXPECT_EQ(d.get_or_add("new", 5).operator int64_t(), 5);
	EXPECT_FALSE(d.has("new"));
	Variant *pointer = d.getptr("a");
	ASSERT_NE(pointer, nullptr);
	*pointer = 50;
	EXPECT_EQ(text(d.get("a", 0)), "1");
	EXPECT_TRUE(capture.errors.empty());

	// A rejected key reports the key, not the read-only state.
	Dictionary int_keys = typed_dictionary(Variant::INT, Variant::NIL);
	int_keys.make_read_only();
	capture.clear();
	EXPECT_FALSE(int_keys.erase("x"));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false");

	// Copies are writable and keep the typing.
	Dictionary copy = d.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.is_same_typed(d));
	EXPECT_TRUE(copy.set("c", 3));
	Dictionary merged = d.merged(copy);
	EXPECT_FALSE(merged.is_read_only());
	EXPECT_EQ(merged.size(), 3);
}

TEST_F(DictionaryTest, ReadsFromSeveralThreads) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::STRING);
	const int n = 32;
	for (int i = 0; i < n; i++) {
		d[i] = String("value ") + String::num_int64(i);
	}
	d.make_read_only();

	std::atomic<int> mismatches{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			Dictionary local = d;
			const Dictionary &view = local;
			for (int round = 0; round < 2000; round++) {
				const int i = (round * 5 + t * 11) % n;
				const String expected = String("value ") + String::num_int64(i);
				if (local[i].operator String() != expected) {
					mismatches++;
				}
				const Variant *pointer = local.getptr(i);
				if (pointer == nullptr || pointer->operator String() != expected) {
					mismatches++;
				}
				if (view[i].operator String() != expected) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
}

/* whole-dictionary operations */

TEST_F(DictionaryTest, AssignConvertsOrRefuses) {
	Dictionary target = typed_dictionary(Variant::FLOAT, Variant::NIL);
	target[5.0] = "old";

	Dictionary with_text;
	with_text[1] = "a";
	with_text["two"] = "b";
	{
		ErrorCapture capture;
		target.assign(with_text);
		EXPECT_EQ(keys_of(target), (std::vector<std::string>{ "5.0:float" }));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "assign");
		EXPECT_EQ(capture.errors[0].file, "core/variant/dictionary.cpp");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[0].message, "Unable to convert key from \"String\" to \"float\".");
	}

	// Two keys converting to one: the later value, the earlier place.
	Dictionary both;
	both[1] = "int";
	both[1.0] = "float";
	both[2] = "two";
	target.assign(both);
	EXPECT_EQ(keys_of(target), (std::vector<std::string>{ "1.0:float", "2.0:float" }));
	EXPECT_EQ(text(target[1.0]), "float");

	// Values are named by their converted key.
	Dictionary int_values = typed_dictionary(Variant::NIL, Variant::INT);
	Dictionary bad_value;
	bad_value[1] = "x";
	{
		ErrorCapture capture;
		int_values.assign(bad_value);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Unable to convert value at key \"1\" from \"String\" to \"int\".");
		EXPECT_TRUE(int_values.is_empty());
	}

	// Object keys from int keys: the two type lists.
	Dictionary node_keys;
	node_keys.set_typed(Variant::OBJECT, DictionaryTestNode::get_class_static(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary int_keys = typed_dictionary(Variant::INT, Variant::NIL);
	int_keys[1] = 1;
	{
		ErrorCapture capture;
		node_keys.assign(int_keys);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Cannot assign contents of \"Dictionary[int, Nil]\" to \"Dictionary[Object, Nil]\".");
		EXPECT_TRUE(node_keys.is_empty());
	}
	// Two non-object types without a strict conversion.
	Dictionary vector_keys = typed_dictionary(Variant::VECTOR2, Variant::NIL);
	{
		ErrorCapture capture;
		vector_keys.assign(int_keys);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Cannot assign contents of \"Dictionary[int, Nil]\" to \"Dictionary[Vector2, Nil].");
	}

	// Untyped objects checked one by one.
	DictionaryTestNode *node = memnew(DictionaryTestNode);
	Dictionary objects;
	objects[node] = 1;
	objects[Variant()] = 2;
	node_keys.assign(objects);
	EXPECT_EQ(node_keys.size(), 2);
	objects[3] = 3;
	{
		ErrorCapture capture;
		node_keys.assign(objects);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Unable to convert key from \"int\" to \"Object\".");
		EXPECT_EQ(node_keys.size(), 2);
	}
	node_keys.clear();
	objects.clear();
	memdelete(node);

	// The fast path copies entries in order; the typing stays the target's.
	Dictionary untyped;
	untyped.assign(both);
	EXPECT_EQ(untyped.size(), 3);
	EXPECT_FALSE(untyped.is_typed());
	untyped.assign(untyped);
	EXPECT_EQ(untyped.size(), 3);

	// The typed constructor: typed, then assigned.
	const Dictionary constructed(both, Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(keys_of(constructed), (std::vector<std::string>{ "1.0:float", "2.0:float" }));
}

TEST_F(DictionaryTest, MergeHasAllAndFindKey) {
	Dictionary d;
	d["a"] = 1;
	d["b"] = 2;
	Dictionary more;
	more["b"] = 20;
	more["c"] = 30;
	more["d"] = 40;

	Dictionary kept = d.duplicate();
	kept.merge(more, false);
	EXPECT_EQ(keys_of(kept), (std::vector<std::string>{ "a:String", "b:String", "c:String", "d:String" }));
	EXPECT_EQ(text(kept["b"]), "2");
	Dictionary replaced = d.merged(more, true);
	EXPECT_EQ(keys_of(replaced), (std::vector<std::string>{ "a:String", "b:String", "c:String", "d:String" }));
	EXPECT_EQ(text(replaced["b"]), "20");
	EXPECT_EQ(d.size(), 2);

	// A typed merge stops at the first refusal; what came before stays.
	Dictionary ints = typed_dictionary(Variant::NIL, Variant::INT);
	Dictionary mixed;
	mixed["x"] = 1;
	mixed["y"] = "no";
	mixed["z"] = 3;
	{
		ErrorCapture capture;
		ints.merge(mixed);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[1].function, "merge");
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true.");
	}
	EXPECT_EQ(keys_of(ints), (std::vector<std::string>{ "x:String" }));

	Array keys;
	EXPECT_TRUE(d.has_all(keys));
	keys.push_back("a");
	keys.push_back(StringName("b"));
	EXPECT_TRUE(d.has_all(keys));
	keys.push_back("zz");
	EXPECT_FALSE(d.has_all(keys));
	Dictionary int_keys = typed_dictionary(Variant::INT, Variant::NIL);
	int_keys[1] = 1;
	Array probe;
	probe.push_back(1);
	probe.push_back("x");
	{
		ErrorCapture capture;
		EXPECT_FALSE(int_keys.has_all(probe));
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed_key.validate(key, \"use 'has_all'\")\" is true. Returning: false");
	}

	Dictionary values;
	values["p"] = 1;
	values["q"] = 2;
	values["r"] = 2;
	EXPECT_EQ(text(values.find_key(2)), "q");
	EXPECT_EQ(values.find_key(3).get_type(), Variant::NIL);
}

TEST_F(DictionaryTest, CopiesShallowAndDeep) {
	Array inner;
	inner.push_back(1);
	Dictionary d = typed_dictionary(Variant::STRING, Variant::ARRAY);
	d["list"] = inner;
	d.make_read_only();

	const Dictionary shallow = d.duplicate();
	const Dictionary deep = d.duplicate(true);
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(d));
	EXPECT_TRUE(deep.is_same_typed(d));
	EXPECT_TRUE(shallow["list"].operator Array().is_same_instance(inner));
	EXPECT_FALSE(deep["list"].operator Array().is_same_instance(inner));
	EXPECT_TRUE(deep == d);
	EXPECT_FALSE(deep.duplicate_deep(DEEP_DUPLICATE_ALL).is_read_only());
}

TEST_F(DictionaryTest, EqualityAndHash) {
	Dictionary ab;
	ab["a"] = 1;
	ab["b"] = 2;
	Dictionary ba;
	ba["b"] = 2;
	ba["a"] = 1;
	EXPECT_TRUE(ab == ba);
	EXPECT_FALSE(ab != ba);
	ba["a"] = 3;
	EXPECT_TRUE(ab != ba);
	EXPECT_FALSE(ab == Dictionary());

	EXPECT_EQ(hash_murmur3_one_32(Variant::DICTIONARY, HASH_MURMUR3_SEED), 0x176E7B6Du);
	EXPECT_EQ(Dictionary().hash(), hash_fmix32(0x176E7B6Du));
	uint32_t h = 0x176E7B6Du;
	h = hash_murmur3_one_32(Variant("a").recursive_hash(1), h);
	h = hash_murmur3_one_32(Variant(1).recursive_hash(1), h);
	h = hash_murmur3_one_32(Variant("b").recursive_hash(1), h);
	h = hash_murmur3_one_32(Variant(2).recursive_hash(1), h);
	EXPECT_EQ(ab.hash(), hash_fmix32(h));
}

TEST_F(DictionaryTest, SelfContainingDictionariesStopAtTheDepthLimit) {
	Dictionary d;
	d["self"] = d;
	{
		ErrorCapture capture;
		EXPECT_TRUE(d == d);
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		ErrorCapture capture;
		d.hash();
		EXPECT_GE(count_text(capture, "Max recursion reached"), 1);
		EXPECT_EQ(count_text(capture, "Max recursion reached"), (int)capture.errors.size());
	}
	{
		ErrorCapture capture;
		const Dictionary copy = d.duplicate(true);
		EXPECT_EQ(count_text(capture, "Max recursion reached"), 1);
		EXPECT_FALSE(copy["self"].operator Dictionary().id() == d.id());
	}
	d.clear(); // Breaks the cycle, so the block is released.

	const Dictionary shallow_x = nested(20);
	const Dictionary shallow_y = nested(20);
	{
		ErrorCapture capture;
		EXPECT_TRUE(shallow_x == shallow_y);
		EXPECT_TRUE(capture.errors.empty());
	}
	const Dictionary deep_x = nested(150);
	const Dictionary deep_y = nested(150);
	{
		ErrorCapture capture;
		EXPECT_FALSE(deep_x == deep_y);
		EXPECT_GE(count_text(capture, "Max recursion reached"), 1);
	}
}

TEST_F(DictionaryTest, SortRelinksByKey) {
	Dictionary d;
	d[3] = "c";
	d[1] = "a";
	d[2] = "b";
	const Variant *key_of_three = d.next();
	d.sort();
	EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "1:int", "2:int", "3:int" }));
	// Entries did not move: the pointer to a key still names it, last in order now.
	EXPECT_EQ(text(*key_of_three), "3");
	EXPECT_EQ(d.next(key_of_three), nullptr);
	EXPECT_EQ(text(d[2]), "b");

	// Incomparable keys keep their order, whichever comes first.
	for (bool number_first : { true, false }) {
		Dictionary mixed;
		if (number_first) {
			mixed[1] = 0;
			mixed["a"] = 0;
		} else {
			mixed["a"] = 0;
			mixed[1] = 0;
		}
		const std::vector<std::string> before = keys_of(mixed);
		mixed.sort();
		EXPECT_EQ(keys_of(mixed), before);
	}

	// A longer list: an ascending prefix, then a merge sort of the rest; equal keys stay in order.
	Dictionary many;
	std::vector<std::string> expected;
	for (int i = 0; i < 5; i++) {
		many[i] = i;
	}
	for (int i = 40; i >= 5; i--) {
		many[i] = i;
	}
	for (int i = 0; i <= 40; i++) {
		expected.push_back(std::to_string(i) + ":int");
	}
	many[2.5] = "float";
	many.sort();
	std::vector<std::string> got = keys_of(many);
	std::vector<std::string> want = expected;
	want.insert(want.begin() + 3, "2.5:float");
	EXPECT_EQ(got, want);
	EXPECT_EQ(text(many[17]), "17");
}

TEST_F(DictionaryTest, ReserveKeysAndValues) {
	Dictionary d;
	{
		ErrorCapture capture;
		d.reserve(-1);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_new_capacity < 0\" is true.");
		EXPECT_EQ(capture.errors[0].message, "New capacity must be non-negative.");
	}
	d.reserve(100);
	EXPECT_TRUE(d.is_empty());

	Dictionary typed = typed_dictionary(Variant::STRING, Variant::INT);
	typed["x"] = 1;
	typed["y"] = 2;
	const Array keys = typed.keys();
	const Array values = typed.values();
	EXPECT_EQ(keys.get_typed_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(values.get_typed_builtin(), (uint32_t)Variant::INT);
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(text(keys[1]), "y");
	EXPECT_EQ(text(values[1]), "2");
	EXPECT_FALSE(Dictionary().keys().is_typed());
}

TEST_F(DictionaryTest, TypedDictionariesOfCppTypes) {
	TypedDictionary<String, int> scores;
	EXPECT_EQ(scores.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(scores.get_typed_value_builtin(), (uint32_t)Variant::INT);
	scores[StringName("a")] = 1;
	EXPECT_EQ(keys_of(scores), (std::vector<std::string>{ "a:String" }));

	const TypedDictionary<String, int> same(scores);
	EXPECT_EQ(same.id(), scores.id());
	Dictionary untyped;
	untyped["b"] = 2.5;
	const TypedDictionary<String, int> converted(untyped);
	EXPECT_NE(converted.id(), untyped.id());
	EXPECT_EQ(converted["b"].get_type(), Variant::INT);

	TypedDictionary<DictionaryTestNode, Variant> nodes;
	EXPECT_EQ(nodes.get_typed_key_class_name(), DictionaryTestNode::get_class_static());
	EXPECT_FALSE(nodes.is_typed_value());
}
