// Dependency listing, dependency renaming and the class scan of text files,
// through the format loader's entry.

#include "scene/resources/resource_format_text.h"

#include "tests/scene/resources/text_resource_test_fixture.h"

#include <gtest/gtest.h>

class TextDepsTest : public TextResourceFixture {
protected:
	std::string uid_text(ResourceUID::ID p_id) { return to_std(ResourceUID::get_singleton()->id_to_text(p_id)); }

	std::vector<std::string> dependencies(const char *p_path, bool p_add_types) {
		List<String> deps;
		text_loader->get_dependencies(p_path, &deps, p_add_types);
		return to_std_list(deps);
	}

	std::vector<std::string> classes_used(const char *p_path) {
		HashSet<StringName> classes;
		text_loader->get_classes_used(p_path, &classes);
		std::vector<std::string> names;
		for (const StringName &name : classes) {
			names.push_back(to_std(String(name)));
		}
		std::sort(names.begin(), names.end());
		return names;
	}
};

// One entry per external tag: the unique id text when the tag has a usable
// one (registered or not), else the resolved path; then the type and the
// path as written.
TEST_F(TextDepsTest, DependenciesListEveryExternalTag) {
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("sub").c_str())), OK);
	const std::string uid = uid_text(0x2222);
	put("sub/deps.ovscn",
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"Texture2D\" uid=\"" +
					uid + "\" path=\"res://tex.png\" id=\"1\"]\n"
						  "[ext_resource type=\"PackedScene\" path=\"inner.ovscn\" id=\"2\"]\n"
						  "[ext_resource type=\"Script\" uid=\"uid://bad_text\" path=\"../s.gd\" id=\"3\"]\n\n"
						  "[node name=\"R\" type=\"Node\" instance=ExtResource(\"2\")]\n");

	EXPECT_EQ(dependencies("res://sub/deps.ovscn", true), (std::vector<std::string>{ uid + "::Texture2D::res://tex.png", "res://sub/inner.ovscn::PackedScene", "res://s.gd::Script" }));
	EXPECT_EQ(dependencies("res://sub/deps.ovscn", false), (std::vector<std::string>{ uid + "::::res://tex.png", "res://sub/inner.ovscn", "res://s.gd" }));

	// No external tags: nothing. A file whose external tags are its last tags
	// ends with a report, keeping what it listed.
	put("none.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\n");
	EXPECT_TRUE(dependencies("res://none.ovres", true).empty());
	put("only.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n");
	{
		ErrorCapture capture;
		EXPECT_EQ(dependencies("res://only.ovres", false), (std::vector<std::string>{ "res://a.png" }));
		EXPECT_EQ(count_text(capture, "res://only.ovres:4 - Parse Error: Unexpected end of file."), 1);
	}
	// A missing file is reported and lists nothing.
	ErrorCapture capture;
	EXPECT_TRUE(dependencies("res://missing.ovres", true).empty());
	EXPECT_EQ(count_text(capture, "Method/function failed."), 1);
}

// Renaming rewrites the header and each external tag through the map and
// copies the rest byte for byte; a relative path stays relative.
TEST_F(TextDepsTest, RenameRewritesExternalTagsAndKeepsTheRest) {
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("sub").c_str())), OK);
	const std::string own_uid = uid_text(0x3333);
	const std::string tail = "\n\n[node name=\"R\" type=\"Node\"]\n; kept comment\nx = ExtResource(\"1\")\n";
	put("sub/scene.ovscn",
			"[ov_scene uid=\"" + own_uid + "\" format=3 extra=1]\n; lost comment\n\n"
										   "[ext_resource path=\"res://old.png\" type=\"Texture2D\" id=\"1\"]\n"
										   "[ext_resource type=\"Texture2D\" path=\"../old.png\" id=\"2\"]\n"
										   "[ext_resource type=\"Texture2D\" path=\"keep.png\" id=3]" +
					tail);
	HashMap<String, String> map;
	map["res://old.png"] = "res://new/new.png";
	EXPECT_EQ(text_loader->rename_dependencies("res://sub/scene.ovscn", map), OK);
	EXPECT_EQ(read_file(disk("sub/scene.ovscn")),
			"[ov_scene format=3 uid=\"" + own_uid + "\"]\n\n"
													"[ext_resource type=\"Texture2D\" path=\"res://new/new.png\" id=\"1\"]\n"
													"[ext_resource type=\"Texture2D\" path=\"../new/new.png\" id=\"2\"]\n"
													"[ext_resource type=\"Texture2D\" path=\"./keep.png\" id=\"3\"]\n" +
					tail.substr(1));
	EXPECT_FALSE(FileAccess::exists("res://sub/scene.ovscn.depren"));

	// A resource file keeps its type and script class; a missing format reads as 4.
	put("res.ovres",
			"[ov_resource type=\"BinaryBagResource\" script_class=\"Thing\"]\n"
			"[ext_resource type=\"Texture2D\" path=\"res://old.png\" id=\"a\"]\n[resource]\n");
	EXPECT_EQ(text_loader->rename_dependencies("res://res.ovres", HashMap<String, String>()), OK);
	EXPECT_EQ(read_file(disk("res.ovres")),
			"[ov_resource type=\"BinaryBagResource\" script_class=\"Thing\" format=4]\n\n"
			"[ext_resource type=\"Texture2D\" path=\"res://old.png\" id=\"a\"]\n[resource]\n");

	// A path holding a quote is written escaped, so it reads back as one field.
	map.clear();
	map["res://old.png"] = "res://we\"ird.png";
	put("quote.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[ext_resource type=\"Texture2D\" path=\"res://old.png\" id=\"1\"]\n[resource]\n");
	EXPECT_EQ(text_loader->rename_dependencies("res://quote.ovres", map), OK);
	EXPECT_EQ(dependencies("res://quote.ovres", true), (std::vector<std::string>{ "res://we\"ird.png::Texture2D" }));
}

