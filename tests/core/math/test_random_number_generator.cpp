#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class RandomNumberGeneratorTest : public ::testing::Test {
protected:
	Ref<RandomNumberGenerator> rng;

	void SetUp() override {
		ClassDB::register_class<RandomNumberGenerator>();
		rng = Ref<RandomNumberGenerator>(Object::cast_to<RandomNumberGenerator>(ClassDB::instantiate("RandomNumberGenerator")));
		ASSERT_TRUE(rng.is_valid());
	}
};

} // namespace

TEST_F(RandomNumberGeneratorTest, Registration) {
	struct Case {
		const char *name;
		int arguments;
		int defaults;
		bool returns;
		bool is_const;
		Variant::Type result;
	};
	const Case cases[] = {
		{ "set_seed", 1, 0, false, false, Variant::NIL },
		{ "get_seed", 0, 0, true, false, Variant::INT },
		{ "set_state", 1, 0, false, false, Variant::NIL },
		{ "get_state", 0, 0, true, true, Variant::INT },
		{ "randi", 0, 0, true, false, Variant::INT },
		{ "randf", 0, 0, true, false, Variant::FLOAT },
		{ "randfn", 2, 2, true, false, Variant::FLOAT },
		{ "randf_range", 2, 0, true, false, Variant::FLOAT },
		{ "randi_range", 2, 0, true, false, Variant::INT },
		{ "rand_weighted", 1, 0, true, false, Variant::INT },
		{ "randomize", 0, 0, false, false, Variant::NIL },
	};
	for (const Case &c : cases) {
		MethodBind *mb = ClassDB::get_method("RandomNumberGenerator", c.name);
		ASSERT_NE(mb, nullptr) << c.name;
		EXPECT_EQ(mb->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(mb->get_default_argument_count(), c.defaults) << c.name;
		EXPECT_EQ(mb->has_return(), c.returns) << c.name;
		EXPECT_EQ(mb->is_const(), c.is_const) << c.name;
		EXPECT_EQ(mb->get_argument_type(-1), c.result) << c.name;
	}
	EXPECT_EQ(ClassDB::get_method("RandomNumberGenerator", "rand_weighted")->get_argument_type(0), Variant::PACKED_FLOAT32_ARRAY);
	MethodBind *randfn = ClassDB::get_method("RandomNumberGenerator", "randfn");
	EXPECT_EQ((double)randfn->get_default_argument(0), 0.0);
	EXPECT_EQ((double)randfn->get_default_argument(1), 1.0);

	for (const char *property : { "seed", "state" }) {
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info("RandomNumberGenerator", property, &info)) << property;
		EXPECT_EQ(info.type, Variant::INT);
		EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_EQ(to_std(ClassDB::get_property_setter("RandomNumberGenerator", property)), std::string("set_") + property);
		EXPECT_EQ(to_std(ClassDB::get_property_getter("RandomNumberGenerator", property)), std::string("get_") + property);
		bool valid = false;
		const Variant def = ClassDB::get_property_default_value("RandomNumberGenerator", property, &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(def.get_type(), Variant::INT);
		EXPECT_EQ((int64_t)def, 0);
	}
}

TEST_F(RandomNumberGeneratorTest, ScriptCallsForwardToTheGenerator) {
	// A new generator is randomized from the clock: two made at different
	// microseconds differ, and neither keeps the default seed.
	std::this_thread::sleep_for(std::chrono::microseconds(10));
	Ref<RandomNumberGenerator> other;
	other.instantiate();
	EXPECT_NE(rng->get_seed(), RandomPCG::DEFAULT_SEED);
	EXPECT_NE(rng->get_state(), other->get_state());

	// The seed is the integer's bits: -1 seeds with 2^64 - 1.
	rng->set("seed", -1);
	EXPECT_EQ((int64_t)rng->get("seed"), -1);
	RandomPCG ref(UINT64_MAX);
	EXPECT_EQ((uint64_t)(int64_t)rng->get("state"), ref.get_state());

	EXPECT_EQ((int64_t)rng->call("randi"), (int64_t)ref.rand());
	EXPECT_EQ((double)rng->call("randf"), (double)ref.randf());
	EXPECT_EQ((double)rng->call("randfn"), (double)ref.randfn(0.0f, 1.0f));
	// Script doubles pass through single precision.
	EXPECT_EQ((double)rng->call("randfn", 0.1, 3.0), (double)ref.randfn(0.1f, 3.0f));
	EXPECT_EQ((double)rng->call("randf_range", 0.1, 0.7), (double)ref.random(0.1f, 0.7f));
	EXPECT_EQ((int64_t)rng->call("randi_range", 10, -10), ref.random(10, -10));
	EXPECT_EQ((int64_t)rng->call("rand_weighted", floats({ 0.5f, 2.0f, 1.0f })), ref.rand_weighted(floats({ 0.5f, 2.0f, 1.0f })));

	// randi covers the unsigned 32-bit range, never negative.
	uint64_t high_state = ref.get_state();
	while (ref.rand() <= (uint32_t)INT32_MAX) {
		high_state = ref.get_state();
	}
	rng->set_state(high_state);
	EXPECT_GT((int64_t)rng->call("randi"), (int64_t)INT32_MAX);

	// Resuming from a saved state replays the sequence; the seed stays.
	const Variant saved = rng->get("state");
	const int64_t next = rng->call("randi");
	rng->set("state", saved);
	EXPECT_EQ((int64_t)rng->call("randi"), next);
	EXPECT_EQ((int64_t)rng->get("seed"), -1);

	rng->call("randomize");
	EXPECT_NE((int64_t)rng->get("seed"), -1);

	ErrorCapture capture;
	EXPECT_EQ((int64_t)rng->call("rand_weighted", PackedFloat32Array()), -1);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Weights array is empty.");
}
