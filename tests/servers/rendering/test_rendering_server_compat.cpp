// The older script-facing signatures of the rendering server: filed apart
// from the current bindings, found by signature hash only.

#include "servers/rendering/rendering_server.h"
#include "support/rendering_server_recorder.h"

#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class RenderingServerCompatTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RenderingServerRecorder *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
		server = memnew(RenderingServerRecorder);
	}
	void TearDown() override {
		memdelete(server);
	}

	// The compatibility entries filed under a name.
	static const LocalVector<MethodBind *> *compat_entries(const char *p_name) {
		ClassDB::ClassRecord *record = ClassDB::classes.getptr("RenderingServer");
		return record ? record->compat_method_map.getptr(p_name) : nullptr;
	}
};

} // namespace

TEST_F(RenderingServerCompatTest, DeprecatedOperationsWarnOnceEachAndDoNothingElse) {
	const char *names[] = { "instance_set_interpolated", "instance_reset_physics_interpolation" };
	const int counts[] = { 2, 1 };
	MethodBind *entries[2] = {};
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(names[i]);
		const LocalVector<MethodBind *> *list = compat_entries(names[i]);
		ASSERT_NE(list, nullptr);
		ASSERT_EQ(list->size(), 1u);
		entries[i] = (*list)[0];
		EXPECT_EQ(entries[i]->get_argument_count(), counts[i]);
		EXPECT_FALSE(entries[i]->has_return());
		EXPECT_FALSE(entries[i]->is_const());
		EXPECT_EQ(entries[i]->get_default_argument_count(), 0);
		// Never reached by name; found by the older signature's hash.
		EXPECT_EQ(ClassDB::get_method("RenderingServer", names[i]), nullptr);
		EXPECT_EQ(ClassDB::get_method_with_compatibility("RenderingServer", names[i], entries[i]->get_hash()), entries[i]);
	}

	// Twice each, with a handle that names nothing: one warning per operation,
	// naming the wrapper, and no call reaches the server.
	const Variant rid = RID::from_uint64(12345);
	const Variant flag = true;
	const Variant *args[] = { &rid, &flag };
	for (int round = 0; round < 2; round++) {
		for (int i = 0; i < 2; i++) {
			Callable::CallError error;
			entries[i]->call(server, args, counts[i], error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		}
	}
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "instance_set_interpolated() is deprecated.");
	EXPECT_EQ(capture.errors[0].function, "_instance_set_interpolated_bind_compat_104269");
	EXPECT_EQ(capture.errors[1].error, "instance_reset_physics_interpolation() is deprecated.");
	EXPECT_EQ(capture.errors[1].function, "_instance_reset_physics_interpolation_bind_compat_104269");
	for (const CapturedError &report : capture.errors) {
		EXPECT_EQ(report.type, ERROR_TYPE_WARNING);
		EXPECT_FALSE(report.editor_notify);
	}
	EXPECT_TRUE(server->op_calls.empty());
	EXPECT_TRUE(server->calls.empty());
}
