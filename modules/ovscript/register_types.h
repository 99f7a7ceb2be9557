#pragma once

// The OVScript module's entry points: at the servers level they register the
// script class, the language, its resource loader and saver, the script cache
// and the language's utility functions, and remove them again; the other
// levels do nothing.

#include "modules/register_module_types.h"

void initialize_ovscript_module(ModuleInitializationLevel p_level);
void uninitialize_ovscript_module(ModuleInitializationLevel p_level);
