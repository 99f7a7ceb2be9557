#include "core/config/project_settings.h"

ProjectSettings *ProjectSettings::singleton = nullptr;

ProjectSettings::ProjectSettings() {
	// A second instance never replaces the engine's store.
	if (singleton == nullptr) {
		singleton = this;
	}
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
