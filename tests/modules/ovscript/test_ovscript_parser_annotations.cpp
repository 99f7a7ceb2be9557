// OVScript annotations: the table of the language's annotations, the parse of
// one annotation with its argument checks, where annotations are accepted and
// what they attach to, and the effect of the script, class and member
// annotations when applied.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_annotation_test.h"
#include "support/ovscript_expression_test.h"
#include "support/ovscript_parser_test_access.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ovscript_annotation_test {

using P = OVScriptParser;
using ovscript_expression_test::error_texts;

// An annotation entry as one line: name, target bits, declared arguments
// (type name, with usage and class when they are not the plain ones),
// defaults and the variadic mark.
std::string describe_entry(const MethodInfo &p_info, uint32_t p_targets) {
	std::string out = to_std(p_info.name) + " " + std::to_string(p_targets) + " (";
	for (int i = 0; i < (int)p_info.arguments.size(); i++) {
		const PropertyInfo &argument = p_info.arguments[i];
		out += (i ? " " : "") + to_std(argument.name) + ":" + to_std(Variant::get_type_name(argument.type));
		if (argument.usage != PROPERTY_USAGE_DEFAULT || argument.class_name != StringName() || argument.hint != PROPERTY_HINT_NONE || !argument.hint_string.is_empty()) {
			out += "<" + std::to_string(argument.usage) + "," + to_std(argument.class_name) + ">";
		}
	}
	out += ") [";
	for (int i = 0; i < p_info.default_arguments.size(); i++) {
		const Variant &value = p_info.default_arguments[i];
		out += (i ? ", " : "") + to_std(Variant::get_type_name(value.get_type())) + " " + to_std(value);
	}
	out += "]";
	if (p_info.flags & METHOD_FLAG_VARARG) {
		out += " vararg";
	}
	return out;
}

// The script's members in their tree form.
std::string members_of(const P &p_parser) {
	std::string out;
	for (const P::ClassNode::Member &member : p_parser.get_root_class()->members) {
		out += (out.empty() ? "" : " ") + ovscript_tree_dump::dump_member(member);
	}
	return out;
}

const P::ClassNode::Member *member_named(const P &p_parser, const char *p_name) {
	const P::ClassNode *root = p_parser.get_root_class();
	if (!root->has_member(p_name)) {
		return nullptr;
	}
	return &root->members[root->members_indices[p_name]];
}

} // namespace ovscript_annotation_test

namespace oat = ovscript_annotation_test;

TEST(OVScriptParserAnnotations, TableEntriesInOrder) {
	OVScriptParserTestAccess access;
	List<MethodInfo> list;
	access.parser.get_annotation_list(&list);

	const char *expected[] = {
		"@tool 1 () []",
		"@icon 1 (icon_path:String) []",
		"@static_unload 1 () []",
		"@abstract 35 () []",
		"@onready 4 () []",
		"@export 4 () []",
		"@export_enum 4 (names:String) [] vararg",
		"@export_file 4 (filter:String) [String ] vararg",
		"@export_file_path 4 (filter:String) [String ] vararg",
		"@export_dir 4 () []",
		"@export_global_file 4 (filter:String) [String ] vararg",
		"@export_global_dir 4 () []",
		"@export_multiline 4 (hint:String) [String ] vararg",
		"@export_placeholder 4 (placeholder:String) []",
		"@export_range 4 (min:float max:float step:float extra_hints:String) [float 1.0, String ] vararg",
		"@export_exp_easing 4 (hints:String) [String ] vararg",
		"@export_color_no_alpha 4 () []",
		"@export_node_path 4 (type:String) [String ] vararg",
		"@export_flags 4 (names:String) [] vararg",
		"@export_flags_2d_render 4 () []",
		"@export_flags_2d_physics 4 () []",
		"@export_flags_2d_navigation 4 () []",
		"@export_flags_3d_render 4 () []",
		"@export_flags_3d_physics 4 () []",
		"@export_flags_3d_navigation 4 () []",
		"@export_flags_avoidance 4 () []",
		"@export_storage 4 () []",
		"@export_custom 4 (hint:int<65536,PropertyHint> hint_string:String usage:int<512,PropertyUsageFlags>) [int 6]",
		"@export_tool_button 4 (text:String icon:String) [String ]",
		"@export_category 128 (name:String) []",
		"@export_group 128 (name:String prefix:String) [String ]",
		"@export_subgroup 128 (name:String prefix:String) [String ]",
		"@warning_ignore 126 (warning:String) [] vararg",
		"@warning_ignore_start 128 (warning:String) [] vararg",
		"@warning_ignore_restore 128 (warning:String) [] vararg",
		"@rpc 32 (mode:String sync:String transfer_mode:String transfer_channel:int) [String authority, String call_remote, String reliable, int 0]",
	};
	std::vector<std::string> entries;
	for (const MethodInfo &info : list) {
		entries.push_back(oat::describe_entry(info, OVScriptParserTestAccess::annotation_table()[info.name].target_kind));
	}
	EXPECT_EQ(entries, std::vector<std::string>(std::begin(expected), std::end(expected)));
	// Every entry's flags: normal, plus vararg where marked.
	for (const MethodInfo &info : list) {
		EXPECT_TRUE(info.flags & METHOD_FLAG_NORMAL) << to_std(info.name);
	}
}

