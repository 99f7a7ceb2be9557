// The scene debugger hooks: an instance exists exactly when the engine
// debugger with its script debugger was active at set-up, until tear-down.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "scene/debugger/scene_debugger.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace scene_debugger_test {

// An engine debugger that does nothing, installed with or without a script
// debugger.
class IdleDebugger : public EngineDebugger {
public:
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
	static void install(bool p_with_script_debugger) {
		singleton = memnew(IdleDebugger);
		script_debugger = p_with_script_debugger ? memnew(ScriptDebugger) : nullptr;
	}
};

class SceneDebuggerTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	void TearDown() override {
		SceneDebugger::deinitialize();
		EngineDebugger::shutdown();
	}
};

TEST_F(SceneDebuggerTest, AnInstanceExistsOnlyWhileAScriptDebuggerWasActiveAtSetUp) {
	const struct {
		const char *label;
		bool engine_debugger;
		bool script_debugger;
		bool instance;
	} rows[] = {
		{ "no debugger", false, false, false },
		{ "engine debugger without script debugger", true, false, false },
		{ "engine and script debugger", true, true, true },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.label);
		if (row.engine_debugger) {
			IdleDebugger::install(row.script_debugger);
		}
		SceneDebugger::initialize();
		EXPECT_EQ(SceneDebugger::get_singleton() != nullptr, row.instance);
		// A debugger that goes away later does not take the instance with it.
		EngineDebugger::shutdown();
		EXPECT_EQ(SceneDebugger::get_singleton() != nullptr, row.instance);
		SceneDebugger::deinitialize();
		EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
		// Tear-down without an instance does nothing.
		SceneDebugger::deinitialize();
		EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
	}

	// A debugger that becomes active after set-up gets no instance.
	SceneDebugger::initialize();
	IdleDebugger::install(true);
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace scene_debugger_test
