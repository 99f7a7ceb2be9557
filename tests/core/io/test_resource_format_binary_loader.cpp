// The binary resource loader: files that are short or crafted to mislead
// it, the cache modes, missing dependencies and the queries that read only
// the header or the tables.

#include "core/io/resource_format_binary.h"

#include "core/io/file_access_encrypted.h"
#include "core/os/os.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> value_bytes(const std::function<void(ByteBuilder &)> &p_fill) {
	ByteBuilder b;
	p_fill(b);
	return b.bytes;
}

// A file whose single external entry has the given class, path and id.
std::vector<uint8_t> file_with_external(const std::string &p_class, const std::string &p_path, int64_t p_uid, uint32_t p_flags = 3, bool p_reference = true) {
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(p_flags).u64(uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(1).str("v_dep");
	b.u32(1).str(p_class).str(p_path);
	if (p_flags & 2) {
		b.u64(uint64_t(p_uid));
	}
	b.u32(1).str("res://dep_user.res");
	const size_t ofs = b.size();
	b.u64(0);
	b.patch64(ofs, b.size());
	b.str("BinaryBagResource");
	if (p_reference) {
		b.u32(1).u32(0).u32(24).u32(3).u32(0);
	} else {
		b.u32(0);
	}
	b.magic("RSRC");
	return b.bytes;
}

// Stands in for the scene class: a file of this type is loaded a second time
// to ask the scene for the classes it uses.
class PackedScene : public BinaryBagResource {
	OVCLASS(PackedScene, BinaryBagResource);
};

// What the scene hook was given.
int scene_hook_calls = 0;
bool scene_hook_saw_sub = false;

void scene_hook(const Ref<Resource> &p_scene, HashSet<StringName> *r_classes) {
	scene_hook_calls++;
	const Ref<PackedScene> scene = p_scene;
	scene_hook_saw_sub = scene.is_valid() && Ref<BinaryBagResource>(res_of(scene->take("v_sub"))).is_valid();
	r_classes->insert("SceneNodeClass");
}

} // namespace

class BinaryLoaderTest : public BinaryResourceFixture {
protected:
	// A small file: a main resource with a sub-resource, a string, an array and a packed array.
	std::vector<uint8_t> small_file(uint32_t p_flags) {
		Ref<BinaryBagResource> sub = bag();
		sub->put("v_n", 3);
		Ref<BinaryBagResource> main = bag();
		main->put("v_sub", sub);
		main->put("v_text", "hello");
		main->put("v_list", Array({ 1, NodePath("a/b") }));
		main->put("v_bytes", Vector<uint8_t>({ 1, 2, 3 }));
		main->set_path_cache("res://small.res");
		EXPECT_EQ(binary_saver->save(main, "res://small.res", p_flags), OK);
		return read_file_bytes(disk("small.res"));
	}
};