TEST(OVScriptParserAnnotations, TreesKeepTheirEntriesAcrossCleanup) {
	oat::P parser;
	parser.parse("extends Node\n@rpc(\"any_peer\")\nfunc f():\n\tpass\n", "res://test.ov");
	ASSERT_TRUE(parser.get_errors().is_empty());
	oat::P::FunctionNode *function = oat::member_named(parser, "f")->function;
	ASSERT_EQ(function->annotations.size(), 1);
	oat::P::AnnotationNode *annotation = function->annotations.front()->get();

	oat::P::cleanup(); // Empties the process-wide table while the tree lives.
	ASSERT_NE(annotation->info, nullptr);
	EXPECT_EQ(to_std(annotation->info->info.name), "@rpc");
	oat::apply_all(parser, function);
	EXPECT_EQ(to_std(Variant(function->rpc_config)), R"({ "rpc_mode": 1 })");

	// The next parser fills the table again.
	oat::P second;
	List<MethodInfo> list;
	second.get_annotation_list(&list);
	EXPECT_EQ(list.size(), 36);
}

TEST(OVScriptParserAnnotations, TableFilledOnceByParsersOnSeveralThreads) {
	OVScriptParser::cleanup();
	std::vector<std::thread> threads;
	std::vector<int> sizes(8, 0);
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&sizes, i]() {
			oat::P parser;
			List<MethodInfo> list;
			parser.get_annotation_list(&list);
			sizes[i] = list.size();
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(sizes, std::vector<int>(8, 36));
	EXPECT_EQ(OVScriptParserTestAccess::annotation_table().size(), 36u);
}

struct AnnotationScriptCase {
	const char *source;
	std::vector<std::string> errors;
	const char *members; // The members' tree form; null: not checked.
};

