// The rendering server front end on the dummy renderer, in both thread
// models: the forwarding modes as callers on and off the server thread see
// them, the change counter, the frame with its signals and callbacks, and
// start-up and shutdown.

#include "servers/rendering/rendering_server_default.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/rasterizer_canvas_dummy.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/particles_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "servers/rendering/rendering_server_globals.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Records what the frame and the callbacks do, in order.
class RsdFrameLog : public Object {
public:
	std::vector<std::string> events;
	void pre_draw() { events.push_back("pre"); }
	void post_draw() { events.push_back("post"); }
	void drawn(const String &p_name) { events.push_back(to_std(p_name)); }
	// A callback that asks for one more callback of the same frame.
	void drawn_and_request() {
		events.push_back("first");
		RenderingServer::get_singleton()->request_frame_drawn_callback(callable_mp(this, &RsdFrameLog::drawn).bind("second"));
	}
};

// Notes whether it ran on the rendering server's thread.
class RsdThreadProbe : public Object {
public:
	std::atomic<bool> ran_on_render_thread{ false };
	void run() { ran_on_render_thread.store(RenderingServer::get_singleton()->is_on_render_thread()); }
};

// A rendering server on the dummy renderer, started in the thread model the
// test asks for and finished at the end.
class RsdFixture {
public:
	ErrorCapture errors;
	ProjectSettings *settings = nullptr;
	MessageQueue *messages = nullptr;
	WorkerThreadPool *pool = nullptr;
	RenderingServerDefault *rs = nullptr;

	explicit RsdFixture(bool p_separate) {
		settings = memnew(ProjectSettings);
		messages = memnew(MessageQueue);
		pool = memnew(WorkerThreadPool);
		pool->init(4, 0.3f);
		ClassDB::register_abstract_class<RenderingServer>();
		RasterizerDummy::make_current();
		rs = memnew(RenderingServerDefault(p_separate));
		rs->init();
	}

	~RsdFixture() {
		if (rs != nullptr) {
			rs->finish();
			memdelete(rs);
		}
		messages->flush();
		memdelete(pool);
		memdelete(messages);
		memdelete(settings);
	}

	// One frame as the main loop runs it; in the separate model the frame's
	// post-draw steps arrive through the message queue.
	void frame() {
		rs->force_sync();
		rs->force_draw(true, 0.016);
		rs->force_sync();
		messages->flush();
	}
};

class RenderingServerDefaultModels : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(ThreadModels, RenderingServerDefaultModels, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool> &p_info) {
	return p_info.param ? std::string("Separate") : std::string("InLine");
});

// Start-up publishes the renderer's parts, the server thread follows the
// model, and shutdown takes everything down again.
TEST_P(RenderingServerDefaultModels, StartUpPublishesTheRendererAndShutdownClearsIt) {
	const bool separate = GetParam();
	{
		RsdFixture f(separate);
		EXPECT_EQ(RenderingServer::get_singleton(), f.rs);
		EXPECT_EQ(RenderingServerGlobals::threaded, separate);
		EXPECT_NE(RenderingServerGlobals::canvas, nullptr);
		EXPECT_NE(RenderingServerGlobals::viewport, nullptr);
		EXPECT_NE(RenderingServerGlobals::scene, nullptr);
		EXPECT_NE(RenderingServerGlobals::camera_attributes, nullptr);
		EXPECT_NE(RenderingServerGlobals::rasterizer, nullptr);
		EXPECT_NE(RenderingServerGlobals::utilities, nullptr);
		EXPECT_NE(RenderingServerGlobals::texture_storage, nullptr);
		EXPECT_NE(RenderingServerGlobals::canvas_render, nullptr);
		// The main thread is the server thread only in the in-line model.
		EXPECT_EQ(f.rs->is_on_render_thread(), !separate);

		// A callable runs on the server thread, whichever thread asks.
		RsdThreadProbe probe;
		f.rs->call_on_render_thread(callable_mp(&probe, &RsdThreadProbe::run));
		f.rs->force_sync();
		EXPECT_TRUE(probe.ran_on_render_thread.load());

		f.rs->finish();
		EXPECT_TRUE(f.rs->is_on_render_thread());
		EXPECT_EQ(RenderingServerGlobals::canvas, nullptr);
		EXPECT_EQ(RenderingServerGlobals::rasterizer, nullptr);
		EXPECT_EQ(RenderingServerGlobals::texture_storage, nullptr);
		memdelete(f.rs);
		f.rs = nullptr;
		EXPECT_TRUE(f.errors.errors.empty()) << f.errors.shown()[0];
	}
}

