#include "core/variant/array.h"

#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class ArrayTestBase : public Object {
	OVCLASS(ArrayTestBase, Object);
};

class ArrayTestDerived : public ArrayTestBase {
	OVCLASS(ArrayTestDerived, ArrayTestBase);
};

class ArrayTestOther : public Object {
	OVCLASS(ArrayTestOther, Object);
};

// A custom callable running a C++ function; p_fail_at makes the call with that
// (0-based) index fail with CALL_ERROR_INVALID_METHOD.
class FunctionCallable : public CallableCustom {
public:
	std::function<Variant(const Variant **, int)> function;
	int fail_at = -1;
	mutable int calls = 0;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 17; }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "function"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		const int index = calls++;
		if (index == fail_at) {
			r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_arguments, p_argcount);
	}
};

// The callable and a way to read its call count after it was handed over.
struct TestCallable {
	FunctionCallable *custom = nullptr;
	Callable callable;

	explicit TestCallable(std::function<Variant(const Variant **, int)> p_function, int p_fail_at = -1) {
		custom = memnew(FunctionCallable);
		custom->function = std::move(p_function);
		custom->fail_at = p_fail_at;
		callable = Callable(custom);
	}
	int calls() const { return custom->calls; }
};

Array ints_array(std::initializer_list<int64_t> p_values) {
	Array a;
	for (int64_t v : p_values) {
		a.push_back(v);
	}
	return a;
}

std::vector<int64_t> ints(const Array &p_array) {
	std::vector<int64_t> r;
	for (int i = 0; i < p_array.size(); i++) {
		EXPECT_EQ(p_array[i].get_type(), Variant::INT) << "element " << i;
		r.push_back((int64_t)p_array[i]);
	}
	return r;
}

std::vector<std::string> texts(const Array &p_array) {
	std::vector<std::string> r;
	for (int i = 0; i < p_array.size(); i++) {
		r.push_back(to_std(p_array[i].stringify()));
	}
	return r;
}

// The reports made by one function.
std::vector<CapturedError> reports_of(const ErrorCapture &p_capture, const std::string &p_function) {
	std::vector<CapturedError> r;
	for (const CapturedError &e : p_capture.errors) {
		if (e.function == p_function) {
			r.push_back(e);
		}
	}
	return r;
}

bool has_text(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const CapturedError &e : p_capture.errors) {
		if (e.message == p_text || e.error == p_text) {
			return true;
		}
	}
	return false;
}

// Every report, for failure messages.
std::string dump(const ErrorCapture &p_capture) {
	std::string r;
	for (const CapturedError &e : p_capture.errors) {
		r += e.function + ": " + e.error + " | " + e.message + "\n";
	}
	return r;
}

Array nested(int p_levels, const Variant &p_bottom) {
	Array inner;
	inner.push_back(p_bottom);
	for (int i = 1; i < p_levels; i++) {
		Array outer;
		outer.push_back(inner);
		inner = outer;
	}
	return inner;
}

class ArrayTest : public ::testing::Test {};

} // namespace

/* shared storage, typing and read-only state */

TEST_F(ArrayTest, HandlesShareOneBlockUntilDuplicated) {
	Array a;
	Array b = a;
	b.push_back(1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_TRUE(a.is_same_instance(b));
	EXPECT_EQ(a.id(), b.id());

	Array c = a.duplicate();
	c.push_back(2);
	EXPECT_EQ(a.size(), 1);
	EXPECT_FALSE(a.is_same_instance(c));

	// Copy-on-write of the shared storage: the shallow copy is unaffected by later writes.
	a.set(0, 5);
	EXPECT_EQ(ints(c), (std::vector<int64_t>{ 1, 2 }));
	EXPECT_EQ(ints(b), (std::vector<int64_t>{ 5 }));

	Array listed = { 1, "two", 3.0 };
	EXPECT_EQ(listed.size(), 3);
	EXPECT_EQ(listed[1].get_type(), Variant::STRING);
}

TEST_F(ArrayTest, SetTypedRefusals) {
	struct Case {
		const char *name;
		std::function<void(Array &)> prepare;
		uint32_t type;
		const char *class_name;
		std::string condition;
		std::string message;
	};
	Array holder;
	const std::vector<Case> cases = {
		{ "read-only", [](Array &a) { a.make_read_only(); }, Variant::INT, "", "Condition \"_p->read_only\" is true.", "Array is in read-only state." },
		{ "not empty", [](Array &a) { a.push_back(1); }, Variant::INT, "", "Condition \"_p->array.size() > 0\" is true.", "Type can only be set when array is empty." },
		{ "shared", [&holder](Array &a) { holder = a; }, Variant::INT, "", "Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when array has no more than one user." },
		{ "typed twice", [](Array &a) { a.set_typed(Variant::FLOAT, StringName(), Variant()); }, Variant::INT, "", "Condition \"_p->typed.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class on non-object", [](Array &) {}, Variant::INT, "Node", "Condition \"p_class_name != StringName() && p_type != Variant::OBJECT\" is true.", "Class names can only be set for type OBJECT" },
		{ "type out of range", [](Array &) {}, 1000, "", "Condition \"p_type >= Variant::VARIANT_MAX\" is true.", "Invalid element type 1000." },
		{ "negative type", [](Array &) {}, uint32_t(-1), "", "Condition \"p_type >= Variant::VARIANT_MAX\" is true.", "Invalid element type 4294967295." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Array a;
		c.prepare(a);
		const uint32_t before = a.get_typed_builtin();
		ErrorCapture capture;
		a.set_typed(c.type, StringName(c.class_name), Variant());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "set_typed");
		EXPECT_EQ(capture.errors[0].file, "core/variant/array.cpp");
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(a.get_typed_builtin(), before);
		holder = Array();
	}

	// NIL with neither class nor script passes and leaves the array untyped.
	Array untyped;
	ErrorCapture capture;
	untyped.set_typed(Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(untyped.is_typed());
}

TEST_F(ArrayTest, TypedArraysConvertOrRefuse) {
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	floats.push_back(1);
	ASSERT_EQ(floats.size(), 1);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ((double)floats[0], 1.0);

	{
		ErrorCapture capture;
		floats.push_back("text");
		EXPECT_EQ(floats.size(), 1);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].function, "_internal_validate");
		EXPECT_EQ(capture.errors[0].file, "core/variant/container_type_validate.cpp");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.errors[0].message, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'float'.");
		EXPECT_EQ(capture.errors[1].function, "push_back");
		EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
	}

	Array strings;
	strings.set_typed(Variant::STRING, StringName(), Variant());
	strings.push_back(StringName("name"));
	EXPECT_EQ(strings[0].get_type(), Variant::STRING);

	// Each validating caller names its own operation and returns its neutral result.
	Array ints_typed;
	ints_typed.set_typed(Variant::INT, StringName(), Variant());
	ints_typed.push_back(7);
	const Vector2 probe(1, 2);
	struct Refusal {
		const char *operation;
		std::function<void()> call;
		std::string condition;
	};
	const std::vector<Refusal> refusals = {
		{ "insert", [&] { EXPECT_EQ(ints_typed.insert(0, probe), ERR_INVALID_PARAMETER); }, "Condition \"!_p->typed.validate(value, \"insert\")\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "find", [&] { EXPECT_EQ(ints_typed.find(probe), -1); }, "Condition \"!_p->typed.validate(value, \"find\")\" is true. Returning: -1" },
		{ "count", [&] { EXPECT_EQ(ints_typed.count(probe), 0); }, "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0" },
		{ "use 'has'", [&] { EXPECT_FALSE(ints_typed.has(probe)); }, "Condition \"!_p->typed.validate(value, \"use 'has'\")\" is true. Returning: false" },
		{ "binary search", [&] { EXPECT_EQ(ints_typed.bsearch(probe), -1); }, "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1" },
		{ "fill", [&] { ints_typed.fill(probe); }, "Condition \"!_p->typed.validate(value, \"fill\")\" is true." },
		{ "set", [&] { ints_typed.set(0, probe); }, "Condition \"!_p->typed.validate(value, \"set\")\" is true." },
	};
	for (const Refusal &r : refusals) {
		SCOPED_TRACE(r.operation);
		ErrorCapture capture;
		r.call();
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].message, std::string("Attempted to ") + r.operation + " a variable of type 'Vector2' into a TypedArray of type 'int'.");
		EXPECT_EQ(capture.errors[1].error, r.condition);
	}
	EXPECT_EQ(ints(ints_typed), (std::vector<int64_t>{ 7 }));
}

