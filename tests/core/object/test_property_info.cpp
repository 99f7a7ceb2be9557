#include "core/object/property_info.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.get_key_list()) {
		keys.push_back(to_std(key));
	}
	return keys;
}

} // namespace

TEST(PropertyInfo, DictionaryFormHoldsEveryKeyInOrder) {
	const std::vector<std::string> expected_keys = { "name", "class_name", "type", "hint", "hint_string", "usage" };

	const Dictionary defaults = PropertyInfo();
	EXPECT_EQ(keys_of(defaults), expected_keys);
	EXPECT_EQ(defaults["type"].get_type(), Variant::INT);
	EXPECT_EQ(int(defaults["type"]), 0);
	EXPECT_EQ(uint32_t(defaults["usage"]), 6u);
	EXPECT_EQ(defaults["name"].get_type(), Variant::STRING);
	EXPECT_EQ(defaults["class_name"].get_type(), Variant::STRING_NAME);

	const PropertyInfo pi(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_READ_ONLY);
	EXPECT_EQ(pi.class_name, StringName("Texture2D")); // Taken from the hint string.
	const Dictionary d = pi;
	EXPECT_EQ(keys_of(d), expected_keys);
	EXPECT_EQ(to_std(d["name"]), "texture");
	EXPECT_EQ(StringName(d["class_name"]), StringName("Texture2D"));
	EXPECT_EQ(int(d["type"]), (int)Variant::OBJECT);
	EXPECT_EQ(int(d["hint"]), (int)PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(to_std(d["hint_string"]), "Texture2D");
	EXPECT_EQ(uint32_t(d["usage"]), (uint32_t)(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_READ_ONLY));

	const PropertyInfo back = PropertyInfo::from_dictionary(d);
	EXPECT_EQ(back.type, pi.type);
	EXPECT_EQ(back.name, pi.name);
	EXPECT_EQ(back.class_name, pi.class_name);
	EXPECT_EQ(back.hint, pi.hint);
	EXPECT_EQ(back.hint_string, pi.hint_string);
	EXPECT_EQ(back.usage, pi.usage);
}

TEST(PropertyInfo, FromDictionaryConvertsAndDefaults) {
	const PropertyInfo empty = PropertyInfo::from_dictionary(Dictionary());
	EXPECT_EQ(empty.type, Variant::NIL);
	EXPECT_TRUE(empty.name.is_empty());
	EXPECT_EQ(empty.class_name, StringName());
	EXPECT_EQ(empty.hint, PROPERTY_HINT_NONE);
	EXPECT_TRUE(empty.hint_string.is_empty());
	EXPECT_EQ(empty.usage, 6u);

	// Values of other types are converted, never refused.
	Dictionary d;
	d["class_name"] = 12;
	d["type"] = "3";
	d["usage"] = 2.9;
	d["name"] = StringName("speed");
	d["unknown"] = true;
	const PropertyInfo pi = PropertyInfo::from_dictionary(d);
	EXPECT_EQ(pi.class_name, StringName());
	EXPECT_EQ(pi.type, Variant::FLOAT);
	EXPECT_EQ(pi.usage, 2u);
	EXPECT_EQ(to_std(pi.name), "speed");

	Dictionary text_class;
	text_class["class_name"] = "Node";
	EXPECT_EQ(PropertyInfo::from_dictionary(text_class).class_name, StringName("Node"));
}

TEST(PropertyInfo, ListToTypedArray) {
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::INT, "a"));
	list.push_back(PropertyInfo(Variant::STRING, "b"));
	const Array array = property_list_to_array(list);
	EXPECT_EQ(array.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	EXPECT_EQ(array.get_typed_class_name(), StringName());
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(to_std(Dictionary(array[0])["name"]), "a");
	EXPECT_EQ(to_std(Dictionary(array[1])["name"]), "b");

	Vector<PropertyInfo> vector;
	vector.push_back(PropertyInfo(Variant::BOOL, "c"));
	const Array from_vector = property_list_to_array(vector);
	EXPECT_EQ(from_vector.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	ASSERT_EQ(from_vector.size(), 1);
	EXPECT_EQ(int(Dictionary(from_vector[0])["type"]), (int)Variant::BOOL);
}
