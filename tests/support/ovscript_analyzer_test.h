#pragma once

// A fixture for tests that analyze and compile OVScript sources: the engine
// classes that scripts name (Resource, Node, Node2D, ...), a project folder
// of its own for scripts that name each other by path, the language object
// with its globals, the script cache and the language's utility functions.
//
//   auto script = analyze_text("var x := 1 + 2\n");
//   EXPECT_TRUE(script->errors().empty());
//   EXPECT_EQ(script->member_type("x"), "int");

#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/2d/node_2d.h"
#include "scene/main/canvas_item.h"
#include "scene/main/node.h"
#include "tests/test_files.h"
#include "tests/test_utils.h"
#include "tests/unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A parsed and analyzed script: the parser owns the tree, the analyzer wrote
// the datatypes and folded values into it.
class AnalyzedScript {
public:
	OVScriptParser parser;
	std::unique_ptr<OVScriptAnalyzer> analyzer;
	Error parse_result = OK;
	Error analyze_result = OK;

	// Every error of the parse and the analysis, as "line:column: message".
	std::vector<std::string> errors() const {
		std::vector<std::string> out;
		for (const OVScriptParser::ParserError &error : parser.get_errors()) {
			out.push_back(std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + to_std(error.message));
		}
		return out;
	}
	// The messages alone, without positions.
	std::vector<std::string> messages() const {
		std::vector<std::string> out;
		for (const OVScriptParser::ParserError &error : parser.get_errors()) {
			out.push_back(to_std(error.message));
		}
		return out;
	}

	OVScriptParser::ClassNode *root() const { return parser.get_root_class(); }

	// A member of the main class by name; null when there is none.
	const OVScriptParser::ClassNode::Member *member(const char *p_name) const {
		OVScriptParser::ClassNode *root_class = root();
		if (!root_class || !root_class->has_member(p_name)) {
			return nullptr;
		}
		for (const OVScriptParser::ClassNode::Member &m : root_class->members) {
			if (m.get_name() == String(p_name)) {
				return &m;
			}
		}
		return nullptr;
	}
	// The display text of a member's datatype ("int", "Array[String]", ...).
	std::string member_type(const char *p_name) const {
		const OVScriptParser::ClassNode::Member *m = member(p_name);
		return m ? to_std(m->get_datatype().to_string()) : std::string("<no member>");
	}
	// The folded value of a member constant's initializer.
	Variant constant_value(const char *p_name) const {
		const OVScriptParser::ClassNode::Member *m = member(p_name);
		if (!m || m->type != OVScriptParser::ClassNode::Member::CONSTANT || !m->constant->initializer) {
			return Variant();
		}
		return m->constant->initializer->reduced_value;
	}
	bool constant_is_folded(const char *p_name) const {
		const OVScriptParser::ClassNode::Member *m = member(p_name);
		return m && m->type == OVScriptParser::ClassNode::Member::CONSTANT && m->constant->initializer && m->constant->initializer->is_constant;
	}
};

class OVScriptProjectSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class OVScriptAnalyzerTest : public ::testing::Test {
protected:
	UnixFileAccessScope file_access;
	TempDir project_dir{ "orvex-ovscript" };
	OVScriptProjectSettings *settings = nullptr;
	OVScriptLanguage *language = nullptr;
	OVScriptCache *cache = nullptr;

	static void register_script_classes() {
		static bool registered = false;
		if (registered) {
			return;
		}
		registered = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<Node2D>();
		ClassDB::register_class<OVScript>();
		ClassDB::register_class<OVScriptNativeClass>();
	}

	void SetUp() override {
		register_script_classes();
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(OVScriptProjectSettings);
			settings->set_resource_path(String::utf8(project_dir.path().c_str()));
		}
		language = memnew(OVScriptLanguage);
		language->init();
		cache = memnew(OVScriptCache);
		OVScriptUtilityRegistry::register_functions();
	}

	void TearDown() override {
		OVScriptUtilityRegistry::unregister_functions();
		language->finish();
		memdelete(cache);
		memdelete(language);
		OVScriptParser::cleanup();
		if (settings) {
			memdelete(settings);
		}
	}

	// Writes a script into the project folder; `p_name` is relative to res://.
	void write_script(const std::string &p_name, const std::string &p_source) {
		write_file(project_dir.file(p_name), p_source);
	}

	// Parses and analyzes a source text under a script path.
	std::unique_ptr<AnalyzedScript> analyze_text(const std::string &p_source, const char *p_path = "res://test.ov") {
		std::unique_ptr<AnalyzedScript> script = std::make_unique<AnalyzedScript>();
		script->parse_result = script->parser.parse(String::utf8(p_source.c_str()), p_path);
		if (script->parse_result != OK) {
			return script;
		}
		script->analyzer = std::make_unique<OVScriptAnalyzer>(&script->parser);
		script->analyze_result = script->analyzer->analyze();
		return script;
	}

	// The messages of a source's parse and analysis, without positions.
	std::vector<std::string> analysis_messages(const std::string &p_source) {
		return analyze_text(p_source)->messages();
	}
};
