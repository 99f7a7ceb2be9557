#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An OS whose millisecond clock the test sets.
class ClockOS : public OS {
public:
	uint64_t msec = 100000;
	uint64_t get_ticks_usec() const override { return msec * 1000; }
};

// A custom callable that names an object by id alone (which may be stale),
// has no method name, and fails or succeeds as told.
class TestCustomCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	ObjectID object;
	bool fail = false;
	int *calls = nullptr;

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "custom text"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return object; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (calls) {
			(*calls)++;
		}
		r_call_error.error = fail ? Callable::CallError::CALL_ERROR_INVALID_METHOD : Callable::CallError::CALL_OK;
	}

	TestCustomCallable(ObjectID p_object, bool p_fail, int *p_calls = nullptr) :
			object(p_object), fail(p_fail), calls(p_calls) {}
};

class UndoRedoTest : public ::testing::Test {
protected:
	ClockOS *clock = nullptr;
	UndoRedo *ur = nullptr;
	// Receives the do and undo calls, each with its label.
	ObReceiver *log = nullptr;
	// Receives "version_changed".
	ObReceiver *versions = nullptr;
	// Plain objects the test made; those still alive are freed at the end.
	std::vector<ObjectID> plain;

	void SetUp() override {
		clock = memnew(ClockOS);
		ASSERT_EQ(OS::get_singleton(), clock) << "These tests drive the clock of the OS singleton.";
		register_object_behaviour_test_classes();
		ClassDB::register_class<UndoRedo>();
		ur = memnew(UndoRedo);
		log = memnew(ObReceiver);
		versions = memnew(ObReceiver);
		ur->connect("version_changed", Callable(versions, "receive"));
	}

	void TearDown() override {
		if (ur) {
			memdelete(ur);
		}
		for (ObjectID id : plain) {
			if (Object *obj = ObjectDB::get_instance(id)) {
				memdelete(obj);
			}
		}
		if (versions) {
			memdelete(versions);
		}
		if (log) {
			memdelete(log);
		}
		if (clock) {
			memdelete(clock);
		}
	}

	Callable rec(const char *p_label) { return Callable(log, "receive").bind(p_label); }

	// The labels received since the last call.
	std::vector<std::string> take_calls() {
		std::vector<std::string> r;
		for (const std::vector<Variant> &call : log->calls) {
			r.push_back(call.empty() ? "" : to_std(String(call[0])));
		}
		log->calls.clear();
		return r;
	}

	ObBase *make_plain() {
		ObBase *obj = memnew(ObBase);
		plain.push_back(obj->get_instance_id());
		return obj;
	}

	// A reference-counted object that nothing but the history will hold.
	static ObCounted *make_counted() { return memnew(ObCounted); }

	static bool alive(ObjectID p_id) { return ObjectDB::get_instance(p_id) != nullptr; }

	void action(const char *p_name, const char *p_do, const char *p_undo, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE) {
		ur->create_action(p_name, p_mode);
		ur->add_do_method(rec(p_do));
		ur->add_undo_method(rec(p_undo));
		ur->commit_action();
	}
};

using Labels = std::vector<std::string>;

TEST_F(UndoRedoTest, DoUndoRedoOfMethods) {
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_FALSE(ur->has_undo());
	EXPECT_FALSE(ur->has_redo());
	EXPECT_EQ(to_std(ur->get_current_action_name()), "");

	std::vector<bool> committing;
	log->on_receive = [&]() { committing.push_back(ur->is_committing_action()); };

	ur->create_action("move");
	ur->add_do_method(rec("do"));
	ur->add_undo_method(rec("undo"));
	EXPECT_TRUE(take_calls().empty());
	ur->commit_action();
	EXPECT_EQ(take_calls(), Labels({ "do" }));
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_TRUE(ur->has_undo());
	EXPECT_FALSE(ur->has_redo());
	EXPECT_EQ(to_std(ur->get_current_action_name()), "move");
	EXPECT_EQ(to_std(ur->get_action_name(0)), "move");

	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(take_calls(), Labels({ "undo" }));
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_TRUE(ur->has_redo());
	EXPECT_FALSE(ur->undo()); // Nothing left to undo.

	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(take_calls(), Labels({ "do" }));
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_FALSE(ur->redo()); // Nothing left to redo.

	// Only the commit's own operations run while committing.
	EXPECT_EQ(committing, std::vector<bool>({ true, false, false }));
	EXPECT_FALSE(ur->is_committing_action());
	// One signal per commit, undo and redo that did something.
	EXPECT_EQ(versions->calls.size(), 3u);
}

