#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void EngineProfiler::_bind_methods() {
	OVVIRTUAL_BIND(_toggle, "enable", "options");
	OVVIRTUAL_BIND(_add_frame, "data");
	OVVIRTUAL_BIND(_tick, "frame_time", "process_time", "physics_time", "physics_frame_time");
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	_ovvirtual__toggle_call(p_enable, p_opts);
}

void EngineProfiler::add_frame(const Array &p_data) {
	_ovvirtual__add_frame_call(p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	_ovvirtual__tick_call(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

static void _profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

static void _profiler_add_frame(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add_frame(p_data);
}

static void _profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	// A name that another profiler holds is refused: binding under it would
	// report success and let this object's unbind remove the other's entry.
	ERR_FAIL_COND_V(EngineDebugger::has_profiler(p_name), ERR_ALREADY_IN_USE);
	EngineDebugger::ProfilerEntry entry(this, _profiler_toggle, _profiler_add_frame, _profiler_tick);
	registration = p_name;
	EngineDebugger::register_profiler(p_name, entry);
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(registration);
	registration = String();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
