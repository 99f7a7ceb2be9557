// The theme resource: item storage and lookup, editing, type variations, the
// property interface, merging and the script interface.

#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace theme_resource_test {

class ThemeTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	ThemeDB *db = nullptr;
	Ref<Theme> theme;
	ThemeSignalCounter *counter = nullptr;
	Ref<ThemeTestTexture> fallback_icon;

	void SetUp() override {
		ClassDB::register_class<Node>();
		db = memnew(ThemeDB);
		fallback_icon = theme_test_new<ThemeTestTexture>();
		db->set_fallback_icon(fallback_icon);
		theme = theme_test_new<Theme>();
		counter = memnew(ThemeSignalCounter);
		counter->watch(theme.ptr());
	}
	void TearDown() override {
		theme.unref();
		memdelete(counter);
		memdelete(db);
	}

	std::vector<std::string> strings(const Vector<String> &p_list) {
		std::vector<std::string> result;
		for (const String &s : p_list) {
			result.push_back(to_std(s));
		}
		return result;
	}
	std::vector<std::string> names(const Vector<StringName> &p_list) {
		std::vector<std::string> result;
		for (const StringName &s : p_list) {
			result.push_back(to_std(s));
		}
		return result;
	}
};

TEST_F(ThemeTest, NameRules) {
	struct Case {
		const char *name;
		bool valid_type;
		bool valid_item;
	};
	const Case cases[] = {
		{ "", true, false },
		{ "_", true, true },
		{ "1", true, true },
		{ "1st", true, true },
		{ "A_1", true, true },
		{ "a-b", false, false },
		{ "a b", false, false },
		{ "a.b", false, false },
		{ "a/b", false, false },
		{ "caf\xC3\xA9", false, false },
	};
	for (const Case &c : cases) {
		const String name = String::utf8(c.name);
		EXPECT_EQ(Theme::is_valid_type_name(name), c.valid_type) << c.name;
		EXPECT_EQ(Theme::is_valid_item_name(name), c.valid_item) << c.name;
	}

	theme->set_color("", "Button", Color(1, 0, 0));
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Invalid item name: ''" });
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_valid_item_name(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].function, "set_color");
	capture.clear();
	// The item name is tested first: both invalid reports only the item.
	theme->set_constant("a-b", "c d", 1);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Invalid item name: 'a-b'" });
	capture.clear();
	theme->set_constant("a", "c d", 1);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Invalid type name: 'c d'" });
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_valid_type_name(p_theme_type)\" is true.");
	EXPECT_EQ(counter->changed, 0);
	// A colour under the empty type is fine.
	theme->set_color("a", "", Color(1, 0, 0));
	EXPECT_TRUE(theme->has_color("a", ""));
}

TEST_F(ThemeTest, GettersFallBackAndNullItemsCountAsAbsent) {
	theme->set_icon("a", "Button", Ref<Texture2D>());
	EXPECT_EQ(counter->changed, 1);
	EXPECT_EQ(counter->list_changed, 1);
	EXPECT_FALSE(theme->has_icon("a", "Button"));
	EXPECT_EQ(theme->get_icon("a", "Button"), fallback_icon);
	EXPECT_EQ(strings(theme->get_icon_list("Button")), std::vector<std::string>{ "a" });
	EXPECT_EQ(strings(theme->get_icon_type_list()), std::vector<std::string>{ "Button" });

	// Null to texture counts as new; texture to texture does not.
	Ref<ThemeTestTexture> t1 = theme_test_new<ThemeTestTexture>();
	Ref<ThemeTestTexture> t2 = theme_test_new<ThemeTestTexture>();
	theme->set_icon("a", "Button", t1);
	EXPECT_EQ(counter->list_changed, 2);
	theme->set_icon("a", "Button", t2);
	EXPECT_EQ(counter->list_changed, 2);
	EXPECT_EQ(counter->changed, 3);
	EXPECT_EQ(theme->get_icon("a", "Button"), t2);

	// Font sizes of 0 or less are absent; the theme default then answers, else ThemeDB's.
	theme->set_font_size("s", "Label", 0);
	EXPECT_FALSE(theme->has_font_size("s", "Label"));
	EXPECT_EQ(theme->get_font_size("s", "Label"), 16);
	theme->set_default_font_size(20);
	EXPECT_TRUE(theme->has_font_size("s", "Label"));
	EXPECT_EQ(theme->get_font_size("s", "Label"), 20);

	// A default font makes every font present.
	EXPECT_FALSE(theme->has_font("x", "Y"));
	Ref<Font> font = theme_test_new<Font>();
	theme->set_default_font(font);
	EXPECT_TRUE(theme->has_font("x", "Y"));
	EXPECT_EQ(theme->get_font("x", "Y"), font);

	EXPECT_EQ(theme->get_color("none", "Y"), Color(0, 0, 0, 1));
	EXPECT_EQ(theme->get_constant("none", "Y"), 0);
}

