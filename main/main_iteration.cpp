#include "main/main.h"

#include "main/performance.h"

#include "main/main_timer_sync.h"

#include "core/extension/ovextension_manager.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "scene/main/scene_tree.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/rendering/rendering_server.h"


FrameTimer Main::frame_timer;

namespace {

// The servers a frame drives. Each may be absent (a start-up that brought up
// only some of them, or a test); an absent server is skipped.
void _physics_sync() {
	if (PhysicsServer3D *ps = PhysicsServer3D::get_singleton()) {
		ps->sync();
		ps->flush_queries();
	}
	if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
		ps->sync();
		ps->flush_queries();
	}
}

void _physics_end_sync_only() {
	if (PhysicsServer3D *ps = PhysicsServer3D::get_singleton()) {
		ps->end_sync();
	}
	if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
		ps->end_sync();
	}
}

void _physics_end_sync_and_step(double p_step) {
	if (PhysicsServer3D *ps = PhysicsServer3D::get_singleton()) {
		ps->end_sync();
		ps->step((float)p_step);
	}
	if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
		ps->end_sync();
		ps->step((float)p_step);
	}
}

void _navigation_physics_process(double p_step) {
	if (NavigationServer2D *ns = NavigationServer2D::get_singleton()) {
		ns->physics_process(p_step);
	}
	if (NavigationServer3D *ns = NavigationServer3D::get_singleton()) {
		ns->physics_process(p_step);
	}
}

void _navigation_process(double p_step) {
	if (NavigationServer2D *ns = NavigationServer2D::get_singleton()) {
		ns->process(p_step);
	}
	if (NavigationServer3D *ns = NavigationServer3D::get_singleton()) {
		ns->process(p_step);
	}
}

void _flush_queue(MessageQueue *p_queue) {
	if (p_queue) {
		p_queue->flush();
	}
}

// "%d (%s mspf)" with exactly two decimals.
String _fps_report(uint32_t p_frames) {
	const double mspf = p_frames ? 1000.0 / p_frames : 0.0;
	return vformat("Project FPS: %d (%s mspf)", (int64_t)p_frames, String::num(mspf, 2).pad_decimals(2));
}

} // namespace

