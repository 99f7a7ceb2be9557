#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/os/os.h"
#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

struct ResourceFormatImporterTestAccess {
	static Vector<Ref<ResourceImporter>> &importers(ResourceFormatImporter &p_format) { return p_format.importers; }
};

namespace {

class ImportFeatureOS : public OS {
public:
	std::set<std::string> features;

	bool _check_internal_feature_support(const String &p_feature) override { return features.count(to_std(p_feature)) > 0; }
};

class TestImporter : public ResourceImporter {
public:
	String name;
	std::vector<std::string> extensions;
	String save_extension;
	String resource_type = "Resource";
	float priority = 1.0f;
	int import_order = IMPORT_ORDER_DEFAULT;

	String get_importer_name() const override { return name; }
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const std::string &ext : extensions) {
			p_extensions->push_back(String::utf8(ext.c_str()));
		}
	}
	String get_save_extension() const override { return save_extension; }
	String get_resource_type() const override { return resource_type; }
	float get_priority() const override { return priority; }
	int get_import_order() const override { return import_order; }

	TestImporter(const char *p_name, std::vector<std::string> p_extensions, const char *p_save_extension = "", float p_priority = 1.0f) :
			name(p_name), extensions(std::move(p_extensions)), save_extension(p_save_extension), priority(p_priority) {}
};

std::set<std::string> decompressable;
bool can_decompress(const String &p_format) {
	return decompressable.count(to_std(p_format)) > 0;
}

// Collects the lines printed outside error reports (verbose messages).
struct PrintCapture {
	PrintHandlerList handler;
	std::vector<std::string> lines;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		if (!p_error) {
			static_cast<PrintCapture *>(p_userdata)->lines.push_back(to_std(p_string));
		}
	}
	PrintCapture() {
		handler.callback = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintCapture() { remove_print_handler(&handler); }
};

} // namespace

class ResourceImporterTest : public ResourceLoaderFixture {
protected:
	// Made before the error capture, which would otherwise make a plain OS.
	ImportFeatureOS os;
	ErrorCapture capture;
	TempDir dir{ "orvex-import" };
	Ref<ResourceFormatImporter> importer_loader;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		importer_loader.instantiate();
		decompressable.clear();
		ResourceFormatImporter::set_can_decompress_func(can_decompress);
	}
	void TearDown() override {
		ResourceFormatImporter::set_can_decompress_func(nullptr);
		importer_loader.unref();
		ResourceLoaderFixture::TearDown();
	}

	// The asset path of a name in the scratch folder.
	String asset(const char *p_name) const { return String::utf8(dir.file(p_name).c_str()); }
	// Writes the ".import" file of an asset and gives the asset's path.
	String write_import(const char *p_name, const std::string &p_text) const {
		write_file(dir.file(p_name) + ".import", p_text);
		return asset(p_name);
	}
	void add_importer(TestImporter *p_importer) {
		ResourceFormatImporterTestAccess::importers(*importer_loader.ptr()).push_back(Ref<ResourceImporter>(p_importer));
	}
};

/* Reading ".import" files */

