#pragma once

// The project settings that configure rendering.

// Registers the 103 rendering settings in their fixed order: a setting the
// project already sets keeps its value, a missing one gets its default. Each
// gets its default as initial value, the next built-in order number and its
// flags; none is read back.
void rendering_server_register_settings();

