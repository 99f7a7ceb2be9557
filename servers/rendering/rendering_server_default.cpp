#include "servers/rendering/rendering_server_default.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "servers/display/display_server.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/rendering_server_default_forward.h"

std::atomic<int32_t> RenderingServerDefault::changes{ 0 };

// Lifecycle.

RenderingServerDefault::RenderingServerDefault(bool p_create_thread) {
	// The interface's own start-up registers the rendering settings.
	RenderingServer::init();
	separate_thread = p_create_thread;
}

RenderingServerDefault::~RenderingServerDefault() {
	// A server destroyed while its pump task still runs would leave the task
	// on a freed object: stop it first.
	if (server_task_id != -1) {
		finish();
	}
}

void RenderingServerDefault::init() {
	if (!separate_thread) {
		server_thread.store(Thread::MAIN_ID, std::memory_order_relaxed);
		_init_renderer();
		return;
	}
	print_verbose("RenderingServerWrapMT: Starting render thread");
	if (DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->release_rendering_thread();
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ERR_FAIL_NULL(pool);
	exit_requested.store(false);
	server_task_id = pool->add_task(callable_mp(this, &RenderingServerDefault::_pump_loop), true, "Rendering Server pump task", true);
	command_queue.set_pump_task(server_task_id);
	command_queue.push(this, &RenderingServerDefault::_take_server_thread, server_task_id);
	command_queue.push_and_wait(this, &RenderingServerDefault::_init_renderer);
}

void RenderingServerDefault::finish() {
	if (!separate_thread) {
		_finish_renderer();
		return;
	}
	command_queue.push(this, &RenderingServerDefault::_finish_renderer);
	command_queue.push(this, &RenderingServerDefault::_request_exit);
	if (server_task_id != -1) {
		WorkerThreadPool::get_singleton()->wait_for_task_completion(server_task_id);
		server_task_id = -1;
		command_queue.set_pump_task(-1);
	}
	server_thread.store(Thread::MAIN_ID, std::memory_order_relaxed);
}

void RenderingServerDefault::_take_server_thread(int64_t p_task_id) {
	server_thread.store(Thread::get_caller_id(), std::memory_order_relaxed);
	server_task_id = p_task_id;
	// A rendering device, once one exists, is bound to this thread here.
}

void RenderingServerDefault::_request_exit() {
	exit_requested.store(true);
}

void RenderingServerDefault::_pump_loop() {
	// Making the main window's context current is a no-op on this platform.
	while (!exit_requested.load()) {
		WorkerThreadPool::get_singleton()->yield();
		command_queue.flush();
	}
	if (DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->release_rendering_thread();
	}
}

void RenderingServerDefault::_init_renderer() {
	RenderingServerGlobals::threaded = separate_thread;

	RenderingServerGlobals::canvas = memnew(RendererCanvasCull);
	RenderingServerGlobals::viewport = memnew(RendererViewport);
	scene_cull = memnew(RendererSceneCull);
	RenderingServerGlobals::camera_attributes = memnew(RendererCameraAttributes);
	RenderingServerGlobals::scene = scene_cull;

	RendererCompositor *rasterizer = RendererCompositor::create();
	RenderingServerGlobals::rasterizer = rasterizer;
	ERR_FAIL_NULL_MSG(rasterizer, "No renderer could be created.");
	RenderingServerGlobals::utilities = rasterizer->get_utilities();
	rasterizer->initialize();

	RenderingServerGlobals::light_storage = rasterizer->get_light_storage();
	RenderingServerGlobals::material_storage = rasterizer->get_material_storage();
	RenderingServerGlobals::mesh_storage = rasterizer->get_mesh_storage();
	RenderingServerGlobals::particles_storage = rasterizer->get_particles_storage();
	RenderingServerGlobals::texture_storage = rasterizer->get_texture_storage();
	RenderingServerGlobals::gi = rasterizer->get_gi();
	RenderingServerGlobals::fog = rasterizer->get_fog();
	RenderingServerGlobals::canvas_render = rasterizer->get_canvas();

	scene_cull->set_scene_render(rasterizer->get_scene());
}

void RenderingServerDefault::_finish_renderer() {
	if (test_cube.is_valid()) {
		free_rid(test_cube);
		test_cube = RID();
	}

	if (RenderingServerGlobals::canvas != nullptr) {
		RenderingServerGlobals::canvas->finalize();
		memdelete(RenderingServerGlobals::canvas);
		RenderingServerGlobals::canvas = nullptr;
	}
	if (RenderingServerGlobals::rasterizer != nullptr) {
		RenderingServerGlobals::rasterizer->finalize();
	}
	if (RenderingServerGlobals::viewport != nullptr) {
		memdelete(RenderingServerGlobals::viewport);
		RenderingServerGlobals::viewport = nullptr;
	}
	if (RenderingServerGlobals::rasterizer != nullptr) {
		memdelete(RenderingServerGlobals::rasterizer);
		RenderingServerGlobals::rasterizer = nullptr;
	}
	if (scene_cull != nullptr) {
		memdelete(scene_cull);
		scene_cull = nullptr;
		RenderingServerGlobals::scene = nullptr;
	}
	if (RenderingServerGlobals::camera_attributes != nullptr) {
		memdelete(RenderingServerGlobals::camera_attributes);
		RenderingServerGlobals::camera_attributes = nullptr;
	}
	// The rasterizer's parts went with it.
	RenderingServerGlobals::utilities = nullptr;
	RenderingServerGlobals::light_storage = nullptr;
	RenderingServerGlobals::material_storage = nullptr;
	RenderingServerGlobals::mesh_storage = nullptr;
	RenderingServerGlobals::particles_storage = nullptr;
	RenderingServerGlobals::texture_storage = nullptr;
	RenderingServerGlobals::gi = nullptr;
	RenderingServerGlobals::fog = nullptr;
	RenderingServerGlobals::canvas_render = nullptr;
}

// The frame.

void RenderingServerDefault::own_force_draw(bool p_swap_buffers, double p_frame_step) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	emit_signal("frame_pre_draw");
	changes.store(0, std::memory_order_relaxed);
	if (separate_thread) {
		command_queue.push(this, &RenderingServerDefault::_draw_frame, p_swap_buffers, p_frame_step);
	} else {
		// Run as a flush would: calls that the renderer makes into this
		// server during the frame must not replay other threads' commands
		// in the middle of the cull.
		const bool was_flushing = CommandQueueMT::flushing;
		CommandQueueMT::flushing = true;
		_draw_frame(p_swap_buffers, p_frame_step);
		CommandQueueMT::flushing = was_flushing;
	}
}

