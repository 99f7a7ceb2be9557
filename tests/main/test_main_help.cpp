// The version text, the start-up banner and the help screen.

#include "main/main.h"
#include "tests/main/main_test_utils.h"

#include "core/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string help_version_text() {
	return std::to_string(ORVEX_VERSION_MAJOR) + "." + std::to_string(ORVEX_VERSION_MINOR) + "." + std::to_string(ORVEX_VERSION_PATCH) + "." + ORVEX_VERSION_STATUS + "." + ORVEX_VERSION_BUILD;
}

std::string help_printed_by(const std::function<void()> &p_print) {
	testing::internal::CaptureStdout();
	p_print();
	return testing::internal::GetCapturedStdout();
}

size_t help_count_of(const std::string &p_text, const std::string &p_part) {
	size_t count = 0;
	for (size_t at = p_text.find(p_part); at != std::string::npos; at = p_text.find(p_part, at + p_part.size())) {
		count++;
	}
	return count;
}

TEST(MainHelp, VersionTextAndBanner) {
	MainTestSingletons singletons;
	ErrorCapture capture;
	// Without a source revision the text is the bare version.
	EXPECT_EQ(Main::get_full_version_text().utf8().get_data(), help_version_text());
	EXPECT_EQ(help_printed_by([] { Main::print_version_banner(false); }), "Orvex Engine v" + help_version_text() + " - https://orvex.org\n");
	EXPECT_EQ(help_printed_by([] { Main::print_version_banner(true); }), "\033[38;5;39mOrvex Engine\033[0m v" + help_version_text() + " - \033[4mhttps://orvex.org\033[0m\n");
	EXPECT_TRUE(capture.errors.empty());
}

TEST(MainHelp, OptionColumnsAndRows) {
	MainTestSingletons singletons;
	const struct {
		const char *option;
		std::string column;
	} columns[] = {
		{ "--quit", "--quit" + std::string(26, ' ') },
		{ "", std::string(32, ' ') },
		{ "--quit-after <int>", "--quit-after \033[95m<int>\033[0m" + std::string(14, ' ') },
		{ "--xr-mode [x]", "--xr-mode \033[96m[x]\033[0m" + std::string(19, ' ') },
		// 32 characters or more stay unpadded.
		{ "--generate-spirv-debug-info-long", "--generate-spirv-debug-info-long" },
		{ "--a-very-long-option-name <value-name>", "--a-very-long-option-name \033[95m<value-name>\033[0m" },
	};
	for (const auto &c : columns) {
		SCOPED_TRACE(c.option);
		EXPECT_EQ(Main::format_option_column(c.option).utf8().get_data(), c.column);
	}

	const struct {
		const char *option;
		const char *description;
		int availability;
		std::string printed;
	} rows[] = {
		{ "--quit", "Quit.\n", 2, "  \033[92m--quit" + std::string(26, ' ') + "  \033[1;92mR\033[0m  Quit.\n" },
		{ "-d", "Debug.\n", 0, "  \033[92m-d" + std::string(30, ' ') + "  \033[1;91mE\033[0m  Debug.\n" },
		{ "-d", "Debug.\n", 4, "  \033[92m-d" + std::string(30, ' ') + "   \033[0m  Debug.\n" },
		{ "-d", "Debug.\n", 9, "  \033[92m-d" + std::string(30, ' ') + "  \033[0m  Debug.\n" },
		// A continuation line shows its description dimmed; "%" prints as it stands.
		{ "", "Use %20 or %s.\n", 2, "  \033[92m" + std::string(32, ' ') + "   \033[0m  \033[90mUse %20 or %s.\n" },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.description);
		EXPECT_EQ(help_printed_by([&] { Main::print_option_row(r.option, r.description, r.availability); }), r.printed);
	}
}

TEST(MainHelp, UsageScreenWithLiveDriverLists) {
	MainTestSingletons singletons;
	main_test_register_display_drivers();
	const std::string usage = help_printed_by([] { Main::print_usage("/opt/game/orvex"); });

	// The rich printer closes the banner's colours at the line end.
	const std::string banner = "\033[38;5;39mOrvex Engine\033[0m v" + help_version_text() + " - \033[4mhttps://orvex.org\033[0m\n";
	const std::string head = banner + "\n\033[1;93mUsage:\033[0m\n  /opt/game/orvex \033[96m[options] [path to \"project.orvex\" file]\033[0m\n" +
			"\n\033[1;93mOption legend (this build = release export template):\033[0m\n" +
			"  \033[1;92mR\033[0m  Available in editor builds, debug export templates and release export templates.\n";
	ASSERT_EQ(usage.substr(0, head.size()), head);
	EXPECT_EQ(usage.substr(usage.size() - 2), "\n\n");

	// The sections in order, with their rows (badged rows and continuation lines).
	const struct {
		const char *heading;
		size_t rows;
		size_t continuations;
	} sections[] = {
		{ "General options", 5, 0 },
		{ "Run options", 16, 5 },
		{ "Display options", 11, 0 },
		{ "Debug options", 17, 0 },
	};
	size_t at = head.size();
	for (size_t i = 0; i < std::size(sections); i++) {
		SCOPED_TRACE(sections[i].heading);
		const std::string heading = std::string("\n\033[1;93m") + sections[i].heading + ":\033[0m\n";
		ASSERT_EQ(usage.find(heading), at);
		const size_t start = at + heading.size();
		const size_t end = i + 1 < std::size(sections) ? usage.find("\n\033[1;93m", start) : usage.size() - 1;
		const std::string body = usage.substr(start, end - start);
		EXPECT_EQ(help_count_of(body, "\033[1;92mR\033[0m  "), sections[i].rows);
		EXPECT_EQ(help_count_of(body, "\033[0m  \033[90m"), sections[i].continuations);
		at = end;
	}

	// The driver lists come from the registries, in registration order.
	EXPECT_NE(usage.find("--audio-driver \033[95m<driver>\033[0m" + std::string(9, ' ') + "  \033[1;92mR\033[0m  Audio driver [\"Dummy\"].\n"), std::string::npos);
	EXPECT_NE(usage.find("Display driver (and rendering driver) [\"alpha\" (), \"beta\" (\"metal\", \"dummy\"), \"headless\" (\"dummy\")].\n"), std::string::npos);
	EXPECT_NE(usage.find("Breakpoint list as source::line comma-separated pairs, no spaces (use %20 instead).\n"), std::string::npos);
}

// "--no-header" before "--help" removes the banner from the help screen.
TEST(MainHelp, NoHeaderRemovesTheBanner) {
	OptionRun run({ "--no-header", "--help" });
	ASSERT_EQ(run.result, ERR_HELP);
	const std::string usage = help_printed_by([] { Main::print_usage("orvex"); });
	EXPECT_EQ(usage.rfind("\n\033[1;93mUsage:\033[0m\n  orvex ", 0), 0u) << usage.substr(0, 80);
}

} // namespace
