#include "drivers/unix/unix_terminal_logger.h"

#include "core/object/script_backtrace.h"

#include <unistd.h>

// Blanks to indent by the widths the report kinds use (at most 11).
static const char *_indentation(int p_width) {
	static const char blanks[] = "           ";
	const int max_width = (int)sizeof(blanks) - 1;
	return blanks + max_width - CLAMP(p_width, 0, max_width);
}

void UnixTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_print(true)) {
		return;
	}

	const char *err_details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;

	// The test is made on standard output, though the report goes to standard error.
	const bool colors = isatty(fileno(stdout));
	const ErrorKindStyle &style = get_error_kind_style(p_type);
	const char *bold_color = colors ? style.bold_color : "";
	const char *regular_color = colors ? style.regular_color : "";
	const char *gray = colors ? "\x1b[0;90m" : "";
	const char *reset = colors ? "\x1b[0m" : "";
	const char *indent = _indentation(style.indent);

	log_formatted_error("%s%s:%s %s\n", bold_color, style.label, regular_color, err_details);
	log_formatted_error("%s%sat: %s (%s:%i)%s\n", gray, indent, p_function, p_file, p_line, reset);

	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			log_formatted_error("%s%s%s\n", gray, backtrace->format(style.indent, 4).utf8().get_data(), reset);
		}
	}
}
