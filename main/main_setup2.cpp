#include "main/main.h"

#include "core/error/error_macros.h"

// The second start-up stage is not built yet: it reports that and fails.

Error Main::setup2(bool p_show_boot_logo) {
	ERR_PRINT("The engine's second start-up stage is not part of this build yet.");
	return ERR_UNAVAILABLE;
}

String Main::get_active_rendering_driver() {
	return rendering_driver_name;
}

void Main::hand_focus_to_editor() {
}

void Main::setup_boot_logo() {
	ERR_PRINT("The boot splash is not part of this build yet.");
}
