#pragma once

// The script-facing semaphore: a counted reference around the engine's
// semaphore.

#include "core/object/ref_counted.h"
#include "core/os/semaphore.h"

namespace CoreBind {

class Semaphore : public RefCounted {
	OVCLASS(Semaphore, RefCounted);

	::Semaphore semaphore;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	void _post_bind_compat_93605();

public:
	void wait();
	bool try_wait();
	void post(int p_count = 1);
};

} // namespace CoreBind