TEST_F(UndoRedoTest, PropertyActionsAndCommitWithoutExecuting) {
	ObBase *target = make_plain();
	target->number = 1;

	ur->create_action("set number");
	ur->add_do_property(target, "number", 5);
	ur->add_undo_property(target, "number", 1);
	ur->commit_action(false);
	// Recorded and counted, not run.
	EXPECT_EQ(target->number, 1);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_EQ(versions->calls.size(), 1u);

	target->number = 5;
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(target->number, 1);
	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(target->number, 5);

	// Operations on an object freed meanwhile are skipped without a report.
	memdelete(target);
	ErrorCapture capture;
	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->redo());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(UndoRedoTest, MergeModes) {
	struct Case {
		const char *label;
		UndoRedo::MergeMode first_mode;
		bool first_backward;
		const char *second_name;
		UndoRedo::MergeMode second_mode;
		bool second_backward;
		uint64_t delay_msec;
		bool force_keep;
		int history;
		Labels second_commit; // Run by the second commit.
		Labels undo; // Run by one undo after it.
		Labels redo; // Run by the redo that follows.
	} cases[] = {
		{ "all", UndoRedo::MERGE_ALL, false, "a", UndoRedo::MERGE_ALL, false, 500, false, 1, { "do2" }, { "undo1", "undo1b", "undo2" }, { "do1", "do2" } },
		{ "all backward", UndoRedo::MERGE_ALL, true, "a", UndoRedo::MERGE_ALL, true, 500, false, 1, { "do2" }, { "undo2", "undo1b", "undo1" }, { "do1", "do2" } },
		{ "first mode plays no part", UndoRedo::MERGE_DISABLE, false, "a", UndoRedo::MERGE_ALL, false, 500, false, 1, { "do2" }, { "undo1", "undo1b", "undo2" }, { "do1", "do2" } },
		{ "just inside the window", UndoRedo::MERGE_ALL, false, "a", UndoRedo::MERGE_ALL, false, 799, false, 1, { "do2" }, { "undo1", "undo1b", "undo2" }, { "do1", "do2" } },
		{ "ends", UndoRedo::MERGE_ENDS, false, "a", UndoRedo::MERGE_ENDS, false, 500, false, 1, { "do2" }, { "undo1", "undo1b" }, { "do2" } },
		{ "ends, forced keep", UndoRedo::MERGE_ENDS, false, "a", UndoRedo::MERGE_ENDS, false, 500, true, 1, { "do2" }, { "undo1", "undo1b", "undo2" }, { "do2" } },
		{ "ends backward", UndoRedo::MERGE_ENDS, true, "a", UndoRedo::MERGE_ENDS, true, 500, true, 1, { "do2" }, { "undo2", "undo1b", "undo1" }, { "do2" } },
		{ "window passed", UndoRedo::MERGE_ALL, false, "a", UndoRedo::MERGE_ALL, false, 800, false, 2, { "do2" }, { "undo2" }, { "do2" } },
		{ "other name", UndoRedo::MERGE_ALL, false, "b", UndoRedo::MERGE_ALL, false, 500, false, 2, { "do2" }, { "undo2" }, { "do2" } },
		{ "other backward flag", UndoRedo::MERGE_ALL, false, "a", UndoRedo::MERGE_ALL, true, 500, false, 2, { "do2" }, { "undo2" }, { "do2" } },
		{ "second disabled", UndoRedo::MERGE_ALL, false, "a", UndoRedo::MERGE_DISABLE, false, 500, false, 2, { "do2" }, { "undo2" }, { "do2" } },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		ur->clear_history();
		ur->create_action("a", c.first_mode, c.first_backward);
		ur->add_do_method(rec("do1"));
		ur->add_undo_method(rec("undo1"));
		ur->add_undo_method(rec("undo1b"));
		ur->commit_action();
		const uint64_t version = ur->get_version();
		take_calls();

		clock->msec += c.delay_msec;
		ur->create_action(c.second_name, c.second_mode, c.second_backward);
		if (c.force_keep) {
			ur->start_force_keep_in_merge_ends();
		}
		ur->add_do_method(rec("do2"));
		ur->add_undo_method(rec("undo2"));
		ur->commit_action();

		EXPECT_EQ(ur->get_history_count(), c.history);
		EXPECT_EQ(ur->get_version(), c.history == 1 ? version : version + 1);
		EXPECT_EQ(take_calls(), c.second_commit);
		EXPECT_TRUE(ur->undo());
		EXPECT_EQ(take_calls(), c.undo);
		EXPECT_TRUE(ur->redo());
		EXPECT_EQ(take_calls(), c.redo);
	}
}

