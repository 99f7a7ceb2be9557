// Reading a whole file through the pack layer (open of a "res://" path that a
// mounted pack serves, then one read of the whole file) beside plain POSIX
// open and read of the same bytes from a loose file.

#include "bench/bench_main.h"
#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t SMALL = 4 * 1024;
constexpr int64_t LARGE = 4 * 1024 * 1024;

std::string folder;

std::string loose_path(int64_t p_size) {
	return folder + "/loose_" + std::to_string(p_size) + ".bin";
}

String packed_path(int64_t p_size) {
	return String::utf8(("res://data/file_" + std::to_string(p_size) + ".bin").c_str());
}

bool write_loose(int64_t p_size) {
	std::mt19937 rng{ unsigned(p_size) };
	std::vector<uint8_t> data(p_size);
	for (uint8_t &b : data) {
		b = uint8_t(rng());
	}
	FILE *f = fopen(loose_path(p_size).c_str(), "wb");
	if (!f) {
		return false;
	}
	const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
	return fclose(f) == 0 && ok;
}

// ratio: BM_PackRead BM_PosixRead
void BM_PackRead(benchmark::State &state) {
	const int64_t size = state.range(0);
	const String path = packed_path(size);
	std::vector<uint8_t> buf(size);
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		if (f.is_null() || f->get_buffer(buf.data(), size) != size) {
			state.SkipWithError("The packed file did not read whole.");
			break;
		}
		benchmark::DoNotOptimize(buf.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_PackRead)->Arg(SMALL)->Arg(LARGE);

void BM_PosixRead(benchmark::State &state) {
	const int64_t size = state.range(0);
	const std::string path = loose_path(size);
	std::vector<uint8_t> buf(size);
	for (auto _ : state) {
		const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
		int64_t got = 0;
		while (fd >= 0 && got < size) {
			const ssize_t n = ::read(fd, buf.data() + got, size_t(size - got));
			if (n <= 0) {
				break;
			}
			got += n;
		}
		if (fd >= 0) {
			::close(fd);
		}
		if (got != size) {
			state.SkipWithError("The loose file did not read whole.");
			break;
		}
		benchmark::DoNotOptimize(buf.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_PosixRead)->Arg(SMALL)->Arg(LARGE);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
		FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
	}

	char tmpl[] = "/tmp/orvex-pack-bench-XXXXXX";
	if (!mkdtemp(tmpl)) {
		fprintf(stderr, "Cannot make a temporary folder.\n");
		return 1;
	}
	folder = tmpl;
	int result = 0;
	{
		ProjectSettings *settings = memnew(ProjectSettings);
		PackedData *packs = memnew(PackedData);
		Ref<PCKPacker> packer;
		packer.instantiate();
		const String pack = String::utf8((folder + "/bench.pck").c_str());
		bool ok = packer->pck_start(pack) == OK;
		for (int64_t size : { SMALL, LARGE }) {
			ok = ok && write_loose(size) && packer->add_file(packed_path(size), String::utf8(loose_path(size).c_str())) == OK;
		}
		ok = ok && packer->flush() == OK && packs->add_pack(pack, false, 0) == OK;
		packer.unref();
		if (!ok) {
			fprintf(stderr, "Cannot write and mount the benchmark pack.\n");
			result = 1;
		} else {
			result = bench_main::run_benchmarks(argc, argv);
		}
		memdelete(packs);
		memdelete(settings);
	}
	std::system(("rm -rf '" + folder + "'").c_str());
	return result;
}
