// The text saver's output, byte for byte: layout and blank lines, field order,
// ids (generated from the path, duplicates, external numbering), the format
// version, the save flags, default and null values, property-name quoting,
// the scene tags; and saves that fail leave the old file as it was.

#include "tests/scene/resources/text_saver_test_fixture.h"

#include "core/io/dir_access.h"
#include "core/math/vector4.h"

#include <regex>

namespace {

std::string id_of(const Ref<Resource> &p_resource) {
	return to_std(p_resource->get_scene_unique_id());
}
std::string id_of(const Variant &p_value) {
	return id_of(Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object())));
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array arr;
	for (const Variant &v : p_values) {
		arr.push_back(v);
	}
	return arr;
}

bool has_line(const std::string &p_text, const std::string &p_line) {
	return ("\n" + p_text).find("\n" + p_line + "\n") != std::string::npos;
}

} // namespace

TEST_F(TextSaverFixture, ResourceFileHasHeaderExternalSubAndMainSectionsInOrder) {
	Ref<TextSaveBag> ext = bag();
	ext->set_path("res://ext.ovres");
	Ref<TextSaveBag> sub = bag();
	sub->put("v_n", 5);
	Ref<TextSaveBag> main = bag();
	main->put("v_sub", sub);
	main->put("v_ext", ext);
	main->put("v_f", 1.5);
	main->put("v_s", "a \"quoted\" text");

	const std::string text = save_text(main, "main.ovres");
	const std::string id = id_of(sub);
	EXPECT_TRUE(std::regex_match(id, std::regex("TextSaveBag_[a-y0-8]{5}"))) << id;
	EXPECT_EQ(text,
			"[ov_resource type=\"TextSaveBag\" format=3]\n"
			"\n"
			"[ext_resource type=\"TextSaveBag\" path=\"res://ext.ovres\" id=\"1\"]\n"
			"\n"
			"[sub_resource type=\"TextSaveBag\" id=\"" +
					id + "\"]\n"
						 "v_n = 5\n"
						 "\n"
						 "[resource]\n"
						 "v_sub = SubResource(\"" +
					id + "\")\n"
						 "v_ext = ExtResource(\"1\")\n"
						 "v_f = 1.5\n"
						 "v_s = \"a \\\"quoted\\\" text\"\n");

	// The sub-resource keeps its id: a second save writes the same file.
	EXPECT_EQ(save_text(main, "main.ovres"), text);

	// Alone, a resource gives the header, one empty line and its section.
	Ref<TextSaveBag> lone = bag();
	lone->put("v_i", -3);
	EXPECT_EQ(save_text(lone, "lone.ovres"), "[ov_resource type=\"TextSaveBag\" format=3]\n\n[resource]\nv_i = -3\n");
}

TEST_F(TextSaverFixture, GeneratedIdsDependOnThePathAndContentOnly) {
	auto make = []() {
		Ref<TextSaveBag> main = bag();
		Ref<TextSaveBag> a = bag();
		Ref<TextSaveBag> b = bag();
		a->put("v_x", 1);
		b->put("v_x", 2);
		main->put("v_a", a);
		main->put("v_b", b);
		return main;
	};
	const Ref<TextSaveBag> first = make();
	const Ref<TextSaveBag> second = make();
	const Ref<TextSaveBag> elsewhere = make();
	const std::string text = save_text(first, "ids.ovres");
	EXPECT_EQ(save_text(second, "ids.ovres"), text);
	EXPECT_NE(save_text(elsewhere, "other_ids.ovres"), text);

	const std::string id_a = id_of(first->take("v_a"));
	const std::string id_b = id_of(first->take("v_b"));
	EXPECT_NE(id_a, id_b);
	EXPECT_EQ(id_of(second->take("v_a")), id_a);
	EXPECT_NE(id_of(elsewhere->take("v_a")), id_a);

	// A repeated stored id stays with the first section; the second gets a new one.
	Ref<TextSaveBag> dup_main = bag();
	Ref<TextSaveBag> d1 = bag();
	Ref<TextSaveBag> d2 = bag();
	d1->set_scene_unique_id("same");
	d2->set_scene_unique_id("same");
	d1->put("v_x", 1);
	d2->put("v_x", 2);
	dup_main->put("v_a", d1);
	dup_main->put("v_b", d2);
	const std::string dup = save_text(dup_main, "dup.ovres");
	EXPECT_EQ(id_of(d1), "same");
	EXPECT_TRUE(std::regex_match(id_of(d2), std::regex("TextSaveBag_[a-y0-8]{5}"))) << id_of(d2);
	EXPECT_TRUE(has_line(dup, "[sub_resource type=\"TextSaveBag\" id=\"same\"]"));
	EXPECT_TRUE(has_line(dup, "[sub_resource type=\"TextSaveBag\" id=\"" + id_of(d2) + "\"]"));
	EXPECT_TRUE(has_line(dup, "v_b = SubResource(\"" + id_of(d2) + "\")"));
}