// A frame: "frame_pre_draw" before it, the frame-drawn callbacks after it
// (also those they add, in the same pass; a failing one reports and goes),
// then "frame_post_draw"; has_changed follows the change counter.
TEST_P(RenderingServerDefaultModels, FrameRunsCallbacksBetweenItsSignals) {
	RsdFixture f(GetParam());
	RsdFrameLog log;
	f.rs->connect("frame_pre_draw", callable_mp(&log, &RsdFrameLog::pre_draw));
	f.rs->connect("frame_post_draw", callable_mp(&log, &RsdFrameLog::post_draw));

	const RID item = f.rs->canvas_item_create();
	f.frame();
	EXPECT_FALSE(f.rs->has_changed());
	EXPECT_EQ(log.events, (std::vector<std::string>{ "pre", "post" }));
	log.events.clear();

	// A creation is no change; a setter is.
	f.rs->canvas_item_create();
	EXPECT_FALSE(f.rs->has_changed());
	f.rs->canvas_item_set_visible(item, false);
	EXPECT_TRUE(f.rs->has_changed());

	f.rs->request_frame_drawn_callback(callable_mp(&log, &RsdFrameLog::drawn_and_request));
	// Called without the argument it needs: the call fails.
	f.rs->request_frame_drawn_callback(callable_mp(&log, &RsdFrameLog::drawn));
	f.errors.clear();
	f.rs->force_sync();
	f.rs->force_draw(true, 0.016);
	f.rs->force_sync();
	if (GetParam()) {
		// With a render thread the post-draw steps wait for the main
		// thread's next pass over its message queue.
		EXPECT_EQ(log.events, (std::vector<std::string>{ "pre" }));
	}
	f.messages->flush();
	EXPECT_FALSE(f.rs->has_changed());
	EXPECT_EQ(log.events, (std::vector<std::string>{ "pre", "first", "second", "post" }));
	ASSERT_EQ(f.errors.errors.size(), 1u);
	EXPECT_EQ(f.errors.shown()[0].rfind("Error calling frame drawn function: ", 0), 0u) << f.errors.shown()[0];

	// Nothing is left for the next frame.
	log.events.clear();
	f.frame();
	EXPECT_EQ(log.events, (std::vector<std::string>{ "pre", "post" }));
}

