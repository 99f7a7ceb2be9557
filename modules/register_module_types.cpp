#include "modules/register_module_types.h"

#include "modules/mbedtls/register_types.h"

// Only the modules present in this build, in the fixed order of the full
// module list (astcenc, basis_universal, bcdec, bmp, camera, csg, dds, enet,
// etcpak, fbx, ovscript, glslang, gltf, orvex_physics_2d, orvex_physics_3d,
// gridmap, hdr, interactive_music, jolt_physics, jpg, jsonrpc, ktx, mbedtls,
// meshoptimizer, mobile_vr, mp3, multiplayer, navigation_2d, navigation_3d,
// noise, ogg, openxr, raycast, regex, svg, text_server_adv, tga, theora,
// tinyexr, upnp, vhacd, vorbis, webp, webrtc, websocket, zip). A module that
// joins the build takes its place in that order.
static const ModuleRegistration module_registrations[] = {
	{ "mbedtls", &initialize_mbedtls_module, &uninitialize_mbedtls_module },
};

const ModuleRegistration *get_module_registrations(int &r_count) {
	r_count = int(sizeof(module_registrations) / sizeof(module_registrations[0]));
	return module_registrations;
}

void initialize_modules(ModuleInitializationLevel p_level) {
	for (const ModuleRegistration &module : module_registrations) {
		module.initialize(p_level);
	}
}

void uninitialize_modules(ModuleInitializationLevel p_level) {
	for (const ModuleRegistration &module : module_registrations) {
		module.uninitialize(p_level);
	}
}
