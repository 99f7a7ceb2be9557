#include "servers/display/display_server.h"

#include "servers/display/display_server_headless.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int failing_creations = 0;

DisplayServer *failing_create(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) {
	failing_creations++;
	r_error = ERR_UNAVAILABLE;
	return nullptr;
}

Vector<String> registry_test_drivers() {
	Vector<String> drivers;
	drivers.push_back("metal");
	drivers.push_back("dummy");
	return drivers;
}

std::vector<std::string> registry_names() {
	std::vector<std::string> names;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		names.push_back(DisplayServer::get_create_function_name(i));
	}
	return names;
}

DisplayServer *create_at(int p_index, Error &r_error) {
	return DisplayServer::create(p_index, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(64, 64), 0, DisplayServer::CONTEXT_ENGINE, 0, r_error);
}

// The registry is process-wide and never emptied: one test walks it from
// its first registration to a full table.
TEST(DisplayServerRegistryTest, HeadlessStaysLastUpToAFullTable) {
	ErrorCapture capture;
	ClassDB::register_abstract_class<DisplayServer>();
	const std::vector<std::string> before = registry_names();
	ASSERT_FALSE(before.empty());
	EXPECT_EQ(before.back(), "headless");

	DisplayServer::register_create_function("macos", failing_create, registry_test_drivers);
	DisplayServer::register_create_function("A", failing_create, registry_test_drivers);
	DisplayServer::register_create_function("B", failing_create, registry_test_drivers);
	std::vector<std::string> expected = before;
	expected.insert(expected.end() - 1, { "macos", "A", "B" });
	EXPECT_EQ(registry_names(), expected);
	const int macos = (int)before.size() - 1;
	EXPECT_EQ(DisplayServer::get_create_function_rendering_drivers(macos), Vector<String>({ "metal", "dummy" }));

	// A failed creation passes its error on; the headless entry still works.
	Error error = OK;
	EXPECT_EQ(create_at(macos, error), nullptr);
	EXPECT_EQ(error, ERR_UNAVAILABLE);
	EXPECT_EQ(failing_creations, 1);
	error = ERR_BUG;
	DisplayServer *headless = create_at(DisplayServer::get_create_function_count() - 1, error);
	ASSERT_NE(headless, nullptr);
	EXPECT_EQ(error, OK);
	EXPECT_EQ(to_std(headless->get_name()), "headless");
	memdelete(headless);

	// Out-of-range indices are index errors; create leaves the caller's error alone.
	for (int index : { -1, DisplayServer::get_create_function_count() }) {
		SCOPED_TRACE(index);
		capture.clear();
		EXPECT_EQ(DisplayServer::get_create_function_name(index), nullptr);
		EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(index).is_empty());
		error = ERR_BUSY;
		EXPECT_EQ(create_at(index, error), nullptr);
		EXPECT_EQ(error, ERR_BUSY);
		ASSERT_EQ(capture.errors.size(), 3u);
		const std::string text = "Index p_index = " + std::to_string(index) + " is out of bounds (server_create_count = " + std::to_string(DisplayServer::get_create_function_count()) + ").";
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, text);
		}
	}
	EXPECT_EQ(failing_creations, 1);

	// Fill the table: 64 entries, then one more is refused.
	while (DisplayServer::get_create_function_count() < DisplayServer::MAX_SERVERS) {
		DisplayServer::register_create_function("filler", failing_create, registry_test_drivers);
	}
	capture.clear();
	DisplayServer::register_create_function("extra", failing_create, registry_test_drivers);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"server_create_count == MAX_SERVERS\" is true." });
	EXPECT_EQ(DisplayServer::get_create_function_count(), 64);
	EXPECT_EQ(registry_names().back(), "headless");
	EXPECT_EQ(registry_names()[63 - 1], "filler");
}

} // namespace
