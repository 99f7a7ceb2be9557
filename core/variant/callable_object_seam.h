#pragma once

// Which neighbouring services the callable code builds against. Each switch
// turns on the calls into one service once that service exists; while a
// switch is 0 the callable code takes the documented fallback instead.

// Object::callp, Object::has_method and Object::get_method_argument_count.
// Off: a standard callable whose object is alive is called as if the object
// had no such method (CALL_ERROR_INVALID_METHOD), is never valid, and has no
// argument count.
#ifndef ORVEX_CALLABLE_OBJECT_CALLS
#define ORVEX_CALLABLE_OBJECT_CALLS 0
#endif

// The signal side of Object: emit_signalp, connect, disconnect, is_connected,
// has_connections, get_signal_connection_list and Object::Connection.
// Off: a Signal whose object is alive emits nothing (ERR_INVALID_DATA),
// refuses to connect (ERR_UNCONFIGURED) and has no connections.
#ifndef ORVEX_CALLABLE_OBJECT_SIGNALS
#define ORVEX_CALLABLE_OBJECT_SIGNALS 0
#endif

// Scripts: Object::get_script, Script::get_global_name, Resource::get_path.
// Off: text forms and call error texts carry no script part.
#ifndef ORVEX_CALLABLE_OBJECT_SCRIPTS
#define ORVEX_CALLABLE_OBJECT_SCRIPTS 0
#endif

// Deferred calls: MessageQueue::get_singleton and CallQueue::push_callablep.
// Off: Callable::call_deferredp reports that deferred calls are unavailable.
#ifndef ORVEX_CALLABLE_MESSAGE_QUEUE
#define ORVEX_CALLABLE_MESSAGE_QUEUE 0
#endif

// Built-in method tables of values: Variant::callp,
// Variant::get_builtin_method_argument_count, Variant::get_builtin_method_hash.
// Off: built-in method calls fail with CALL_ERROR_INVALID_METHOD, and a
// method's argument count and hash are 0.
#ifndef ORVEX_CALLABLE_BUILTIN_METHODS
#define ORVEX_CALLABLE_BUILTIN_METHODS 0
#endif