TEST_F(ArrayTest, ObjectElementsFollowTheClassChain) {
	ArrayTestBase *base = memnew(ArrayTestBase);
	ArrayTestDerived *derived = memnew(ArrayTestDerived);
	ArrayTestOther *other = memnew(ArrayTestOther);

	Array objects;
	objects.set_typed(Variant::OBJECT, ArrayTestBase::get_class_static(), Variant());
	objects.push_back(Variant());
	objects.push_back(Variant((Object *)nullptr));
	objects.push_back(base);
	objects.push_back(derived);
	EXPECT_EQ(objects.size(), 4);
	{
		ErrorCapture capture;
		objects.push_back(other);
		EXPECT_EQ(objects.size(), 4);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].function, "_internal_validate_object");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: false");
		EXPECT_EQ(capture.errors[0].message, "Attempted to push_back an object of type 'ArrayTestOther' into a TypedArray, which does not inherit from 'ArrayTestBase'.");
	}

	// A freed object is refused without reading it.
	ArrayTestDerived *doomed = memnew(ArrayTestDerived);
	const Variant stale = doomed;
	memdelete(doomed);
	{
		ErrorCapture capture;
		objects.push_back(stale);
		EXPECT_EQ(objects.size(), 4);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].function, "_internal_validate_object");
		EXPECT_EQ(capture.errors[0].message, "Attempted to push_back a previously freed object into a TypedArray.");
	}

	// Validators compare type, class and script, not the container's name.
	Array derived_objects;
	derived_objects.set_typed(Variant::OBJECT, ArrayTestDerived::get_class_static(), Variant());
	EXPECT_FALSE(objects.is_same_typed(derived_objects));
	EXPECT_TRUE(Array().is_same_typed(Array()));
	EXPECT_EQ(objects.get_typed_class_name(), ArrayTestBase::get_class_static());
	EXPECT_EQ(objects.get_typed_script().get_type(), Variant::OBJECT);
	EXPECT_TRUE(objects.get_typed_script().is_null());

	// Assign from an untyped array checks each object; from a base-typed array too.
	Array mixed;
	mixed.push_back(derived);
	mixed.push_back(Variant());
	derived_objects.assign(mixed);
	EXPECT_EQ(derived_objects.size(), 2);
	mixed.push_back(base);
	{
		ErrorCapture capture;
		derived_objects.assign(objects);
		EXPECT_EQ(derived_objects.size(), 2);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Attempted to assign an object of type 'ArrayTestBase' into a TypedArray, which does not inherit from 'ArrayTestDerived'.");
		EXPECT_EQ(capture.errors[1].function, "assign");
		EXPECT_EQ(capture.errors[1].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[1].message, "Unable to convert array index 2 from \"Object\" to \"Object\".");
	}
	// A derived-typed source shares its storage with a base-typed target.
	objects.assign(derived_objects);
	EXPECT_EQ(objects.size(), 2);

	objects.clear();
	derived_objects.clear();
	mixed.clear();
	memdelete(base);
	memdelete(derived);
	memdelete(other);
}

