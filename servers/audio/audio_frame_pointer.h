#pragma once

// Frame buffers that pass through script and extension hooks are described
// as pointers to "AudioFrame".

#include "core/extension/ov_extension_ptr.h"
#include "servers/audio/audio_frame.h"

OVEXTENSION_PTR_TYPE_NAME(AudioFrame, "AudioFrame")
