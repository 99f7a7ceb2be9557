#include "main/main.h"

#include "core/error/error_macros.h"

int Main::start() {
	ERR_PRINT("The engine's main loop start is not part of this build yet.");
	return 1;
}
