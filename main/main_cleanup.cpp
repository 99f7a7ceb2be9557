#include "main/main.h"

#include "main/performance.h"

#include "core/extension/ovextension_manager.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "drivers/register_driver_types.h"
#include "modules/camera/register_types.h"
#include "modules/ovscript/register_types.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "scene/theme/theme_db.h"
#include "servers/audio/audio_server.h"
#include "servers/camera/camera_server.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/navigation_2d/navigation_server_2d_manager.h"
#include "servers/navigation_3d/navigation_server_3d_manager.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_2d/physics_server_2d_manager.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_3d/physics_server_3d_manager.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/text/text_server_manager.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"


namespace {

// Deletes an object of the start-up state and clears its pointer; an absent
// one is skipped.
template <typename T>
void _cleanup_delete(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

} // namespace

void Main::cleanup(bool p_force) {
	OS *os = OS::get_singleton();

	// 1.
	os->benchmark_begin_measure("Shutdown", "Main::Cleanup");

	// 2.
	if (!p_force) {
		ERR_FAIL_COND(!_start_success);
	}

	// 3. Nothing printed from here on reaches the logs.
	CoreGlobals::print_ready = false;

	// 4. Native extensions' shutdown callbacks.
	OVExtensionManager *extension_manager = OVExtensionManager::get_singleton();
	if (extension_manager) {
		extension_manager->shutdown();
	}

	// 5.
	if (TextServerManager *tsm = TextServerManager::get_singleton()) {
		for (int i = 0; i < tsm->get_interface_count(); i++) {
			Ref<TextServer> ts = tsm->get_interface(i);
			if (ts.is_valid()) {
				ts->cleanup();
			}
		}
	}

	// 6. A movie being recorded is closed before any server goes.
	if (movie_writer) {
		movie_writer->end();
	}

	// 7.
	ResourceLoader::clear_load_tasks();
	ResourceLoader::remove_custom_loaders();
	ResourceSaver::remove_custom_savers();

	// 8. The scene classes keep no shared property-list records of their own.

	// 9.
	os->remove_recovery_mode_lock();

	// 10.
	if (message_queue) {
		message_queue->flush();
	}

	// 11.
	os->delete_main_loop();

	// 12.
	os->_cmdline.clear();
	os->_user_args.clear();
	os->_execpath = String();
	os->_spare_text = String();

	// 13.
	ResourceLoader::clear_translation_remaps();

	// 14. Every worker exits before the languages and the servers go.
	if (WorkerThreadPool *pool = WorkerThreadPool::get_singleton()) {
		pool->shut_down();
	}

	// 15.
	ScriptServer::finish_languages();

	// 16.
	if (rendering_server) {
		rendering_server->force_sync();
		rendering_server->global_shader_parameters_clear();
	}

	// 17.
	if (xr_server) {
		xr_server->set_primary_interface(Ref<XRInterface>());
	}

	// 18.
	ImageLoader::clear_format_loaders();

	// 19. The scene level: native extensions, then the modules. A start-up
	// that stopped early never reached the level.
	if (extension_manager && extension_manager->get_current_level() >= OVExtension::INITIALIZATION_LEVEL_SCENE) {
		extension_manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SCENE);
	}
	uninitialize_modules(INITIALIZATION_LEVEL_SCENE);
	uninitialize_camera_module(INITIALIZATION_LEVEL_SCENE);

	// 20. No platform interface classes exist in this build.
	unregister_driver_types();
	shutdown_scene_types();

	// 21.
	_cleanup_delete(theme_db);

	// 22.
	NavigationServer2DManager::finalize_server();
	NavigationServer2DManager::finalize_server_manager();
	NavigationServer3DManager::finalize_server();
	NavigationServer3DManager::finalize_server_manager();

	// 23.
	if (physics_server_3d) {
		physics_server_3d->finish();
		_cleanup_delete(physics_server_3d);
	}
	if (physics_server_2d) {
		physics_server_2d->finish();
		_cleanup_delete(physics_server_2d);
	}

	// 24. The server level.
	if (extension_manager && extension_manager->get_current_level() >= OVExtension::INITIALIZATION_LEVEL_SERVERS) {
		extension_manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	uninitialize_modules(INITIALIZATION_LEVEL_SERVERS);
	uninitialize_ovscript_module(INITIALIZATION_LEVEL_SERVERS);

	// 25.
	unregister_server_classes();

	// 26.
	EngineDebugger::shutdown();

	// 27.
	_cleanup_delete(xr_server);
	if (audio_server) {
		audio_server->finish();
		_cleanup_delete(audio_server);
	}
	_cleanup_delete(camera_server);

	// 28.
	os->finalize();

	// 29.
	if (rendering_server) {
		if (RenderingServerDefault *rsd = Object::cast_to<RenderingServerDefault>(rendering_server)) {
			rsd->finish();
		}
		_cleanup_delete(rendering_server);
	}

	// 30.
	_cleanup_delete(display_server);
	_cleanup_delete(input);
	_cleanup_delete(packed_data);
	// The pack data owned its sources.
	zip_packed_source = nullptr;
	_cleanup_delete(performance);
	_cleanup_delete(input_map);
	_cleanup_delete(translation_server);
	_cleanup_delete(text_server_manager);
	_cleanup_delete(physics_server_3d_manager);
	_cleanup_delete(physics_server_2d_manager);
	_cleanup_delete(project_settings);

	// 31. A restart starts the new instance once the servers are gone.
	if (os->is_restart_on_exit_set()) {
		const List<String> restart_args = os->get_restart_on_exit_arguments();
		os->create_instance(restart_args);
		os->set_restart_on_exit(false, List<String>());
	}

	// 32.
	if (message_queue) {
		message_queue->flush();
		_cleanup_delete(message_queue);
	}

	// 33.
	unregister_core_driver_types();

	// 34. The core level.
	os->benchmark_begin_measure("Core", "Unregister Extensions");
	core_unregister_extensions();
	os->benchmark_end_measure("Core", "Unregister Extensions");
	uninitialize_modules(INITIALIZATION_LEVEL_CORE);

	// 35.
	_cleanup_delete(engine);

	// 36.
	core_unregister_types();

	// 37.
	os->benchmark_end_measure("Shutdown", "Main::Cleanup");
	os->benchmark_dump();

	// 38.
	os->finalize_core();

	_start_success = false;
}