TEST_F(ThemeTest, DefaultsAnnounceOnlyRealChanges) {
	theme->set_default_font_size(-1);
	EXPECT_EQ(counter->changed, 0);
	theme->set_default_font_size(0);
	EXPECT_EQ(counter->changed, 1);
	EXPECT_FALSE(theme->has_default_font_size());
	theme->set_default_base_scale(0.0f);
	EXPECT_EQ(counter->changed, 1);
	theme->set_default_base_scale(1.5f);
	EXPECT_EQ(counter->changed, 2);
	EXPECT_EQ(counter->list_changed, 0);
}

TEST_F(ThemeTest, HeldResourcesRelayChangesPerSlot) {
	Ref<StyleBox> box = theme_test_new<StyleBox>();
	theme->set_stylebox("normal", "Button", box);
	theme->set_stylebox("hover", "Button", box);
	counter->reset();
	box->emit_changed();
	EXPECT_EQ(counter->changed, 1);
	EXPECT_EQ(counter->list_changed, 0);

	// One slot cleared: the other still relays.
	theme->clear_stylebox("normal", "Button");
	counter->reset();
	box->emit_changed();
	EXPECT_EQ(counter->changed, 1);

	// Storing the same box again keeps one count for the slot.
	theme->set_stylebox("hover", "Button", box);
	theme->clear_stylebox("hover", "Button");
	counter->reset();
	box->emit_changed();
	EXPECT_EQ(counter->changed, 0);

	Ref<Font> font = theme_test_new<Font>();
	theme->set_default_font(font);
	counter->reset();
	font->emit_changed();
	EXPECT_EQ(counter->changed, 1);
	theme->set_default_font(Ref<Font>());
	counter->reset();
	font->emit_changed();
	EXPECT_EQ(counter->changed, 0);

	// A resource that outlives the theme holding it changes safely.
	theme->set_stylebox("kept", "Button", box);
	theme.unref();
	box->emit_changed();
}

TEST_F(ThemeTest, RenameAndClearReportTheirRefusals) {
	theme->set_icon("a", "Button", Ref<Texture2D>());
	theme->set_icon("b", "Button", Ref<Texture2D>());
	struct Case {
		std::function<void()> call;
		std::string message;
		std::string condition;
	};
	const Case cases[] = {
		{ [&] { theme->rename_icon("zz", "b", "Button"); }, "Cannot rename the icon 'zz' because the new name 'b' already exists.", "Condition \"icon_map[p_theme_type].has(p_name)\" is true." },
		{ [&] { theme->rename_icon("a", "a", "Button"); }, "Cannot rename the icon 'a' because the new name 'a' already exists.", "Condition \"icon_map[p_theme_type].has(p_name)\" is true." },
		{ [&] { theme->rename_icon("a", "c-d", "Button"); }, "Invalid item name: 'c-d'", "Condition \"!is_valid_item_name(p_name)\" is true." },
		{ [&] { theme->rename_icon("a", "c", "Label"); }, "Cannot rename the icon 'a' because the node type 'Label' does not exist.", "Condition \"!icon_map.has(p_theme_type)\" is true." },
		{ [&] { theme->rename_icon("zz", "c", "Button"); }, "Cannot rename the icon 'zz' because it does not exist.", "Condition \"!icon_map[p_theme_type].has(p_old_name)\" is true." },
		{ [&] { theme->clear_color("a", "Nope"); }, "Cannot clear the color 'a' because the node type 'Nope' does not exist.", "Condition \"!color_map.has(p_theme_type)\" is true." },
		{ [&] { theme->clear_font_size("a", "Button"); }, "Cannot clear the font size 'a' because the node type 'Button' does not exist.", "Condition \"!font_size_map.has(p_theme_type)\" is true." },
		{ [&] { theme->clear_icon("zz", "Button"); }, "Cannot clear the icon 'zz' because it does not exist.", "Condition \"!icon_map[p_theme_type].has(p_name)\" is true." },
	};
	counter->reset();
	for (const Case &c : cases) {
		capture.clear();
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u) << c.message;
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].error, c.condition);
	}
	EXPECT_EQ(counter->changed, 0);

	// Renaming moves the item to the end of the list.
	theme->rename_icon("a", "c", "Button");
	EXPECT_EQ(strings(theme->get_icon_list("Button")), (std::vector<std::string>{ "b", "c" }));
	theme->clear_icon("b", "Button");
	theme->clear_icon("c", "Button");
	// The emptied type stays listed.
	EXPECT_EQ(strings(theme->get_icon_type_list()), std::vector<std::string>{ "Button" });
}

