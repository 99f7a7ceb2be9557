#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"
#include "modules/ovscript/ovscript_lambda_callable.h"
#include "tests/support/ovscript_analyzer_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A function owned by p_script (entered in its table, so that clearing the
// script deletes it) with the given name and parameter count.
OVScriptFunction *lambda_test_function(OVScript *p_script, const char *p_name, int p_arg_count) {
	OVScriptFunction *function = memnew(OVScriptFunction);
	function->owner_script = p_script;
	function->name = p_name;
	function->arg_count = p_arg_count;
	p_script->functions[StringName(p_name[0] ? p_name : "<empty>")] = function;
	return function;
}

Ref<OVScript> lambda_test_compile(const char *p_source, Error *r_error = nullptr) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code(String::utf8(p_source));
	const Error error = script->reload();
	if (r_error) {
		*r_error = error;
	}
	return script;
}

// The first lambda of the named function of a compiled script.
OVScriptFunction *lambda_test_first_lambda(const Ref<OVScript> &p_script, const char *p_function) {
	OVScriptFunction *const *function = p_script->functions.getptr(StringName(p_function));
	if (function == nullptr || (*function)->lambda_functions.is_empty()) {
		return nullptr;
	}
	return (*function)->lambda_functions[0];
}

int lambda_test_registered(OVScript *p_script) {
	MutexLock lock(p_script->updatable_pointers_mutex);
	return p_script->updatable_pointers.size();
}

Variant lambda_test_call(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	p_callable.callp(pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), result, r_error);
	return result;
}

struct LambdaTestPrintCapture {
	PrintHandlerList handler;
	std::vector<std::string> lines;

	static void on_print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		if (!p_error) {
			static_cast<LambdaTestPrintCapture *>(p_userdata)->lines.push_back(to_std(p_string));
		}
	}
	LambdaTestPrintCapture() {
		handler.callback = on_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~LambdaTestPrintCapture() { remove_print_handler(&handler); }
};

} // namespace

class OVScriptCallablesLambdaTest : public OVScriptAnalyzerTest {
protected:
	Ref<OVScript> script;

	void SetUp() override {
		OVScriptAnalyzerTest::SetUp();
		script.instantiate();
	}
	void TearDown() override {
		script.unref();
		OVScriptAnalyzerTest::TearDown();
	}
};

