#include "core/config/engine.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

Engine *Engine::singleton = nullptr;

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name) :
		name(p_name),
		ptr(p_ptr),
		class_name(p_class_name) {
}

Engine *Engine::get_singleton() {
	return singleton;
}

/* Physics and frame rate */

void Engine::set_physics_ticks_per_second(int p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second.set(p_ips);
}

int Engine::get_physics_ticks_per_second() const {
	return physics_ticks_per_second.get();
}

int Engine::get_effective_physics_ticks_per_second() const {
	const int ticks = int(get_physics_ticks_per_second() * speed_factor.get());
	return ticks < 1 ? 1 : ticks;
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame.set(p_max_physics_steps);
}

int Engine::get_max_physics_steps_per_frame() const {
	return max_physics_steps_per_frame.get();
}

int Engine::get_effective_max_physics_steps_per_frame() const {
	const int steps = int(get_max_physics_steps_per_frame() * speed_factor.get());
	return steps < get_max_physics_steps_per_frame() ? get_max_physics_steps_per_frame() : steps;
}

void Engine::set_max_fps(int p_fps) {
	max_fps.set(p_fps > 0 ? p_fps : 0);
	// The rendering device takes the cap too once it exists; none is built
	// into this program yet.
}

int Engine::get_max_fps() const {
	return max_fps.get();
}

void Engine::set_audio_output_latency(int p_msec) {
	audio_output_latency.set(p_msec > 1 ? p_msec : 1);
}

int Engine::get_audio_output_latency() const {
	return audio_output_latency.get();
}

double Engine::get_frames_per_second() const {
	return frames_per_second.get();
}

/* Time */

void Engine::set_time_scale(double p_scale) {
	time_scale.set(p_scale);
}

double Engine::get_time_scale() const {
	return time_scale.get();
}

double Engine::get_effective_time_scale() const {
	return freeze_time_scale.is_set() ? 0.0 : time_scale.get() * speed_factor.get();
}

void Engine::set_speed_factor(double p_speed_factor) {
	ERR_FAIL_COND_MSG(!(p_speed_factor > 0), "The speed factor must be greater than 0.");
	speed_factor.set(p_speed_factor);
}

double Engine::get_speed_factor() const {
	return speed_factor.get();
}

void Engine::set_freeze_time_scale(bool p_frozen) {
	freeze_time_scale.set_to(p_frozen);
}

bool Engine::is_time_scale_frozen() const {
	return freeze_time_scale.is_set();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix.set(p_threshold < 0 ? 0 : p_threshold);
}

double Engine::get_physics_jitter_fix() const {
	return physics_jitter_fix.get();
}

/* Frames and start-up switches */

void Engine::note_frame_drawn() {
	frames_drawn.increment();
	if (server_syncs_pending.is_set()) {
		server_syncs_pending.clear();
		server_syncs.increment();
	}
}

void Engine::note_server_sync() {
	server_syncs_pending.set();
}

uint64_t Engine::get_server_syncs() const {
	return server_syncs.get();
}

uint64_t Engine::get_frames_drawn() const {
	return frames_drawn.get();
}

void Engine::set_frame_delay_msec(uint32_t p_msec) {
	frame_delay_msec = p_msec;
}

uint32_t Engine::get_frame_delay_msec() const {
	return frame_delay_msec;
}

void Engine::set_write_movie_path(const String &p_path) {
	write_movie_path = p_path;
}

String Engine::get_write_movie_path() const {
	return write_movie_path;
}

void Engine::set_embedded_in_editor(bool p_enabled) {
	embedded_in_editor = p_enabled;
}

bool Engine::is_embedded_in_editor() const {
	return embedded_in_editor;
}

int32_t Engine::get_gpu_index() const {
	return gpu_index;
}

bool Engine::is_generating_spirv_debug_info() const {
	return generate_spirv_debug_info;
}

/* Printing */

void Engine::set_print_to_stdout(bool p_enabled) {
	CoreGlobals::print_line_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return CoreGlobals::print_line_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	CoreGlobals::print_error_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return CoreGlobals::print_error_enabled;
}

void Engine::print_header_line(const String &p_string) const {
	if (print_header) {
		print_line(p_string);
	}
}

void Engine::print_header_line_rich(const String &p_string) const {
	if (print_header) {
		print_line_rich(p_string);
	}
}

/* Singleton registry */

void Engine::add_singleton(const Singleton &p_singleton) {
	MutexLock lock(singleton_mutex);
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
	if (p_singleton.user_created && p_singleton.ptr != nullptr) {
		user_created_ids[p_singleton.name] = p_singleton.ptr->get_instance_id();
	}
}

bool Engine::has_singleton(const StringName &p_name) const {
	MutexLock lock(singleton_mutex);
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	MutexLock lock(singleton_mutex);
	Object *const *E = singleton_ptrs.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	const ObjectID *id = user_created_ids.getptr(p_name);
	if (id != nullptr) {
		Object *object = ObjectDB::get_instance(*id);
		ERR_FAIL_NULL_V_MSG(object, nullptr, vformat("The object of singleton '%s' was freed.", p_name));
		return object;
	}
	return *E;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	MutexLock lock(singleton_mutex);
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name) {
			return E.user_created;
		}
	}
	return false;
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	MutexLock lock(singleton_mutex);
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	for (const Singleton &E : singletons) {
		if (E.name == p_name) {
			return E.editor_only;
		}
	}
	return false;
}

void Engine::remove_singleton(const StringName &p_name) {
	MutexLock lock(singleton_mutex);
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		if (E->get().name == p_name) {
			singletons.erase(E);
			break;
		}
	}
	singleton_ptrs.erase(p_name);
	user_created_ids.erase(p_name);
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	MutexLock lock(singleton_mutex);
	for (const Singleton &E : singletons) {
		p_singletons->push_back(E);
	}
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	// An extra instance never clears the engine's one.
	if (singleton == this) {
		singleton = nullptr;
	}
}

bool Engine::is_validation_layers_enabled() const {
	return use_validation_layers;
}