TEST_F(ResourceImporterTest, PathSelectionByFeatureAndDecompressor) {
	struct Case {
		const char *what;
		std::string text;
		std::set<std::string> features;
		std::set<std::string> decompressors;
		bool for_load;
		const char *path;
	} cases[] = {
		{ "feature path first, build has it", "[remap]\npath.s3tc=\"res://a.s3tc.ctex\"\npath=\"res://a.ctex\"\ntype=\"Resource\"\n", { "s3tc" }, {}, true, "res://a.s3tc.ctex" },
		{ "feature path first, build lacks it", "[remap]\npath.s3tc=\"res://a.s3tc.ctex\"\npath=\"res://a.ctex\"\ntype=\"Resource\"\n", {}, {}, true, "res://a.ctex" },
		{ "plain path first wins", "[remap]\npath=\"res://a.ctex\"\npath.s3tc=\"res://a.s3tc.ctex\"\ntype=\"Resource\"\n", { "s3tc" }, {}, true, "res://a.ctex" },
		{ "the first matching feature wins", "[remap]\npath.bptc=\"res://a.bptc\"\npath.s3tc=\"res://a.s3tc\"\ntype=\"Resource\"\n", { "s3tc", "bptc" }, {}, true, "res://a.bptc" },
		{ "decompressable fallback for loading", "[remap]\npath.etc2=\"res://a.etc2.ctex\"\ntype=\"Resource\"\n", {}, { "etc2" }, true, "res://a.etc2.ctex" },
		{ "no fallback for queries", "[remap]\npath.etc2=\"res://a.etc2.ctex\"\ntype=\"Resource\"\n", {}, { "etc2" }, false, "" },
		{ "the first decompressable path is kept", "[remap]\npath.etc2=\"res://a.etc2\"\npath.s3tc=\"res://a.s3tc\"\ntype=\"Resource\"\n", {}, { "etc2", "s3tc" }, true, "res://a.etc2" },
		{ "a native feature beats an earlier decompressable one", "[remap]\npath.etc2=\"res://a.etc2\"\npath.s3tc=\"res://a.s3tc\"\ntype=\"Resource\"\n", { "s3tc" }, { "etc2" }, true, "res://a.s3tc" },
		{ "neither feature nor decompressor", "[remap]\npath.astc=\"res://a.astc.ctex\"\ntype=\"Resource\"\n", {}, {}, true, "" },
		{ "keys before the first tag belong to the section", "path=\"res://early.ctex\"\ntype=\"Resource\"\n[remap]\n", {}, {}, false, "res://early.ctex" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		os.features = c.features;
		decompressable = c.decompressors;
		const String path = write_import("tex.png", c.text);
		ResourceFormatImporter::ImportRemapInfo info;
		EXPECT_EQ(importer_loader->_get_path_and_type(path, info, c.for_load), OK);
		EXPECT_EQ(to_std(info.path), c.path);
		EXPECT_EQ(to_std(info.type), "Resource");
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourceImporterTest, TheDecompressableFallbackIsAnnouncedWhenVerbose) {
	decompressable = { "etc2" };
	const String path = write_import("tex.png", "[remap]\npath.etc2=\"res://a.etc2.ctex\"\ntype=\"Resource\"\n");
	ResourceFormatImporter::ImportRemapInfo info;

	PrintCapture quiet;
	ASSERT_EQ(importer_loader->_get_path_and_type(path, info, true), OK);
	EXPECT_TRUE(quiet.lines.empty());

	os.set_verbose_stdout(true);
	os.set_stdout_enabled(false);
	PrintCapture verbose;
	ResourceFormatImporter::ImportRemapInfo again;
	ASSERT_EQ(importer_loader->_get_path_and_type(path, again, true), OK);
	os.set_verbose_stdout(false);
	os.set_stdout_enabled(true);
	ASSERT_EQ(verbose.lines.size(), 1u);
	EXPECT_EQ(verbose.lines[0], "No natively supported texture format found for " + to_std(path) + ", using decompressable format res://a.etc2.ctex.");
}

TEST_F(ResourceImporterTest, SectionEndsAndTheirChecks) {
	add_importer(memnew(TestImporter("keeps_source", { "wav" }, "")));
	add_importer(memnew(TestImporter("converts", { "png" }, "ctex")));
	struct Case {
		const char *what;
		std::string text;
		Error expected;
	} cases[] = {
		{ "end of file without a type", "[remap]\npath=\"res://a.ctex\"\n", OK },
		{ "end of file with nothing at all", "", OK },
		{ "another tag after a section without a type", "[remap]\npath=\"res://a.ctex\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "another tag after a full section", "[remap]\npath=\"res://a.ctex\"\ntype=\"Resource\"\n[deps]\nsource_file=\"res://a.png\"\n", OK },
		{ "a type without path or importer", "[remap]\ntype=\"Resource\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "an importer that writes no file", "[remap]\ntype=\"Resource\"\nimporter=\"keeps_source\"\n[deps]\n", OK },
		{ "an importer that writes a file", "[remap]\ntype=\"Resource\"\nimporter=\"converts\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "an unknown importer", "[remap]\ntype=\"Resource\"\nimporter=\"nobody\"\n[deps]\n", ERR_FILE_CORRUPT },
		{ "an unmatched feature path with another tag", "[remap]\npath.astc=\"res://a.astc\"\ntype=\"Resource\"\n[deps]\n", ERR_FILE_CORRUPT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const String path = write_import("asset.src", c.text);
		ResourceFormatImporter::ImportRemapInfo info;
		EXPECT_EQ(importer_loader->_get_path_and_type(path, info, true), c.expected);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ResourceImporterTest, RecordValuesAndValidity) {
	ResourceUID *uids = ResourceUID::get_singleton();
	const ResourceUID::ID id = 0x1234567890ab;
	ClassDB::add_class_alias("ImporterTestOldResource", "Resource");

	const String full = write_import("full.png",
			"[remap]\nimporter=\"texture\"\ntype=\"ImporterTestOldResource\"\nuid=\"" + to_std(uids->id_to_text(id)) +
					"\"\npath=\"res://full.ctex\"\ngroup_file=\"res://atlas.grp\"\nmetadata={\n\"vram\": true\n}\nunknown=3\n");
	EXPECT_EQ(to_std(importer_loader->get_resource_type(full)), "Resource");
	EXPECT_EQ(importer_loader->get_resource_uid(full), id);
	EXPECT_TRUE(importer_loader->has_custom_uid_support());
	EXPECT_EQ(to_std(importer_loader->get_internal_resource_path(full)), "res://full.ctex");
	EXPECT_TRUE(importer_loader->is_import_valid(full));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file(full)), "res://atlas.grp");
	const Dictionary metadata = importer_loader->get_resource_metadata(full);
	EXPECT_EQ(metadata.size(), 1);
	EXPECT_EQ(metadata["vram"], Variant(true));

	// A bad id text gives -1; "valid=false" hides the group file but not the type.
	const String invalid = write_import("invalid.png", "[remap]\nuid=\"uid://#bad\"\ntype=\"Resource\"\ngroup_file=\"res://g\"\nvalid=false\npath=\"res://x\"\n");
	EXPECT_EQ(importer_loader->get_resource_uid(invalid), ResourceUID::INVALID_ID);
	EXPECT_FALSE(importer_loader->is_import_valid(invalid));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file(invalid)), "");
	EXPECT_EQ(to_std(importer_loader->get_resource_type(invalid)), "Resource");

	// Without a ".import" file: the empty answers and no message.
	const String missing = asset("missing.png");
	EXPECT_FALSE(importer_loader->exists(missing));
	EXPECT_FALSE(importer_loader->recognize_path(missing));
	EXPECT_FALSE(importer_loader->is_imported(missing));
	EXPECT_EQ(to_std(importer_loader->get_resource_type(missing)), "");
	EXPECT_EQ(importer_loader->get_resource_uid(missing), ResourceUID::INVALID_ID);
	EXPECT_FALSE(importer_loader->is_import_valid(missing));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file(missing)), "");
	EXPECT_EQ(importer_loader->get_resource_metadata(missing).get_type(), Variant::NIL);
	EXPECT_EQ(to_std(importer_loader->get_internal_resource_path(missing)), "");
	Error err = OK;
	EXPECT_TRUE(importer_loader->load(missing, missing, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.errors.empty());

	// Any path with a ".import" file is recognized whatever the type asked for.
	EXPECT_TRUE(importer_loader->recognize_path(full, "SomethingElse"));
	EXPECT_TRUE(importer_loader->is_imported(full));
	for (const char *type : { "", "Resource", "NoSuchClass" }) {
		EXPECT_TRUE(importer_loader->handles_type(type));
	}
	EXPECT_EQ(importer_loader->get_class(), "ResourceFormatLoader");
	EXPECT_TRUE(importer_loader->is_class_ptr(ResourceFormatImporter::get_class_ptr_static()));
	EXPECT_EQ(ResourceFormatImporter::get_singleton(), importer_loader.ptr());
}