// Cut at every length: everything short of the trailing magic is refused,
// plain and compressed, and nothing crashes.
TEST_F(BinaryLoaderTest, EveryTruncationIsRefused) {
	const uint32_t forms[] = { 0, ResourceSaver::FLAG_COMPRESS };
	for (uint32_t flags : forms) {
		const std::vector<uint8_t> whole = small_file(flags);
		ASSERT_GT(whole.size(), 8u);
		for (size_t len = 0; len < whole.size(); len++) {
			SCOPED_TRACE(testing::Message() << "flags " << flags << " length " << len << " of " << whole.size());
			write_file(disk("cut.res"), std::vector<uint8_t>(whole.begin(), whole.begin() + len));
			ErrorCapture capture;
			Error err = OK;
			Ref<Resource> res = load_file("res://cut.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
			// The trailing magic (of the file or of the compressed container) is never read.
			const bool complete = len >= whole.size() - 4;
			if (complete) {
				EXPECT_EQ(err, OK);
				EXPECT_TRUE(res.is_valid());
			} else {
				EXPECT_NE(err, OK);
				EXPECT_TRUE(res.is_null());
			}
		}
	}
}

// Files crafted with lengths, counts, indexes and nesting that their bytes
// cannot back: each is refused with an error instead of being trusted.
TEST_F(BinaryLoaderTest, CraftedFilesAreRefused) {
	auto nested_arrays = [](int p_depth) {
		ByteBuilder b;
		for (int i = 0; i < p_depth; i++) {
			b.u32(30).u32(1);
		}
		b.u32(1);
		return b.bytes;
	};
	struct Crafted {
		const char *label;
		std::vector<uint8_t> file;
		Error expected;
	};
	const std::vector<std::string> names = { "v_value" };
	auto one = [&](const std::vector<uint8_t> &p_value, uint32_t p_name = 0) {
		return ByteBuilder::single("BinaryBagResource", names, { { p_name, p_value } });
	};
	std::vector<uint8_t> huge_table = ByteBuilder::single("BinaryBagResource", names, {});
	// The string table count sits right after the 11 reserved words.
	const size_t count_at = 4 + 4 + 4 + 12 + (4 + strlen("BinaryBagResource") + 1) + 8 + 4 + 8 + 44;
	huge_table[count_at + 3] = 0x7F;
	std::vector<uint8_t> far_offset = ByteBuilder::single("BinaryBagResource", names, {});
	far_offset[far_offset.size() - 4 - (4 + strlen("BinaryBagResource") + 1 + 4) - 2] = 0x7F;

	const std::vector<Crafted> cases = {
		{ "property name index past the table", one(value_bytes([](ByteBuilder &b) { b.u32(1); }), 5), ERR_FILE_CORRUPT },
		{ "empty property name", one(value_bytes([](ByteBuilder &b) { b.u32(1); }), 0x80000000), ERR_FILE_CORRUPT },
		{ "node path part index past the table", one(value_bytes([](ByteBuilder &b) { b.u32(22).u16(1).u16(0).u32(9); })), ERR_FILE_CORRUPT },
		{ "node path longer than the file", one(value_bytes([](ByteBuilder &b) { b.u32(22).u16(0xFFFF).u16(0x7FFF); })), ERR_FILE_CORRUPT },
		{ "string longer than the file", one(value_bytes([](ByteBuilder &b) { b.u32(5).u32(0x7FFFFFF0); })), ERR_FILE_CORRUPT },
		{ "string length with bit 31", one(value_bytes([](ByteBuilder &b) { b.u32(5).u32(0x80000004).raw("abc", 4); })), ERR_FILE_CORRUPT },
		{ "array count past the file", one(value_bytes([](ByteBuilder &b) { b.u32(30).u32(0x7FFFFFFF); })), ERR_FILE_CORRUPT },
		{ "dictionary count past the file", one(value_bytes([](ByteBuilder &b) { b.u32(26).u32(0x10000000); })), ERR_FILE_CORRUPT },
		{ "packed count past the file", one(value_bytes([](ByteBuilder &b) { b.u32(48).u32(0x20000000); })), ERR_FILE_CORRUPT },
		{ "packed string count past the file", one(value_bytes([](ByteBuilder &b) { b.u32(34).u32(0x40000000); })), ERR_FILE_CORRUPT },
		{ "unknown value code", one(value_bytes([](ByteBuilder &b) { b.u32(7); })), ERR_FILE_CORRUPT },
		{ "unknown reference kind", one(value_bytes([](ByteBuilder &b) { b.u32(24).u32(9); })), ERR_FILE_CORRUPT },
		{ "internal index past the table", one(value_bytes([](ByteBuilder &b) { b.u32(24).u32(2).u32(4); })), ERR_PARSE_ERROR },
		{ "arrays nested too deeply", one(nested_arrays(1100)), ERR_FILE_CORRUPT },
		{ "string table count past the file", huge_table, ERR_FILE_CORRUPT },
		{ "body offset past the end", far_offset, ERR_FILE_CORRUPT },
		{ "wrong magic", std::vector<uint8_t>({ 'R', 'I', 'F', 'F', 0, 0, 0, 0 }), ERR_FILE_UNRECOGNIZED },
		{ "format version 7", ByteBuilder::single("BinaryBagResource", names, {}, 3, 7), ERR_FILE_UNRECOGNIZED },
		{ "engine major version 5", ByteBuilder::single("BinaryBagResource", names, {}, 3, 6, 5), ERR_FILE_UNRECOGNIZED },
	};

	for (const Crafted &c : cases) {
		SCOPED_TRACE(c.label);
		write_file(disk("bad.res"), c.file);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://bad.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, c.expected);
		EXPECT_FALSE(capture.errors.empty());
	}

	// Just under the nesting limit still loads; a later minor version too.
	write_file(disk("deep.res"), one(nested_arrays(1000)));
	Ref<BinaryBagResource> deep = load_file("res://deep.res");
	ASSERT_TRUE(deep.is_valid());
	EXPECT_EQ(deep->take("v_value").get_type(), Variant::ARRAY);
	std::vector<uint8_t> minor = one(value_bytes([](ByteBuilder &b) { b.u32(3).u32(1); }));
	minor[16] = 99;
	write_file(disk("minor.res"), minor);
	EXPECT_TRUE(load_file("res://minor.res").is_valid());
}

TEST_F(BinaryLoaderTest, OpenFailuresAreReported) {
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://absent.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_EQ(capture.errors.back().error, "Condition \"err != OK\" is true. Returning: Ref<Resource>()");
		EXPECT_EQ(capture.errors.back().message, "Cannot open file 'res://absent.res'.");
	}

	// Too new a file: refused with the version message.
	write_file(disk("new.res"), ByteBuilder::single("BinaryBagResource", {}, {}, 3, 7));
	ErrorCapture capture;
	Error err = OK;
	load_file("res://new.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "open");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
	EXPECT_EQ(capture.errors[0].message, "File 'res://new.res' can't be loaded, as it uses a format version (7) or engine version (4.6) which are not supported by your engine version (4.6).");
	EXPECT_EQ(binary_loader->get_resource_uid("res://new.res"), -1);
	EXPECT_EQ(binary_loader->get_resource_type("res://new.res"), "");
}

// References out of the table or forward in it read as null with a warning.
TEST_F(BinaryLoaderTest, BrokenReferencesReadAsNull) {
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(3).u64(uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(3).str("v_main").str("v_later").str("v_ext");
	b.u32(0).u32(3);
	const char *paths[3] = { "local://A", "local://B", "res://refs.res" };
	size_t ofs[3];
	for (int i = 0; i < 3; i++) {
		b.str(paths[i]);
		ofs[i] = b.size();
		b.u64(0);
	}
	b.patch64(ofs[0], b.size());
	b.str("BinaryBagResource").u32(2).u32(0).u32(24).u32(2).u32(2).u32(1).u32(24).u32(2).u32(1);
	b.patch64(ofs[1], b.size());
	b.str("BinaryBagResource").u32(0);
	b.patch64(ofs[2], b.size());
	b.str("BinaryBagResource").u32(2).u32(0).u32(24).u32(2).u32(0).u32(2).u32(24).u32(3).u32(5);
	b.magic("RSRC");
	write_file(disk("refs.res"), b.bytes);

	ErrorCapture capture;
	Ref<BinaryBagResource> main = load_file("res://refs.res");
	ASSERT_TRUE(main.is_valid());
	Ref<BinaryBagResource> a = res_of(main->take("v_main"));
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(a->take("v_main").get_type(), Variant::NIL);
	EXPECT_EQ(a->take("v_later").get_type(), Variant::NIL);
	EXPECT_EQ(main->take("v_ext").get_type(), Variant::NIL);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Couldn't load resource (no cache): res://refs.res.",
									   "Couldn't load resource (no cache): local://B.",
									   "Broken external resource! (index out of size)",
							   }));
}