// End to end on the dummy renderer: a viewport showing a canvas with one
// drawn item; the item's visibility notifier fires once it is seen, on the
// main thread, in either model.
TEST_P(RenderingServerDefaultModels, FrameDrawsAViewportAndNotifiesVisibility) {
	RsdFixture f(GetParam());
	RenderingServer *rs = f.rs;
	RsdFrameLog log;
	const RID viewport = rs->viewport_create();
	rs->viewport_set_size(viewport, 64, 64);
	rs->viewport_set_active(viewport, true);
	rs->viewport_set_update_mode(viewport, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	const RID canvas = rs->canvas_create();
	rs->viewport_attach_canvas(viewport, canvas);
	const RID item = rs->canvas_item_create();
	rs->canvas_item_set_parent(item, canvas);
	rs->canvas_item_add_rect(item, Rect2(4, 4, 8, 8), Color(1, 0, 0));
	rs->canvas_item_set_visibility_notifier(item, true, Rect2(4, 4, 8, 8), callable_mp(&log, &RsdFrameLog::drawn).bind("enter"), callable_mp(&log, &RsdFrameLog::drawn).bind("exit"));
	f.frame();
	f.messages->flush();
	EXPECT_EQ(log.events, (std::vector<std::string>{ "enter" }));
	EXPECT_TRUE(f.errors.errors.empty()) << f.errors.shown()[0];
}

// Drawing is for the main thread: from another thread it reports, emits
// nothing and leaves the change counter alone.
TEST_P(RenderingServerDefaultModels, ForceDrawOffTheMainThreadDrawsNothing) {
	RsdFixture f(GetParam());
	RsdFrameLog log;
	f.rs->connect("frame_pre_draw", callable_mp(&log, &RsdFrameLog::pre_draw));
	f.rs->canvas_item_set_visible(f.rs->canvas_item_create(), true);
	f.errors.clear();
	std::thread([&] { f.rs->force_draw(true, 0.0); }).join();
	EXPECT_TRUE(log.events.empty());
	EXPECT_TRUE(f.rs->has_changed());
	ASSERT_EQ(f.errors.errors.size(), 1u);
	EXPECT_EQ(f.errors.errors[0].error, "Condition \"!Thread::is_main_thread()\" is true.");
	EXPECT_EQ(f.errors.errors[0].message, "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
}

// Calls from another thread: a creation answers a usable handle at once, the
// calls after it on that handle follow its initialisation, and a getter
// waits until the server thread has run everything queued before it (in the
// in-line model the main thread runs it at its next flush).
TEST_P(RenderingServerDefaultModels, CallsFromAnotherThreadKeepTheirOrder) {
	RsdFixture f(GetParam());
	std::atomic<bool> done{ false };
	RID viewport;
	RenderingServer::ViewportUpdateMode mode = RenderingServer::VIEWPORT_UPDATE_DISABLED;
	Rect2 rect;
	std::thread worker([&] {
		viewport = f.rs->viewport_create();
		f.rs->viewport_set_update_mode(viewport, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
		mode = f.rs->viewport_get_update_mode(viewport);
		const RID item = f.rs->canvas_item_create();
		f.rs->canvas_item_set_custom_rect(item, true, Rect2(1, 2, 3, 4));
		rect = f.rs->debug_canvas_item_get_rect(item);
		done.store(true);
	});
	// The main thread goes on flushing, as its loop would.
	EXPECT_TRUE(eventually([&] {
		f.rs->force_sync();
		return done.load();
	}));
	worker.join();
	EXPECT_TRUE(viewport.is_valid());
	EXPECT_EQ(mode, RenderingServer::VIEWPORT_UPDATE_ALWAYS);
	EXPECT_EQ(rect, Rect2(1, 2, 3, 4));
	f.errors.clear();
}

// The default clear colour reads back what was set last, also when the
// render thread applies it.
TEST_P(RenderingServerDefaultModels, DefaultClearColorReadsBackInOrder) {
	RsdFixture f(GetParam());
	for (const Color &color : { Color(1, 0, 0), Color(0, 0.5, 1, 0.25) }) {
		f.rs->set_default_clear_color(color);
		EXPECT_EQ(f.rs->get_default_clear_color(), color);
	}
}

// The test cube is built once and kept.
TEST_P(RenderingServerDefaultModels, TestCubeIsBuiltOnce) {
	RsdFixture f(GetParam());
	const RID cube = f.rs->get_test_cube();
	EXPECT_TRUE(cube.is_valid());
	EXPECT_EQ(f.rs->get_test_cube(), cube);
	EXPECT_EQ(f.rs->mesh_get_surface_count(cube), 1);
}

// The operations scripts cannot call reach the dummy renderer in both models,
// count as a change where they should, and what the dummy keeps reads back.
TEST_P(RenderingServerDefaultModels, UnboundOperationsReachTheRenderer) {
	RsdFixture f(GetParam());
	RenderingServer *rs = f.rs;
	const RID mesh = rs->mesh_create();
	const RID lightmap = rs->lightmap_create();
	const RID voxel_gi = rs->voxel_gi_create();
	const RID particles = rs->particles_create();
	const RID viewport = rs->viewport_create();
	const RID canvas = rs->canvas_create();
	const RID parent_canvas = rs->canvas_create();
	const RID item = rs->canvas_item_create();
	const RID light = rs->canvas_light_create();
	const RID texture = rs->texture_external_create(4, 4);
	rs->force_sync();
	struct Case {
		const char *name;
		std::function<void()> call;
		int change;
	};
	const std::vector<Case> cases = {
		{ "texture_external_update", [&] { rs->texture_external_update(texture, 8, 2, 0); }, 1 },
		{ "mesh_set_blend_shape_count", [&] { rs->mesh_set_blend_shape_count(mesh, 2); }, 1 },
		{ "mesh_set_path", [&] { rs->mesh_set_path(mesh, "res://m.mesh"); }, 1 },
		{ "mesh_get_path", [&] { rs->mesh_get_path(mesh); }, 0 },
		{ "shader_get_native_source_code", [&] { EXPECT_TRUE(rs->shader_get_native_source_code(RID()).versions.is_empty()); }, 0 },
		{ "shadow_atlas_create", [&] { rs->shadow_atlas_create(); }, 0 },
		{ "shadow_atlas_set_size", [&] { rs->shadow_atlas_set_size(RID(), 1024); }, 1 },
		{ "shadow_atlas_set_quadrant_subdivision", [&] { rs->shadow_atlas_set_quadrant_subdivision(RID(), 0, 4); }, 1 },
		{ "lightmap_set_shadowmask_textures", [&] { rs->lightmap_set_shadowmask_textures(lightmap, texture); }, 1 },
		{ "lightmap_set_shadowmask_mode", [&] { rs->lightmap_set_shadowmask_mode(lightmap, RenderingServer::SHADOWMASK_MODE_OVERLAY); }, 1 },
		{ "lightmap_get_shadowmask_mode", [&] { rs->lightmap_get_shadowmask_mode(lightmap); }, 1 },
		{ "particles_set_seed", [&] { rs->particles_set_seed(particles, 42); }, 1 },
		{ "sdfgi_invalidate", [&] { rs->sdfgi_invalidate(); }, 1 },
		{ "voxel_gi_get_bounds", [&] { (void)rs->voxel_gi_get_bounds(voxel_gi); }, 0 },
		{ "viewport_set_force_motion_vectors", [&] { rs->viewport_set_force_motion_vectors(viewport, true); }, 1 },
		{ "viewport_set_mesh_lod_threshold", [&] { rs->viewport_set_mesh_lod_threshold(viewport, 2.0f); }, 1 },
		{ "canvas_set_parent", [&] { rs->canvas_set_parent(canvas, parent_canvas, 0.5f); }, 1 },
		{ "canvas_item_set_update_when_visible", [&] { rs->canvas_item_set_update_when_visible(item, true); }, 1 },
		{ "canvas_item_set_use_identity_transform", [&] { rs->canvas_item_set_use_identity_transform(item, true); }, 1 },
		{ "canvas_item_set_debug_redraw", [&] { rs->canvas_item_set_debug_redraw(true); }, 1 },
		{ "canvas_item_get_debug_redraw", [&] { rs->canvas_item_get_debug_redraw(); }, 1 },
		{ "canvas_light_set_directional_distance", [&] { rs->canvas_light_set_directional_distance(light, 100.0f); }, 1 },
		{ "global_shader_parameters_load_settings", [&] { rs->global_shader_parameters_load_settings(false); }, 1 },
		{ "global_shader_parameters_clear", [&] { rs->global_shader_parameters_clear(); }, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const int before = RenderingServerDefault::changes.load();
		c.call();
		rs->force_sync();
		EXPECT_EQ(RenderingServerDefault::changes.load() - before, c.change);
	}
	EXPECT_EQ(rs->lightmap_get_shadowmask_mode(lightmap), RenderingServer::SHADOWMASK_MODE_OVERLAY);
	EXPECT_TRUE(rs->canvas_item_get_debug_redraw());
	rs->canvas_item_set_debug_redraw(false);
	EXPECT_FALSE(rs->canvas_item_get_debug_redraw());

	rs->global_shader_parameter_add("tint", RenderingServer::GLOBAL_VAR_TYPE_COLOR, Color(1, 0, 0));
	EXPECT_EQ(rs->global_shader_parameter_get_list().size(), 1);
	rs->global_shader_parameters_clear();
	EXPECT_EQ(rs->global_shader_parameter_get_list().size(), 0);

	// An unknown lightmap is reported and reads back the first mode.
	const size_t errors = f.errors.errors.size();
	EXPECT_EQ(rs->lightmap_get_shadowmask_mode(RID::from_uint64(999999)), RenderingServer::SHADOWMASK_MODE_NONE);
	rs->force_sync();
	EXPECT_GT(f.errors.errors.size(), errors);

	for (const RID &rid : { mesh, lightmap, voxel_gi, particles, viewport, canvas, parent_canvas, item, light, texture }) {
		rs->free_rid(rid);
	}
}

// One call a recording storage received: the operation, the thread that ran
// it and the values it was given.
struct RsdCall {
	std::string op;
	Thread::ID thread = 0;
	double value = 0.0;
};

// Storages that note the calls the forwarding tests look at, and otherwise
// answer as the dummy does. allocate_empty makes reservations fail.
class RsdCallLog {
public:
	mutable std::mutex lock;
	std::vector<RsdCall> calls;
	bool allocate_empty = false;

	void note(const char *p_op, double p_value = 0.0) const {
		std::lock_guard<std::mutex> guard(lock);
		const_cast<RsdCallLog *>(this)->calls.push_back({ p_op, Thread::get_caller_id(), p_value });
	}
	std::vector<RsdCall> take() {
		std::lock_guard<std::mutex> guard(lock);
		std::vector<RsdCall> out;
		out.swap(calls);
		return out;
	}
};

class RsdRecordingParticles : public RendererDummy::ParticlesStorage {
public:
	RsdCallLog *log = nullptr;
	RID particles_allocate() override {
		log->note("particles_allocate");
		return log->allocate_empty ? RID() : RID::from_uint64(77);
	}
	void particles_initialize(RID p_rid) override { log->note("particles_initialize", double(p_rid.get_id())); }
	void particles_set_emitting(RID p_particles, bool p_emitting) override { log->note("particles_set_emitting", p_emitting); }
	bool particles_get_emitting(RID p_particles) override {
		log->note("particles_get_emitting");
		return true;
	}
	void particles_set_trails(RID p_particles, bool p_enable, double p_length) override { log->note("particles_set_trails", p_length); }
	void particles_set_seed(RID p_particles, uint32_t p_seed) override { log->note("particles_set_seed", p_seed); }
};

class RsdRecordingTextures : public RendererDummy::TextureStorage {
public:
	RsdCallLog *log = nullptr;
	RID texture_allocate() override {
		log->note("texture_allocate");
		return RID::from_uint64(88);
	}
	void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) override { log->note("texture_2d_initialize"); }
	RID texture_create_from_native_handle(RenderingServer::TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, RenderingServer::TextureLayeredType p_layered_type) override {
		log->note("texture_create_from_native_handle");
		return RID::from_uint64(89);
	}
	void texture_set_path(RID p_texture, const String &p_path) override { log->note("texture_set_path"); }
	void texture_external_update(RID p_texture, int p_width, int p_height, uint64_t p_external_buffer) override { log->note("texture_external_update", p_width); }
	String texture_get_path(RID p_texture) const override {
		log->note("texture_get_path");
		return "res://recorded";
	}
	void texture_debug_usage(List<RenderingServer::TextureInfo> *r_info) override {
		log->note("texture_debug_usage");
		r_info->push_back(RenderingServer::TextureInfo());
	}
};

// The in-line model with recording particle and texture storages in place of
// the dummy's.
class RenderingServerDefaultForwarding : public ::testing::Test {
protected:
	RsdFixture *f = nullptr;
	RsdCallLog log;
	RsdRecordingParticles particles;
	RsdRecordingTextures textures;
	RendererParticlesStorage *saved_particles = nullptr;
	RendererTextureStorage *saved_textures = nullptr;

	void SetUp() override {
		f = new RsdFixture(false);
		particles.log = &log;
		textures.log = &log;
		saved_particles = RenderingServerGlobals::particles_storage;
		saved_textures = RenderingServerGlobals::texture_storage;
		RenderingServerGlobals::particles_storage = &particles;
		RenderingServerGlobals::texture_storage = &textures;
	}
	void TearDown() override {
		RenderingServerGlobals::particles_storage = saved_particles;
		RenderingServerGlobals::texture_storage = saved_textures;
		delete f;
	}
};

// Each mode as seen from the server thread (the main thread here) and from
// another thread: where the target runs, whether the caller waits for the
// server thread, and how the change counter moves.
TEST_F(RenderingServerDefaultForwarding, ModesRunTheTargetWhereTheyShould) {
	enum Mode { QUEUED, BLOCKING, DIRECT, CREATE };
	struct Case {
		const char *name;
		std::function<void(RenderingServer *)> call;
		Mode mode;
		int change;
		// The target operations, in order; the first of a creation runs on
		// the calling thread.
		std::vector<std::string> ops;
	};
	const RID p = RID::from_uint64(5);
	const std::vector<Case> cases = {
		{ "queued", [p](RenderingServer *rs) { rs->particles_set_emitting(p, true); }, QUEUED, 1, { "particles_set_emitting" } },
		{ "queued with a string", [p](RenderingServer *rs) { rs->texture_set_path(p, "res://a.png"); }, QUEUED, 1, { "texture_set_path" } },
		{ "queued, not bound for scripts", [p](RenderingServer *rs) { rs->particles_set_seed(p, 9); }, QUEUED, 1, { "particles_set_seed" } },
		{ "queued with an external buffer", [p](RenderingServer *rs) { rs->texture_external_update(p, 4, 2, 7); }, QUEUED, 1, { "texture_external_update" } },
		{ "returning, no change", [p](RenderingServer *rs) { EXPECT_EQ(to_std(rs->texture_get_path(p)), "res://recorded"); }, BLOCKING, 0, { "texture_get_path" } },
		{ "returning, a change", [p](RenderingServer *rs) { EXPECT_TRUE(rs->particles_get_emitting(p)); }, BLOCKING, 1, { "particles_get_emitting" } },
		{ "synchronised", [](RenderingServer *rs) {
			 List<RenderingServer::TextureInfo> list;
			 rs->texture_usage_list(&list);
			 EXPECT_EQ(list.size(), 1);
		 },
				BLOCKING, 1, { "texture_debug_usage" } },
		{ "direct", [](RenderingServer *rs) { EXPECT_EQ(rs->texture_create_from_native_handle(RenderingServer::TEXTURE_TYPE_2D, Image::FORMAT_RGBA8, 1, 2, 2, 1), RID::from_uint64(89)); }, DIRECT, 0, { "texture_create_from_native_handle" } },
		{ "split creation", [](RenderingServer *rs) { EXPECT_EQ(rs->particles_create(), RID::from_uint64(77)); }, CREATE, 0, { "particles_allocate", "particles_initialize" } },
		// The dummy never allows creating resources off the server thread.
		{ "split creation, asynchronous when allowed", [](RenderingServer *rs) { EXPECT_EQ(rs->texture_2d_create(Ref<Image>()), RID::from_uint64(88)); }, CREATE, 0, { "texture_allocate", "texture_2d_initialize" } },
	};
	RenderingServer *rs = f->rs;
	const Thread::ID main = Thread::get_caller_id();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// On the server thread: everything at once, on this thread.
		int before = RenderingServerDefault::changes.load();
		c.call(rs);
		EXPECT_EQ(RenderingServerDefault::changes.load() - before, c.change);
		std::vector<RsdCall> calls = log.take();
		ASSERT_EQ(calls.size(), c.ops.size());
		for (size_t i = 0; i < calls.size(); i++) {
			EXPECT_EQ(calls[i].op, c.ops[i]);
			EXPECT_EQ(calls[i].thread, main);
		}

		// From another thread.
		calls.clear();
		before = RenderingServerDefault::changes.load();
		Thread::ID worker_id = 0;
		std::atomic<bool> done{ false };
		std::thread worker([&] {
			worker_id = Thread::get_caller_id();
			c.call(rs);
			done.store(true);
		});
		if (c.mode == BLOCKING) {
			// The caller waits until the server thread runs its command.
			EXPECT_TRUE(eventually([&] {
				rs->force_sync();
				return done.load();
			}));
			worker.join();
		} else {
			worker.join();
			calls = log.take();
			if (c.mode == DIRECT) {
				ASSERT_EQ(calls.size(), 1u);
				EXPECT_EQ(calls[0].thread, worker_id);
				continue;
			}
			// Only the reservation of a creation has run; the rest waits for
			// the server thread.
			ASSERT_EQ(calls.size(), c.mode == CREATE ? 1u : 0u);
			if (c.mode == CREATE) {
				EXPECT_EQ(calls[0].op, c.ops[0]);
				EXPECT_EQ(calls[0].thread, worker_id);
			}
			rs->force_sync();
		}
		EXPECT_EQ(RenderingServerDefault::changes.load() - before, c.change);
		std::vector<RsdCall> rest = log.take();
		calls.insert(calls.end(), rest.begin(), rest.end());
		ASSERT_EQ(calls.size(), c.ops.size());
		for (size_t i = 0; i < calls.size(); i++) {
			EXPECT_EQ(calls[i].op, c.ops[i]);
			EXPECT_EQ(calls[i].thread, (c.mode == CREATE && i == 0) ? worker_id : main);
		}
	}
}

// On the server thread a creation runs no pending command, while the next
// forwarded call runs them first; a queued call of another thread runs in
// push order behind that thread's creation.
TEST_F(RenderingServerDefaultForwarding, PendingCommandsRunBeforeTheNextCallButNotBeforeACreation) {
	RenderingServer *rs = f->rs;
	std::thread([&] {
		const RID created = rs->particles_create();
		rs->particles_set_emitting(created, true);
	}).join();
	log.take();
	EXPECT_EQ(rs->particles_create(), RID::from_uint64(77));
	rs->particles_get_emitting(RID::from_uint64(77));
	std::vector<std::string> ops;
	for (const RsdCall &call : log.take()) {
		ops.push_back(call.op);
	}
	EXPECT_EQ(ops, (std::vector<std::string>{ "particles_allocate", "particles_initialize", "particles_initialize", "particles_set_emitting", "particles_get_emitting" }));
}

// Reads the emitting state of a particle system: the call a frame-drawn
// callback makes in the test below.
class RsdEmittingReader : public Object {
public:
	void read() { RenderingServer::get_singleton()->particles_get_emitting(RID::from_uint64(5)); }
};

// In the in-line model the frame runs as a flush does: a call that renderer
// code or a callback makes during it does not replay, in the middle of the
// frame, what other threads queued; that runs at the next flush.
TEST_F(RenderingServerDefaultForwarding, FrameDoesNotReplayOtherThreadsCommands) {
	RenderingServer *rs = f->rs;
	RsdEmittingReader reader;
	rs->request_frame_drawn_callback(callable_mp(&reader, &RsdEmittingReader::read));
	std::thread([&] { rs->particles_set_emitting(RID::from_uint64(5), true); }).join();
	rs->force_draw(true, 0.0);
	rs->force_sync();
	std::vector<std::string> ops;
	for (const RsdCall &call : log.take()) {
		ops.push_back(call.op);
	}
	EXPECT_EQ(ops, (std::vector<std::string>{ "particles_get_emitting", "particles_set_emitting" }));
}

// The trail length is a 32-bit float that the target takes widened, with the
// same value on both paths.
TEST_F(RenderingServerDefaultForwarding, TrailLengthIsWidenedExactly) {
	RenderingServer *rs = f->rs;
	rs->particles_set_trails(RID::from_uint64(5), true, 0.1f);
	std::thread([&] { rs->particles_set_trails(RID::from_uint64(5), true, 0.1f); }).join();
	rs->force_sync();
	const std::vector<RsdCall> calls = log.take();
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0].value, 0.10000000149011612);
	EXPECT_EQ(calls[1].value, 0.10000000149011612);
}

