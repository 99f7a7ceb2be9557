// The frustum cull of one camera view over 100k and 1M mesh instances, as a
// frame runs it (the scene culling server's camera entry with the dummy
// renderer; the instances are written into the scene's arrays directly), on
// 1, 2 and all worker threads, beside a brute-force loop that
// tests the same boxes against the same six planes and lists the visible
// ones, split over as many std::threads.
//
// The server's loop reads each instance's record and box from its paged
// arrays, tests layers, the frustum and the visibility state, and appends the
// visible geometry to paged lists that are merged page by page after the
// threads finish. The brute-force loop only tests boxes and appends indices.

#include "bench/bench_main.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"
#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/particles_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/xr/xr_interface.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// ratio: BM_SceneCull BM_Peer_BruteForceCull

constexpr float VIEW_WIDTH = 1920.0f;
constexpr float VIEW_HEIGHT = 1080.0f;

// Counts what the renderer is handed, so the result is used.
class BenchSceneRenderer : public RasterizerSceneDummy {
public:
	uint64_t visible = 0;
	void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const CameraData *p_camera_data, const CameraData *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const RenderShadowPass *p_render_shadows, int p_render_shadow_count, const RenderSdfgiRegion *p_render_sdfgi_regions, int p_render_sdfgi_region_count, const SdfgiStaticLightUpdate *p_sdfgi_update_data, RenderInfo *r_render_info) override {
		visible = p_instances.size();
	}
};

// The boxes of one scene: a 2000-unit cube of boxes up to 4 units wide.
std::vector<AABB> bench_boxes(uint32_t p_count) {
	RandomPCG rng(1234);
	std::vector<AABB> boxes(p_count);
	for (uint32_t i = 0; i < p_count; i++) {
		boxes[i] = AABB(Vector3(rng.random(-1000.0f, 1000.0f), rng.random(-1000.0f, 1000.0f), rng.random(-1000.0f, 1000.0f)), Vector3(rng.random(0.5f, 4.0f), rng.random(0.5f, 4.0f), rng.random(0.5f, 4.0f)));
	}
	return boxes;
}

Transform3D bench_camera_transform() {
	return Transform3D(Basis(), Vector3(0, 0, 900));
}

Projection bench_projection() {
	Projection projection;
	projection.set_perspective(70.0f, VIEW_WIDTH / VIEW_HEIGHT, 0.5f, 2000.0f);
	return projection;
}

// The dummy storages, shared by every scene (the first of each is the one
// the others look up).
struct BenchStorages {
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage lights;
	RendererDummy::MaterialStorage materials;
	RendererDummy::MeshStorage meshes;
	RendererDummy::ParticlesStorage particles;
	RendererDummy::TextureStorage textures;

	// One scene culling server for every scene, as in the engine.
	BenchSceneRenderer renderer;
	RendererSceneCull *cull = nullptr;
	Ref<RenderSceneBuffers> buffers;
	uint32_t allocated_results = 0;

	BenchStorages() {
		RSG::utilities = &utilities;
		RSG::light_storage = &lights;
		RSG::material_storage = &materials;
		RSG::mesh_storage = &meshes;
		RSG::particles_storage = &particles;
		RSG::texture_storage = &textures;
		cull = memnew(RendererSceneCull);
		cull->set_scene_render(&renderer);
		allocated_results = cull->per_thread_cull_result_count;
		buffers = renderer.render_buffers_create();
	}

	~BenchStorages() {
		buffers.unref();
		memdelete(cull);
	}
};
BenchStorages *bench_storages = nullptr;

// One scenario of boxes and its camera.
struct BenchScene {
	RendererSceneCull *cull = nullptr;
	RID scenario, camera;

	// Instances past the owner's limit cannot be made through the server's
	// operations, so the scene's arrays are filled directly: mesh records
	// with their boxes, as the dirty batch leaves them.
	RasterizerSceneDummy::GeometryInstanceDummy geometry;
	RendererSceneCull::Instance instance_record;

	explicit BenchScene(const std::vector<AABB> &p_boxes) {
		cull = bench_storages->cull;
		scenario = cull->scenario_allocate();
		cull->scenario_initialize(scenario);
		camera = cull->camera_allocate();
		cull->camera_initialize(camera);
		cull->camera_set_perspective(camera, 70.0f, 0.5f, 2000.0f);
		cull->camera_set_transform(camera, bench_camera_transform());
		RendererSceneCull::Scenario *scene = cull->scenario_rids.get_or_null(scenario);
		for (const AABB &box : p_boxes) {
			RendererSceneCull::InstanceCullRecord record;
			record.flags = RenderingServer::INSTANCE_MESH | RendererSceneCull::InstanceCullRecord::FLAG_CAST_SHADOWS;
			record.layer_mask = 1;
			record.instance_geometry = &geometry;
			record.instance = &instance_record;
			scene->instance_data.push_back(record);
			scene->instance_aabbs.push_back(RendererSceneCull::InstanceCullBounds(box));
		}
	}

	// One view on p_threads threads (1: the render thread alone).
	uint64_t render(uint32_t p_threads) {
		cull->threaded_cull_minimum_instances = p_threads > 1 ? 1 : 0xFFFFFFFF;
		const uint32_t allocated = bench_storages->allocated_results;
		cull->per_thread_cull_result_count = MIN(MAX(p_threads, 1u), allocated);
		Ref<XRInterface> no_xr;
		cull->render_camera(bench_storages->buffers, camera, scenario, RID(), Vector2(VIEW_WIDTH, VIEW_HEIGHT), 0, 0.0f, RID(), no_xr, nullptr);
		cull->per_thread_cull_result_count = allocated;
		return bench_storages->renderer.visible;
	}

