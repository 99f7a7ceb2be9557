// The analyzer's frame and class-level resolution: the passes, the base of
// every class (by engine class, by class in scope, by path, by global class
// name), cyclic inheritance, class names that hide global names, and the
// classes of other scripts reached through the script cache.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OVScriptAnalyzerFrameTest = OVScriptAnalyzerTest;

namespace {

typedef OVScriptParser::DataType AnalyzerFrameType;

struct AnalyzerFrameCase {
	const char *source;
	std::vector<std::string> errors; // "line:column: message"
	Error result;
};

// The inner class of the main class by name.
OVScriptParser::ClassNode *analyzer_frame_inner(const AnalyzedScript &p_script, const char *p_name) {
	const OVScriptParser::ClassNode::Member *member = p_script.member(p_name);
	return member != nullptr && member->type == OVScriptParser::ClassNode::Member::CLASS ? member->m_class : nullptr;
}

// Registers a global script class once for the whole test program: the
// table has no removal, so each name used here is unique to this file.
void analyzer_frame_global_class(const char *p_name, const char *p_path) {
	if (!ScriptServer::is_global_class(p_name)) {
		ScriptServer::add_global_class(p_name, "RefCounted", "OVScript", p_path, false, false);
	}
}

} // namespace

TEST_F(OVScriptAnalyzerFrameTest, InheritanceErrorsStopTheAnalysis) {
	const AnalyzerFrameCase cases[] = {
		{ "extends Nonexistent\n", { "1:9: Could not find base class \"Nonexistent\"." }, ERR_PARSE_ERROR },
		{ "extends Node.Inner\n", { "1:14: Cannot get nested types for extension from non-OVScript type \"Node\"." }, ERR_PARSE_ERROR },
		{ "var v\nclass A extends v:\n\tpass\n", { "2:17: Cannot use variable \"v\" in extends chain." }, ERR_PARSE_ERROR },
		{ "func f():\n\tpass\nclass A extends f:\n\tpass\n", { "3:17: Cannot use function \"f\" in extends chain." }, ERR_PARSE_ERROR },
		{ "signal s\nclass A extends s:\n\tpass\n", { "2:17: Cannot use signal \"s\" in extends chain." }, ERR_PARSE_ERROR },
		{ "const C = 1\nclass A extends C:\n\tpass\n", { "2:17: Constant \"C\" is not a preloaded script or class." }, ERR_PARSE_ERROR },
		{ "class A extends A:\n\tpass\n", { "1:1: Cyclic inheritance." }, ERR_PARSE_ERROR },
		// The pass stops at the first inner class that fails: errors of
		// the interface and body passes (the bad type of "x") never come.
		{ "var x: Missing\nclass A extends Missing:\n\tpass\nclass B extends Absent:\n\tpass\n", { "2:17: Could not find base class \"Missing\"." }, ERR_PARSE_ERROR },
	};
	for (const AnalyzerFrameCase &c : cases) {
		const auto script = analyze_text(c.source);
		ASSERT_EQ(script->parse_result, OK) << c.source;
		EXPECT_EQ(script->errors(), c.errors) << c.source;
		EXPECT_EQ(script->analyze_result, c.result) << c.source;
	}
}