// Class names alone are related through the class registry.
TEST_F(ArrayTest, ElementTypesRelateByRegisteredClasses) {
	ArrayTestDerived::initialize_class();
	ArrayTestOther::initialize_class();
	const auto validator = [](const StringName &p_class) {
		ContainerTypeValidate v;
		v.type = Variant::OBJECT;
		v.class_name = p_class;
		return v;
	};
	const ContainerTypeValidate base = validator(ArrayTestBase::get_class_static());
	const ContainerTypeValidate derived = validator(ArrayTestDerived::get_class_static());
	const ContainerTypeValidate other = validator(ArrayTestOther::get_class_static());
	EXPECT_TRUE(base.accepts_elements_of(derived));
	EXPECT_FALSE(derived.accepts_elements_of(base));
	EXPECT_FALSE(base.accepts_elements_of(other));
	EXPECT_TRUE(base.may_accept_elements_of(derived));
	EXPECT_FALSE(derived.may_accept_elements_of(other));
	EXPECT_TRUE(validator(StringName()).accepts_elements_of(other));

	// A derived-typed source is taken over whole, without checking each element.
	ArrayTestDerived *doomed = memnew(ArrayTestDerived);
	Array derived_objects;
	derived_objects.set_typed(Variant::OBJECT, ArrayTestDerived::get_class_static(), Variant());
	derived_objects.push_back(doomed);
	memdelete(doomed);
	Array base_objects;
	base_objects.set_typed(Variant::OBJECT, ArrayTestBase::get_class_static(), Variant());
	ErrorCapture capture;
	base_objects.assign(derived_objects);
	EXPECT_EQ(base_objects.size(), 1);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ArrayTest, ReadOnlyRefusesChangesAndHandsOutCopies) {
	Array a = ints_array({ 1, 2, 3 });
	Array shared = a;
	shared.make_read_only();
	EXPECT_TRUE(a.is_read_only());

	struct Case {
		const char *function;
		std::function<void()> call;
		std::string condition;
	};
	const std::string plain = "Condition \"_p->read_only\" is true.";
	const std::string locked = "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED";
	const std::string nil = "Condition \"_p->read_only\" is true. Returning: Variant()";
	const std::vector<Case> cases = {
		{ "clear", [&] { a.clear(); }, plain },
		{ "push_back", [&] { a.push_back(4); }, plain },
		{ "push_front", [&] { a.push_front(4); }, plain },
		{ "append_array", [&] { a.append_array(ints_array({ 4 })); }, plain },
		{ "fill", [&] { a.fill(0); }, plain },
		{ "erase", [&] { a.erase(1); }, plain },
		{ "remove_at", [&] { a.remove_at(0); }, plain },
		{ "set", [&] { a.set(0, 9); }, plain },
		{ "reverse", [&] { a.reverse(); }, plain },
		{ "shuffle", [&] { a.shuffle(); }, plain },
		{ "sort", [&] { a.sort(); }, plain },
		{ "sort_custom", [&] { a.sort_custom(Callable()); }, plain },
		{ "set_typed", [&] { a.set_typed(Variant::INT, StringName(), Variant()); }, plain },
		{ "assign", [&] { a.assign(ints_array({ 7, 8 })); }, plain },
		{ "resize", [&] { EXPECT_EQ(a.resize(1), ERR_LOCKED); }, locked },
		{ "reserve", [&] { EXPECT_EQ(a.reserve(10), ERR_LOCKED); }, locked },
		{ "insert", [&] { EXPECT_EQ(a.insert(0, 1), ERR_LOCKED); }, locked },
		{ "pop_back", [&] { EXPECT_TRUE(a.pop_back().get_type() == Variant::NIL); }, nil },
		{ "pop_front", [&] { EXPECT_TRUE(a.pop_front().get_type() == Variant::NIL); }, nil },
		{ "pop_at", [&] { EXPECT_TRUE(a.pop_at(0).get_type() == Variant::NIL); }, nil },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, "Array is in read-only state.");
		EXPECT_EQ(ints(a), (std::vector<int64_t>{ 1, 2, 3 }));
	}

	// Mutable access hands out one scratch copy: a later access overwrites it,
	// and writing through it leaves the array alone.
	Variant &first = a[0];
	EXPECT_EQ((int64_t)first, 1);
	Variant &second = a[1];
	EXPECT_EQ(&first, &second);
	EXPECT_EQ((int64_t)first, 2);
	first = 100;
	EXPECT_EQ(ints(a), (std::vector<int64_t>{ 1, 2, 3 }));
	for (Variant &element : a) {
		element = 0;
	}
	EXPECT_EQ(ints(a), (std::vector<int64_t>{ 1, 2, 3 }));

	// Reading is unaffected, and copies start writable.
	EXPECT_EQ(a.find(2), 1);
	Array copy = a.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	copy.push_back(4);
	EXPECT_EQ(copy.size(), 4);
	EXPECT_FALSE(a.slice(0, 2).is_read_only());

	Array created = Array::create_read_only();
	EXPECT_TRUE(created.is_read_only());
	EXPECT_TRUE(created.is_empty());
}

