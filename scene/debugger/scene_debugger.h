#pragma once

// The scene side of remote debugging: the set-up and tear-down hooks that the
// scene type registration calls, and the one instance they manage. The
// instance exists exactly when the engine debugger (with its script debugger)
// was active when the scene types were registered.

class SceneDebugger {
	static SceneDebugger *singleton;

public:
	static SceneDebugger *get_singleton() { return singleton; }

	// Called last by the scene type registration.
	static void initialize();
	// Called first by the scene type tear-down.
	static void deinitialize();
};