TEST_F(OVScriptAnalyzerFrameTest, BasesAndClassMetaTypes) {
	// Without "extends" the base is RefCounted, inferred rather than written.
	auto script = analyze_text("");
	ASSERT_EQ(script->analyze_result, OK);
	AnalyzerFrameType base = script->root()->base_type;
	EXPECT_EQ(base.kind, AnalyzerFrameType::NATIVE);
	EXPECT_EQ(base.type_source, AnalyzerFrameType::ANNOTATED_INFERRED);
	EXPECT_EQ(base.native_type, StringName("RefCounted"));

	script = analyze_text("extends Node2D\nclass A:\n\tpass\nclass B extends A:\n\tpass\n");
	ASSERT_EQ(script->analyze_result, OK) << (script->errors().empty() ? "" : script->errors()[0]);
	base = script->root()->base_type;
	EXPECT_EQ(base.kind, AnalyzerFrameType::NATIVE);
	EXPECT_EQ(base.type_source, AnalyzerFrameType::ANNOTATED_EXPLICIT);
	EXPECT_EQ(base.native_type, StringName("Node2D"));

	// The class's own datatype is its meta type, with the engine base.
	const AnalyzerFrameType root_type = script->root()->get_datatype();
	EXPECT_EQ(root_type.kind, AnalyzerFrameType::CLASS);
	EXPECT_TRUE(root_type.is_meta_type);
	EXPECT_TRUE(root_type.is_constant);
	EXPECT_EQ(root_type.class_type, script->root());
	EXPECT_EQ(root_type.native_type, StringName("Node2D"));
	EXPECT_EQ(to_std(root_type.script_path), "res://test.ov");

	OVScriptParser::ClassNode *a = analyzer_frame_inner(*script, "A");
	OVScriptParser::ClassNode *b = analyzer_frame_inner(*script, "B");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->base_type.kind, AnalyzerFrameType::CLASS);
	EXPECT_EQ(b->base_type.class_type, a);
	EXPECT_EQ(b->get_datatype().native_type, StringName("RefCounted"));

	// A value of a class's meta type: neither a type nor constant; an enum
	// value stays constant and is an integer.
	const AnalyzerFrameType instance = OVScriptAnalyzer::instance_type_from_meta_type(root_type);
	EXPECT_EQ(instance.kind, AnalyzerFrameType::CLASS);
	EXPECT_FALSE(instance.is_meta_type);
	EXPECT_FALSE(instance.is_constant);
	AnalyzerFrameType enum_meta;
	enum_meta.kind = AnalyzerFrameType::ENUM;
	enum_meta.is_meta_type = true;
	enum_meta.is_constant = true;
	enum_meta.is_pseudo_type = true;
	const AnalyzerFrameType enum_value = OVScriptAnalyzer::instance_type_from_meta_type(enum_meta);
	EXPECT_EQ(enum_value.kind, AnalyzerFrameType::ENUM);
	EXPECT_EQ(enum_value.builtin_type, Variant::INT);
	EXPECT_TRUE(enum_value.is_constant);
	EXPECT_FALSE(enum_value.is_meta_type);
	EXPECT_FALSE(enum_value.is_pseudo_type);
}

TEST_F(OVScriptAnalyzerFrameTest, ClassNamesThatHideGlobalNames) {
	analyzer_frame_global_class("AnalyzerFrameOther", "res://analyzer_frame_other.ov");
	analyzer_frame_global_class("AnalyzerFrameSelf", "res://analyzer_frame_self.ov");
	const struct {
		const char *source;
		const char *path;
		std::vector<std::string> errors;
	} cases[] = {
		// The base is still resolved after the message.
		{ "class_name Node2D\nextends Node\n", "res://test.ov", { "1:12: Class \"Node2D\" hides a native class." } },
		{ "class_name AnalyzerFrameOther\n", "res://test.ov", { "1:12: Class \"AnalyzerFrameOther\" hides a global script class." } },
		// The global class of this very script is its main class; an inner
		// class of that name hides it.
		{ "class_name AnalyzerFrameSelf\n", "res://analyzer_frame_self.ov", {} },
		{ "class AnalyzerFrameSelf:\n\tpass\n", "res://analyzer_frame_self.ov", { "1:7: Class \"AnalyzerFrameSelf\" hides a global script class." } },
		{ "class_name AnalyzerFrameSelf\nextends AnalyzerFrameSelf\n", "res://analyzer_frame_self.ov", { "1:1: Cyclic inheritance." } },
	};
	for (const auto &c : cases) {
		const auto script = analyze_text(c.source, c.path);
		ASSERT_EQ(script->parse_result, OK) << c.source;
		EXPECT_EQ(script->errors(), c.errors) << c.source;
		EXPECT_EQ(script->analyze_result, c.errors.empty() ? OK : ERR_PARSE_ERROR) << c.source;
	}
	const auto hiding = analyze_text("class_name Node2D\nextends Node\n");
	EXPECT_EQ(hiding->root()->base_type.native_type, StringName("Node"));
}

TEST_F(OVScriptAnalyzerFrameTest, FailedClassIsNoCycleWhenAskedAgain) {
	// A class whose base could not be found keeps its resolving mark; asked
	// again it fails without claiming a cyclic reference.
	const auto script = analyze_text("extends Nonexistent\n");
	ASSERT_EQ(script->messages(), std::vector<std::string>{ "Could not find base class \"Nonexistent\"." });
	EXPECT_EQ(script->analyzer->analyze(), ERR_PARSE_ERROR);
	EXPECT_EQ(script->messages(), std::vector<std::string>{ "Could not resolve inheritance for class \"<main>\"." });
}