TEST_F(ArrayTest, ReadOnlyAccessFromSeveralThreads) {
	Array a;
	const int n = 64;
	for (int i = 0; i < n; i++) {
		a.push_back(String("element ") + String::num_int64(i));
	}
	a.make_read_only();
	const Array const_view = a;

	std::atomic<int> mismatches{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			Array local = a; // One shared block, one handle per thread.
			for (int round = 0; round < 2000; round++) {
				const int i = (round * 7 + t * 13) % n;
				const String expected = String("element ") + String::num_int64(i);
				const Variant &copy = local[i];
				if (copy.operator String() != expected) {
					mismatches++;
				}
				if (const_view[i].operator String() != expected) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
}

/* list operations */

TEST_F(ArrayTest, InsertRemoveAndPopByPosition) {
	struct InsertCase {
		int position;
		Error result;
		std::vector<int64_t> after;
	};
	const std::vector<InsertCase> inserts = {
		{ -1, OK, { 1, 9, 2 } },
		{ 0, OK, { 9, 1, 2 } },
		{ 2, OK, { 1, 2, 9 } },
		{ -2, OK, { 9, 1, 2 } },
		{ 3, ERR_INVALID_PARAMETER, { 1, 2 } },
		{ -3, ERR_INVALID_PARAMETER, { 1, 2 } },
	};
	for (const InsertCase &c : inserts) {
		SCOPED_TRACE(c.position);
		Array a = ints_array({ 1, 2 });
		ErrorCapture capture;
		EXPECT_EQ(a.insert(c.position, 9), c.result);
		EXPECT_EQ(ints(a), c.after);
		if (c.result != OK) {
			ASSERT_EQ(capture.errors.size(), 1u);
			const int calculated = c.position < 0 ? c.position + 2 : c.position;
			EXPECT_EQ(capture.errors[0].error, "Index p_pos = " + std::to_string(calculated) + " is out of bounds (_p->array.size() + 1 = 3).");
			EXPECT_EQ(capture.errors[0].message, "The calculated index " + std::to_string(calculated) + " is out of bounds (the array has 2 elements). Leaving the array untouched.");
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
	}

	Array a = ints_array({ 1, 2, 3 });
	a.remove_at(-1);
	EXPECT_EQ(ints(a), (std::vector<int64_t>{ 1, 2 }));
	{
		ErrorCapture capture;
		a.remove_at(2);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Index p_pos = 2 is out of bounds (_p->array.size() = 2).");
		EXPECT_EQ(capture.errors[0].message, "The calculated index 2 is out of bounds (the array has 2 elements). Leaving the array untouched.");
	}

	Array b = ints_array({ 1, 2, 3 });
	EXPECT_EQ((int64_t)b.pop_at(-1), 3);
	{
		ErrorCapture capture;
		EXPECT_EQ(b.pop_at(5).get_type(), Variant::NIL);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "pop_at");
		EXPECT_EQ(capture.errors[0].message, "The calculated index 5 is out of bounds (the array has 2 elements). Leaving the array untouched and returning `null`.");
	}
	EXPECT_EQ((int64_t)b.pop_front(), 1);
	EXPECT_EQ((int64_t)b.pop_back(), 2);
	{
		ErrorCapture capture;
		EXPECT_EQ(b.pop_at(0).get_type(), Variant::NIL);
		EXPECT_EQ(b.pop_back().get_type(), Variant::NIL);
		EXPECT_EQ(b.pop_front().get_type(), Variant::NIL);
		EXPECT_TRUE(capture.errors.empty());
	}

	b.push_front(2);
	b.push_front(1);
	b.append_array(ints_array({ 3, 4 }));
	b.append_array(b);
	EXPECT_EQ(ints(b), (std::vector<int64_t>{ 1, 2, 3, 4, 1, 2, 3, 4 }));
	b.erase(1);
	EXPECT_EQ(ints(b), (std::vector<int64_t>{ 2, 3, 4, 1, 2, 3, 4 }));
	b.reverse();
	EXPECT_EQ(ints(b), (std::vector<int64_t>{ 4, 3, 2, 1, 4, 3, 2 }));
	b.fill(5);
	EXPECT_EQ(ints(b), (std::vector<int64_t>(7, 5)));
	EXPECT_EQ((int64_t)b.front(), 5);
	EXPECT_EQ((int64_t)b.back(), 5);
}

TEST_F(ArrayTest, EmptyArrayEndsReport) {
	Array empty;
	struct Case {
		const char *function;
		std::function<Variant()> call;
	};
	const std::vector<Case> cases = {
		{ "front", [&] { return empty.front(); } },
		{ "back", [&] { return empty.back(); } },
		{ "pick_random", [&] { return empty.pick_random(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture capture;
		EXPECT_EQ(c.call().get_type(), Variant::NIL);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
		EXPECT_EQ(capture.errors[0].message, "Can't take value from empty array.");
	}
}

TEST_F(ArrayTest, RandomElementsAndShuffleUseTheGlobalGenerator) {
	Array a = ints_array({ 10, 11, 12, 13, 14 });
	Math::seed(42);
	const uint32_t draw = Math::rand();
	Math::seed(42);
	EXPECT_EQ((int64_t)a.pick_random(), 10 + (int64_t)(draw % 5));

	// One element: nothing to shuffle, and no number drawn.
	Array one = ints_array({ 1 });
	Math::seed(42);
	one.shuffle();
	EXPECT_EQ(Math::rand(), draw);

	Array many;
	for (int i = 0; i < 50; i++) {
		many.push_back(i);
	}
	many.shuffle();
	std::vector<int64_t> values = ints(many);
	std::sort(values.begin(), values.end());
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(values[i], i);
	}
}

TEST_F(ArrayTest, ResizeWritesTypedDefaults) {
	Array vectors;
	vectors.set_typed(Variant::VECTOR2, StringName(), Variant());
	EXPECT_EQ(vectors.resize(3), OK);
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(vectors[i].get_type(), Variant::VECTOR2);
		EXPECT_TRUE(vectors[i].operator Vector2() == Vector2());
	}

	Array bases;
	bases.set_typed(Variant::BASIS, StringName(), Variant());
	bases.resize(2);
	EXPECT_TRUE(bases[1].operator Basis() == Basis());

	Array arrays;
	arrays.set_typed(Variant::ARRAY, StringName(), Variant());
	arrays.resize(3);
	const Array first = arrays[0];
	const Array second = arrays[1];
	EXPECT_TRUE(first.is_empty());
	EXPECT_FALSE(first.is_same_instance(second));

	Array objects;
	objects.set_typed(Variant::OBJECT, StringName(), Variant());
	objects.resize(2);
	EXPECT_EQ(objects[1].get_type(), Variant::NIL);

	Array untyped;
	untyped.resize(2);
	EXPECT_EQ(untyped[0].get_type(), Variant::NIL);

	// Shrinking writes nothing; a negative size is refused by the storage.
	vectors.set(0, Vector2(1, 1));
	vectors.resize(1);
	EXPECT_TRUE(vectors[0].operator Vector2() == Vector2(1, 1));
	{
		ErrorCapture capture;
		EXPECT_EQ(untyped.resize(-1), ERR_INVALID_PARAMETER);
		EXPECT_EQ(untyped.size(), 2);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(untyped.reserve(-1), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "reserve");
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(untyped.reserve(100), OK);
	EXPECT_EQ(untyped.size(), 2);
}

TEST_F(ArrayTest, SearchesUseStringLikeEquality) {
	Array a;
	a.push_back("abc");
	a.push_back(1);
	a.push_back("abc");
	const StringName name("abc");

	EXPECT_EQ(a.find(name), 0);
	EXPECT_EQ(a.find(name, 1), 2);
	EXPECT_EQ(a.find(name, -1), -1);
	EXPECT_EQ(a.rfind(name), 2);
	EXPECT_EQ(a.rfind(name, -2), 0);
	EXPECT_EQ(a.rfind(name, 99), 2);
	EXPECT_EQ(a.rfind(name, -99), 2);
	EXPECT_EQ(a.count(name), 2);
	EXPECT_TRUE(a.has(name));
	EXPECT_FALSE(a.has(2));
	EXPECT_EQ(a.find(1, -1), -1);
	EXPECT_EQ(a.rfind(1, -1), 1);

	// erase compares values: a StringName does not remove a String.
	a.erase(name);
	EXPECT_EQ(a.size(), 3);

	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	floats.push_back(1.0);
	EXPECT_EQ(floats.find(1), 0);
	EXPECT_TRUE(floats.has(1));

	Array empty;
	EXPECT_EQ(empty.find(1), -1);
	EXPECT_EQ(empty.rfind(1), -1);
	EXPECT_EQ(empty.count(1), 0);
}

TEST_F(ArrayTest, Slices) {
	const Array a = ints_array({ 0, 1, 2, 3, 4 });
	struct Case {
		int begin;
		int end;
		int step;
		std::vector<int64_t> expected;
		std::string message;
	};
	const std::vector<Case> cases = {
		{ 0, 3, 1, { 0, 1, 2 }, "" },
		{ 4, -6, -1, { 4, 3, 2, 1, 0 }, "" },
		{ -2, 5, 1, { 3, 4 }, "" },
		{ 1, 4, 2, { 1, 3 }, "" },
		{ 0, 5, 2, { 0, 2, 4 }, "" },
		{ 0, 100, 1, { 0, 1, 2, 3, 4 }, "" },
		{ 5, 6, 1, {}, "" },
		{ -6, 0, -1, {}, "" },
		{ 3, 1, 1, {}, "Slice step is positive, but bounds are decreasing." },
		{ 1, 3, -1, {}, "Slice step is negative, but bounds are increasing." },
		{ 0, 5, 0, {}, "Slice step cannot be zero." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.begin) + ", " + std::to_string(c.end) + ", " + std::to_string(c.step));
		ErrorCapture capture;
		EXPECT_EQ(ints(a.slice(c.begin, c.end, c.step)), c.expected);
		if (c.message.empty()) {
			EXPECT_TRUE(capture.errors.empty());
		} else {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, "slice");
			EXPECT_EQ(capture.errors[0].message, c.message);
		}
	}

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	const Array sliced = typed.slice(0, 1);
	EXPECT_EQ(sliced.get_typed_builtin(), (uint32_t)Variant::INT);

	Array outer;
	outer.push_back(ints_array({ 1 }));
	const Array shallow = outer.slice(0, 1);
	const Array deep = outer.slice(0, 1, 1, true);
	EXPECT_TRUE(shallow[0].operator Array().is_same_instance(outer[0].operator Array()));
	EXPECT_FALSE(deep[0].operator Array().is_same_instance(outer[0].operator Array()));
}

TEST_F(ArrayTest, AssignConvertsOrRefuses) {
	Array ints_typed;
	ints_typed.set_typed(Variant::INT, StringName(), Variant());

	Array source;
	source.push_back(1);
	source.push_back(2.5);
	ints_typed.assign(source);
	EXPECT_EQ(ints(ints_typed), (std::vector<int64_t>{ 1, 2 }));

	Array text;
	text.push_back("x");
	{
		ErrorCapture capture;
		ints_typed.assign(text);
		EXPECT_EQ(ints(ints_typed), (std::vector<int64_t>{ 1, 2 }));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "assign");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[0].message, "Unable to convert array index 0 from \"String\" to \"int\".");
	}

	Array objects;
	objects.set_typed(Variant::OBJECT, StringName(), Variant());
	{
		ErrorCapture capture;
		objects.assign(ints_typed);
		EXPECT_TRUE(objects.is_empty());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Cannot assign contents of \"Array[int]\" to \"Array[Object]\".");
	}

	// A typed source of a strictly convertible type converts; an untyped target shares.
	Array floats(ints_typed, Variant::FLOAT, StringName(), Variant());
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[1].get_type(), Variant::FLOAT);
	Array untyped;
	untyped.assign(ints_typed);
	EXPECT_EQ(untyped.span().ptr(), ints_typed.span().ptr());
	EXPECT_FALSE(untyped.is_same_instance(ints_typed));
}