TEST_F(TextSaverFixture, ExternalResourcesAreNumberedInTheOrderTheyAreMet) {
	Ref<TextSaveBag> e1 = bag();
	Ref<TextSaveBag> e2 = bag();
	Ref<TextSaveBag> e3 = bag();
	e1->set_path("res://e1.ovres");
	e2->set_path("res://e2.ovres");
	e3->set_path("res://e3.ovres");
	Ref<TextSaveBag> sub = bag();
	sub->put("v_list", array_of({ Variant(e3.ptr()), Variant(e1.ptr()) }));
	Ref<TextSaveBag> main = bag();
	// Collected by sorted name: v_a (e2), then v_b (the sub-resource: e3, e1).
	main->put("v_b", sub);
	main->put("v_a", e2);
	main->put("v_c", e2);

	const std::string text = save_text(main, "ext.ovres");
	EXPECT_NE(text.find("\n\n[ext_resource type=\"TextSaveBag\" path=\"res://e2.ovres\" id=\"1\"]\n"
						"[ext_resource type=\"TextSaveBag\" path=\"res://e3.ovres\" id=\"2\"]\n"
						"[ext_resource type=\"TextSaveBag\" path=\"res://e1.ovres\" id=\"3\"]\n\n"),
			std::string::npos)
			<< text;
	EXPECT_TRUE(has_line(text, "v_list = [ExtResource(\"2\"), ExtResource(\"3\")]"));
	EXPECT_TRUE(has_line(text, "v_a = ExtResource(\"1\")"));
	EXPECT_TRUE(has_line(text, "v_c = ExtResource(\"1\")"));

	// With a unique-id provider, the file and its references carry their ids.
	const ResourceUID::ID own = 1111, of_e2 = 2222;
	static ResourceUID::ID s_own, s_e2;
	s_own = own;
	s_e2 = of_e2;
	ResourceSaver::set_get_resource_id_for_path([](const String &p_path, bool p_generate) -> ResourceUID::ID {
		if (p_path == "res://ext.ovres" && p_generate) {
			return s_own;
		}
		return p_path == "res://e2.ovres" ? s_e2 : ResourceUID::INVALID_ID;
	});
	const std::string with_uids = save_text(main, "ext.ovres");
	const std::string own_text = to_std(ResourceUID::get_singleton()->id_to_text(own));
	const std::string e2_text = to_std(ResourceUID::get_singleton()->id_to_text(of_e2));
	EXPECT_EQ(with_uids.substr(0, with_uids.find('\n')), "[ov_resource type=\"TextSaveBag\" format=3 uid=\"" + own_text + "\"]");
	EXPECT_TRUE(has_line(with_uids, "[ext_resource type=\"TextSaveBag\" uid=\"" + e2_text + "\" path=\"res://e2.ovres\" id=\"1\"]"));
}

TEST_F(TextSaverFixture, FormatVersionFollowsTheValuesThatNeedTheNewerNotation) {
	struct Case {
		const char *name;
		Variant value;
		bool nested;
		int format;
	};
	PackedByteArray b64, b65;
	b64.resize(64);
	b65.resize(65);
	PackedVector4Array v4;
	v4.push_back(Vector4(1, 2, 3, 4));
	const Case cases[] = {
		{ "64 bytes", b64, false, 3 },
		{ "65 bytes", b65, false, 4 },
		{ "65 bytes in a sub-resource's array", b65, true, 4 },
		{ "4D vectors", v4, false, 4 },
		{ "empty 4D vectors in a sub-resource", PackedVector4Array(), true, 4 },
		{ "plain numbers", 12, true, 3 },
	};
	for (const Case &c : cases) {
		Ref<TextSaveBag> main = bag();
		if (c.nested) {
			Ref<TextSaveBag> sub = bag();
			sub->put("v_data", array_of({ c.value }));
			main->put("v_sub", sub);
		} else {
			main->put("v_data", c.value);
		}
		const std::string text = save_text(main, "version.ovres");
		EXPECT_EQ(text.substr(0, text.find('\n')), "[ov_resource type=\"TextSaveBag\" format=" + std::to_string(c.format) + "]") << c.name;
		if (c.value.get_type() == Variant::PACKED_BYTE_ARRAY) {
			// Lists of numbers in the older notation, base64 in the newer one.
			const bool base64 = text.find("PackedByteArray(\"") != std::string::npos;
			EXPECT_EQ(base64, c.format == 4) << c.name << "\n"
											 << text;
		}
	}
}

