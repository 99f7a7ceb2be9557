#include "main/main.h"

#include "core/os/os.h"

void Main::cleanup(bool p_force) {
	if (OS::get_singleton()) {
		OS::get_singleton()->finalize();
	}
}
