#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const char *NESTED_NOTICE = "While attempting to print an error, another error was printed:\n";

struct HandlerCall {
	std::string tag;
	std::string text;
	bool error;
	bool rich;
};

struct HandlerLog {
	std::vector<HandlerCall> calls;
};

struct TaggedHandler {
	PrintHandlerList record;
	HandlerLog *log = nullptr;
	std::string tag;
	bool print_again = false; // Prints from inside the handler.

	static void callback(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		TaggedHandler *self = (TaggedHandler *)p_userdata;
		self->log->calls.push_back({ self->tag, to_std(p_string), p_error, p_rich });
		if (self->print_again) {
			print_line("from handler");
		}
	}

	TaggedHandler(HandlerLog *p_log, const char *p_tag) :
			log(p_log), tag(p_tag) {
		record.callback = callback;
		record.userdata = this;
	}
};

// Printing is ready (an OS exists); every report is captured.
class PrintStringTest : public testing::Test {
protected:
	ErrorCapture capture;
	HandlerLog log;

	void TearDown() override {
		CoreGlobals::print_line_enabled = true;
		CoreGlobals::print_error_enabled = true;
	}

	static std::string stop_stdout() {
		fflush(stdout);
		return GetCapturedStdout();
	}
};

} // namespace

TEST(PrintStringRich, ConvertsMarkupToTerminalCodes) {
	struct Case {
		const char *rich;
		const char *terminal;
	};
	const Case cases[] = {
		{ "[b]bold[/b] x", "\x1b[1mbold\x1b[22m x\x1b[0m" },
		{ "", "\x1b[0m" },
		{ "plain", "plain\x1b[0m" },
		{ "[foo]bar", "[foo]bar\x1b[0m" },
		{ "a[b", "a[b\x1b[0m" },
		{ "x]y[", "x]y[\x1b[0m" },
		{ "[[b]]", "[\x1b[1m]\x1b[0m" },
		{ "[i]a[/i][u]b[/u][s]c[/s][code]d[/code]", "\x1b[3ma\x1b[23m\x1b[4mb\x1b[24m\x1b[9mc\x1b[29m\x1b[2md\x1b[22m\x1b[0m" },
		{ "[indent]a[/indent]", "    a\x1b[0m" },
		{ "[center]c[/center][right]r[/right]", "\n\t\t\tc\n\t\t\t\t\t\tr\x1b[0m" },
		{ "[url]http://x[/url]", "http://x\x1b[0m" },
		{ "[B]", "[B]\x1b[0m" },
		// Listed colour names, in each of the three tag forms.
		{ "[color=red]x[/color]", "\x1b[91mx\x1b[39m\x1b[0m" },
		{ "[bgcolor=lime]x[/bgcolor]", "\x1b[102mx\x1b[49m\x1b[0m" },
		{ "[fgcolor=red]x[/fgcolor]", "\x1b[91;101mx\x1b[39;49m\x1b[0m" },
		{ "[color=pink][bgcolor=purple][fgcolor=orange]", "\x1b[38;5;218m\x1b[48;5;98m\x1b[38;5;208;48;5;208m\x1b[0m" },
		{ "[color=gray][color=black][color=white]", "\x1b[90m\x1b[30m\x1b[97m\x1b[0m" },
		// Other names go through the colour parser, default opaque black.
		{ "[color=#ff0000]x", "\x1b[38;2;255;0;0mx\x1b[0m" },
		{ "[color=nosuchcolour]x", "\x1b[38;2;0;0;0mx\x1b[0m" },
		{ "[color=Red]", "\x1b[38;2;255;0;0m\x1b[0m" },
		{ "[bgcolor=#0080ff]", "\x1b[48;2;0;128;255m\x1b[0m" },
		{ "[fgcolor=#123]", "\x1b[38;2;17;34;51;48;2;17;34;51m\x1b[0m" },
		{ "[color=dark_orchid]", "\x1b[38;2;153;50;204m\x1b[0m" },
		{ "[color=]", "\x1b[38;2;0;0;0m\x1b[0m" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(rich_text_to_terminal(c.rich)), c.terminal) << "rich text: " << c.rich;
	}

	// Text outside Latin-1 passes through unchanged.
	const String rich = String::utf8("[i]\xc3\xa9\xe2\x82\xac[/i]");
	EXPECT_EQ(to_std(rich_text_to_terminal(rich)), "\x1b[3m\xc3\xa9\xe2\x82\xac\x1b[23m\x1b[0m");
}

