#include "core/register_core_types.h"

#include "core/core_bind_class_db.h"
#include "core/core_bind_debugger.h"
#include "core/core_bind_engine.h"
#include "core/core_bind_geometry_2d.h"
#include "core/core_bind_geometry_3d.h"
#include "core/core_bind_logger.h"
#include "core/core_bind_marshalls.h"
#include "core/core_bind_mutex.h"
#include "core/core_bind_os.h"
#include "core/core_bind_resource.h"
#include "core/core_bind_semaphore.h"
#include "core/core_bind_thread.h"
#include "core/core_constants.h"
#include "core/core_string_names.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/extension/orvex_instance.h"
#include "core/debugger/engine_profiler.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/encoded_object_as_id.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/resource_format_binary.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_extension.h"
#include "core/io/packet_peer_stream.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_extension.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/stream_peer_uds.h"
#include "core/io/tcp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/udp_server.h"
#include "core/io/uds_server.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_extension.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/weak_ref.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

namespace {

// One registration of the class table. Classes of subsystems that are not
// part of this build yet join the tables in their place when they arrive.
typedef void (*RegisterFunc)();

#define CONCRETE(m_class) +[] { ClassDB::register_class<m_class>(); }
#define VIRTUAL(m_class) +[] { ClassDB::register_class<m_class>(true); }
#define ABSTRACT(m_class) +[] { ClassDB::register_abstract_class<m_class>(); }
#define CUSTOM(m_class) +[] { ClassDB::register_custom_instance_class<m_class>(); }

const RegisterFunc basic_classes[] = {
	CONCRETE(Object),
	CONCRETE(RefCounted),
	CONCRETE(WeakRef),
	CONCRETE(Resource),
	CONCRETE(Time),
};

const RegisterFunc format_classes[] = {
	CONCRETE(ResourceFormatLoader),
	CONCRETE(ResourceFormatSaver),
};

const RegisterFunc script_io_crypto_classes[] = {
	ABSTRACT(Script),
	ABSTRACT(ScriptLanguage),
	CONCRETE(ScriptBacktrace),
	VIRTUAL(ScriptExtension),
	VIRTUAL(ScriptLanguageExtension),

	CONCRETE(MissingResource),
	CONCRETE(Image),
	CONCRETE(Shortcut),
	ABSTRACT(InputEvent),
	ABSTRACT(InputEventFromWindow),
	ABSTRACT(InputEventWithModifiers),
	CONCRETE(InputEventKey),
	CONCRETE(InputEventShortcut),
	ABSTRACT(InputEventMouse),
	CONCRETE(InputEventMouseButton),
	CONCRETE(InputEventMouseMotion),
	CONCRETE(InputEventJoypadButton),
	CONCRETE(InputEventJoypadMotion),
	CONCRETE(InputEventScreenDrag),
	CONCRETE(InputEventScreenTouch),
	CONCRETE(InputEventAction),
	ABSTRACT(InputEventGesture),
	CONCRETE(InputEventMagnifyGesture),
	CONCRETE(InputEventPanGesture),
	CONCRETE(InputEventMIDI),

	ABSTRACT(StreamPeer),
	ABSTRACT(StreamPeerSocket),
	ABSTRACT(SocketServer),
	CONCRETE(StreamPeerExtension),
	CONCRETE(StreamPeerBuffer),
	CONCRETE(StreamPeerGZIP),
	CONCRETE(StreamPeerTCP),
	CONCRETE(TCPServer),
	CONCRETE(StreamPeerUDS),
	CONCRETE(UDSServer),

	ABSTRACT(PacketPeer),
	CONCRETE(PacketPeerExtension),
	CONCRETE(PacketPeerStream),
	CONCRETE(PacketPeerUDP),
	CONCRETE(UDPServer),

	ABSTRACT(WorkerThreadPool),
	CUSTOM(HTTPClient),

	CONCRETE(HashingContext),
	CONCRETE(AESContext),
	CUSTOM(X509Certificate),
	CUSTOM(CryptoKey),
	ABSTRACT(TLSOptions),
	CUSTOM(HMACContext),
	CUSTOM(Crypto),
	CUSTOM(StreamPeerTLS),
	CUSTOM(PacketPeerDTLS),
	CUSTOM(DTLSServer),
};

const RegisterFunc general_classes[] = {
	CONCRETE(MainLoop),
	CONCRETE(Translation),
	CONCRETE(TranslationDomain),
	CONCRETE(OptimizedTranslation),
	CONCRETE(UndoRedo),
	CONCRETE(TriangleMesh),
	ABSTRACT(FileAccess),
	ABSTRACT(DirAccess),
	CONCRETE(CoreBind::Thread),
	CONCRETE(CoreBind::Mutex),
	CONCRETE(CoreBind::Semaphore),
	VIRTUAL(CoreBind::Logger),
	CONCRETE(XMLParser),
	CONCRETE(JSON),
	CONCRETE(ConfigFile),
	CONCRETE(PCKPacker),
	CONCRETE(AStar3D),
	CONCRETE(AStar2D),
	CONCRETE(AStarGrid2D),
	CONCRETE(EncodedObjectAsID),
	CONCRETE(RandomNumberGenerator),
	CONCRETE(PackedDataContainer),
	ABSTRACT(PackedDataContainerRef),
	ABSTRACT(ImageFormatLoader),
	CONCRETE(ImageFormatLoaderExtension),
	ABSTRACT(ResourceImporter),
	ABSTRACT(OrvexInstance),
	ABSTRACT(ResourceUID),
	CONCRETE(EngineProfiler),
};

const RegisterFunc singleton_classes[] = {
	ABSTRACT(IP),
	CONCRETE(CoreBind::Geometry2D),
	CONCRETE(CoreBind::Geometry3D),
	CONCRETE(CoreBind::ResourceLoader),
	CONCRETE(CoreBind::ResourceSaver),
	CONCRETE(CoreBind::OS),
	CONCRETE(CoreBind::Engine),
	CONCRETE(CoreBind::Special::ClassDB),
	CONCRETE(CoreBind::Marshalls),
	CONCRETE(CoreBind::EngineDebugger),
	CONCRETE(TranslationServer),
	ABSTRACT(Input),
	CONCRETE(InputMap),
	CONCRETE(Expression),
	CONCRETE(ProjectSettings),
};

#undef CONCRETE
#undef VIRTUAL
#undef ABSTRACT
#undef CUSTOM

template <size_t N>
void register_all(const RegisterFunc (&p_table)[N]) {
	for (RegisterFunc f : p_table) {
		f();
	}
}

// The objects the core owns from registration to teardown.
Time *time_object = nullptr;
ResourceUID *resource_uid = nullptr;
IP *ip = nullptr;

CoreBind::Geometry2D *geometry_2d = nullptr;
CoreBind::Geometry3D *geometry_3d = nullptr;
CoreBind::ResourceLoader *core_bind_resource_loader = nullptr;
CoreBind::ResourceSaver *core_bind_resource_saver = nullptr;
CoreBind::OS *core_bind_os = nullptr;
CoreBind::Engine *core_bind_engine = nullptr;
CoreBind::Special::ClassDB *class_db = nullptr;
CoreBind::Marshalls *marshalls = nullptr;
CoreBind::EngineDebugger *core_bind_engine_debugger = nullptr;

WorkerThreadPool *worker_thread_pool = nullptr;

// The built-in format handlers, in creation order.
Ref<TranslationLoaderPO> resource_format_po;
Ref<ResourceFormatSaverBinary> resource_saver_binary;
Ref<ResourceFormatLoaderBinary> resource_loader_binary;
Ref<ResourceFormatImporter> resource_format_importer;
Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
Ref<ResourceFormatLoaderImage> resource_format_image;
Ref<ResourceFormatSaverCrypto> resource_format_saver_crypto;
Ref<ResourceFormatLoaderCrypto> resource_format_loader_crypto;
Ref<ResourceFormatSaverJSON> resource_format_saver_json;
Ref<ResourceFormatLoaderJSON> resource_format_loader_json;

template <typename T>
void add_loader(Ref<T> &r_loader) {
	r_loader.instantiate();
	ResourceLoader::add_resource_format_loader(r_loader);
}

template <typename T>
void add_saver(Ref<T> &r_saver) {
	r_saver.instantiate();
	ResourceSaver::add_resource_format_saver(r_saver);
}

template <typename T>
void remove_loader(Ref<T> &r_loader) {
	ResourceLoader::remove_resource_format_loader(r_loader);
	r_loader.unref();
}

template <typename T>
void remove_saver(Ref<T> &r_saver) {
	ResourceSaver::remove_resource_format_saver(r_saver);
	r_saver.unref();
}

bool extensions_initialized = false;

template <typename T>
void delete_owned(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

} // namespace

void core_register_types() {
	OS *os = OS::get_singleton();
	if (os) {
		os->benchmark_begin_measure("Core", "Register Types");
	}

	StringName::setup();
	CoreConstants::register_global_constants();
	CoreStringNames::create();

	register_all(basic_classes);
	time_object = memnew(Time);
	Variant::register_types();
	register_all(format_classes);

	add_loader(resource_format_po);
	add_saver(resource_saver_binary);
	add_loader(resource_loader_binary);
	add_loader(resource_format_importer);
	add_saver(resource_format_importer_saver);
	add_loader(resource_format_image);

	register_all(script_io_crypto_classes);

	add_saver(resource_format_saver_crypto);
	add_loader(resource_format_loader_crypto);
	add_saver(resource_format_saver_json);
	add_loader(resource_format_loader_json);

	register_all(general_classes);

	resource_uid = memnew(ResourceUID);

	register_all(singleton_classes);

	ip = IP::create();

	geometry_2d = memnew(CoreBind::Geometry2D);
	geometry_3d = memnew(CoreBind::Geometry3D);
	core_bind_resource_loader = memnew(CoreBind::ResourceLoader);
	core_bind_resource_saver = memnew(CoreBind::ResourceSaver);
	core_bind_os = memnew(CoreBind::OS);
	core_bind_engine = memnew(CoreBind::Engine);
	class_db = memnew(CoreBind::Special::ClassDB);
	marshalls = memnew(CoreBind::Marshalls);
	core_bind_engine_debugger = memnew(CoreBind::EngineDebugger);

	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguage::ProfilingInfo));

	worker_thread_pool = memnew(WorkerThreadPool(true));

	if (os) {
		os->benchmark_end_measure("Core", "Register Types");
	}
}