TEST_F(OVScriptAnalyzerFrameTest, ExtendsByPathAndByGlobalClassName) {
	write_script("base.ov", "extends Node2D\nclass Inner:\n\tpass\n");
	write_script("broken.ov", "extends Nope\n");
	write_script("gbase.ov", "extends Node\n");
	write_script("selfpath.ov", "extends \"selfpath.ov\"\n");
	analyzer_frame_global_class("AnalyzerFrameBase", "res://gbase.ov");

	// Relative, absolute and ".."-paths name one script and one reference.
	const auto relative = analyze_text("extends \"base.ov\"\n");
	const auto absolute = analyze_text("extends \"res://base.ov\"\n");
	const auto dotted = analyze_text("extends \"sub/../base.ov\"\n", "res://test.ov");
	for (const auto *script : { relative.get(), absolute.get(), dotted.get() }) {
		ASSERT_EQ(script->analyze_result, OK) << (script->errors().empty() ? "" : script->errors()[0]);
		EXPECT_EQ(to_std(script->root()->extends_path), "res://base.ov");
		const AnalyzerFrameType base = script->root()->base_type;
		EXPECT_EQ(base.kind, AnalyzerFrameType::CLASS);
		ASSERT_NE(base.class_type, nullptr);
		EXPECT_EQ(to_std(base.class_type->fqcn), "res://base.ov");
		EXPECT_EQ(script->root()->get_datatype().native_type, StringName("Node2D"));
		ASSERT_TRUE(script->parser.get_dependency_parsers().has("res://base.ov"));
	}
	EXPECT_EQ(relative->parser.get_dependency_parsers()["res://base.ov"], absolute->parser.get_dependency_parsers()["res://base.ov"]);

	const auto global = analyze_text("extends AnalyzerFrameBase\n");
	ASSERT_EQ(global->analyze_result, OK) << (global->errors().empty() ? "" : global->errors()[0]);
	ASSERT_NE(global->root()->base_type.class_type, nullptr);
	EXPECT_EQ(to_std(global->root()->base_type.class_type->fqcn), "res://gbase.ov");
	EXPECT_EQ(global->root()->get_datatype().native_type, StringName("Node"));

	const AnalyzerFrameCase cases[] = {
		{ "extends \"missing.ov\"\n", { "1:1: Could not resolve super class path \"res://missing.ov\"." }, ERR_PARSE_ERROR },
		// The failure of the extended script's own pass is handed on.
		{ "extends \"broken.ov\"\n", { "1:1: Could not resolve super class inheritance from \"res://broken.ov\"." }, ERR_PARSE_ERROR },
		{ "extends \"selfpath.ov\"\n", { "1:1: Could not resolve super class inheritance from \"res://selfpath.ov\"." }, ERR_PARSE_ERROR },
	};
	for (const AnalyzerFrameCase &c : cases) {
		const auto script = analyze_text(c.source);
		EXPECT_EQ(script->errors(), c.errors) << c.source;
		EXPECT_EQ(script->analyze_result, c.result) << c.source;
	}

	// The extended script keeps its own errors.
	Error error = OK;
	Ref<OVScriptParserRef> broken = OVScriptCache::get_parser("res://broken.ov", OVScriptParserRef::INHERITANCE_RESOLVED, error);
	ASSERT_TRUE(broken.is_valid());
	EXPECT_EQ(error, ERR_PARSE_ERROR);
	ASSERT_EQ(broken->get_parser()->get_errors().size(), 1);
	EXPECT_EQ(to_std(broken->get_parser()->get_errors().front()->get().message), "Could not find base class \"Nope\".");
	Ref<OVScriptParserRef> self = OVScriptCache::get_parser("res://selfpath.ov", OVScriptParserRef::INHERITANCE_RESOLVED, error);
	ASSERT_TRUE(self.is_valid());
	ASSERT_EQ(self->get_parser()->get_errors().size(), 1);
	EXPECT_EQ(to_std(self->get_parser()->get_errors().front()->get().message), "Cyclic inheritance.");
}

