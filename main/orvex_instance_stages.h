#pragma once

// The engine's own stages for an embedding host's OrvexInstance:
// memnew(OrvexInstance(orvex_instance_engine_stages())) after Main::setup.

#include "core/extension/orvex_instance.h"

OrvexInstance::Stages orvex_instance_engine_stages();
