#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

TEST(MissingResource, RecordsPropertiesWhileRecording) {
	Ref<MissingResource> missing;
	missing.instantiate();
	EXPECT_EQ(missing->get_saved_class_name(), "");

	missing->set_original_class("FancyMaterial");
	missing->set_recording_properties(true);
	missing->set("albedo", 1);
	missing->set("roughness", 0.5);
	missing->set("albedo", "red"); // Same name again: one entry, first place, new value.
	missing->set("resource_name", "Kept"); // Resource's own property, not recorded.
	missing->set_recording_properties(false);

	EXPECT_EQ(missing->get_saved_class_name(), "FancyMaterial");
	EXPECT_EQ(missing->get_class(), "MissingResource");
	EXPECT_EQ(missing->get_name(), "Kept");

	// Recording off: stored names change, new names are not handled.
	bool valid = false;
	missing->set("roughness", 0.25, &valid);
	EXPECT_TRUE(valid);
	missing->set("metallic", 1.0, &valid);
	EXPECT_FALSE(valid);
	missing->get("metallic", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing->get("roughness", &valid), Variant(0.25));
	EXPECT_TRUE(valid);

	List<PropertyInfo> plist;
	missing->get_property_list(&plist);
	std::vector<std::string> stored;
	bool after_category = false;
	for (const PropertyInfo &info : plist) {
		if (info.name == "MissingResource" && (info.usage & PROPERTY_USAGE_CATEGORY)) {
			after_category = true;
			continue;
		}
		if (info.name == "original_class" || info.name == "recording_properties") {
			EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_NONE) << to_std(info.name);
			continue;
		}
		if (after_category && info.name != "script") {
			stored.push_back(to_std(info.name));
			EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
			EXPECT_EQ(info.type, info.name == "albedo" ? Variant::STRING : Variant::FLOAT);
		}
	}
	EXPECT_TRUE(after_category);
	EXPECT_EQ(stored, (std::vector<std::string>{ "albedo", "roughness" }));
}

TEST(MissingResource, ScriptFacingProperties) {
	ClassDB::register_class<MissingResource>();
	Ref<MissingResource> missing;
	missing.instantiate();
	missing->set("original_class", "Gone");
	missing->set("recording_properties", true);
	EXPECT_EQ(missing->get_original_class(), "Gone");
	EXPECT_TRUE(missing->is_recording_properties());
	EXPECT_EQ(call_bound("MissingResource", missing.ptr(), "get_original_class"), Variant("Gone"));
}
