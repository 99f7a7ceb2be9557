#pragma once

// A property that a fuzz target asserts: when it fails, the input is a
// finding, kept by libFuzzer like a crash.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(m_cond)                                                                \
	do {                                                                                  \
		if (!(m_cond)) {                                                                  \
			fprintf(stderr, "%s:%d: fuzz property failed: %s\n", __FILE__, __LINE__, #m_cond); \
			abort();                                                                      \
		}                                                                                 \
	} while (0)
