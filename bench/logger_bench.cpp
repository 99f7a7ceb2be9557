// Lines per second written to a log file through the file logger (format,
// UTF-8 decode, colour-code removal, locked write, flush when asked), with
// and without the flush of every plain line, beside fprintf to a stdio file.

#include "bench/bench_main.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/rotated_file_logger.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;
RotatedFileLogger *file_logger = nullptr;

const char *const PLAIN_FORMAT = "frame %d: node '%s' moved to (%.3f, %.3f)\n";
const char *const COLOURED_FORMAT = "\x1b[1;32mframe %d:\x1b[0m node '\x1b[4m%s\x1b[0m' moved to (%.3f, %.3f)\n";

const char *line_format(int64_t p_coloured) {
	return p_coloured ? COLOURED_FORMAT : PLAIN_FORMAT;
}

// Runs before the benchmark's threads start.
void set_flush(const benchmark::State &state) {
	Logger::set_flush_on_print(state.range(0) != 0);
}

// Args: flush every plain line (0/1), colour codes in the line (0/1).
void BM_RotatedFileLogger(benchmark::State &state) {
	const char *format = line_format(state.range(1));
	int frame = 0;
	for (auto _ : state) {
		file_logger->logf(format, frame++, "Player/Body", 12.5, -3.25);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotatedFileLogger)->Setup(set_flush)->ArgsProduct({ { 0, 1 }, { 0, 1 } });
BENCHMARK(BM_RotatedFileLogger)->Setup(set_flush)->Args({ 0, 0 })->Threads(4)->UseRealTime();

void BM_StdioFprintf(benchmark::State &state) {
	const std::string path = folder + "/stdio.log";
	FILE *f = fopen(path.c_str(), "w");
	if (!f) {
		state.SkipWithError("Cannot open the stdio log.");
		return;
	}
	const bool flush = state.range(0) != 0;
	int frame = 0;
	for (auto _ : state) {
		fprintf(f, PLAIN_FORMAT, frame++, "Player/Body", 12.5, -3.25);
		if (flush) {
			fflush(f);
		}
	}
	fclose(f);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdioFprintf)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
		FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
	}
	for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
		DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
	}

	char tmpl[] = "/tmp/orvex-logger-bench-XXXXXX";
	if (!mkdtemp(tmpl)) {
		fprintf(stderr, "Cannot make a temporary folder.\n");
		return 1;
	}
	folder = tmpl;
	file_logger = memnew(RotatedFileLogger(String::utf8((folder + "/logs/bench.log").c_str()), 1));

	const int result = bench_main::run_benchmarks(argc, argv);

	memdelete(file_logger);
	std::system(("rm -rf '" + folder + "'").c_str());
	return result;
}