TEST_F(ThemeTest, TypeOperations) {
	theme->add_icon_type("Button");
	EXPECT_EQ(counter->changed, 0);
	theme->add_type("Button");
	EXPECT_EQ(counter->changed, 1);

	// Removing a plain kind's type announces nothing; a resource kind's type announces once.
	theme->set_font_size("s", "T", 3);
	theme->set_font("f", "T", theme_test_new<Font>());
	counter->reset();
	theme->remove_font_size_type("T");
	EXPECT_EQ(counter->changed, 0);
	theme->remove_font_type("T");
	EXPECT_EQ(counter->changed, 1);
	EXPECT_EQ(counter->list_changed, 1);
	theme->remove_font_type("T");
	EXPECT_EQ(counter->changed, 1);

	// Renaming a type onto an existing one changes nothing, silently.
	theme->set_icon("i", "A", Ref<Texture2D>());
	theme->set_icon("j", "B", Ref<Texture2D>());
	capture.clear();
	theme->rename_icon_type("A", "B");
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(strings(theme->get_icon_list("A")), std::vector<std::string>{ "i" });

	// Types listed by source: icons before colours.
	Ref<Theme> other = theme_test_new<Theme>();
	other->set_color("c", "A", Color());
	other->set_icon("i", "B", Ref<Texture2D>());
	EXPECT_EQ(strings(other->get_type_list()), (std::vector<std::string>{ "B", "A" }));

	// clear keeps the defaults and announces also when empty.
	theme->set_default_font_size(12);
	counter->reset();
	theme->clear();
	EXPECT_EQ(counter->changed, 1);
	EXPECT_TRUE(strings(theme->get_type_list()).empty());
	EXPECT_EQ(theme->get_default_font_size(), 12);
}

TEST_F(ThemeTest, ByDataTypeDispatch) {
	theme->set_theme_item(Theme::DATA_TYPE_CONSTANT, "c", "T", 1.5);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Theme item's data type (int) does not match Variant's type (float)." });
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_value.get_type() != Variant::INT\" is true.");
	EXPECT_FALSE(theme->has_constant("c", "T"));

	// An object of another class is stored as a null item.
	Ref<StyleBox> box = theme_test_new<StyleBox>();
	theme->set_theme_item(Theme::DATA_TYPE_ICON, "i", "T", Variant(box.ptr()));
	EXPECT_EQ(strings(theme->get_icon_list("T")), std::vector<std::string>{ "i" });
	EXPECT_FALSE(theme->has_icon("i", "T"));

	theme->set_theme_item(Theme::DATA_TYPE_COLOR, "c", "T", Color(0, 1, 0));
	EXPECT_EQ(Color(theme->get_theme_item(Theme::DATA_TYPE_COLOR, "c", "T")), Color(0, 1, 0));

	// Out of range: nothing happens.
	capture.clear();
	counter->reset();
	theme->set_theme_item(Theme::DATA_TYPE_MAX, "c", "T", 1);
	EXPECT_EQ(theme->get_theme_item(Theme::DATA_TYPE_MAX, "c", "T").get_type(), Variant::NIL);
	EXPECT_FALSE(theme->has_theme_item(Theme::DATA_TYPE_MAX, "c", "T"));
	EXPECT_TRUE(theme->get_theme_item_list(Theme::DATA_TYPE_MAX, "T").is_empty());
	EXPECT_EQ(counter->changed, 0);
	EXPECT_TRUE(capture.errors.empty());

	// A variation does not take the theme-wide default font.
	theme->set_default_font(theme_test_new<Font>());
	theme->set_type_variation("Flat", "Node");
	EXPECT_FALSE(theme->has_theme_item(Theme::DATA_TYPE_FONT, "font", "Flat"));
	EXPECT_TRUE(theme->has_font("font", "Flat"));
	EXPECT_TRUE(theme->has_theme_item(Theme::DATA_TYPE_FONT, "font", "Other"));
}

