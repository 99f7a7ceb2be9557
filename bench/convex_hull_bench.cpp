// Convex hulls of 1k to 100k points, ours (the polyhedron mesh entry that the
// engine calls) against Qhull's reentrant C API with its default merged
// facets. Two clouds: a solid ball (few points on the hull) and a sphere
// surface (every point on the hull).

#include "core/math/convex_hull.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// ratio: BM_ConvexHull BM_Qhull

enum CloudKind {
	CLOUD_BALL,
	CLOUD_SPHERE,
};

std::vector<Vector3> make_cloud(int p_count, int p_kind) {
	RandomPCG rng(1234);
	std::vector<Vector3> points;
	points.reserve(p_count);
	while ((int)points.size() < p_count) {
		const Vector3 d(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f));
		const float l = d.length();
		if (l < 0.05f || l > 1.0f) {
			continue;
		}
		points.push_back(p_kind == CLOUD_SPHERE ? d * (100.0f / l) : d * 100.0f);
	}
	return points;
}

void BM_ConvexHull(benchmark::State &state) {
	const std::vector<Vector3> cloud = make_cloud((int)state.range(0), (int)state.range(1));
	Vector<Vector3> points;
	points.resize((int64_t)cloud.size());
	for (size_t i = 0; i < cloud.size(); i++) {
		points.set((int64_t)i, cloud[i]);
	}
	size_t faces = 0;
	for (auto _ : state) {
		Geometry3D::PolyhedronMesh mesh;
		ConvexHullComputer::convex_hull(points, mesh);
		faces = mesh.faces.size();
		benchmark::DoNotOptimize(faces);
	}
	state.counters["faces"] = (double)faces;
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Qhull's headers define many macros; they come after our code.
#include <libqhull_r/qhull_ra.h>

namespace {

void BM_Qhull(benchmark::State &state) {
	const std::vector<Vector3> cloud = make_cloud((int)state.range(0), (int)state.range(1));
	std::vector<coordT> coords;
	for (const Vector3 &p : cloud) {
		coords.push_back(p.x);
		coords.push_back(p.y);
		coords.push_back(p.z);
	}
	char options[] = "qhull";
	int facets = 0;
	for (auto _ : state) {
		qhT qh_qh;
		qhT *qh = &qh_qh;
		qh_zero(qh, stderr);
		if (qh_new_qhull(qh, 3, (int)cloud.size(), coords.data(), False, options, nullptr, stderr) != 0) {
			state.SkipWithError("qhull failed");
		}
		facets = qh->num_facets;
		benchmark::DoNotOptimize(facets);
		qh_freeqhull(qh, !qh_ALL);
		int curlong = 0;
		int totlong = 0;
		qh_memfreeshort(qh, &curlong, &totlong);
	}
	state.counters["faces"] = (double)facets;
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void hull_args(benchmark::internal::Benchmark *b) {
	for (int kind : { CLOUD_BALL, CLOUD_SPHERE }) {
		for (int n : { 1000, 10000, 100000 }) {
			b->Args({ n, kind });
		}
	}
	b->ArgNames({ "points", "sphere" })->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ConvexHull)->Apply(hull_args);
BENCHMARK(BM_Qhull)->Apply(hull_args);

BENCHMARK_MAIN();
