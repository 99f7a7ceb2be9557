#include "servers/display/display_server.h"

#include "support/recording_accessibility_driver.h"
#include "support/recording_display_server.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingDisplayServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<DisplayServer>();
		server = memnew(RecordingDisplayServer);
	}
	void TearDown() override {
		memdelete(server);
	}
};

struct ForwardRow {
	const char *name;
	std::function<void(DisplayServer *)> call;
};

// Every forwarded operation of the table, called on the base class with
// the type's empty values; collected in the class's scope, where the table's
// type names resolve.
struct ForwardRows : public DisplayServer {
	static std::vector<ForwardRow> collect() {
		std::vector<ForwardRow> rows;
#define FWD_ARG(m_type, m_name, ...) std::remove_cvref_t<m_type>()
#define FWD_ROW_ACC(m_ret, m_name, m_const, m_params) \
	rows.push_back({ #m_name, [](DisplayServer *s) { s->DisplayServer::m_name(OP_MAP_PARAMS(FWD_ARG, m_params)); } });
#define FWD_ROW_ABSTRACT(...)
#define FWD_ROW_HAND(...)
#define FWD_ROW_NOTHING(...)
#define FWD_ROW_RET(...)
#define FWD_ROW_WARN(...)
#define FWD_ROW_WARN_RET(...)
#define FWD_ROW_FAIL(...)
#define FWD_ROW_FAIL_RET(...)
#define FWD_ROW_GMENU(...)
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(FWD_ROW_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP
		return rows;
	}
};

std::vector<ForwardRow> forwarded_rows() {
	return ForwardRows::collect();
}

TEST_F(AccessibilityTest, WithoutADriverEveryOperationIsSilent) {
	const std::vector<ForwardRow> rows = forwarded_rows();
	EXPECT_EQ(rows.size(), 76u);
	for (const ForwardRow &row : rows) {
		row.call(server);
	}
	DisplayServer *base = server;
	EXPECT_EQ(base->DisplayServer::accessibility_create_element(0, DisplayServer::ROLE_BUTTON), RID());
	EXPECT_FALSE(base->DisplayServer::accessibility_has_element(RID::from_uint64(5)));
	EXPECT_EQ(base->DisplayServer::accessibility_element_get_meta(RID::from_uint64(5)), Variant());
	EXPECT_EQ(base->DisplayServer::accessibility_should_increase_contrast(), -1);
	EXPECT_EQ(base->DisplayServer::accessibility_should_reduce_animation(), -1);
	EXPECT_EQ(base->DisplayServer::accessibility_should_reduce_transparency(), -1);
	EXPECT_EQ(base->DisplayServer::accessibility_screen_reader_active(), -1);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(server->calls.empty());
}

TEST_F(AccessibilityTest, ADriverReceivesEveryOperationWithItsArgumentsInOrder) {
	RecordingAccessibilityDriver driver;
	server->set_accessibility_driver(&driver);
	for (const ForwardRow &row : forwarded_rows()) {
		SCOPED_TRACE(row.name);
		driver.calls.clear();
		row.call(server);
		ASSERT_EQ(driver.calls.size(), 1u);
		EXPECT_EQ(driver.calls[0].name, row.name);
	}

	DisplayServer *base = server;
	const RID a = RID::from_uint64(1);
	const RID b = RID::from_uint64(2);
	driver.calls.clear();
	base->DisplayServer::accessibility_update_set_num_range(a, -1.5, 9.5);
	base->DisplayServer::accessibility_update_set_text_selection(a, b, 3, a, 7);
	base->DisplayServer::accessibility_set_window_rect(2, Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8));
	base->DisplayServer::accessibility_update_set_text_align(a, HORIZONTAL_ALIGNMENT_RIGHT);
	ASSERT_EQ(driver.calls.size(), 4u);
	EXPECT_EQ(driver.calls[0].args, array_of({ a, -1.5, 9.5 }));
	EXPECT_EQ(driver.calls[1].args, array_of({ a, b, 3, a, 7 }));
	EXPECT_EQ(driver.calls[2].args, array_of({ 2, Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8) }));
	EXPECT_EQ(driver.calls[3].args, array_of({ a, (int64_t)HORIZONTAL_ALIGNMENT_RIGHT }));

	// Answers come back from the driver.
	driver.replies["accessibility_create_sub_element"] = b;
	driver.replies["accessibility_has_element"] = true;
	EXPECT_EQ(base->DisplayServer::accessibility_create_sub_element(a, DisplayServer::ROLE_LIST), b);
	EXPECT_EQ(driver.calls.back().args, array_of({ a, (int64_t)DisplayServer::ROLE_LIST, -1 }));
	EXPECT_TRUE(base->DisplayServer::accessibility_has_element(b));
	// The preference queries are the server's own, never the driver's.
	driver.calls.clear();
	EXPECT_EQ(base->DisplayServer::accessibility_screen_reader_active(), -1);
	EXPECT_TRUE(driver.calls.empty());
	server->set_accessibility_driver(nullptr);
}

} // namespace