void RenderingServerDefault::own_force_sync() {
	if (separate_thread) {
		command_queue.wait_until_drained();
	} else {
		command_queue.flush();
	}
}

void RenderingServerDefault::_draw_frame(bool p_swap_buffers, double p_frame_step) {
	RendererCompositor *rasterizer = RenderingServerGlobals::rasterizer;
	RendererUtilities *utilities = RenderingServerGlobals::utilities;
	ERR_FAIL_NULL(rasterizer);

	rasterizer->begin_frame(p_frame_step);
	const bool capturing = utilities->capturing_timings;
	if (capturing) {
		utilities->begin_timestamp_capture();
	}
	const uint64_t start = OS::get_singleton()->get_ticks_usec();
	if (capturing) {
		utilities->capture_timestamp("Prepare Render Frame");
	}
	// An XR server, once one exists, is told here that rendering begins.
	RenderingServerGlobals::scene->update();
	RenderingServerGlobals::canvas->update_dirty_items();
	const double setup_time = (OS::get_singleton()->get_ticks_usec() - start) / 1000.0;

	RenderingServerGlobals::particles_storage->update_particles();
	RenderingServerGlobals::scene->render_probes();
	RenderingServerGlobals::viewport->draw_viewports(p_swap_buffers);
	RenderingServerGlobals::canvas_render->update();
	rasterizer->end_frame(p_swap_buffers);
	// An XR server, once one exists, is told here that the frame has ended.

	RenderingServerGlobals::canvas->update_visibility_notifiers();
	RenderingServerGlobals::scene->update_visibility_notifiers();

	if (separate_thread) {
		CallQueue *messages = MessageQueue::get_singleton();
		if (messages != nullptr) {
			messages->push_callable(callable_mp(this, &RenderingServerDefault::_run_post_draw_steps));
		} else {
			ERR_PRINT("No message queue to run the frame's post-draw steps on the main thread.");
		}
	} else {
		_run_post_draw_steps();
	}

	// The profile. Sizes are signed, so that an empty list gives no pass.
	Vector<FrameTimingArea> new_profile;
	bool profile_built = false;
	if (utilities->get_captured_timestamps_count() > 0) {
		if (capturing) {
			new_profile.resize(utilities->get_captured_timestamps_count());
		}
		const uint64_t base_cpu = utilities->get_captured_timestamp_cpu_time(0);
		const uint64_t base_gpu = utilities->get_captured_timestamp_gpu_time(0);
		for (int64_t i = 0; i < int64_t(utilities->get_captured_timestamps_count()); i++) {
			const uint64_t cpu_time = utilities->get_captured_timestamp_cpu_time(i);
			const uint64_t gpu_time = utilities->get_captured_timestamp_gpu_time(i);
			const String name = utilities->get_captured_timestamp_name(i);
			if (name.begins_with("vp_")) {
				RenderingServerGlobals::viewport->handle_timestamp(name, cpu_time, gpu_time);
			}
			if (capturing && i < new_profile.size()) {
				// Differences are taken signed: a timestamp earlier than the
				// first gives a negative time, not a huge one.
				FrameTimingArea &entry = new_profile.write[i];
				entry.gpu_msec = double((int64_t(gpu_time) - int64_t(base_gpu)) / 1000) / 1000.0;
				entry.cpu_msec = double(int64_t(cpu_time) - int64_t(base_cpu)) / 1000.0;
				entry.name = name;
			}
		}
		profile_built = true;
	}
	{
		MutexLock lock(profile_mutex);
		if (profile_built) {
			frame_profile = new_profile;
		}
		frame_profile_frame = utilities->get_captured_timestamps_frame();
		frame_setup_time = setup_time;
	}

	if (print_gpu_profile) {
		_gpu_summary();
	}
	utilities->update_memory_info();
}

