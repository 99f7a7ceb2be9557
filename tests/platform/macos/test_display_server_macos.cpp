#include "tests/support/display_server_macos_fixture.h"

namespace {

class DisplayServerMacOSRecordsTest : public DisplayServerMacOSTest {};

TEST_F(DisplayServerMacOSRecordsTest, TheServerBecomesTheSingleton) {
	make_server();
	EXPECT_EQ(DisplayServer::get_singleton(), ds);
}

} // namespace