TEST_F(ResourceImporterTest, BadImportFilesAreReported) {
	// The "valid" key before the error still counts; the rest answers as for a missing file.
	const String path = write_import("broken.png", "[remap]\nvalid=false\ntype=\"Resource\"\npath=\"res://b.ctex\"\ngroup_file=\"res://g\"\nuid=@\n");
	const String before = write_import("broken_valid.png", "[remap]\ntype=\"Resource\"\ngroup_file=\"res://g\"\npath=\"res://b.ctex\"\nbad=@\n");

	ResourceFormatImporter::ImportRemapInfo info;
	const Error err = importer_loader->_get_path_and_type(path, info, true);
	EXPECT_NE(err, OK);
	ASSERT_EQ(capture.errors.size(), 1u);
	// The parser counts lines from 0: the sixth line is line 5.
	const std::string prefix = "ResourceFormatImporter::load - " + to_std(path) + ".import:5 error: ";
	EXPECT_EQ(capture.errors[0].error.substr(0, prefix.size()), prefix);
	EXPECT_EQ(capture.errors[0].error.back(), '.');
	EXPECT_EQ(capture.errors[0].function, "_get_path_and_type");
	EXPECT_EQ(capture.errors[0].file, "core/io/resource_importer.cpp");

	Error load_err = OK;
	EXPECT_TRUE(importer_loader->load(path, path, &load_err).is_null());
	EXPECT_EQ(load_err, err);
	EXPECT_EQ(loader->total_loads.load(), 0);
	EXPECT_EQ(to_std(importer_loader->get_resource_type(path)), "");
	EXPECT_EQ(importer_loader->get_resource_uid(path), ResourceUID::INVALID_ID);
	EXPECT_EQ(to_std(importer_loader->get_internal_resource_path(path)), "");
	EXPECT_TRUE(importer_loader->exists(path));
	EXPECT_TRUE(importer_loader->is_imported(path));
	EXPECT_FALSE(importer_loader->is_import_valid(path));
	EXPECT_TRUE(importer_loader->is_import_valid(before));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file(before)), "res://g");
}

