#include "scene/debugger/scene_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/os/memory.h"

SceneDebugger *SceneDebugger::singleton = nullptr;

void SceneDebugger::initialize() {
	// An engine debugger without a script debugger counts as inactive.
	if (EngineDebugger::is_active()) {
		singleton = memnew(SceneDebugger);
	}
}

void SceneDebugger::deinitialize() {
	if (singleton) {
		SceneDebugger *instance = singleton;
		singleton = nullptr;
		memdelete(instance);
	}
}