void RenderingServerDefault::_gpu_summary() {
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	if (gpu_profile_window_start == 0) {
		gpu_profile_window_start = now;
	}
	Vector<FrameTimingArea> profile;
	{
		MutexLock lock(profile_mutex);
		profile = frame_profile;
	}
	double total = 0.0;
	for (int64_t i = 0; i < int64_t(profile.size()) - 1; i++) {
		const String &name = profile[i].name;
		if (name.begins_with("<") || name.begins_with(">")) {
			continue;
		}
		const float step = float(profile[i + 1].gpu_msec - profile[i].gpu_msec);
		float *sum = gpu_profile_task_totals.getptr(name);
		if (sum == nullptr) {
			gpu_profile_task_totals.insert(name, step);
			gpu_profile_task_order.push_back(name);
		} else {
			*sum += step;
		}
	}
	if (!profile.is_empty()) {
		total = profile[profile.size() - 1].gpu_msec;
	}
	gpu_profile_frame_count++;
	if (OS::get_singleton()->get_ticks_usec() - gpu_profile_window_start <= 1000000) {
		return;
	}
	print_line("GPU PROFILE (total " + String::num(total) + "ms): ");
	for (const String &name : gpu_profile_task_order) {
		const float average = gpu_profile_task_totals[name] / gpu_profile_frame_count;
		if (double(average) > double(0.01f)) {
			print_line("\t-" + name + ": " + String::num(average) + "ms");
		}
	}
	gpu_profile_task_totals.clear();
	gpu_profile_task_order.clear();
	gpu_profile_window_start = OS::get_singleton()->get_ticks_usec();
	gpu_profile_frame_count = 0;
}

void RenderingServerDefault::_run_post_draw_steps() {
	while (true) {
		Callable callable;
		{
			MutexLock lock(frame_drawn_mutex);
			if (frame_drawn_callbacks.is_empty()) {
				break;
			}
			callable = frame_drawn_callbacks.front()->get();
			frame_drawn_callbacks.erase(frame_drawn_callbacks.front());
		}
		Variant result;
		Callable::CallError error;
		callable.callp(nullptr, 0, result, error);
		if (error.error != Callable::CallError::CALL_OK) {
			ERR_PRINT("Error calling frame drawn function: " + Variant::get_callable_error_text(callable, nullptr, 0, error));
		}
	}
	emit_signal("frame_post_draw");
}

