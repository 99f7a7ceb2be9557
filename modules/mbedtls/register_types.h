#pragma once

// The mbedTLS module's entry points: at the core level they install the
// mbedTLS implementations of the crypto classes and define the TLS setting;
// the other levels do nothing.

#include "modules/register_module_types.h"

void initialize_mbedtls_module(ModuleInitializationLevel p_level);
void uninitialize_mbedtls_module(ModuleInitializationLevel p_level);