TEST_F(OVScriptAnalyzerFrameTest, ClassAnnotationsApplyOnceTheBaseIsKnown) {
	const auto script = analyze_text("@tool\n@icon(\"icons/player.svg\")\nextends Node\n@abstract\nclass A:\n\tpass\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	EXPECT_TRUE(script->parser.is_tool());
	EXPECT_EQ(to_std(script->root()->icon_path), "icons/player.svg");
	OVScriptParser::ClassNode *a = analyzer_frame_inner(*script, "A");
	ASSERT_NE(a, nullptr);
	EXPECT_TRUE(a->is_abstract);
	// The parser read the icon's literal itself; it is not read twice.
	for (const OVScriptParser::AnnotationNode *annotation : script->root()->annotations) {
		EXPECT_TRUE(annotation->is_resolved) << to_std(String(annotation->name));
		EXPECT_EQ(annotation->resolved_arguments.size(), annotation->arguments.size()) << to_std(String(annotation->name));
	}
}

TEST_F(OVScriptAnalyzerFrameTest, LongChainsOfScriptsAreBounded) {
	// Each script extends the next by path; the last extends an engine class.
	const auto write_chain = [this](const char *p_prefix, int p_length) {
		for (int i = 0; i < p_length; i++) {
			const std::string next = i + 1 < p_length ? "\"" + std::string(p_prefix) + std::to_string(i + 1) + ".ov\"" : std::string("Node");
			write_script(std::string(p_prefix) + std::to_string(i) + ".ov", "extends " + next + "\n");
		}
	};
	write_chain("short", 20);
	const auto short_chain = analyze_text("extends \"short0.ov\"\n");
	EXPECT_EQ(short_chain->errors(), std::vector<std::string>{});
	EXPECT_EQ(short_chain->root()->get_datatype().native_type, StringName("Node"));

	// Past the limit the analysis fails with a message instead of running
	// out of stack.
	write_chain("long", 400);
	const auto long_chain = analyze_text("extends \"long0.ov\"\n");
	EXPECT_EQ(long_chain->errors(), std::vector<std::string>{ "1:1: Could not resolve super class inheritance from \"res://long0.ov\"." });
	EXPECT_EQ(long_chain->analyze_result, ERR_PARSE_ERROR);
}

TEST_F(OVScriptAnalyzerFrameTest, AutoloadsAndEngineSingletons) {
	write_script("auto.ov", "extends Node\n");
	ProjectSettings *project = ProjectSettings::get_singleton();
	ASSERT_NE(project, nullptr);
	const ProjectSettings::AutoloadInfo autoloads[] = {
		{ "AnalyzerFrameAutoScene", "res://auto.tscn", true },
		{ "AnalyzerFrameAutoScript", "res://auto.ov", true },
		{ "AnalyzerFrameAutoPlain", "res://auto.ov", false },
	};
	for (const ProjectSettings::AutoloadInfo &autoload : autoloads) {
		project->add_autoload(autoload);
	}
	Engine *owned_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	Object *singleton_object = memnew(Object);
	Engine::get_singleton()->add_singleton(Engine::Singleton("Node2D", singleton_object));

	const AnalyzerFrameCase cases[] = {
		{ "class_name AnalyzerFrameAutoScene\n", { "1:12: Class \"AnalyzerFrameAutoScene\" hides an autoload singleton." }, ERR_PARSE_ERROR },
		// An autoload that is no singleton hides nothing.
		{ "class_name AnalyzerFrameAutoPlain\n", {}, OK },
		{ "extends AnalyzerFrameAutoScene\n", { "1:9: Singleton AnalyzerFrameAutoScene is not a OVScript." }, ERR_PARSE_ERROR },
		{ "extends AnalyzerFrameAutoScript\n", {}, OK },
		{ "extends Node2D\n", { "1:9: Cannot inherit native class \"Node2D\" because it is an engine singleton." }, ERR_PARSE_ERROR },
	};
	for (const AnalyzerFrameCase &c : cases) {
		const auto script = analyze_text(c.source);
		EXPECT_EQ(script->errors(), c.errors) << c.source;
		EXPECT_EQ(script->analyze_result, c.result) << c.source;
	}
	const auto from_autoload = analyze_text("extends AnalyzerFrameAutoScript\n");
	ASSERT_NE(from_autoload->root()->base_type.class_type, nullptr);
	EXPECT_EQ(to_std(from_autoload->root()->base_type.class_type->fqcn), "res://auto.ov");

	Engine::get_singleton()->remove_singleton("Node2D");
	memdelete(singleton_object);
	if (owned_engine) {
		memdelete(owned_engine);
	}
	for (const ProjectSettings::AutoloadInfo &autoload : autoloads) {
		project->remove_autoload(autoload.name);
	}
}
