#pragma once

// The rendering server the engine runs. Every operation of the interface is
// either a forwarder, which hands the call to the renderer object that does
// the work (at once on the server thread, or recorded in the command queue
// and replayed there), or one of the front end's own calls: start-up, the
// frame, frees and queries.
//
// Two thread models, chosen at construction: in-line (the renderer runs on
// the main thread, which replays other threads' calls when it flushes) and
// separate thread (a pump task of the worker pool runs the renderer and
// replays every call).
//
// The forwarders are expanded from the operation table; the mode and target
// of each one are data in rendering_server_default_forward.inc.

#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

#include <atomic>

class RendererSceneCull;

class RenderingServerDefault : public RenderingServer {
	OVCLASS(RenderingServerDefault, RenderingServer);

public:
	// How a forwarder reaches its target.
	enum class ForwardMode {
		QUEUED, // on the server thread at once, else pushed
		RETURN, // on the server thread at once, else pushed and waited for with a result
		SYNC, // on the server thread at once, else pushed and waited for
		DIRECT, // at once on the calling thread
		CREATE, // allocate here, initialise at once on the server thread, else pushed
		CREATE_ASYNC, // as CREATE, but initialised at once where the rasterizer allows
		OWN, // written by hand (own_<name>)
	};

	// The change counter: calls that count as a change add 1; force_draw
	// resets it; has_changed asks whether it is above 0.
	static std::atomic<int32_t> changes;
	static void request_redraw() { changes.fetch_add(1, std::memory_order_relaxed); }

private:
	RID test_cube;
	// Any thread may add a callback; the main thread runs them.
	Mutex frame_drawn_mutex;
	List<Callable> frame_drawn_callbacks;

	// The last completed frame's profile. draw_frame writes it on the server
	// thread; the getters read it on any thread, so it is guarded.
	mutable Mutex profile_mutex;
	uint64_t frame_profile_frame = 0;
	Vector<FrameTimingArea> frame_profile;
	double frame_setup_time = 0;

	std::atomic<bool> print_gpu_profile{ false };
	// Summed GPU milliseconds per timestamp name, in the order names entered.
	HashMap<String, float> gpu_profile_task_totals;
	Vector<String> gpu_profile_task_order;
	uint64_t gpu_profile_window_start = 0;
	uint32_t gpu_profile_frame_count = 0;

	mutable CommandQueueMT command_queue;

	std::atomic<Thread::ID> server_thread{ Thread::MAIN_ID };
	int64_t server_task_id = -1;
	std::atomic<bool> exit_requested{ false };
	bool separate_thread = false;

	// Runs a recorded closure (the body of a queued, returning or
	// synchronised forwarder) when the queue replays it.
	template <typename L>
	void _run_closure(L p_closure) { p_closure(); }
	template <typename R, typename L>
	R _run_closure_ret(L p_closure) { return p_closure(); }

	template <typename F, typename R, typename... A>
	R _forward(A &&...p_args) const;

	bool _on_server_thread() const { return Thread::get_caller_id() == server_thread.load(std::memory_order_relaxed); }

	// The scene cull behind RenderingServerGlobals::scene, owned here.
	RendererSceneCull *scene_cull = nullptr;

	// Runs p_closure on the server thread: at once in the in-line model or
	// when called there, else recorded, so that calls of the main thread that
	// touch the renderer never run beside a frame on the pump task.
	template <typename L>
	void _on_server(L p_closure) {
		if (!separate_thread || _on_server_thread()) {
			p_closure();
		} else {
			command_queue.push(this, &RenderingServerDefault::_run_closure<L>, std::move(p_closure));
		}
	}
	// The same for a query: off the pump task it waits for the answer.
	template <typename R, typename L>
	R _on_server_ret(L p_closure) const {
		if (!separate_thread || _on_server_thread()) {
			return p_closure();
		}
		R result{};
		command_queue.push_with_result(const_cast<RenderingServerDefault *>(this), &RenderingServerDefault::_run_closure_ret<R, L>, &result, std::move(p_closure));
		return result;
	}

	// The front end's own routines.
	void free_owned_rid(RID p_rid);
	void _init_renderer();
	void _finish_renderer();
	void _draw_frame(bool p_swap_buffers, double p_frame_step);
	void _run_post_draw_steps();
	void _pump_loop();
	void _take_server_thread(int64_t p_task_id);
	void _request_exit();
	void _call_callable(const Callable &p_callable);
	void _set_vsync_mode(DisplayServer::VSyncMode p_vsync_mode, DisplayServer::WindowID p_window);
	void _gpu_summary();
	uint64_t _get_rendering_info(RenderingInfo p_info);

public:
	// The operations of the table.
#define RSD_DECL_VIRTUAL(m_ret, m_name, m_const, m_params, ...) m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override;
#define RSD_DECL_IMPL(...)
#define RSD_DECL_WRAP(...)
#define RS_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) OP_INVOKE(RSD_DECL_, m_kind, m_ret, m_name, m_const, m_params)
#define RS_CONSTANTS(m_group)
#include "servers/rendering/rendering_server_ops.inc"
#undef RS_OP
#undef RS_CONSTANTS
#undef RSD_DECL_VIRTUAL
#undef RSD_DECL_IMPL
#undef RSD_DECL_WRAP

	// Start-up: the in-line model builds the renderer here; the separate
	// model starts the pump task and builds it there.
	void init() override;
	// Shutdown: frees the renderer (and ends the pump task).
	void finish();

	// Calls of the main loop and the engine that the table does not hold.
	void own_set_physics_interpolation_enabled(bool p_enabled);
	void own_interpolation_tick();
	void own_interpolation_pre_draw(bool p_will_draw);
	void set_debug_probe_selection(const Vector3 &p_from, const Vector3 &p_direction);
	void set_window_vsync_mode(DisplayServer::VSyncMode p_vsync_mode, DisplayServer::WindowID p_window);
	bool is_low_end_renderer() const;
	void set_print_gpu_profile(bool p_enable);
	Vector2i get_maximum_viewport_size() const;

	// The hand-written bodies of the table's own operations, reached through
	// the operations of the same name.
	void own_free_rid(RID p_rid);
	void own_request_frame_drawn_callback(const Callable &p_callable);
	bool own_has_changed() const;
	uint64_t own_get_rendering_info(RenderingInfo p_info);
	RenderingDevice::DeviceType own_get_video_adapter_type() const;
	RID own_get_test_cube();
	Color own_get_default_clear_color();
	void own_set_default_clear_color(const Color &p_color);
	bool own_has_os_feature(const String &p_feature) const;
	void own_set_debug_generate_wireframes(bool p_generate);
	double own_get_frame_setup_time_cpu() const;
	void own_force_sync();
	void own_force_draw(bool p_swap_buffers, double p_frame_step);
	bool own_is_on_render_thread();
	void own_call_on_render_thread(const Callable &p_callable);
	bool own_has_feature(Features p_feature) const;
	void own_set_frame_timing_enabled(bool p_enable);
	Vector<FrameTimingArea> own_get_frame_timing() const;
	uint64_t own_get_frame_timing_frame() const;
	RID own_texture_create_from_native_handle(TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, TextureLayeredType p_layered_type);
	RID own_mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count);
	RID own_shader_create_from_code(const String &p_code, const String &p_path_hint);
	RID own_material_create_from_shader(RID p_next_pass, int p_render_priority, RID p_shader);


	explicit RenderingServerDefault(bool p_create_thread = false);
	~RenderingServerDefault() override;
};
