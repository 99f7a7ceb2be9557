// A* path queries. AStar3D on a grid-like graph of about 100k points (eight
// neighbours, some links dropped, random weight scales) against Boost Graph's
// astar_search on the same vertices, edge costs and distance heuristic; and
// AStarGrid2D on a 1024x1024 grid with random walls, with and without
// jump-point search.
//
// Differences to keep in mind: Boost precomputes every edge cost and resets
// its per-vertex maps for each search (O(V)); AStar3D computes each step cost
// through its overridable cost method and reuses its per-point state through
// pass stamps. Both stop when the target leaves the open list and return the
// path as a vertex list; one iteration runs the same eight queries on each.

#include "bench/bench_main.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace {

/* The shared graph */

constexpr int SIDE = 316; // 99,856 points.

struct GraphData {
	std::vector<Vector3> positions;
	std::vector<float> weights;
	// Two-way links.
	std::vector<std::pair<int, int>> links;
	// Start and target of the queries.
	std::vector<std::pair<int, int>> queries;
};

const GraphData &graph_data() {
	static const GraphData data = [] {
		GraphData d;
		std::mt19937 rng(7);
		std::uniform_real_distribution<float> weight(1.0f, 3.0f);
		for (int y = 0; y < SIDE; y++) {
			for (int x = 0; x < SIDE; x++) {
				d.positions.push_back(Vector3((real_t)x, (real_t)y, 0));
				d.weights.push_back(weight(rng));
			}
		}
		const int offsets[4][2] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 1 } };
		for (int y = 0; y < SIDE; y++) {
			for (int x = 0; x < SIDE; x++) {
				for (const auto &o : offsets) {
					const int nx = x + o[0];
					const int ny = y + o[1];
					if (nx < 0 || nx >= SIDE || ny >= SIDE || rng() % 10 == 0) {
						continue;
					}
					d.links.push_back({ y * SIDE + x, ny * SIDE + nx });
				}
			}
		}
		const int n = SIDE * SIDE;
		d.queries.push_back({ 0, n - 1 });
		for (int i = 0; i < 7; i++) {
			d.queries.push_back({ (int)(rng() % n), (int)(rng() % n) });
		}
		return d;
	}();
	return data;
}

/* AStar3D */

AStar3D *astar3d = nullptr;

void build_astar3d() {
	const GraphData &d = graph_data();
	astar3d = memnew(AStar3D);
	astar3d->reserve_space((int)d.positions.size());
	for (size_t i = 0; i < d.positions.size(); i++) {
		astar3d->add_point((int64_t)i, d.positions[i], d.weights[i]);
	}
	for (const auto &l : d.links) {
		astar3d->connect_points(l.first, l.second);
	}
}

void BM_AStar3D_IdPath(benchmark::State &state) {
	const GraphData &d = graph_data();
	int64_t points = 0;
	for (auto _ : state) {
		for (const auto &query : d.queries) {
			const Vector<int64_t> path = astar3d->get_id_path(query.first, query.second);
			points += path.size();
			benchmark::DoNotOptimize(path.ptr());
		}
	}
	state.counters["path_points"] = benchmark::Counter((double)points, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AStar3D_IdPath)->Unit(benchmark::kMillisecond);

void BM_AStar3D_Build(benchmark::State &state) {
	for (auto _ : state) {
		AStar3D *saved = astar3d;
		build_astar3d();
		benchmark::DoNotOptimize(astar3d->get_point_count());
		memdelete(astar3d);
		astar3d = saved;
	}
}
BENCHMARK(BM_AStar3D_Build)->Unit(benchmark::kMillisecond);

/* Boost Graph on the same graph */

typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property, boost::property<boost::edge_weight_t, float>> BoostGraph;
typedef boost::graph_traits<BoostGraph>::vertex_descriptor BoostVertex;

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
	BoostVertex goal;
	explicit GoalVisitor(BoostVertex p_goal) :
			goal(p_goal) {}
	template <typename G>
	void examine_vertex(BoostVertex p_u, const G &) {
		if (p_u == goal) {
			throw FoundGoal();
		}
	}
};

struct DistanceHeuristic : boost::astar_heuristic<BoostGraph, float> {
	const std::vector<Vector3> *positions;
	BoostVertex goal;
	DistanceHeuristic(const std::vector<Vector3> *p_positions, BoostVertex p_goal) :
			positions(p_positions), goal(p_goal) {}
	float operator()(BoostVertex p_u) const { return (*positions)[p_u].distance_to((*positions)[goal]); }
};

