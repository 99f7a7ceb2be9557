#pragma once

// The script-facing mutex: a counted reference around the engine's
// recursive mutex.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"

namespace CoreBind {

class Mutex : public RefCounted {
	OVCLASS(Mutex, RefCounted);

	::Mutex mutex;

protected:
	static void _bind_methods();

public:
	void lock();
	bool try_lock();
	void unlock();
};

} // namespace CoreBind
