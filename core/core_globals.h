#pragma once

// Process-wide print switches, plain bytes read without locking.
class CoreGlobals {
public:
	static inline bool leak_reporting_enabled = true;
	static inline bool print_line_enabled = true;
	static inline bool print_error_enabled = true;
	// The OS singleton exists and can print.
	static inline bool print_ready = false;
};
