#include "scene/register_scene_types.h"

void register_scene_classes() {
}

void publish_scene_singletons() {
}

void shutdown_scene_types() {
}