// A creation whose handle cannot be reserved answers the empty handle and
// initialises nothing.
TEST_F(RenderingServerDefaultForwarding, FailedReservationInitialisesNothing) {
	log.allocate_empty = true;
	EXPECT_EQ(f->rs->particles_create(), RID());
	std::thread([&] { EXPECT_EQ(f->rs->particles_create(), RID()); }).join();
	f->rs->force_sync();
	for (const RsdCall &call : log.take()) {
		EXPECT_EQ(call.op, "particles_allocate");
	}
	f->errors.clear();
}

// Utilities that report a scripted set of captured timestamps.
class RsdTimestampUtilities : public RendererDummy::Utilities {
public:
	struct Stamp {
		const char *name;
		uint64_t gpu_ns;
		uint64_t cpu_us;
	};
	std::vector<Stamp> stamps;
	uint32_t get_captured_timestamps_count() const override { return uint32_t(stamps.size()); }
	uint64_t get_captured_timestamps_frame() const override { return 42; }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return stamps[p_index].gpu_ns; }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return stamps[p_index].cpu_us; }
	String get_captured_timestamp_name(uint32_t p_index) const override { return stamps[p_index].name; }
};

// Collects the printed lines.
struct RsdPrinted {
	PrintHandlerList handler;
	std::vector<std::string> lines;
	static void _print(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		static_cast<RsdPrinted *>(p_self)->lines.push_back(to_std(p_string));
	}
	RsdPrinted() {
		handler.callback = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~RsdPrinted() { remove_print_handler(&handler); }
};

// The frame profile: times relative to the first timestamp (GPU nanoseconds
// cut to whole microseconds first), signed when a timestamp precedes the
// first; empty when capture is off; the GPU summary skips names that begin
// with '<' or '>' and prints at most once a second.
TEST(RenderingServerDefaultProfile, ProfileAndGpuSummary) {
	RsdFixture f(false);
	RsdTimestampUtilities stamps;
	stamps.stamps = { { "Frame Begin", 1000000, 500 }, { "<Cull", 3500999, 2000 }, { "vp_begin_x", 999000, 400 } };
	RendererUtilities *saved = RenderingServerGlobals::utilities;
	RenderingServerGlobals::utilities = &stamps;

	f.rs->set_frame_timing_enabled(true);
	f.frame();
	Vector<RenderingServer::FrameTimingArea> profile = f.rs->get_frame_timing();
	ASSERT_EQ(profile.size(), 3);
	const double expected[3][2] = { { 0.0, 0.0 }, { 2.5, 1.5 }, { -0.001, -0.1 } };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(to_std(profile[i].name), stamps.stamps[i].name);
		EXPECT_DOUBLE_EQ(profile[i].gpu_msec, expected[i][0]);
		EXPECT_DOUBLE_EQ(profile[i].cpu_msec, expected[i][1]);
	}
	EXPECT_EQ(f.rs->get_frame_timing_frame(), 42u);