// What each cache mode does with live resources under the file's paths.
TEST_F(BinaryLoaderTest, CacheModes) {
	Ref<BinaryBagResource> sub = bag();
	sub->put("v_n", 1);
	sub->set_scene_unique_id("S");
	Ref<BinaryBagResource> ext = bag();
	ext->put("v_x", 2);
	ASSERT_EQ(binary_saver->save(ext, "res://cext.res"), OK);
	ext->set_path("res://cext.res");
	Ref<BinaryBagResource> main = bag();
	main->put("v_sub", sub);
	main->put("v_ext", ext);
	ASSERT_EQ(binary_saver->save(main, "res://cache.res"), OK);
	const String sub_path = "res://cache.res::S";

	// Ignore: nothing enters the cache; the sub-resource carries its path anyway.
	{
		Ref<BinaryBagResource> loaded = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_TRUE(loaded->get_path().is_empty());
		Ref<Resource> lsub = res_of(loaded->take("v_sub"));
		EXPECT_EQ(lsub->get_path(), sub_path);
		EXPECT_FALSE(ResourceCache::has(sub_path));
		EXPECT_EQ(res_of(loaded->take("v_ext")), Ref<Resource>(ext)); // Referenced files reuse the cache.
	}

	// Reuse: the main resource takes the path; a live sub-resource is taken as it is.
	Ref<BinaryBagResource> live = bag();
	live->put("v_n", 99);
	live->set_path(sub_path);
	{
		Ref<BinaryBagResource> loaded = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(loaded->get_path(), "res://cache.res");
		EXPECT_EQ(res_of(loaded->take("v_sub")), Ref<Resource>(live));
		EXPECT_EQ(live->take("v_n"), Variant(99)); // Its stored body was not read.

		// With the main path held by a live resource, the new one gets no path.
		Ref<BinaryBagResource> again = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(again.is_valid());
		EXPECT_NE(again, loaded);
		EXPECT_TRUE(again->get_path().is_empty());
	}

	// Replace: a cached sub-resource of the same class is reset and refilled in place.
	{
		Ref<BinaryBagResource> loaded = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_REPLACE);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(res_of(loaded->take("v_sub")), Ref<Resource>(live));
		EXPECT_EQ(live->resets, 1);
		EXPECT_EQ(live->take("v_n"), Variant(1));
	}
	// ... and one of another class gives way to a new object that takes its path.
	live->set_path("");
	Ref<Resource> other;
	other.instantiate();
	other->set_path(sub_path);
	{
		Ref<BinaryBagResource> loaded = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_REPLACE);
		ASSERT_TRUE(loaded.is_valid());
		Ref<Resource> lsub = res_of(loaded->take("v_sub"));
		EXPECT_NE(lsub, other);
		EXPECT_EQ(ResourceCache::get_ref(sub_path), lsub);
		EXPECT_TRUE(other->get_path().is_empty());
	}

	// Deep ignore loads the referenced files anew too.
	{
		Ref<BinaryBagResource> loaded = load_file("res://cache.res", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
		ASSERT_TRUE(loaded.is_valid());
		Ref<BinaryBagResource> lext = res_of(loaded->take("v_ext"));
		ASSERT_TRUE(lext.is_valid());
		EXPECT_NE(lext, ext);
		EXPECT_EQ(lext->take("v_x"), Variant(2));
	}
}