	~BenchScene() {
		RendererSceneCull::Scenario *scene = cull->scenario_rids.get_or_null(scenario);
		scene->instance_data.reset();
		scene->instance_aabbs.reset();
		cull->free(camera);
		cull->free(scenario);
	}
};

std::map<uint32_t, std::unique_ptr<BenchScene>> bench_scenes;

uint32_t bench_all_threads() {
	return WorkerThreadPool::get_singleton()->thread_count();
}

BenchScene *bench_scene(uint32_t p_count) {
	std::unique_ptr<BenchScene> &scene = bench_scenes[p_count];
	if (!scene) {
		scene = std::make_unique<BenchScene>(bench_boxes(p_count));
	}
	return scene.get();
}

uint32_t bench_threads(const benchmark::State &p_state) {
	return p_state.range(1) == 0 ? bench_all_threads() : (uint32_t)p_state.range(1);
}

void BM_SceneCull(benchmark::State &p_state) {
	BenchScene *scene = bench_scene((uint32_t)p_state.range(0));
	const uint32_t threads = bench_threads(p_state);
	uint64_t visible = 0;
	for (auto _ : p_state) {
		visible = scene->render(threads);
		benchmark::DoNotOptimize(visible);
	}
	p_state.counters["visible"] = (double)visible;
	p_state.counters["threads"] = threads;
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

/* Peer: the same boxes against the same planes in a plain loop. */

struct BruteForceScene {
	std::vector<float> bounds; // Six floats per box.
	Plane planes[6];
	std::vector<std::vector<uint32_t>> visible;

	explicit BruteForceScene(const std::vector<AABB> &p_boxes) {
		bounds.resize(p_boxes.size() * 6);
		for (size_t i = 0; i < p_boxes.size(); i++) {
			const Vector3 end = p_boxes[i].get_end();
			float *b = &bounds[i * 6];
			b[0] = p_boxes[i].position.x;
			b[1] = p_boxes[i].position.y;
			b[2] = p_boxes[i].position.z;
			b[3] = end.x;
			b[4] = end.y;
			b[5] = end.z;
		}
		const Vector<Plane> view_planes = bench_projection().get_projection_planes(bench_camera_transform());
		for (int i = 0; i < 6; i++) {
			planes[i] = view_planes[i];
		}
	}

	void cull_range(uint32_t p_from, uint32_t p_to, std::vector<uint32_t> &r_visible) const {
		for (uint32_t i = p_from; i < p_to; i++) {
			const float *b = &bounds[(size_t)i * 6];
			bool inside = true;
			for (int p = 0; p < 6 && inside; p++) {
				const Plane &plane = planes[p];
				const float x = plane.normal.x > 0 ? b[0] : b[3];
				const float y = plane.normal.y > 0 ? b[1] : b[4];
				const float z = plane.normal.z > 0 ? b[2] : b[5];
				inside = plane.normal.x * x + plane.normal.y * y + plane.normal.z * z - plane.d < 0;
			}
			if (inside) {
				r_visible.push_back(i);
			}
		}
	}

	uint64_t run(uint32_t p_threads) {
		const uint32_t count = (uint32_t)(bounds.size() / 6);
		visible.resize(p_threads);
		for (std::vector<uint32_t> &list : visible) {
			list.clear();
		}
		if (p_threads == 1) {
			cull_range(0, count, visible[0]);
			return visible[0].size();
		}
		std::vector<std::thread> team;
		for (uint32_t t = 0; t < p_threads; t++) {
			const uint32_t from = (uint32_t)((uint64_t)t * count / p_threads);
			const uint32_t to = (uint32_t)((uint64_t)(t + 1) * count / p_threads);
			team.emplace_back([this, from, to, t]() { cull_range(from, to, visible[t]); });
		}
		uint64_t total = 0;
		for (uint32_t t = 0; t < p_threads; t++) {
			team[t].join();
			total += visible[t].size();
		}
		return total;
	}
};

void BM_Peer_BruteForceCull(benchmark::State &p_state) {
	static std::map<uint32_t, std::unique_ptr<BruteForceScene>> scenes;
	std::unique_ptr<BruteForceScene> &scene = scenes[(uint32_t)p_state.range(0)];
	if (!scene) {
		scene = std::make_unique<BruteForceScene>(bench_boxes((uint32_t)p_state.range(0)));
	}
	const uint32_t threads = bench_threads(p_state);
	uint64_t visible = 0;
	for (auto _ : p_state) {
		visible = scene->run(threads);
		benchmark::DoNotOptimize(visible);
	}
	p_state.counters["visible"] = (double)visible;
	p_state.counters["threads"] = threads;
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

// Second argument: worker threads, 0 for all of the pool's.
#define SCENE_CULL_ARGS ArgsProduct({ { 100000, 1000000 }, { 1, 2, 0 } })->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SceneCull)->SCENE_CULL_ARGS;
BENCHMARK(BM_Peer_BruteForceCull)->SCENE_CULL_ARGS;

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::OBJECT);
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init((int)std::thread::hardware_concurrency());
	bench_storages = memnew(BenchStorages);
	const int result = bench_main::run_benchmarks(argc, argv);
	bench_scenes.clear();
	memdelete(bench_storages);
	memdelete(pool);
	return result;
}