TEST_F(UndoRedoTest, EachMergeRenewsTheWindow) {
	for (int i = 0; i < 4; i++) {
		action("drag", "do", "undo", UndoRedo::MERGE_ALL);
		clock->msec += 500;
	}
	EXPECT_EQ(ur->get_history_count(), 1);
	clock->msec += 300; // 800 after the last merge.
	action("drag", "do", "undo", UndoRedo::MERGE_ALL);
	EXPECT_EQ(ur->get_history_count(), 2);
}

TEST_F(UndoRedoTest, NestedActionsFormOneAction) {
	ur->create_action("outer");
	ur->add_do_method(rec("a"));
	ur->create_action("inner", UndoRedo::MERGE_ALL, true);
	ur->add_do_method(rec("b"));
	ur->add_undo_method(rec("undo b"));
	ur->commit_action();
	EXPECT_TRUE(take_calls().empty());
	EXPECT_EQ(ur->get_version(), 1u);
	ur->add_undo_method(rec("undo a"));
	ur->commit_action();

	EXPECT_EQ(take_calls(), Labels({ "a", "b" }));
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(to_std(ur->get_current_action_name()), "outer");
	EXPECT_TRUE(ur->undo());
	// The inner backward flag was ignored.
	EXPECT_EQ(take_calls(), Labels({ "undo b", "undo a" }));
}

TEST_F(UndoRedoTest, HistoryLimitDropsOldestActionsAndTheirUndoReferences) {
	ur->set_max_steps(3);
	std::vector<ObjectID> plain_ids, counted_ids;
	for (int i = 0; i < 4; i++) {
		ObBase *obj = make_plain();
		ObCounted *counted = make_counted();
		plain_ids.push_back(obj->get_instance_id());
		counted_ids.push_back(counted->get_instance_id());
		ur->create_action(vformat("a%d", i));
		ur->add_undo_reference(obj);
		ur->add_undo_reference(counted);
		ur->commit_action();
	}
	EXPECT_EQ(ur->get_history_count(), 3);
	EXPECT_EQ(ur->get_current_action(), 2);
	EXPECT_EQ(to_std(ur->get_action_name(0)), "a1");
	EXPECT_FALSE(alive(plain_ids[0]));
	EXPECT_FALSE(alive(counted_ids[0]));
	for (int i = 1; i < 4; i++) {
		EXPECT_TRUE(alive(plain_ids[i]));
		EXPECT_TRUE(alive(counted_ids[i]));
	}

	// A lower cap applies from the next commit on.
	ur->set_max_steps(1);
	EXPECT_EQ(ur->get_history_count(), 3);
	action("b", "do", "undo");
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action(), 0);
	for (int i = 1; i < 4; i++) {
		EXPECT_FALSE(alive(plain_ids[i]));
		EXPECT_FALSE(alive(counted_ids[i]));
	}
}

TEST_F(UndoRedoTest, DroppingRedoHistoryFreesDoReferences) {
	std::vector<ObjectID> plain_ids, counted_ids;
	for (int i = 0; i < 3; i++) {
		ObBase *obj = make_plain();
		ObCounted *counted = make_counted();
		plain_ids.push_back(obj->get_instance_id());
		counted_ids.push_back(counted->get_instance_id());
		ur->create_action(vformat("a%d", i));
		ur->add_do_reference(obj);
		ur->add_do_reference(counted);
		ur->commit_action();
	}
	ur->undo();
	ur->undo();
	// Still redoable: nothing is freed.
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(alive(plain_ids[i]));
		EXPECT_TRUE(alive(counted_ids[i]));
	}

	action("new", "do", "undo");
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_TRUE(alive(plain_ids[0]));
	EXPECT_TRUE(alive(counted_ids[0]));
	for (int i = 1; i < 3; i++) {
		EXPECT_FALSE(alive(plain_ids[i]));
		EXPECT_FALSE(alive(counted_ids[i]));
	}
}