TEST_F(ArrayTest, AppendArrayValidatesUnlessTheTypesAgree) {
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	floats.append_array(ints_array({ 1, 2 }));
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);

	Array bad;
	bad.push_back(3);
	bad.push_back("x");
	ErrorCapture capture;
	floats.append_array(bad);
	EXPECT_EQ(floats.size(), 2);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.");
}

/* equality, hashing and copies */

TEST_F(ArrayTest, EqualityAndHash) {
	EXPECT_TRUE(ints_array({ 1, 2 }) == ints_array({ 1, 2 }));
	EXPECT_TRUE(ints_array({ 1, 2 }) != ints_array({ 1, 3 }));
	EXPECT_TRUE(ints_array({ 1, 2 }) != ints_array({ 1 }));

	// The empty array's hash is the finaliser of the ARRAY type step, whatever the element type.
	EXPECT_EQ(hash_murmur3_one_32(Variant::ARRAY, HASH_MURMUR3_SEED), 0x4516F40Eu);
	EXPECT_EQ(Array().hash(), 0xF4627479u);
	Array typed;
	typed.set_typed(Variant::STRING, StringName(), Variant());
	EXPECT_EQ(typed.hash(), 0xF4627479u);

	const Array a = ints_array({ 5, 6 });
	uint32_t h = 0x4516F40Eu;
	h = hash_murmur3_one_32(Variant(5).recursive_hash(1), h);
	h = hash_murmur3_one_32(Variant(6).recursive_hash(1), h);
	EXPECT_EQ(a.hash(), hash_fmix32(h));
	EXPECT_EQ(a.hash(), ints_array({ 5, 6 }).hash());
}