// Freeing and the own calls.

void RenderingServerDefault::own_free_rid(RID p_rid) {
	if (_on_server_thread()) {
		command_queue.flush_when_pending();
		free_owned_rid(p_rid);
	} else {
		command_queue.push(this, &RenderingServerDefault::free_owned_rid, p_rid);
	}
}

void RenderingServerDefault::free_owned_rid(RID p_rid) {
	if (p_rid.is_null()) {
		return;
	}
	if (RenderingServerGlobals::utilities->free(p_rid)) {
		return;
	}
	if (RenderingServerGlobals::canvas->free(p_rid)) {
		return;
	}
	if (RenderingServerGlobals::viewport->free(p_rid)) {
		return;
	}
	RenderingServerGlobals::scene->free(p_rid);
}

void RenderingServerDefault::own_request_frame_drawn_callback(const Callable &p_callable) {
	MutexLock lock(frame_drawn_mutex);
	frame_drawn_callbacks.push_back(p_callable);
}

bool RenderingServerDefault::own_has_changed() const {
	return changes.load(std::memory_order_relaxed) > 0;
}

uint64_t RenderingServerDefault::own_get_rendering_info(RenderingInfo p_info) {
	return _on_server_ret<uint64_t>([this, p_info]() { return _get_rendering_info(p_info); });
}

uint64_t RenderingServerDefault::_get_rendering_info(RenderingInfo p_info) {
	RendererCanvasRender *canvas_render = RenderingServerGlobals::canvas_render;
	RenderingMethod *scene = RenderingServerGlobals::scene;
	switch (p_info) {
		case RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME:
			return uint64_t(int64_t(RenderingServerGlobals::viewport->get_total_objects_drawn()));
		case RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME:
			return uint64_t(int64_t(RenderingServerGlobals::viewport->get_total_primitives_drawn()));
		case RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME:
			return uint64_t(int64_t(RenderingServerGlobals::viewport->get_total_draw_calls_used()));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS:
			return canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_CANVAS);
		case RENDERING_INFO_PIPELINE_COMPILATIONS_MESH:
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_MESH) + uint32_t(scene->get_pipeline_compilations(PIPELINE_SOURCE_MESH)));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE:
			return uint32_t(scene->get_pipeline_compilations(PIPELINE_SOURCE_SURFACE));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW:
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_DRAW) + uint32_t(scene->get_pipeline_compilations(PIPELINE_SOURCE_DRAW)));
		case RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION:
			return uint32_t(canvas_render->get_pipeline_compilations(PIPELINE_SOURCE_SPECIALIZATION) + uint32_t(scene->get_pipeline_compilations(PIPELINE_SOURCE_SPECIALIZATION)));
		default:
			return RenderingServerGlobals::utilities->get_rendering_info(p_info);
	}
}

RenderingDevice::DeviceType RenderingServerDefault::own_get_video_adapter_type() const {
	return RenderingServerGlobals::utilities->get_video_adapter_type();
}

RID RenderingServerDefault::own_get_test_cube() {
	if (test_cube.is_null()) {
		test_cube = _build_test_cube();
	}
	return test_cube;
}

Color RenderingServerDefault::own_get_default_clear_color() {
	return _on_server_ret<Color>([]() { return RenderingServerGlobals::texture_storage->get_default_clear_color(); });
}

void RenderingServerDefault::own_set_default_clear_color(const Color &p_color) {
	_on_server([p_color]() {
		RenderingServerGlobals::texture_storage->set_default_clear_color(p_color);
	});
}

bool RenderingServerDefault::own_has_os_feature(const String &p_feature) const {
	if (RenderingServerGlobals::utilities == nullptr) {
		return false;
	}
	return RenderingServerGlobals::utilities->has_os_feature(p_feature);
}

void RenderingServerDefault::own_set_debug_generate_wireframes(bool p_generate) {
	RenderingServerGlobals::utilities->set_debug_generate_wireframes(p_generate);
}

double RenderingServerDefault::own_get_frame_setup_time_cpu() const {
	MutexLock lock(profile_mutex);
	return frame_setup_time;
}

