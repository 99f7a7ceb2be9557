#include "main/main.h"

#include "core/error/error_macros.h"

bool Main::iteration() {
	ERR_PRINT("The engine's frame step is not part of this build yet.");
	return true;
}

bool Main::is_in_iteration() {
	return iteration_depth > 0;
}

void Main::request_redraw() {
	redraw_forced = true;
}
