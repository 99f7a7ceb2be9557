// The indexed property helper: parsing of family property names, reads, writes
// and reverts through the owner's accessors, the property list, instance
// set-up from a base helper and the release of the shared call objects.

#include "core/object/object.h"
#include "scene/indexed_property_helper.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace indexed_property_helper_test {

// An owner with a list of entries of two fields, exposed as item_N/text and
// item_N/checked; every accessor call is recorded.
class HelperOwner : public Object {
	OVCLASS(HelperOwner, Object);

public:
	int count = 3;
	std::vector<std::string> texts = { "a", "b", "c" };
	std::vector<bool> checked = { false, true, false };
	std::vector<std::string> calls;
	// Reads of the item_N/extra properties, which the owner serves itself.
	int extra_reads = 0;

	int get_item_count() const { return count; }
	void set_item_text(int p_index, const String &p_text) {
		calls.push_back("set_text " + std::to_string(p_index) + " " + to_std(p_text));
		if (p_index >= 0 && p_index < int(texts.size())) {
			texts[p_index] = to_std(p_text);
		}
	}
	String get_item_text(int p_index) const {
		const_cast<HelperOwner *>(this)->calls.push_back("get_text " + std::to_string(p_index));
		return String::utf8(texts[p_index].c_str());
	}
	void set_item_checked(int p_index, bool p_checked) {
		calls.push_back("set_checked " + std::to_string(p_index));
		checked[p_index] = p_checked;
	}
	bool is_item_checked(int p_index) const {
		const_cast<HelperOwner *>(this)->calls.push_back("get_checked " + std::to_string(p_index));
		return checked[p_index];
	}

	IndexedPropertyHelper helper;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const String name = p_name;
		if (name.ends_with("/extra")) {
			const_cast<HelperOwner *>(this)->extra_reads++;
		}
		if (name.ends_with("/extra") || name.ends_with("/other")) {
			r_ret = 7;
			return true;
		}
		return false;
	}
};

class IndexedPropertyHelperTest : public ::testing::Test {
protected:
	IndexedPropertyHelper base;
	HelperOwner *owner = nullptr;

	void SetUp() override {
		base.set_prefix("item_");
		base.set_count_getter(&HelperOwner::get_item_count);
		base.add_field(PropertyInfo(Variant::STRING, "text"), String(), &HelperOwner::set_item_text, &HelperOwner::get_item_text);
		base.add_field(PropertyInfo(Variant::BOOL, "checked"), false, &HelperOwner::set_item_checked, &HelperOwner::is_item_checked);
		owner = memnew(HelperOwner);
		owner->helper.setup_for_instance(base, owner);
	}

	void TearDown() override {
		memdelete(owner);
		base.release_fields();
	}
};

struct NameCase {
	const char *name;
	bool get;
	bool set;
	bool get_revert;
	bool can_revert;
};

