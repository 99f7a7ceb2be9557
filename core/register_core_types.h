#pragma once

// Brings the core up and takes it down: the class registrations in their
// fixed order, the core singletons' objects, and the native structures.

void core_register_types();
// The core's project settings; run once the settings store exists.
void core_register_settings();
// "Engine", "ProjectSettings", "OS" and "Time", by name.
void core_register_early_singletons();
// The other core singletons, by name.
void core_register_singletons();
void core_register_extensions();
void core_unregister_extensions();
void core_unregister_types();
