#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_classes.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ObjectCallsTest : public ::testing::Test {
protected:
	void SetUp() override { register_object_behaviour_test_classes(); }
};

Variant call_by_name(Object *p_object, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	return p_object->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), r_error);
}

// A script whose "add" shadows the native one and whose "strict" fails with too few arguments.
Ref<TestScript> make_shadowing_script(const TestScriptLanguageScope &p_scope) {
	Ref<TestScript> script = p_scope.new_script();
	script->add_method("add", 2, [](TestScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
		return "script add";
	});
	script->add_method("describe", 1, [](TestScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return "script refused";
	});
	return script;
}

} // namespace

TEST_F(ObjectCallsTest, CallsReachBoundMethodsWithTheirDefaults) {
	ObDerived *obj = memnew(ObDerived);
	Callable::CallError ce;

	// A method bound by the base class, with the default of its last argument.
	EXPECT_EQ((int)call_by_name(obj, "add", { 2 }, ce), 12);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int)call_by_name(obj, "add", { 2, 3 }, ce), 5);
	call_by_name(obj, "set_number", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// Unknown methods fail quietly.
	ErrorCapture capture;
	EXPECT_EQ(call_by_name(obj, "no_such_method", { 1 }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_TRUE(capture.errors.empty());

	// callv: an empty array calls without arguments.
	obj->number = 4;
	EXPECT_EQ((int)obj->callv("get_number", Array()), 4);
	Array args;
	args.push_back(9);
	obj->callv("set_number", args);
	EXPECT_EQ(obj->number, 9);

	// Object's own bindings are reachable from every class.
	EXPECT_EQ(String(obj->call("get_class")), "ObDerived");
	EXPECT_EQ((bool)obj->call("is_class", "ObBase"), true);
	EXPECT_EQ((uint64_t)(int64_t)obj->call("get_instance_id"), (uint64_t)obj->get_instance_id());
	memdelete(obj);
}

TEST_F(ObjectCallsTest, CallvReportsAFailedCall) {
	ObBase *obj = memnew(ObBase);
	ErrorCapture capture;
	EXPECT_EQ(obj->callv("no_such_method", Array()), Variant());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "callv");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Variant()");
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(capture.errors[0].message, "Error calling method from 'callv': " + to_std(Variant::get_call_error_text(obj, "no_such_method", nullptr, 0, ce)) + ".");
	memdelete(obj);
}

TEST_F(ObjectCallsTest, ConstCallsRefuseNonConstMethodsAndFree) {
	ObBase *obj = memnew(ObBase);
	const Variant a = 1;
	const Variant b = 2;
	const Variant *args[2] = { &a, &b };
	Callable::CallError ce;

	EXPECT_EQ((int)obj->callp_const("add", args, 2, ce), 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant what = "x";
	const Variant *what_arg = &what;
	EXPECT_EQ(obj->callp_const("describe", &what_arg, 1, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(obj->callp_const("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(obj->callp_const("no_such_method", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	memdelete(obj);
}

TEST_F(ObjectCallsTest, ScriptAnswersFirstAndMissingScriptMethodsFallBack) {
	TestScriptLanguageScope scope;
	ObBase *obj = memnew(ObBase);
	obj->set_script(Variant(make_shadowing_script(scope).ptr()));
	ASSERT_NE(obj->get_script_instance(), nullptr);
	Callable::CallError ce;

	EXPECT_EQ(String(call_by_name(obj, "add", { 1, 2 }, ce)), "script add");
	// A script method that fails with an argument error is not retried natively.
	EXPECT_EQ(String(call_by_name(obj, "describe", { "x" }, ce)), "script refused");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	// A method the script lacks is the class's.
	EXPECT_EQ((int)call_by_name(obj, "get_number", {}, ce), 0);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_TRUE(obj->has_method("add"));
	EXPECT_EQ(obj->get_method_argument_count("add"), 2);

	// The method list: the class's and its ancestors', then the script's.
	List<MethodInfo> methods;
	obj->get_method_list(&methods);
	std::vector<std::string> names;
	for (const MethodInfo &m : methods) {
		names.push_back(to_std(m.name));
	}
	const auto index_of = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_LT(index_of("set_number"), index_of("get_class")); // Own class first, then Object's.
	// The script's two methods close the list.
	ASSERT_GE(names.size(), 2u);
	EXPECT_GT(names.size() - 2, (size_t)index_of("get_class"));
	std::vector<std::string> script_methods(names.end() - 2, names.end());
	std::sort(script_methods.begin(), script_methods.end());
	EXPECT_EQ(script_methods, (std::vector<std::string>{ "add", "describe" }));
	memdelete(obj);
}

TEST_F(ObjectCallsTest, MethodQueries) {
	ObDerived *obj = memnew(ObDerived);
	struct Case {
		const char *method;
		bool exists;
		int count;
	} cases[] = {
		{ "free", true, 0 },
		{ "add", true, 2 },
		{ "set_position", true, 1 },
		{ "call", true, 1 }, // Vararg: its declared first argument.
		{ "no_such_method", false, 0 },
	};
	for (const Case &c : cases) {
		bool valid = !c.exists;
		EXPECT_EQ(obj->has_method(c.method), c.exists) << c.method;
		EXPECT_EQ(obj->get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.exists) << c.method;
	}
	memdelete(obj);
}

TEST_F(ObjectCallsTest, ScriptObjectsFindStaticMethodsOfTheirBaseScripts) {
	TestScriptLanguageScope scope;
	Ref<TestScript> base = scope.new_script();
	base->add_method("make", 3, nullptr);
	Ref<TestScript> derived = scope.new_script();
	derived->base = base;

	bool valid = false;
	EXPECT_EQ(derived->get_method_argument_count("make", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(derived->get_method_argument_count("unknown", &valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(ObjectCallsTest, ScriptFacingCallChecksItsFirstArgument) {
	ObBase *obj = memnew(ObBase);
	Callable::CallError ce;

	call_by_name(obj, "call", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);

	for (const char *method : { "call", "call_deferred" }) {
		ce = Callable::CallError();
		EXPECT_EQ(call_by_name(obj, method, { 5 }, ce), Variant());
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) << method;
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, Variant::STRING_NAME);
	}

	// A STRING names the method as well as a STRING_NAME does.
	EXPECT_EQ((int)call_by_name(obj, "call", { "add", 1, 2 }, ce), 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int)call_by_name(obj, "call", { StringName("add"), 1 }, ce), 11);
	memdelete(obj);
}

TEST_F(ObjectCallsTest, FreeByName) {
	// A plain object is deleted.
	ObBase *obj = memnew(ObBase);
	const ObjectID id = obj->get_instance_id();
	const int destroyed = ObBase::destroyed;
	Callable::CallError ce;
	EXPECT_EQ(obj->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(ObBase::destroyed, destroyed + 1);

	// A pre-delete handler may keep it alive.
	obj = memnew(ObBase);
	obj->cancel_free_on_predelete = true;
	EXPECT_EQ(obj->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(obj->get_instance_id()), obj);
	obj->cancel_free_on_predelete = false;
	memdelete(obj);

	// A reference-counted object belongs to its references: refused.
	Ref<ObCounted> counted;
	counted.instantiate();
	const int counted_destroyed = ObCounted::destroyed;
	ErrorCapture capture;
	EXPECT_EQ(counted->callp("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Can't free a RefCounted object.");
	EXPECT_EQ(ObCounted::destroyed, counted_destroyed);
	EXPECT_EQ(counted->get_reference_count(), 1);
	EXPECT_TRUE(counted->has_method("free"));
	counted.unref();
	EXPECT_EQ(ObCounted::destroyed, counted_destroyed + 1);
}

// Frees itself when told to: a handler of the class's own chain may end the object.
class ObSelfFreeing : public Object {
	OVCLASS(ObSelfFreeing, Object);

protected:
	static void _bind_methods() {}
	void _notification(int p_what) {
		if (p_what == 77) {
			memdelete(this);
		}
	}
};

TEST_F(ObjectCallsTest, AnObjectFreedByItsOwnHandlerIsNotReadAfterward) {
	TestScriptLanguageScope scope;
	ClassDB::register_class<ObSelfFreeing>();
	// With a script attached the script would hear the notification after the
	// chain; the object is gone by then, so nothing of it may be read (the
	// sanitizer presets see any read).
	ObSelfFreeing *obj = memnew(ObSelfFreeing);
	obj->set_script(Variant(scope.new_script().ptr()));
	ASSERT_NE(obj->get_script_instance(), nullptr);
	const ObjectID id = obj->get_instance_id();
	obj->notification(77);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	ObSelfFreeing *plain = memnew(ObSelfFreeing);
	const ObjectID plain_id = plain->get_instance_id();
	plain->notification(77);
	EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);
}

TEST_F(ObjectCallsTest, NotificationsTravelTheChainTheExtensionAndTheScript) {
	TestScriptLanguageScope scope;
	ObDerived *obj = memnew(ObDerived);
	obj->set_script(Variant(scope.new_script().ptr()));
	TestScriptInstance *si = static_cast<TestScriptInstance *>(obj->get_script_instance());
	ASSERT_NE(si, nullptr);

	std::vector<std::string> events;
	ob_event_log = &events;
	obj->notification(1000);
	EXPECT_EQ(events, (std::vector<std::string>{ "base:1000", "derived:1000" }));
	events.clear();
	obj->notification(1001, true);
	EXPECT_EQ(events, (std::vector<std::string>{ "derived:1001", "base:1001" }));
	ob_event_log = nullptr;

	// The script hears forward notifications last and reversed ones first:
	// it records both with their direction.
	ASSERT_GE(si->notifications.size(), 2u);
	const size_t n = si->notifications.size();
	EXPECT_EQ(si->notifications[n - 2], std::make_pair(1000, false));
	EXPECT_EQ(si->notifications[n - 1], std::make_pair(1001, true));

	// Scripts send notifications too.
	Callable::CallError ce;
	events.clear();
	ob_event_log = &events;
	call_by_name(obj, "notification", { 7, true }, ce);
	ob_event_log = nullptr;
	EXPECT_EQ(events, (std::vector<std::string>{ "derived:7", "base:7" }));
	memdelete(obj);
}

TEST_F(ObjectCallsTest, TextForms) {
	TestScriptLanguageScope scope;
	ObBase *obj = memnew(ObBase);
	EXPECT_EQ(to_std(obj->to_string()), "<ObBase#" + std::to_string((int64_t)(uint64_t)obj->get_instance_id()) + ">");

	// The script's text wins; without one the class's stays.
	Ref<TestScript> script = scope.new_script();
	obj->set_script(Variant(script.ptr()));
	EXPECT_EQ(to_std(obj->to_string()), "<ObBase#" + std::to_string((int64_t)(uint64_t)obj->get_instance_id()) + ">");
	script->instance_text = "scripted";
	EXPECT_EQ(to_std(obj->to_string()), "scripted");
	memdelete(obj);

	// A reference-counted object's id has its top bit set: a negative number.
	Ref<ObCounted> counted;
	counted.instantiate();
	const String text = counted->to_string();
	EXPECT_TRUE(text.begins_with("<ObCounted#-")) << to_std(text);
}

TEST_F(ObjectCallsTest, TranslationWithoutAServerKeepsTheMessage) {
	ObBase *obj = memnew(ObBase);
	EXPECT_TRUE(obj->can_translate_messages());
	EXPECT_EQ(to_std(obj->tr("Hello", "greeting")), "Hello");
	obj->set_message_translation(false);
	EXPECT_EQ(to_std(obj->tr("Hello")), "Hello");

	struct Case {
		int n;
		const char *expected;
	} cases[] = { { 1, "apple" }, { 0, "apples" }, { 2, "apples" }, { -1, "apples" } };
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(obj->tr_n("apple", "apples", c.n)), c.expected) << c.n;
	}

	obj->set_translation_domain("menus");
	EXPECT_EQ(obj->get_translation_domain(), StringName("menus"));
	Callable::CallError ce;
	EXPECT_EQ(StringName(call_by_name(obj, "get_translation_domain", {}, ce)), StringName("menus"));
	EXPECT_EQ(to_std(call_by_name(obj, "tr_n", { "one", "many", 1 }, ce)), "one");
	memdelete(obj);
}

TEST_F(ObjectCallsTest, DeferredCallsSetsAndNotificationsRunAtTheFlush) {
	MainQueue queue;
	CallQueue *mq = MessageQueue::get_singleton();
	mq->flush();

	ObDerived *obj = memnew(ObDerived);
	obj->call_deferred("set_number", 5);
	obj->set_deferred("dynamic", "later");
	Callable::CallError ce;
	EXPECT_EQ(call_by_name(obj, "call_deferred", { "add", 1 }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	// Notification numbers arrive in full, also beyond 16 bits.
	mq->push_notification(obj, 40000);
	EXPECT_EQ(obj->number, 0);

	std::vector<std::string> events;
	ob_event_log = &events;
	mq->flush();
	ob_event_log = nullptr;
	EXPECT_EQ(obj->number, 5);
	EXPECT_EQ(String(obj->dynamic), "later");
	EXPECT_EQ(events, (std::vector<std::string>{ "base:40000", "derived:40000" }));

	// A deferred call of a freed object is skipped.
	obj->call_deferred("set_number", 6);
	memdelete(obj);
	ErrorCapture capture;
	mq->flush();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ObjectCallsTest, ScriptFacingMethodList) {
	ObBase *obj = memnew(ObBase);
	const Array list = obj->call("get_method_list");
	EXPECT_TRUE(list.is_typed());
	EXPECT_EQ(list.get_typed_builtin(), Variant::DICTIONARY);
	bool found = false;
	for (int i = 0; i < list.size(); i++) {
		const Dictionary d = list[i];
		if (String(d["name"]) == "add") {
			found = true;
			EXPECT_EQ(Array(d["default_args"]).size(), 1);
		}
	}
	EXPECT_TRUE(found);
	memdelete(obj);
}
