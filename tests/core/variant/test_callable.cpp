#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/callable_bind.h"
#include "core/variant/callable_object_seam.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include "core/object/test_classes.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An engine class for callables and signals that name an object.
class CallableTestObject : public Object {
	OVCLASS(CallableTestObject, Object);

public:
	std::vector<Variant> received;
	Variant rpc_result;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("echo")) {
			received.clear();
			for (int i = 0; i < p_argcount; i++) {
				received.push_back(*p_args[i]);
			}
			r_error.error = Callable::CallError::CALL_OK;
			return p_argcount > 0 ? *p_args[0] : Variant();
		}
		if (p_method == StringName("rpc_id") && rpc_result.get_type() != Variant::NIL) {
			received.clear();
			for (int i = 0; i < p_argcount; i++) {
				received.push_back(*p_args[i]);
			}
			r_error.error = Callable::CallError::CALL_OK;
			return rpc_result;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

// What a RecordingCallable saw.
struct CallRecord {
	int calls = 0;
	std::vector<Variant> args;
};

// A custom callable that records its calls. It takes `argc` arguments, can be
// made invalid, and can report a fixed call error.
class RecordingCallable : public CallableCustom {
public:
	static inline int destroyed = 0;

	CallRecord *record = nullptr;
	int id = 0;
	int argc = 3;
	bool valid = true;
	Callable::CallError::Error fail_with = Callable::CallError::CALL_OK;
	int fail_expected = 0;
	Variant result;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const RecordingCallable *>(p_a)->id == static_cast<const RecordingCallable *>(p_b)->id;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const RecordingCallable *>(p_a)->id < static_cast<const RecordingCallable *>(p_b)->id;
	}

	uint32_t hash() const override { return 1000u + id; }
	String get_as_text() const override { return "Recording#" + String::num_int64(id); }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return valid; }
	StringName get_method() const override { return "recorded"; }
	ObjectID get_object() const override { return ObjectID(); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return argc;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (record) {
			record->calls++;
			record->args.clear();
			for (int i = 0; i < p_argcount; i++) {
				record->args.push_back(*p_arguments[i]);
			}
		}
		r_call_error.error = fail_with;
		r_call_error.expected = fail_expected;
		r_return_value = result;
	}

	explicit RecordingCallable(CallRecord *p_record = nullptr, int p_id = 0) :
			record(p_record), id(p_id) {}
	~RecordingCallable() override { destroyed++; }
};

// A custom callable that keeps the base class's defaults.
class PlainCustom : public CallableCustom {
public:
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "Plain"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}
};

Callable recording(CallRecord *p_record, int p_id = 0, int p_argc = 3) {
	RecordingCallable *c = memnew(RecordingCallable(p_record, p_id));
	c->argc = p_argc;
	return Callable(c);
}

std::vector<std::string> texts_of(const std::vector<Variant> &p_values) {
	std::vector<std::string> r;
	for (const Variant &v : p_values) {
		r.push_back(to_std(v.stringify()));
	}
	return r;
}

std::vector<std::string> texts_of(const Vector<Variant> &p_values) {
	return texts_of(std::vector<Variant>(p_values.begin(), p_values.end()));
}

// The id of an object that no longer exists (its registry slot is real).
ObjectID stale_id() {
	CallableTestObject *obj = memnew(CallableTestObject);
	ObjectID id = obj->get_instance_id();
	memdelete(obj);
	return id;
}

Callable::CallError make_error(Callable::CallError::Error p_error, int p_argument = 0, int p_expected = 0) {
	Callable::CallError ce;
	ce.error = p_error;
	ce.argument = p_argument;
	ce.expected = p_expected;
	return ce;
}

class CallableTest : public ::testing::Test {
protected:
	void SetUp() override { RecordingCallable::destroyed = 0; }
};

} // namespace

/* kinds, text forms and queries */

