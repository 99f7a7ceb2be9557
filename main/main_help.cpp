#include "main/main.h"

#include "core/error/error_macros.h"

String Main::get_full_version_text() {
	ERR_PRINT("The version text is not part of this build yet.");
	return String();
}

void Main::print_version_banner(bool p_rich) {
	ERR_PRINT("The version banner is not part of this build yet.");
}

String Main::format_option_column(const char *p_option) {
	ERR_PRINT("The help screen is not part of this build yet.");
	return String();
}

void Main::print_option_row(const char *p_option, const char *p_description, int p_availability) {
	ERR_PRINT("The help screen is not part of this build yet.");
}

void Main::print_usage(const char *p_binary) {
	ERR_PRINT("The help screen is not part of this build yet.");
}
