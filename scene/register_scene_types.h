#pragma once

// Brings the scene layer up and takes it down.
//
// register_scene_classes runs once at start-up, after the core types, the
// project settings, the theme database and the navigation servers exist: it
// makes every scene class known to the class registry in the fixed order of
// scene/scene_class_list.inc, installs the scene's resource formats, defines
// the scene's project settings, records the old class names of
// scene/class_renames.inc and starts the scene debugger when one is attached.
// publish_scene_singletons follows it. shutdown_scene_types runs once at
// clean-up and takes back what registration made outside the class registry
// (class records, renames and resource extensions stay until the registry's
// own clean-up).

void register_scene_classes();
// Registers ThemeDB and publishes the theme database as the singleton "ThemeDB".
void publish_scene_singletons();
void shutdown_scene_types();