TEST_F(TextSaverFixture, ReferencesThatCannotBeStoredAreWrittenAsNull) {
	ErrorCapture capture;

	// The main resource reached again from its own sub-resource.
	Ref<TextSaveBag> main = bag();
	main->set_path("res://self.ovres");
	Ref<TextSaveBag> sub = bag();
	sub->put("v_back", main);
	main->put("v_sub", sub);
	// A resource that asks not to be saved.
	Ref<TextSaveBag> skipped = bag();
	skipped->set_meta("_skip_save_", true);
	skipped->put("v_x", 1);
	main->put("v_skip", skipped);

	const std::string text = save_text(main, "self.ovres");
	EXPECT_TRUE(has_line(text, "v_back = null")) << text;
	EXPECT_TRUE(has_line(text, "v_skip = null")) << text;
	EXPECT_EQ(text.find("v_x"), std::string::npos) << text;
	EXPECT_EQ(count_text(capture, "Circular reference to resource being saved found: 'res://self.ovres' will be null next time it's loaded."), 1);
	sub->put("v_back", Variant());

	// A built-in resource reached only through a value that is not collected.
	capture.clear();
	Ref<TextSaveDefaults> holder;
	holder.instantiate();
	Ref<TextSaveBag> generated = bag();
	Ref<TextSaveBag> hidden = bag();
	hidden->put("v_x", 1);
	generated->put("v_hidden", hidden);
	holder->set_generated(generated);
	const std::string held = save_text(holder, "held.ovres");
	EXPECT_TRUE(has_line(held, "v_hidden = null")) << held;
	EXPECT_TRUE(has_line(held, "generated = SubResource(\"" + id_of(generated) + "\")")) << held;
	EXPECT_EQ(count_text(capture, "Resource was not pre cached for the resource section, bug?"), 1);
	EXPECT_EQ(count_text(capture, "Method/function failed. Returning: \"null\""), 1);
}

