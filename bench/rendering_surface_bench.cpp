// Packing and unpacking a mesh surface of 1M vertices (positions, normals,
// tangents, UVs and indices): compressed (16-bit positions and UVs, one
// rotation per vertex for the normal and tangent) and plain. There is no
// peer library for this format; the figures stand alone.

#include "bench/bench_main.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/rendering/rendering_server.h"
#include "tests/support/recording_rendering_server.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

constexpr int SURFACE_VERTICES = 1 << 20;

RenderingServer *bench_server = nullptr;

// A wavy grid: varied positions, unit normals, tangents of both signs.
Array make_surface_arrays() {
	PackedVector3Array positions;
	PackedVector3Array normals;
	PackedFloat32Array tangents;
	PackedVector2Array uvs;
	PackedInt32Array indices;
	positions.resize(SURFACE_VERTICES);
	normals.resize(SURFACE_VERTICES);
	tangents.resize(SURFACE_VERTICES * 4);
	uvs.resize(SURFACE_VERTICES);
	const int side = 1024;
	for (int i = 0; i < SURFACE_VERTICES; i++) {
		const float x = float(i % side) / side;
		const float z = float(i / side) / side;
		const float h = 0.1f * std::sin(x * 20.0f) * std::cos(z * 15.0f);
		positions.write[i] = Vector3(x * 100.0f, h * 100.0f, z * 100.0f);
		const Vector3 n = Vector3(-2.0f * std::cos(x * 20.0f) * std::cos(z * 15.0f), 1.0f, 1.5f * std::sin(x * 20.0f) * std::sin(z * 15.0f)).normalized();
		normals.write[i] = n;
		const Vector3 t = Vector3(1, 0, 0).cross(n).cross(n).normalized();
		tangents.write[i * 4 + 0] = t.x;
		tangents.write[i * 4 + 1] = t.y;
		tangents.write[i * 4 + 2] = t.z;
		tangents.write[i * 4 + 3] = (i & 1) ? 1.0f : -1.0f;
		uvs.write[i] = Vector2(x, z);
	}
	for (int row = 0; row + 1 < side; row++) {
		for (int col = 0; col + 1 < side; col++) {
			const int a = row * side + col;
			indices.append_array({ a, a + 1, a + side, a + 1, a + side + 1, a + side });
		}
	}
	Array arrays;
	arrays.resize(RenderingServer::ARRAY_MAX);
	arrays[RenderingServer::ARRAY_VERTEX] = positions;
	arrays[RenderingServer::ARRAY_NORMAL] = normals;
	arrays[RenderingServer::ARRAY_TANGENT] = tangents;
	arrays[RenderingServer::ARRAY_TEX_UV] = uvs;
	arrays[RenderingServer::ARRAY_INDEX] = indices;
	return arrays;
}

void BM_SurfaceBuild(benchmark::State &state) {
	const Array arrays = make_surface_arrays();
	const uint64_t flags = state.range(0) ? RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES : 0;
	for (auto _ : state) {
		RenderingServer::SurfaceData sd;
		const Error err = bench_server->mesh_create_surface_data_from_arrays(&sd, RenderingServer::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), flags);
		benchmark::DoNotOptimize(err);
		benchmark::DoNotOptimize(sd.vertex_data.ptr());
	}
	state.SetItemsProcessed(state.iterations() * SURFACE_VERTICES);
}
BENCHMARK(BM_SurfaceBuild)->ArgName("compressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurfaceDecode(benchmark::State &state) {
	const Array arrays = make_surface_arrays();
	const uint64_t flags = state.range(0) ? RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES : 0;
	RenderingServer::SurfaceData sd;
	if (bench_server->mesh_create_surface_data_from_arrays(&sd, RenderingServer::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), flags) != OK) {
		state.SkipWithError("the surface did not build");
		return;
	}
	for (auto _ : state) {
		const Array back = bench_server->mesh_create_arrays_from_surface_data(sd);
		benchmark::DoNotOptimize(back.size());
	}
	state.SetItemsProcessed(state.iterations() * SURFACE_VERTICES);
}
BENCHMARK(BM_SurfaceDecode)->ArgName("compressed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core(bench_main::CoreClasses::OBJECT);
	int result = 0;
	{
		OS *os = memnew(OS);
		ClassDB::register_abstract_class<RenderingServer>();
		bench_server = memnew(RecordingRenderingServer);

		result = bench_main::run_benchmarks(argc, argv);

		memdelete(bench_server);
		memdelete(os);
	}
	return result;
}
