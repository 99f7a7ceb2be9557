#include "main/main.h"

#include "core/error/error_macros.h"

// The rendering, display and audio configuration is not built yet: it reports
// that and fails the first stage.

Error Main::setup_rendering_display_audio() {
	ERR_PRINT("The start-up rendering, display and audio configuration is not part of this build yet.");
	return ERR_UNAVAILABLE;
}
