// The text format's reader: every value type, sub-resources and their
// references, external resources, the cache modes, progress, and malformed
// files refused with their errors.

#include "scene/resources/resource_format_text.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4i.h"
#include "core/variant/typed_dictionary.h"
#include "core/variant/variant_parser.h"
#include "tests/scene/resources/text_resource_test_fixture.h"

#include <gtest/gtest.h>

namespace {

// A value in the notation the text format writes.
std::string text_value_of(const Variant &p_value) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, text, nullptr, nullptr, false), OK);
	return to_std(text);
}

// Records the load progress each time one of its properties is set.
class TextProgressProbe : public Resource {
	OVCLASS(TextProgressProbe, Resource);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (watched) {
			seen.push_back(*watched);
		}
		return true;
	}

public:
	static inline const float *watched = nullptr;
	static inline std::vector<float> seen;
};

} // namespace

class TextLoaderTest : public TextResourceFixture {};

// Each value type, written by the value writer as a property line of the main
// resource, reads back as the same value.
TEST_F(TextLoaderTest, EveryValueTypeReadsBack) {
	Projection projection;
	projection.columns[0] = Vector4(1, 2, 3, 4);
	projection.columns[3] = Vector4(-1, 0.5, 7, 1);
	Dictionary dict;
	dict["a"] = 1;
	dict[2] = Vector2(1, 2);
	const struct {
		const char *name;
		Variant value;
	} cases[] = {
		{ "v_nil", Variant() },
		{ "v_bool", true },
		{ "v_int", int64_t(-9007199254740993) },
		{ "v_float", 0.1 },
		{ "v_string", String::utf8("quote \" backslash \\ line\nünï") },
		{ "v_vector2", Vector2(1.5, -2) },
		{ "v_vector2i", Vector2i(3, -4) },
		{ "v_rect2", Rect2(1, 2, 3, 4) },
		{ "v_rect2i", Rect2i(-1, -2, 3, 4) },
		{ "v_vector3", Vector3(1, 2, 3.25) },
		{ "v_vector3i", Vector3i(1, 2, 3) },
		{ "v_vector4", Vector4(1, 2, 3, 4) },
		{ "v_vector4i", Vector4i(1, 2, 3, 4) },
		{ "v_transform2d", Transform2D(0.5, Vector2(3, 4)) },
		{ "v_plane", Plane(Vector3(0, 1, 0), 2) },
		{ "v_quaternion", Quaternion(0, 0, 0.6, 0.8) },
		{ "v_aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "v_basis", Basis(Vector3(1, 0, 0), 0.5) },
		{ "v_transform3d", Transform3D(Basis(Vector3(0, 1, 0), 0.25), Vector3(7, 8, 9)) },
		{ "v_projection", projection },
		{ "v_color", Color(0.25, 0.5, 0.75, 1) },
		{ "v_string_name", StringName("a name") },
		{ "v_node_path", NodePath("../a/b:c") },
		{ "v_array", Array({ 1, "two", Array({ 3.5 }) }) },
		{ "v_typed_array", TypedArray<int>({ 1, 2 }) },
		{ "v_dictionary", dict },
		{ "v_bytes", PackedByteArray({ 0, 1, 255 }) },
		{ "v_int32s", PackedInt32Array({ -1, 2147483647 }) },
		{ "v_int64s", PackedInt64Array({ int64_t(1) << 40 }) },
		{ "v_float32s", PackedFloat32Array({ 0.1f, -2 }) },
		{ "v_float64s", PackedFloat64Array({ 0.1, 1e300 }) },
		{ "v_strings", PackedStringArray({ "a", "b c" }) },
		{ "v_vector2s", PackedVector2Array({ Vector2(1, 2) }) },
		{ "v_vector3s", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "v_colors", PackedColorArray({ Color(1, 0, 0, 1) }) },
		{ "v_vector4s", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
	};

	std::string text = "[ov_resource type=\"BinaryBagResource\" format=4]\n\n[resource]\n";
	for (const auto &c : cases) {
		text += std::string(c.name) + " = " + text_value_of(c.value) + "\n";
	}
	Error err = FAILED;
	Ref<BinaryBagResource> loaded = put_and_load("values.ovres", text, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(loaded->holds(c.name));
		const Variant got = loaded->take(c.name);
		EXPECT_EQ(got.get_type(), c.value.get_type());
		EXPECT_TRUE(got.hash_compare(c.value)) << to_std(got.stringify()) << " != " << to_std(c.value.stringify());
	}
	EXPECT_EQ(loaded->get_path(), "res://values.ovres"); // A path cache only: the cache is not used.
	EXPECT_FALSE(ResourceCache::has("res://values.ovres"));
	EXPECT_EQ(Array(loaded->take("v_typed_array")).get_typed_builtin(), Variant::INT);

	// Format 3 files read alike, with byte arrays as lists of numbers.
	loaded = put_and_load("v3.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\nv_bytes = PackedByteArray(1, 2)\n", &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(PackedByteArray(loaded->take("v_bytes")), PackedByteArray({ 1, 2 }));
}

// Sub-resources: each gets the file's path and its id, may name itself and
// earlier ones, and fills the main resource; comments and blank lines count
// only as lines.
TEST_F(TextLoaderTest, SubResourcesAndTheirReferences) {
	const std::string text =
			"; a comment before the header\n"
			"[ov_resource type=\"BinaryBagResource\" format=3 uid=\"uid://bogus_not_valid\"]\n"
			"\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"first\"]\n"
			"v_self = SubResource(\"first\")\n"
			"; comment between lines\n"
			"\n"
			"v_n = 1\n"
			"\n"
			"[sub_resource type=\"BinaryBagResource\" id=2]\n"
			"v_prev = SubResource(\"first\")\n"
			"\"v_quoted key\" = 5\n"
			"\n"
			"[resource]\n"
			"v_a = SubResource(\"first\")\n"
			"v_b = SubResource(2)\n"
			"v_list = [SubResource(\"2\"), SubResource(\"first\")]\n";
	Error err = FAILED;
	Ref<BinaryBagResource> loaded = put_and_load("subs.ovres", text, &err, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_path(), "res://subs.ovres");

	Ref<BinaryBagResource> first = res_of(loaded->take("v_a"));
	Ref<BinaryBagResource> second = res_of(loaded->take("v_b"));
	ASSERT_TRUE(first.is_valid());
	ASSERT_TRUE(second.is_valid());
	EXPECT_EQ(first->get_path(), "res://subs.ovres::first");
	EXPECT_EQ(first->get_scene_unique_id(), "first");
	EXPECT_EQ(second->get_path(), "res://subs.ovres::2");
	EXPECT_EQ(res_of(first->take("v_self")), Ref<Resource>(first));
	EXPECT_EQ(first->take("v_n"), Variant(1));
	EXPECT_EQ(res_of(second->take("v_prev")), Ref<Resource>(first));
	EXPECT_EQ(second->take("v_quoted key"), Variant(5));
	const Array list = loaded->take("v_list");
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(res_of(list[0]), Ref<Resource>(second));
	EXPECT_EQ(res_of(list[1]), Ref<Resource>(first));
	// Self-references keep the sub-resource alive; break the cycle.
	first->put("v_self", Variant());
}

// The property rule: an untyped array read for a property that holds a typed
// one takes its typing.
TEST_F(TextLoaderTest, UntypedArraysTakeThePropertysTyping) {
	Error err = FAILED;
	Ref<BinaryDefaultsResource> loaded = put_and_load("typed.ovres", "[ov_resource type=\"BinaryDefaultsResource\" format=3]\n\n[resource]\ncount = 3\nitems = [1, 2]\n", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_count(), 3);
	EXPECT_EQ(loaded->get_items().size(), 2);
	EXPECT_EQ(Array(loaded->get_items()).get_typed_builtin(), Variant::INT);
}

// External resources: loaded by id (a string or an old number), by a path
// relative to the file, by a registered unique id; an unusable unique id
// warns and the path is used; a path that climbs out of the project is
// refused like a missing file.
TEST_F(TextLoaderTest, ExternalResources) {
	ResourceUID *uids = ResourceUID::get_singleton();
	ASSERT_NE(uids, nullptr);
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("sub").c_str())), OK);
	put("sub/near.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\nv_which = \"near\"\n");
	put("moved.ovres", "[ov_resource type=\"BinaryBagResource\" format=3]\n\n[resource]\nv_which = \"moved\"\n");
	const ResourceUID::ID moved_uid = 0x1234567;
	uids->add_id(moved_uid, "res://moved.ovres");
	const std::string moved_text = to_std(uids->id_to_text(moved_uid));

	const std::string text =
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"near.ovres\" id=1]\n"
			"[ext_resource type=\"BinaryBagResource\" uid=\"" +
			moved_text + "\" path=\"res://elsewhere.ovres\" id=\"by_uid\"]\n"
						 "[ext_resource type=\"BinaryBagResource\" uid=\"uid://nothere\" path=\"res://sub/near.ovres\" id=\"bad_uid\"]\n\n"
						 "[resource]\n"
						 "v_num = ExtResource(\"1\")\n"
						 "v_uid = ExtResource(\"by_uid\")\n"
						 "v_bad = ExtResource(\"bad_uid\")\n";
	ErrorCapture capture;
	Error err = FAILED;
	Ref<BinaryBagResource> loaded = put_and_load("sub/user.ovres", text, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	Ref<BinaryBagResource> near = res_of(loaded->take("v_num"));
	ASSERT_TRUE(near.is_valid());
	EXPECT_EQ(near->take("v_which"), Variant("near"));
	EXPECT_EQ(near->get_path(), "res://sub/near.ovres");
	Ref<BinaryBagResource> moved = res_of(loaded->take("v_uid"));
	ASSERT_TRUE(moved.is_valid());
	EXPECT_EQ(moved->take("v_which"), Variant("moved"));
	EXPECT_EQ(res_of(loaded->take("v_bad")), Ref<Resource>(near));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "load");
	EXPECT_EQ(capture.shown()[0], "res://sub/user.ovres:5 - ext_resource, invalid UID: uid://nothere - using text path instead: res://sub/near.ovres");
	uids->remove_id(moved_uid);

	// A numeric id also matches a string reference, and the reverse.
	loaded = put_and_load("ids.ovres",
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"res://moved.ovres\" id=\"7\"]\n\n"
			"[resource]\nv_x = ExtResource(7)\n",
			&err);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(res_of(loaded->take("v_x")).is_valid());
}