TEST(OVScriptParserAnnotations, ArgumentCounts) {
	const AnnotationScriptCase cases[] = {
		{ "@tool(1)\nextends Node\n", { R"(Annotation "@tool" requires at most 0 arguments, but 1 were given. @1:9)" }, "" },
		{ "extends Node\n@export_range(5)\nvar x: int\n", { R"(Annotation "@export_range" requires at least 2 arguments, but 1 were given. @2:17)" }, "(var x (type int))" },
		{ "extends Node\n@export_range(0, 10, 1, \"or_greater\", \"or_less\")\nvar x: int\n", {}, R"((var x (type int) (@export_range (literal int 0) (literal int 10) (literal int 1) (literal String "or_greater") (literal String "or_less"))))" },
		{ "@warning_ignore_start()\nextends Node\n", { R"(Annotation "@warning_ignore_start" requires at least 1 arguments, but 0 were given. @1:24)" }, "" },
		{ "extends Node\n@rpc()\nfunc f():\n\tpass\n", {}, "(func f (@rpc) (params) (suite (pass)))" },
		{ "extends Node\n@rpc(\"a\", \"b\", \"c\", 1, 2)\nfunc f():\n\tpass\n", { R"(Annotation "@rpc" requires at most 4 arguments, but 5 were given. @2:26)" }, "(func f (params) (suite (pass)))" },
		{ "extends Node\n@export_enum(\"A\", \"B\",)\nvar x: int\n", {}, R"((var x (type int) (@export_enum (literal String "A") (literal String "B"))))" },
		{ "extends Node\n@export_custom(1)\nvar x: int\n", { R"(Annotation "@export_custom" requires at least 2 arguments, but 1 were given. @2:18)" }, "(var x (type int))" },
		// Inside the brackets newlines and indentation do not count.
		{ "extends Node\n@export_enum(\n\t\"A\",\n\t\t\"B\"\n)\nvar x: int\n", {}, R"((var x (type int) (@export_enum (literal String "A") (literal String "B"))))" },
		// Written on the line of the member: the error stands at the ")".
		{ "extends Node\n@export_enum() var x: int\n", { R"(Annotation "@export_enum" requires at least 1 arguments, but 0 were given. @2:14)" }, "(var x (type int))" },
	};
	for (const AnnotationScriptCase &test : cases) {
		SCOPED_TRACE(test.source);
		oat::P parser;
		parser.parse(test.source, "res://test.ov");
		EXPECT_EQ(oat::error_texts(parser), test.errors);
		EXPECT_EQ(oat::members_of(parser), test.members);
		EXPECT_FALSE(parser.is_tool());
	}
}

TEST(OVScriptParserAnnotations, NamesAndArgumentErrors) {
	const AnnotationScriptCase cases[] = {
		{ "extends Node\n@deprecated\nvar x\n", { R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead. @2:1)" }, "(var x)" },
		{ "extends Node\n@experimental\nvar x\n", { R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead. @2:1)" }, "(var x)" },
		// Unknown: the arguments are still read, so nothing else follows.
		{ "extends Node\n@foo(1, 2)\nvar x\n", { R"(Unrecognized annotation: "@foo". @2:1)" }, "(var x)" },
		{ "extends Node\n@icon(SOME_CONSTANT)\nvar x\n", { R"(Annotation "@icon" must be at the top of the script, before "extends" and "class_name". @2:1)" }, "(var x)" },
		{ "@icon(SOME_CONSTANT)\nextends Node\n", { R"(Argument 1 of annotation "@icon" must be a string literal. @1:7)" }, "" },
		{ "@icon(12)\nextends Node\n", { R"(Argument 1 of annotation "@icon" must be a string literal. @1:7)" }, "" },
		{ "@warning_ignore_start(\"a\", UNUSED)\nextends Node\n", { R"(Argument 2 of annotation "@warning_ignore_start" must be a string literal. @1:28)" }, "" },
		{ "extends Node\n@export_enum(\"A\", )\nvar x: int\n", {}, R"((var x (type int) (@export_enum (literal String "A"))))" },
		{ "extends Node\n@export_enum(\"A\" \"B\")\nvar x: int\n", { R"*(Expected ")" after annotation arguments. @2:14)*" }, nullptr },
		{ "extends Node\n@export_enum(,)\nvar x: int\n", { R"(Expected expression as the annotation argument. @2:13)" }, nullptr },
		// The end of the file inside the brackets ends the arguments.
		{ "extends Node\n@export_enum(\"A\",", { "Expected expression as the annotation argument. @2:17", R"*(Expected ")" after annotation arguments. @2:17)*" }, "" },
	};
	for (const AnnotationScriptCase &test : cases) {
		SCOPED_TRACE(test.source);
		oat::P parser;
		parser.parse(test.source, "res://test.ov");
		EXPECT_EQ(oat::error_texts(parser), test.errors);
		if (test.members) {
			EXPECT_EQ(oat::members_of(parser), test.members);
		}
		EXPECT_EQ(parser.get_root_class()->icon_path, String());
	}
}

