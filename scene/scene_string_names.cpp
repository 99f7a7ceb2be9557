#include "scene/scene_string_names.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <new>

SceneStringNames *SceneStringNames::singleton = nullptr;

// The members are built by their initialisers, in record order.
SceneStringNames::SceneStringNames() {}

void SceneStringNames::create() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "The scene string names already exist.");
	void *block = Memory::alloc_static_nopad(sizeof(SceneStringNames), "SceneStringNames");
	CRASH_COND_MSG(block == nullptr, "Cannot allocate the scene string names.");
	singleton = new (block) SceneStringNames();
}

void SceneStringNames::free() {
	if (singleton == nullptr) {
		return;
	}
	SceneStringNames *record = singleton;
	singleton = nullptr;
	record->~SceneStringNames();
	Memory::free_static(record, false);
}
