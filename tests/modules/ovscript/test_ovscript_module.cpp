// The module's registration at the servers level, and the class name and
// base of script files read from their headers alone.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "modules/ovscript/register_types.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OVScriptModuleTest : public ::testing::Test {
protected:
	UnixFileAccessScope file_access;
	TempDir project_dir{ "orvex-ovscript-module" };
	OVScriptProjectSettings *settings = nullptr;

	void SetUp() override {
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(OVScriptProjectSettings);
			settings->set_resource_path(String::utf8(project_dir.path().c_str()));
		}
	}
	void TearDown() override {
		if (settings) {
			memdelete(settings);
		}
	}
};

bool module_saver_offers_ov() {
	Ref<OVScript> script;
	script.instantiate();
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(script, &extensions);
	for (const String &extension : extensions) {
		if (extension == "ov") {
			return true;
		}
	}
	return false;
}

TEST_F(OVScriptModuleTest, OnlyTheServersLevelRegistersAndRemovesTheLanguage) {
	ASSERT_EQ(OVScriptLanguage::get_singleton(), nullptr);
	const int languages = ScriptServer::get_language_count();
	for (ModuleInitializationLevel level : { INITIALIZATION_LEVEL_CORE, INITIALIZATION_LEVEL_SCENE, INITIALIZATION_LEVEL_EDITOR }) {
		SCOPED_TRACE(int(level));
		initialize_ovscript_module(level);
		EXPECT_EQ(ScriptServer::get_language_count(), languages);
		EXPECT_EQ(OVScriptLanguage::get_singleton(), nullptr);
		EXPECT_EQ(OVScriptCache::get_singleton(), nullptr);
		EXPECT_FALSE(OVScriptUtilityRegistry::function_exists("len"));
		uninitialize_ovscript_module(level);
	}

	initialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
	ASSERT_EQ(ScriptServer::get_language_count(), languages + 1);
	ScriptLanguage *language = ScriptServer::get_language(languages);
	ASSERT_NE(language, nullptr);
	EXPECT_EQ(language, OVScriptLanguage::get_singleton());
	EXPECT_EQ(language->get_type(), "OVScript");
	EXPECT_EQ(language->get_extension(), "ov");
	EXPECT_NE(OVScriptCache::get_singleton(), nullptr);
	EXPECT_TRUE(OVScriptUtilityRegistry::function_exists("len"));
	EXPECT_TRUE(ClassDB::can_instantiate("OVScript"));
	EXPECT_EQ(ResourceLoader::get_resource_type("res://player.ov"), "OVScript");
	EXPECT_TRUE(module_saver_offers_ov());

	// Other levels leave a registered language alone.
	uninitialize_ovscript_module(INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(ScriptServer::get_language_count(), languages + 1);

	uninitialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(ScriptServer::get_language_count(), languages);
	EXPECT_EQ(OVScriptLanguage::get_singleton(), nullptr);
	EXPECT_EQ(OVScriptCache::get_singleton(), nullptr);
	EXPECT_FALSE(OVScriptUtilityRegistry::function_exists("len"));
	EXPECT_EQ(ResourceLoader::get_resource_type("res://player.ov"), "");
	EXPECT_FALSE(module_saver_offers_ov());
}

using OVScriptGlobalClassNameTest = OVScriptAnalyzerTest;

TEST_F(OVScriptGlobalClassNameTest, NameAndBaseComeFromTheHeader) {
	write_script("gcn_plain.ov", "class_name Plain\n");
	write_script("gcn_node.ov", "@tool\n@icon(\"res://icons/n.svg\")\nclass_name Named\nextends Node2D\nfunc broken(:\n");
	write_script("gcn_abstract.ov", "@abstract\nclass_name Shape\nextends Resource\n");
	write_script("gcn_dotted.ov", "extends Node.Something\n");
	write_script("gcn_by_file.ov", "class_name ByFile\nextends \"gcn_node.ov\"\n");
	write_script("gcn_outer.ov", "extends Node\nclass Inner extends Node2D:\n\tpass\n");
	write_script("gcn_by_inner.ov", "class_name ByInner\nextends \"res://gcn_outer.ov\".Inner\n");
	write_script("gcn_by_missing_inner.ov", "extends \"res://gcn_outer.ov\".Missing\n");
	write_script("gcn_loop_a.ov", "class_name LoopA\nextends \"res://gcn_loop_b.ov\"\n");
	write_script("gcn_loop_b.ov", "class_name LoopB\nextends \"res://gcn_loop_a.ov\"\n");

	struct Case {
		const char *file;
		const char *name;
		const char *base; // "?" when the base stays unset.
		const char *icon;
		bool is_abstract;
		bool is_tool;
	};
	const Case cases[] = {
		{ "gcn_plain.ov", "Plain", "RefCounted", "", false, false },
		{ "gcn_node.ov", "Named", "Node2D", "res://icons/n.svg", false, true },
		{ "gcn_abstract.ov", "Shape", "Resource", "", true, false },
		{ "gcn_dotted.ov", "", "?", "", false, false },
		{ "gcn_by_file.ov", "ByFile", "Node2D", "", false, false },
		{ "gcn_by_inner.ov", "ByInner", "Node2D", "", false, false },
		{ "gcn_by_missing_inner.ov", "", "?", "", false, false },
		{ "gcn_loop_a.ov", "LoopA", "?", "", false, false },
		{ "gcn_absent.ov", "", "?", "?", false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		String base = "?";
		String icon = "?";
		bool is_abstract = false;
		bool is_tool = false;
		const String name = language->get_global_class_name(String("res://") + c.file, &base, &icon, &is_abstract, &is_tool);
		EXPECT_EQ(name, c.name);
		EXPECT_EQ(base, c.base);
		EXPECT_EQ(icon, c.icon);
		EXPECT_EQ(is_abstract, c.is_abstract);
		EXPECT_EQ(is_tool, c.is_tool);
	}
	// Only the name asked for.
	EXPECT_EQ(language->get_global_class_name("res://gcn_node.ov"), "Named");
}

TEST_F(OVScriptGlobalClassNameTest, BaseFilesPointingBackThroughInnerClassesStop) {
	write_script("gcn_ring_a.ov", "extends \"res://gcn_ring_b.ov\".X\nclass Y extends \"res://gcn_ring_b.ov\".X:\n\tpass\n");
	write_script("gcn_ring_b.ov", "class X extends \"res://gcn_ring_a.ov\".Y:\n\tpass\n");
	ErrorCapture capture;
	String base = "?";
	EXPECT_EQ(language->get_global_class_name("res://gcn_ring_a.ov", &base), "");
	EXPECT_EQ(base, "?");
	EXPECT_EQ(count_text(capture, "The base classes of 'res://gcn_ring_a.ov' refer to each other through their files."), 1);
}

using OVScriptLanguageObjectTest = OVScriptAnalyzerTest;

TEST_F(OVScriptLanguageObjectTest, KeywordsAndReservedWords) {
	struct Case {
		const char *word;
		bool control_flow;
		bool reserved;
	};
	const Case cases[] = {
		{ "while", true, true },
		{ "when", true, true },
		{ "pass", true, true },
		{ "class", false, true },
		{ "await", false, true },
		{ "TAU", false, true },
		{ "While", false, false },
		{ "print", false, false },
		{ "", false, false },
	};
	const Vector<String> reserved = language->get_reserved_words();
	ASSERT_EQ(reserved.size(), 43);
	EXPECT_EQ(reserved[0], "break");
	EXPECT_EQ(reserved[42], "void");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.word);
		EXPECT_EQ(language->is_control_flow_keyword(c.word), c.control_flow);
		EXPECT_EQ(reserved.has(c.word), c.reserved);
	}
}

TEST_F(OVScriptLanguageObjectTest, ASecondLanguageObjectLeavesTheFirstInCharge) {
	ErrorCapture capture;
	OVScriptLanguage *second = memnew(OVScriptLanguage);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.errors[0].function, "OVScriptLanguage");
	EXPECT_EQ(OVScriptLanguage::get_singleton(), language);
	EXPECT_EQ(second->hook_names._init, StringName());
	memdelete(second);
	EXPECT_EQ(OVScriptLanguage::get_singleton(), language);
}

TEST_F(OVScriptLanguageObjectTest, FinishDuringFinishReturnsAtOnce) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code("const A = 1\n");
	ASSERT_EQ(script->reload(), OK);
	language->is_finishing = true;
	language->finish();
	EXPECT_TRUE(script->valid);
	EXPECT_TRUE(script->live_scripts_link.in_list());
	language->is_finishing = false;
	language->finish();
	EXPECT_FALSE(script->live_scripts_link.in_list());
	EXPECT_TRUE(script->constants.is_empty());
}

} // namespace
