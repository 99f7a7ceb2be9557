// Iteration over values (ranges, strings, containers, packed arrays, objects),
// duplication of values, and the method look-ups by name and signature hash.

#include "core/core_string_names.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Walks a value as a script loop does (at most p_cap elements, so a range
// that never ends fails instead of hanging) and checks r_valid on the way.
std::vector<Variant> iter_collect(const Variant &p_value, int p_cap = 64) {
	std::vector<Variant> out;
	Variant iter;
	bool valid = false;
	bool more = p_value.iter_init(iter, valid);
	EXPECT_TRUE(valid) << to_std(p_value.stringify());
	while (more && (int)out.size() < p_cap) {
		out.push_back(p_value.iter_get(iter, valid));
		EXPECT_TRUE(valid) << to_std(p_value.stringify());
		more = p_value.iter_next(iter, valid);
		EXPECT_TRUE(valid) << to_std(p_value.stringify());
	}
	EXPECT_FALSE(more) << "did not end: " << to_std(p_value.stringify());
	return out;
}

// Same type and same value.
void expect_same_values(const std::vector<Variant> &p_got, const std::vector<Variant> &p_want, const std::string &p_case) {
	ASSERT_EQ(p_got.size(), p_want.size()) << p_case;
	for (size_t i = 0; i < p_got.size(); i++) {
		EXPECT_EQ(p_got[i].get_type(), p_want[i].get_type()) << p_case << " #" << i;
		EXPECT_TRUE(p_got[i] == p_want[i]) << p_case << " #" << i << ": " << to_std(p_got[i].stringify());
	}
}

// An object that iterates from 0 below `limit` in steps of one, giving ten
// times the iterator as the element. `mode` makes it misbehave.
class IterTestObject : public Object {
	OVCLASS(IterTestObject, Object);

public:
	enum Mode {
		COUNTING,
		INIT_RETURNS_NIL,
		INIT_GROWS_ARRAY,
		INIT_FAILS,
	};
	Mode mode = COUNTING;
	int64_t limit = 3;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const bool init = p_method == StringName("_iter_init");
		const bool next = p_method == StringName("_iter_next");
		if ((init || next) && p_argcount == 1 && !(init && mode == INIT_FAILS)) {
			r_error.error = Callable::CallError::CALL_OK;
			Array ref = *p_args[0];
			if (init && mode == INIT_RETURNS_NIL) {
				return Variant();
			}
			if (init && mode == INIT_GROWS_ARRAY) {
				ref.push_back(1);
				return true;
			}
			const int64_t value = init ? 0 : (int64_t)ref[0] + 1;
			ref[0] = value;
			return value < limit;
		}
		if (p_method == StringName("_iter_get") && p_argcount == 1) {
			r_error.error = Callable::CallError::CALL_OK;
			return (int64_t)*p_args[0] * 10;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

template <typename T>
Vector<T> iter_vec(std::initializer_list<T> p_values) {
	Vector<T> out;
	for (const T &value : p_values) {
		out.push_back(value);
	}
	return out;
}

Array iter_array(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &value : p_values) {
		out.push_back(value);
	}
	return out;
}

void iter_marker_pointer_call(void *, const void **, void *, int) {}

} // namespace

// Objects are iterated through names that start-up interns; the fixture
// interns them when the test executable has not.
class VariantIter : public ::testing::Test {
	bool created_names = false;

protected:
	void SetUp() override {
		if (CoreStringNames::get_singleton() == nullptr) {
			CoreStringNames::create();
			created_names = true;
		}
	}
	void TearDown() override {
		if (created_names) {
			CoreStringNames::destroy();
		}
	}
};