bool RenderingServerDefault::own_is_on_render_thread() {
	return _on_server_thread();
}

void RenderingServerDefault::_call_callable(const Callable &p_callable) {
	Variant result;
	Callable::CallError error;
	p_callable.callp(nullptr, 0, result, error);
}

void RenderingServerDefault::own_call_on_render_thread(const Callable &p_callable) {
	if (_on_server_thread()) {
		command_queue.flush_when_pending();
		_call_callable(p_callable);
	} else {
		command_queue.push(this, &RenderingServerDefault::_call_callable, p_callable);
	}
}

bool RenderingServerDefault::own_has_feature(Features p_feature) const {
	return false;
}

void RenderingServerDefault::own_set_frame_timing_enabled(bool p_enable) {
	_on_server([p_enable]() { RenderingServerGlobals::utilities->capturing_timings = p_enable; });
}

Vector<RenderingServer::FrameTimingArea> RenderingServerDefault::own_get_frame_timing() const {
	MutexLock lock(profile_mutex);
	return frame_profile;
}

uint64_t RenderingServerDefault::own_get_frame_timing_frame() const {
	MutexLock lock(profile_mutex);
	return frame_profile_frame;
}

// The calls of the main loop that the operation table does not hold.

// In the separate-thread model these reach the renderer through the queue,
// so they never run beside a frame on the pump task; each still takes effect
// before the next frame the main thread queues.

void RenderingServerDefault::own_set_physics_interpolation_enabled(bool p_enabled) {
	_on_server([p_enabled]() {
		RenderingServerGlobals::canvas->set_physics_interpolation_enabled(p_enabled);
		RenderingServerGlobals::scene->set_physics_interpolation_enabled(p_enabled);
	});
}

void RenderingServerDefault::own_interpolation_tick() {
	_on_server([]() {
		RenderingServerGlobals::canvas->tick();
		RenderingServerGlobals::scene->tick();
	});
}

void RenderingServerDefault::own_interpolation_pre_draw(bool p_will_draw) {
	_on_server([p_will_draw]() {
		RenderingServerGlobals::scene->update_interpolation_frame(p_will_draw);
	});
}

void RenderingServerDefault::set_debug_probe_selection(const Vector3 &p_from, const Vector3 &p_direction) {
	_on_server([p_from, p_direction]() {
		RenderingServerGlobals::scene->set_debug_probe_selection(p_from, p_direction);
	});
}

void RenderingServerDefault::set_window_vsync_mode(DisplayServer::VSyncMode p_vsync_mode, DisplayServer::WindowID p_window) {
	request_redraw();
	if (_on_server_thread()) {
		command_queue.flush_when_pending();
		RenderingServerGlobals::viewport->set_vsync_mode(p_vsync_mode, p_window);
	} else {
		command_queue.push(this, &RenderingServerDefault::_set_vsync_mode, p_vsync_mode, p_window);
	}
}

void RenderingServerDefault::_set_vsync_mode(DisplayServer::VSyncMode p_vsync_mode, DisplayServer::WindowID p_window) {
	RenderingServerGlobals::viewport->set_vsync_mode(p_vsync_mode, p_window);
}

bool RenderingServerDefault::is_low_end_renderer() const {
	return RendererCompositor::is_low_end();
}

void RenderingServerDefault::set_print_gpu_profile(bool p_enable) {
	print_gpu_profile = p_enable;
	_on_server([p_enable]() { RenderingServerGlobals::utilities->capturing_timings = p_enable; });
}

Vector2i RenderingServerDefault::get_maximum_viewport_size() const {
	if (RenderingServerGlobals::utilities == nullptr) {
		return Vector2i();
	}
	return RenderingServerGlobals::utilities->get_maximum_viewport_size();
}

// A direct call; with a render thread it runs there instead, so that it never
// reaches the texture storage beside a frame.
RID RenderingServerDefault::own_texture_create_from_native_handle(TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, TextureLayeredType p_layered_type) {
	return _on_server_ret<RID>([=]() {
		return RenderingServerGlobals::texture_storage->texture_create_from_native_handle(p_type, p_format, p_native_handle, p_width, p_height, p_depth, p_layers, p_layered_type);
	});
}

