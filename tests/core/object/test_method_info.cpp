#include "core/object/method_info.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MethodInfo, DictionaryFormAndBack) {
	MethodInfo mi(PropertyInfo(Variant::INT, "result"), "move", PropertyInfo(Variant::VECTOR2, "by"), PropertyInfo(Variant::BOOL, "fast"));
	mi.default_arguments.push_back(true);
	mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	mi.id = 7;
	mi.return_val_metadata = 3;

	const Dictionary d = mi;
	std::vector<std::string> keys;
	for (const Variant &key : d.get_key_list()) {
		keys.push_back(to_std(key));
	}
	EXPECT_EQ(keys, (std::vector<std::string>{ "name", "args", "default_args", "flags", "id", "return" }));
	const Array args = d["args"];
	EXPECT_EQ(args.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	ASSERT_EQ(args.size(), 2);
	EXPECT_FALSE(Array(d["default_args"]).is_typed());
	EXPECT_EQ(int(d["id"]), 7);
	EXPECT_EQ(d["return"].get_type(), Variant::DICTIONARY);

	const MethodInfo back = MethodInfo::from_dictionary(d);
	EXPECT_EQ(to_std(back.name), "move");
	ASSERT_EQ(back.arguments.size(), 2);
	EXPECT_EQ(back.arguments[0].type, Variant::VECTOR2);
	EXPECT_EQ(to_std(back.arguments[1].name), "fast");
	ASSERT_EQ(back.default_arguments.size(), 1);
	EXPECT_EQ(back.default_arguments[0].get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(back.default_arguments[0]));
	EXPECT_EQ(back.return_val.type, Variant::INT);
	EXPECT_EQ(back.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(back.id, 0); // The id is not read back.
	EXPECT_EQ(back.return_val_metadata, 0);
	EXPECT_EQ(back.get_compatibility_hash(), mi.get_compatibility_hash());

	// Defaults always appear in the dictionary form.
	const Dictionary empty = MethodInfo();
	EXPECT_EQ(empty.size(), 6);
	EXPECT_EQ(uint32_t(empty["flags"]), (uint32_t)METHOD_FLAGS_DEFAULT);
}

TEST(MethodInfo, FromDictionaryConvertsOddValues) {
	Dictionary d;
	Array args;
	args.push_back(5); // Not a dictionary: an argument with the defaults.
	Dictionary arg;
	arg["type"] = (int)Variant::STRING;
	args.push_back(arg);
	d["args"] = args;
	d["return"] = "not a dictionary";
	d["flags"] = "4";
	const MethodInfo mi = MethodInfo::from_dictionary(d);
	ASSERT_EQ(mi.arguments.size(), 2);
	EXPECT_EQ(mi.arguments[0].type, Variant::NIL);
	EXPECT_EQ(mi.arguments[0].usage, 6u);
	EXPECT_EQ(mi.arguments[1].type, Variant::STRING);
	EXPECT_EQ(mi.return_val.type, Variant::NIL);
	EXPECT_EQ(mi.flags, 4u);

	Dictionary not_array;
	not_array["args"] = 3;
	EXPECT_EQ(MethodInfo::from_dictionary(not_array).arguments.size(), 0);
}

TEST(MethodInfo, CompatibilityHash) {
	const MethodInfo base(Variant::INT, "f", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::OBJECT, "b", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
	const uint32_t h = base.get_compatibility_hash();

	struct Case {
		const char *what;
		MethodInfo mi;
		bool same;
	};
	std::vector<Case> cases;
	auto add = [&cases, &base](const char *p_what, bool p_same, auto p_change) {
		MethodInfo mi = base;
		p_change(mi);
		cases.push_back({ p_what, mi, p_same });
	};
	add("method name", true, [](MethodInfo &m) { m.name = "g"; });
	add("argument name", true, [](MethodInfo &m) { m.arguments.write[0].name = "z"; });
	add("hint and usage", true, [](MethodInfo &m) { m.arguments.write[0].hint = PROPERTY_HINT_RANGE; m.arguments.write[0].usage = 0; });
	add("id and editor flag", true, [](MethodInfo &m) { m.id = 3; m.flags |= METHOD_FLAG_EDITOR; });
	add("argument type", false, [](MethodInfo &m) { m.arguments.write[0].type = Variant::FLOAT; });
	add("argument class", false, [](MethodInfo &m) { m.arguments.write[1].class_name = "Node2D"; });
	add("argument count", false, [](MethodInfo &m) { m.arguments.push_back(PropertyInfo(Variant::INT, "c")); });
	add("return type", false, [](MethodInfo &m) { m.return_val.type = Variant::FLOAT; });
	add("default value", false, [](MethodInfo &m) { m.default_arguments.push_back(1); });
	add("const", false, [](MethodInfo &m) { m.flags |= METHOD_FLAG_CONST; });
	add("vararg", false, [](MethodInfo &m) { m.flags |= METHOD_FLAG_VARARG; });
	for (const Case &c : cases) {
		EXPECT_EQ(c.mi.get_compatibility_hash() == h, c.same) << c.what;
	}

	// A result of any type differs from no result.
	MethodInfo returns_nothing("f");
	MethodInfo returns_variant("f");
	returns_variant.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_NE(returns_nothing.get_compatibility_hash(), returns_variant.get_compatibility_hash());

	// Two different default values give different hashes.
	MethodInfo one = base;
	MethodInfo two = base;
	one.default_arguments.push_back(1);
	two.default_arguments.push_back(2);
	EXPECT_NE(one.get_compatibility_hash(), two.get_compatibility_hash());
}