TEST_F(VariantIter, EachIterableTypeYieldsItsSequence) {
	Dictionary dict;
	dict["b"] = 1;
	dict["a"] = 2;
	dict[3] = 4;

	struct Case {
		std::string name;
		Variant value;
		std::vector<Variant> want;
	};
	const Variant i0 = (int64_t)0, i1 = (int64_t)1, i2 = (int64_t)2;
	const std::vector<Case> cases = {
		{ "int 3", (int64_t)3, { i0, i1, i2 } },
		{ "int 0", (int64_t)0, {} },
		{ "int -2", (int64_t)-2, {} },
		{ "float 2.5", 2.5, { 0.0, 1.0, 2.0 } },
		{ "float 0", 0.0, {} },
		{ "vector2 (0.5, 2)", Vector2(0.5, 2), { 0.5, 1.5 } },
		{ "vector2 (2, 2)", Vector2(2, 2), {} },
		{ "vector2i (-2, 1)", Vector2i(-2, 1), { (int64_t)-2, (int64_t)-1, i0 } },
		{ "vector2i (3, 3)", Vector2i(3, 3), {} },
		{ "vector3 (0, 10, 3)", Vector3(0, 10, 3), { 0.0, 3.0, 6.0, 9.0 } },
		{ "vector3 (10, 0, -3)", Vector3(10, 0, -3), { 10.0, 7.0, 4.0, 1.0 } },
		{ "vector3 (0, 10, 0)", Vector3(0, 10, 0), {} },
		{ "vector3 (0, 10, -1)", Vector3(0, 10, -1), {} },
		{ "vector3 (5, 5, 1)", Vector3(5, 5, 1), {} },
		{ "vector3 (0, 1, 0.25)", Vector3(0, 1, 0.25), { 0.0, 0.25, 0.5, 0.75 } },
		{ "vector3i (0, 10, 3)", Vector3i(0, 10, 3), { i0, (int64_t)3, (int64_t)6, (int64_t)9 } },
		{ "vector3i (10, 0, -3)", Vector3i(10, 0, -3), { (int64_t)10, (int64_t)7, (int64_t)4, i1 } },
		{ "vector3i (0, 10, -1)", Vector3i(0, 10, -1), {} },
		{ "string hey", String("hey"), { String("h"), String("e"), String("y") } },
		{ "empty string", String(), {} },
		{ "dictionary keys in insertion order", dict, { String("b"), String("a"), (int64_t)3 } },
		{ "array", iter_array({ 1, "x", Variant() }), { (int64_t)1, String("x"), Variant() } },
		{ "empty array", Array(), {} },
		{ "bytes", iter_vec<uint8_t>({ 1, 255 }), { i1, (int64_t)255 } },
		{ "int32", iter_vec<int32_t>({ -7 }), { (int64_t)-7 } },
		{ "int64", iter_vec<int64_t>({ INT64_MIN, 5 }), { (int64_t)INT64_MIN, (int64_t)5 } },
		{ "float32", iter_vec<float>({ 0.5f, 1e-3f }), { 0.5, (double)1e-3f } },
		{ "float64", iter_vec<double>({ -0.25 }), { -0.25 } },
		{ "strings", iter_vec<String>({ "p", "q" }), { String("p"), String("q") } },
		{ "vector2s", iter_vec<Vector2>({ Vector2(1, 2) }), { Vector2(1, 2) } },
		{ "vector3s", iter_vec<Vector3>({ Vector3(1, 2, 3) }), { Vector3(1, 2, 3) } },
		{ "colors", iter_vec<Color>({ Color(0.5, 0, 1) }), { Color(0.5, 0, 1) } },
		{ "vector4s", iter_vec<Vector4>({ Vector4(1, 2, 3, 4) }), { Vector4(1, 2, 3, 4) } },
		{ "empty packed", PackedFloat32Array(), {} },
	};
	for (const Case &c : cases) {
		expect_same_values(iter_collect(c.value), c.want, c.name);
	}
}

