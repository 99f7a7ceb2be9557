#pragma once

// Whether "rendering/lights_and_shadows/use_physical_light_units" is on, read
// again only when the project settings changed since the last read. One cache
// serves every environment and camera attributes resource; its lock is never
// held across a server call. Before the rendering server defines the setting
// (off by default), or without settings, the units are off.
bool use_physical_light_units();
