// The older script-facing signatures of RenderingServer.

#include "servers/rendering/rendering_server.h"

#include "core/error/error_macros.h"
#include "servers/server_op_bind.h"

#include <atomic>

namespace {

// Set by the first call of each deprecated operation; never cleared. Atomic,
// so that two threads calling at once still print one warning.
std::atomic<bool> instance_set_interpolated_warned{ false };
std::atomic<bool> instance_reset_physics_interpolation_warned{ false };

} // namespace

void RenderingServer::_instance_set_interpolated_bind_compat_104269(RID p_instance, bool p_interpolated) {
	if (instance_set_interpolated_warned.exchange(true)) {
		return;
	}
	WARN_PRINT("instance_set_interpolated() is deprecated.");
}

void RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269(RID p_instance) {
	if (instance_reset_physics_interpolation_warned.exchange(true)) {
		return;
	}
	WARN_PRINT("instance_reset_physics_interpolation() is deprecated.");
}

void RenderingServer::_bind_compatibility_methods() {
	_op_bind_method("instance_set_interpolated", &RenderingServer::_instance_set_interpolated_bind_compat_104269, {}, true);
	_op_bind_method("instance_reset_physics_interpolation", &RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269, {}, true);
}