TEST_F(ArrayTest, SelfContainingArraysStopAtTheDepthLimit) {
	Array a;
	a.push_back(1);
	a.push_back(a);

	{
		ErrorCapture capture;
		EXPECT_TRUE(a == a);
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		ErrorCapture capture;
		a.hash();
		EXPECT_GE(count_text(capture, "Max recursion reached"), 1);
		EXPECT_EQ(count_text(capture, "Max recursion reached"), (int)capture.errors.size());
	}
	{
		ErrorCapture capture;
		const Array copy = a.duplicate(true);
		EXPECT_EQ(count_text(capture, "Max recursion reached"), 1);
		// A finite nest whose innermost array is empty.
		int levels = 1;
		Array level = copy;
		while (!level.is_empty()) {
			ASSERT_FALSE(level.is_same_instance(a));
			level = level[1].operator Array();
			levels++;
		}
		EXPECT_EQ(levels, 102);
	}
	{
		// Ordering an array against itself ends at once after one report.
		ErrorCapture capture;
		EXPECT_FALSE(a < a);
		EXPECT_FALSE(a > a);
		EXPECT_EQ(count_text(capture, "Max recursion reached"), 2);
	}
	a.clear(); // Breaks the cycle, so the block is released.
}

TEST_F(ArrayTest, DeepEqualityPastTheLimitIsNotEqual) {
	const Array shallow_x = nested(20, 1);
	const Array shallow_y = nested(20, 1);
	{
		ErrorCapture capture;
		EXPECT_TRUE(shallow_x == shallow_y);
		EXPECT_TRUE(capture.errors.empty());
	}
	const Array deep_x = nested(150, 1);
	const Array deep_y = nested(150, 1);
	{
		ErrorCapture capture;
		EXPECT_FALSE(deep_x == deep_y);
		EXPECT_TRUE(deep_x != deep_y);
		EXPECT_TRUE(has_text(capture, "Max recursion reached"));
	}
}

/* ordering, sorting and callable operations */

TEST_F(ArrayTest, Ordering) {
	struct Case {
		Array a;
		Array b;
		bool less;
	};
	Array one;
	one.push_back(1);
	Array text;
	text.push_back("a");
	const std::vector<Case> cases = {
		{ ints_array({ 1, 2 }), ints_array({ 1, 2, 0 }), true },
		{ ints_array({ 1, 3 }), ints_array({ 1, 2, 9 }), false },
		{ ints_array({ 1, 2 }), ints_array({ 1, 2 }), false },
		{ ints_array({}), ints_array({ 0 }), true },
		{ one, text, true },
		{ text, one, false },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(cases[i].a < cases[i].b, cases[i].less);
		EXPECT_EQ(cases[i].b > cases[i].a, cases[i].less);
		EXPECT_EQ(cases[i].a >= cases[i].b, !cases[i].less);
	}
	EXPECT_TRUE(ints_array({ 1, 2 }) <= ints_array({ 1, 2 }));

	const Array values = ints_array({ 3, 1, 1 });
	EXPECT_EQ((int64_t)values.min(), 1);
	EXPECT_EQ((int64_t)values.max(), 3);
	Array mixed;
	mixed.push_back(1);
	mixed.push_back("a");
	{
		ErrorCapture capture;
		EXPECT_EQ(mixed.max().get_type(), Variant::NIL);
		EXPECT_EQ(mixed.min().get_type(), Variant::NIL);
		EXPECT_TRUE(capture.errors.empty());
	}
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().max().get_type(), Variant::NIL);
}

TEST_F(ArrayTest, SortMatchesTheStandardSort) {
	Array small = ints_array({ 3, 1, 2 });
	small.sort();
	EXPECT_EQ(ints(small), (std::vector<int64_t>{ 1, 2, 3 }));

	for (int n : { 16, 17, 40, 1000 }) {
		SCOPED_TRACE(n);
		Array a;
		std::vector<int64_t> expected;
		uint64_t state = 12345 + n;
		for (int i = 0; i < n; i++) {
			state = state * 6364136223846793005ULL + 1442695040888963407ULL;
			const int64_t v = (int64_t)(state >> 40) % 100;
			a.push_back(v);
			expected.push_back(v);
		}
		std::sort(expected.begin(), expected.end());
		a.sort();
		EXPECT_EQ(ints(a), expected);
	}

	// Strings sort by text; a sorted array stays as it is.
	Array words;
	for (const char *w : { "pear", "apple", "fig" }) {
		words.push_back(w);
	}
	words.sort();
	EXPECT_EQ(texts(words), (std::vector<std::string>{ "apple", "fig", "pear" }));
}

TEST_F(ArrayTest, SortKeepsEveryElementWhateverTheOrder) {
	// Numbers and strings are incomparable: the order is not consistent.
	Array mixed;
	std::vector<std::string> expected;
	for (int i = 0; i < 200; i++) {
		if (i % 3 == 0) {
			mixed.push_back(String::num_int64(i));
		} else {
			mixed.push_back(200 - i);
		}
		expected.push_back(to_std(mixed[i].stringify()) + (mixed[i].get_type() == Variant::STRING ? "s" : "i"));
	}
	ErrorCapture capture;
	mixed.sort();
	std::vector<std::string> got;
	for (int i = 0; i < mixed.size(); i++) {
		got.push_back(to_std(mixed[i].stringify()) + (mixed[i].get_type() == Variant::STRING ? "s" : "i"));
	}
	std::sort(expected.begin(), expected.end());
	std::sort(got.begin(), got.end());
	EXPECT_EQ(got, expected);

	// A comparator that always answers true loses nothing, and past the
	// insertion-only size it is reported.
	for (int n : { 5, 17, 100 }) {
		SCOPED_TRACE(n);
		Array a;
		for (int i = 0; i < n; i++) {
			a.push_back(i);
		}
		TestCallable always([](const Variant **, int) { return Variant(true); });
		ErrorCapture sort_capture;
		a.sort_custom(always.callable);
		EXPECT_EQ(has_text(sort_capture, "bad comparison function; sorting will be broken"), n > 16);
		std::vector<int64_t> values = ints(a);
		std::sort(values.begin(), values.end());
		for (int i = 0; i < n; i++) {
			EXPECT_EQ(values[i], i);
		}
	}

	// A random answer and an answer of the wrong type also keep the elements.
	Array a;
	for (int i = 0; i < 300; i++) {
		a.push_back(i);
	}
	TestCallable random_answer([](const Variant **, int) { return Variant((Math::rand() & 1) != 0); });
	{
		ErrorCapture sort_capture;
		a.sort_custom(random_answer.callable);
	}
	TestCallable text_answer([](const Variant **, int) { return Variant("yes"); });
	{
		ErrorCapture sort_capture;
		a.sort_custom(text_answer.callable);
	}
	std::vector<int64_t> values = ints(a);
	std::sort(values.begin(), values.end());
	for (int i = 0; i < 300; i++) {
		EXPECT_EQ(values[i], i);
	}
}