	f.rs->set_frame_timing_enabled(false);
	f.frame();
	EXPECT_TRUE(f.rs->get_frame_timing().is_empty());

	RsdPrinted printed;
	f.rs->set_print_gpu_profile(true);
	f.frame();
	EXPECT_TRUE(printed.lines.empty());
	std::this_thread::sleep_for(std::chrono::milliseconds(1100));
	f.frame();
	EXPECT_EQ(printed.lines, (std::vector<std::string>{ "GPU PROFILE (total -0.001ms): ", "\t-Frame Begin: 2.5ms" }));
	f.rs->set_print_gpu_profile(false);

	RenderingServerGlobals::utilities = saved;
}

// free_rid offers a handle to each owner in turn; the empty handle is
// ignored. Every object is gone afterwards, whichever owner held it.
TEST_P(RenderingServerDefaultModels, FreeRidReachesEveryOwner) {
	RsdFixture f(GetParam());
	RenderingServer *rs = f.rs;
	const RID material = rs->material_create();
	const RID item = rs->canvas_item_create();
	const RID viewport = rs->viewport_create();
	const RID instance = rs->instance_create();
	rs->force_sync();
	f.errors.clear();
	rs->free_rid(RID());
	for (const RID rid : { material, item, viewport, instance }) {
		rs->free_rid(rid);
	}
	rs->force_sync();
	EXPECT_TRUE(f.errors.errors.empty()) << f.errors.shown()[0];

	// Each owner now reports the handle as unknown.
	rs->canvas_item_set_visible(item, true);
	rs->viewport_set_active(viewport, true);
	rs->instance_set_visible(instance, true);
	rs->force_sync();
	EXPECT_EQ(f.errors.errors.size(), 3u);
}