void core_register_settings() {
	// The settings that the core itself reads, defined before the project's
	// files are loaded over them.
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16);
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void core_register_early_singletons() {
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("Engine", CoreBind::Engine::get_singleton()));
	engine->add_singleton(Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	engine->add_singleton(Engine::Singleton("OS", CoreBind::OS::get_singleton()));
	engine->add_singleton(Engine::Singleton("Time", Time::get_singleton()));
}

void core_register_singletons() {
	OS *os = OS::get_singleton();
	if (os) {
		os->benchmark_begin_measure("Core", "Register Singletons");
	}

	// "OVExtensionManager" joins in its place once its class is part of
	// this build.
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("IP", IP::get_singleton(), "IP"));
	engine->add_singleton(Engine::Singleton("Geometry2D", CoreBind::Geometry2D::get_singleton()));
	engine->add_singleton(Engine::Singleton("Geometry3D", CoreBind::Geometry3D::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceLoader", CoreBind::ResourceLoader::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceSaver", CoreBind::ResourceSaver::get_singleton()));
	engine->add_singleton(Engine::Singleton("ClassDB", class_db));
	engine->add_singleton(Engine::Singleton("Marshalls", CoreBind::Marshalls::get_singleton()));
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(Engine::Singleton("Input", Input::get_singleton()));
	engine->add_singleton(Engine::Singleton("InputMap", InputMap::get_singleton()));
	engine->add_singleton(Engine::Singleton("EngineDebugger", CoreBind::EngineDebugger::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", worker_thread_pool));

	if (os) {
		os->benchmark_end_measure("Core", "Register Singletons");
	}
}

void core_register_extensions() {
	// Native extensions are loaded and initialised here once the extension
	// manager exists; until then there is nothing to initialise.
	extensions_initialized = true;
}

void core_unregister_extensions() {
	// Only extensions that were initialised are deinitialised.
}

void core_unregister_types() {
	OS *os = OS::get_singleton();
	if (os) {
		os->benchmark_begin_measure("Core", "Unregister Types");
	}

	delete_owned(worker_thread_pool);
	delete_owned(core_bind_engine_debugger);
	delete_owned(marshalls);
	delete_owned(class_db);
	delete_owned(core_bind_engine);
	delete_owned(core_bind_os);
	delete_owned(core_bind_resource_saver);
	delete_owned(core_bind_resource_loader);
	delete_owned(geometry_3d);
	delete_owned(geometry_2d);
	delete_owned(resource_uid);
	delete_owned(ip);

	remove_loader(resource_format_image);
	remove_saver(resource_saver_binary);
	remove_loader(resource_loader_binary);
	remove_loader(resource_format_importer);
	remove_saver(resource_format_importer_saver);
	remove_loader(resource_format_po);
	remove_saver(resource_format_saver_crypto);
	remove_loader(resource_format_loader_crypto);
	remove_saver(resource_format_saver_json);
	remove_loader(resource_format_loader_json);

	ClassDB::cleanup_defaults();
	delete_owned(time_object);
	ObjectDB::cleanup();
	Variant::unregister_types();
	CoreConstants::unregister_global_constants();
	ResourceCache::clear();
	ClassDB::cleanup();
	CoreStringNames::destroy();
	StringName::cleanup();
	FileAccessEncrypted::release_random_generator();

	if (os) {
		os->benchmark_end_measure("Core", "Unregister Types");
	}
}
