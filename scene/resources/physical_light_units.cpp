#include "scene/resources/physical_light_units.h"

#include "core/config/project_settings.h"
#include "core/os/mutex.h"

bool use_physical_light_units() {
	static Mutex cache_lock;
	static const ProjectSettings *cached_settings = nullptr;
	static uint32_t cached_version = 0;
	static bool cached_value = false;

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return false;
	}
	MutexLock lock(cache_lock);
	const uint32_t version = settings->get_version();
	// The settings object is part of the key: a new one starts its count anew.
	if (cached_settings != settings || cached_version != version) {
		cached_settings = settings;
		cached_version = version;
		const StringName name = "rendering/lights_and_shadows/use_physical_light_units";
		cached_value = settings->has_setting(name) && bool(settings->get_setting_with_override(name));
	}
	return cached_value;
}