TEST_F(OVScriptCallablesLambdaTest, IdentityNotContentDecidesEqualityAndHash) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 1);
	Ref<RefCounted> self;
	self.instantiate();
	struct Case {
		const char *name;
		std::function<CallableCustom *()> make;
	};
	const Case cases[] = {
		{ "plain", [&] { return memnew(OVScriptLambdaCallable(script, function, Vector<Variant>())); } },
		{ "self", [&] { return memnew(OVScriptLambdaSelfCallable(self, function, Vector<Variant>())); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CallableCustom *first_custom = c.make();
		CallableCustom *second_custom = c.make();
		const Callable first(first_custom);
		const Callable second(second_custom);
		const Callable copy = first;
		EXPECT_EQ(first, copy);
		EXPECT_NE(first, second);
		EXPECT_TRUE((first < second) != (second < first));
		EXPECT_EQ(first.hash(), hash_murmur3_one_64(uint64_t(uintptr_t(first_custom)), HASH_MURMUR3_SEED));
		EXPECT_NE(first.hash(), second.hash());
	}
}

TEST_F(OVScriptCallablesLambdaTest, TextMethodObjectAndArgumentCount) {
	OVScriptFunction *named = lambda_test_function(script.ptr(), "f", 3);
	OVScriptFunction *anonymous = lambda_test_function(script.ptr(), "", 1);
	Ref<RefCounted> self;
	self.instantiate();
	Vector<Variant> two_captures;
	two_captures.push_back(1);
	two_captures.push_back(2);

	struct Case {
		const char *name;
		Callable callable;
		const char *text;
		ObjectID object;
		int argument_count;
	};
	const Case cases[] = {
		{ "plain named", Callable(memnew(OVScriptLambdaCallable(script, named, two_captures))), "f(lambda)", script->get_instance_id(), 1 },
		{ "plain anonymous", Callable(memnew(OVScriptLambdaCallable(script, anonymous, Vector<Variant>()))), "(anonymous lambda)", script->get_instance_id(), 1 },
		{ "self named", Callable(memnew(OVScriptLambdaSelfCallable(self, named, Vector<Variant>()))), "f(self lambda)", self->get_instance_id(), 3 },
		{ "self anonymous", Callable(memnew(OVScriptLambdaSelfCallable(self.ptr(), anonymous, two_captures))), "(anonymous self lambda)", self->get_instance_id(), -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(to_std(String(c.callable)), c.text);
		EXPECT_EQ(c.callable.get_object_id(), c.object);
		EXPECT_TRUE(c.callable.is_valid());
		bool valid = false;
		EXPECT_EQ(c.callable.get_custom()->get_argument_count(valid), c.argument_count);
		EXPECT_TRUE(valid);
	}
	EXPECT_EQ(cases[0].callable.get_method(), StringName("f"));
}

TEST_F(OVScriptCallablesLambdaTest, ClearedScriptMakesEveryLambdaInvalid) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 2);
	Ref<RefCounted> self;
	self.instantiate();
	const Callable plain(memnew(OVScriptLambdaCallable(script, function, Vector<Variant>())));
	const Callable with_self(memnew(OVScriptLambdaSelfCallable(self, function, Vector<Variant>())));
	EXPECT_EQ(lambda_test_registered(script.ptr()), 2);

	script->clear();
	script->clear(); // A second clear deletes nothing twice.

	struct Case {
		const char *name;
		const Callable &callable;
		const char *text;
	};
	const Case cases[] = {
		{ "plain", plain, "<invalid lambda>" },
		{ "self", with_self, "<invalid self lambda>" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FALSE(c.callable.is_valid());
		EXPECT_EQ(to_std(String(c.callable)), c.text);
		EXPECT_EQ(c.callable.get_method(), StringName());
		bool valid = true;
		EXPECT_EQ(c.callable.get_custom()->get_argument_count(valid), 0);
		EXPECT_FALSE(valid);
		Callable::CallError error;
		ErrorCapture capture;
		EXPECT_EQ(lambda_test_call(c.callable, { 1, 2 }, error), Variant());
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST_F(OVScriptCallablesLambdaTest, ConstructionChecksReportAndLeaveTheCallableInvalid) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 0);
	struct Case {
		const char *name;
		std::function<CallableCustom *()> make;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "plain without script", [&] { return memnew(OVScriptLambdaCallable(Ref<OVScript>(), function, Vector<Variant>())); }, { "Condition \"p_script.is_null()\" is true." } },
		{ "plain without function", [&] { return memnew(OVScriptLambdaCallable(script, nullptr, Vector<Variant>())); }, { "Parameter \"p_function\" is null.", "Parameter \"script\" is null." } },
		{ "self reference null", [&] { return memnew(OVScriptLambdaSelfCallable(Ref<RefCounted>(), function, Vector<Variant>())); }, { "Condition \"p_self.is_null()\" is true." } },
		{ "self object null", [&] { return memnew(OVScriptLambdaSelfCallable((Object *)nullptr, function, Vector<Variant>())); }, { "Parameter \"p_self\" is null." } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		{
			const Callable callable(c.make());
			EXPECT_FALSE(callable.is_valid() && callable.get_object_id().is_valid());
		}
		EXPECT_EQ(capture.texts(), c.reports);
	}
	// Every pointer that registered has left the script's list again.
	EXPECT_EQ(lambda_test_registered(script.ptr()), 0);
}

TEST_F(OVScriptCallablesLambdaTest, SelfObjectLifetime) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 0);

	// A reference-counted self object lives as long as the lambda.
	Ref<RefCounted> counted;
	counted.instantiate();
	const ObjectID counted_id = counted->get_instance_id();
	Callable *kept = memnew(Callable(memnew(OVScriptLambdaSelfCallable(counted, function, Vector<Variant>()))));
	counted.unref();
	EXPECT_NE(ObjectDB::get_instance(counted_id), nullptr);
	memdelete(kept);
	EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr);

	// Any other self object is not kept: once it is freed the lambda is
	// invalid and a call reaches nothing of it.
	Object *plain = memnew(Object);
	const ObjectID plain_id = plain->get_instance_id();
	const Callable on_plain(memnew(OVScriptLambdaSelfCallable(plain, function, Vector<Variant>())));
	EXPECT_TRUE(on_plain.is_valid());
	memdelete(plain);
	EXPECT_FALSE(on_plain.is_valid());
	EXPECT_EQ(on_plain.get_object_id(), plain_id);
	Callable::CallError error;
	EXPECT_EQ(lambda_test_call(on_plain, {}, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesLambdaTest, SelfCallNeedsAnInstanceOfTheLambdasClass) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 0);
	// A live self object without a script instance of this language (its
	// script was removed): the function is not run against anything else.
	Object *object = memnew(Object);
	const Callable callable(memnew(OVScriptLambdaSelfCallable(object, function, Vector<Variant>())));
	Callable::CallError error;
	EXPECT_EQ(lambda_test_call(callable, {}, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	memdelete(object);
}

TEST_F(OVScriptCallablesLambdaTest, FreedCaptureIsReportedOncePerCallAndKept) {
	Object *freed = memnew(Object);
	Vector<Variant> captures;
	captures.push_back(1);
	captures.push_back(Variant(freed));
	memdelete(freed);
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 3);
	OVScriptLambdaCallable *custom = memnew(OVScriptLambdaCallable(script, function, captures));
	const Callable callable(custom);
	for (int call = 0; call < 2; call++) {
		ErrorCapture capture;
		Callable::CallError error;
		lambda_test_call(callable, { 3 }, error);
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Lambda capture at index 1 was freed. Passed \"null\" instead." });
		EXPECT_EQ(capture.errors[0].function, "call");
	}
	EXPECT_EQ(custom->get_captures()[1].get_type(), Variant::OBJECT);
}