TEST_F(UndoRedoTest, ReferenceCountedTargetsLiveAsLongAsTheirOperations) {
	ObjectID method_target, undo_referenced;
	{
		Ref<ObCounted> counted;
		counted.instantiate();
		method_target = counted->get_instance_id();
		ObCounted *kept = make_counted();
		undo_referenced = kept->get_instance_id();

		ur->create_action("keep");
		ur->add_do_method(Callable(counted.ptr(), "get_instance_id"));
		ur->add_undo_reference(kept);
		ur->commit_action();
	}
	// The caller's reference is gone; the history keeps both.
	EXPECT_TRUE(alive(method_target));
	EXPECT_TRUE(alive(undo_referenced));

	const size_t signals = versions->calls.size();
	ur->clear_history(false);
	EXPECT_EQ(versions->calls.size(), signals); // Not asked to count.
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_FALSE(alive(method_target));
	EXPECT_FALSE(alive(undo_referenced));
}

TEST_F(UndoRedoTest, DestructionReleasesReferencesAndSignalsOnceMore) {
	ObBase *obj = make_plain();
	const ObjectID id = obj->get_instance_id();
	ur->create_action("remove");
	ur->add_undo_reference(obj);
	ur->commit_action();
	const size_t signals = versions->calls.size();

	memdelete(ur);
	ur = nullptr;
	EXPECT_FALSE(alive(id));
	EXPECT_EQ(versions->calls.size(), signals + 1);
}

// An action that merges its ends into an action that has run must not free
// the objects that action put into use.
TEST_F(UndoRedoTest, MergingEndsKeepsObjectsOfTheDoneAction) {
	ObBase *node = make_plain();
	const ObjectID node_id = node->get_instance_id();
	const ObjectID counted_id = make_counted()->get_instance_id();

	ur->create_action("add", UndoRedo::MERGE_ENDS);
	ur->add_do_method(rec("add1"));
	ur->add_do_reference(node);
	ur->add_do_reference(ObjectDB::get_instance(counted_id));
	ur->add_undo_method(rec("remove1"));
	ur->commit_action();
	EXPECT_EQ(take_calls(), Labels({ "add1" }));

	clock->msec += 100;
	ur->create_action("add", UndoRedo::MERGE_ENDS);
	EXPECT_TRUE(alive(node_id));
	EXPECT_TRUE(alive(counted_id));
	ur->add_do_method(rec("add2"));
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(take_calls(), Labels({ "add2" }));
	EXPECT_TRUE(alive(node_id));
	EXPECT_TRUE(alive(counted_id));

	// The merged action keeps the first undo and the last do operations.
	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(take_calls(), Labels({ "remove1" }));
	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(take_calls(), Labels({ "add2" }));
	EXPECT_TRUE(alive(node_id));
	EXPECT_TRUE(alive(counted_id));

	// Undone and dropped from the redo history, the action frees them.
	EXPECT_TRUE(ur->undo());
	action("other", "do", "undo");
	EXPECT_FALSE(alive(node_id));
	EXPECT_FALSE(alive(counted_id));
}

TEST_F(UndoRedoTest, FailedMethodOperationsAreReportedAndTheRestRun) {
	ErrorCapture capture;
	ur->create_action("calls");
	ur->add_do_method(Callable(log, "take_one")); // Called without its argument.
	ur->add_do_method(Callable(memnew(TestCustomCallable(log->get_instance_id(), true))));
	ur->add_do_method(rec("after"));
	ur->commit_action();

	EXPECT_EQ(take_calls(), Labels({ "after" }));
	std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 2u);
	const std::string prefix_take_one = "Error calling UndoRedo method operation 'take_one': ";
	const std::string prefix_custom = "Error calling UndoRedo method operation 'custom text': ";
	EXPECT_EQ(shown[0].rfind(prefix_take_one, 0), 0u) << shown[0];
	EXPECT_GT(shown[0].size(), prefix_take_one.size() + 1);
	EXPECT_EQ(shown[0].back(), '.');
	EXPECT_EQ(shown[1].rfind(prefix_custom, 0), 0u) << shown[1];
	EXPECT_EQ(capture.errors[0].function, "_process_operation_list");
}

