// 2D polygon work on random data: ear-clipping triangulation of simple
// polygons of 10 to 10,000 points (the canvas path; the partitioner's ear
// clipper, quadratic per ear, to 1,000), and the union of about 1,000 overlapping polygons through the
// Clipper adaptor against raw Clipper 1 on the same integer paths, so that the
// adaptor's conversions show.

#include "core/math/clipper_adaptor.h"
#include "core/math/geometry_2d.h"
#include "core/math/polygon_partitioner.h"
#include "core/math/triangulate.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>

namespace {

// A simple polygon: star-shaped around the origin, counter-clockwise.
Vector<Vector2> star_polygon(int p_count) {
	std::mt19937 rng(1234);
	std::uniform_real_distribution<float> radius(50.0f, 100.0f);
	Vector<Vector2> poly;
	for (int i = 0; i < p_count; i++) {
		const double angle = 2.0 * M_PI * i / p_count;
		const float r = radius(rng);
		poly.push_back(Vector2((float)(r * std::cos(angle)), (float)(r * std::sin(angle))));
	}
	return poly;
}

void BM_Triangulate(benchmark::State &state) {
	const Vector<Vector2> poly = star_polygon((int)state.range(0));
	for (auto _ : state) {
		Vector<int> indices;
		Triangulate::triangulate(poly, indices);
		benchmark::DoNotOptimize(indices.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PartitionerEarClipping(benchmark::State &state) {
	const Vector<Vector2> points = star_polygon((int)state.range(0));
	PartitionPolygon poly;
	poly.init(points.size());
	for (int i = 0; i < points.size(); i++) {
		poly[i] = points[i];
	}
	for (auto _ : state) {
		PartitionPolygonList triangles;
		PolygonPartitioner::triangulate_by_ear_clipping(&poly, &triangles);
		benchmark::DoNotOptimize(triangles.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// About 1,000 random hexagons scattered so that many overlap.
const ClipperAdaptor::PathsD &union_input() {
	static ClipperAdaptor::PathsD paths;
	if (paths.is_empty()) {
		std::mt19937 rng(99);
		std::uniform_real_distribution<double> pos(0.0, 1000.0);
		std::uniform_real_distribution<double> size(5.0, 30.0);
		for (int i = 0; i < 1000; i++) {
			const double cx = pos(rng), cy = pos(rng), r = size(rng);
			ClipperAdaptor::PathD path;
			for (int k = 0; k < 6; k++) {
				const double a = M_PI / 3.0 * k;
				path.push_back(ClipperAdaptor::PointD(cx + r * std::cos(a), cy + r * std::sin(a)));
			}
			paths.push_back(path);
		}
	}
	return paths;
}

// The union of the adaptor at precision 2 (the navigation and tile-map setting).
void BM_UnionAdaptor(benchmark::State &state) {
	const ClipperAdaptor::PathsD &paths = union_input();
	for (auto _ : state) {
		const ClipperAdaptor::PathsD result = ClipperAdaptor::union_paths(paths, ClipperAdaptor::FillRule::NON_ZERO, 2);
		benchmark::DoNotOptimize(result.size());
	}
	state.SetItemsProcessed(state.iterations() * paths.size());
}

// Peer: Clipper 1 directly on the same paths already scaled to integers.
void BM_UnionClipper1(benchmark::State &state) {
	const ClipperAdaptor::PathsD &paths = union_input();
	ClipperLib::Paths int_paths;
	for (const ClipperAdaptor::PathD &path : paths) {
		ClipperLib::Path p;
		for (const ClipperAdaptor::PointD &pt : path) {
			p.emplace_back((ClipperLib::cInt)std::round(pt.x * 100.0), (ClipperLib::cInt)std::round(pt.y * 100.0));
		}
		int_paths.push_back(p);
	}
	for (auto _ : state) {
		ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
		clipper.AddPaths(int_paths, ClipperLib::ptSubject, true);
		ClipperLib::Paths result;
		clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
		benchmark::DoNotOptimize(result.size());
	}
	state.SetItemsProcessed(state.iterations() * int_paths.size());
}

// The engine entry point: float polygons in, union, simplification, outlines and holes out.
void BM_MergeManyPolygons(benchmark::State &state) {
	const ClipperAdaptor::PathsD &paths = union_input();
	Vector<Vector<Vector2>> polygons;
	for (const ClipperAdaptor::PathD &path : paths) {
		Vector<Vector2> poly;
		for (const ClipperAdaptor::PointD &pt : path) {
			poly.push_back(Vector2((float)pt.x, (float)pt.y));
		}
		polygons.push_back(poly);
	}
	for (auto _ : state) {
		Vector<Vector<Vector2>> outlines, holes;
		Geometry2D::merge_many_polygons(polygons, outlines, holes);
		benchmark::DoNotOptimize(outlines.size());
	}
	state.SetItemsProcessed(state.iterations() * polygons.size());
}

} // namespace

BENCHMARK(BM_Triangulate)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartitionerEarClipping)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnionAdaptor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionClipper1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeManyPolygons)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
