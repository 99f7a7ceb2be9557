#pragma once

// The resource benchmarks share one executable whose main() is Google
// Benchmark's, so nothing brings the core up before they run. Each benchmark
// (or its fixture) calls this first; only the first call in the process does
// the work: the StringName table, the Variant tables and the object database.
// They stay up until the process exits.
void resource_bench_core_setup();
