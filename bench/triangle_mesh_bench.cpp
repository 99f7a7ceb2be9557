// TriangleMesh against Bullet's btBvhTriangleMeshShape on the same 100k
// triangle terrain: the time to build the structure from a flat triangle list
// (ours welds the corners too; Bullet is given the list unwelded, since its own
// welding search is quadratic), and the rate of nearest-hit segment queries
// over one set of 10k slanted segments. The "hits" counter shows that both
// find the same number of hits.

#include "core/math/random_pcg.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int GRID_X = 250;
constexpr int GRID_Z = 200; // 250 x 200 cells, two triangles each: 100k.
constexpr int SEGMENT_COUNT = 10000;

struct Scene {
	Vector<Vector3> corners;
	std::vector<Vector3> from;
	std::vector<Vector3> to;

	static real_t height(int p_x, int p_z) {
		return Math::sin(p_x * 0.13f) * 4.0f + Math::cos(p_z * 0.07f) * 6.0f + (real_t)((p_x * 31 + p_z * 17) % 7) * 0.2f;
	}

	Scene() {
		corners.resize(GRID_X * GRID_Z * 6);
		Vector3 *w = corners.ptrw();
		int k = 0;
		for (int x = 0; x < GRID_X; x++) {
			for (int z = 0; z < GRID_Z; z++) {
				const Vector3 p00(x, height(x, z), z), p10(x + 1, height(x + 1, z), z);
				const Vector3 p01(x, height(x, z + 1), z + 1), p11(x + 1, height(x + 1, z + 1), z + 1);
				w[k++] = p00;
				w[k++] = p10;
				w[k++] = p11;
				w[k++] = p00;
				w[k++] = p11;
				w[k++] = p01;
			}
		}
		RandomPCG rng(7);
		for (int i = 0; i < SEGMENT_COUNT; i++) {
			const Vector3 a(rng.random(0.0f, (float)GRID_X), 30.0f, rng.random(0.0f, (float)GRID_Z));
			from.push_back(a);
			to.push_back(a + Vector3(rng.random(-60.0f, 60.0f), -45.0f, rng.random(-60.0f, 60.0f)));
		}
	}
};

const Scene &scene() {
	static const Scene s;
	return s;
}

/* Bullet */

struct BulletMesh {
	std::unique_ptr<btTriangleMesh> triangles;
	std::unique_ptr<btBvhTriangleMeshShape> shape;

	explicit BulletMesh(const Vector<Vector3> &p_corners) {
		triangles = std::make_unique<btTriangleMesh>(true, false);
		triangles->preallocateVertices((int)p_corners.size());
		triangles->preallocateIndices((int)p_corners.size());
		const Vector3 *r = p_corners.ptr();
		for (int64_t i = 0; i < p_corners.size(); i += 3) {
			triangles->addTriangle(btVector3(r[i].x, r[i].y, r[i].z), btVector3(r[i + 1].x, r[i + 1].y, r[i + 1].z), btVector3(r[i + 2].x, r[i + 2].y, r[i + 2].z), false);
		}
		shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true, true);
	}
};

// Keeps the nearest hit: returning the fraction clips the rest of the walk.
struct NearestHit : public btTriangleRaycastCallback {
	bool hit = false;
	btVector3 normal;
	int triangle = -1;

	NearestHit(const btVector3 &p_from, const btVector3 &p_to) :
			btTriangleRaycastCallback(p_from, p_to) {}

	btScalar reportHit(const btVector3 &p_normal, btScalar p_fraction, int p_part, int p_triangle) override {
		(void)p_part;
		hit = true;
		normal = p_normal;
		triangle = p_triangle;
		return p_fraction;
	}
};

void BM_BulletBuild(benchmark::State &p_state) {
	const Scene &s = scene();
	for (auto _ : p_state) {
		BulletMesh mesh(s.corners);
		benchmark::DoNotOptimize(mesh.shape.get());
	}
	p_state.SetItemsProcessed(p_state.iterations() * (s.corners.size() / 3));
}
BENCHMARK(BM_BulletBuild)->Unit(benchmark::kMillisecond);

void BM_BulletSegments(benchmark::State &p_state) {
	const Scene &s = scene();
	const BulletMesh mesh(s.corners);
	int hits = 0;
	for (auto _ : p_state) {
		hits = 0;
		for (int i = 0; i < SEGMENT_COUNT; i++) {
			const btVector3 from(s.from[i].x, s.from[i].y, s.from[i].z);
			const btVector3 to(s.to[i].x, s.to[i].y, s.to[i].z);
			NearestHit cb(from, to);
			mesh.shape->performRaycast(&cb, from, to);
			hits += cb.hit ? 1 : 0;
		}
		benchmark::DoNotOptimize(hits);
	}
	p_state.counters["hits"] = hits;
	p_state.SetItemsProcessed(p_state.iterations() * SEGMENT_COUNT);
}
BENCHMARK(BM_BulletSegments)->Unit(benchmark::kMillisecond);

/* Ours */

void BM_TriangleMeshBuild(benchmark::State &p_state) {
	const Scene &s = scene();
	for (auto _ : p_state) {
		Ref<TriangleMesh> mesh;
		mesh.instantiate();
		mesh->create(s.corners);
		benchmark::DoNotOptimize(mesh.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * (s.corners.size() / 3));
}
BENCHMARK(BM_TriangleMeshBuild)->Unit(benchmark::kMillisecond);

void BM_TriangleMeshSegments(benchmark::State &p_state) {
	const Scene &s = scene();
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(s.corners);
	int hits = 0;
	for (auto _ : p_state) {
		hits = 0;
		for (int i = 0; i < SEGMENT_COUNT; i++) {
			Vector3 point, normal;
			hits += mesh->intersect_segment(s.from[i], s.to[i], point, normal) ? 1 : 0;
		}
		benchmark::DoNotOptimize(hits);
	}
	p_state.counters["hits"] = hits;
	p_state.SetItemsProcessed(p_state.iterations() * SEGMENT_COUNT);
}
BENCHMARK(BM_TriangleMeshSegments)->Unit(benchmark::kMillisecond);

// The same segments as rays (direction = to - from): the walk cannot stop at
// the segment's end.
void BM_TriangleMeshRays(benchmark::State &p_state) {
	const Scene &s = scene();
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(s.corners);
	int hits = 0;
	for (auto _ : p_state) {
		hits = 0;
		for (int i = 0; i < SEGMENT_COUNT; i++) {
			Vector3 point, normal;
			hits += mesh->intersect_ray(s.from[i], s.to[i] - s.from[i], point, normal) ? 1 : 0;
		}
		benchmark::DoNotOptimize(hits);
	}
	p_state.counters["hits"] = hits;
	p_state.SetItemsProcessed(p_state.iterations() * SEGMENT_COUNT);
}
BENCHMARK(BM_TriangleMeshRays)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	StringName::setup();
	Variant::register_types();
	ObjectDB::setup();
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<TriangleMesh>();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
	return 0;
}
