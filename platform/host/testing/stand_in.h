#pragma once

// Test side of the application, run-loop and system-service stand-ins.
// `StandInScope` puts every area back to its defaults when it starts and when
// it ends; `ManualClock` makes run-loop time a value the test moves;
// `ExitHook` turns the process exit into an unwind to `Application::run`.

#include "platform/host/alert.h"
#include "platform/host/application.h"
#include "platform/host/bundle.h"
#include "platform/host/notifier.h"
#include "platform/host/process_info.h"
#include "platform/host/run_loop.h"
#include "platform/host/system_info.h"
#include "platform/host/trust_store.h"
#include "platform/host/volumes.h"
#include "platform/host/workspace.h"

namespace host::testing {

// Clears the shared application, the main run loop, bundles, workspace,
// notifications, alerts, system answers, volumes and the trust store path.
void reset_stand_in();

class StandInScope {
public:
	StandInScope() { reset_stand_in(); }
	~StandInScope() { reset_stand_in(); }
};

class ManualClock {
public:
	explicit ManualClock(double p_start = 1000.0);
	~ManualClock();
	double now() const;
	void set(double p_seconds);
	void advance(double p_seconds);
};

class ExitHook {
public:
	ExitHook();
	~ExitHook();
	// The status of the last exit, or -1.
	int get_status() const;
};

} // namespace host::testing