// A mesh built from a list of surfaces: the handle is reserved here, and the
// steps run at once on the server thread (after the pending commands), at
// once elsewhere when the rasterizer allows it, or are recorded one by one.
// Run at once, the storage learns the path hint before the code; queued, the
// hint follows the code.
RID RenderingServerDefault::own_shader_create_from_code(const String &p_code, const String &p_path_hint) {
	RendererMaterialStorage *material_storage = RenderingServerGlobals::material_storage;
	const RID shader = material_storage->shader_allocate();
	ERR_FAIL_COND_V(shader.is_null(), RID());

	const bool on_server = _on_server_thread();
	if (on_server) {
		command_queue.flush_when_pending();
	}
	if (on_server || RenderingServerGlobals::rasterizer->can_create_resources_async()) {
		material_storage->shader_initialize(shader, false);
		material_storage->shader_set_path_hint(shader, p_path_hint);
		material_storage->shader_set_code(shader, p_code);
		return shader;
	}

	auto initialize = [material_storage, shader]() { material_storage->shader_initialize(shader, false); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(initialize)>, std::move(initialize));
	auto code = [material_storage, shader, p_code]() { material_storage->shader_set_code(shader, p_code); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(code)>, std::move(code));
	auto hint = [material_storage, shader, p_path_hint]() { material_storage->shader_set_path_hint(shader, p_path_hint); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(hint)>, std::move(hint));
	return shader;
}

RID RenderingServerDefault::own_material_create_from_shader(RID p_next_pass, int p_render_priority, RID p_shader) {
	RendererMaterialStorage *material_storage = RenderingServerGlobals::material_storage;
	const RID material = material_storage->material_allocate();
	ERR_FAIL_COND_V(material.is_null(), RID());

	auto steps = [material_storage, material, p_next_pass, p_render_priority, p_shader]() {
		material_storage->material_initialize(material);
		material_storage->material_set_next_pass(material, p_next_pass);
		material_storage->material_set_render_priority(material, p_render_priority);
		material_storage->material_set_shader(material, p_shader);
	};
	const bool on_server = _on_server_thread();
	if (on_server) {
		command_queue.flush_when_pending();
	}
	if (on_server || RenderingServerGlobals::rasterizer->can_create_resources_async()) {
		steps();
		return material;
	}
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(steps)>, std::move(steps));
	return material;
}

RID RenderingServerDefault::own_mesh_create_from_surfaces(const Vector<RenderingServer::SurfaceData> &p_surfaces, int p_blend_shape_count) {
	RendererMeshStorage *mesh_storage = RenderingServerGlobals::mesh_storage;
	RenderingMethod *scene = RenderingServerGlobals::scene;
	const RID mesh = mesh_storage->mesh_allocate();
	ERR_FAIL_COND_V(mesh.is_null(), RID());

	const bool on_server = _on_server_thread();
	if (on_server) {
		command_queue.flush_when_pending();
	}
	if (on_server || RenderingServerGlobals::rasterizer->can_create_resources_async()) {
		mesh_storage->mesh_initialize(mesh);
		mesh_storage->mesh_set_blend_shape_count(mesh, p_blend_shape_count);
		for (const SurfaceData &surface : p_surfaces) {
			mesh_storage->mesh_add_surface(mesh, surface);
		}
		scene->mesh_generate_pipelines(mesh, on_server);
		return mesh;
	}

	auto initialize = [mesh_storage, mesh]() { mesh_storage->mesh_initialize(mesh); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(initialize)>, std::move(initialize));
	auto blend_shapes = [mesh_storage, mesh, p_blend_shape_count]() { mesh_storage->mesh_set_blend_shape_count(mesh, p_blend_shape_count); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(blend_shapes)>, std::move(blend_shapes));
	for (const SurfaceData &surface : p_surfaces) {
		auto add_surface = [mesh_storage, mesh, surface]() { mesh_storage->mesh_add_surface(mesh, surface); };
		command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(add_surface)>, std::move(add_surface));
	}
	auto pipelines = [scene, mesh]() { scene->mesh_generate_pipelines(mesh, true); };
	command_queue.push(this, &RenderingServerDefault::_run_closure<decltype(pipelines)>, std::move(pipelines));
	return mesh;
}