// A referenced file that is missing: reported to the dependency callback and
// left null, or, when missing resources abort loads, the load fails.
TEST_F(BinaryLoaderTest, MissingDependencies) {
	static std::vector<std::string> reports;
	reports.clear();
	ResourceLoader::set_dependency_error_notify_func([](const String &p_path, const String &p_dependency, const String &p_type) {
		reports.push_back(to_std(p_path) + "|" + to_std(p_dependency) + "|" + to_std(p_type));
	});
	write_file(disk("needs.res"), file_with_external("Texture2D", "res://gone.res", -1));

	ResourceLoader::set_abort_on_missing_resources(false);
	{
		ErrorCapture capture;
		Error err = FAILED;
		Ref<BinaryBagResource> loaded = load_file("res://needs.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_EQ(err, OK);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(loaded->take("v_dep").get_type(), Variant::NIL);
	}
	ASSERT_FALSE(reports.empty());
	EXPECT_EQ(reports[0], "res://needs.res|res://gone.res|Texture2D");

	ResourceLoader::set_abort_on_missing_resources(true);
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://needs.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		EXPECT_EQ(capture.shown().back(), "Can't load dependency: 'res://gone.res'.");
	}
}

// Stored paths resolve against the file's folder and never leave "res://".
TEST_F(BinaryLoaderTest, StoredPathsStayInsideTheProject) {
	ResourceLoader::set_abort_on_missing_resources(true);
	write_file(disk("escape.res"), file_with_external("Resource", "../../outside.res", -1));
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://escape.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
		EXPECT_EQ(capture.shown().front(), "'res://escape.res': External resource path 'res://../../outside.res' leads outside its root.");
	}

	// An old path reference, relative to the file's folder.
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("sub").c_str())), OK);
	Ref<BinaryBagResource> target = bag();
	target->put("v_t", 5);
	ASSERT_EQ(binary_saver->save(target, "res://sub/target.res"), OK);
	const std::vector<std::string> names = { "v_near", "v_far" };
	write_file(disk("sub/paths.res"), ByteBuilder::single("BinaryBagResource", names, {
																						   { 0, value_bytes([](ByteBuilder &b) { b.u32(24).u32(1).str("Resource").str("target.res"); }) },
																						   { 1, value_bytes([](ByteBuilder &b) { b.u32(24).u32(1).str("Resource").str("res://../x.res"); }) },
																				   }));
	ErrorCapture capture;
	Ref<BinaryBagResource> loaded = load_file("res://sub/paths.res");
	ASSERT_TRUE(loaded.is_valid());
	Ref<BinaryBagResource> near = res_of(loaded->take("v_near"));
	ASSERT_TRUE(near.is_valid());
	EXPECT_EQ(near->get_path(), "res://sub/target.res");
	EXPECT_EQ(loaded->take("v_far").get_type(), Variant::NIL);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "'res://sub/paths.res': Resource path 'res://../x.res' leads outside its root; the reference is left empty." }));
}