TEST_F(UndoRedoTest, MisuseIsReported) {
	ErrorCapture capture;
	ObBase *obj = make_plain();
	ObBase *gone = memnew(ObBase);
	const ObjectID gone_id = gone->get_instance_id();
	memdelete(gone);

	const std::string level_below = "Condition \"action_level <= 0\" is true.";
	struct Case {
		const char *function;
		std::string text;
		std::function<Variant()> call;
		Variant result;
	};
	const std::vector<Case> idle = {
		{ "add_do_method", "Condition \"!p_callable.is_valid()\" is true.", [&] { ur->add_do_method(Callable()); return Variant(); }, Variant() },
		{ "add_undo_method", level_below, [&] { ur->add_undo_method(rec("x")); return Variant(); }, Variant() },
		{ "add_do_property", "Parameter \"p_object\" is null.", [&] { ur->add_do_property(nullptr, "number", 1); return Variant(); }, Variant() },
		{ "add_undo_property", level_below, [&] { ur->add_undo_property(obj, "number", 1); return Variant(); }, Variant() },
		{ "add_do_reference", level_below, [&] { ur->add_do_reference(obj); return Variant(); }, Variant() },
		{ "add_undo_reference", "Parameter \"p_object\" is null.", [&] { ur->add_undo_reference(nullptr); return Variant(); }, Variant() },
		{ "start_force_keep_in_merge_ends", level_below, [&] { ur->start_force_keep_in_merge_ends(); return Variant(); }, Variant() },
		{ "end_force_keep_in_merge_ends", level_below, [&] { ur->end_force_keep_in_merge_ends(); return Variant(); }, Variant() },
		{ "commit_action", level_below, [&] { ur->commit_action(); return Variant(); }, Variant() },
		{ "get_action_name", "Index p_id = -1 is out of bounds (actions.size() = 0).", [&] { return Variant(ur->get_action_name(-1)); }, Variant("") },
		{ "get_action_name", "Index p_id = 0 is out of bounds (actions.size() = 0).", [&] { return Variant(ur->get_action_name(0)); }, Variant("") },
	};
	const std::string level_above = "Condition \"action_level > 0\" is true.";
	const std::vector<Case> building = {
		{ "add_do_method", "Condition \"object_id.is_valid() && object == nullptr\" is true.", [&] { ur->add_do_method(Callable(memnew(TestCustomCallable(gone_id, false)))); return Variant(); }, Variant() },
		{ "undo", level_above + " Returning: false", [&] { return Variant(ur->undo()); }, Variant(false) },
		{ "_redo", level_above + " Returning: false", [&] { return Variant(ur->redo()); }, Variant(false) },
		{ "get_history_count", level_above + " Returning: -1", [&] { return Variant(ur->get_history_count()); }, Variant(-1) },
		{ "get_current_action", level_above + " Returning: -1", [&] { return Variant(ur->get_current_action()); }, Variant(-1) },
		{ "get_current_action_name", level_above + " Returning: \"\"", [&] { return Variant(ur->get_current_action_name()); }, Variant("") },
		{ "clear_history", level_above, [&] { ur->clear_history(); return Variant(); }, Variant() },
	};

	auto run = [&](const std::vector<Case> &p_cases) {
		for (const Case &c : p_cases) {
			SCOPED_TRACE(c.text);
			capture.clear();
			Variant result = c.call();
			EXPECT_EQ(result, c.result);
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, c.function);
			EXPECT_EQ(capture.errors[0].error, c.text);
		}
	};
	run(idle);
	EXPECT_EQ(ur->get_version(), 1u);

	ur->create_action("open");
	run(building);
	ur->commit_action();
	// The refused operations left the action empty and the history whole.
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_TRUE(take_calls().empty());
}

TEST_F(UndoRedoTest, ScriptFacingInterface) {
	Object *script_ur = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(script_ur, nullptr);
	ObBase *obj = make_plain();

	// Defaults fill the mode, the backward flag and the execute flag.
	script_ur->call("create_action", "set");
	script_ur->call("add_do_property", obj, "number", 3);
	script_ur->call("add_undo_property", obj, "number", 0);
	script_ur->call("commit_action");
	EXPECT_EQ(obj->number, 3);
	EXPECT_EQ(script_ur->call("get_version"), Variant(2));
	EXPECT_EQ(script_ur->call("undo"), Variant(true));
	EXPECT_EQ(obj->number, 0);
	EXPECT_EQ(script_ur->call("has_redo"), Variant(true));

	script_ur->set("max_steps", 4);
	EXPECT_EQ(script_ur->get("max_steps"), Variant(4));
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("UndoRedo", "max_steps", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(to_std(info.hint_string), "0,50,1,or_greater");

	EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
	EXPECT_TRUE(ClassDB::has_enum("UndoRedo", "MergeMode"));
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
	MethodInfo method;
	ASSERT_TRUE(ClassDB::get_method_info("UndoRedo", "get_version", &method));
	EXPECT_TRUE(method.flags & METHOD_FLAG_CONST);
	ASSERT_TRUE(ClassDB::get_method_info("UndoRedo", "get_history_count", &method));
	EXPECT_FALSE(method.flags & METHOD_FLAG_CONST);
	memdelete(script_ur);
}

} // namespace
