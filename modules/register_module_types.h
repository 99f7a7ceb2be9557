#pragma once

// The modules built into the program, initialised and cleaned up level by
// level. Start-up calls initialize_modules with the core, servers and scene
// levels in that order; clean-up calls uninitialize_modules with the scene,
// servers and core levels. Within one level both run the modules in the same
// fixed order (the clean-up is not reversed within a level). Each module acts
// only at the levels it cares about.

enum ModuleInitializationLevel {
	INITIALIZATION_LEVEL_CORE = 0,
	INITIALIZATION_LEVEL_SERVERS = 1,
	INITIALIZATION_LEVEL_SCENE = 2,
	INITIALIZATION_LEVEL_EDITOR = 3,
};

// One module of the table: its name and its two entry points.
struct ModuleRegistration {
	const char *name;
	void (*initialize)(ModuleInitializationLevel p_level);
	void (*uninitialize)(ModuleInitializationLevel p_level);
};

// The modules of this build in calling order; r_count receives their number.
const ModuleRegistration *get_module_registrations(int &r_count);

void initialize_modules(ModuleInitializationLevel p_level);
void uninitialize_modules(ModuleInitializationLevel p_level);
