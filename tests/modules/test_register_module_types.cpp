// The module table: its order against the full module list, and the entry
// points of each level.

#include "modules/register_module_types.h"
#include "test_utils.h"

#include "core/config/project_settings.h"
#include "core/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every module the program may hold, in calling order.
const char *const full_module_order[] = {
	"astcenc", "basis_universal", "bcdec", "bmp", "camera", "csg", "dds", "enet", "etcpak", "fbx",
	"ovscript", "glslang", "gltf", "orvex_physics_2d", "orvex_physics_3d", "gridmap", "hdr",
	"interactive_music", "jolt_physics", "jpg", "jsonrpc", "ktx", "mbedtls", "meshoptimizer",
	"mobile_vr", "mp3", "multiplayer", "navigation_2d", "navigation_3d", "noise", "ogg", "openxr",
	"raycast", "regex", "svg", "text_server_adv", "tga", "theora", "tinyexr", "upnp", "vhacd",
	"vorbis", "webp", "webrtc", "websocket", "zip"
};

bool crypto_installed() {
	return Crypto::create_function != nullptr && CryptoKey::create_function != nullptr && X509Certificate::create_function != nullptr && HMACContext::create_function != nullptr;
}

} // namespace

TEST(ModuleTable, TableFollowsTheFullOrderWithEachModuleOnce) {
	int count = 0;
	const ModuleRegistration *modules = get_module_registrations(count);
	ASSERT_GT(count, 0);
	size_t next = 0;
	for (int i = 0; i < count; i++) {
		SCOPED_TRACE(modules[i].name);
		ASSERT_NE(modules[i].initialize, nullptr);
		ASSERT_NE(modules[i].uninitialize, nullptr);
		size_t found = next;
		while (found < std::size(full_module_order) && std::string(full_module_order[found]) != modules[i].name) {
			found++;
		}
		// Present in the list, after the module before it.
		ASSERT_LT(found, std::size(full_module_order));
		next = found + 1;
	}
}

TEST(ModuleTable, OnlyTheCoreLevelInstallsAndRemovesTheCryptoClasses) {
	ProjectSettings *settings = memnew(ProjectSettings);
	ASSERT_FALSE(crypto_installed());

	// The other levels reach every module and change nothing.
	for (ModuleInitializationLevel level : { INITIALIZATION_LEVEL_SERVERS, INITIALIZATION_LEVEL_SCENE, INITIALIZATION_LEVEL_EDITOR }) {
		initialize_modules(level);
		EXPECT_FALSE(crypto_installed()) << level;
	}
	EXPECT_FALSE(settings->has_setting("network/tls/enable_tls_v1.3"));
	// Clean-up before start-up does nothing either.
	uninitialize_modules(INITIALIZATION_LEVEL_CORE);

	initialize_modules(INITIALIZATION_LEVEL_CORE);
	EXPECT_TRUE(crypto_installed());
	EXPECT_EQ(settings->get_setting("network/tls/enable_tls_v1.3"), Variant(true));

	for (ModuleInitializationLevel level : { INITIALIZATION_LEVEL_SCENE, INITIALIZATION_LEVEL_SERVERS, INITIALIZATION_LEVEL_EDITOR }) {
		uninitialize_modules(level);
		EXPECT_TRUE(crypto_installed()) << level;
	}
	uninitialize_modules(INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(crypto_installed());
	memdelete(settings);
}