TEST_F(BinaryLoaderTest, ProgressReachesOneAfterTheLastResource) {
	small_file(0);
	float progress = 0;
	Error err = FAILED;
	EXPECT_TRUE(binary_loader->load("res://small.res", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_IGNORE).is_valid());
	EXPECT_EQ(progress, 1.0f);
}

// The queries that stop after the header or the tables.
TEST_F(BinaryLoaderTest, QueriesWithoutLoading) {
	ResourceUID *uids = ResourceUID::get_singleton();
	ASSERT_NE(uids, nullptr);

	// Type and script class from the header.
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryBagResource").u64(0).u32(3 | 8).u64(77).str("MyScriptClass");
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(0).u32(0).u32(0).magic("RSRC");
	write_file(disk("query.res"), b.bytes);
	EXPECT_EQ(binary_loader->get_resource_type("res://query.res"), "BinaryBagResource");
	EXPECT_EQ(binary_loader->get_resource_script_class("res://query.res"), "MyScriptClass");
	EXPECT_EQ(binary_loader->get_resource_uid("res://query.res"), 77);
	EXPECT_EQ(binary_loader->get_resource_type("res://nothing.res"), "");
	EXPECT_EQ(binary_loader->get_resource_uid("res://nothing.res"), -1);

	// The id only counts with its flag, and only for resource extensions.
	write_file(disk("noflag.res"), ByteBuilder::single("BinaryBagResource", {}, {}, 1));
	EXPECT_EQ(binary_loader->get_resource_uid("res://noflag.res"), -1);
	write_file(disk("query.txt"), b.bytes);
	EXPECT_EQ(binary_loader->get_resource_uid("res://query.txt"), -1);
	EXPECT_EQ(binary_loader->get_resource_script_class("res://noflag.res"), "");

	// Dependencies: an id's text with the stored path as fallback, or the path.
	const String id_text = uids->id_to_text(12345);
	write_file(disk("deps_uid.res"), file_with_external("Texture2D", "res://tex.png", 12345));
	write_file(disk("deps_path.res"), file_with_external("Texture2D", "res://tex.png", -1));
	struct DepCase {
		const char *file;
		bool add_types;
		std::string expected;
	};
	const DepCase dep_cases[] = {
		{ "res://deps_uid.res", true, to_std(id_text) + "::Texture2D::res://tex.png" },
		{ "res://deps_uid.res", false, to_std(id_text) + "::::res://tex.png" },
		{ "res://deps_path.res", true, "res://tex.png::Texture2D" },
		{ "res://deps_path.res", false, "res://tex.png" },
	};
	for (const DepCase &c : dep_cases) {
		List<String> deps;
		binary_loader->get_dependencies(c.file, &deps, c.add_types);
		ASSERT_EQ(deps.size(), 1);
		EXPECT_EQ(to_std(deps.front()->get()), c.expected);
	}

	// Classes used: the class of every stored body that exists.
	small_file(0);
	HashSet<StringName> classes;
	binary_loader->get_classes_used("res://small.res", &classes);
	EXPECT_EQ(classes.size(), 1u);
	EXPECT_TRUE(classes.has("BinaryBagResource"));

	ErrorCapture capture;
	List<String> deps;
	binary_loader->get_dependencies("res://nothing.res", &deps);
	binary_loader->get_classes_used("res://nothing.res", &classes);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"f.is_null()\" is true.", "Condition \"f.is_null()\" is true." }));

	EXPECT_TRUE(binary_loader->handles_type("Anything"));
	EXPECT_TRUE(binary_loader->has_custom_uid_support());
	List<String> extensions;
	binary_loader->get_recognized_extensions_for_type("OVExtension", &extensions);
	EXPECT_TRUE(extensions.is_empty());
	binary_loader->get_recognized_extensions(&extensions);
	bool has_res = false;
	for (const String &ext : extensions) {
		has_res = has_res || ext == "res";
	}
	EXPECT_TRUE(has_res);
}

