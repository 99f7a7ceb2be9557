// The script object as seen from outside: its properties (source, constants,
// static variables, static functions, inner classes), static calls, the
// debug path, and reloads that never overlap.

#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class OVScriptClassTest : public OVScriptAnalyzerTest {
protected:
	// A script compiled from a file of the project; static initialisers may
	// fail to run, but the class is compiled.
	Ref<OVScript> script_class_compile(const std::string &p_name, const std::string &p_source) {
		write_script(p_name, p_source);
		Error err = OK;
		Ref<OVScript> script = OVScriptCache::get_compiled_script(String::utf8(("res://" + p_name).c_str()), err);
		EXPECT_TRUE(script.is_valid());
		if (script.is_valid()) {
			EXPECT_TRUE(script->valid) << p_name;
		}
		return script;
	}

	// The base holds a constant, typed static variables (one with a getter
	// and a setter), a static and a non-static function and an inner class;
	// the derived class adds one static variable of its own.
	void script_class_write_pair() {
		base = script_class_compile("script_base.ov",
				"const LIMIT = 5\n"
				"static var ratio: float\n"
				"static var shown: int:\n"
				"\tget:\n\t\treturn 7\n"
				"\tset(value):\n\t\tpass\n"
				"static var first: int\n"
				"class Inner:\n\tpass\n"
				"static func make():\n\treturn 1\n"
				"func member_only():\n\tpass\n");
		derived = script_class_compile("script_derived.ov",
				"extends \"res://script_base.ov\"\n"
				"static var own: String\n");
	}

	Ref<OVScript> base;
	Ref<OVScript> derived;
};

TEST_F(OVScriptClassTest, PropertyReadFollowsTheBaseChain) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid() && base.is_valid());
	ASSERT_EQ(derived->base, base);

	bool found = false;
	EXPECT_EQ(int(derived->get("LIMIT", &found)), 5);
	EXPECT_TRUE(found);
	const Variant ratio = derived->get("ratio", &found);
	EXPECT_TRUE(found);
	EXPECT_EQ(ratio.get_type(), Variant::FLOAT); // The typed default.
	const Variant inner = derived->get("Inner", &found);
	EXPECT_TRUE(found);
	EXPECT_EQ(inner.get_validated_object(), base->inner_classes["Inner"].ptr());
	const Variant make = derived->get("make", &found);
	ASSERT_TRUE(found);
	ASSERT_EQ(make.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(make).get_method(), StringName("make"));
	EXPECT_EQ(Callable(make).get_object(), base.ptr());
	derived->get("member_only", &found);
	EXPECT_FALSE(found);
	derived->get("nothing", &found);
	EXPECT_FALSE(found);
	EXPECT_EQ(String(derived->get("script/source")), derived->get_source_code());

	// An invalid class still shows its constants, statics and inner classes,
	// but not its functions, and reads a static without calling its getter.
	base->valid = false;
	EXPECT_EQ(int(derived->get("LIMIT")), 5);
	derived->get("Inner", &found);
	EXPECT_TRUE(found);
	derived->get("make", &found);
	EXPECT_FALSE(found);
	const Variant shown = derived->get("shown", &found);
	EXPECT_TRUE(found);
	EXPECT_EQ(int(shown), 0);
	base->valid = true;
}

TEST_F(OVScriptClassTest, StaticAssignmentConvertsOrRefuses) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid());
	struct Case {
		const char *name;
		Variant value;
		bool stored;
		Variant::Type type_after;
		Variant read_after;
	};
	const Case cases[] = {
		{ "ratio", 3, true, Variant::FLOAT, 3.0 },
		{ "ratio", 2.5, true, Variant::FLOAT, 2.5 },
		{ "ratio", Array(), false, Variant::FLOAT, 2.5 }, // Old value kept.
		{ "own", "text", true, Variant::STRING, "text" },
		{ "own", 12, false, Variant::STRING, "text" }, // No conversion of numbers to text.
		{ "first", 2.75, true, Variant::INT, 2 },
		{ "first", Dictionary(), false, Variant::INT, 2 },
		{ "nothing", 1, false, Variant::NIL, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = false;
		derived->set(c.name, c.value, &valid);
		EXPECT_EQ(valid, c.stored);
		if (c.type_after != Variant::NIL) {
			const Variant now = derived->get(c.name);
			EXPECT_EQ(now.get_type(), c.type_after);
			EXPECT_EQ(now, c.read_after);
		}
	}
	// A variable of the base set through the derived class lands in the base.
	EXPECT_EQ(double(base->static_values[base->static_indices["ratio"].index]), 2.5);
}