TEST_F(OVScriptCallablesLambdaTest, UpdatablePointersFollowReplacementsIntoInnerClasses) {
	Ref<OVScript> inner;
	inner.instantiate();
	script->inner_classes["Inner"] = inner;
	OVScriptFunction *outer_old = lambda_test_function(script.ptr(), "a", 0);
	OVScriptFunction *outer_gone = lambda_test_function(script.ptr(), "b", 0);
	OVScriptFunction *inner_old = lambda_test_function(inner.ptr(), "c", 0);
	OVScriptFunction *outer_new = lambda_test_function(script.ptr(), "a2", 0);
	OVScriptFunction *inner_new = lambda_test_function(inner.ptr(), "c2", 0);

	OVScript::UpdatableFuncPtr p_outer(outer_old);
	OVScript::UpdatableFuncPtr p_gone(outer_gone);
	OVScript::UpdatableFuncPtr p_inner(inner_old);
	EXPECT_EQ(lambda_test_registered(script.ptr()), 2);
	EXPECT_EQ(lambda_test_registered(inner.ptr()), 1);

	HashMap<OVScriptFunction *, OVScriptFunction *> replacements;
	replacements[outer_old] = outer_new;
	replacements[inner_old] = inner_new;
	script->replace_function_pointers(replacements);
	EXPECT_EQ(p_outer.get(), outer_new);
	EXPECT_EQ(p_gone.get(), nullptr);
	EXPECT_EQ(p_inner.get(), inner_new);

	{
		OVScript::UpdatableFuncPtr scoped(outer_new);
		EXPECT_EQ(lambda_test_registered(script.ptr()), 3);
	}
	EXPECT_EQ(lambda_test_registered(script.ptr()), 2);
	script->inner_classes.clear();
}

TEST_F(OVScriptCallablesLambdaTest, PointersWithoutScriptAreReportedAndNeverRegistered) {
	OVScriptFunction *loose = memnew(OVScriptFunction); // No owning script.
	ErrorCapture capture;
	{
		OVScript::UpdatableFuncPtr from_null(nullptr);
		OVScript::UpdatableFuncPtr from_loose(loose);
		EXPECT_EQ(from_null.get(), nullptr);
		EXPECT_FALSE(from_loose.is_registered());
	}
	// Made from a function without script, destroyed twice over.
	EXPECT_EQ(count_text(capture, "Parameter \"script\" is null."), 3);
	memdelete(loose);
}