TEST(OVScriptParserAnnotations, PlacesAndTargets) {
	const AnnotationScriptCase cases[] = {
		// In source order on one member, over several lines.
		{ "extends Node\n@export\n@onready\nvar x = 1\n", {}, "(var x (init (literal int 1)) (@export) (@onready))" },
		{ "extends Node\n@onready\nfunc f():\n\tpass\n",
				{ R"(Annotation "@onready" cannot be applied to a function. @3:1)", R"(Annotation "@onready" does not precede a valid target, so it will have no effect. @2:1)" },
				"(func f (params) (suite (pass)))" },
		{ "extends Node\n@export\nenum E {A}\n",
				{ R"(Annotation "@export" cannot be applied to a enum. @3:1)", R"(Annotation "@export" does not precede a valid target, so it will have no effect. @2:1)" },
				nullptr },
		{ "extends Node\n@tool\n", { R"(Annotation "@tool" must be at the top of the script, before "extends" and "class_name". @2:1)" }, "" },
		// At the top, before a member: the header phase is skipped and the
		// annotation goes to the member.
		{ "@rpc\nfunc f():\n\tpass\n", {}, "(func f (@rpc) (params) (suite (pass)))" },
		{ "@abstract\nfunc f():\n\tpass\n", {}, "(func f (@abstract) (params) (suite (pass)))" },
		{ "extends Node\n@export\n", { R"(Annotation "@export" does not precede a valid target, so it will have no effect. @2:1)" }, "" },
		// Standalone annotations.
		{ "extends Node\n@export_group(\"A\") var x\n", { R"(Expected newline after a standalone annotation. @2:18)" }, R"((group (@export_group (literal String "A"))) (var x))" },
		{ "extends Node\n@export_category(\"C\")\n@export_subgroup(\"S\", \"s_\")\nvar s_x\n", {}, R"((group (@export_category (literal String "C"))) (group (@export_subgroup (literal String "S") (literal String "s_"))) (var s_x))" },
		{ "extends Node\nfunc f():\n\t@export_group(\"G\")\n\tpass\n", { R"(Unexpected standalone annotation. @3:23)" }, "(func f (params) (suite (pass)))" },
		{ "extends Node\nfunc f():\n\t@warning_ignore_start(\"x\")\n\tpass\n\t@warning_ignore_restore(\"x\")\n", {}, "(func f (params) (suite (pass)))" },
		// A group at the top of the script ends the header: it belongs to the class body.
		{ "@export_category(\"C\")\nvar x\n", {}, R"((group (@export_category (literal String "C"))) (var x))" },
		{ "@warning_ignore_start(\"x\")\nextends Node\nvar x\n", {}, "(var x)" },
		// Statements and match branches.
		{ "extends Node\nfunc f():\n\t@warning_ignore(\"a\")\n\t@warning_ignore(\"b\")\n\tvar a\n", {}, R"((func f (params) (suite (var a (@warning_ignore (literal String "a")) (@warning_ignore (literal String "b"))))))" },
		{ "extends Node\nfunc f():\n\t@warning_ignore(\"unused_variable\")\n\tvar a = 1\n", {}, R"((func f (params) (suite (var a (init (literal int 1)) (@warning_ignore (literal String "unused_variable"))))))" },
		{ "extends Node\nfunc f():\n\t@onready\n\tvar a = 1\n",
				{ R"(Annotation "@onready" is not allowed in this level. @3:5)" },
				"(func f (params) (suite (var a (init (literal int 1)))))" },
		{ "extends Node\nfunc f(v):\n\tmatch v:\n\t\t@onready\n\t\t1:\n\t\t\tpass\n", { R"(Annotation "@onready" is not allowed in this level. @4:9)" }, nullptr },
		{ "extends Node\nfunc f(v):\n\tmatch v:\n\t\t@warning_ignore(\"x\")\n\t\t1:\n\t\t\tpass\n", {}, nullptr },
		// A pending annotation after a function body carries over to the next member.
		{ "extends Node\nfunc f():\n\tpass\n\t@warning_ignore(\"x\")\nvar x: int\n", {}, R"((func f (params) (suite (pass))) (var x (type int) (@warning_ignore (literal String "x"))))" },
	};
	for (const AnnotationScriptCase &test : cases) {
		SCOPED_TRACE(test.source);
		oat::P parser;
		parser.parse(test.source, "res://test.ov");
		EXPECT_EQ(oat::error_texts(parser), test.errors);
		if (test.members) {
			EXPECT_EQ(oat::members_of(parser), test.members);
		}
	}
}

