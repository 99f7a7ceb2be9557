#include "servers/rendering/instance_uniforms.h"

#include "support/canvas_cull_doubles.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class InstanceUniformsTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	CanvasTestMaterialStorage storage;
	InstanceUniforms uniforms;
	const RID self = RID::from_uint64(7);
	const RID mat_a = RID::from_uint64(100);
	const RID mat_b = RID::from_uint64(101);

	void SetUp() override { RSG::material_storage = &storage; }
	void TearDown() override { RSG::material_storage = nullptr; }

	bool apply(std::initializer_list<RID> p_materials) {
		uniforms.materials_start();
		for (RID m : p_materials) {
			uniforms.materials_append(m);
		}
		return uniforms.materials_finish(self);
	}
};

TEST_F(InstanceUniformsTest, ValueSetBeforeAnyMaterialSurvivesAndTheDefaultComesFromTheMaterial) {
	uniforms.set(self, "tint", 5);
	EXPECT_TRUE(storage.writes.empty()); // No material declares it yet.

	storage.declare(mat_a, PropertyInfo(Variant::INT, "tint"), 3, 9);
	EXPECT_TRUE(apply({ mat_a }));
	EXPECT_EQ(uniforms.location, 0);
	EXPECT_EQ(uniforms.get("tint"), Variant(5));
	EXPECT_EQ(uniforms.get_default("tint"), Variant(9));
	ASSERT_EQ(storage.writes.size(), 1u);
	EXPECT_EQ(storage.writes[0].index, 3);
	EXPECT_EQ(storage.writes[0].value, Variant(5));

	// A later set writes at once; a later finish rewrites and keeps the slot.
	uniforms.set(self, "tint", 6);
	EXPECT_EQ(storage.writes.back().value, Variant(6));
	EXPECT_FALSE(apply({ mat_a }));
	EXPECT_EQ(storage.writes.back().value, Variant(6));

	// A nil default becomes the default value of the declared type.
	storage.declare(mat_a, PropertyInfo(Variant::FLOAT, "gain"), 4);
	apply({ mat_a });
	EXPECT_EQ(uniforms.get_default("gain").get_type(), Variant::FLOAT);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(InstanceUniformsTest, FirstMaterialWinsAndConflictsWarnOncePerAppend) {
	storage.declare(mat_a, PropertyInfo(Variant::INT, "x"), 1);
	storage.declare(mat_a, PropertyInfo(Variant::INT, "y"), 2);
	storage.declare(mat_b, PropertyInfo(Variant::INT, "x"), 5); // Other index.
	storage.declare(mat_b, PropertyInfo(Variant::FLOAT, "y"), 2); // Same index, other type.
	apply({ mat_a, mat_b });

	EXPECT_EQ(count_text(errors, "More than one material in instance export the same instance shader uniform 'x', but they do it with different indices. Only the first one (in order) will display correctly."), 1);
	EXPECT_EQ(count_text(errors, "More than one material in instance export the same instance shader uniform 'y', but they do it with different data types. Only the first one (in order) will display correctly."), 1);
	List<PropertyInfo> list;
	uniforms.get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().type, Variant::INT);
	EXPECT_EQ(list.back()->get().type, Variant::INT);
	for (const CapturedError &e : errors.errors) {
		EXPECT_EQ(e.type, ERROR_TYPE_WARNING);
	}
}

TEST_F(InstanceUniformsTest, SlotLifecycle) {
	// No entries and no slot: nothing to do, the storage is not touched.
	EXPECT_FALSE(apply({}));
	EXPECT_TRUE(storage.slots.is_empty());

	storage.declare(mat_a, PropertyInfo(Variant::INT, "Zeta"), 0);
	storage.declare(mat_a, PropertyInfo(Variant::INT, "alpha"), 1);
	EXPECT_TRUE(apply({ mat_a }));
	uniforms.set(self, "alpha", 11);

	// Materials removed: entries stay undeclared, the slot stays, nothing is written.
	const size_t writes = storage.writes.size();
	EXPECT_FALSE(apply({}));
	EXPECT_EQ(uniforms.location, 0);
	EXPECT_EQ(storage.writes.size(), writes);
	List<PropertyInfo> list;
	uniforms.get_property_list(&list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(uniforms.get("alpha"), Variant(11));

	// Upper case sorts before lower case; undeclared entries are left out.
	apply({ mat_a });
	uniforms.set(self, "later", 1);
	uniforms.get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, "Zeta");
	EXPECT_EQ(list.back()->get().name, "alpha");

	// Free releases the slot; a later finish allocates a new one with the remembered values.
	uniforms.free(self);
	EXPECT_EQ(uniforms.location, -1);
	EXPECT_EQ(storage.slot_frees, 1);
	EXPECT_TRUE(apply({ mat_a }));
	EXPECT_EQ(uniforms.location, 1);
	EXPECT_EQ(storage.writes.back().value, Variant(11));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(InstanceUniformsTest, FlagHintsPackBooleansByHintLength) {
	struct Case {
		const char *hint;
		int flags;
	} cases[] = { { "a,b", 1 }, { "a,b,c", 2 }, { "a,b,c,d", 3 }, { "ab", 0 }, { "a,b,c,d,e", 0 } };
	int index = 0;
	for (const Case &c : cases) {
		const String name = "p" + String::num_int64(index);
		storage.declare(mat_a, PropertyInfo(Variant::INT, name, PROPERTY_HINT_FLAGS, c.hint), index++);
	}
	apply({ mat_a });
	ASSERT_EQ(storage.writes.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(storage.writes[i].flags, cases[i].flags) << cases[i].hint;
	}
}

TEST_F(InstanceUniformsTest, RefusedArguments) {
	struct Case {
		std::function<void()> call;
		const char *text;
	} cases[] = {
		{ [&] { uniforms.free(RID()); }, "Condition \"p_self.is_null()\" is true." },
		{ [&] { uniforms.materials_append(RID()); }, "Condition \"p_material.is_null()\" is true." },
		{ [&] { EXPECT_FALSE(uniforms.materials_finish(RID())); }, "Condition \"p_self.is_null()\" is true. Returning: false" },
		{ [&] { uniforms.set(RID(), "a", 1); }, "Condition \"p_self.is_null()\" is true." },
		{ [&] { uniforms.set(self, "a", Variant((Object *)nullptr)); }, "Condition \"p_value.get_type() == Variant::OBJECT\" is true." },
	};
	for (const Case &c : cases) {
		errors.clear();
		c.call();
		EXPECT_EQ(count_text(errors, c.text), 1) << c.text;
	}
	EXPECT_TRUE(uniforms.get_entries().is_empty());
}

} // namespace