// A server destroyed while its render thread runs stops the thread and
// takes the renderer down first.
TEST(RenderingServerDefaultLifetime, DestroyingARunningServerStopsItsThread) {
	RsdFixture f(true);
	f.rs->canvas_item_create();
	memdelete(f.rs);
	f.rs = nullptr;
	EXPECT_EQ(RenderingServerGlobals::canvas, nullptr);
	EXPECT_EQ(RenderingServerGlobals::rasterizer, nullptr);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
}

// Canvas and scene renderers that count pipeline compilations per source.
class RsdCountingCanvas : public RasterizerCanvasDummy {
public:
	uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) override { return 0xFFFFFFF0u + uint32_t(p_source); }
};
class RsdCountingScene : public RasterizerSceneDummy {
public:
	uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) override { return 100u * (uint32_t(p_source) + 1); }
};

// The pipeline counts: the canvas entry asks the canvas renderer, the surface
// entry the scene alone, the others add both as 32-bit counts.
TEST(RenderingServerDefaultInfo, PipelineCompilationsComeFromTheirRenderers) {
	RsdFixture f(false);
	RsdCountingCanvas canvas;
	RsdCountingScene scene;
	RendererCanvasRender *saved_canvas = RenderingServerGlobals::canvas_render;
	RenderingServerGlobals::canvas_render = &canvas;
	RendererSceneCull *cull = static_cast<RendererSceneCull *>(RenderingServerGlobals::scene);
	RendererSceneRender *saved_scene = cull->scene_render;
	cull->scene_render = &scene;

	struct Row {
		RenderingServer::RenderingInfo info;
		uint64_t expected;
	};
	const Row rows[] = {
		{ RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS, 0xFFFFFFF0u },
		{ RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_MESH, uint32_t(0xFFFFFFF1u + 200u) },
		{ RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE, 300u },
		{ RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW, uint32_t(0xFFFFFFF3u + 400u) },
		{ RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION, uint32_t(0xFFFFFFF4u + 500u) },
		{ RenderingServer::RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME, 0u },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(f.rs->get_rendering_info(row.info), row.expected) << int(row.info);
	}

	cull->scene_render = saved_scene;
	RenderingServerGlobals::canvas_render = saved_canvas;
}

