#include "core/os/main_loop.h"

#include "../object/test_script_language.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class MainLoopTest : public ::testing::Test {
protected:
	TestScriptLanguageScope scope;
	MainLoop *loop = nullptr;

	void SetUp() override {
		ClassDB::register_class<MainLoop>();
		loop = memnew(MainLoop);
	}
	void TearDown() override {
		memdelete(loop);
	}

	// Attaches a script whose _process answers p_answer and that counts its calls.
	void attach_process_script(const Variant &p_answer, int *r_calls) {
		Ref<TestScript> script = scope.new_script();
		script->add_method("_process", 1, [p_answer, r_calls](TestScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
			EXPECT_EQ(p_argcount, 1);
			EXPECT_EQ(p_args[0]->get_type(), Variant::FLOAT);
			(*r_calls)++;
			return p_answer;
		});
		loop->set_script(Variant(script.ptr()));
		ASSERT_NE(loop->get_script_instance(), nullptr);
	}
};

} // namespace

TEST_F(MainLoopTest, ScriptHooksDecideWhenToQuit) {
	int calls = 0;
	attach_process_script(true, &calls);
	ErrorCapture capture;
	loop->initialize(); // No _initialize: nothing happens, nothing is reported.
	EXPECT_FALSE(loop->physics_process(1.0 / 60.0));
	EXPECT_TRUE(loop->process(0.016));
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(capture.errors.empty());

	loop->finalize();
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_FALSE(loop->process(0.016)); // No script: the default.
	EXPECT_EQ(calls, 1);
}

TEST_F(MainLoopTest, AnswersAreTakenByTheirTruthValue) {
	const Variant answers[] = { 0, 2, "", "x", Variant(), 0.5 };
	const bool quits[] = { false, true, false, true, false, true };
	for (int i = 0; i < 6; i++) {
		int calls = 0;
		attach_process_script(answers[i], &calls);
		EXPECT_EQ(loop->process(0.1), quits[i]) << i;
		loop->set_script(Variant());
	}
}

TEST_F(MainLoopTest, Registration) {
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_TEXT_SERVER_CHANGED"), 2018);
	EXPECT_TRUE(ClassDB::has_signal("MainLoop", "on_request_permissions_result"));
}
