// Start-up: the project folder, the main pack, packs inside or beside the
// executable, override files, and packs mounted while the game runs.

#include "../io/pack_test_fixture.h"
#include "project_settings_fixture.h"

#include "core/io/compression.h"
#include "core/io/pck_packer.h"
#include "core/object/script_language.h"

#include <map>

#include <unistd.h>

namespace {

class SetupOS : public OS {
public:
	String exec_path;
	String bundle_dir;

	String get_executable_path() const override { return exec_path; }
	String get_bundle_resources_dir() const override { return bundle_dir; }
};

using Files = std::map<std::string, std::string>;

std::string project_file(const std::string &p_name, const std::string &p_more = "") {
	return "config_version=5\n\n[application]\n\nconfig/name=\"" + p_name + "\"\n" + p_more;
}

} // namespace

class SettingsSetupTest : public PackFixture {
protected:
	SetupOS *setup_os = nullptr;
	ErrorCapture *errors = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		setup_os = memnew(SetupOS);
		errors = new ErrorCapture;
		PackFixture::SetUp();
		settings->set_resource_path("");
	}
	void TearDown() override {
		PackFixture::TearDown();
		delete errors;
		memdelete(setup_os);
	}

	// A new store and pack registry, as at the start of a run.
	void fresh() {
		memdelete(packs);
		memdelete(settings);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		settings = memnew(PackTestSettings);
		packs = memnew(PackedData);
	}

	// Writes a pack with the given "res://" files and returns its bytes.
	Bytes make_pack(const std::string &p_name, const Files &p_files) {
		write_raw(p_name, {}); // Makes its folders.
		Ref<PCKPacker> packer;
		packer.instantiate();
		EXPECT_EQ(packer->pck_start(path(p_name)), OK);
		int i = 0;
		for (const std::pair<const std::string, std::string> &f : p_files) {
			const std::string src = "src/" + p_name + "." + std::to_string(i++);
			write_text(src, f.second);
			EXPECT_EQ(packer->add_file(String::utf8(("res://" + f.first).c_str()), path(src)), OK);
		}
		EXPECT_EQ(packer->flush(), OK);
		return read_raw(p_name);
	}

	std::string value(const char *p_name) { return to_std(String(settings->get_setting(p_name, "<none>"))); }
};

TEST_F(SettingsSetupTest, ProjectFolderWithOverrideFiles) {
	write_text("project/project.orvex", project_file("Folder", "\n[test]\n\nkey=\"project\"\n\n[application]\n\nconfig/project_settings_override=\"" + dir + "/custom.cfg\"\n"));
	write_text("project/override.cfg", "[test]\n\nkey=\"override\"\nfrom_override=true\n");
	write_text("custom.cfg", "[test]\n\ncustom=\"yes\"\n");

	ASSERT_EQ(settings->setup(String::utf8(project.c_str()), ""), OK);
	EXPECT_EQ(to_std(settings->get_resource_path()), project);
	EXPECT_EQ(value("application/config/name"), "Folder");
	EXPECT_EQ(value("test/key"), "override");
	EXPECT_EQ(value("test/custom"), "yes");
	EXPECT_EQ(to_std(settings->get_project_data_path()), "res://.orvex");
	EXPECT_FALSE(settings->is_using_packs());
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsSetupTest, ProjectFolderFailures) {
	// A folder that cannot be entered is an error, not the working folder.
	EXPECT_EQ(settings->setup(path("missing"), ""), ERR_FILE_BAD_PATH);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].message, "Cannot open project folder '" + dir + "/missing'.");
	EXPECT_EQ(to_std(settings->get_resource_path()), "");

	// A folder without a project file: not found, silently; defaults stay.
	errors->clear();
	fresh();
	EXPECT_EQ(settings->setup(String::utf8(project.c_str()), ""), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors->errors.empty());
	EXPECT_EQ(to_std(settings->get_project_data_path()), "res://.orvex");
	EXPECT_EQ(value("application/run/main_loop_type"), "SceneTree");
}