TEST_F(IndexedPropertyHelperTest, NamesAreParsedAndRangeChecked) {
	const NameCase cases[] = {
		{ "item_2/text", true, true, true, true },
		{ "item_01/text", true, true, true, true },
		{ "item_+1/text", true, true, true, true },
		{ "item_3/text", false, false, false, true },
		{ "item_-1/text", false, false, false, true },
		// Past the 32-bit range: refused, never wrapped onto a valid entry.
		{ "item_4294967297/text", false, false, false, true },
		{ "item_99999999999999999999999/text", false, false, false, true },
		{ "item_1/nosuchfield", false, false, false, false },
		{ "item_x/text", false, false, false, false },
		{ "item_/text", false, false, false, false },
		{ "item_1", false, false, false, false },
		{ "items", false, false, false, false },
		{ "item_1/text/extra", false, false, false, false },
		{ "tab_1/text", false, false, false, false },
	};
	ErrorCapture capture;
	for (const NameCase &c : cases) {
		SCOPED_TRACE(c.name);
		const IndexedPropertyHelper &h = owner->helper;
		Variant value = "untouched";
		EXPECT_EQ(h.property_get_value(c.name, value), c.get);
		if (!c.get) {
			EXPECT_EQ(value, Variant("untouched"));
		}
		Variant revert = "untouched";
		EXPECT_EQ(h.property_get_revert(c.name, revert), c.get_revert);
		EXPECT_EQ(revert, c.get_revert ? Variant(String()) : Variant("untouched"));
		EXPECT_EQ(h.property_can_revert(c.name), c.can_revert);
		owner->calls.clear();
		EXPECT_EQ(h.property_set_value(c.name, "new"), c.set);
		EXPECT_EQ(owner->calls.size(), c.set ? 1u : 0u);
	}
	// The helper prints nothing, also for index texts too long for any integer.
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(IndexedPropertyHelperTest, ReadsAndWritesGoThroughTheAccessorsWithTheIndex) {
	Variant value;
	ASSERT_TRUE(owner->helper.property_get_value("item_01/checked", value));
	EXPECT_EQ(value, Variant(true));
	ASSERT_TRUE(owner->helper.property_set_value("item_2/text", "zed"));
	EXPECT_EQ(owner->texts[2], "zed");
	ASSERT_TRUE(owner->helper.property_get_value("item_2/text", value));
	EXPECT_EQ(value, Variant("zed"));
	EXPECT_EQ(owner->calls, (std::vector<std::string>{ "get_checked 1", "set_text 2 zed", "get_text 2" }));

	// The form check parses the index without a range check.
	int index = -5;
	EXPECT_TRUE(owner->helper.is_field_name("item_7/text", &index));
	EXPECT_EQ(index, 7);
	EXPECT_FALSE(owner->helper.is_field_name("item_7/none", &index));
}

TEST_F(IndexedPropertyHelperTest, ListHoldsEveryEntryInOrderAndDropsStorageOfDefaults) {
	owner->texts = { "", "b", "" };
	owner->checked = { false, true, true };
	List<PropertyInfo> list;
	owner->helper.get_property_list(&list);
	std::vector<std::string> names;
	std::vector<bool> stored;
	for (const PropertyInfo &info : list) {
		names.push_back(to_std(info.name));
		stored.push_back((info.usage & PROPERTY_USAGE_STORAGE) != 0);
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "item_0/text", "item_0/checked", "item_1/text", "item_1/checked", "item_2/text", "item_2/checked" }));
	EXPECT_EQ(stored, (std::vector<bool>{ false, false, true, true, false, true }));
	EXPECT_EQ(list.front()->get().type, Variant::STRING);

	for (int count : { 0, -4 }) {
		owner->count = count;
		List<PropertyInfo> empty;
		owner->helper.get_property_list(&empty);
		EXPECT_EQ(empty.size(), 0) << count;
	}
}

TEST_F(IndexedPropertyHelperTest, StoreIfNullFieldsAreListedWithoutReading) {
	base.add_field(PropertyInfo(Variant::INT, "extra", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_STORE_IF_NULL), 7);
	base.add_field(PropertyInfo(Variant::INT, "other"), 7);
	owner->helper.setup_for_instance(base, owner);
	owner->count = 1;
	owner->calls.clear();
	List<PropertyInfo> list;
	owner->helper.get_property_list(&list);
	ASSERT_EQ(list.size(), 4);
	// "extra" is never read and keeps its storage; "other" (no accessors) is
	// read through Object::get of its full name and equals its default.
	auto it = list.begin();
	++it;
	++it;
	EXPECT_EQ(to_std(it->name), "item_0/extra");
	EXPECT_TRUE(it->usage & PROPERTY_USAGE_STORAGE);
	++it;
	EXPECT_EQ(to_std(it->name), "item_0/other");
	EXPECT_FALSE(it->usage & PROPERTY_USAGE_STORAGE);
	EXPECT_EQ(owner->extra_reads, 0);
}