TEST_F(VariantIter, StartStatesAndNonIterableTypes) {
	// Ranges always set the start, also when there is no element.
	struct Start {
		Variant value;
		Variant want_iter;
	};
	const std::vector<Start> starts = {
		{ (int64_t)0, (int64_t)0 },
		{ (int64_t)-5, (int64_t)0 },
		{ -1.0, 0.0 },
		{ Vector2i(3, 3), (int64_t)3 },
		{ Vector3(5, 5, 1), 5.0 },
	};
	for (const Start &s : starts) {
		Variant iter = String("before");
		bool valid = false;
		EXPECT_FALSE(s.value.iter_init(iter, valid)) << to_std(s.value.stringify());
		EXPECT_TRUE(valid);
		EXPECT_EQ(iter.get_type(), s.want_iter.get_type()) << to_std(s.value.stringify());
		EXPECT_TRUE(iter == s.want_iter) << to_std(s.value.stringify());
	}

	// Empty walks leave the iterator as it was.
	for (const Variant &empty : { Variant(String()), Variant(Array()), Variant(Dictionary()), Variant(PackedByteArray()) }) {
		Variant iter = String("before");
		bool valid = false;
		EXPECT_FALSE(empty.iter_init(iter, valid));
		EXPECT_TRUE(valid);
		EXPECT_TRUE(iter == Variant(String("before")));
	}

	// Types that cannot be iterated: all three answer invalid and keep the iterator.
	Object *freed = memnew(Object);
	const Variant freed_value = freed;
	memdelete(freed);
	const std::vector<Variant> refused = {
		Variant(), true, StringName("abc"), NodePath("a/b"), Color(1, 0, 0), Vector4(0, 3, 1, 0),
		Vector4i(0, 3, 1, 0), Rect2(0, 0, 4, 4), Transform3D(), Callable(), Variant((Object *)nullptr), freed_value,
	};
	for (const Variant &value : refused) {
		Variant iter = (int64_t)7;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid)) << Variant::get_type_name(value.get_type()).utf8().get_data();
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
		EXPECT_TRUE(iter == Variant((int64_t)7));
	}
}