TEST_F(SettingsSetupTest, MainPack) {
	make_pack("game.pck", { { "project.orvex", project_file("Packed", "\n[test]\n\nkey=\"pack\"\n") } });
	write_text("override.cfg", "[test]\n\nkey=\"beside\"\n");

	ASSERT_EQ(settings->setup("", path("game.pck")), OK);
	EXPECT_EQ(value("application/config/name"), "Packed");
	EXPECT_EQ(value("test/key"), "beside");
	EXPECT_TRUE(settings->is_using_packs());

	// A pack without a project file: its error, and no override file read.
	fresh();
	make_pack("empty.pck", { { "other.txt", "x" } });
	EXPECT_EQ(settings->setup("", path("empty.pck")), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(value("test/key"), "<none>");

	// A pack that does not exist: reported, and nothing else is tried.
	fresh();
	setup_os->exec_path = path("bin/game.bin");
	write_raw("bin/game.bin", make_pack("bin/game.pck", { { "project.orvex", project_file("Exe") } }));
	errors->clear();
	EXPECT_EQ(settings->setup("", path("nope.pck")), ERR_CANT_OPEN);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].message, "Cannot open resource pack '" + dir + "/nope.pck'.");
	EXPECT_EQ(errors->errors[0].function, "_setup");
	EXPECT_EQ(value("application/config/name"), "");
}

