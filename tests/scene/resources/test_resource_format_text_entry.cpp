// The text format's loader entry: which paths and types it answers for, and
// the queries that read only a file's header.

#include "scene/resources/resource_format_text.h"

#include "tests/scene/resources/text_resource_test_fixture.h"

#include <gtest/gtest.h>

class TextEntryTest : public TextResourceFixture {};

TEST_F(TextEntryTest, ExtensionsByType) {
	const struct {
		const char *type;
		std::vector<std::string> extensions;
	} cases[] = {
		{ "", { "ovscn", "ovres" } },
		{ "Resource", { "ovscn", "ovres" } },
		{ "RefCounted", { "ovscn", "ovres" } },
		{ "PackedScene", { "ovscn" } },
		{ "OVExtension", {} },
		{ "BinaryBagResource", { "ovres" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		List<String> extensions;
		text_loader->get_recognized_extensions_for_type(c.type, &extensions);
		EXPECT_EQ(to_std_list(extensions), c.extensions);
	}

	EXPECT_FALSE(text_loader->recognize_path("res://a.ovres", "PackedScene"));
	EXPECT_TRUE(text_loader->recognize_path("res://A.OVSCN"));
	EXPECT_TRUE(text_loader->recognize_path("res://a.ovres", "BinaryBagResource"));
	EXPECT_FALSE(text_loader->recognize_path("res://a.res"));
	EXPECT_TRUE(text_loader->handles_type("AnyTypeAtAll"));
	EXPECT_TRUE(text_loader->has_custom_uid_support());
}

// Type, script class and unique id come from the header alone.
TEST_F(TextEntryTest, HeaderQueries) {
	const std::string uid = to_std(ResourceUID::get_singleton()->id_to_text(0x4444));
	put("thing.ovres", "[ov_resource type=\"OldBagName\" script_class=\"Thing\" format=3 uid=\"" + uid + "\"]\n\n[resource]\n");
	put("scene.ovscn", "[ov_scene format=3 uid=\"" + uid + "\"]\n\n[node name=\"R\" type=\"Node\"]\n");
	put("plain.ovres", "[ov_resource type=\"BinaryBagResource\"]\n\n[resource]\n");
	ClassDB::add_class_alias("OldBagName", "BinaryBagResource");

	EXPECT_EQ(text_loader->get_resource_type("res://thing.ovres"), "BinaryBagResource");
	EXPECT_EQ(text_loader->get_resource_type("res://plain.ovres"), "BinaryBagResource");
	EXPECT_EQ(text_loader->get_resource_type("res://NOT_THERE.OVSCN"), "PackedScene");
	EXPECT_EQ(text_loader->get_resource_type("res://not_there.ovres"), "");
	EXPECT_EQ(text_loader->get_resource_type("res://thing.txt"), "");

	EXPECT_EQ(text_loader->get_resource_script_class("res://thing.ovres"), "Thing");
	EXPECT_EQ(text_loader->get_resource_script_class("res://plain.ovres"), "");
	EXPECT_EQ(text_loader->get_resource_script_class("res://scene.ovscn"), "");

	EXPECT_EQ(text_loader->get_resource_uid("res://thing.ovres"), 0x4444);
	EXPECT_EQ(text_loader->get_resource_uid("res://scene.ovscn"), 0x4444);
	EXPECT_EQ(text_loader->get_resource_uid("res://plain.ovres"), ResourceUID::INVALID_ID);
	EXPECT_EQ(text_loader->get_resource_uid("res://thing.res"), ResourceUID::INVALID_ID);
	EXPECT_EQ(text_loader->get_resource_uid("res://not_there.ovres"), ResourceUID::INVALID_ID);

	// Headers that cannot answer: reported, empty.
	put("newer.ovres", "[ov_resource type=\"BinaryBagResource\" script_class=\"Thing\" format=5]\n");
	put("typeless.ovres", "[ov_resource format=3]\n");
	ErrorCapture capture;
	EXPECT_EQ(text_loader->get_resource_type("res://newer.ovres"), "");
	EXPECT_EQ(text_loader->get_resource_script_class("res://newer.ovres"), "");
	EXPECT_EQ(count_text(capture, "res://newer.ovres:1 - Parse Error: Saved with newer format version."), 2);
	EXPECT_EQ(text_loader->get_resource_type("res://typeless.ovres"), "");
	EXPECT_EQ(count_text(capture, "res://typeless.ovres:1 - Parse Error: Missing 'type' field in 'ov_resource' tag."), 1);
}

// The loader is found by the resource loader for its extensions; a file that
// cannot be opened is reported.
TEST_F(TextEntryTest, LoadsThroughTheResourceLoader) {
	put("via.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\nv_x = 4\n");
	Error err = FAILED;
	Ref<BinaryBagResource> loaded = ResourceLoader::load("res://via.ovres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->take("v_x"), Variant(4));
	EXPECT_EQ(loaded->get_path(), "res://via.ovres");
	EXPECT_EQ(ResourceLoader::get_resource_type("res://via.ovres"), "BinaryBagResource");

	ErrorCapture capture;
	err = OK;
	EXPECT_TRUE(load_text("res://absent.ovres", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_EQ(count_text(capture, "Cannot open file 'res://absent.ovres'."), 1);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err != OK\" is true. Returning: Ref<Resource>()");
}