TEST_F(OVScriptClassTest, PropertyListStartsWithSourceThenRootStatics) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid());
	List<PropertyInfo> list;
	derived->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		names.push_back(to_std(String(info.name)));
	}
	auto position = [&](const char *p_name) {
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == p_name) {
				return int(i);
			}
		}
		return -1;
	};
	const int source = position("script/source");
	ASSERT_GE(source, 0);
	for (const PropertyInfo &info : list) {
		if (info.name == StringName("script/source")) {
			EXPECT_EQ(info.type, Variant::STRING);
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
	// The hook's entries: the source, then the statics from the root class down.
	EXPECT_EQ(position("ratio"), source + 1);
	EXPECT_LT(position("ratio"), position("shown"));
	EXPECT_LT(position("shown"), position("first"));
	EXPECT_LT(position("first"), position("own"));
}

TEST_F(OVScriptClassTest, SettingTheSourceReloadsAndReportsTheOutcome) {
	Ref<OVScript> script = script_class_compile("script_source.ov", "const A = 1\n");
	ASSERT_TRUE(script.is_valid());
	bool valid = false;
	script->set("script/source", "const A = 2\n", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(script->get("A")), 2);

	// A source that does not compile is taken, but the assignment fails.
	ErrorCapture capture;
	script->set("script/source", "const A = \n", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get_source_code(), "const A = \n");
	EXPECT_FALSE(script->valid);
}

TEST_F(OVScriptClassTest, StaticCallsRefuseNonStaticFunctions) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid());
	ErrorCapture capture;
	Callable::CallError call_error;
	call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS; // Left as the caller set it.
	const Variant result = derived->callp("member_only", nullptr, 0, call_error);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!E->value->is_static()\" is true. Returning: Variant()");
	EXPECT_EQ(capture.errors[0].message, "Can't call non-static function 'member_only' in script.");
	EXPECT_EQ(capture.errors[0].function, "callp");
	EXPECT_EQ(capture.errors[0].file, "modules/ovscript/ovscript.cpp");

	// Unknown names go on to the object's own methods.
	call_error = Callable::CallError();
	derived->callp("no_such_function", nullptr, 0, call_error);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	call_error = Callable::CallError();
	EXPECT_EQ(String(derived->callp("get_class", nullptr, 0, call_error)), "OVScript");
}

// Runs byte code: passes once the virtual machine is in.
TEST_F(OVScriptClassTest, StaticCallsAndAccessorsRunThroughTheBaseChain) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid());
	Callable::CallError call_error;
	EXPECT_EQ(int(derived->callp("make", nullptr, 0, call_error)), 1);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(derived->get("shown")), 7); // Through the getter.
	bool valid = false;
	derived->set("shown", 3, &valid);
	EXPECT_TRUE(valid); // Through the setter, which keeps nothing.
	EXPECT_EQ(int(derived->get("shown")), 7);
}

TEST_F(OVScriptClassTest, DebugPathNamesBuiltInScriptsByResourceName) {
	struct Case {
		const char *path;
		const char *name;
		const char *expected; // "%" stands for the source path.
	};
	const Case cases[] = {
		{ "", "", "%" },
		{ "", "Helper", "Helper(%)" },
		{ "res://level.ovscn::Script_1", "Helper", "Helper(%)" },
		{ "local://7", "Helper", "Helper(%)" },
		{ "res://player.ov", "Helper", "%" },
		{ "res://level.ovscn::Script_1", "", "%" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<OVScript> script;
		script.instantiate();
		if (c.path[0]) {
			script->set_path_cache(c.path);
		}
		script->set_name(c.name);
		const String expected = String(c.expected).replace("%", script->get_source_path());
		EXPECT_EQ(script->get_debug_path(), expected);
	}
	Ref<OVScript> fresh;
	fresh.instantiate();
	EXPECT_EQ(fresh->get_debug_path(), "ovscript://" + String::num_uint64(uint64_t(fresh->get_instance_id())) + ".ov");
}

TEST_F(OVScriptClassTest, ReloadsOfOneScriptNeverOverlap) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code("const A = 1\n");

	// Another thread's reload in progress: refused with an error, nothing done.
	script->reload_owner.store(uint64_t(-2));
	ErrorCapture capture;
	EXPECT_EQ(script->reload(), ERR_BUSY);
	EXPECT_EQ(count_text(capture, "Script '" + to_std(script->get_source_path()) + "' is being reloaded on another thread."), 1);
	EXPECT_FALSE(script->valid);
	script->reload_owner.store(0);

	// Every way out of a reload lets it go, the failing ones too.
	script->set_source_code("const A = \n");
	EXPECT_EQ(script->reload(), ERR_PARSE_ERROR);
	EXPECT_EQ(script->reload_owner.load(), 0u);
	EXPECT_FALSE(script->reloading);
	script->set_source_code("const A = 1\n");
	EXPECT_EQ(script->reload(), OK);
	EXPECT_TRUE(script->valid);

	// Threads reloading at once each either reload or are turned away.
	capture.clear();
	std::vector<Error> results(8, FAILED);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < results.size(); i++) {
		threads.emplace_back([&, i] { results[i] = script->reload(true); });
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	for (Error err : results) {
		EXPECT_TRUE(err == OK || err == ERR_BUSY) << err;
	}
	EXPECT_TRUE(script->valid);
	EXPECT_EQ(script->reload_owner.load(), 0u);
}

TEST_F(OVScriptClassTest, ScriptOutlivingTheLanguageFinishEndsQuietly) {
	Ref<OVScript> script = script_class_compile("script_finish.ov", "const A = 1\nclass Inner:\n\tpass\n");
	ASSERT_TRUE(script.is_valid());
	ErrorCapture capture;
	language->finish();
	EXPECT_FALSE(script->live_scripts_link.in_list());
	script.unref();
	EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
}

TEST_F(OVScriptClassTest, FinishBreaksReferenceCyclesBetweenScripts) {
	script_class_write_pair();
	ASSERT_TRUE(derived.is_valid());
	// The derived class keeps itself alive through its own static variable,
	// and the base lives only through the derived class's base reference.
	derived->static_values.write[derived->static_indices["own"].index] = Variant(derived.ptr());
	const ObjectID derived_id = derived->get_instance_id();
	const ObjectID base_id = base->get_instance_id();
	const ObjectID inner_id = base->inner_classes["Inner"]->get_instance_id();
	derived.unref();
	base.unref();
	OVScriptCache::clear();
	ASSERT_NE(ObjectDB::get_instance(derived_id), nullptr);

	ErrorCapture capture;
	language->finish();
	EXPECT_EQ(ObjectDB::get_instance(derived_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(base_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(inner_id), nullptr);
	EXPECT_TRUE(language->live_scripts.first() == nullptr);
	EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
	// A second finish finds nothing to do.
	language->finish();
}

} // namespace