// A mesh storage and scene renderer that note the steps of a mesh built from
// surfaces.
class RsdRecordingMeshes : public RendererDummy::MeshStorage {
public:
	RsdCallLog *log = nullptr;
	RID mesh_allocate() override {
		log->note("mesh_allocate");
		return RID::from_uint64(66);
	}
	void mesh_initialize(RID p_rid) override { log->note("mesh_initialize"); }
	void mesh_set_blend_shape_count(RID p_mesh, int p_count) override { log->note("mesh_set_blend_shape_count", p_count); }
	void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override { log->note("mesh_add_surface", p_surface.vertex_count); }
};
class RsdRecordingPipelines : public RasterizerSceneDummy {
public:
	RsdCallLog *log = nullptr;
	void mesh_generate_pipelines(RID p_mesh, bool p_background_compilation) override { log->note("mesh_generate_pipelines", p_background_compilation); }
};

// A mesh made from surfaces: the blend shape count before the surfaces, the
// surfaces in order, the pipelines last; queued step by step off the server
// thread (the dummy allows no creation elsewhere), at once on it.
TEST(RenderingServerDefaultMeshes, MeshFromSurfacesRunsItsStepsInOrder) {
	RsdFixture f(false);
	RsdCallLog log;
	RsdRecordingMeshes meshes;
	RsdRecordingPipelines pipelines;
	meshes.log = &log;
	pipelines.log = &log;
	RendererMeshStorage *saved_meshes = RenderingServerGlobals::mesh_storage;
	RenderingServerGlobals::mesh_storage = &meshes;
	RendererSceneCull *cull = static_cast<RendererSceneCull *>(RenderingServerGlobals::scene);
	RendererSceneRender *saved_scene = cull->scene_render;
	cull->scene_render = &pipelines;

	Vector<RenderingServer::SurfaceData> surfaces;
	surfaces.resize(2);
	surfaces.write[0].vertex_count = 3;
	surfaces.write[1].vertex_count = 6;
	const std::vector<std::pair<std::string, double>> steps = {
		{ "mesh_initialize", 0 }, { "mesh_set_blend_shape_count", 2 }, { "mesh_add_surface", 3 }, { "mesh_add_surface", 6 }, { "mesh_generate_pipelines", 1 }
	};
	const Thread::ID main = Thread::get_caller_id();
	for (const bool on_server : { true, false }) {
		SCOPED_TRACE(on_server ? "server thread" : "other thread");
		if (on_server) {
			EXPECT_EQ(f.rs->mesh_create_from_surfaces(surfaces, 2), RID::from_uint64(66));
		} else {
			std::thread([&] { EXPECT_EQ(f.rs->mesh_create_from_surfaces(surfaces, 2), RID::from_uint64(66)); }).join();
			// Only the reservation has run.
			ASSERT_EQ(log.take().size(), 1u);
			f.rs->force_sync();
		}
		std::vector<RsdCall> calls = log.take();
		if (on_server) {
			ASSERT_FALSE(calls.empty());
			EXPECT_EQ(calls[0].op, "mesh_allocate");
			calls.erase(calls.begin());
		}
		ASSERT_EQ(calls.size(), steps.size());
		for (size_t i = 0; i < steps.size(); i++) {
			EXPECT_EQ(calls[i].op, steps[i].first);
			EXPECT_EQ(calls[i].value, steps[i].second);
			EXPECT_EQ(calls[i].thread, main);
		}
	}

	cull->scene_render = saved_scene;
	RenderingServerGlobals::mesh_storage = saved_meshes;
}