TEST_F(CallableTest, KindsAndTextForms) {
	ObjectID gone = stale_id();
	CallableTestObject *obj = memnew(CallableTestObject);
	ObjectID obj_id = obj->get_instance_id();
	CallRecord rec;

	struct Case {
		const char *name;
		Callable callable;
		bool is_null, is_standard, is_custom;
		std::string text;
		uint64_t object_id;
	};
	std::vector<Case> cases = {
		{ "default", Callable(), true, false, false, "null::null", 0 },
		{ "create from nil", Callable::create(Variant(), "f"), false, true, false, "null::f", 0 },
		{ "id without object", Callable(gone, "f"), false, true, false, "null::f", (uint64_t)gone },
		{ "live object", Callable(obj, "jump"), false, true, false, "CallableTestObject::jump", (uint64_t)obj_id },
		{ "create from object", Callable::create(Variant(obj), "jump"), false, true, false, "CallableTestObject::jump", (uint64_t)obj_id },
		{ "custom", recording(&rec, 4), false, false, true, "Recording#4", 0 },
		{ "builtin method", Callable::create(Variant(5), "abs"), false, false, true, "int::abs", 0 },
		{ "bound", Callable(obj, "jump").bind(1), false, false, true, "CallableTestObject::jump", (uint64_t)obj_id },
		{ "unbound", Callable(obj, "jump").unbind(2), false, false, true, "CallableTestObject::jump", (uint64_t)obj_id },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.callable.is_null(), c.is_null);
		EXPECT_EQ(c.callable.is_standard(), c.is_standard);
		EXPECT_EQ(c.callable.is_custom(), c.is_custom);
		EXPECT_EQ(to_std(c.callable), c.text);
		EXPECT_EQ((uint64_t)c.callable.get_object_id(), c.object_id);
		EXPECT_EQ(c.callable.get_object(), c.object_id == (uint64_t)obj_id ? obj : nullptr);
	}
	memdelete(obj);
}

TEST_F(CallableTest, NullCallable) {
	Callable c;
	EXPECT_FALSE(c.is_valid());
	EXPECT_TRUE(c == Callable());
	EXPECT_FALSE(c != Callable());
	EXPECT_EQ(c.get_method(), StringName());

	Variant result = 42;
	Callable::CallError ce = make_error(Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 3, 4);
	c.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	EXPECT_EQ(c.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(c.get_bound_arguments_count(), 0);
	EXPECT_EQ(c.get_unbound_arguments_count(), 0);
	EXPECT_EQ(c.get_bound_arguments().size(), 0);
	EXPECT_EQ(c.get_base_comparator(), &c);
}

TEST_F(CallableTest, StandardCallableOutlivesItsObject) {
	CallableTestObject *obj = memnew(CallableTestObject);
	ObjectID id = obj->get_instance_id();
	Callable c(obj, "jump");
	memdelete(obj);

	EXPECT_FALSE(c.is_valid());
	EXPECT_EQ(c.get_object(), nullptr);
	EXPECT_EQ(c.get_object_id(), id);
	EXPECT_EQ(to_std(c), "null::jump");
	bool valid = true;
	EXPECT_EQ(c.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	Variant result = 1;
	Callable::CallError ce;
	c.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(c.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// A wrapper over it is not valid either, and never calls through.
	Callable bound = c.bind(1);
	EXPECT_FALSE(bound.is_valid());
	bound.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(CallableTest, Reports) {
	CallableTestObject *obj = memnew(CallableTestObject);
	Callable standard(obj, "jump");
	struct Case {
		const char *name;
		std::function<Callable()> make;
		std::string function;
		std::string condition;
		std::string message;
		bool result_is_copy; // The result equals `standard`, else it is null.
	};
	std::vector<Case> cases = {
		{ "empty name with an object", [&]() { return Callable(obj, StringName()); }, "Callable", "Method/function failed.",
				"Method argument to Callable constructor must be a non-empty string.", false },
		{ "empty name before null object", []() { return Callable((const Object *)nullptr, StringName()); }, "Callable", "Method/function failed.",
				"Method argument to Callable constructor must be a non-empty string.", false },
		{ "null object", []() { return Callable((const Object *)nullptr, "f"); }, "Callable", "Method/function failed.",
				"Object argument to Callable constructor must be non-null.", false },
		{ "empty name with an id", []() { return Callable(ObjectID(uint64_t(5)), StringName()); }, "Callable", "Method/function failed.",
				"Method argument to Callable constructor must be a non-empty string.", false },
		{ "create with an empty name", []() { return Callable::create(Variant(5), StringName()); }, "create",
				"Condition \"p_method == StringName()\" is true. Returning: Callable()",
				"Method argument to Callable::create method must be a non-empty string.", false },
		{ "unbind 0", [&]() { return standard.unbind(0); }, "unbind", "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)",
				"Amount of unbind() arguments must be 1 or greater.", true },
		{ "unbind -3", [&]() { return standard.unbind(-3); }, "unbind", "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)",
				"Amount of unbind() arguments must be 1 or greater.", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Callable result = c.make();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].file, "core/variant/callable.cpp");
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, c.message);
		if (c.result_is_copy) {
			EXPECT_TRUE(result.is_standard());
			EXPECT_TRUE(result == standard);
		} else {
			EXPECT_TRUE(result.is_null());
		}
	}

	{
		ErrorCapture capture;
		EXPECT_EQ(standard.get_custom(), nullptr);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "get_custom");
		EXPECT_EQ(capture.errors[0].error, "Condition \"!is_custom()\" is true. Returning: nullptr");
		EXPECT_EQ(capture.errors[0].message, "Can't get custom on non-CallableCustom \"CallableTestObject::jump\".");
	}
	{
		ErrorCapture capture;
		Callable plain(memnew(PlainCustom));
		EXPECT_EQ(plain.get_method(), StringName());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "get_method");
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: StringName()");
		EXPECT_EQ(capture.errors[0].message, "Can't get method on CallableCustom \"Plain\".");
	}
	memdelete(obj);
}