// A file that cannot be found: with the abort setting on the load fails;
// with it off the reference reads as null. A path that climbs out of the
// project is never opened.
TEST_F(TextLoaderTest, MissingExternalResources) {
	const std::string text =
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"res://gone.ovres\" id=\"1\"]\n\n"
			"[resource]\nv_x = ExtResource(\"1\")\nv_y = 2\n";
	put("needs.ovres", text);
	put("escape.ovres",
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"../../outside.ovres\" id=\"1\"]\n\n"
			"[resource]\nv_x = ExtResource(\"1\")\n");

	ResourceLoader::set_abort_on_missing_resources(true);
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_text("res://needs.ovres", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		// Reported by the reference and again by the section that holds it.
		EXPECT_EQ(count_text(capture, "res://needs.ovres:6 - Parse Error: [ext_resource] referenced non-existent resource at: res://gone.ovres."), 2);

		capture.clear();
		EXPECT_TRUE(load_text("res://escape.ovres", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(count_text(capture, "res://escape.ovres:3 - External resource path 'res://../../outside.ovres' leads outside its root."), 1);
	}

	ResourceLoader::set_abort_on_missing_resources(false);
	{
		ErrorCapture capture;
		Error err = FAILED;
		Ref<BinaryBagResource> loaded = load_text("res://needs.ovres", &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_TRUE(res_of(loaded->take("v_x")).is_null());
		EXPECT_EQ(loaded->take("v_y"), Variant(2));
		loaded = load_text("res://escape.ovres", &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_TRUE(res_of(loaded->take("v_x")).is_null());
	}
}

// The cache modes for the sub-resources and the main resource.
TEST_F(TextLoaderTest, CacheModes) {
	const std::string text =
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"S\"]\nv_n = 1\n\n"
			"[resource]\nv_sub = SubResource(\"S\")\n";
	put("cache.ovres", text);
	const String sub_path = "res://cache.ovres::S";

	// Ignore: nothing enters the cache; paths are kept as path caches.
	{
		Ref<BinaryBagResource> loaded = load_text("res://cache.ovres");
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(loaded->get_path(), "res://cache.ovres");
		EXPECT_FALSE(ResourceCache::has("res://cache.ovres"));
		EXPECT_EQ(res_of(loaded->take("v_sub"))->get_path(), sub_path);
		EXPECT_FALSE(ResourceCache::has(sub_path));
	}

	// Reuse: a live sub-resource is taken as it is and its lines are dropped.
	Ref<BinaryBagResource> live = bag();
	live->put("v_n", 99);
	live->set_path(sub_path);
	{
		Ref<BinaryBagResource> loaded = load_text("res://cache.ovres", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(res_of(loaded->take("v_sub")), Ref<Resource>(live));
		EXPECT_EQ(live->take("v_n"), Variant(99));
		EXPECT_EQ(loaded->get_path(), "res://cache.ovres");

		// The main path is held: a second load gives a new resource without a path.
		Ref<BinaryBagResource> again = load_text("res://cache.ovres", nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(again.is_valid());
		EXPECT_NE(again, loaded);
		EXPECT_TRUE(again->get_path().is_empty());

		// Replace: the cached main resource and sub-resource of the same class are refilled in place.
		live->put("v_n", 99);
		const int resets_before = live->resets;
		Ref<BinaryBagResource> replaced = load_text("res://cache.ovres", nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
		EXPECT_EQ(replaced, loaded);
		EXPECT_EQ(live->resets, resets_before + 1);
		EXPECT_EQ(live->take("v_n"), Variant(1));
	}

	// Replace with a cached sub-resource of another class: it is used unchanged.
	live->set_path("");
	Ref<Resource> other;
	other.instantiate();
	other->set_path(sub_path);
	{
		Ref<BinaryBagResource> loaded = load_text("res://cache.ovres", nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(res_of(loaded->take("v_sub")), other);
	}
}

// Each sub-resource is a step as it is created, the scene the last one.
TEST_F(TextLoaderTest, ProgressStepsOverTheSections) {
	ClassDB::register_class<TextProgressProbe>();
	put("progress.ovscn",
			"[ov_scene format=3]\n\n"
			"[sub_resource type=\"TextProgressProbe\" id=\"a\"]\nv = 1\n\n"
			"[sub_resource type=\"TextProgressProbe\" id=\"b\"]\nv = 1\n\n"
			"[sub_resource type=\"TextProgressProbe\" id=\"c\"]\nv = 1\n\n"
			"[node name=\"R\" type=\"Node\"]\n\n[node name=\"C\" type=\"Node\" parent=\".\"]\n");
	float progress = 0;
	TextProgressProbe::watched = &progress;
	TextProgressProbe::seen.clear();
	Error err = FAILED;
	EXPECT_TRUE(text_loader->load("res://progress.ovscn", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_IGNORE).is_valid());
	TextProgressProbe::watched = nullptr;
	EXPECT_EQ(err, OK);
	EXPECT_EQ(TextProgressProbe::seen, (std::vector<float>{ 0.25f, 0.5f, 0.75f }));
	EXPECT_EQ(progress, 1.0f);
}

// A file that refers to itself loads its own external copy afresh with the
// deep cache modes: the nesting stops at the limit with an error instead of
// exhausting the stack.
TEST_F(TextLoaderTest, SelfReferenceStopsAtTheNestingLimit) {
	put("loop.ovres",
			"[ov_resource type=\"BinaryBagResource\" format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"res://loop.ovres\" id=\"1\"]\n\n"
			"[resource]\nv_self = ExtResource(\"1\")\n");
	ResourceLoader::set_abort_on_missing_resources(true);
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(load_text("res://loop.ovres", &err, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP).is_null());
	EXPECT_NE(err, OK);
	EXPECT_EQ(count_text(capture, "res://loop.ovres:3 - Parse Error: External resources nest deeper than 64 files."), 1);
}

// Malformed files: each is refused with its error code and its report.
TEST_F(TextLoaderTest, MalformedFilesAreRefused) {
	const std::string res_header = "[ov_resource type=\"BinaryBagResource\" format=3]\n\n";
	const std::string scene_header = "[ov_scene format=3]\n\n";
	const std::string deep = std::string(300, '[') + std::string(300, ']');
	const struct {
		const char *what;
		std::string text;
		Error error;
		std::string report; // Empty: not checked.
	} cases[] = {
		{ "empty file", "", ERR_FILE_EOF, "" },
		{ "header only", res_header, ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Unexpected end of file." },
		{ "newer format", "[ov_resource type=\"BinaryBagResource\" format=5]\n[resource]\n", ERR_FILE_UNRECOGNIZED, "res://bad.ovres:1 - Parse Error: Saved with newer format version." },
		{ "resource without type", "[ov_resource format=3]\n[resource]\n", ERR_PARSE_ERROR, "res://bad.ovres:1 - Parse Error: Missing 'type' field in 'ov_resource' tag." },
		{ "unknown header", "[something format=3]\n[resource]\n", ERR_PARSE_ERROR, "res://bad.ovres:1 - Parse Error: Unrecognized file type 'something'." },
		{ "header not a tag", "v = 1\n", ERR_PARSE_ERROR, "" },
		{ "external without path", res_header + "[ext_resource type=\"Resource\" id=\"1\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Missing 'path' in external resource tag." },
		{ "external without type", res_header + "[ext_resource path=\"res://x.ovres\" id=\"1\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Missing 'type' in external resource tag." },
		{ "external without id", res_header + "[ext_resource type=\"Resource\" path=\"res://x.ovres\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Missing 'id' in external resource tag." },
		{ "sub-resource without type", res_header + "[sub_resource id=\"1\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Missing 'type' in external resource tag." },
		{ "sub-resource without id", res_header + "[sub_resource type=\"BinaryBagResource\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Missing 'id' in external resource tag." },
		{ "unknown class", res_header + "[sub_resource type=\"NoSuchClass\" id=\"1\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Can't create sub resource of type 'NoSuchClass'." },
		{ "not a resource", res_header + "[sub_resource type=\"Object\" id=\"1\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Can't create sub resource of type 'Object' as it's not a resource type." },
		{ "main not a resource", "[ov_resource type=\"RefCounted\" format=3]\n\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Can't create sub resource of type 'RefCounted' as it's not a resource type." },
		{ "end inside a sub-resource", res_header + "[sub_resource type=\"BinaryBagResource\" id=\"1\"]\nv_x = 1\n", ERR_FILE_EOF, "" },
		{ "key without value", res_header + "[sub_resource type=\"BinaryBagResource\" id=\"1\"]\n= 1\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: Premature end of file while parsing [sub_resource]." },
		{ "external after sub-resource", res_header + "[sub_resource type=\"BinaryBagResource\" id=\"1\"]\n[ext_resource type=\"Resource\" path=\"res://x.ovres\" id=\"2\"]\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: Unknown tag 'ext_resource' in file." },
		{ "node in a resource file", res_header + "[node name=\"A\" type=\"Node\"]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Unexpected 'node' tag in a resource file." },
		{ "resource in a scene file", scene_header + "[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Unexpected 'resource' tag in a scene file." },
		{ "tag after the main resource", res_header + "[resource]\nv_x = 1\n[resource]\n", ERR_FILE_CORRUPT, "res://bad.ovres:5 - Parse Error: Extra tag found when parsing main resource file." },
		{ "reference to a later sub-resource", res_header + "[sub_resource type=\"BinaryBagResource\" id=\"1\"]\nv_x = SubResource(\"2\")\n[sub_resource type=\"BinaryBagResource\" id=\"2\"]\n[resource]\n", ERR_INVALID_PARAMETER, "Condition \"!int_resources.has(id)\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "unknown external id", res_header + "[resource]\nv_x = ExtResource(\"9\")\n", ERR_PARSE_ERROR, "res://bad.ovres:4 - Parse Error: Can't load cached ext-resource id: 9." },
		{ "reference without closing parenthesis", res_header + "[sub_resource type=\"BinaryBagResource\" id=\"1\"]\n[resource]\nv_x = SubResource(\"1\"]\n", ERR_PARSE_ERROR, "res://bad.ovres:5 - Parse Error: Expected ')'." },
		{ "reference id of the wrong kind", res_header + "[resource]\nv_x = SubResource([])\n", ERR_PARSE_ERROR, "res://bad.ovres:4 - Parse Error: Expected number (old style sub-resource index) or string." },
		{ "malformed value", res_header + "[resource]\nv_x = Vector2(1,\n", ERR_PARSE_ERROR, "" },
		{ "values nested too deep", res_header + "[resource]\nv_x = " + deep + "\n", ERR_PARSE_ERROR, "res://bad.ovres:4 - Parse Error: Maximum nesting depth of 256 exceeded." },
		{ "unknown scene tag", scene_header + "[node name=\"R\" type=\"Node\"]\n[stray]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: Unknown tag 'stray' in file." },
		{ "connection without method", scene_header + "[node name=\"R\" type=\"Node\"]\n[connection signal=\"s\" from=\".\" to=\".\"]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: missing 'method' field from connection tag." },
		{ "connection without from", scene_header + "[node name=\"R\" type=\"Node\"]\n[connection signal=\"s\" to=\".\" method=\"m\"]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: missing 'from' field from connection tag." },
		{ "editable without path", scene_header + "[node name=\"R\" type=\"Node\"]\n[editable]\n", ERR_FILE_CORRUPT, "res://bad.ovres:4 - Parse Error: Missing 'path' field from editable tag." },
		{ "placeholder on the first node", scene_header + "[node name=\"R\" instance_placeholder=\"res://x.ovscn\"]\n", ERR_FILE_CORRUPT, "res://bad.ovres:3 - Parse Error: Instance Placeholder can't be used for inheritance." },
		{ "malformed node property", scene_header + "[node name=\"R\" type=\"Node\"]\nx = Vector2(\n", ERR_PARSE_ERROR, "Parse Error: Parse error. [Resource file res://bad.ovres:5]" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(put_and_load("bad.ovres", c.text, &err).is_null());
		EXPECT_EQ(err, c.error);
		EXPECT_FALSE(capture.errors.empty());
		if (!c.report.empty()) {
			EXPECT_EQ(count_text(capture, c.report), 1) << ::testing::PrintToString(capture.shown());
		}
	}
}
