// The stand-in for a node of an unavailable class or scene: what it keeps,
// how it lists it, and the warnings it carries.

#include "core/object/class_db.h"
#include "scene/main/missing_node.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct MissingNodes : ::testing::Test {
	MissingNode *node = nullptr;
	void SetUp() override {
		ClassDB::register_class<Node>();
		ClassDB::register_class<MissingNode>();
		node = memnew(MissingNode);
	}
	void TearDown() override { memdelete(node); }
};

std::vector<std::string> as_strings(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (int i = 0; i < p_array.size(); i++) {
		out.push_back(p_array[i].utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(MissingNodes, KeepsRecordedNamesOnly) {
	bool valid = false;
	node->set("speed", 3, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(node->get("speed"), Variant());

	node->set_recording_properties(true);
	node->set("speed", 3, &valid);
	EXPECT_TRUE(valid);
	node->set("size", 1);
	node->set("speed", 4);
	// A property of Node goes to Node, even while recording.
	node->set("name", "Kept");
	node->set_recording_properties(false);
	EXPECT_EQ(String(node->get_name()), "Kept");

	node->set("speed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->get("speed"), Variant(5));
	node->set("colour", 1, &valid);
	EXPECT_FALSE(valid);
	node->get("colour", &valid);
	EXPECT_FALSE(valid);

	// Kept names follow the registered ones, in first-recorded order, with
	// the type they hold now and the default usage.
	node->set("size", "large");
	List<PropertyInfo> list;
	node->get_property_list(&list);
	std::vector<std::string> names;
	PropertyInfo size_info;
	for (const PropertyInfo &info : list) {
		names.push_back(String(info.name).utf8().get_data());
		if (info.name == "size") {
			size_info = info;
		}
	}
	const auto category = std::find(names.begin(), names.end(), "MissingNode");
	ASSERT_LE(category + 7, names.end());
	EXPECT_EQ(std::vector<std::string>(category, category + 7),
			(std::vector<std::string>{ "MissingNode", "original_class", "original_scene", "recording_properties", "recording_signals", "speed", "size" }));
	EXPECT_EQ(size_info.type, Variant::STRING);
	EXPECT_EQ(size_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	for (const PropertyInfo &info : list) {
		if (info.name == "original_class" || info.name == "recording_signals") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE)) << String(info.name).utf8().get_data();
		}
	}

	node->set_recording_signals(true);
	EXPECT_TRUE(node->is_recording_signals());
	EXPECT_FALSE(node->is_recording_properties());
}

TEST_F(MissingNodes, WarningsNameWhatWasLost) {
	EXPECT_EQ(as_strings(node->get_configuration_warnings()), (std::vector<std::string>{ "Unrecognized missing node. Check scene dependency errors for details." }));

	node->set_original_class("FancyBody");
	EXPECT_EQ(as_strings(node->get_configuration_warnings()),
			(std::vector<std::string>{
					"This node was saved as class type 'FancyBody', which was no longer available when this scene was loaded.",
					"Data from the original node is kept as a placeholder until this type of node is available again. It can hence be safely re-saved without risk of data loss." }));

	// The scene takes precedence over the class.
	node->set_original_scene("res://gone.tscn");
	EXPECT_EQ(as_strings(node->get_configuration_warnings()),
			(std::vector<std::string>{
					"This node was an instance of scene 'res://gone.tscn', which was no longer available when this scene was loaded.",
					"Saving current scene will discard instance and all its properties, including editable children edits (if existing)." }));
}