bool Main::iteration() {
	OS *os = OS::get_singleton();
	Engine *eng = Engine::get_singleton();
	MainLoop *main_loop = os->get_main_loop();

	// 1.
	iteration_depth++;
	const uint64_t ticks = os->get_ticks_usec();
	eng->frame_ticks.set(ticks);
	frame_timer.set_frame_ticks_usec(ticks);
	frame_timer.set_fixed_rate(fixed_fps);

	// 2.
	const uint64_t elapsed = ticks - last_frame_ticks_usec;

	// 3. Read once per frame.
	const int physics_ticks_per_second = eng->get_effective_physics_ticks_per_second();
	const double physics_step = 1.0 / physics_ticks_per_second;
	const double time_scale = eng->get_effective_time_scale();

	// 4.
	FrameSteps steps = frame_timer.advance(physics_step, physics_ticks_per_second);
	eng->process_step.set(steps.process_step);
	eng->physics_interpolation_fraction.set(steps.interpolation_fraction);
	const double draw_step = steps.process_step * time_scale;

	// 5.
	fps_window_usec += (uint32_t)elapsed;
	last_frame_ticks_usec = ticks;

	// 6. The step limit, only without a fixed frame rate.
	const int max_physics_steps = eng->get_effective_max_physics_steps_per_frame();
	if (fixed_fps == -1 && steps.physics_steps > max_physics_steps) {
		steps.process_step -= (steps.physics_steps - max_physics_steps) * physics_step;
		steps.physics_steps = max_physics_steps;
	}

	// 7. The XR server's interfaces process here once the XR server keeps a
	// list of initialised interfaces; it holds only the primary one so far.

	// 8. The fixed physics steps.
	bool quit = false;
	Input *input_singleton = Input::get_singleton();
	const bool agile_flushing = input_singleton && input_singleton->is_agile_event_flushing();
	uint64_t physics_ticks = 0;
	const double physics_delta = physics_step * time_scale;
	for (int i = 0; i < steps.physics_steps; i++) {
		if (agile_flushing) {
			input_singleton->flush_buffered_events();
		}
		eng->in_physics_frame.set();
		eng->physics_frames.increment();
		const uint64_t physics_begin = os->get_ticks_usec();

		main_loop->before_physics_step();
		_physics_sync();

		if (main_loop->physics_process(physics_delta)) {
			_physics_end_sync_only();
			eng->in_physics_frame.clear();
			quit = true;
			break;
		}

		const uint64_t navigation_begin = os->get_ticks_usec();
		_navigation_physics_process(physics_delta);
		const uint64_t navigation_ticks = os->get_ticks_usec() - navigation_begin;
		if (navigation_ticks > max_navigation_usec) {
			max_navigation_usec = navigation_ticks;
		}

		_flush_queue(message_queue);
		_physics_end_sync_and_step(physics_delta);
		_flush_queue(message_queue);

		main_loop->after_physics_step();

		const uint64_t physics_used = os->get_ticks_usec() - physics_begin;
		if (physics_used > physics_ticks) {
			physics_ticks = physics_used;
		}
		if (physics_used > max_physics_usec) {
			max_physics_usec = physics_used;
		}
		eng->in_physics_frame.clear();
	}

	// 9.
	if (agile_flushing) {
		input_singleton->flush_buffered_events();
	}

	// 10. Process.
	const uint64_t process_begin = os->get_ticks_usec();
	const double process_delta = steps.process_step * time_scale;
	if (main_loop->process(process_delta)) {
		quit = true;
	}
	_flush_queue(message_queue);
	_navigation_process(process_delta);

	// 11. Draw.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		rs->force_sync();
		// A rendering device with resources waiting also draws; the device
		// keeps no such queue yet, so nothing is pending.
		const bool pending = false;
		DisplayServer *ds = DisplayServer::get_singleton();
		const bool display_can_draw = ds && (ds->can_any_window_draw() || ds->has_additional_outputs());
		const bool present = display_can_draw && rs->is_render_loop_enabled();
		if (present || pending) {
			if (!redraw_forced && os->is_in_low_processor_usage_mode()) {
				if (rs->has_changed()) {
					rs->force_draw(present, draw_step);
					eng->note_frame_drawn();
				}
			} else {
				rs->force_draw(present || redraw_forced, draw_step);
				eng->note_frame_drawn();
				redraw_forced = false;
			}
		}
	}

	// 12.
	const uint64_t process_ticks = os->get_ticks_usec() - process_begin;
	if (process_ticks > max_process_usec) {
		max_process_usec = process_ticks;
	}
	const uint64_t frame_end = os->get_ticks_usec();

	// 13. Per-frame hooks: native extensions, then the script languages.
	if (OVExtensionManager *extensions = OVExtensionManager::get_singleton()) {
		extensions->frame();
	}
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->frame();
	}
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->update();
	}
	if (EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->frame_update(frame_end - ticks, process_ticks, physics_ticks, physics_step);
	}

	// 14.
	fps_window_frames++;
	eng->process_frames.increment();

	// 15. The report window closes after more than a second.
	if (fps_window_usec > 1000000) {
		if (fps_reports_to_skip > 0) {
			fps_reports_to_skip--;
		} else if (print_fps_requested || bool(GLOBAL_GET("debug/settings/stdout/print_fps"))) {
			print_line(_fps_report(fps_window_frames));
		}
		eng->frames_per_second.set((double)fps_window_frames);
		if (performance) {
			performance->set_process_time(max_process_usec / 1000000.0);
			performance->set_physics_process_time(max_physics_usec / 1000000.0);
			performance->set_navigation_process_time(max_navigation_usec / 1000000.0);
		}
		max_process_usec = 0;
		max_physics_usec = 0;
		max_navigation_usec = 0;
		fps_window_usec %= 1000000;
		fps_window_frames = 0;
	}

	// 16.
	iteration_depth--;

	// 17.
	if (movie_writer) {
		movie_writer->add_frame();
	}

	// 18. The count compares unsigned: a negative count never ends the loop.
	if (quit_after_frames != 0 && eng->process_frames.get() >= (uint64_t)quit_after_frames) {
		quit = true;
	}

	// 19. Frame pacing, not under a fixed frame rate.
	if (fixed_fps == -1) {
		DisplayServer *ds = DisplayServer::get_singleton();
		const bool can_draw = ds && ds->window_can_draw(DisplayServer::MAIN_WINDOW_ID);
		SceneTree *tree = SceneTree::get_singleton();
		const bool wake_for_events = tree && tree->is_accessibility_enabled();
		os->add_frame_delay(can_draw, wake_for_events);
	}

	return quit;
}

bool Main::is_in_iteration() {
	return iteration_depth > 0;
}

void Main::request_redraw() {
	redraw_forced = true;
}