// Every by-data-type operation reaches the kind it names and no other.
TEST_F(ThemeTest, ByDataTypeOperationsReachTheirOwnKind) {
	const Variant values[Theme::DATA_TYPE_MAX] = {
		Color(1, 0, 0), 3, Variant(theme_test_new<Font>().ptr()), 12, Variant(theme_test_new<ThemeTestTexture>().ptr()), Variant(theme_test_new<StyleBox>().ptr())
	};
	for (int i = 0; i < Theme::DATA_TYPE_MAX; i++) {
		SCOPED_TRACE(i);
		const Theme::DataType kind = Theme::DataType(i);
		Ref<Theme> t = theme_test_new<Theme>();
		t->set_theme_item(kind, "a", "T", values[i]);
		t->add_theme_item_type(kind, "U");
		t->rename_theme_item(kind, "a", "b", "T");
		t->rename_theme_item_type(kind, "U", "V");
		const std::vector<std::string> none;
		const std::vector<std::string> items = { "b" };
		const std::vector<std::string> types = { "T", "V" };
		for (int j = 0; j < Theme::DATA_TYPE_MAX; j++) {
			const Theme::DataType other = Theme::DataType(j);
			EXPECT_EQ(strings(t->get_theme_item_list(other, "T")), i == j ? items : none);
			EXPECT_EQ(strings(t->get_theme_item_type_list(other)), i == j ? types : none);
		}
		t->remove_theme_item_type(kind, "V");
		t->clear_theme_item(kind, "b", "T");
		EXPECT_EQ(strings(t->get_theme_item_type_list(kind)), std::vector<std::string>{ "T" });
		EXPECT_TRUE(t->get_theme_item_list(kind, "T").is_empty());
		// Out of range: nothing happens.
		t->rename_theme_item(Theme::DATA_TYPE_MAX, "a", "b", "T");
		t->clear_theme_item(Theme::DATA_TYPE_MAX, "a", "T");
		t->add_theme_item_type(Theme::DATA_TYPE_MAX, "W");
		t->remove_theme_item_type(Theme::DATA_TYPE_MAX, "T");
		t->rename_theme_item_type(Theme::DATA_TYPE_MAX, "T", "W");
		EXPECT_TRUE(t->get_theme_item_type_list(Theme::DATA_TYPE_MAX).is_empty());
		EXPECT_EQ(strings(t->get_theme_item_type_list(kind)), std::vector<std::string>{ "T" });
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ThemeTest, VariationMarkingAndLists) {
	struct Refusal {
		const char *type;
		const char *base;
		std::string message;
	};
	const Refusal refusals[] = {
		{ "", "Base", "An empty theme type cannot be marked as a variation of another type (\"Base\")." },
		{ "Node", "Base", "A type associated with a built-in class cannot be marked as a variation of another type (variation: \"Node\", base: \"Base\")." },
		{ "Mine", "", "An empty theme type cannot be the base type of a variation. Use clear_type_variation() instead if you want to unmark 'Mine' as a variation." },
		{ "a-b", "Base", "Invalid type name: 'a-b'" },
		{ "Mine", "a b", "Invalid type name: 'a b'" },
	};
	for (const Refusal &r : refusals) {
		capture.clear();
		theme->set_type_variation(r.type, r.base);
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ r.message });
	}
	EXPECT_EQ(counter->changed, 0);

	// B and D vary A, C varies B: depth-first pre-order.
	theme->set_type_variation("B", "A");
	theme->set_type_variation("C", "B");
	theme->set_type_variation("D", "A");
	EXPECT_EQ(strings(theme->get_type_variation_list("A")), (std::vector<std::string>{ "B", "C", "D" }));
	EXPECT_TRUE(theme->is_type_variation("C", "B"));
	EXPECT_FALSE(theme->is_type_variation("C", "A"));

	// Re-marking moves the variation to the new base only.
	theme->set_type_variation("D", "X");
	EXPECT_EQ(strings(theme->get_type_variation_list("A")), (std::vector<std::string>{ "B", "C" }));
	EXPECT_EQ(strings(theme->get_type_variation_list("X")), std::vector<std::string>{ "D" });

	capture.clear();
	counter->reset();
	theme->clear_type_variation("Nope");
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot clear the type variation 'Nope' because it does not exist." });
	EXPECT_EQ(counter->changed, 0);

	// A variation of itself is listed once.
	theme->set_type_variation("L", "L");
	EXPECT_EQ(strings(theme->get_type_variation_list("L")), std::vector<std::string>{ "L" });
}

