#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/math/color.h"
#include "core/os/memory.h"
#include "core/os/os.h"

#include <cstdio>

static PrintHandlerList *print_handler_list = nullptr;
static thread_local bool is_printing = false;

static const char *_nested_print_notice = "While attempting to print an error, another error was printed:\n";

// Printing goes through the OS once it is ready; before that (or without an OS) straight to the C streams.
static OS *_ready_os() {
	return CoreGlobals::print_ready ? OS::get_singleton() : nullptr;
}

static void _call_print_handlers(const String &p_string, bool p_error, bool p_rich) {
	lock_global_mutex();
	for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
		l->callback(l->userdata, p_string, p_error, p_rich);
	}
	unlock_global_mutex();
}

// Unlinks the record when it is in the list; returns it, or null when absent.
static PrintHandlerList *_unlink_print_handler(const PrintHandlerList *p_handler) {
	PrintHandlerList *prev = nullptr;
	PrintHandlerList *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	return l;
}

void add_print_handler(PrintHandlerList *p_handler) {
	lock_global_mutex();
	// A record added twice is linked once, at the head: linking it again would make a cycle.
	_unlink_print_handler(p_handler);
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	unlock_global_mutex();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	lock_global_mutex();
	PrintHandlerList *l = _unlink_print_handler(p_handler);
	unlock_global_mutex();
	ERR_FAIL_NULL(l);
}

namespace {

// Where a print goes: the OS stream (and the print handlers, but for raw text).
enum class PrintStream {
	LINE,
	ERROR_LINE,
	RAW,
	RICH,
};

// Prints p_output through the OS when it is ready and nothing prints on this
// thread already, then tells the handlers about p_string. A print nested in
// another goes to the C streams after a notice, as does any before the OS.
void _print_to(PrintStream p_stream, const String &p_string, const String &p_output) {
	OS *os = _ready_os();
	if (os && !is_printing) {
		is_printing = true;
		switch (p_stream) {
			case PrintStream::LINE:
				os->print("%s\n", p_output.utf8().get_data());
				break;
			case PrintStream::ERROR_LINE:
				os->printerr("%s\n", p_output.utf8().get_data());
				break;
			case PrintStream::RAW:
				os->print("%s", p_output.utf8().get_data());
				break;
			case PrintStream::RICH:
				os->print_rich("%s\n", p_output.utf8().get_data());
				break;
		}
		if (p_stream != PrintStream::RAW) {
			_call_print_handlers(p_string, p_stream == PrintStream::ERROR_LINE, p_stream == PrintStream::RICH);
		}
		is_printing = false;
		return;
	}
	const bool to_stdout = p_stream == PrintStream::LINE || p_stream == PrintStream::RICH;
	if (os && to_stdout) {
		fputs(_nested_print_notice, stdout);
	} else if (os) {
		fputs(_nested_print_notice, stderr);
		fprintf(stderr, "%s\n", p_output.utf8().get_data());
		return;
	}
	printf("%s\n", p_output.utf8().get_data());
}

} // namespace

void print_line(const String &p_string) {
	if (CoreGlobals::print_line_enabled) {
		_print_to(PrintStream::LINE, p_string, p_string);
	}
}

void print_error(const String &p_string) {
	if (CoreGlobals::print_error_enabled) {
		_print_to(PrintStream::ERROR_LINE, p_string, p_string);
	}
}

void print_raw(const String &p_string) {
	_print_to(PrintStream::RAW, p_string, p_string);
}

void print_line_rich(const String &p_string) {
	if (CoreGlobals::print_line_enabled) {
		_print_to(PrintStream::RICH, p_string, rich_text_to_terminal(p_string));
	}
}

bool is_print_verbose_enabled() {
	OS *os = OS::get_singleton();
	return os && os->is_stdout_verbose();
}

/*************************************************************************/
/*  Rich text to terminal codes                                          */
/*************************************************************************/