TEST_F(CallableTest, CustomBaseDefaults) {
	Callable plain(memnew(PlainCustom));
	// The base validity asks the registry for the object, which there is none of.
	EXPECT_FALSE(plain.is_valid());
	bool valid = true;
	EXPECT_EQ(plain.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(plain.get_argument_count(), 0);
	EXPECT_EQ(plain.get_bound_arguments_count(), 0);
	EXPECT_EQ(plain.get_unbound_arguments_count(), 0);
	EXPECT_EQ(plain.get_base_comparator(), &plain);

	Callable::CallError ce;
	EXPECT_EQ(plain.rpcp(2, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

/* sharing and lifetime of custom callables */

TEST_F(CallableTest, CustomCallableSharing) {
	CallRecord rec;
	RecordingCallable *custom = memnew(RecordingCallable(&rec, 9));
	{
		Callable first(custom);
		{
			ErrorCapture capture;
			Callable second(custom);
			EXPECT_TRUE(second.is_null());
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, "Callable");
			EXPECT_EQ(capture.errors[0].message, "Callable custom is already referenced.");
		}
		EXPECT_EQ(RecordingCallable::destroyed, 0);

		Callable *copy = new Callable(first);
		EXPECT_TRUE(*copy == first);
		EXPECT_EQ(copy->hash(), first.hash());
		EXPECT_EQ(copy->get_custom(), custom);

		// Assignment over the last holders, and to itself.
		Callable third;
		third = first;
		third = third;
		first = Callable();
		third = Callable();
		EXPECT_EQ(RecordingCallable::destroyed, 0);
		copy->call(1);
		EXPECT_EQ(rec.calls, 1);
		delete copy;
		EXPECT_EQ(RecordingCallable::destroyed, 1);
	}
	EXPECT_EQ(RecordingCallable::destroyed, 1);
}

TEST_F(CallableTest, CustomCallableSharedAcrossThreads) {
	Callable *shared = new Callable(memnew(RecordingCallable(nullptr, 5)));
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([shared]() {
			for (int i = 0; i < 2000; i++) {
				Callable copy(*shared);
				Callable assigned;
				assigned = copy;
				if (!(assigned == *shared)) {
					ADD_FAILURE() << "copy differs";
					return;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(RecordingCallable::destroyed, 0);
	delete shared;
	EXPECT_EQ(RecordingCallable::destroyed, 1);
}

/* equality, hashing and order */

TEST_F(CallableTest, StandardHashVector) {
	// MurmurHash3 steps of the id's halves over the name's hash, then the finaliser.
	EXPECT_EQ(Callable(ObjectID(uint64_t(0x0123456789ABCDEF)), "jump").hash(), 0x168746CAu);
	EXPECT_EQ(Callable().hash(), 0x9E9F2367u);
}

TEST_F(CallableTest, EqualityAndOrder) {
	CallRecord rec;
	Callable a(ObjectID(uint64_t(1)), "f");
	Callable a2(ObjectID(uint64_t(1)), "f");
	Callable b(ObjectID(uint64_t(1)), "g");
	Callable c(ObjectID(uint64_t(2)), "f");
	Callable custom1 = recording(&rec, 1);
	Callable custom2 = recording(&rec, 2);
	Callable builtin = Callable::create(Variant(5), "abs");
	Callable null;

	EXPECT_TRUE(a == a2);
	EXPECT_EQ(a.hash(), a2.hash());
	EXPECT_FALSE(a == b);
	EXPECT_FALSE(a == c);
	EXPECT_FALSE(null == a);
	EXPECT_FALSE(custom1 == custom2);
	EXPECT_FALSE(custom1 == builtin); // Different kinds.
	EXPECT_TRUE(custom1 == recording(&rec, 1)); // Same kind, its own equality.

	// Ids first (unsigned), then the interned names' identity.
	EXPECT_TRUE(a < c);
	EXPECT_FALSE(c < a);
	EXPECT_NE(a < b, b < a);
	EXPECT_FALSE(a < a2);
	EXPECT_TRUE(null < a);

	// Every standard or null callable is less than every custom one.
	for (const Callable *plain : { &null, &a, &c }) {
		for (const Callable *custom : { &custom1, &builtin }) {
			EXPECT_TRUE(*plain < *custom);
			EXPECT_FALSE(*custom < *plain);
		}
	}
	EXPECT_TRUE(custom1 < custom2);
	EXPECT_FALSE(custom2 < custom1);
	EXPECT_FALSE(custom1 < custom1);
	// Kinds have a fixed order between them.
	EXPECT_NE(custom1 < builtin, builtin < custom1);
}

TEST_F(CallableTest, WrapperEquality) {
	Callable f(stale_id(), "f");
	Callable bound1 = f.bind(1);
	Callable bound2 = f.bind(2);
	Callable bound12 = f.bind(1, 2);

	// Bound values do not take part: only how many there are.
	EXPECT_TRUE(bound1 == bound2);
	EXPECT_EQ(bound1.hash(), bound2.hash());
	EXPECT_FALSE(bound1 == bound12);
	EXPECT_TRUE(bound1 < bound12);
	EXPECT_FALSE(bound1 == f);
	EXPECT_EQ(bound1.hash(), f.hash());
	EXPECT_EQ(to_std(bound1), to_std(f));
	EXPECT_TRUE(*bound1.get_base_comparator() == f);

	EXPECT_TRUE(f.unbind(1) == f.unbind(1));
	EXPECT_FALSE(f.unbind(1) == f.unbind(2));
	EXPECT_TRUE(f.unbind(1) < f.unbind(2));
	EXPECT_FALSE(f.unbind(1) == f.bind(1));
	EXPECT_TRUE(*f.unbind(1).bind(3).get_base_comparator() == f);

	// An empty array binds nothing: a plain copy.
	Callable same = f.bindv(Array());
	EXPECT_TRUE(same.is_standard());
	EXPECT_TRUE(same == f);
	Callable none = f.bindp(nullptr, 0);
	EXPECT_TRUE(none.is_custom());
	EXPECT_EQ(none.get_bound_arguments_count(), 0);
}

TEST_F(CallableTest, BuiltinMethodCallables) {
	Callable five = Callable::create(Variant(5), "abs");
	EXPECT_TRUE(five.is_custom());
	EXPECT_EQ(to_std(five), to_std(Variant::get_type_name(Variant::INT) + "::abs"));
	EXPECT_EQ(five.get_object_id(), ObjectID());
	EXPECT_EQ(five.get_method(), StringName("abs"));

	// Equal values and names: equal. Different names or values: not equal.
	EXPECT_TRUE(five == Callable::create(Variant(5), "abs"));
	EXPECT_EQ(five.hash(), Callable::create(Variant(5), "abs").hash());
	EXPECT_FALSE(five == Callable::create(Variant(6), "abs"));
	EXPECT_FALSE(five == Callable::create(Variant(5), "sign"));

	// "Ab" and "BA" have the same string hash, so the callables hash alike,
	// yet they are different callables.
	Callable ab = Callable::create(Variant("Ab"), "length");
	Callable ba = Callable::create(Variant("BA"), "length");
	ASSERT_EQ(Variant("Ab").hash(), Variant("BA").hash());
	EXPECT_EQ(ab.hash(), ba.hash());
	EXPECT_FALSE(ab == ba);
	EXPECT_TRUE(ab != ba);
	EXPECT_TRUE(ab == Callable::create(Variant("Ab"), "length"));

	// A name that is no method of the type: not valid, and never called.
	Callable missing = Callable::create(Variant(5), "no_such_method");
	EXPECT_FALSE(missing.is_valid());
	bool valid = true;
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	Variant result = 3;
	Callable::CallError ce;
	missing.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(missing.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

/* calls through bind and unbind wrappers */

TEST_F(CallableTest, BindAndUnbindChains) {
	// f takes three arguments; x, y, z, w are the caller's values.
	struct Case {
		const char *name;
		std::function<Callable(const Callable &)> wrap;
		std::vector<Variant> call_with;
		std::vector<std::string> received;
		std::vector<std::string> bound;
		int bound_count, unbound_count, argument_count;
	};
	std::vector<Case> cases = {
		{ "bind a, then b", [](const Callable &f) { return f.bind("a").bind("b"); }, { "x" },
				{ "x", "b", "a" }, { "b", "a" }, 2, 0, 1 },
		{ "unbind 1, then bind b, d", [](const Callable &f) { return f.unbind(1).bind("b", "d"); }, { "x", "y" },
				{ "x", "y", "b" }, { "b" }, 1, 0, 2 },
		{ "bind a, then unbind 2", [](const Callable &f) { return f.bind("a").unbind(2); }, { "x", "y", "z", "w" },
				{ "x", "y", "a" }, { "a" }, 1, 2, 4 },
		{ "unbind 3, then bind b", [](const Callable &f) { return f.unbind(3).bind("b"); }, { "x", "y" },
				{}, {}, 0, 2, 5 },
		{ "bind nothing", [](const Callable &f) { return f.bindp(nullptr, 0); }, { "x", "y" },
				{ "x", "y" }, {}, 0, 0, 3 },
		{ "unbind exactly all", [](const Callable &f) { return f.unbind(2); }, { "x", "y" },
				{}, {}, 0, 2, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CallRecord rec;
		Callable w = c.wrap(recording(&rec));
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.call_with) {
			ptrs.push_back(&v);
		}
		Variant result;
		Callable::CallError ce;
		w.callp(ptrs.data(), (int)ptrs.size(), result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(rec.calls, 1);
		EXPECT_EQ(texts_of(rec.args), c.received);

		Vector<Variant> bound;
		w.get_bound_arguments_ref(bound);
		EXPECT_EQ(texts_of(bound), c.bound);
		Array bound_array = w.get_bound_arguments();
		EXPECT_EQ(bound_array.size(), (int)c.bound.size());
		EXPECT_EQ(w.get_bound_arguments_count(), c.bound_count);
		EXPECT_EQ(w.get_unbound_arguments_count(), c.unbound_count);
		bool valid = false;
		EXPECT_EQ(w.get_argument_count(&valid), c.argument_count);
		EXPECT_TRUE(valid);
	}
}

TEST_F(CallableTest, WrapperEdges) {
	CallRecord rec;
	Callable f = recording(&rec, 0, 1);

	// Not clamped at zero.
	EXPECT_EQ(f.bind(1, 2, 3).get_argument_count(), -2);

	// Too few arguments for an unbind: the record says so and nothing is called.
	Callable u = f.unbind(2);
	Variant a = 1;
	const Variant *args[1] = { &a };
	Variant result = "untouched";
	Callable::CallError ce = make_error(Callable::CallError::CALL_OK, 7, 0);
	u.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ce.argument, 7);
	EXPECT_EQ(to_std(result.stringify()), "untouched");
	EXPECT_EQ(rec.calls, 0);
	EXPECT_EQ(u.rpcp(1, args, 1, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// An invalid target is not called through a wrapper.
	RecordingCallable *inner = memnew(RecordingCallable(&rec, 1));
	inner->valid = false;
	Callable bound = Callable(inner).bind(5);
	EXPECT_FALSE(bound.is_valid());
	bound.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(rec.calls, 0);

	// The target's own result and failures pass through unchanged.
	RecordingCallable *failing = memnew(RecordingCallable(&rec, 2));
	failing->fail_with = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	failing->fail_expected = 1;
	failing->result = 9;
	Callable(failing).bind(5).callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ((int64_t)result, 9);
	EXPECT_EQ(texts_of(rec.args), (std::vector<std::string>{ "1", "5" }));
}

TEST_F(CallableTest, CallvPassesElementsInOrder) {
	CallRecord rec;
	Callable f = recording(&rec);
	f.callv(Array({ 1, "two", 3.5 }));
	EXPECT_EQ(texts_of(rec.args), (std::vector<std::string>{ "1", "two", "3.5" }));
	f.callv(Array());
	EXPECT_EQ(rec.calls, 2);
	EXPECT_TRUE(rec.args.empty());
}

/* call error texts */

TEST_F(CallableTest, CallErrorTexts) {
	typedef Callable::CallError CE;
	CallableTestObject *obj = memnew(CallableTestObject);
	Variant i = 5;
	Variant s = "text";
	const Variant *two[2] = { &i, &s };
	const std::string int_name = to_std(Variant::get_type_name(Variant::INT));
	const std::string string_name = to_std(Variant::get_type_name(Variant::STRING));
	struct Case {
		const char *name;
		Object *base;
		const Variant **args;
		int argcount;
		CE ce;
		std::string text;
	};
	std::vector<Case> cases = {
		{ "ok", obj, two, 2, make_error(CE::CALL_OK), "Call OK" },
		{ "method not found", obj, nullptr, 0, make_error(CE::CALL_ERROR_INVALID_METHOD), "'CallableTestObject::jump': Method not found" },
		{ "no base object", nullptr, nullptr, 0, make_error(CE::CALL_ERROR_INVALID_METHOD), "'jump': Method not found" },
		{ "invalid argument", nullptr, two, 2, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING),
				"'jump': Cannot convert argument 1 from " + int_name + " to " + string_name },
		{ "invalid second argument", nullptr, two, 2, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT),
				"'jump': Cannot convert argument 2 from " + string_name + " to " + int_name },
		{ "invalid argument, no pointers", nullptr, nullptr, 0, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING),
				"'jump': Cannot convert argument 1 from [missing argptr, type unknown] to " + string_name },
		// An index outside the given list is not read.
		{ "argument index past the list", nullptr, two, 2, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::STRING),
				"'jump': Cannot convert argument 3 from [missing argptr, type unknown] to " + string_name },
		{ "negative argument index", nullptr, two, 2, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, -1, Variant::STRING),
				"'jump': Cannot convert argument 0 from [missing argptr, type unknown] to " + string_name },
		{ "expected type out of range", nullptr, two, 2, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 0, 1000),
				"'jump': Cannot convert argument 1 from " + int_name + " to " },
		{ "too many", nullptr, two, 2, make_error(CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1), "'jump': Method expected 1 argument(s), but called with 2" },
		{ "too few", nullptr, two, 2, make_error(CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3), "'jump': Method expected 3 argument(s), but called with 2" },
		{ "instance is null", nullptr, nullptr, 0, make_error(CE::CALL_ERROR_INSTANCE_IS_NULL), "'jump': Instance is null" },
		{ "not const", nullptr, nullptr, 0, make_error(CE::CALL_ERROR_METHOD_NOT_CONST), "'jump': Method not const in const instance" },
		{ "unknown code", nullptr, nullptr, 0, make_error((CE::Error)99), "'jump': " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_EQ(to_std(Variant::get_call_error_text(c.base, "jump", c.args, c.argcount, c.ce)), c.text);
		if (c.base == nullptr) {
			EXPECT_EQ(to_std(Variant::get_call_error_text("jump", c.args, c.argcount, c.ce)), c.text);
		}
		EXPECT_TRUE(capture.errors.empty());
	}
	memdelete(obj);
}

TEST_F(CallableTest, CallableErrorTexts) {
	typedef Callable::CallError CE;
	CallRecord rec;
	Callable f = recording(&rec);
	Variant x = 1;
	const Variant *one[1] = { &x };

	// Fewer arguments than the chain unbinds.
	EXPECT_EQ(to_std(Variant::get_callable_error_text(f.unbind(2), one, 1, make_error(CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2))),
			"Callable unbinds 2 arguments, but called with 1");

	// Counts and argument numbers refer to the target's list, bound values included.
	Callable bound = f.bind("b");
	EXPECT_EQ(to_std(Variant::get_callable_error_text(bound, one, 1, make_error(CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1))),
			"'recorded': Method expected 1 argument(s), but called with 2");
	EXPECT_EQ(to_std(Variant::get_callable_error_text(bound, one, 1, make_error(CE::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT))),
			"'recorded': Cannot convert argument 2 from " + to_std(Variant::get_type_name(Variant::STRING)) + " to " + to_std(Variant::get_type_name(Variant::INT)));
	// Dropped arguments are not shown to the target.
	EXPECT_EQ(to_std(Variant::get_callable_error_text(f.unbind(1), one, 1, make_error(CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3))),
			"'recorded': Method expected 3 argument(s), but called with 0");

	CallableTestObject *obj = memnew(CallableTestObject);
	EXPECT_EQ(to_std(Variant::get_callable_error_text(Callable(obj, "jump"), nullptr, 0, make_error(CE::CALL_ERROR_INVALID_METHOD))),
			"'CallableTestObject::jump': Method not found");
	memdelete(obj);
}

TEST_F(CallableTest, ComparatorReportsFailedCalls) {
	CallRecord rec;
	RecordingCallable *less = memnew(RecordingCallable(&rec));
	less->result = true;
	Callable less_callable(less);
	CallableComparator comparator{ less_callable };
	EXPECT_TRUE(comparator(Variant(1), Variant(2)));
	EXPECT_EQ(texts_of(rec.args), (std::vector<std::string>{ "1", "2" }));

	RecordingCallable *failing = memnew(RecordingCallable(&rec));
	failing->result = true;
	failing->fail_with = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	failing->fail_expected = 1;
	Callable failing_callable(failing);
	CallableComparator failing_comparator{ failing_callable };
	ErrorCapture capture;
	EXPECT_FALSE(failing_comparator(Variant(1), Variant(2)));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "operator()");
	EXPECT_EQ(capture.errors[0].error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Error calling compare method: 'recorded': Method expected 1 argument(s), but called with 2");
}

/* signals */

TEST_F(CallableTest, SignalValues) {
	CallableTestObject *obj = memnew(CallableTestObject);
	Signal live(obj, "pressed");
	EXPECT_EQ(live.get_object(), obj);
	EXPECT_EQ(live.get_object_id(), obj->get_instance_id());
	EXPECT_EQ(live.get_name(), StringName("pressed"));
	EXPECT_EQ(to_std(live), "CallableTestObject::[signal]pressed");
	EXPECT_FALSE(live.is_null());

	Signal empty;
	EXPECT_TRUE(empty.is_null());
	EXPECT_EQ(to_std(empty), "null::[signal]");

	Signal a(ObjectID(uint64_t(1)), "a");
	Signal b(ObjectID(uint64_t(1)), "b");
	Signal c(ObjectID(uint64_t(2)), "a");
	EXPECT_TRUE(a == Signal(ObjectID(uint64_t(1)), "a"));
	EXPECT_FALSE(a != Signal(ObjectID(uint64_t(1)), "a"));
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a < c);
	EXPECT_FALSE(c < a);
	EXPECT_NE(a < b, b < a);

	// An empty name is accepted.
	EXPECT_EQ(Signal(obj, StringName()).get_object(), obj);

	ErrorCapture capture;
	Signal from_null((const Object *)nullptr, "pressed");
	EXPECT_TRUE(from_null.is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "Signal");
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.errors[0].message, "Object argument to Signal constructor must be non-null.");
	memdelete(obj);
}

TEST_F(CallableTest, SignalWithMissingObject) {
	CallableTestObject *obj = memnew(CallableTestObject);
	Signal s(obj, "pressed");
	memdelete(obj);
	Callable target(ObjectID(uint64_t(3)), "on_pressed");

	EXPECT_EQ(to_std(s), "null::[signal]pressed");
	EXPECT_EQ(s.get_object(), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(s.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_EQ(s.get_connections().size(), 0);
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(s.connect(target), ERR_UNCONFIGURED);
	s.disconnect(target);
	EXPECT_FALSE(s.is_connected(target));
	EXPECT_FALSE(s.has_connections());
	ASSERT_EQ(capture.errors.size(), 4u);
	const char *functions[] = { "connect", "disconnect", "is_connected", "has_connections" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(capture.errors[i].function, functions[i]);
		EXPECT_EQ(capture.errors[i].error, "Parameter \"obj\" is null.");
		EXPECT_EQ(capture.errors[i].message, "");
	}
}

TEST_F(CallableTest, CallsThroughObjects) {
	CallableTestObject *obj = memnew(CallableTestObject);
	Callable echo(obj, "echo");
	Variant result = echo.call(1, "two");
	EXPECT_EQ((int64_t)result, 1);
	EXPECT_EQ(texts_of(obj->received), (std::vector<std::string>{ "1", "two" }));

	// A method the object does not have: the object's own error, but an
	// invalid target when called through a wrapper.
	Callable missing(obj, "no_such_method");
	Callable::CallError ce;
	missing.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	missing.bind(1).callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	memdelete(obj);
}

TEST_F(CallableTest, RemoteCalls) {
	CallableTestObject *obj = memnew(CallableTestObject);
	Callable c(obj, "do_it");
	Variant x = "x";
	const Variant *args[1] = { &x };

	// "rpc_id" answers: peer and method go first, the result is the error.
	obj->rpc_result = 0;
	Callable::CallError ce = make_error(Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(c.rpcp(7, args, 1, ce), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(texts_of(obj->received), (std::vector<std::string>{ "7", "do_it", "x" }));

	// "rpc_id" cannot be called: a failure, not OK.
	obj->rpc_result = Variant();
	EXPECT_EQ(c.rpcp(7, args, 1, ce), ERR_UNCONFIGURED);
	EXPECT_NE(ce.error, Callable::CallError::CALL_OK);
	memdelete(obj);
}

// Callables of bound methods: valid while the object has the method, with its argument count.
TEST_F(CallableTest, BoundMethodsOfObjects) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	const Callable add(obj, "add");
	EXPECT_TRUE(add.is_valid());
	bool valid = false;
	EXPECT_EQ(add.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ((int)add.call(1, 2), 3);
	EXPECT_EQ((int)add.bind(5).call(1), 6);

	const Callable missing(obj, "no_such_method");
	EXPECT_FALSE(missing.is_valid());
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	memdelete(obj);
	EXPECT_FALSE(add.is_valid());
}

// Signal values reach the signals of their object.
TEST_F(CallableTest, SignalsOfLiveObjects) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	ObReceiver *receiver = memnew(ObReceiver);
	Signal s(obj, "number_changed");
	const Callable target(receiver, "receive");

	EXPECT_FALSE(s.has_connections());
	EXPECT_EQ(s.connect(target, Object::CONNECT_PERSIST), OK);
	EXPECT_TRUE(s.is_connected(target));
	EXPECT_TRUE(s.has_connections());
	const Array connections = s.get_connections();
	ASSERT_EQ(connections.size(), 1);
	const Dictionary d = connections[0];
	EXPECT_EQ(Signal(d["signal"]), s);
	EXPECT_EQ(Callable(d["callable"]), target);
	EXPECT_EQ((int)d["flags"], (int)Object::CONNECT_PERSIST);

	const Variant arg = 8;
	const Variant *args[1] = { &arg };
	EXPECT_EQ(s.emit(args, 1), OK);
	ASSERT_EQ(receiver->calls.size(), 1u);
	EXPECT_EQ((int)receiver->calls[0][0], 8);

	s.disconnect(target);
	EXPECT_FALSE(s.is_connected(target));
	EXPECT_EQ(s.emit(args, 1), ERR_UNAVAILABLE);
	memdelete(receiver);
	memdelete(obj);
}