TEST_F(ThemeTest, LookupChainThroughVariations) {
	struct Case {
		const char *base;
		const char *variation;
		std::vector<std::string> chain;
	};
	theme->set_type_variation("Flat", "Node");
	theme->set_type_variation("Flatter", "Flat");
	theme->set_type_variation("Odd", "Other");
	// Loops from data must end.
	theme->set_type_variation("P", "Q");
	theme->set_type_variation("Q", "P");
	theme->set_type_variation("Self", "Self");
	const Case cases[] = {
		{ "Node", "", { "Node", "Object" } },
		{ "Node", "Flat", { "Flat", "Node", "Object" } },
		{ "Node", "Flatter", { "Flatter", "Flat", "Node", "Object" } },
		{ "Node", "Odd", { "Odd", "Other", "Node", "Object" } },
		{ "Node", "Node", { "Node", "Node", "Object" } },
		{ "Unknown", "", { "Unknown" } },
		{ "", "Flat", { "Flat", "Node" } },
		{ "Node", "P", { "P", "Q", "Node", "Object" } },
		{ "Node", "Self", { "Self", "Node", "Object" } },
	};
	for (const Case &c : cases) {
		Vector<StringName> chain;
		theme->collect_type_dependencies(c.base, c.variation, chain);
		EXPECT_EQ(names(chain), c.chain) << c.base << " " << c.variation;
	}
}

TEST_F(ThemeTest, RenameAndRemoveTypeCarryVariations) {
	theme->set_type_variation("B", "A");
	theme->set_type_variation("C", "B");
	theme->set_color("c", "A", Color());
	theme->rename_type("A", "Z");
	EXPECT_TRUE(theme->is_type_variation("B", "Z"));
	EXPECT_TRUE(theme->is_type_variation("C", "Z"));
	EXPECT_TRUE(theme->has_color("c", "Z"));
	EXPECT_FALSE(theme->has_color("c", "A"));

	theme->remove_type("Z");
	EXPECT_EQ(theme->get_type_variation_base("B"), StringName());
	EXPECT_EQ(theme->get_type_variation_base("C"), StringName());
	EXPECT_FALSE(theme->has_color("c", "Z"));
}