// Files without external tags are left alone; a failed rewrite leaves the file
// whole and no copy behind; a missing file is refused.
TEST_F(TextDepsTest, RenameFailuresLeaveTheFileWhole) {
	const std::string plain = "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\nv = 1\n";
	put("plain.ovres", plain);
	HashMap<String, String> map;
	map["res://a.png"] = "res://b.png";
	EXPECT_EQ(text_loader->rename_dependencies("res://plain.ovres", map), OK);
	EXPECT_EQ(read_file(disk("plain.ovres")), plain);
	EXPECT_FALSE(FileAccess::exists("res://plain.ovres.depren"));

	const struct {
		const char *what;
		std::string text;
		Error error;
	} cases[] = {
		{ "external tag without id", "[ov_resource type=\"BinaryBagResource\" format=3]\n[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n[ext_resource type=\"Texture2D\" path=\"res://a.png\"]\n[resource]\n", ERR_FILE_CORRUPT },
		{ "file ends after the external tags", "[ov_resource type=\"BinaryBagResource\" format=3]\n[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]", ERR_FILE_CORRUPT },
		{ "newer format", "[ov_resource type=\"BinaryBagResource\" format=9]\n[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n", ERR_FILE_UNRECOGNIZED },
		{ "broken header", "[ov_resource type=\n", ERR_PARSE_ERROR },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		put("broken.ovres", c.text);
		ErrorCapture capture;
		EXPECT_EQ(text_loader->rename_dependencies("res://broken.ovres", map), c.error);
		EXPECT_FALSE(capture.errors.empty());
		EXPECT_EQ(read_file(disk("broken.ovres")), c.text);
		EXPECT_FALSE(FileAccess::exists("res://broken.ovres.depren"));
	}

	// The copy cannot be created (a folder holds its name): refused, the file whole.
	const std::string with_ext = "[ov_resource type=\"BinaryBagResource\" format=3]\n[ext_resource type=\"Texture2D\" path=\"res://a.png\" id=\"1\"]\n[resource]\n";
	put("blocked.ovres", with_ext);
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("blocked.ovres.depren").c_str())), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(text_loader->rename_dependencies("res://blocked.ovres", map), ERR_CANT_CREATE);
		EXPECT_EQ(count_text(capture, "Cannot create file 'res://blocked.ovres.depren'."), 1);
	}
	EXPECT_EQ(read_file(disk("blocked.ovres")), with_ext);
	EXPECT_TRUE(DirAccess::dir_exists_absolute(String::utf8(disk("blocked.ovres.depren").c_str())));

	ErrorCapture capture;
	EXPECT_EQ(text_loader->rename_dependencies("res://missing.ovres", map), ERR_CANT_OPEN);
	EXPECT_EQ(count_text(capture, "Method/function failed. Returning: ERR_CANT_OPEN"), 1);
}

// The class scan: the main type, each sub-resource type and each node type,
// skipping values (references read as nothing) and stopping at the first tag
// after the nodes.
TEST_F(TextDepsTest, ClassesUsed) {
	put("classes.ovscn",
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inner.ovscn\" id=\"1\"]\n\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"a\"]\nv = ExtResource(\"1\")\n\n"
			"[node name=\"R\" type=\"Node2D\"]\nsub = SubResource(\"a\")\n\n"
			"[node name=\"I\" parent=\".\" instance=ExtResource(\"1\")]\n\n"
			"[node name=\"C\" type=\"Label\" parent=\".\"]\n\n"
			"[connection signal=\"s\" from=\".\" to=\".\" method=\"m\"]\n\n"
			"[node name=\"After\" type=\"NotScanned\" parent=\".\"]\n");
	EXPECT_EQ(classes_used("res://classes.ovscn"), (std::vector<std::string>{ "BinaryBagResource", "Label", "Node2D", "PackedScene" }));

	put("classes.ovres",
			"[ov_resource type=\"BinaryDefaultsResource\" format=3]\n\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"a\"]\n\n"
			"[resource]\nv = SubResource(\"a\")\n");
	EXPECT_EQ(classes_used("res://classes.ovres"), (std::vector<std::string>{ "BinaryBagResource", "BinaryDefaultsResource" }));

	// A resource file with a node section is refused after what it found.
	put("node.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[sub_resource type=\"BinaryDefaultsResource\" id=\"a\"]\n\n[node name=\"R\" type=\"Node\"]\n");
	{
		ErrorCapture capture;
		EXPECT_EQ(classes_used("res://node.ovres"), (std::vector<std::string>{ "BinaryBagResource", "BinaryDefaultsResource" }));
		EXPECT_EQ(count_text(capture, "res://node.ovres:5 - Parse Error: Unexpected 'node' tag in a resource file."), 1);
	}
	// A missing file adds nothing, silently.
	ErrorCapture capture;
	EXPECT_TRUE(classes_used("res://missing.ovres").empty());
	EXPECT_TRUE(capture.errors.empty());
}
