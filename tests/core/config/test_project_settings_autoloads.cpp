// Autoloads and global groups declared through settings, the global script
// class cache and the scene groups cache.

#include "project_settings_fixture.h"

#include "core/io/resource_uid.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_files.h"
#include "unix_file_access_scope.h"

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace {

std::vector<std::string> autoload_order(const ProjectSettings *p_settings) {
	std::vector<std::string> names;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : p_settings->get_autoloads()) {
		names.push_back(to_std(String(E.key)));
	}
	return names;
}

} // namespace

TEST_F(SettingsTest, AutoloadsFollowTheirSettings) {
	ps->set_setting("autoload/Game", "*res://game.ovscn");
	ps->set_setting("autoload/Tools", "res://tools/../tools.ovscn");
	ProjectSettings::AutoloadInfo game = ps->get_autoload("Game");
	EXPECT_EQ(to_std(String(game.name)), "Game");
	EXPECT_EQ(to_std(game.path), "res://game.ovscn");
	EXPECT_TRUE(game.is_singleton);
	ProjectSettings::AutoloadInfo tools = ps->get_autoload("Tools");
	EXPECT_EQ(to_std(tools.path), "res://tools.ovscn");
	EXPECT_FALSE(tools.is_singleton);
	// The setting itself keeps the text as written.
	EXPECT_EQ(to_std(ps->get_setting("autoload/Game")), "*res://game.ovscn");

	// Set again in place; prepend moves or adds to the front.
	ps->set_setting("autoload/Game", "res://other.ovscn");
	EXPECT_EQ(autoload_order(ps), (std::vector<std::string>{ "Game", "Tools" }));
	EXPECT_EQ(to_std(ps->get_autoload("Game").path), "res://other.ovscn");
	EXPECT_FALSE(ps->get_autoload("Game").is_singleton);
	ps->set_setting("autoload_prepend/Tools", "res://tools.ovscn");
	EXPECT_EQ(autoload_order(ps), (std::vector<std::string>{ "Tools", "Game" }));
	ps->set_setting("autoload_prepend/Music/extra", "*res://music.ovscn");
	EXPECT_EQ(autoload_order(ps), (std::vector<std::string>{ "Music", "Tools", "Game" }));
	// The same text again changes nothing, so the order stays.
	ps->set_setting("autoload/Game", "res://other.ovscn");
	ps->set_setting("autoload_prepend/Tools", "res://tools.ovscn");
	EXPECT_EQ(autoload_order(ps), (std::vector<std::string>{ "Music", "Tools", "Game" }));

	// Nil removes the setting and the autoload; an absent one is no error.
	ps->set_setting("autoload/Game", Variant());
	EXPECT_FALSE(ps->has_autoload("Game"));
	EXPECT_FALSE(ps->has_setting("autoload/Game"));
	ps->set_setting("autoload/Zed", Variant());
	// Under "autoload_prepend/" only the setting goes.
	ps->set_setting("autoload_prepend/Music/extra", Variant());
	EXPECT_TRUE(ps->has_autoload("Music"));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsTest, AutoloadAndGroupFailures) {
	struct Case {
		std::function<void()> action;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { ps->set_setting("autoload/", "res://a.ovscn"); }, "Condition \"p_autoload.name == StringName()\" is true.", "Trying to add autoload with no name." },
		{ [&] { ps->remove_autoload("Nope"); }, "Condition \"!autoloads.has(p_autoload)\" is true.", "Trying to remove non-existent autoload." },
		{ [&] { EXPECT_EQ(ps->get_autoload("Nope").name, StringName()); }, "Condition \"!autoloads.has(p_name)\" is true. Returning: AutoloadInfo()", "Trying to get non-existent autoload." },
		{ [&] { ps->set_setting("global_group/", "x"); }, "Condition \"p_name == StringName()\" is true.", "Trying to add global group with no name." },
		{ [&] { ps->remove_global_group("Nope"); }, "Condition \"!global_groups.has(p_name)\" is true.", "Trying to remove non-existent global group." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		errors->clear();
		c.action();
		ASSERT_EQ(errors->errors.size(), 1u);
		EXPECT_EQ(errors->errors[0].error, c.error);
		EXPECT_EQ(errors->errors[0].message, c.message);
	}
	// The settings with an empty name stay stored.
	EXPECT_TRUE(ps->has_setting("autoload/"));
	EXPECT_TRUE(ps->has_setting("global_group/"));
	EXPECT_TRUE(ps->get_autoloads().is_empty());
}

