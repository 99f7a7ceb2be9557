// The second stage's choices among registered servers: the display driver to
// try first and the primary text server with its option list.

#include "main/server_choice.h"
#include "main_test_utils.h"
#include "support/recording_text_server.h"

#include "core/config/project_settings.h"
#include "servers/text/text_server_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace main_server_choice_test {

// A manager holding text servers of the given names and feature sets.
struct TextServers {
	// Text servers define their settings when they are made.
	ProjectSettings *settings = memnew(ProjectSettings);
	TextServerManager *manager = memnew(TextServerManager);

	explicit TextServers(const std::vector<std::pair<const char *, int64_t>> &p_servers) {
		for (const auto &server : p_servers) {
			Ref<RecordingTextServer> text_server;
			text_server.instantiate();
			text_server->replies["get_name"] = String(server.first);
			text_server->replies["get_features"] = server.second;
			manager->add_interface(text_server);
		}
	}
	~TextServers() {
		memdelete(manager);
		memdelete(settings);
	}
};

} // namespace main_server_choice_test

using main_server_choice_test::TextServers;

TEST(MainServerChoice, DisplayDriverIndex) {
	main_test_register_display_drivers();
	// Registered: alpha, beta, then headless last.
	const struct {
		const char *name;
		int index;
	} cases[] = {
		{ "", 0 },
		{ "default", 0 },
		{ "alpha", 0 },
		{ "beta", 1 },
		{ "headless", DisplayServer::get_create_function_count() - 1 },
		// An unknown name quietly takes the first driver.
		{ "nosuchdriver", 0 },
		{ "Beta", 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_EQ(find_display_driver_index(c.name), c.index);
		EXPECT_TRUE(capture.errors.empty());
	}
}

TEST(MainServerChoice, PrimaryTextServer) {
	const int64_t support_data = 4096;
	const struct {
		const char *label;
		std::vector<std::pair<const char *, int64_t>> servers;
		const char *requested;
		int index;
	} cases[] = {
		{ "only the dummy", { { "Dummy", 0 } }, "", 0 },
		{ "a full server after the dummy", { { "Dummy", 0 }, { "Full", 0x7 } }, "", 1 },
		{ "equal counts: the later one", { { "Dummy", 0 }, { "A", 0x3 }, { "B", 0x5 } }, "", 2 },
		{ "more features first", { { "Dummy", 0 }, { "A", 0x7 }, { "B", 0x5 } }, "", 1 },
		// Only the low 32 bits count.
		{ "high bits ignored", { { "Dummy", 0 }, { "A", 0x1 }, { "B", int64_t(0xF) << 32 } }, "", 1 },
		{ "no features at all: the last", { { "Dummy", 0 }, { "A", 0 } }, "", 1 },
		{ "by name", { { "Dummy", 0 }, { "Full", 0x7 } }, "Dummy", 0 },
		{ "the first of that name", { { "Dummy", 0 }, { "A", 0x1 }, { "A", 0x3 } }, "A", 1 },
		{ "an unknown name: by features", { { "Dummy", 0 }, { "Full", support_data } }, "Other", 1 },
		{ "no interface", {}, "", -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		TextServers servers(c.servers);
		EXPECT_EQ(choose_text_server_index(servers.manager, c.requested), c.index);
	}
}

TEST(MainServerChoice, TextDriverOptionsLeaveTheDummyOut) {
	const struct {
		std::vector<std::pair<const char *, int64_t>> servers;
		const char *options;
	} cases[] = {
		{ { { "Dummy", 0 }, { "A", 0 }, { "B", 0 } }, "A,B" },
		{ { { "A", 0 }, { "Dummy", 0 }, { "B", 0 } }, "A,B" },
		{ { { "Dummy", 0 } }, "" },
		{ {}, "" },
	};
	for (const auto &c : cases) {
		TextServers servers(c.servers);
		EXPECT_EQ(to_std(text_driver_option_list(servers.manager)), c.options);
	}
}