TEST(OVScriptParserAnnotations, ScriptAnnotationsApplyWhileParsing) {
	struct Case {
		const char *source;
		bool tool;
		bool static_unload;
		bool is_abstract;
		const char *icon_path;
		const char *simplified_icon_path;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "@tool\n@tool\nextends Node\n", true, false, false, "", "", {} },
		{ "@static_unload\nextends Node\n", false, true, false, "", "", {} },
		{ "@static_unload\n@static_unload\nextends Node\n", false, true, false, "", "", { R"("@static_unload" annotation can only be used once per script. @2:1)" } },
		{ "@abstract\nclass_name X\n", false, false, true, "", "", {} },
		{ "@abstract\n", false, false, true, "", "", {} },
		{ "@abstract\n@abstract\nextends Node\n", false, false, true, "", "", { R"("@abstract" annotation can only be used once per class. @2:1)" } },
		{ "@icon(\"icons/a.svg\")\nextends Node\n", false, false, false, "icons/a.svg", "res://ui/icons/a.svg", {} },
		{ "@icon(\"../art/./b.svg\")\nextends Node\n", false, false, false, "../art/./b.svg", "res://art/b.svg", {} },
		{ "@icon(\"res://x/../a.svg\")\nextends Node\n", false, false, false, "res://x/../a.svg", "res://a.svg", {} },
		{ "@icon(\"\")\nextends Node\n", false, false, false, "", "", {} },
		{ "@icon(\"a.svg\")\n@icon(\"b.svg\")\nextends Node\n", false, false, false, "b.svg", "res://ui/b.svg", {} },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.source);
		oat::P parser;
		parser.parse(test.source, "res://ui/player.ov");
		EXPECT_EQ(oat::error_texts(parser), test.errors);
		const oat::P::ClassNode *root = parser.get_root_class();
		EXPECT_EQ(parser.is_tool(), test.tool);
		EXPECT_EQ(root->annotated_static_unload, test.static_unload);
		EXPECT_EQ(root->is_abstract, test.is_abstract);
		EXPECT_EQ(to_std(root->icon_path), test.icon_path);
		EXPECT_EQ(to_std(root->simplified_icon_path), test.simplified_icon_path);
	}
}

TEST(OVScriptParserAnnotations, MemberAnnotationsWhenApplied) {
	oat::EngineClasses classes;
	classes.add("Node", "Object");

	struct Case {
		const char *source;
		const char *member;
		const char *class_type; // The native class of the script's class.
		const char *state; // The target's flags after applying.
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "extends Node\n@abstract\nfunc f():\n\tpass\n", "f", "Node", "abstract", {} },
		{ "extends Node\n@abstract\n@abstract\nfunc f():\n\tpass\n", "f", "Node", "abstract", { R"("@abstract" annotation can only be used once per function. @3:1)" } },
		{ "extends Node\n@abstract\nstatic func f():\n\tpass\n", "f", "Node", "", { R"("@abstract" annotation cannot be applied to static functions. @2:1)" } },
		{ "extends Node\n@onready\nvar x\n", "x", "Node", "onready onready_used", {} },
		{ "extends Node\n@onready\n@onready\nvar x\n", "x", "Node", "onready onready_used", { R"("@onready" annotation can only be used once per variable. @3:1)" } },
		{ "extends Node\n@onready\nstatic var x\n", "x", "Node", "", { R"("@onready" annotation cannot be applied to a static variable. @2:1)" } },
		// The class check comes before the static one.
		{ "extends RefCounted\n@onready\nstatic var x\n", "x", "RefCounted", "", { R"("@onready" can only be used in classes that inherit "Node". @2:1)" } },
		{ "extends Node\n@warning_ignore(\"unused\")\nvar x\n", "x", "Node", "", {} },
		{ "extends Node\n@export_tool_button(\"Press\")\nvar x\n", "x", "Node", "", {} },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.source);
		OVScriptParserTestAccess access;
		oat::P &parser = access.parser;
		parser.parse(test.source, "res://test.ov");
		ASSERT_TRUE(parser.get_errors().is_empty()) << oat::error_texts(parser)[0];
		oat::P::ClassNode *root = parser.get_root_class();
		root->set_datatype(oat::native_type(test.class_type));
		access.current_class() = root; // The class the analyzer resolves.

		const oat::P::ClassNode::Member *member = oat::member_named(parser, test.member);
		ASSERT_NE(member, nullptr);
		oat::P::Node *target = member->get_source_node();
		oat::apply_all(parser, target);

		std::string state;
		auto mark = [&state](bool p_set, const char *p_name) {
			if (p_set) {
				state += (state.empty() ? "" : " ") + std::string(p_name);
			}
		};
		if (target->type == oat::P::Node::FUNCTION) {
			mark(static_cast<oat::P::FunctionNode *>(target)->is_abstract, "abstract");
		} else {
			const oat::P::VariableNode *variable = static_cast<oat::P::VariableNode *>(target);
			mark(variable->onready, "onready");
			mark(root->onready_used, "onready_used");
			mark(variable->exported, "exported");
		}
		EXPECT_EQ(state, test.state);
		EXPECT_EQ(oat::error_texts(parser), test.errors);
		for (const oat::P::AnnotationNode *annotation : target->annotations) {
			EXPECT_TRUE(annotation->is_applied);
		}
	}
}

