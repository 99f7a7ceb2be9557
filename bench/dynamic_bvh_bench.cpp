// 10k moving boxes in a dynamic bounding-volume tree, ours against Bullet's
// btDbvt on the same data. One frame moves every box (update), removes and
// re-inserts 1% of them and runs one incremental optimisation pass; the query
// benchmark runs 1000 box queries of about 5% of the world's width.

#include "core/math/dynamic_bvh.h"
#include "core/math/random_pcg.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int BOX_COUNT = 10000;
constexpr float WORLD_SIZE = 1000.0f;
constexpr int QUERY_COUNT = 1000;

struct World {
	std::vector<Vector3> positions;
	std::vector<Vector3> sizes;
	std::vector<Vector3> velocities;
	std::vector<AABB> queries;
	RandomPCG rng{ 42 };

	World() {
		for (int i = 0; i < BOX_COUNT; i++) {
			positions.push_back(Vector3(rng.random(0.0f, WORLD_SIZE), rng.random(0.0f, WORLD_SIZE), rng.random(0.0f, WORLD_SIZE)));
			sizes.push_back(Vector3(rng.random(1.0f, 5.0f), rng.random(1.0f, 5.0f), rng.random(1.0f, 5.0f)));
			velocities.push_back(Vector3(rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f), rng.random(-2.0f, 2.0f)));
		}
		for (int i = 0; i < QUERY_COUNT; i++) {
			queries.push_back(AABB(Vector3(rng.random(0.0f, WORLD_SIZE), rng.random(0.0f, WORLD_SIZE), rng.random(0.0f, WORLD_SIZE)), Vector3(50, 50, 50)));
		}
	}

	// Moves every box, bouncing off the world's walls.
	void step() {
		for (int i = 0; i < BOX_COUNT; i++) {
			Vector3 &p = positions[i];
			Vector3 &v = velocities[i];
			p += v;
			for (int a = 0; a < 3; a++) {
				if (p[a] < 0 || p[a] > WORLD_SIZE) {
					v[a] = -v[a];
				}
			}
		}
	}

	AABB box(int p_index) const { return AABB(positions[p_index], sizes[p_index]); }
};

btDbvtVolume bt_volume(const AABB &p_box) {
	const Vector3 end = p_box.position + p_box.size;
	return btDbvtVolume::FromMM(btVector3(p_box.position.x, p_box.position.y, p_box.position.z), btVector3(end.x, end.y, end.z));
}

struct CountHits {
	int64_t hits = 0;
	bool operator()(void *) {
		hits++;
		return false;
	}
};

struct BtCountHits : btDbvt::ICollide {
	int64_t hits = 0;
	void Process(const btDbvtNode *) override { hits++; }
};

void BM_DynamicBVH_Frame(benchmark::State &state) {
	World world;
	DynamicBVH tree;
	std::vector<DynamicBVH::ID> ids;
	for (int i = 0; i < BOX_COUNT; i++) {
		ids.push_back(tree.insert(world.box(i), (void *)(intptr_t)i));
	}
	int churn = 0;
	for (auto _ : state) {
		world.step();
		for (int i = 0; i < BOX_COUNT; i++) {
			tree.update(ids[i], world.box(i));
		}
		for (int k = 0; k < BOX_COUNT / 100; k++) {
			const int i = churn++ % BOX_COUNT;
			tree.remove(ids[i]);
			ids[i] = tree.insert(world.box(i), (void *)(intptr_t)i);
		}
		tree.optimize_incremental(1);
	}
	state.SetItemsProcessed(state.iterations() * BOX_COUNT);
}

void BM_btDbvt_Frame(benchmark::State &state) {
	World world;
	btDbvt tree;
	std::vector<btDbvtNode *> leaves;
	for (int i = 0; i < BOX_COUNT; i++) {
		leaves.push_back(tree.insert(bt_volume(world.box(i)), (void *)(intptr_t)i));
	}
	int churn = 0;
	for (auto _ : state) {
		world.step();
		for (int i = 0; i < BOX_COUNT; i++) {
			btDbvtVolume volume = bt_volume(world.box(i));
			tree.update(leaves[i], volume);
		}
		for (int k = 0; k < BOX_COUNT / 100; k++) {
			const int i = churn++ % BOX_COUNT;
			tree.remove(leaves[i]);
			leaves[i] = tree.insert(bt_volume(world.box(i)), (void *)(intptr_t)i);
		}
		tree.optimizeIncremental(1);
	}
	state.SetItemsProcessed(state.iterations() * BOX_COUNT);
}

void BM_DynamicBVH_AabbQuery(benchmark::State &state) {
	World world;
	DynamicBVH tree;
	for (int i = 0; i < BOX_COUNT; i++) {
		tree.insert(world.box(i), (void *)(intptr_t)i);
	}
	tree.optimize_incremental(BOX_COUNT);
	CountHits counter;
	for (auto _ : state) {
		for (const AABB &query : world.queries) {
			tree.aabb_query(query, counter);
		}
	}
	benchmark::DoNotOptimize(counter.hits);
	state.counters["hits/query"] = (double)counter.hits / ((double)state.iterations() * QUERY_COUNT);
	state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}

void BM_btDbvt_AabbQuery(benchmark::State &state) {
	World world;
	btDbvt tree;
	for (int i = 0; i < BOX_COUNT; i++) {
		tree.insert(bt_volume(world.box(i)), (void *)(intptr_t)i);
	}
	tree.optimizeIncremental(BOX_COUNT);
	BtCountHits counter;
	for (auto _ : state) {
		for (const AABB &query : world.queries) {
			tree.collideTV(tree.m_root, bt_volume(query), counter);
		}
	}
	benchmark::DoNotOptimize(counter.hits);
	state.counters["hits/query"] = (double)counter.hits / ((double)state.iterations() * QUERY_COUNT);
	state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}

} // namespace

BENCHMARK(BM_DynamicBVH_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_btDbvt_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicBVH_AabbQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_btDbvt_AabbQuery)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
