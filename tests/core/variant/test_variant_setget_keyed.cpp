// Keyed access of values: dictionaries by key (typed and read-only ones
// included), objects by property key (live, freed and null), the pointer
// forms and the table queries.

#include "core/io/resource.h"
#include "core/math/vector2.h"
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