TEST_F(PrintStringTest, LinesReachTheOutputAndTheHandlers) {
	TaggedHandler a(&log, "A");
	add_print_handler(&a.record);

	CaptureStdout();
	print_line("plain");
	print_line_rich("[b]bold[/b] x");
	print_raw("raw");
	const std::string out = stop_stdout();
	print_error("bad"); // Standard error is off in the capture; the handlers still see it.
	remove_print_handler(&a.record);

	EXPECT_EQ(out, "plain\n\x1b[1mbold\x1b[22m x\x1b[0m\nraw");
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(log.calls[0].text, "plain");
	EXPECT_FALSE(log.calls[0].error);
	EXPECT_FALSE(log.calls[0].rich);
	EXPECT_EQ(log.calls[1].text, "[b]bold[/b] x"); // Unconverted.
	EXPECT_TRUE(log.calls[1].rich);
	EXPECT_EQ(log.calls[2].text, "bad");
	EXPECT_TRUE(log.calls[2].error);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(PrintStringTest, SwitchesSilenceOnlyTheirOwnLines) {
	TaggedHandler a(&log, "A");
	add_print_handler(&a.record);
	CoreGlobals::print_line_enabled = false;

	// Ready: the silenced lines reach neither the output nor the handlers.
	print_line("line");
	print_line_rich("rich");
	print_error("err");
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].text, "err");

	// Not ready, so the C stream shows what the printers themselves let through
	// (the OS's logger applies the switches once more).
	CoreGlobals::print_ready = false;
	CaptureStdout();
	print_line("line");
	print_line_rich("rich");
	print_raw("raw");
	print_error("err");
	const std::string out = stop_stdout();
	CoreGlobals::print_ready = true;
	EXPECT_EQ(out, "raw\nerr\n");

	log.calls.clear();
	CoreGlobals::print_line_enabled = true;
	CoreGlobals::print_error_enabled = false;
	print_error("silenced");
	remove_print_handler(&a.record);
	EXPECT_TRUE(log.calls.empty());
}

TEST_F(PrintStringTest, HandlersRunNewestFirstAndDuplicateAddLinksOnce) {
	TaggedHandler a(&log, "A");
	TaggedHandler b(&log, "B");
	add_print_handler(&a.record);
	add_print_handler(&b.record);
	// Adding A again moves it to the head instead of linking it a second time.
	add_print_handler(&a.record);
	add_print_handler(&a.record);

	CaptureStdout();
	print_line("x");
	stop_stdout();

	ASSERT_EQ(log.calls.size(), 2u);
	EXPECT_EQ(log.calls[0].tag, "A");
	EXPECT_EQ(log.calls[1].tag, "B");

	// One removal unlinks it completely; a second finds nothing and reports.
	remove_print_handler(&a.record);
	remove_print_handler(&a.record);
	log.calls.clear();
	CaptureStdout();
	print_line("y");
	stop_stdout();
	remove_print_handler(&b.record);

	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].tag, "B");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"l\" is null.");
	EXPECT_EQ(capture.errors[0].function, "remove_print_handler");
	EXPECT_EQ(capture.errors[0].file, "core/string/print_string.cpp");
}

TEST_F(PrintStringTest, PrintFromAHandlerIsPlainAndNotPassedOn) {
	TaggedHandler a(&log, "A");
	a.print_again = true;
	add_print_handler(&a.record);

	CaptureStdout();
	print_line("outer");
	const std::string out = stop_stdout();
	remove_print_handler(&a.record);

	EXPECT_EQ(out, std::string("outer\n") + NESTED_NOTICE + "from handler\n");
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(log.calls[0].text, "outer");
}

TEST_F(PrintStringTest, BeforeReadyEverythingGoesToStandardOutput) {
	TaggedHandler a(&log, "A");
	add_print_handler(&a.record);
	CoreGlobals::print_ready = false;

	CaptureStdout();
	print_line("line");
	print_line_rich("[b]r");
	print_error("err");
	print_raw("raw");
	const std::string out = stop_stdout();
	CoreGlobals::print_ready = true;
	remove_print_handler(&a.record);

	EXPECT_EQ(out, "line\n\x1b[1mr\x1b[0m\nerr\nraw\n");
	EXPECT_TRUE(log.calls.empty());
}