TEST_F(OVScriptCallablesLambdaTest, DestroyedScriptOrphansItsLambdas) {
	ErrorCapture os_scope; // Provides the OS that holds the verbose flag.
	OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);
	for (const bool verbose : { false, true }) {
		SCOPED_TRACE(verbose ? "verbose" : "quiet");
		Ref<OVScript> owner;
		owner.instantiate();
		owner->qualified_name = "res://owner.ov";
		OVScriptFunction *function = lambda_test_function(owner.ptr(), "f", 0);
		Ref<RefCounted> self;
		self.instantiate();
		// A self lambda does not keep the script alive.
		Callable *lambda = memnew(Callable(memnew(OVScriptLambdaSelfCallable(self, function, Vector<Variant>()))));

		const bool was_verbose = os->is_stdout_verbose();
		os->set_verbose_stdout(verbose);
		LambdaTestPrintCapture prints;
		owner.unref();
		os->set_verbose_stdout(was_verbose);

		const std::string line = "OVScript: 1 orphaned lambdas becoming invalid at destruction of script 'res://owner.ov'.";
		EXPECT_EQ(std::count(prints.lines.begin(), prints.lines.end(), line), verbose ? 1 : 0);
		EXPECT_FALSE(lambda->is_valid());
		EXPECT_EQ(to_std(String(*lambda)), "<invalid self lambda>");
		ErrorCapture capture;
		memdelete(lambda); // Touches nothing of the destroyed script.
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST_F(OVScriptCallablesLambdaTest, ReloadRepointsLambdasOrInvalidatesThem) {
	Error error = FAILED;
	Ref<OVScript> compiled = lambda_test_compile("func f():\n\tvar l = func(a): return a + 1\n\treturn l\n", &error);
	ASSERT_EQ(error, OK);
	OVScriptFunction *old_lambda = lambda_test_first_lambda(compiled, "f");
	ASSERT_NE(old_lambda, nullptr);
	const Callable callable(memnew(OVScriptLambdaCallable(compiled, old_lambda, Vector<Variant>())));
	OVScriptLambdaCallable *custom = static_cast<OVScriptLambdaCallable *>(callable.get_custom());

	// The same lambda in the recompiled code: the callable follows it.
	compiled->set_source_code("func f():\n\tvar l = func(a): return a + 2\n\treturn l\n");
	ASSERT_EQ(compiled->reload(), OK);
	OVScriptFunction *new_lambda = lambda_test_first_lambda(compiled, "f");
	ASSERT_NE(new_lambda, nullptr);
	EXPECT_EQ(custom->get_function(), new_lambda);
	EXPECT_TRUE(callable.is_valid());

	// The lambda is gone from the new code: the callable is invalid.
	compiled->set_source_code("func f():\n\treturn 0\n");
	ASSERT_EQ(compiled->reload(), OK);
	EXPECT_EQ(custom->get_function(), nullptr);
	EXPECT_FALSE(callable.is_valid());
	EXPECT_EQ(to_std(String(callable)), "<invalid lambda>");
	Callable::CallError call_error;
	EXPECT_EQ(lambda_test_call(callable, { 1 }, call_error), Variant());
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptCallablesLambdaTest, LambdasComeAndGoOnThreadsWhileTheScriptRepointsThem) {
	OVScriptFunction *function = lambda_test_function(script.ptr(), "f", 0);
	HashMap<OVScriptFunction *, OVScriptFunction *> same;
	same[function] = function;
	std::atomic<bool> wrong_function{ false };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 2000; i++) {
				const Callable lambda(memnew(OVScriptLambdaCallable(script, function, Vector<Variant>())));
				if (static_cast<OVScriptLambdaCallable *>(lambda.get_custom())->get_function() != function) {
					wrong_function = true;
				}
			}
		});
	}
	for (int i = 0; i < 2000; i++) {
		script->replace_function_pointers(same);
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_FALSE(wrong_function);
	EXPECT_EQ(lambda_test_registered(script.ptr()), 0);
}