// A scene read through a handle that cannot be reopened by its path (an
// encrypted file) is read again from its start, as a plain file is reopened.
TEST_F(BinaryLoaderTest, ClassesUsedOfASceneReadThroughAnEncryptedFile) {
	ClassDB::register_class<PackedScene>();
	Ref<BinaryBagResource> sub = bag();
	sub->put("v_n", 1);
	{
		Ref<PackedScene> scene;
		scene.instantiate();
		scene->put("v_sub", sub);
		ASSERT_EQ(binary_saver->save(scene, "res://scene.res", 0), OK);
	}
	// Encrypting draws its vector from the OS entropy source.
	OS *os = OS::get_singleton() ? nullptr : memnew(OS);
	Vector<uint8_t> key;
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(3 * i + 1);
	}
	{
		const std::vector<uint8_t> plain = read_file_bytes(disk("scene.res"));
		Ref<FileAccessEncrypted> out;
		out.instantiate();
		ASSERT_EQ(out->open_and_parse(FileAccess::open(String::utf8(disk("scene.enc").c_str()), FileAccess::WRITE), key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
		out->store_buffer(plain.data(), plain.size());
		out->close();
	}

	void (*saved_hook)(const Ref<Resource> &, HashSet<StringName> *) = ResourceFormatLoaderBinary::packed_scene_classes_used_func;
	ResourceFormatLoaderBinary::packed_scene_classes_used_func = scene_hook;
	for (const bool encrypted : { false, true }) {
		SCOPED_TRACE(encrypted ? "encrypted" : "plain");
		Ref<FileAccess> f;
		if (encrypted) {
			Ref<FileAccessEncrypted> in;
			in.instantiate();
			ASSERT_EQ(in->open_and_parse(FileAccess::open(String::utf8(disk("scene.enc").c_str()), FileAccess::READ), key, FileAccessEncrypted::MODE_READ), OK);
			EXPECT_EQ(in->reopen_path("res://scene.res", FileAccess::READ), ERR_UNAVAILABLE); // Not opened by path.
			f = in;
		} else {
			f = FileAccess::open("res://scene.res", FileAccess::READ);
		}
		ASSERT_TRUE(f.is_valid());
		scene_hook_calls = 0;
		scene_hook_saw_sub = false;
		ErrorCapture capture;
		HashSet<StringName> classes;
		ResourceLoaderBinary loader;
		loader.set_local_path("res://scene.res");
		loader.collect_classes_used(f, &classes);
		EXPECT_TRUE(capture.errors.empty()) << capture.shown()[0];
		EXPECT_EQ(scene_hook_calls, 1);
		EXPECT_TRUE(scene_hook_saw_sub);
		EXPECT_EQ(classes.size(), 3u);
		EXPECT_TRUE(classes.has("PackedScene"));
		EXPECT_TRUE(classes.has("BinaryBagResource"));
		EXPECT_TRUE(classes.has("SceneNodeClass"));
	}
	ResourceFormatLoaderBinary::packed_scene_classes_used_func = saved_hook;
	FileAccessEncrypted::release_random_generator();
	if (os) {
		memdelete(os);
	}
}
