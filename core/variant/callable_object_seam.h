#pragma once

// Which neighbouring services the callable code builds against. Each switch
// turns on the calls into one service once that service exists; while a
// switch is 0 the callable code takes the documented fallback instead.

// Built-in method tables of values: Variant::callp,
// Variant::get_builtin_method_argument_count, Variant::get_builtin_method_hash
// (on: the tables exist). Off: built-in method calls fail with
// CALL_ERROR_INVALID_METHOD, and a method's argument count and hash are 0.
#ifndef ORVEX_CALLABLE_BUILTIN_METHODS
#define ORVEX_CALLABLE_BUILTIN_METHODS 1
#endif
