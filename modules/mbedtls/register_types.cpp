#include "modules/mbedtls/register_types.h"

#include "core/config/project_settings.h"
#include "modules/mbedtls/crypto_mbedtls.h"

// The TLS stream and datagram peers join here once they are part of this
// build; until then the module installs the crypto classes only.

static bool crypto_initialized = false;

void initialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_CORE) {
		return;
	}
	GLOBAL_DEF("network/tls/enable_tls_v1.3", true);
	crypto_initialized = true;
	CryptoMbedTLS::initialize_crypto();
}

void uninitialize_mbedtls_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_CORE || !crypto_initialized) {
		return;
	}
	CryptoMbedTLS::finalize_crypto();
	crypto_initialized = false;
}