TEST_F(TextSaverFixture, SaveFlagsChangeWhatIsInlineHowPathsAreWrittenAndWhichPropertiesGo) {
	ErrorCapture capture;
	Ref<TextSaveBag> file_res = bag();
	file_res->set_path("res://dir/f.ovres");
	file_res->put("v_x", 9);

	// Bundling writes a file resource inline.
	Ref<TextSaveBag> main = bag();
	main->put("v_f", file_res);
	const std::string plain = save_text(main, "bundle.ovres");
	EXPECT_TRUE(has_line(plain, "[ext_resource type=\"TextSaveBag\" path=\"res://dir/f.ovres\" id=\"1\"]")) << plain;
	const std::string bundled = save_text(main, "bundle.ovres", ResourceSaver::FLAG_BUNDLE_RESOURCES);
	EXPECT_EQ(bundled.find("ext_resource"), std::string::npos) << bundled;
	EXPECT_TRUE(has_line(bundled, "v_f = SubResource(\"" + id_of(file_res) + "\")")) << bundled;
	EXPECT_TRUE(has_line(bundled, "v_x = 9")) << bundled;
	EXPECT_EQ(file_res->get_path(), "res://dir/f.ovres");

	// Relative paths apply to Resource(...) references only, not to ext_resource tags.
	Ref<TextSaveDefaults> holder;
	holder.instantiate();
	Ref<TextSaveBag> generated = bag();
	generated->put("v_f", file_res);
	holder->set_generated(generated);
	Ref<TextSaveBag> other_file = bag();
	other_file->set_path("res://dir/g.ovres");
	holder->set_plain_ref(other_file);
	ASSERT_EQ(DirAccess::make_dir_absolute("res://sub"), OK);
	EXPECT_TRUE(has_line(save_text(holder, "sub/rel.ovres"), "v_f = Resource(\"res://dir/f.ovres\")"));
	const std::string relative = save_text(holder, "sub/rel.ovres", ResourceSaver::FLAG_RELATIVE_PATHS);
	EXPECT_TRUE(has_line(relative, "v_f = Resource(\"../dir/f.ovres\")")) << relative;
	EXPECT_TRUE(has_line(relative, "[ext_resource type=\"TextSaveBag\" path=\"res://dir/g.ovres\" id=\"1\"]")) << relative;

	// Replaced sub-resource paths: only for a save inside the project.
	Ref<TextSaveBag> sub = bag();
	sub->put("v_x", 1);
	Ref<TextSaveBag> owner = bag();
	owner->put("v_sub", sub);
	const String outside = String::utf8(project.file("outside.ovres").c_str());
	ASSERT_EQ(text_saver->save(owner, outside, ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(sub->get_path(), "");
	save_text(owner, "replace.ovres", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS);
	EXPECT_EQ(to_std(sub->get_path()), "res://replace.ovres::" + id_of(sub));

	// Editor-only properties.
	Ref<TextSaveDefaults> noted;
	noted.instantiate();
	noted->set_editor_note("note");
	EXPECT_TRUE(has_line(save_text(noted, "noted.ovres"), "__editor_note = \"note\""));
	EXPECT_FALSE(has_line(save_text(noted, "noted.ovres", ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES), "__editor_note = \"note\""));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TextSaverFixture, DefaultsAndNullObjectsAreLeftOutUnlessStoredIfNull) {
	// Null differs from the resources these two start with; only one is stored so.
	Ref<TextSaveDefaults> res;
	res.instantiate();
	res->set_kept_ref(Ref<Resource>());
	res->set_dropped_ref(Ref<Resource>());
	EXPECT_EQ(save_text(res, "defaults.ovres"), "[ov_resource type=\"TextSaveDefaults\" format=3]\n\n[resource]\nkept_ref = null\n");
	res->set_count(8);
	Ref<TextSaveBag> sub = bag();
	res->set_plain_ref(sub);
	const std::string text = save_text(res, "defaults.ovres");
	EXPECT_TRUE(has_line(text, "count = 8")) << text;
	EXPECT_TRUE(has_line(text, "plain_ref = SubResource(\"" + id_of(sub) + "\")")) << text;
	EXPECT_TRUE(has_line(text, "kept_ref = null")) << text;
}

TEST_F(TextSaverFixture, PropertyNamesAreQuotedWhenTheReaderWouldMisreadThem) {
	const struct {
		const char *name;
		const char *key;
	} cases[] = {
		{ "v_plain", "v_plain" },
		{ "v_back\\slash", "v_back\\slash" },
		{ "v_has space", "\"v_has space\"" },
		{ "v_a=b", "\"v_a=b\"" },
		{ "v_q\"x", "\"v_q\\\"x\"" },
		{ "v_q\"\\", "\"v_q\\\"\\\\\"" },
		{ "v_semi;", "\"v_semi;\"" },
		{ "v_[x]", "\"v_[x]\"" },
		{ "v_tab\t", "\"v_tab\t\"" },
		{ "v_\xc3\xa9", "\"v_\xc3\xa9\"" },
	};
	for (const auto &c : cases) {
		Ref<TextSaveBag> res = bag();
		res->put(c.name, 1);
		const std::string text = save_text(res, "names.ovres");
		EXPECT_TRUE(has_line(text, std::string(c.key) + " = 1")) << c.name << "\n"
																<< text;
	}
}

TEST_F(TextSaverFixture, SceneFileWritesNodeConnectionAndEditableTags) {
	Ref<PackedScene> inst;
	inst.instantiate();
	inst->set_path("res://inst.ovscn");

	Ref<PackedScene> scene;
	scene.instantiate();
	Ref<SceneState> st = scene->get_state();
	const int n_node = st->add_name("Node");
	const int root = st->add_node(-1, -1, n_node, st->add_name("Root"), -1, -1, 0);
	st->add_node_property(root, st->add_name("v"), st->add_value(3));
	const int child = st->add_node(root, root, n_node, st->add_name("Child"), -1, 2, -5);
	st->add_node_group(child, st->add_name("beta"));
	st->add_node_group(child, st->add_name("alpha"));
	st->add_node_property(child, st->add_name("target"), st->add_value(NodePath("..")), true);
	st->add_node(child, root, SceneState::TYPE_INSTANTIATED, st->add_name("Inst"), st->add_value(Variant(inst.ptr())), -1, 77);
	st->add_node(root, root, n_node, st->add_name("Holder"), st->add_value("res://ph.ovscn") | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 0);
	st->add_connection(child, root, st->add_name("ready"), st->add_name("_on"), Object::CONNECT_PERSIST, 0, Vector<int32_t>());
	Vector<int32_t> binds;
	binds.push_back(st->add_value(5));
	binds.push_back(st->add_value("x"));
	st->add_connection(child, root, st->add_name("sig"), st->add_name("meth"), 0, 1, binds);
	st->add_editable_instance(NodePath("Child/Inst"));

	EXPECT_EQ(save_text(scene, "scene.ovscn"),
			"[ov_scene format=3]\n"
			"\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inst.ovscn\" id=\"1\"]\n"
			"\n"
			"[node name=\"Root\" type=\"Node\"]\n"
			"v = 3\n"
			"\n"
			"[node name=\"Child\" type=\"Node\" parent=\".\" index=\"2\" unique_id=-5 node_paths=PackedStringArray(\"target\") groups=[\"alpha\", \"beta\"]]\n"
			"target = NodePath(\"..\")\n"
			"\n"
			"[node name=\"Inst\" parent=\"Child\" unique_id=77 instance=ExtResource(\"1\")]\n"
			"\n"
			"[node name=\"Holder\" type=\"Node\" parent=\".\" instance_placeholder=\"res://ph.ovscn\"]\n"
			"\n"
			"[connection signal=\"ready\" from=\"Child\" to=\".\" method=\"_on\"]\n"
			"[connection signal=\"sig\" from=\"Child\" to=\".\" method=\"meth\" flags=0 unbinds=1 binds= [5, \"x\"]]\n"
			"\n"
			"[editable path=\"Child/Inst\"]\n");

	// Only a path ending exactly in ".ovscn" gives the scene form.
	const std::string caps = save_text(scene, "caps.OVSCN");
	EXPECT_EQ(caps.substr(0, caps.find('\n')), "[ov_resource type=\"PackedScene\" format=3]") << caps;
	EXPECT_TRUE(has_line(caps, "[resource]")) << caps;
	EXPECT_NE(caps.find("\n_bundled = {"), std::string::npos) << caps;
}

TEST_F(TextSaverFixture, EntryRecognizesEveryResourceAndRefusesNonScenesForSceneFiles) {
	Ref<TextSaveBag> res = bag();
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_TRUE(text_saver->recognize(res));
	List<String> exts;
	text_saver->get_recognized_extensions(res, &exts);
	text_saver->get_recognized_extensions(scene, &exts);
	ASSERT_EQ(exts.size(), 2);
	EXPECT_EQ(exts.front()->get(), "ovres");
	EXPECT_EQ(exts.back()->get(), "ovscn");

	EXPECT_EQ(text_saver->save(res, "res://not_a_scene.ovscn"), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(FileAccess::exists("res://not_a_scene.ovscn"));
	EXPECT_EQ(text_saver->set_uid("res://file.txt", 5), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(text_saver->set_uid("res://file.ovres.bak", 5), ERR_FILE_UNRECOGNIZED);
	{
		ErrorCapture capture;
		EXPECT_EQ(text_saver->set_uid("res://missing.OVRES", 5), ERR_CANT_OPEN);
		EXPECT_EQ(count_text(capture, "Method/function failed. Returning: ERR_CANT_OPEN"), 1);
	}

	// Through the resource saver, which picks the format by extension.
	ResourceSaver::add_resource_format_saver(text_saver, true);
	res->put("v_i", 2);
	EXPECT_EQ(ResourceSaver::save(res, "res://via.ovres", ResourceSaver::FLAG_CHANGE_PATH), OK);
	EXPECT_EQ(res->get_path(), "res://via.ovres");
	EXPECT_EQ(read_file(disk("via.ovres")), "[ov_resource type=\"TextSaveBag\" format=3]\n\n[resource]\nv_i = 2\n");
	EXPECT_EQ(ResourceSaver::save(res, "res://via.ovscn"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::save(scene, "res://via.ovscn"), OK);
	EXPECT_EQ(read_file(disk("via.ovscn")).substr(0, 20), "[ov_scene format=3]\n");
	ResourceSaver::remove_resource_format_saver(text_saver);
}

TEST_F(TextSaverFixture, FailedSavesLeaveTheOldFileWhole) {
	Ref<TextSaveBag> res = bag();
	res->put("v_i", 1);
	const std::string old_text = save_text(res, "keep.ovres");
	ASSERT_FALSE(old_text.empty());
	const std::vector<std::string> files_before = list_dir(project.path());

	// A value nested deeper than the writer goes.
	{
		ErrorCapture capture;
		Array deep;
		Array inner = deep;
		for (int i = 0; i < 200; i++) {
			Array next;
			inner.push_back(next);
			inner = next;
		}
		res->put("v_deep", deep);
		EXPECT_EQ(text_saver->save(res, "res://keep.ovres"), ERR_CANT_CREATE);
		EXPECT_FALSE(capture.errors.empty());
		EXPECT_EQ(read_file(disk("keep.ovres")), old_text);
		EXPECT_EQ(list_dir(project.path()), files_before);
		res->put("v_deep", Variant());
	}

	// A resource chain deeper than the collection pass goes.
	{
		ErrorCapture capture;
		Ref<TextSaveBag> head = bag();
		Ref<TextSaveBag> cur = head;
		for (int i = 0; i < 300; i++) {
			Ref<TextSaveBag> next = bag();
			cur->put("v_next", next);
			cur = next;
		}
		EXPECT_EQ(text_saver->save(head, "res://keep.ovres"), ERR_CANT_CREATE);
		EXPECT_EQ(count_text(capture, "Max recursion reached while collecting the resources to save."), 1);
		EXPECT_EQ(id_of(head->take("v_next")), ""); // Nothing was given an id.
		EXPECT_EQ(read_file(disk("keep.ovres")), old_text);
		EXPECT_EQ(list_dir(project.path()), files_before);
	}

	// The disk fills up halfway.
	{
		PackedStringArray big;
		for (int i = 0; i < 2000; i++) {
			big.push_back("a long enough text to pass the limit");
		}
		res->put("v_big", big);
		Error err = OK;
		{
			ScopedFileSizeLimit limit(4096);
			err = text_saver->save(res, "res://keep.ovres");
		}
		EXPECT_EQ(err, ERR_CANT_CREATE);
		EXPECT_EQ(read_file(disk("keep.ovres")), old_text);
		EXPECT_EQ(list_dir(project.path()), files_before);
	}

	// The folder does not exist: nothing is written.
	{
		ErrorCapture capture;
		EXPECT_EQ(text_saver->save(res, "res://no_such_dir/x.ovres"), ERR_CANT_OPEN);
		EXPECT_EQ(count_text(capture, "Cannot save file 'res://no_such_dir/x.ovres'."), 1);
		EXPECT_EQ(count_text(capture, "Condition \"err\" is true. Returning: ERR_CANT_OPEN"), 1);
	}
}

TEST_F(TextSaverFixture, PlaceholdersOfMissingClassesAreWrittenUnderTheirOriginalClass) {
	Ref<MissingResource> sub;
	sub.instantiate();
	sub->set_original_class("GoneClass");
	sub->set_recording_properties(true);
	sub->set("kept", 5);
	Ref<MissingResource> ext;
	ext.instantiate();
	ext->set_original_class("GoneFileClass");
	ext->set_path("res://gone.ovres");
	Ref<TextSaveBag> main = bag();
	main->put("v_sub", sub);
	main->put("v_ext", ext);

	const std::string text = save_text(main, "missing.ovres");
	EXPECT_TRUE(std::regex_match(id_of(sub), std::regex("GoneClass_[a-y0-8]{5}"))) << id_of(sub);
	EXPECT_TRUE(has_line(text, "[ext_resource type=\"GoneFileClass\" path=\"res://gone.ovres\" id=\"1\"]")) << text;
	EXPECT_TRUE(has_line(text, "[sub_resource type=\"GoneClass\" id=\"" + id_of(sub) + "\"]")) << text;
	EXPECT_TRUE(has_line(text, "kept = 5")) << text;

	// As the main resource, the header names the original class too.
	const std::string alone = save_text(sub, "gone_main.ovres");
	EXPECT_EQ(alone.substr(0, alone.find('\n')), "[ov_resource type=\"GoneClass\" format=3]");
}