TEST_F(ThemeTest, PropertyInterface) {
	Ref<ThemeTestTexture> icon = theme_test_new<ThemeTestTexture>();
	theme->set_constant("c", "Label", 4);
	theme->set_icon("b", "Button", icon);
	theme->set_color("a", "Button", Color(1, 0, 0));
	theme->set_color("z", "", Color(0, 0, 1));
	theme->set_icon("n", "Button", Ref<Texture2D>());

	List<PropertyInfo> list;
	theme->get_property_list(&list);
	std::vector<std::string> listed;
	bool seen_null_icon = false;
	for (const PropertyInfo &info : list) {
		if (info.name.contains_char('/') || (info.usage == PROPERTY_USAGE_GROUP && info.hint_string.ends_with("/"))) {
			listed.push_back(to_std(info.name) + (info.usage == PROPERTY_USAGE_GROUP ? " [" + to_std(info.hint_string) + "]" : ""));
		}
		if (info.name == "Button/icons/n") {
			seen_null_icon = true;
			EXPECT_EQ(info.usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL));
			EXPECT_EQ(info.class_name, StringName("Texture2D"));
		}
	}
	EXPECT_TRUE(seen_null_icon);
	EXPECT_EQ(listed, (std::vector<std::string>{ "/colors/z", "Button [Button/]", "Button/colors/a", "Button/icons/b", "Button/icons/n", "Label [Label/]", "Label/constants/c" }));

	// Reading: null items read as null, the fallbacks never reach a property.
	EXPECT_EQ(theme->get("Button/icons/b").get_validated_object(), icon.ptr());
	EXPECT_EQ(theme->get("Button/icons/missing").get_validated_object(), nullptr);
	EXPECT_EQ(int(theme->get("Label/font_sizes/none")), 16);
	EXPECT_EQ(Color(theme->get("Label/colors/none")), Color(0, 0, 0, 1));

	// Writing.
	struct Write {
		const char *path;
		Variant value;
		bool handled;
	};
	const Write writes[] = {
		{ "Label/constants/k/extra", 7, true },
		{ "Label/base_type", StringName("Node"), true },
		{ "Label/wrong/k", 1, false },
		{ "plain", 1, false },
	};
	for (const Write &w : writes) {
		bool valid = false;
		theme->set(w.path, w.value, &valid);
		EXPECT_EQ(valid, w.handled) << w.path;
	}
	EXPECT_EQ(theme->get_constant("k", "Label"), 7);
	EXPECT_EQ(theme->get_type_variation_base("Label"), StringName("Node"));

	capture.clear();
	bool valid = false;
	theme->set("Button/icons", Variant(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Invalid item name: ''" });
}

TEST_F(ThemeTest, MergeAnnouncesOnceAndOtherWins) {
	Ref<ThemeTestTexture> icon = theme_test_new<ThemeTestTexture>();
	theme->set_icon("a", "T", icon);
	theme->set_color("mine", "T", Color(1, 1, 1));
	theme->set_default_font_size(10);

	Ref<Theme> other = theme_test_new<Theme>();
	other->set_icon("a", "T", Ref<Texture2D>());
	other->set_color("theirs", "T", Color(0, 1, 0));
	other->set_type_variation("V", "T");
	other->set_default_base_scale(2.0f);

	counter->reset();
	theme->merge_with(other);
	EXPECT_EQ(counter->changed, 1);
	EXPECT_EQ(counter->list_changed, 1);
	EXPECT_FALSE(theme->has_icon("a", "T"));
	EXPECT_TRUE(theme->has_color("mine", "T"));
	EXPECT_EQ(theme->get_color("theirs", "T"), Color(0, 1, 0));
	EXPECT_TRUE(theme->is_type_variation("V", "T"));
	EXPECT_EQ(theme->get_default_font_size(), 10);
	EXPECT_EQ(theme->get_default_base_scale(), 2.0f);

	// The replaced texture no longer reaches the theme.
	counter->reset();
	icon->emit_changed();
	EXPECT_EQ(counter->changed, 0);

	// An empty theme still announces once; none announces nothing.
	theme->merge_with(theme_test_new<Theme>());
	EXPECT_EQ(counter->changed, 1);
	theme->merge_with(Ref<Theme>());
	EXPECT_EQ(counter->changed, 1);

	// Merging a theme into itself keeps its items.
	theme->merge_with(theme);
	EXPECT_TRUE(theme->has_color("theirs", "T"));
}

TEST_F(ThemeTest, ScriptInterface) {
	EXPECT_EQ(call_bound("Theme", theme.ptr(), "get_icon", { StringName("x"), StringName("T") }).get_validated_object(), fallback_icon.ptr());
	theme->set_icon("i", "", Ref<Texture2D>());
	const Vector<String> listed = call_bound("Theme", theme.ptr(), "get_icon_list", { String() });
	EXPECT_EQ(strings(listed), std::vector<std::string>{ "i" });
	EXPECT_EQ(int(theme->get("default_font_size")), -1);
	EXPECT_EQ(float(theme->get("default_base_scale")), 0.0f);
	bool valid = false;
	EXPECT_EQ(int64_t(ClassDB::get_integer_constant("Theme", "DATA_TYPE_MAX", &valid)), 6);
	EXPECT_TRUE(valid);
	EXPECT_EQ(theme->get_base_extension(), "theme");

	// 69 methods: the seven-method families per kind, then the others.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Theme", &methods, true);
	std::vector<std::string> method_names;
	for (const MethodInfo &info : methods) {
		method_names.push_back(to_std(info.name));
	}
	ASSERT_EQ(method_names.size(), 69u);
	EXPECT_EQ(method_names[0], "set_icon");
	EXPECT_EQ(method_names[6], "get_icon_type_list");
	EXPECT_EQ(method_names[41], "get_constant_type_list");
	EXPECT_EQ(method_names[42], "set_default_base_scale");
	EXPECT_EQ(method_names[68], "clear");
}

} // namespace theme_resource_test
