#pragma once

// The types that the drivers register before any module: the PNG image
// loader and the PNG resource saver.

void register_core_driver_types();
void unregister_core_driver_types();

void register_driver_types();
void unregister_driver_types();