/* Forwarding to the converted file */

TEST_F(ResourceImporterTest, LoadsAndQueriesGoToTheConvertedFile) {
	const std::string converted = dir.file("icon.tst");
	const String path = write_import("icon.png", "[remap]\nimporter=\"texture\"\ntype=\"Resource\"\npath=\"" + converted + "\"\n[deps]\n");
	loader->types[converted] = "Resource";
	loader->dependencies[converted] = { "res://a.dep", "res://b.dep" };

	Error err = FAILED;
	float progress = 0;
	Ref<Resource> res = importer_loader->load(path, "res://ignored.png", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(to_std(res->get_name()), converted);
	EXPECT_EQ(loader->loads_of(String::utf8(converted.c_str())), 1);
	// The asset's own path is the original path of the converted file's load.
	EXPECT_EQ(loader->last_original_path, to_std(path));

	List<String> deps;
	importer_loader->get_dependencies(path, &deps);
	EXPECT_EQ(to_std_list(deps), (std::vector<std::string>{ "res://a.dep", "res://b.dep" }));
	HashSet<StringName> classes;
	importer_loader->get_classes_used(path, &classes);
	EXPECT_EQ(classes.size(), 1u);
	EXPECT_TRUE(classes.has("Resource"));

	deps.clear();
	classes.clear();
	importer_loader->get_dependencies(asset("none.png"), &deps);
	importer_loader->get_classes_used(asset("none.png"), &classes);
	EXPECT_TRUE(deps.is_empty());
	EXPECT_TRUE(classes.is_empty());
}

/* Importers */

TEST_F(ResourceImporterTest, WithoutImportersTheQueriesAreEmpty) {
	List<String> exts;
	importer_loader->get_recognized_extensions(&exts);
	importer_loader->get_recognized_extensions_for_type("Resource", &exts);
	EXPECT_TRUE(exts.is_empty());
	const String path = write_import("a.png", "[remap]\nimporter=\"texture\"\ntype=\"Resource\"\npath=\"res://a\"\n");
	EXPECT_EQ(importer_loader->get_import_order(path), 0);
	EXPECT_EQ(importer_loader->get_import_order(asset("b.png")), 0);
	EXPECT_TRUE(importer_loader->get_importer_by_name("texture").is_null());
	EXPECT_TRUE(importer_loader->get_importer_by_file("res://b.png").is_null());
}

TEST_F(ResourceImporterTest, ImportersByExtensionPriorityAndName) {
	TestImporter *low = memnew(TestImporter("low", { "png", "jpg" }, "ctex", 0.5f));
	TestImporter *high = memnew(TestImporter("high", { "PNG", "svg" }, "ctex", 2.0f));
	TestImporter *tie = memnew(TestImporter("tie", { "png" }, "ctex", 2.0f));
	TestImporter *zero = memnew(TestImporter("zero", { "wav" }, "", 0.0f));
	TestImporter *scene = memnew(TestImporter("scene", { "glb" }, "scn", 1.0f));
	scene->resource_type = "RefCounted";
	scene->import_order = ResourceImporter::IMPORT_ORDER_SCENE;
	for (TestImporter *i : { low, high, tie, zero, scene }) {
		add_importer(i);
	}

	// Each extension once, at its first place.
	List<String> exts;
	importer_loader->get_recognized_extensions(&exts);
	EXPECT_EQ(to_std_list(exts), (std::vector<std::string>{ "png", "jpg", "PNG", "svg", "wav", "glb" }));
	exts.clear();
	importer_loader->get_recognized_extensions_for_type("Resource", &exts);
	EXPECT_EQ(to_std_list(exts), (std::vector<std::string>{ "png", "jpg", "PNG", "svg", "wav" }));
	exts.clear();
	importer_loader->get_recognized_extensions_for_type("RefCounted", &exts);
	EXPECT_EQ(to_std_list(exts), (std::vector<std::string>{ "png", "jpg", "PNG", "svg", "wav", "glb" }));

	struct Case {
		const char *file;
		const char *chosen;
	} cases[] = {
		{ "res://icons/a.png", "high" }, // the higher priority; the later tie loses
		{ "res://a.Jpg", "low" },
		{ "res://sound.wav", "" }, // priority 0 is never chosen
		{ "res://a.tga", "" },
		{ "res://dir.png/readme", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		Ref<ResourceImporter> chosen = importer_loader->get_importer_by_file(c.file);
		EXPECT_EQ(chosen.is_valid() ? to_std(chosen->get_importer_name()) : std::string(), c.chosen);
	}
	EXPECT_EQ(importer_loader->get_importer_by_name("tie").ptr(), tie);
	EXPECT_TRUE(importer_loader->get_importer_by_name("none").is_null());

	// The order comes from the ".import" file's importer, else from the file's extension.
	const String by_name = write_import("model.png", "[remap]\nimporter=\"scene\"\ntype=\"Resource\"\npath=\"res://m.scn\"\n");
	EXPECT_EQ(importer_loader->get_import_order(by_name), ResourceImporter::IMPORT_ORDER_SCENE);
	EXPECT_EQ(importer_loader->get_import_order(asset("other.glb")), ResourceImporter::IMPORT_ORDER_SCENE);
	EXPECT_EQ(importer_loader->get_import_order(asset("other.png")), ResourceImporter::IMPORT_ORDER_DEFAULT);
	const String unknown = write_import("x.glb", "[remap]\nimporter=\"gone\"\ntype=\"Resource\"\npath=\"res://x\"\n");
	EXPECT_EQ(importer_loader->get_import_order(unknown), 0);
}

/* Rewriting the stored id */

TEST_F(ResourceImporterTest, SaverRewritesTheStoredUid) {
	ResourceUID *uids = ResourceUID::get_singleton();
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();

	const String path = write_import("icon.png", "[remap]\nimporter=\"texture\"\ntype=\"Resource\"\nuid=\"uid://old\"\npath=\"res://icon.ctex\"\n\n[deps]\nsource_file=\"res://icon.png\"\n");
	const ResourceUID::ID id = 987654321;
	EXPECT_EQ(saver->set_uid(path, id), OK);
	EXPECT_EQ(importer_loader->get_resource_uid(path), id);
	Ref<ConfigFile> cf;
	cf.instantiate();
	ASSERT_EQ(cf->load(path + ".import"), OK);
	EXPECT_EQ(String(cf->get_value("remap", "uid")), uids->id_to_text(id));
	EXPECT_EQ(String(cf->get_value("remap", "path")), "res://icon.ctex");
	EXPECT_EQ(String(cf->get_value("deps", "source_file")), "res://icon.png");

	// No ".import" file: the load error, and nothing is written.
	const String missing = asset("missing.png");
	EXPECT_EQ(saver->set_uid(missing, id), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(FileAccess::exists(missing + ".import"));

	// A file that cannot be written back is an error, and the old file stays.
	const std::string before = read_file(to_std(path) + ".import");
	Error full_err;
	{
		ScopedFileSizeLimit limit(8);
		full_err = saver->set_uid(path, 5);
	}
	EXPECT_EQ(full_err, ERR_FILE_CANT_WRITE);
	EXPECT_EQ(read_file(to_std(path) + ".import"), before);
	EXPECT_EQ(importer_loader->get_resource_uid(path), id);

	// It saves nothing itself, so the registry never picks it for a save.
	Ref<Resource> res;
	res.instantiate();
	EXPECT_FALSE(saver->recognize(res));
	EXPECT_EQ(saver->get_class(), "ResourceFormatImporterSaver");
}