// A material storage that notes the steps of the compound shader and
// material creations.
class RsdRecordingMaterials : public RendererDummy::MaterialStorage {
public:
	RsdCallLog *log = nullptr;
	RID shader_allocate() override {
		log->note("shader_allocate");
		return RID::from_uint64(55);
	}
	void shader_initialize(RID p_rid, bool p_embedded) override { log->note("shader_initialize", p_embedded); }
	void shader_set_code(RID p_shader, const String &p_code) override { log->note("shader_set_code", p_code.length()); }
	void shader_set_path_hint(RID p_shader, const String &p_path) override { log->note("shader_set_path_hint", p_path.length()); }
	RID material_allocate() override {
		log->note("material_allocate");
		return RID::from_uint64(56);
	}
	void material_initialize(RID p_rid) override { log->note("material_initialize"); }
	void material_set_next_pass(RID p_material, RID p_next) override { log->note("material_set_next_pass", double(p_next.get_id())); }
	void material_set_render_priority(RID p_material, int p_priority) override { log->note("material_set_render_priority", p_priority); }
	void material_set_shader(RID p_material, RID p_shader) override { log->note("material_set_shader", double(p_shader.get_id())); }
};

// The compound creations run their steps in their fixed orders: a shader's
// path hint comes before its code at once and after it when queued.
TEST(RenderingServerDefaultMaterials, CompoundCreationsRunTheirStepsInOrder) {
	RsdFixture f(false);
	RsdCallLog log;
	RsdRecordingMaterials materials;
	materials.log = &log;
	RendererMaterialStorage *saved = RenderingServerGlobals::material_storage;
	RenderingServerGlobals::material_storage = &materials;
	using Steps = std::vector<std::pair<std::string, double>>;
	struct Case {
		const char *name;
		std::function<void(RenderingServer *)> call;
		Steps at_once;
		Steps queued;
	};
	const Case cases[] = {
		{ "shader from code", [](RenderingServer *rs) { EXPECT_EQ(rs->shader_create_from_code("abc", "res://s.gdshader"), RID::from_uint64(55)); },
				{ { "shader_initialize", 0 }, { "shader_set_path_hint", 16 }, { "shader_set_code", 3 } },
				{ { "shader_initialize", 0 }, { "shader_set_code", 3 }, { "shader_set_path_hint", 16 } } },
		{ "material from shader", [](RenderingServer *rs) { EXPECT_EQ(rs->material_create_from_shader(RID::from_uint64(7), 3, RID::from_uint64(8)), RID::from_uint64(56)); },
				{ { "material_initialize", 0 }, { "material_set_next_pass", 7 }, { "material_set_render_priority", 3 }, { "material_set_shader", 8 } },
				{ { "material_initialize", 0 }, { "material_set_next_pass", 7 }, { "material_set_render_priority", 3 }, { "material_set_shader", 8 } } },
	};
	const Thread::ID main = Thread::get_caller_id();
	for (const Case &c : cases) {
		for (const bool on_server : { true, false }) {
			SCOPED_TRACE(std::string(c.name) + (on_server ? ", server thread" : ", other thread"));
			const int before = RenderingServerDefault::changes.load();
			if (on_server) {
				c.call(f.rs);
			} else {
				std::thread([&] { c.call(f.rs); }).join();
				// Only the reservation has run.
				ASSERT_EQ(log.take().size(), 1u);
				f.rs->force_sync();
			}
			EXPECT_EQ(RenderingServerDefault::changes.load(), before);
			std::vector<RsdCall> calls = log.take();
			if (on_server) {
				ASSERT_FALSE(calls.empty());
				calls.erase(calls.begin());
			}
			const Steps &steps = on_server ? c.at_once : c.queued;
			ASSERT_EQ(calls.size(), steps.size());
			for (size_t i = 0; i < steps.size(); i++) {
				EXPECT_EQ(calls[i].op, steps[i].first);
				EXPECT_EQ(calls[i].value, steps[i].second);
				EXPECT_EQ(calls[i].thread, main);
			}
		}
	}
	RenderingServerGlobals::material_storage = saved;
}

} // namespace