TEST_F(VariantIter, ObjectsIterateThroughTheirMethods) {
	IterTestObject *obj = memnew(IterTestObject);
	const Variant value = obj;
	expect_same_values(iter_collect(value), { (int64_t)0, (int64_t)10, (int64_t)20 }, "counting object");

	obj->limit = 0;
	expect_same_values(iter_collect(value), {}, "empty object range");

	// A nil answer means no element; a failed call or a changed array is invalid.
	struct Bad {
		IterTestObject::Mode mode;
		bool want_valid;
	};
	for (const Bad &bad : { Bad{ IterTestObject::INIT_RETURNS_NIL, true }, Bad{ IterTestObject::INIT_GROWS_ARRAY, false }, Bad{ IterTestObject::INIT_FAILS, false } }) {
		obj->mode = bad.mode;
		Variant iter = (int64_t)42;
		bool valid = !bad.want_valid;
		EXPECT_FALSE(value.iter_init(iter, valid)) << bad.mode;
		EXPECT_EQ(valid, bad.want_valid) << bad.mode;
	}

	// A plain object without the methods cannot be iterated.
	Object *plain = memnew(Object);
	Variant iter;
	bool valid = true;
	EXPECT_FALSE(Variant(plain).iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant(plain).iter_get((int64_t)0, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	memdelete(plain);
	memdelete(obj);
}

TEST_F(VariantIter, LoopBodiesThatChangeTheContainerStayInBounds) {
	// Elements removed while the loop runs: the walk ends at the new size.
	Array array = iter_array({ 0, 1, 2, 3, 4, 5 });
	const Variant value = array;
	std::vector<Variant> seen;
	Variant iter;
	bool valid = false;
	for (bool more = value.iter_init(iter, valid); more; more = value.iter_next(iter, valid)) {
		seen.push_back(value.iter_get(iter, valid));
		ASSERT_TRUE(valid);
		array.pop_back();
		array.pop_back();
		ASSERT_LT(seen.size(), 10u);
	}
	expect_same_values(seen, { (int64_t)0, (int64_t)1 }, "shrinking array");

	// Iterators that name no element (stale after a clear, negative, past the
	// end, too large for a position): no element, reported through r_valid.
	PackedInt32Array ints = iter_vec<int32_t>({ 1, 2 });
	const Variant packed = ints;
	PackedInt64Array longs = iter_vec<int64_t>({ 1, 2 });
	const Variant packed64 = longs;
	const Variant emptied = Array();
	const std::vector<Variant> stale = { (int64_t)-1, (int64_t)2, (int64_t)INT32_MAX, (int64_t)INT64_MAX, (int64_t)INT32_MIN };
	for (const Variant &pos : stale) {
		for (const Variant *container : { &value, &packed, &packed64, &emptied }) {
			valid = true;
			EXPECT_EQ(container->iter_get(pos, valid).get_type(), Variant::NIL) << (int64_t)pos;
			EXPECT_FALSE(valid) << (int64_t)pos;
			Variant next = pos;
			valid = false;
			if (container->iter_next(next, valid)) {
				// A step never leads past the end; iter_get checks the position again.
				EXPECT_LT((int64_t)next, 2) << (int64_t)pos;
			}
			EXPECT_TRUE(valid);
		}
	}
	// Strings answer what a substring there gives.
	valid = false;
	EXPECT_TRUE(Variant(String("ab")).iter_get((int64_t)5, valid) == Variant(String()));
	EXPECT_TRUE(valid);

	// A key erased by the loop body ends a dictionary walk.
	Dictionary dict;
	dict["a"] = 1;
	dict["b"] = 2;
	const Variant dict_value = dict;
	ASSERT_TRUE(dict_value.iter_init(iter, valid));
	dict.erase(iter);
	EXPECT_FALSE(dict_value.iter_next(iter, valid));
	EXPECT_TRUE(valid);
}

TEST_F(VariantIter, RangesEndEvenWhenAStepCannotMoveTheIterator) {
	struct Step {
		std::string name;
		Variant value;
		Variant iter;
	};
	// Each iterator lies inside its range, where adding the step changes nothing
	// (or would overflow): the walk ends instead of repeating the same element.
	const std::vector<Step> steps = {
		{ "float beyond 2^53", 1e17, 9007199254740992.0 },
		{ "vector2 at 1e17", Vector2(1e17, 2e17), 1e17 },
		{ "vector3 step too small", Vector3(1e8, 2e8, 1e-10), 1e8 },
		{ "vector3 with iterator from outside", Vector3(0, 10, 0), 1.0 },
		{ "vector3i at the top of int64", Vector3i(0, 10, 5), (int64_t)INT64_MAX },
		{ "vector3i descending at the bottom", Vector3i(0, -10, -5), (int64_t)INT64_MIN },
		{ "int at the top", (int64_t)INT64_MAX, (int64_t)INT64_MAX },
		{ "vector2i at the top", Vector2i(0, INT32_MAX), (int64_t)INT64_MAX },
	};
	for (const Step &s : steps) {
		Variant iter = s.iter;
		bool valid = false;
		EXPECT_FALSE(s.value.iter_next(iter, valid)) << s.name;
		EXPECT_TRUE(valid) << s.name;
		EXPECT_TRUE(iter == s.iter) << s.name;
	}

	// Near the top of int64 the last steps still come out right.
	const Variant top = (int64_t)INT64_MAX;
	Variant iter = (int64_t)(INT64_MAX - 2);
	bool valid = false;
	ASSERT_TRUE(top.iter_next(iter, valid));
	EXPECT_EQ((int64_t)iter, INT64_MAX - 1);
	EXPECT_FALSE(top.iter_next(iter, valid));
}

TEST_F(VariantIter, DuplicationCopiesContainersAndSharesTheRest) {
	Array inner = iter_array({ 1 });
	Array outer = iter_array({ inner });
	const Variant value = outer;

	Array shallow = value.duplicate(false);
	Array deep = value.duplicate(true);
	EXPECT_FALSE(shallow.id() == outer.id());
	EXPECT_TRUE(Array(shallow[0]).id() == inner.id());
	EXPECT_FALSE(deep.id() == outer.id());
	EXPECT_FALSE(Array(deep[0]).id() == inner.id());
	EXPECT_TRUE(deep == outer);

	// A packed array gets a holder of its own: writes on either side stay there.
	PackedInt32Array ints = iter_vec<int32_t>({ 1, 2 });
	Variant source = ints;
	Variant copy = source.duplicate();
	PackedInt32Array &source_ints = *VariantInternal::get_int32_array(&source);
	PackedInt32Array &copy_ints = *VariantInternal::get_int32_array(&copy);
	copy_ints.set(0, 9);
	EXPECT_EQ(source_ints[0], 1);
	source_ints.set(1, 7);
	EXPECT_EQ(copy_ints[1], 2);
	EXPECT_EQ(copy_ints[0], 9);
	// The holders differ, not only the buffers.
	EXPECT_NE(VariantInternal::get_int32_array(&source), VariantInternal::get_int32_array(&copy));

	// A plain object is shared; other values come back equal.
	Object *obj = memnew(Object);
	EXPECT_EQ((Object *)Variant(obj).duplicate(true), obj);
	memdelete(obj);
	for (const Variant &plain : { Variant((int64_t)5), Variant(String("text")), Variant(Transform3D(Basis(), Vector3(1, 2, 3))), Variant(StringName("n")) }) {
		const Variant dup = plain.duplicate(true);
		EXPECT_EQ(dup.get_type(), plain.get_type());
		EXPECT_TRUE(dup == plain);
	}
}

TEST_F(VariantIter, MethodLookUps) {
	EXPECT_TRUE(Variant(Vector2(1, 2)).has_method("length"));
	EXPECT_FALSE(Variant(Vector2(1, 2)).has_method("x"));
	EXPECT_FALSE(Variant().has_method("length"));
	EXPECT_FALSE(Variant((Object *)nullptr).has_method("get_class"));

	Object *obj = memnew(Object);
	const Variant obj_value = obj;
	EXPECT_TRUE(obj_value.has_method("get_class"));
	EXPECT_FALSE(obj_value.has_method("length"));
	memdelete(obj);
	EXPECT_FALSE(obj_value.has_method("get_class"));

	// Earlier signatures are found by their hash; the table is swapped for the test.
	VariantBuiltInCompatMethodMap *saved_compat = builtin_compat_method_info;
	builtin_compat_method_info = memnew_arr(VariantBuiltInCompatMethodMap, Variant::VARIANT_MAX);
	const VariantBuiltInMethodInfo *current = builtin_method_info[Variant::VECTOR2].getptr("length");
	ASSERT_NE(current, nullptr);
	VariantBuiltInMethodInfo older = *current;
	older.is_const = !older.is_const;
	older.ptrcall = iter_marker_pointer_call;
	ASSERT_NE(older.get_hash(), current->get_hash());
	register_builtin_compat_method(Variant::VECTOR2, "length", older);

	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "length", current->get_hash()), current->ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "length", older.get_hash()), &iter_marker_pointer_call);
	uint32_t unused_hash = 1;
	while (unused_hash == current->get_hash() || unused_hash == older.get_hash()) {
		unused_hash++;
	}
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "length", unused_hash), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "no_such_method", current->get_hash()), nullptr);
	memdelete_arr(builtin_compat_method_info);
	builtin_compat_method_info = saved_compat;

	{
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VARIANT_MAX, "length", current->get_hash()), nullptr);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "get_ptr_builtin_method_with_compatibility");
		EXPECT_EQ(capture.errors[0].file, "core/variant/variant_call.cpp");
		EXPECT_NE(capture.errors[0].error.find("p_type"), std::string::npos);
		EXPECT_NE(capture.errors[0].error.find("Variant::VARIANT_MAX = 39"), std::string::npos) << capture.errors[0].error;
	}

	const Variant::PTRUtilityFunction absf = Variant::get_ptr_utility_function("absf");
	ASSERT_NE(absf, nullptr);
	const double arg = -2.5;
	const void *args[1] = { &arg };
	double result = 0;
	absf(&result, args, 1);
	EXPECT_EQ(result, 2.5);
	EXPECT_EQ(Variant::get_ptr_utility_function("no_such_function"), nullptr);
}
