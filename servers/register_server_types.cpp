#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/audio/audio_server.h"
#include "servers/camera/camera_server.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_2d/navigation_server_2d_manager.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/navigation_3d/navigation_server_3d_manager.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_2d/physics_server_2d_manager.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/physics_3d/physics_server_3d_manager.h"
#include "servers/rendering/rendering_server.h"
#include "servers/text/text_server_dummy.h"

namespace {

PhysicsServer3D *_create_dummy_physics_server_3d() {
	return memnew(PhysicsServer3DDummy);
}

PhysicsServer2D *_create_dummy_physics_server_2d() {
	return memnew(PhysicsServer2DDummy);
}

void _add_singleton(const char *p_name, Object *p_object) {
	Engine::get_singleton()->add_singleton(Engine::Singleton(p_name, p_object));
}

} // namespace

void register_server_classes() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Extensions");

	GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer2DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer3DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, NavigationServer2DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	GLOBAL_DEF_RST(PropertyInfo(Variant::STRING, NavigationServer3DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	if (PhysicsServer2DManager::get_singleton()) {
		PhysicsServer2DManager::get_singleton()->register_server("Dummy", callable_mp_static(&_create_dummy_physics_server_2d));
	}
	if (PhysicsServer3DManager::get_singleton()) {
		PhysicsServer3DManager::get_singleton()->register_server("Dummy", callable_mp_static(&_create_dummy_physics_server_3d));
	}
	if (!ClassDB::class_exists("TextServerDummy")) {
		ClassDB::register_class<TextServerDummy>();
	}

	OS::get_singleton()->benchmark_end_measure("Servers", "Register Extensions");
}

void unregister_server_classes() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Unregister Extensions");
	// The class records stay until the class registry's own clean-up.
	OS::get_singleton()->benchmark_end_measure("Servers", "Unregister Extensions");
}

void register_server_singletons() {
	OS::get_singleton()->benchmark_begin_measure("Servers", "Register Singletons");
	_add_singleton("AudioServer", AudioServer::get_singleton());
	_add_singleton("CameraServer", CameraServer::get_singleton());
	_add_singleton("DisplayServer", DisplayServer::get_singleton());
	_add_singleton("NativeMenu", NativeMenu::get_singleton());
	_add_singleton("RenderingServer", RenderingServer::get_singleton());
	_add_singleton("NavigationServer2D", NavigationServer2D::get_singleton());
	_add_singleton("NavigationServer3D", NavigationServer3D::get_singleton());
	_add_singleton("PhysicsServer2D", PhysicsServer2D::get_singleton());
	_add_singleton("PhysicsServer3D", PhysicsServer3D::get_singleton());
	// "XRServer" joins once the XR server is an engine object.
	OS::get_singleton()->benchmark_end_measure("Servers", "Register Singletons");
}