namespace {

struct RichTag {
	const char *tag;
	const char *code;
};

// Fixed tags and what they become.
const RichTag rich_fixed_tags[] = {
	{ "b", "\x1b[1m" },
	{ "/b", "\x1b[22m" },
	{ "i", "\x1b[3m" },
	{ "/i", "\x1b[23m" },
	{ "u", "\x1b[4m" },
	{ "/u", "\x1b[24m" },
	{ "s", "\x1b[9m" },
	{ "/s", "\x1b[29m" },
	{ "code", "\x1b[2m" },
	{ "/code", "\x1b[22m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
	{ "/color", "\x1b[39m" },
	{ "/bgcolor", "\x1b[49m" },
	{ "/fgcolor", "\x1b[39;49m" },
};

struct RichColor {
	const char *name;
	const char *color; // "color=": foreground.
	const char *bgcolor; // "bgcolor=": background.
	const char *fgcolor; // "fgcolor=": both.
};

const RichColor rich_colors[] = {
	{ "black", "\x1b[30m", "\x1b[40m", "\x1b[30;40m" },
	{ "red", "\x1b[91m", "\x1b[101m", "\x1b[91;101m" },
	{ "green", "\x1b[92m", "\x1b[102m", "\x1b[92;102m" },
	{ "lime", "\x1b[92m", "\x1b[102m", "\x1b[92;102m" },
	{ "yellow", "\x1b[93m", "\x1b[103m", "\x1b[93;103m" },
	{ "blue", "\x1b[94m", "\x1b[104m", "\x1b[94;104m" },
	{ "magenta", "\x1b[95m", "\x1b[105m", "\x1b[95;105m" },
	{ "pink", "\x1b[38;5;218m", "\x1b[48;5;218m", "\x1b[38;5;218;48;5;218m" },
	{ "purple", "\x1b[38;5;98m", "\x1b[48;5;98m", "\x1b[38;5;98;48;5;98m" },
	{ "cyan", "\x1b[96m", "\x1b[106m", "\x1b[96;106m" },
	{ "white", "\x1b[97m", "\x1b[107m", "\x1b[97;107m" },
	{ "orange", "\x1b[38;5;208m", "\x1b[48;5;208m", "\x1b[38;5;208;48;5;208m" },
	{ "gray", "\x1b[90m", "\x1b[100m", "\x1b[90;100m" },
};

enum RichColorKind {
	RICH_COLOR_FG,
	RICH_COLOR_BG,
	RICH_COLOR_BOTH,
};

// True when the code points [p_str, p_str + p_len) spell exactly the ASCII text p_ascii.
bool rich_equals(const char32_t *p_str, int p_len, const char *p_ascii) {
	int i = 0;
	for (; i < p_len; i++) {
		if (p_ascii[i] == 0 || p_str[i] != (char32_t)(uint8_t)p_ascii[i]) {
			return false;
		}
	}
	return p_ascii[i] == 0;
}

// True when the code points start with the ASCII text p_prefix; r_len gets its length.
bool rich_begins_with(const char32_t *p_str, int p_len, const char *p_prefix, int &r_len) {
	int i = 0;
	for (; p_prefix[i]; i++) {
		if (i >= p_len || p_str[i] != (char32_t)(uint8_t)p_prefix[i]) {
			return false;
		}
	}
	r_len = i;
	return true;
}

// Colour channel as an integer 0..255 (the product truncated toward zero).
String rich_channel(float p_channel) {
	return String::num_int64((int64_t)(p_channel * 255));
}

void rich_append_color(String &r_out, const char32_t *p_name, int p_len, RichColorKind p_kind) {
	for (const RichColor &c : rich_colors) {
		if (rich_equals(p_name, p_len, c.name)) {
			r_out += p_kind == RICH_COLOR_FG ? c.color : (p_kind == RICH_COLOR_BG ? c.bgcolor : c.fgcolor);
			return;
		}
	}

	String name;
	name.append_utf32(p_name, p_len);
	const Color color = Color::from_string(name, Color(0, 0, 0, 1));
	const String rgb = rich_channel(color.r) + ";" + rich_channel(color.g) + ";" + rich_channel(color.b);
	switch (p_kind) {
		case RICH_COLOR_FG:
			r_out += "\x1b[38;2;" + rgb + "m";
			break;
		case RICH_COLOR_BG:
			r_out += "\x1b[48;2;" + rgb + "m";
			break;
		case RICH_COLOR_BOTH:
			r_out += "\x1b[38;2;" + rgb + ";48;2;" + rgb + "m";
			break;
	}
}

// Appends the translation of one tag; false when the tag is not known.
bool rich_append_tag(String &r_out, const char32_t *p_tag, int p_len) {
	for (const RichTag &t : rich_fixed_tags) {
		if (rich_equals(p_tag, p_len, t.tag)) {
			r_out += t.code;
			return true;
		}
	}
	int prefix = 0;
	if (rich_begins_with(p_tag, p_len, "color=", prefix)) {
		rich_append_color(r_out, p_tag + prefix, p_len - prefix, RICH_COLOR_FG);
		return true;
	}
	if (rich_begins_with(p_tag, p_len, "bgcolor=", prefix)) {
		rich_append_color(r_out, p_tag + prefix, p_len - prefix, RICH_COLOR_BG);
		return true;
	}
	if (rich_begins_with(p_tag, p_len, "fgcolor=", prefix)) {
		rich_append_color(r_out, p_tag + prefix, p_len - prefix, RICH_COLOR_BOTH);
		return true;
	}
	return false;
}

} // namespace

String rich_text_to_terminal(const String &p_rich) {
	const char32_t *src = p_rich.get_data();
	const int len = p_rich.length();
	String output;

	int pos = 0;
	while (pos <= len) {
		int brk_pos = p_rich.find_char('[', pos);
		if (brk_pos < 0) {
			brk_pos = len;
		}
		if (brk_pos == len) {
			output.append_utf32(src + pos, len - pos);
			break;
		}
		const int brk_end = p_rich.find_char(']', brk_pos + 1);
		if (brk_end < 0) {
			output.append_utf32(src + pos, len - pos);
			break;
		}
		output.append_utf32(src + pos, brk_pos - pos);
		pos = brk_end + 1;
		if (!rich_append_tag(output, src + brk_pos + 1, brk_end - brk_pos - 1)) {
			// Not a tag: keep the bracket and read on from just after it.
			output += "[";
			pos = brk_pos + 1;
		}
	}
	output += "\x1b[0m";
	return output;
}
