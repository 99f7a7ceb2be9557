// The older script-facing signatures of the rendering server: filed apart
// from the current bindings, found by signature hash only.

#include "servers/rendering/rendering_server.h"
#include "support/rendering_server_recorder.h"

#include "core/object/class_db.h"
#include "servers/display/display_test_utils.h"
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

TEST_F(RenderingServerCompatTest, OlderFormsPassAFixedValueForTheMissingTrailingParameter) {
	const RID rid = RID::from_uint64(7);
	const Color color(0.25, 0.5, 0.75, 1);
	PackedVector2Array points;
	points.push_back(Vector2(1, 2));
	PackedColorArray colors;
	colors.push_back(color);

	struct Case {
		const char *name;
		int older_count;
		int older_defaults;
		std::vector<Variant> args;
		std::vector<Variant> received;
	};
	const Case cases[] = {
		// The two bools default to false; the current sixth parameter gets false.
		{ "multimesh_allocate_data", 5, 2, { rid, 10, 1 }, { rid, 10, 1, false, false, false } },
		{ "multimesh_allocate_data", 5, 2, { rid, 10, 2, true, true }, { rid, 10, 2, true, true, false } },
		// The fog mode is always the exponential one (0).
		{ "environment_set_fog", 10, 0, { rid, true, color, 1.0, 0.5, 0.125, 2.0, 0.25, 0.375, 0.75 }, { rid, true, color, 1.0, 0.5, 0.125, 2.0, 0.25, 0.375, 0.75, 0 } },
		// The width defaults to -1; never antialiased.
		{ "canvas_item_add_multiline", 4, 1, { rid, points, colors }, { rid, points, colors, -1.0, false } },
		{ "canvas_item_add_multiline", 4, 1, { rid, points, colors, 3.0 }, { rid, points, colors, 3.0, false } },
		{ "canvas_item_add_rect", 3, 0, { rid, Rect2(1, 2, 3, 4), color }, { rid, Rect2(1, 2, 3, 4), color, false } },
		{ "canvas_item_add_circle", 4, 0, { rid, Vector2(5, 6), 2.5, color }, { rid, Vector2(5, 6), 2.5, color, false } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const LocalVector<MethodBind *> *list = compat_entries(c.name);
		ASSERT_NE(list, nullptr);
		ASSERT_EQ(list->size(), 1u);
		MethodBind *older = (*list)[0];
		EXPECT_EQ(older->get_argument_count(), c.older_count);
		EXPECT_EQ(older->get_default_argument_count(), c.older_defaults);
		EXPECT_FALSE(older->has_return());
		EXPECT_EQ(ClassDB::get_method_with_compatibility("RenderingServer", c.name, older->get_hash()), older);

		// A call by name reaches the current binding, never the older one.
		MethodBind *current = ClassDB::get_method("RenderingServer", c.name);
		ASSERT_NE(current, nullptr);
		EXPECT_NE(current, older);
		EXPECT_EQ(current->get_argument_count(), c.older_count + 1);
		EXPECT_NE(current->get_hash(), older->get_hash());

		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		server->op_calls.clear();
		Callable::CallError error;
		older->call(server, pointers.data(), (int)pointers.size(), error);
		ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server->op_calls.size(), 1u);
		EXPECT_EQ(server->op_calls[0].name, c.name);
		EXPECT_EQ(server->op_calls[0].args, array_of(c.received));
	}

	// By name, three arguments reach the current drawing operation, whose
	// own default fills the fourth.
	server->op_calls.clear();
	const BoundCallResult by_name = call_method("RenderingServer", server, "canvas_item_add_rect", { rid, Rect2(1, 2, 3, 4), color });
	ASSERT_EQ(by_name.error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(server->op_calls.size(), 1u);
	EXPECT_EQ(server->op_calls[0].args, array_of({ rid, Rect2(1, 2, 3, 4), color, false }));
	EXPECT_TRUE(capture.errors.empty());
}
