// Class-level checks that need the member pass: bases named through classes
// in scope and nested names, member names that collide with inherited ones,
// and the arguments of annotations.
//
// These need the member, expression and identifier passes of the analyzer
// and the compiler's inner-class scripts; they are enabled once those are in.

#include "tests/support/ovscript_analyzer_frame_loader.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AnalyzerMembersCase {
	const char *source;
	std::vector<std::string> errors; // "line:column: message"
};

// A class of the tree by its path of inner-class names ("A", "A::B").
OVScriptParser::ClassNode *analyzer_members_class(const AnalyzedScript &p_script, const char *p_path) {
	return p_script.parser.find_class(p_path);
}

} // namespace

class OVScriptAnalyzerFrameMembersTest : public OVScriptAnalyzerTest {
protected:
	void check(const std::vector<AnalyzerMembersCase> &p_cases) {
		for (const AnalyzerMembersCase &c : p_cases) {
			// On disk too: a class named through another class is looked up
			// in the script object of its file.
			write_script("test.ov", c.source);
			const auto script = analyze_text(c.source);
			ASSERT_EQ(script->parse_result, OK) << c.source;
			EXPECT_EQ(script->errors(), c.errors) << c.source;
			EXPECT_EQ(script->analyze_result, c.errors.empty() ? OK : ERR_PARSE_ERROR) << c.source;
		}
	}
};

TEST_F(OVScriptAnalyzerFrameMembersTest, BasesThroughScopeAndNestedNames) {
	OVScriptAnalyzerFrameOutlineLoaderScope loader;
	write_script("mbase.ov", "extends Node\nclass Inner:\n\tclass Deeper:\n\t\tpass\n");
	check({
			// A base declared later is resolved on demand.
			{ "class B extends A:\n\tpass\nclass A:\n\tpass\n", {} },
			{ "class A:\n\tclass B:\n\t\tpass\nclass C extends A.B:\n\tpass\n", {} },
			{ "const P = preload(\"res://mbase.ov\")\nclass C extends P:\n\tpass\n", {} },
			{ "extends \"mbase.ov\".Inner.Deeper\n", {} },
			{ "class A:\n\tenum E { X }\nclass C extends A.E:\n\tpass\n", { "3:19: Identifier \"E\" is not a preloaded script or class." } },
			{ "class A:\n\tpass\nclass C extends A.Nope:\n\tpass\n", { "3:19: Could not find nested type \"Nope\"." } },
			{ "class A extends B:\n\tpass\nclass B extends A:\n\tpass\n", { "1:1: Cyclic inheritance." } },
	});

	// The member of a base class beats the outer class's member of the same name.
	const auto script = analyze_text("class Base:\n\tclass X:\n\t\tpass\nclass X:\n\tpass\nclass D extends Base:\n\tclass E extends X:\n\t\tpass\n");
	ASSERT_EQ(script->errors(), std::vector<std::string>{});
	OVScriptParser::ClassNode *e = analyzer_members_class(*script, "D::E");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->base_type.class_type, analyzer_members_class(*script, "Base::X"));

	const auto deep = analyze_text("extends \"mbase.ov\".Inner.Deeper\n");
	ASSERT_NE(deep->root()->base_type.class_type, nullptr);
	EXPECT_EQ(to_std(deep->root()->base_type.class_type->fqcn), "res://mbase.ov::Inner::Deeper");
}

TEST_F(OVScriptAnalyzerFrameMembersTest, MemberNamesThatCollideWithInheritedOnes) {
	write_script("cbase.ov", "var hp\n");
	check({
			{ "class A:\n\tvar x\nclass B extends A:\n\tvar x\n", { "4:5: The member \"x\" already exists in parent class A." } },
			{ "class A:\n\tenum { V }\nclass B extends A:\n\tconst V = 1\n", { "4:5: The member \"V\" already exists in parent class A." } },
			// A function may redefine a function; a variable may not.
			{ "class A:\n\tfunc f():\n\t\tpass\nclass B extends A:\n\tfunc f():\n\t\tpass\n", {} },
			{ "class A:\n\tfunc f():\n\t\tpass\nclass B extends A:\n\tvar f\n", { "5:5: The member \"f\" already exists in parent class A." } },
			// A base without a class name is named by its path.
			{ "extends \"cbase.ov\"\nvar hp\n", { "2:1: The member \"hp\" already exists in parent class res://cbase.ov." } },
			{ "var script\n", { "1:1: Member \"script\" redefined (original in native class 'RefCounted')" } },
			{ "extends Node\nvar name\n", { "2:1: Member \"name\" redefined (original in native class 'Node')" } },
			{ "extends Node2D\nsignal ready\n", { "2:1: Member \"ready\" redefined (original in native class 'Node2D')" } },
			{ "var Node2D\n", { "1:1: The member \"Node2D\" shadows a native class." } },
	});
}

TEST_F(OVScriptAnalyzerFrameMembersTest, AnnotationArguments) {
	const struct {
		const char *source;
		std::vector<Variant> arguments; // Of the annotation of "x".
		std::vector<std::string> errors;
	} cases[] = {
		// Integers where floats are declared are stored as floats.
		{ "@export_range(0, 10) var x: float\n", { 0.0, 10.0 }, {} },
		{ "const M = 5\n@export_range(0, M * 2) var x: float\n", { 0.0, 10.0 }, {} },
		// The first argument that fails ends the resolution.
		{ "var m = 5\n@export_range(0, m, 1) var x: float\n", { 0.0 }, { "2:18: Argument 2 of annotation \"@export_range\" isn't a constant expression." } },
		{ "@export_range(0, \"a\") var x: float\n", { 0.0 }, { "1:18: Invalid argument for annotation \"@export_range\": argument 2 should be \"float\" but is \"String\"." } },
		// Arguments past the declared ones check against the last one.
		{ "@export_enum(\"A\", &\"B\") var x: String\n", { String("A"), String("B") }, {} },
		{ "@export_enum(\"A\", \"B\", 3) var x: String\n", { String("A"), String("B") }, { "1:24: Invalid argument for annotation \"@export_enum\": argument 3 should be \"String\" but is \"int\"." } },
		// A handler never runs on the values of an annotation that failed.
		{ "var m = \"a\"\n@export_custom(PROPERTY_HINT_NONE, m) var x: int\n", { 0 }, { "2:36: Argument 2 of annotation \"@export_custom\" isn't a constant expression." } },
	};
	for (const auto &c : cases) {
		const auto script = analyze_text(c.source);
		ASSERT_EQ(script->parse_result, OK) << c.source;
		EXPECT_EQ(script->errors(), c.errors) << c.source;
		const OVScriptParser::ClassNode::Member *x = script->member("x");
		ASSERT_NE(x, nullptr);
		ASSERT_EQ(x->variable->annotations.size(), 1) << c.source;
		const OVScriptParser::AnnotationNode *annotation = x->variable->annotations.front()->get();
		EXPECT_TRUE(annotation->is_resolved);
		ASSERT_EQ(annotation->resolved_arguments.size(), (int)c.arguments.size()) << c.source;
		for (int i = 0; i < annotation->resolved_arguments.size(); i++) {
			EXPECT_EQ(annotation->resolved_arguments[i].get_type(), c.arguments[i].get_type()) << c.source << " argument " << i;
			EXPECT_EQ(annotation->resolved_arguments[i], c.arguments[i]) << c.source << " argument " << i;
		}
	}
}