TEST_F(SettingsSetupTest, PackAppendedToTheExecutable) {
	struct Case {
		const char *label;
		std::string project_extra;
		const char *key;
		const char *inner;
		const char *custom;
	};
	const Case cases[] = {
		// The override file beside the executable is read last and wins.
		{ "overrides", "", "beside", "inside", "yes" },
		{ "overrides disabled", "config/disable_project_settings_override=true\n", "pack", "<none>", "<none>" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		fresh();
		const Bytes pack = make_pack("p.pck", {
													  { "project.orvex", project_file("Embedded", c.project_extra + "config/project_settings_override=\"" + dir + "/custom.cfg\"\n\n[test]\n\nkey=\"pack\"\n") },
													  { "override.cfg", "[test]\n\nkey=\"inside\"\ninner=\"inside\"\n" },
											  });
		Bytes exe = { 0x7f, 'E', 'L', 'F', 1, 2, 3 };
		exe.insert(exe.end(), pack.begin(), pack.end());
		for (int i = 0; i < 8; i++) {
			exe.push_back(uint8_t(uint64_t(pack.size()) >> (8 * i)));
		}
		const uint32_t magic = PackFormat::HEADER_MAGIC;
		for (int i = 0; i < 4; i++) {
			exe.push_back(uint8_t(magic >> (8 * i)));
		}
		write_raw("bin/game.bin", exe);
		write_text("bin/override.cfg", "[test]\n\nkey=\"beside\"\n");
		write_text("custom.cfg", "[test]\n\ncustom=\"yes\"\n");
		setup_os->exec_path = path("bin/game.bin");

		ASSERT_EQ(settings->setup("", ""), OK);
		EXPECT_EQ(value("application/config/name"), "Embedded");
		EXPECT_EQ(value("test/key"), c.key);
		EXPECT_EQ(value("test/inner"), c.inner);
		EXPECT_EQ(value("test/custom"), c.custom);
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsSetupTest, PacksNamedAfterTheExecutable) {
	// The first candidate present wins: in the bundle, then beside the
	// executable; the base name before the full file name.
	const std::vector<std::vector<std::string>> present = {
		{ "bundle/game.pck", "bundle/game.bin.pck", "bin/game.pck", "bin/game.bin.pck" },
		{ "bundle/game.bin.pck", "bin/game.pck", "bin/game.bin.pck" },
		{ "bin/game.pck", "bin/game.bin.pck" },
		{ "bin/game.bin.pck", "cwd/game.pck" },
		// Last, relative to the working folder.
		{ "cwd/game.pck", "cwd/game.bin.pck" },
		{ "cwd/game.bin.pck" },
	};
	char *previous_cwd = getcwd(nullptr, 0);
	for (const std::vector<std::string> &files : present) {
		SCOPED_TRACE(files[0]);
		fresh();
		std::system(("rm -rf '" + dir + "/bundle' '" + dir + "/bin' '" + dir + "/cwd'").c_str());
		write_text("bin/game.bin", "not a pack");
		mkdir((dir + "/cwd").c_str(), 0700);
		ASSERT_EQ(chdir((dir + "/cwd").c_str()), 0);
		for (const std::string &f : files) {
			make_pack(f, { { "project.orvex", project_file(f) } });
		}
		setup_os->exec_path = path("bin/game.bin");
		setup_os->bundle_dir = path("bundle");
		const Error err = settings->setup("", "");
		ASSERT_EQ(chdir(previous_cwd), 0);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(value("application/config/name"), files[0]);
	}
	free(previous_cwd);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsSetupTest, SettingsThatStartUpApplies) {
	const int zstd_level = Compression::zstd_level;
	write_text("project/project.orvex", project_file("Applied", "config/use_hidden_project_data_directory=false\n\n[compression]\n\nformats/zstd/compression_level=7\n"));
	write_text("project/orvex/scene_groups_cache.cfg", "[res://level.ovscn]\n\ngroups=[\"doors\"]\n");

	ASSERT_EQ(settings->setup(String::utf8(project.c_str()), ""), OK);
	EXPECT_EQ(Compression::zstd_level, 7);
	EXPECT_EQ(to_std(settings->get_project_data_path()), "res://orvex");
	const HashMap<StringName, HashSet<StringName>> &groups = ProjectSettingsTestAccess::scene_groups(settings);
	ASSERT_TRUE(groups.has("res://level.ovscn"));
	EXPECT_TRUE(groups["res://level.ovscn"].has("doors"));
	Compression::zstd_level = zstd_level;
}

TEST_F(SettingsSetupTest, LoadResourcePack) {
	EXPECT_FALSE(settings->load_resource_pack("res://"));
	EXPECT_FALSE(settings->is_using_packs());

	// Before a successful setup, a pack's classes wait for the next reload.
	const std::string early_cache = "list=[{\"base\": &\"Node\", \"class\": &\"SetupTestEarly\", \"is_abstract\": false, \"is_tool\": false, \"language\": &\"OVScript\", \"path\": \"res://early.ovs\"}]\n";
	make_pack("early.pck", { { ".orvex/global_script_class_cache.cfg", early_cache } });
	EXPECT_TRUE(settings->load_resource_pack(path("early.pck")));
	EXPECT_FALSE(ScriptServer::is_global_class("SetupTestEarly"));

	// A project folder in use stays reachable beside the packs mounted later,
	// and their classes become known at once.
	fresh();
	write_text("project/project.orvex", project_file("Running"));
	write_text("project/a.txt", "folder");
	ASSERT_EQ(settings->setup(String::utf8(project.c_str()), ""), OK);
	const std::string late_cache = "list=[{\"base\": &\"Node\", \"class\": &\"SetupTestLate\", \"is_abstract\": false, \"is_tool\": false, \"language\": &\"OVScript\", \"path\": \"res://late.ovs\"}]\n";
	make_pack("late.pck", { { "b.txt", "pack" }, { ".orvex/global_script_class_cache.cfg", late_cache } });
	EXPECT_TRUE(settings->load_resource_pack(path("late.pck")));
	EXPECT_TRUE(settings->is_using_packs());
	EXPECT_EQ(open_and_read("res://a.txt"), "folder");
	EXPECT_EQ(open_and_read("res://b.txt"), "pack");
	EXPECT_TRUE(ScriptServer::is_global_class("SetupTestLate"));
	EXPECT_FALSE(settings->load_resource_pack(path("missing.pck")));
}
