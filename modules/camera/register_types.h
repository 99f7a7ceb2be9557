#pragma once

// The camera module's entry points: at the scene level the macOS camera
// server becomes the one the engine creates; the other levels and the
// clean-up do nothing.

#include "modules/register_module_types.h"

void initialize_camera_module(ModuleInitializationLevel p_level);
void uninitialize_camera_module(ModuleInitializationLevel p_level);
