#include "main/main.h"

#include "core/error/error_macros.h"

Error Main::parse_command_line(const List<String> &p_args, List<String> &r_main_args, List<String> &r_user_args) {
	ERR_PRINT("The command-line option loop is not part of this build yet.");
	return ERR_UNAVAILABLE;
}