TEST_F(ArrayTest, SortCustomOrdersByTheCallable) {
	Array a = ints_array({ 1, 5, 2, 4, 3 });
	TestCallable greater([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] > (int64_t)*p_args[1]); });
	a.sort_custom(greater.callable);
	EXPECT_EQ(ints(a), (std::vector<int64_t>{ 5, 4, 3, 2, 1 }));

	// A comparison that changes the array being sorted does not pull the storage away.
	Array target = ints_array({ 3, 1, 2, 5, 4, 9, 8, 7, 6, 0, 11, 10, 15, 14, 13, 12, 16, 17 });
	Array *target_ptr = &target;
	TestCallable meddling([target_ptr](const Variant **p_args, int) {
		target_ptr->push_back(0);
		return Variant((int64_t)*p_args[0] < (int64_t)*p_args[1]);
	});
	target.sort_custom(meddling.callable);
	EXPECT_GT(target.size(), 18);

	// A failed comparison is reported and counts as false.
	Array b = ints_array({ 2, 1 });
	TestCallable failing([](const Variant **, int) { return Variant(true); }, 0);
	ErrorCapture capture;
	b.sort_custom(failing.callable);
	const std::vector<CapturedError> reports = reports_of(capture, "operator()");
	ASSERT_EQ(reports.size(), 1u) << dump(capture);
	EXPECT_EQ(reports[0].message.rfind("Error calling compare method: ", 0), 0u) << dump(capture);
}

TEST_F(ArrayTest, Bisection) {
	const Array a = ints_array({ 1, 2, 2, 3 });
	EXPECT_EQ(a.bsearch(2, true), 1);
	EXPECT_EQ(a.bsearch(2, false), 3);
	EXPECT_EQ(a.bsearch(0, true), 0);
	EXPECT_EQ(a.bsearch(9, false), 4);
	EXPECT_EQ(Array().bsearch(2, true), 0);
	EXPECT_EQ(Array().bsearch(2, false), 0);

	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	for (double v : { 1.0, 2.0, 3.0 }) {
		floats.push_back(v);
	}
	EXPECT_EQ(floats.bsearch(2, true), 1);

	// The custom form passes the value where the callable expects it.
	const Array descending = ints_array({ 9, 7, 5, 3 });
	TestCallable greater([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] > (int64_t)*p_args[1]); });
	EXPECT_EQ(descending.bsearch_custom(5, greater.callable, true), 2);
	EXPECT_EQ(descending.bsearch_custom(5, greater.callable, false), 3);

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	ErrorCapture capture;
	EXPECT_EQ(typed_ints.bsearch_custom("x", greater.callable), -1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1");
}

TEST_F(ArrayTest, FilterMapAndReduce) {
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	for (int i = 1; i <= 6; i++) {
		typed.push_back(i);
	}
	TestCallable even([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] % 2); });
	const Array odd = typed.filter(even.callable);
	EXPECT_EQ(ints(odd), (std::vector<int64_t>{ 1, 3, 5 }));
	EXPECT_EQ(odd.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(even.calls(), 6);

	TestCallable twice([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] * 2); });
	const Array doubled = typed.map(twice.callable);
	EXPECT_EQ(ints(doubled), (std::vector<int64_t>{ 2, 4, 6, 8, 10, 12 }));
	EXPECT_FALSE(doubled.is_typed());

	TestCallable sum([](const Variant **p_args, int p_count) {
		EXPECT_EQ(p_count, 2);
		return Variant((int64_t)*p_args[0] + (int64_t)*p_args[1]);
	});
	const Array three = ints_array({ 1, 2, 3 });
	EXPECT_EQ((int64_t)three.reduce(sum.callable, Variant()), 6);
	EXPECT_EQ(sum.calls(), 2);
	EXPECT_EQ((int64_t)three.reduce(sum.callable, 0), 6);
	EXPECT_EQ(sum.calls(), 5);
	EXPECT_EQ((int64_t)Array().reduce(sum.callable, 7), 7);
	EXPECT_EQ(sum.calls(), 5);

	// A predicate failing on the second element: an empty untyped result.
	{
		TestCallable fails_second([](const Variant **, int) { return Variant(true); }, 1);
		ErrorCapture capture;
		const Array r = typed.filter(fails_second.callable);
		EXPECT_TRUE(r.is_empty());
		EXPECT_FALSE(r.is_typed());
		EXPECT_EQ(reports_of(capture, "filter").size(), 1u);
	}

	// A failing call ends the operation with one report and the neutral result.
	struct Failure {
		const char *function;
		std::function<void(const Callable &)> call;
		std::string condition;
	};
	const std::vector<Failure> failures = {
		{ "filter", [&](const Callable &c) { const Array r = typed.filter(c); EXPECT_TRUE(r.is_empty()); EXPECT_FALSE(r.is_typed()); }, "Method/function failed. Returning: Array()" },
		{ "map", [&](const Callable &c) { EXPECT_TRUE(typed.map(c).is_empty()); }, "Method/function failed. Returning: Array()" },
		{ "reduce", [&](const Callable &c) { EXPECT_EQ(typed.reduce(c, 0).get_type(), Variant::NIL); }, "Method/function failed. Returning: Variant()" },
		{ "any", [&](const Callable &c) { EXPECT_FALSE(typed.any(c)); }, "Method/function failed. Returning: false" },
		{ "all", [&](const Callable &c) { EXPECT_FALSE(typed.all(c)); }, "Method/function failed. Returning: false" },
		{ "find_custom", [&](const Callable &c) { EXPECT_EQ(typed.find_custom(c), -1); }, "Method/function failed. Returning: ret" },
		{ "rfind_custom", [&](const Callable &c) { EXPECT_EQ(typed.rfind_custom(c), -1); }, "Method/function failed. Returning: -1" },
	};
	for (const Failure &f : failures) {
		SCOPED_TRACE(f.function);
		TestCallable fails_first([](const Variant **, int) { return Variant(false); }, 0);
		ErrorCapture capture;
		f.call(fails_first.callable);
		const std::vector<CapturedError> reports = reports_of(capture, f.function);
		ASSERT_EQ(reports.size(), 1u) << dump(capture);
		EXPECT_EQ(reports[0].error, f.condition);
		const std::string prefix = std::string("Error calling method from '") + f.function + "': ";
		EXPECT_EQ(reports[0].message.rfind(prefix, 0), 0u) << reports[0].message;
	}
}