void BM_Boost_AStarSearch(benchmark::State &state) {
	const GraphData &d = graph_data();
	BoostGraph g(d.positions.size());
	for (const auto &l : d.links) {
		const float length = d.positions[l.first].distance_to(d.positions[l.second]);
		boost::add_edge(l.first, l.second, length * d.weights[l.second], g);
		boost::add_edge(l.second, l.first, length * d.weights[l.first], g);
	}
	std::vector<BoostVertex> predecessors(d.positions.size());
	std::vector<float> distances(d.positions.size());

	int64_t points = 0;
	for (auto _ : state) {
		for (const auto &query : d.queries) {
			const BoostVertex start = query.first;
			const BoostVertex goal = query.second;
			std::vector<BoostVertex> path;
			try {
				boost::astar_search(g, start, DistanceHeuristic(&d.positions, goal),
						boost::predecessor_map(&predecessors[0]).distance_map(&distances[0]).visitor(GoalVisitor(goal)));
			} catch (const FoundGoal &) {
				for (BoostVertex v = goal; v != start; v = predecessors[v]) {
					path.push_back(v);
				}
				path.push_back(start);
			}
			points += (int64_t)path.size();
			benchmark::DoNotOptimize(path.data());
		}
	}
	state.counters["path_points"] = benchmark::Counter((double)points, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Boost_AStarSearch)->Unit(benchmark::kMillisecond);

// The cost of a path of point ids under the shared step costs.
double path_cost(const std::vector<int64_t> &p_path) {
	const GraphData &d = graph_data();
	double cost = 0;
	for (size_t i = 1; i < p_path.size(); i++) {
		cost += (double)(d.positions[p_path[i - 1]].distance_to(d.positions[p_path[i]]) * d.weights[p_path[i]]);
	}
	return cost;
}

// Both finders must find routes of the same cost before they are timed.
bool check_same_costs() {
	const GraphData &d = graph_data();
	BoostGraph g(d.positions.size());
	for (const auto &l : d.links) {
		const float length = d.positions[l.first].distance_to(d.positions[l.second]);
		boost::add_edge(l.first, l.second, length * d.weights[l.second], g);
		boost::add_edge(l.second, l.first, length * d.weights[l.first], g);
	}
	std::vector<BoostVertex> predecessors(d.positions.size());
	std::vector<float> distances(d.positions.size());
	bool same = true;
	for (const auto &query : d.queries) {
		const Vector<int64_t> ours = astar3d->get_id_path(query.first, query.second);
		std::vector<int64_t> theirs;
		try {
			boost::astar_search(g, (BoostVertex)query.first, DistanceHeuristic(&d.positions, query.second),
					boost::predecessor_map(&predecessors[0]).distance_map(&distances[0]).visitor(GoalVisitor(query.second)));
		} catch (const FoundGoal &) {
			for (BoostVertex v = query.second; v != (BoostVertex)query.first; v = predecessors[v]) {
				theirs.insert(theirs.begin(), (int64_t)v);
			}
			theirs.insert(theirs.begin(), query.first);
		}
		const double a = path_cost(std::vector<int64_t>(ours.ptr(), ours.ptr() + ours.size()));
		const double b = path_cost(theirs);
		if (ours.is_empty() != theirs.empty() || std::abs(a - b) > 1e-3 * (1 + b)) {
			fprintf(stderr, "Path costs differ for %d -> %d: %f against %f\n", query.first, query.second, a, b);
			same = false;
		}
	}
	return same;
}

/* AStarGrid2D */

constexpr int GRID = 1024;
AStarGrid2D *grid = nullptr;

void build_grid() {
	grid = memnew(AStarGrid2D);
	grid->set_region(Rect2i(0, 0, GRID, GRID));
	grid->update();
	// Random walls of 5 to 40 cells, across or along, with gaps between them.
	std::mt19937 rng(12);
	for (int i = 0; i < 2000; i++) {
		const int x = rng() % GRID;
		const int y = rng() % GRID;
		const int length = 5 + rng() % 36;
		if (rng() % 2) {
			grid->fill_solid_region(Rect2i(x, y, length, 1));
		} else {
			grid->fill_solid_region(Rect2i(x, y, 1, length));
		}
	}
	grid->fill_solid_region(Rect2i(0, 0, 4, 4), false);
	grid->fill_solid_region(Rect2i(GRID - 4, GRID - 4, 4, 4), false);
}

void grid_query(benchmark::State &state, bool p_jumping) {
	grid->set_jumping_enabled(p_jumping);
	int64_t points = 0;
	for (auto _ : state) {
		const TypedArray<Vector2i> path = grid->get_id_path(Vector2i(0, 0), Vector2i(GRID - 1, GRID - 1));
		points += path.size();
		benchmark::DoNotOptimize(path.size());
	}
	state.counters["path_points"] = benchmark::Counter((double)points, benchmark::Counter::kAvgIterations);
}

void BM_AStarGrid2D_IdPath(benchmark::State &state) {
	grid_query(state, false);
}
BENCHMARK(BM_AStarGrid2D_IdPath)->Unit(benchmark::kMillisecond);

void BM_AStarGrid2D_IdPathJumping(benchmark::State &state) {
	grid_query(state, true);
}
BENCHMARK(BM_AStarGrid2D_IdPathJumping)->Unit(benchmark::kMillisecond);

void BM_AStarGrid2D_Update(benchmark::State &state) {
	AStarGrid2D *g = memnew(AStarGrid2D);
	int flip = 0;
	for (auto _ : state) {
		// Alternating offsets mark the grid dirty every time.
		g->set_region(Rect2i(flip++ & 1, 0, GRID, GRID));
		g->update();
	}
	memdelete(g);
}
BENCHMARK(BM_AStarGrid2D_Update)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	StringName::setup();
	Variant::register_types();
	ObjectDB::setup();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStarGrid2D>();
	build_astar3d();
	build_grid();
	if (!check_same_costs()) {
		return 1;
	}
	if (grid->get_id_path(Vector2i(0, 0), Vector2i(GRID - 1, GRID - 1)).is_empty()) {
		fprintf(stderr, "The grid has no route between its corners.\n");
		return 1;
	}

	const int result = bench_main::run_benchmarks(argc, argv);

	memdelete(astar3d);
	memdelete(grid);
	ObjectDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
	return result;
}
