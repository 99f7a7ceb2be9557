#pragma once

// Brings the server layer's classes and singletons up and takes them down.
//
// register_server_classes runs in the second start-up stage once the text
// server manager and the physics server managers exist: it defines the two
// physics engine settings, registers the do-nothing physics servers with
// their managers under "Dummy", defines the two navigation engine settings
// and makes TextServerDummy creatable.
// register_server_singletons publishes the servers the stage created as
// engine singletons. unregister_server_classes runs at clean-up.

void register_server_classes();
void unregister_server_classes();
void register_server_singletons();
