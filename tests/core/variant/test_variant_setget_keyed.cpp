// Keyed access of values: dictionaries by key (typed and read-only ones
// included), objects by property key (live, freed and null), the pointer
// forms and the table queries; the generic subscript and property lists.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_setget_indexed_keyed.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

TEST(VariantKeyedAccess, DictionaryEntriesByKey) {
	Dictionary dictionary;
	dictionary["foo"] = 1;
	Variant value = dictionary;

	struct Case {
		const char *what;
		Variant key;
		bool has;
		Variant read;
	};
	const Case cases[] = {
		{ "string key", String("foo"), true, 1 },
		// A String and a StringName of the same text are one key.
		{ "string name key", StringName("foo"), true, 1 },
		{ "missing", String("bar"), false, Variant() },
		{ "other type", 1, false, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bool valid = !c.has;
		const Variant got = value.get_keyed(c.key, valid);
		EXPECT_EQ(valid, c.has);
		EXPECT_EQ(got.get_type(), c.read.get_type());
		EXPECT_EQ(got, c.read);
		valid = false;
		EXPECT_EQ(value.has_key(c.key, valid), c.has);
		EXPECT_TRUE(valid);
	}

	bool valid = false;
	value.set_keyed(StringName("foo"), 2, valid);
	EXPECT_TRUE(valid);
	value.set_keyed(Vector2(1, 2), "v", valid);
	EXPECT_TRUE(valid);
	// Writes reach the shared dictionary.
	EXPECT_EQ(dictionary.size(), 2);
	EXPECT_EQ(dictionary["foo"], Variant(2));
	EXPECT_EQ(dictionary[Vector2(1, 2)], Variant("v"));
}

TEST(VariantKeyedAccess, TypedAndReadOnlyDictionariesRefuse) {
	ErrorCapture capture;
	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	typed["a"] = 1;
	Variant value = typed;

	bool valid = true;
	const Variant got = value.get_keyed(5, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(got.get_type(), Variant::NIL);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_internal_validate");
	EXPECT_EQ(capture.errors[0].message, "Attempted to getptr a variable of type 'int' into a TypedDictionary.Key of type 'String'.");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: false");

	// A key that converts is looked up as converted.
	capture.clear();
	EXPECT_EQ(value.get_keyed(StringName("a"), valid), Variant(1));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(capture.errors.empty());

	value.set_keyed(7, 1, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(typed.size(), 1);

	capture.clear();
	Dictionary fixed;
	fixed["k"] = 1;
	fixed.make_read_only();
	Variant fixed_value = fixed;
	valid = true;
	fixed_value.set_keyed("k", 2, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(fixed["k"], Variant(1));
	EXPECT_EQ(count_text(capture, "Dictionary is in read-only state."), 1);
	EXPECT_EQ(fixed_value.get_keyed("k", valid), Variant(1));
	EXPECT_TRUE(valid);
}

TEST(VariantKeyedAccess, ObjectPropertiesByKey) {
	Ref<Resource> resource;
	resource.instantiate();
	resource->set_name("first");
	Variant value = resource.ptr();
	Object *object = resource.ptr();

	bool valid = false;
	EXPECT_EQ(value.get_keyed("resource_name", valid), Variant("first"));
	EXPECT_TRUE(valid);
	value.set_keyed(StringName("resource_name"), "second", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(resource->get_name(), "second");

	struct Case {
		const char *what;
		Variant key;
		bool has;
	};
	const Case cases[] = {
		{ "string", String("resource_name"), true },
		{ "string name", StringName("resource_name"), true },
		{ "unknown name", String("no_such_property"), false },
		{ "integer key", 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		valid = false;
		EXPECT_EQ(value.has_key(c.key, valid), c.has);
		EXPECT_TRUE(valid);
		EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&object, &c.key), c.has ? 1u : 0u);
	}
	valid = true;
	value.set_keyed(0, "x", valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(value.get_keyed(0, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST(VariantKeyedAccess, FreedAndNullObjectsAreInvalid) {
	ErrorCapture capture;
	Object *object = memnew(Object);
	Variant freed = object;
	memdelete(object);
	const Variant null_object((Object *)nullptr);

	for (const Variant *base : { (const Variant *)&freed, &null_object }) {
		Variant value = *base;
		bool valid = true;
		value.set_keyed("script", Variant(), valid);
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.get_keyed("script", valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.has_key("script", valid));
		EXPECT_FALSE(valid);
	}
	EXPECT_TRUE(capture.errors.empty());

	// The pointer checker reports a null object and answers 0.
	Object *none = nullptr;
	const Variant key = "script";
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&none, &key), 0u);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "ptr_has");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"obj\" is null.");
}

TEST(VariantKeyedAccess, PointerFormsAndQueries) {
	ErrorCapture capture;
	Dictionary dictionary;
	const Variant key = "k";
	const Variant stored = 5;
	Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&dictionary, &key, &stored);
	Variant read;
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dictionary, &key, &read);
	EXPECT_EQ(read, Variant(5));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dictionary, &key), 1u);
	const Variant missing = "m";
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dictionary, &missing), 0u);
	EXPECT_TRUE(capture.errors.empty());
	// A missing key has nothing to copy: a report, and the result stays.
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dictionary, &missing, &read);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(read, Variant(5));

	Ref<Resource> resource;
	resource.instantiate();
	Object *object = resource.ptr();
	const Variant name_key = "resource_name";
	const Variant name = "named";
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&object, &name_key, &name);
	EXPECT_EQ(resource->get_name(), "named");
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&object, &name_key, &read);
	EXPECT_EQ(read, Variant("named"));

	// Only dictionaries and objects have keyed access.
	for (int t = 0; t < (int)Variant::VARIANT_MAX; t++) {
		const bool keyed = t == Variant::DICTIONARY || t == Variant::OBJECT;
		SCOPED_TRACE(t);
		EXPECT_EQ(variant_keyed_accessors[t].valid, keyed);
		EXPECT_EQ(Variant::get_member_validated_keyed_setter((Variant::Type)t) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_validated_keyed_getter((Variant::Type)t) != nullptr, keyed);
		EXPECT_EQ(Variant::get_member_ptr_keyed_getter((Variant::Type)t) != nullptr, keyed);
	}
	Variant text = "abc";
	bool valid = true;
	text.set_keyed(0, "x", valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_FALSE(text.has_key(0, valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(text, Variant("abc"));

	capture.clear();
	EXPECT_EQ(Variant::get_member_ptr_keyed_setter(Variant::VARIANT_MAX), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_member_ptr_keyed_setter");
	EXPECT_EQ(capture.errors[0].file, "core/variant/variant_setget.cpp");
	EXPECT_EQ(capture.errors[0].error, "Index p_type = 39 is out of bounds (VARIANT_MAX = 39).");
}

TEST(VariantGenericAccess, SubscriptChoosesKeyedIndexedOrNamed) {
	struct Case {
		const char *what;
		Variant base;
		Variant index;
		Variant value;
		bool valid;
		VariantAccessError error;
		Variant after;
	};
	Dictionary fixed;
	fixed.make_read_only();
	const Case cases[] = {
		{ "float index truncated", Vector2(), 1.9, 5, true, ACCESS_OK, Vector2(0, 5) },
		{ "int index out of range", Vector2(), 2, 5, false, ACCESS_INDEXED_ERR, Vector2() },
		{ "mismatched value", Vector2(), 0, String("s"), false, ACCESS_OK, Vector2() },
		{ "string index is a name", Vector2(), String("x"), 3, true, ACCESS_OK, Vector2(3, 0) },
		{ "string name index", Vector2(), StringName("y"), 4, true, ACCESS_OK, Vector2(0, 4) },
		{ "unknown name", Vector2(), String("q"), 4, false, ACCESS_NAMED_ERR, Vector2() },
		{ "other index type", Vector2(), Vector2(), 4, false, ACCESS_OK, Vector2() },
		{ "no indexed access", true, 0, 4, false, ACCESS_OK, true },
		{ "dictionary by key", Dictionary(), Vector2(1, 1), 4, true, ACCESS_OK, Variant() },
		{ "read-only dictionary", fixed, 1, 4, false, ACCESS_KEYED_ERR, fixed },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		// Containers stay shared: a copy would drop the read-only state.
		Variant base = c.base;
		bool valid = !c.valid;
		VariantAccessError error = (VariantAccessError)-1;
		base.set(c.index, c.value, &valid, &error);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(error, c.error);
		if (c.after.get_type() != Variant::NIL) {
			EXPECT_EQ(base, c.after);
		}
	}

	// A failed keyed write without a validity flag leaves the error at ACCESS_OK.
	ErrorCapture capture;
	Variant fixed_value = fixed;
	VariantAccessError error = ACCESS_INDEXED_ERR;
	fixed_value.set(1, 4, nullptr, &error);
	EXPECT_EQ(error, ACCESS_OK);
}

TEST(VariantGenericAccess, GenericReadsAndPropertyLists) {
	Array array;
	array.push_back(1);
	const Variant array_value = array;
	bool valid = true;
	VariantAccessError error = ACCESS_KEYED_ERR;
	EXPECT_EQ(array_value.get(Vector2(), &valid, &error).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, ACCESS_OK);
	EXPECT_EQ(array_value.get(-1.5, &valid, &error), Variant(1));
	EXPECT_TRUE(valid);
	EXPECT_EQ(array_value.get(3, &valid, &error).get_type(), Variant::NIL);
	EXPECT_EQ(error, ACCESS_INDEXED_ERR);

	const Variant vector = Vector2(1, 2);
	EXPECT_EQ(vector.get("x", &valid, &error), Variant(1.0));
	EXPECT_TRUE(valid);
	EXPECT_EQ(vector.get(StringName("nothing"), &valid, &error).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, ACCESS_NAMED_ERR);

	Dictionary dictionary;
	dictionary["a"] = 1;
	const Variant dictionary_value = dictionary;
	EXPECT_EQ(dictionary_value.get("a", &valid, &error), Variant(1));
	EXPECT_TRUE(valid);
	EXPECT_EQ(dictionary_value.get("b", &valid, &error).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, ACCESS_KEYED_ERR);
	// Without the validity flag the kind of failure is not reported.
	EXPECT_EQ(dictionary_value.get("b", nullptr, &error).get_type(), Variant::NIL);
	EXPECT_EQ(error, ACCESS_OK);

	// Property lists: a dictionary's string keys with their values' types,
	// a type's members in order.
	Dictionary mixed;
	mixed[1] = 1;
	mixed["a"] = 2.5;
	mixed[StringName("b")] = "text";
	List<PropertyInfo> properties;
	Variant(mixed).get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, "a");
	EXPECT_EQ(properties.front()->get().type, Variant::FLOAT);
	EXPECT_EQ(properties.back()->get().name, "b");
	EXPECT_EQ(properties.back()->get().type, Variant::STRING);
	EXPECT_EQ(properties.back()->get().usage, (uint32_t)PROPERTY_USAGE_DEFAULT);

	properties.clear();
	Variant(Color()).get_property_list(&properties);
	const char *const color_names[] = { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" };
	ASSERT_EQ(properties.size(), 14);
	int i = 0;
	for (const PropertyInfo &p : properties) {
		EXPECT_EQ(p.name, color_names[i]);
		EXPECT_EQ(p.type, (i >= 4 && i < 8) ? Variant::INT : Variant::FLOAT) << color_names[i];
		i++;
	}

	properties.clear();
	Variant(true).get_property_list(&properties);
	EXPECT_EQ(properties.size(), 0);

	ErrorCapture capture;
	Variant((Object *)nullptr).get_property_list(&properties);
	EXPECT_EQ(properties.size(), 0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_property_list");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"obj\" is null.");
}