TEST(OVScriptParserAnnotations, RpcConfiguration) {
	const char *invalid_word = R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode). @2:1)";
	struct Case {
		const char *annotations;
		const char *config;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "@rpc", R"({ "rpc_mode": 2 })", {} },
		{ "@rpc(\"any_peer\", \"call_local\", \"unreliable_ordered\", 2)", R"({ "rpc_mode": 1, "call_local": true, "transfer_mode": 1, "channel": 2 })", {} },
		{ "@rpc(\"call_local\", \"reliable\")", R"({ "rpc_mode": 2, "call_local": true, "transfer_mode": 2 })", {} },
		{ "@rpc(\"unreliable\", \"call_remote\", \"authority\")", R"({ "rpc_mode": 2, "transfer_mode": 0, "call_local": false })", {} },
		{ "@rpc(\"call_local\", \"call_remote\")", R"({ "rpc_mode": 2, "call_local": false })", { R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once. @2:1)" } },
		{ "@rpc(\"any_peer\", \"authority\", \"reliable\")", R"({ "rpc_mode": 2, "transfer_mode": 2 })", { R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once. @2:1)" } },
		{ "@rpc(\"reliable\", \"unreliable\", \"call_local\")", R"({ "rpc_mode": 2, "transfer_mode": 0, "call_local": true })", { R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once. @2:1)" } },
		// Only the first repeated group is reported.
		{ "@rpc(\"call_local\", \"call_local\", \"reliable\", 0)", R"({ "rpc_mode": 2, "call_local": true, "transfer_mode": 2, "channel": 0 })", { R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once. @2:1)" } },
		{ "@rpc(\"sideways\")", R"({ "rpc_mode": 2 })", { invalid_word } },
		{ "@rpc(\"sideways\", \"Any_Peer\")", R"({ "rpc_mode": 2 })", { invalid_word, invalid_word } },
		{ "@rpc\n@rpc(\"any_peer\")", R"({ "rpc_mode": 2 })", { R"(RPC annotations can only be used once per function. @3:1)" } },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.annotations);
		oat::P parser;
		parser.parse(String("extends Node\n") + test.annotations + "\nfunc f():\n\tpass\n", "res://test.ov");
		ASSERT_TRUE(parser.get_errors().is_empty()) << oat::error_texts(parser)[0];
		oat::P::FunctionNode *function = oat::member_named(parser, "f")->function;
		oat::apply_all(parser, function);
		EXPECT_EQ(to_std(Variant(function->rpc_config)), test.config);
		EXPECT_EQ(oat::error_texts(parser), test.errors);
	}
}