TEST_F(IndexedPropertyHelperTest, RegisteringAFieldAgainReplacesItInPlace) {
	base.add_field(PropertyInfo(Variant::STRING, "text", PROPERTY_HINT_MULTILINE_TEXT), "none", &HelperOwner::set_item_text, &HelperOwner::get_item_text);
	ASSERT_EQ(base.fields.size(), 2u);
	EXPECT_EQ(to_std(base.fields.begin()->key), "text");
	EXPECT_EQ(base.fields.begin()->value.description.hint, PROPERTY_HINT_MULTILINE_TEXT);
	EXPECT_EQ(base.fields.begin()->value.revert_value, Variant("none"));
	EXPECT_TRUE(base.has_fields());
}

TEST_F(IndexedPropertyHelperTest, InstanceSharesTheCallObjectsButNotTheBeyondLengthFlag) {
	base.allow_set_beyond_length = true;
	HelperOwner *other = memnew(HelperOwner);
	other->helper.setup_for_instance(base, other);
	EXPECT_FALSE(other->helper.allow_set_beyond_length);
	EXPECT_EQ(other->helper.bound_object, other);
	EXPECT_EQ(other->helper.count_getter, base.count_getter);
	EXPECT_EQ(other->helper.fields.getptr("text")->write_method, base.fields.getptr("text")->write_method);
	// Releasing an instance helper forgets its copy and leaves the shared call
	// objects to the base.
	other->helper.release_fields();
	EXPECT_FALSE(other->helper.has_fields());
	memdelete(other);
	Variant value;
	EXPECT_TRUE(owner->helper.property_get_value("item_0/text", value));
}

TEST_F(IndexedPropertyHelperTest, WritesBeyondTheLengthWhenAllowed) {
	owner->count = 2;
	owner->helper.allow_set_beyond_length = true;
	owner->calls.clear();
	EXPECT_TRUE(owner->helper.property_set_value("item_5/text", "far"));
	EXPECT_EQ(owner->calls, (std::vector<std::string>{ "set_text 5 far" }));
	Variant value;
	EXPECT_FALSE(owner->helper.property_get_value("item_5/text", value));
	EXPECT_FALSE(owner->helper.property_get_revert("item_5/text", value));
	EXPECT_FALSE(owner->helper.property_set_value("item_-1/text", "neg"));
}

TEST(IndexedPropertyHelperPrefix, PrefixMayHoldASlash) {
	IndexedPropertyHelper base;
	base.set_prefix("popup/item_");
	base.add_field(PropertyInfo(Variant::BOOL, "checked"), false);
	int index = -1;
	EXPECT_TRUE(base.is_field_name("popup/item_0/checked", &index));
	EXPECT_EQ(index, 0);
	EXPECT_FALSE(base.is_field_name("item_0/checked"));
	EXPECT_FALSE(base.is_field_name("popup/item_0"));
	// No bound object and no count getter: nothing is in range, nothing listed.
	Variant value;
	EXPECT_FALSE(base.property_get_value("popup/item_0/checked", value));
	List<PropertyInfo> list;
	base.get_property_list(&list);
	EXPECT_EQ(list.size(), 0);
	base.release_fields();
}

TEST(IndexedPropertyHelperRelease, BaseReleasesItsCallObjects) {
	// Leak checking (LSan) shows whether every call object is deleted. The
	// process-wide list of registered bases is left alone: classes bound in
	// other tests keep their base helpers registered there.
	IndexedPropertyHelper base;
	base.set_prefix("item_");
	base.set_count_getter(&HelperOwner::get_item_count);
	base.add_field(PropertyInfo(Variant::STRING, "text"), String(), &HelperOwner::set_item_text, &HelperOwner::get_item_text);
	base.add_field(PropertyInfo(Variant::STRING, "text"), "again", &HelperOwner::set_item_text, &HelperOwner::get_item_text);
	base.add_field(PropertyInfo(Variant::BOOL, "checked"), false);
	base.release_fields();
	EXPECT_FALSE(base.has_fields());
	EXPECT_EQ(base.count_getter, nullptr);
	base.release_fields();
}

} // namespace indexed_property_helper_test
