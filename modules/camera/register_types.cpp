#include "modules/camera/register_types.h"

#include "modules/camera/camera_macos.h"

void initialize_camera_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	CameraServer::make_default<CameraMacOS>();
}

void uninitialize_camera_module(ModuleInitializationLevel p_level) {
}
