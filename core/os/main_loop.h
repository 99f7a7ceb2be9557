#pragma once

// The object the engine drives once per frame and once per physics step. The
// scene tree derives from it; a project may instead name its own main-loop
// class or script, whose hooks this base calls.

#include "core/object/ovvirtual.h"

class MainLoop : public Object {
	OVCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	OVVIRTUAL(_initialize)
	OVVIRTUAL_R(bool, _physics_process, double)
	OVVIRTUAL_R(bool, _process, double)
	OVVIRTUAL(_finalize)

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	virtual void initialize();
	virtual void before_physics_step() {}
	// True asks the engine to quit.
	virtual bool physics_process(double p_time);
	virtual void after_physics_step() {}
	// True asks the engine to quit.
	virtual bool process(double p_time);
	// Runs the hook, then releases the script before the engine tears down the rest.
	virtual void finalize();

	MainLoop() {}
	~MainLoop() override {}
};