TEST_F(ArrayTest, AnyAllAndCustomFinds) {
	const Array a = ints_array({ 0, 1, 2, 3 });
	TestCallable positive([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] > 0); });
	EXPECT_TRUE(a.any(positive.callable));
	EXPECT_EQ(positive.calls(), 2);
	EXPECT_FALSE(a.all(positive.callable));
	EXPECT_EQ(positive.calls(), 3);

	TestCallable never([](const Variant **, int) { return Variant(true); });
	EXPECT_FALSE(Array().any(never.callable));
	EXPECT_TRUE(Array().all(never.callable));
	EXPECT_EQ(never.calls(), 0);

	// A callback that empties the array still sees every element there was at the start.
	struct EmptyingCase {
		const char *name;
		bool answer;
		bool (*run)(const Array &, const Callable &);
		bool expected;
	};
	const EmptyingCase emptying_cases[] = {
		{ "any", false, [](const Array &p_a, const Callable &p_c) { return p_a.any(p_c); }, false },
		{ "all", true, [](const Array &p_a, const Callable &p_c) { return p_a.all(p_c); }, true },
	};
	for (const EmptyingCase &c : emptying_cases) {
		SCOPED_TRACE(c.name);
		Array target = ints_array({ 1, 2, 3, 4, 5, 6, 7, 8 });
		Array *target_ptr = &target;
		const bool answer = c.answer;
		TestCallable emptying([target_ptr, answer](const Variant **, int) {
			target_ptr->clear();
			target_ptr->push_back(0);
			return Variant(answer);
		});
		EXPECT_EQ(c.run(target, emptying.callable), c.expected);
		EXPECT_EQ(emptying.calls(), 8);
		EXPECT_EQ(target.size(), 1);
	}

	// any takes a truth value; the finds want a BOOL.
	TestCallable zero([](const Variant **, int) { return Variant(0); });
	EXPECT_FALSE(a.any(zero.callable));
	{
		ErrorCapture capture;
		EXPECT_EQ(a.find_custom(zero.callable), -1);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret");
		EXPECT_EQ(capture.errors[0].message, "Error on method from 'find_custom': Return type of callable must be boolean.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(a.rfind_custom(zero.callable), -1);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1");
		EXPECT_EQ(capture.errors[0].message, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
	}

	TestCallable is_two([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] == 2); });
	EXPECT_EQ(a.find_custom(is_two.callable), 2);
	EXPECT_EQ(a.find_custom(is_two.callable, 3), -1);
	const int calls = is_two.calls();
	EXPECT_EQ(a.find_custom(is_two.callable, -1), -1);
	EXPECT_EQ(is_two.calls(), calls);
	EXPECT_EQ(a.rfind_custom(is_two.callable), 2);
	TestCallable is_three([](const Variant **p_args, int) { return Variant((int64_t)*p_args[0] == 3); });
	EXPECT_EQ(a.rfind_custom(is_three.callable, -1), 3);
	EXPECT_EQ(a.rfind_custom(is_three.callable, -2), -1);
}

/* typed arrays of C++ element types */

TEST_F(ArrayTest, TypedArraysOfCppTypes) {
	TypedArray<int> numbers;
	EXPECT_EQ(numbers.get_typed_builtin(), (uint32_t)Variant::INT);
	numbers.push_back(2.0);
	EXPECT_EQ(numbers[0].get_type(), Variant::INT);

	// Same element type: shared; any other: a converted copy.
	const TypedArray<int> same(numbers);
	EXPECT_TRUE(same.is_same_instance(numbers));
	Array untyped;
	untyped.push_back(1.5);
	const TypedArray<int64_t> converted(untyped);
	EXPECT_FALSE(converted.is_same_instance(untyped));
	EXPECT_EQ(ints(converted), (std::vector<int64_t>{ 1 }));
	TypedArray<double> floats;
	floats = numbers;
	EXPECT_EQ(floats.get_typed_builtin(), (uint32_t)Variant::FLOAT);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);

	const TypedArray<Vector2> vectors = { Vector2(1, 2) };
	EXPECT_EQ(vectors.get_typed_builtin(), (uint32_t)Variant::VECTOR2);
	EXPECT_FALSE(TypedArray<Variant>().is_typed());

	TypedArray<ArrayTestBase> objects;
	EXPECT_EQ(objects.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(objects.get_typed_class_name(), ArrayTestBase::get_class_static());
	const ContainerType element = objects.get_element_type();
	EXPECT_EQ(element.builtin_type, Variant::OBJECT);
	EXPECT_EQ(element.class_name, ArrayTestBase::get_class_static());
	Array again;
	again.set_typed(element);
	EXPECT_TRUE(again.is_same_typed(objects));
}
