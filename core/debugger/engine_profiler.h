#pragma once

// A profiler that scripts and native extensions supply: once bound under a
// name it is driven by the engine debugger's registry like a native one, and
// forwards each call to its "_toggle", "_add_frame" and "_tick" overrides.

#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"

class EngineProfiler : public RefCounted {
	OVCLASS(EngineProfiler, RefCounted);

	String registration;

protected:
	static void _bind_methods();

	OVVIRTUAL(_toggle, bool, Array)
	OVVIRTUAL(_add_frame, Array)
	OVVIRTUAL(_tick, double, double, double, double)

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add_frame(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !registration.is_empty(); }

	EngineProfiler() {}
	virtual ~EngineProfiler();
};
