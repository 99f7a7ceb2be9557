#pragma once

// Brings the core up and takes it down: the class registrations in their
// fixed order, the core singletons' objects, and the native structures.

void core_register_types();
void core_register_extensions();
void core_unregister_extensions();
void core_unregister_types();