TEST_F(SettingsTest, GlobalGroupsFollowTheirSettings) {
	ps->set_setting("global_group/enemies", "Hostile actors");
	ps->set_setting("global_group/enemies", "Foes");
	ps->set_setting("global_group/items", 7);
	const HashMap<StringName, String> &groups = ProjectSettingsTestAccess::global_groups(ps);
	ASSERT_EQ(groups.size(), 2u);
	EXPECT_EQ(to_std(groups["enemies"]), "Foes");
	EXPECT_EQ(to_std(groups["items"]), "7");
	ps->set_setting("global_group/enemies", Variant());
	ps->set_setting("global_group/absent", Variant());
	EXPECT_FALSE(groups.has("enemies"));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(SettingsTest, AutoloadUidsResolve) {
	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = 123456789;
	uids->add_id(id, "res://player.ovscn");
	const String text = uids->id_to_text(id);
	ps->set_setting("autoload/Player", text);
	ps->set_setting("autoload/Plain", "res://plain.ovscn");
	EXPECT_EQ(ps->get_autoload("Player").path, text);
	ps->resolve_autoload_uids();
	EXPECT_EQ(to_std(ps->get_autoload("Player").path), "res://player.ovscn");
	EXPECT_EQ(to_std(ps->get_autoload("Plain").path), "res://plain.ovscn");
	memdelete(uids);
}

class SettingsCacheTest : public SettingsTest {
protected:
	UnixFileAccessScope unix_files;
	TempDir tmp{ "orvex-settings-caches" };

	void SetUp() override {
		SettingsTest::SetUp();
		ps->set_resource_path(String::utf8(tmp.path().c_str()));
		ProjectSettingsTestAccess::set_data_dir_name(ps, ".orvex");
	}
	void write(const std::string &p_name, const std::string &p_text) { write_file(tmp.file(".orvex/" + p_name), p_text); }
};

TEST_F(SettingsCacheTest, GlobalClassList) {
	EXPECT_EQ(to_std(ps->global_class_cache_path()), "res://.orvex/global_script_class_cache.cfg");
	EXPECT_EQ(to_std(ps->scene_groups_cache_path()), "res://.orvex/scene_groups_cache.cfg");

	// No cache: reported once, until the next reload.
	TypedArray<Dictionary> list = ps->get_global_class_list();
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Could not load global script cache.");
	ps->get_global_class_list();
	EXPECT_EQ(errors->errors.size(), 1u);

	mkdir(tmp.file(".orvex").c_str(), 0700);
	write("global_script_class_cache.cfg",
			"list=[{\"base\": &\"Node\", \"class\": &\"SettingsTestHero\", \"is_abstract\": false, \"is_tool\": true, \"language\": &\"OVScript\", \"path\": \"res://hero.ovs\"}, "
			"{\"base\": &\"Node\", \"class\": &\"SettingsTestPartial\", \"is_abstract\": false, \"language\": &\"OVScript\", \"path\": \"res://partial.ovs\"}, "
			"{\"base\": &\"SettingsTestHero\", \"class\": &\"SettingsTestBoss\", \"is_abstract\": true, \"is_tool\": false, \"language\": &\"OVScript\", \"path\": \"res://boss.ovs\"}]\n");
	// Still the cached (empty) list until a reload.
	EXPECT_TRUE(ps->get_global_class_list().is_empty());
	ps->reload_global_class_list();
	list = ps->get_global_class_list();
	ASSERT_EQ(list.size(), 3);
	EXPECT_EQ(to_std(String(Dictionary(list[0])["class"])), "SettingsTestHero");
	EXPECT_TRUE(ScriptServer::is_global_class("SettingsTestHero"));
	EXPECT_TRUE(ScriptServer::is_global_class("SettingsTestBoss"));
	EXPECT_EQ(to_std(ScriptServer::get_global_class_path("SettingsTestBoss")), "res://boss.ovs");
	// The entry without "is_tool" is skipped silently.
	EXPECT_FALSE(ScriptServer::is_global_class("SettingsTestPartial"));
	EXPECT_EQ(errors->errors.size(), 1u);
}

TEST_F(SettingsCacheTest, SceneGroupsCache) {
	// No file: nothing happens, silently.
	ps->read_scene_groups_cache();
	EXPECT_TRUE(ProjectSettingsTestAccess::scene_groups(ps).is_empty());

	mkdir(tmp.file(".orvex").c_str(), 0700);
	write("scene_groups_cache.cfg",
			"[res://a.ovscn]\ngroups=[\"enemies\", &\"items\"]\n"
			"[res://b.ovscn]\ngroups=[]\n"
			"[res://c.ovscn]\nother=1\n");
	ps->read_scene_groups_cache();
	const HashMap<StringName, HashSet<StringName>> &cache = ProjectSettingsTestAccess::scene_groups(ps);
	ASSERT_EQ(cache.size(), 3u);
	EXPECT_EQ(cache["res://a.ovscn"].size(), 2u);
	EXPECT_TRUE(cache["res://a.ovscn"].has("enemies"));
	EXPECT_TRUE(cache["res://a.ovscn"].has("items"));
	EXPECT_TRUE(cache["res://b.ovscn"].is_empty());
	EXPECT_TRUE(cache["res://c.ovscn"].is_empty());
	EXPECT_TRUE(errors->errors.empty());
}
