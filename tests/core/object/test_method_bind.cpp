#include "core/object/method_bind_families.h"
#include "core/variant/dictionary.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class BindResource : public RefCounted {
	OVCLASS(BindResource, RefCounted);
};

class BindTester : public Object {
	OVCLASS(BindTester, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
		MODE_C,
	};
	enum Flags {
		FLAG_X = 1,
		FLAG_Y = 2,
		FLAG_Z = 4,
	};
	struct Inner {
		enum Kind {
			KIND_ONE = 1,
		};
	};

	static inline int static_calls = 0;

	int value = 0;
	int calls = 0;
	StringName last_signal;
	Callable last_callable;
	uint32_t last_flags = 77;
	Object *last_object = reinterpret_cast<Object *>(uintptr_t(1)); // Not called yet.
	int ref_count_seen = -1;

	// The shape of Object::connect.
	Error connect_like(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
		calls++;
		last_signal = p_signal;
		last_callable = p_callable;
		last_flags = p_flags;
		return p_signal == StringName() ? ERR_INVALID_PARAMETER : OK;
	}
	void poke() { calls++; }
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	int64_t add3(int p_a, int64_t p_b, int8_t p_c) { return p_a + p_b + p_c; }
	double scale(float p_f, double p_d) const { return (double)p_f * p_d; }
	bool negate(bool p_b) { return !p_b; }
	String join(const String &p_a, const StringName &p_b) const { return p_a + "|" + String(p_b); }
	static int static_sum(int p_a, int p_b) { return p_a + p_b; }
	static void static_poke() { static_calls++; }
	Mode next_mode(Mode p_mode) const { return Mode((p_mode + 1) % 3); }
	BitField<Flags> add_flag(BitField<Flags> p_set, Flags p_flag) { return p_set.set_flag(p_flag); }
	Inner::Kind kind() const { return Inner::KIND_ONE; }
	Object *echo_object(Object *p_object) {
		last_object = p_object;
		return p_object;
	}
	BindTester *as_tester(BindTester *p_tester) {
		last_object = p_tester;
		return p_tester;
	}
	Ref<BindResource> echo_ref(const Ref<BindResource> &p_ref) {
		ref_count_seen = p_ref.is_valid() ? p_ref->get_reference_count() : 0;
		return p_ref;
	}
	Ref<BindResource> make_ref() {
		Ref<BindResource> r;
		r.instantiate();
		return r;
	}
	TypedArray<String> names(int p_count) const {
		TypedArray<String> r;
		for (int i = 0; i < p_count; i++) {
			r.push_back("n" + String::num_int64(i));
		}
		return r;
	}
	int count_testers(const TypedArray<BindTester> &p_array) const { return p_array.size(); }
	Variant identity(const Variant &p_value) const { return p_value; }
	Dictionary wrap(const Array &p_array) const {
		Dictionary d;
		d["a"] = p_array;
		return d;
	}
	virtual String describe() const { return "base"; }

	// Adds integer arguments; any other type is an invalid argument.
	Variant sum_all(const Variant **p_args, int p_count, Callable::CallError &r_error) {
		int64_t sum = 0;
		for (int i = 0; i < p_count; i++) {
			if (p_args[i]->get_type() != Variant::INT) {
				r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
				r_error.argument = i;
				r_error.expected = Variant::INT;
				return Variant();
			}
			sum += (int64_t)*p_args[i];
		}
		return sum;
	}
	void log_all(const Variant **p_args, int p_count, Callable::CallError &r_error) { calls += p_count; }
	Mode vararg_mode(const Variant **p_args, int p_count, Callable::CallError &r_error) { return MODE_C; }
};

class BindTesterChild : public BindTester {
	OVCLASS(BindTesterChild, BindTester);

public:
	String describe() const override { return "child"; }
};

class BindStranger : public Object {
	OVCLASS(BindStranger, Object);
};

} // namespace

VARIANT_ENUM_CAST(BindTester::Mode)
VARIANT_BITFIELD_CAST(BindTester::Flags)
VARIANT_ENUM_CAST(BindTester::Inner::Kind)

namespace {

// Owns bindings for one test.
struct Binds {
	std::vector<std::unique_ptr<MethodBind, void (*)(MethodBind *)>> list;
	MethodBind *add(MethodBind *p_bind, const Vector<Variant> &p_defaults = Vector<Variant>()) {
		p_bind->set_default_arguments(p_defaults);
		list.emplace_back(p_bind, [](MethodBind *p) { memdelete(p); });
		return p_bind;
	}
};

// One value in the pointer-call encoding, kept by Variant type.
struct PtrSlot {
	Variant::Type type = Variant::NIL;
	bool counted = false; // A Ref<T> result slot.
	int64_t i = 0;
	double f = 0;
	uint8_t b = 0;
	String s;
	StringName sn;
	Callable c;
	Array a;
	Dictionary d;
	Object *o = nullptr;
	Ref<RefCounted> r;
	Variant v;

	void set(const Variant &p_value) {
		switch (type) {
			case Variant::INT:
				i = p_value;
				break;
			case Variant::FLOAT:
				f = p_value;
				break;
			case Variant::BOOL:
				b = (bool)p_value ? 1 : 0;
				break;
			case Variant::STRING:
				s = p_value;
				break;
			case Variant::STRING_NAME:
				sn = p_value;
				break;
			case Variant::CALLABLE:
				c = p_value;
				break;
			case Variant::ARRAY:
				a = p_value;
				break;
			case Variant::DICTIONARY:
				d = p_value;
				break;
			case Variant::OBJECT:
				o = p_value.get_validated_object();
				break;
			default:
				v = p_value;
				break;
		}
	}
	void *ptr() {
		switch (type) {
			case Variant::INT:
				return &i;
			case Variant::FLOAT:
				return &f;
			case Variant::BOOL:
				return &b;
			case Variant::STRING:
				return &s;
			case Variant::STRING_NAME:
				return &sn;
			case Variant::CALLABLE:
				return &c;
			case Variant::ARRAY:
				return &a;
			case Variant::DICTIONARY:
				return &d;
			case Variant::OBJECT:
				return counted ? (void *)&r : (void *)&o;
			default:
				return &v;
		}
	}
	Variant get() const {
		switch (type) {
			case Variant::INT:
				return i;
			case Variant::FLOAT:
				return f;
			case Variant::BOOL:
				return b != 0;
			case Variant::STRING:
				return s;
			case Variant::STRING_NAME:
				return sn;
			case Variant::CALLABLE:
				return c;
			case Variant::ARRAY:
				return a;
			case Variant::DICTIONARY:
				return d;
			case Variant::OBJECT:
				return counted ? Variant(r.ptr()) : Variant(o);
			default:
				return v;
		}
	}
};

// The result of a call through each of the three paths.
struct ThreePaths {
	Variant checked;
	Callable::CallError error;
	Variant validated;
	Variant pointer;
};

// Arguments must already hold the parameter types (a Variant parameter takes any).
ThreePaths call_three_ways(MethodBind *p_bind, Object *p_object, const std::vector<Variant> &p_args) {
	ThreePaths r;
	const int count = (int)p_args.size();
	std::vector<const Variant *> argptrs;
	for (const Variant &v : p_args) {
		argptrs.push_back(&v);
	}
	r.checked = p_bind->call(p_object, argptrs.data(), count, r.error);

	const Variant::Type ret_type = p_bind->get_argument_type(-1);
	r.validated = Variant();
	if (ret_type != Variant::NIL) {
		VariantInternal::initialize(&r.validated, ret_type);
	}
	p_bind->validated_call(p_object, argptrs.data(), &r.validated);

	std::vector<PtrSlot> slots(count);
	std::vector<const void *> ptrargs;
	for (int i = 0; i < count; i++) {
		slots[i].type = p_bind->get_argument_type(i);
		slots[i].set(p_args[i]);
		ptrargs.push_back(slots[i].ptr());
	}
	PtrSlot ret;
	ret.type = ret_type;
	ret.counted = p_bind->get_return_info().hint == PROPERTY_HINT_RESOURCE_TYPE;
	p_bind->ptrcall(p_object, ptrargs.data(), ret.ptr());
	r.pointer = ret.get();
	return r;
}

std::string describe_info(const PropertyInfo &p_info) {
	return "type=" + std::to_string(p_info.type) + " name=" + to_std(p_info.name) + " class=" + to_std(String(p_info.class_name)) +
			" hint=" + std::to_string(p_info.hint) + " hint_string=" + to_std(p_info.hint_string) + " usage=" + std::to_string(p_info.usage);
}

} // namespace

// The binding of a method shaped like Object::connect with one default (flags = 0).
class MethodBindConnect : public ::testing::Test {
protected:
	Binds binds;
	BindTester *obj = nullptr;
	MethodBind *bind = nullptr;

	void SetUp() override {
		obj = memnew(BindTester);
		bind = binds.add(create_method_bind(&BindTester::connect_like), Vector<Variant>{ 0 });
		bind->set_name("connect_like");
	}
	void TearDown() override { memdelete(obj); }

	Variant call(std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		return bind->call(obj, ptrs.data(), (int)ptrs.size(), r_error);
	}
};

TEST_F(MethodBindConnect, DescribesItsSignature) {
	static_assert(std::is_same_v<decltype(create_method_bind(&BindTester::connect_like)), MethodBind *>);
	EXPECT_TRUE((dynamic_cast<MethodBindTR<Error, const StringName &, const Callable &, unsigned int> *>(bind) != nullptr));
	EXPECT_EQ(bind->get_argument_count(), 3);
	EXPECT_TRUE(bind->has_return());
	EXPECT_FALSE(bind->is_const());
	EXPECT_FALSE(bind->is_static());
	EXPECT_FALSE(bind->is_vararg());
	EXPECT_EQ(bind->get_instance_class(), StringName("BindTester"));
	EXPECT_EQ(bind->get_name(), StringName("connect_like"));
	EXPECT_EQ(bind->get_hint_flags(), (uint32_t)METHOD_FLAGS_DEFAULT);

	const Variant::Type expected[] = { Variant::INT, Variant::STRING_NAME, Variant::CALLABLE, Variant::INT };
	for (int i = -1; i < 3; i++) {
		EXPECT_EQ(bind->get_argument_type(i), expected[i + 1]) << i;
	}
	EXPECT_EQ(bind->get_argument_type(3), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(-2), Variant::NIL);

	// The result is an enumeration: Error.
	const PropertyInfo ret = bind->get_return_info();
	EXPECT_EQ(ret.type, Variant::INT);
	EXPECT_EQ(ret.class_name, StringName("Error"));
	EXPECT_EQ(ret.usage, 65542u);

	EXPECT_EQ(bind->get_default_argument_count(), 1);
	EXPECT_TRUE(bind->has_default_argument(2));
	EXPECT_FALSE(bind->has_default_argument(1));
	EXPECT_FALSE(bind->has_default_argument(3));
	EXPECT_EQ(bind->get_default_argument(2), Variant(0));
	EXPECT_EQ(bind->get_default_argument(1).get_type(), Variant::NIL);
}

TEST_F(MethodBindConnect, ArgumentInfoOutOfRangeIsReported) {
	for (int index : { 3, -1 }) {
		ErrorCapture capture;
		const PropertyInfo info = bind->get_argument_info(index);
		EXPECT_EQ(info.type, Variant::NIL);
		EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_TRUE(info.class_name == StringName());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Index p_argument = " + std::to_string(index) + " is out of bounds (get_argument_count() = 3).");
		EXPECT_EQ(capture.errors[0].function, "get_argument_info");
		EXPECT_EQ(capture.errors[0].file, "core/object/method_bind.cpp");
	}
	ErrorCapture capture;
	EXPECT_EQ(bind->get_argument_info(1).type, Variant::CALLABLE);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(MethodBindConnect, DefaultsFillMissingTrailingArguments) {
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	const Callable target(obj, "poke");
	Variant r = call({ StringName("sig"), target }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(r.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)r, (int64_t)OK);
	EXPECT_EQ(obj->last_flags, 0u);
	EXPECT_EQ(obj->last_signal, StringName("sig"));
	EXPECT_TRUE(obj->last_callable == target);

	// Values beyond the parameters are ignored.
	r = call({ StringName(), target, 5, "ignored" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int64_t)r, (int64_t)ERR_INVALID_PARAMETER);
	EXPECT_EQ(obj->last_flags, 5u);
	EXPECT_EQ(obj->calls, 2);
}

TEST_F(MethodBindConnect, TooFewArgumentsCallNothing) {
	for (int given : { 0, 1 }) {
		Callable::CallError ce;
		std::vector<Variant> args;
		if (given) {
			args.push_back(StringName("sig"));
		}
		const Variant r = call(args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(ce.expected, 3);
		EXPECT_EQ(r.get_type(), Variant::NIL);
		EXPECT_EQ(obj->calls, 0);
	}
}

TEST_F(MethodBindConnect, ValuesAreConvertedNotChecked) {
	// A String for the name, an int for the callable and a numeric text for the flags.
	Callable::CallError ce;
	call({ String("from_text"), 12, String("9") }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->last_signal, StringName("from_text"));
	EXPECT_TRUE(obj->last_callable.is_null());
	EXPECT_EQ(obj->last_flags, 9u);
}

TEST_F(MethodBindConnect, HashFollowsTheSignatureAndDefaults) {
	MethodInfo mi;
	mi.return_val = bind->get_return_info();
	mi.flags = METHOD_FLAGS_DEFAULT;
	mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, ""));
	mi.arguments.push_back(PropertyInfo(Variant::CALLABLE, ""));
	mi.arguments.push_back(PropertyInfo(Variant::INT, ""));
	mi.default_arguments.push_back(0);
	EXPECT_EQ(bind->get_hash(), mi.get_compatibility_hash());

	MethodBind *other = binds.add(create_method_bind(&BindTester::connect_like), Vector<Variant>{ 0 });
	EXPECT_EQ(other->get_hash(), bind->get_hash());
	other->set_default_arguments(Vector<Variant>{ 1 });
	EXPECT_NE(other->get_hash(), bind->get_hash());
	other->set_default_arguments(Vector<Variant>());
	EXPECT_NE(other->get_hash(), bind->get_hash());
}

TEST(MethodBind, IdsAndFlags) {
	Binds binds;
	MethodBind *first = binds.add(create_method_bind(&BindTester::poke));
	MethodBind *second = binds.add(create_method_bind(&BindTester::get_value));
	MethodBind *stat = binds.add(create_static_method_bind(&BindTester::static_sum, StringName("BindTester")));
	MethodBind *vararg = binds.add(create_vararg_method_bind(&BindTester::sum_all, MethodInfo("sum_all"), true));
	EXPECT_EQ(second->get_method_id(), first->get_method_id() + 1);
	EXPECT_EQ(stat->get_method_id(), first->get_method_id() + 2);

	struct Case {
		MethodBind *bind;
		bool returns, is_const, is_static, is_vararg;
		uint32_t flags;
		Variant::Type result;
	} cases[] = {
		{ first, false, false, false, false, 1, Variant::NIL },
		{ second, true, true, false, false, 5, Variant::INT },
		{ stat, true, false, true, false, 33, Variant::INT },
		{ vararg, true, false, false, true, 17, Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		EXPECT_EQ(c.bind->has_return(), c.returns);
		EXPECT_EQ(c.bind->is_const(), c.is_const);
		EXPECT_EQ(c.bind->is_static(), c.is_static);
		EXPECT_EQ(c.bind->is_vararg(), c.is_vararg);
		EXPECT_EQ(c.bind->get_hint_flags(), c.flags);
		EXPECT_EQ(c.bind->get_argument_type(-1), c.result);
	}
	// The stored flags are what the class database sets; the kind flags are added.
	second->set_hint_flags(METHOD_FLAG_EDITOR);
	EXPECT_EQ(second->get_hint_flags(), (uint32_t)(METHOD_FLAG_EDITOR | METHOD_FLAG_CONST));
	EXPECT_EQ(stat->get_instance_class(), StringName("BindTester"));
	EXPECT_EQ(first->get_instance_class(), StringName("BindTester"));
}

// Every kind of method through call, validated_call and ptrcall.
TEST(MethodBind, ThreeCallPathsAgree) {
	Binds binds;
	BindTester *obj = memnew(BindTester);
	BindTester *other = memnew(BindTester);
	Ref<BindResource> res;
	res.instantiate();

	Array arr;
	arr.push_back(1);
	Dictionary wrapped;
	wrapped["a"] = arr;
	TypedArray<BindTester> testers;
	testers.push_back(obj);
	testers.push_back(other);

	struct Case {
		const char *name;
		MethodBind *bind;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "get_value", binds.add(create_method_bind(&BindTester::get_value)), {}, 0 },
		{ "add3", binds.add(create_method_bind(&BindTester::add3)), { 1, int64_t(1) << 40, 3 }, (int64_t(1) << 40) + 4 },
		{ "scale", binds.add(create_method_bind(&BindTester::scale)), { 0.5, 3.0 }, 1.5 },
		{ "negate", binds.add(create_method_bind(&BindTester::negate)), { true }, false },
		{ "join", binds.add(create_method_bind(&BindTester::join)), { String("a"), StringName("b") }, String("a|b") },
		{ "static_sum", binds.add(create_static_method_bind(&BindTester::static_sum, StringName("BindTester"))), { 2, 40 }, 42 },
		{ "next_mode", binds.add(create_method_bind(&BindTester::next_mode)), { (int64_t)BindTester::MODE_C }, (int64_t)BindTester::MODE_A },
		{ "add_flag", binds.add(create_method_bind(&BindTester::add_flag)), { BindTester::FLAG_X, BindTester::FLAG_Z }, 5 },
		{ "kind", binds.add(create_method_bind(&BindTester::kind)), {}, 1 },
		{ "echo_object", binds.add(create_method_bind(&BindTester::echo_object)), { other }, other },
		{ "as_tester", binds.add(create_method_bind(&BindTester::as_tester)), { other }, other },
		{ "echo_ref", binds.add(create_method_bind(&BindTester::echo_ref)), { res.ptr() }, res.ptr() },
		{ "names", binds.add(create_method_bind(&BindTester::names)), { 2 }, Array{ "n0", "n1" } },
		{ "count_testers", binds.add(create_method_bind(&BindTester::count_testers)), { testers }, 2 },
		{ "identity", binds.add(create_method_bind(&BindTester::identity)), { Vector<Variant>{ 1, "x" } }, Vector<Variant>{ 1, "x" } },
		{ "wrap", binds.add(create_method_bind(&BindTester::wrap)), { arr }, wrapped },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_EQ((int)c.args.size(), c.bind->get_argument_count());
		for (int i = 0; i < (int)c.args.size(); i++) {
			const Variant::Type t = c.bind->get_argument_type(i);
			ASSERT_TRUE(t == Variant::NIL || t == c.args[i].get_type()) << i;
		}
		const ThreePaths r = call_three_ways(c.bind, obj, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(r.checked.get_type(), c.bind->get_argument_type(-1) == Variant::NIL ? c.expected.get_type() : c.bind->get_argument_type(-1));
		EXPECT_TRUE(r.checked.hash_compare(c.expected)) << to_std(r.checked.stringify());
		EXPECT_TRUE(r.validated.hash_compare(c.expected)) << to_std(r.validated.stringify());
		EXPECT_TRUE(r.pointer.hash_compare(c.expected)) << to_std(r.pointer.stringify());
	}

	// Methods without result: each path calls once and gives nothing.
	MethodBind *poke = binds.add(create_method_bind(&BindTester::poke));
	MethodBind *set_value = binds.add(create_method_bind(&BindTester::set_value));
	MethodBind *static_poke = binds.add(create_static_method_bind(&BindTester::static_poke, StringName("BindTester")));
	BindTester::static_calls = 0;
	const ThreePaths p = call_three_ways(poke, obj, {});
	EXPECT_EQ(obj->calls, 3);
	EXPECT_EQ(p.checked.get_type(), Variant::NIL);
	call_three_ways(set_value, obj, { 7 });
	EXPECT_EQ(obj->value, 7);
	call_three_ways(static_poke, nullptr, {});
	EXPECT_EQ(BindTester::static_calls, 3);

	// Returned arrays keep their element type.
	const ThreePaths n = call_three_ways(cases[12].bind, obj, { 1 });
	EXPECT_EQ(Array(n.checked).get_typed_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(Array(n.pointer).get_typed_builtin(), (uint32_t)Variant::STRING);

	memdelete(other);
	memdelete(obj);
}

TEST(MethodBind, VirtualMethodsReachTheOverride) {
	Binds binds;
	MethodBind *bind = binds.add(create_method_bind(&BindTester::describe));
	EXPECT_EQ(bind->get_instance_class(), StringName("BindTester"));
	BindTester *base = memnew(BindTester);
	BindTester *child = memnew(BindTesterChild);
	EXPECT_EQ(call_three_ways(bind, base, {}).checked, Variant("base"));
	const ThreePaths r = call_three_ways(bind, child, {});
	EXPECT_EQ(r.checked, Variant("child"));
	EXPECT_EQ(r.validated, Variant("child"));
	EXPECT_EQ(r.pointer, Variant("child"));
	memdelete(child);
	memdelete(base);
}

TEST(MethodBind, NarrowParametersTruncate) {
	Binds binds;
	MethodBind *bind = binds.add(create_method_bind(&BindTester::add3));
	BindTester *obj = memnew(BindTester);
	// 300 seen as int8_t is 44; every path reads the low bits.
	const ThreePaths r = call_three_ways(bind, obj, { 0, 0, 300 });
	EXPECT_EQ((int64_t)r.checked, 44);
	EXPECT_EQ((int64_t)r.validated, 44);
	EXPECT_EQ((int64_t)r.pointer, 44);
	memdelete(obj);
}

TEST(MethodBind, ArgumentDescriptions) {
	Binds binds;
	struct Case {
		const char *what;
		MethodBind *bind;
		int index;
		Variant::Type type;
		const char *class_name;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	} cases[] = {
		{ "int", binds.add(create_method_bind(&BindTester::set_value)), 0, Variant::INT, "", PROPERTY_HINT_NONE, "", 6 },
		{ "void result", binds.add(create_method_bind(&BindTester::set_value)), -1, Variant::NIL, "", PROPERTY_HINT_NONE, "", 6 },
		{ "float", binds.add(create_method_bind(&BindTester::scale)), 0, Variant::FLOAT, "", PROPERTY_HINT_NONE, "", 6 },
		{ "StringName", binds.add(create_method_bind(&BindTester::join)), 1, Variant::STRING_NAME, "", PROPERTY_HINT_NONE, "", 6 },
		{ "enum", binds.add(create_method_bind(&BindTester::next_mode)), 0, Variant::INT, "BindTester.Mode", PROPERTY_HINT_NONE, "", 65542 },
		{ "nested enum", binds.add(create_method_bind(&BindTester::kind)), -1, Variant::INT, "Inner.Kind", PROPERTY_HINT_NONE, "", 65542 },
		{ "bit field", binds.add(create_method_bind(&BindTester::add_flag)), 0, Variant::INT, "BindTester.Flags", PROPERTY_HINT_NONE, "", 518 },
		{ "enum beside bit field", binds.add(create_method_bind(&BindTester::add_flag)), 1, Variant::INT, "BindTester.Flags", PROPERTY_HINT_NONE, "", 65542 },
		{ "Object", binds.add(create_method_bind(&BindTester::echo_object)), 0, Variant::OBJECT, "Object", PROPERTY_HINT_NONE, "", 6 },
		{ "class pointer", binds.add(create_method_bind(&BindTester::as_tester)), -1, Variant::OBJECT, "BindTester", PROPERTY_HINT_NONE, "", 6 },
		{ "Ref", binds.add(create_method_bind(&BindTester::echo_ref)), 0, Variant::OBJECT, "BindResource", PROPERTY_HINT_RESOURCE_TYPE, "BindResource", 6 },
		{ "typed array of values", binds.add(create_method_bind(&BindTester::names)), -1, Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "String", 6 },
		{ "typed array of objects", binds.add(create_method_bind(&BindTester::count_testers)), 0, Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "BindTester", 6 },
		{ "Variant", binds.add(create_method_bind(&BindTester::identity)), 0, Variant::NIL, "", PROPERTY_HINT_NONE, "", 131078 },
		{ "Variant result", binds.add(create_method_bind(&BindTester::identity)), -1, Variant::NIL, "", PROPERTY_HINT_NONE, "", 131078 },
		{ "index past the end gives the result", binds.add(create_method_bind(&BindTester::join)), 5, Variant::STRING, "", PROPERTY_HINT_NONE, "", 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// _gen_argument_type_info through the forms that reach it.
		const PropertyInfo info = c.index == -1 ? c.bind->get_return_info() : c.index < c.bind->get_argument_count() ? c.bind->get_argument_info(c.index)
																													 : c.bind->get_return_info();
		PropertyInfo expected;
		expected.type = c.type;
		expected.class_name = c.class_name;
		expected.hint = c.hint;
		expected.hint_string = c.hint_string;
		expected.usage = c.usage;
		EXPECT_EQ(describe_info(info), describe_info(expected));
		EXPECT_EQ(c.bind->get_argument_type(c.index < c.bind->get_argument_count() ? c.index : -1), c.type);
	}
	static_assert(GetTypeInfo<int32_t>::METADATA == METADATA_INT_IS_INT32);
	static_assert(GetTypeInfo<uint32_t>::METADATA == METADATA_INT_IS_UINT32);
	static_assert(GetTypeInfo<int8_t>::METADATA == METADATA_INT_IS_INT8);
	static_assert(GetTypeInfo<int64_t>::METADATA == METADATA_INT_IS_INT64);
	static_assert(GetTypeInfo<float>::METADATA == METADATA_REAL_IS_FLOAT);
	static_assert(GetTypeInfo<String>::METADATA == METADATA_NONE);
}

TEST(MethodBind, EnumNamesKeepTheLastTwoParts) {
	EXPECT_EQ(_bind_enum_class_name("Error"), StringName("Error"));
	EXPECT_EQ(_bind_enum_class_name("Object::ConnectFlags"), StringName("Object.ConnectFlags"));
	EXPECT_EQ(_bind_enum_class_name("A::B::C"), StringName("B.C"));
	EXPECT_EQ(_bind_enum_class_name("A::B::C::D"), StringName("C.D"));
	EXPECT_EQ(GetTypeInfo<Variant::Type>::get_class_info().class_name, StringName("Variant.Type"));
}

// Objects reached from values are looked up by id and cast to the parameter's
// class; nothing else becomes an object pointer.
TEST(MethodBind, ObjectArgumentsAreLookedUpOrRefused) {
	Binds binds;
	MethodBind *echo = binds.add(create_method_bind(&BindTester::echo_object));
	MethodBind *as_tester = binds.add(create_method_bind(&BindTester::as_tester));
	BindTester *obj = memnew(BindTester);
	BindStranger *stranger = memnew(BindStranger);
	BindTester *doomed = memnew(BindTester);
	const Variant freed = doomed;
	memdelete(doomed);

	struct Case {
		const char *what;
		MethodBind *bind;
		Variant arg;
		Object *expected;
	} cases[] = {
		{ "live object", echo, stranger, stranger },
		{ "freed object", echo, freed, nullptr },
		{ "integer holding the address", echo, (int64_t)(uintptr_t)obj, nullptr },
		{ "integer holding the id", echo, (int64_t)(uint64_t)obj->get_instance_id(), nullptr },
		{ "text", echo, "obj", nullptr },
		{ "object of another class", as_tester, stranger, nullptr },
		{ "object of a derived class", as_tester, obj, obj },
		{ "freed object of the class", as_tester, freed, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Variant *arg = &c.arg;
		Callable::CallError ce;
		obj->last_object = reinterpret_cast<Object *>(uintptr_t(1));
		c.bind->call(obj, &arg, 1, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(obj->last_object, c.expected);
		if (c.arg.get_type() == Variant::OBJECT) {
			// The validated path takes OBJECT values only, and checks them the same way.
			Variant ret;
			VariantInternal::initialize(&ret, Variant::OBJECT);
			obj->last_object = reinterpret_cast<Object *>(uintptr_t(1));
			c.bind->validated_call(obj, &arg, &ret);
			EXPECT_EQ(obj->last_object, c.expected);
			EXPECT_EQ(ret.get_validated_object(), c.expected);
		}
	}

	// A null argument pointer in a pointer call is a null object.
	const void *null_arg = nullptr;
	Object *ret_slot = obj;
	echo->ptrcall(obj, &null_arg, &ret_slot);
	EXPECT_EQ(obj->last_object, nullptr);
	EXPECT_EQ(ret_slot, nullptr);

	memdelete(stranger);
	memdelete(obj);
}

TEST(MethodBind, CountedReferencesAcrossCalls) {
	Binds binds;
	MethodBind *echo = binds.add(create_method_bind(&BindTester::echo_ref));
	MethodBind *make = binds.add(create_method_bind(&BindTester::make_ref));
	BindTester *obj = memnew(BindTester);

	Ref<BindResource> res;
	res.instantiate();
	ASSERT_EQ(res->get_reference_count(), 1);

	// A pointer call holds one reference for the call and drops it after.
	Object *slot = res.ptr();
	const void *arg = &slot;
	Ref<BindResource> out;
	echo->ptrcall(obj, &arg, &out);
	EXPECT_EQ(obj->ref_count_seen, 2);
	EXPECT_EQ(out.ptr(), res.ptr());
	EXPECT_EQ(res->get_reference_count(), 2);
	out.unref();
	EXPECT_EQ(res->get_reference_count(), 1);

	// A new object made by the method survives in the result slot, and only there.
	Ref<BindResource> made;
	make->ptrcall(obj, nullptr, &made);
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(made->get_reference_count(), 1);

	// A checked call with a value referencing the object.
	Variant v = res.ptr();
	const Variant *vp = &v;
	Callable::CallError ce;
	Variant ret = echo->call(obj, &vp, 1, ce);
	EXPECT_EQ(obj->ref_count_seen, 3);
	EXPECT_EQ(res->get_reference_count(), 3);
	ret = Variant();
	v = Variant();
	EXPECT_EQ(res->get_reference_count(), 1);

	// A pointer call that drops the last reference frees the object.
	BindResource *loose = memnew(BindResource);
	const ObjectID loose_id = loose->get_instance_id();
	slot = loose;
	echo->ptrcall(obj, &arg, &out);
	out.unref();
	EXPECT_EQ(ObjectDB::get_instance(loose_id), nullptr);

	memdelete(obj);
}

TEST(MethodBind, VarargBindings) {
	Binds binds;
	MethodInfo mi("sum_all", PropertyInfo(Variant::INT, "first"), PropertyInfo(Variant::STRING, "label"));
	MethodBind *sum = binds.add(create_vararg_method_bind(&BindTester::sum_all, mi, true));
	MethodBind *log = binds.add(create_vararg_method_bind(&BindTester::log_all, MethodInfo("log_all"), true));
	MethodBind *mode = binds.add(create_vararg_method_bind(&BindTester::vararg_mode, MethodInfo("vararg_mode"), false));
	BindTester *obj = memnew(BindTester);

	EXPECT_EQ(sum->get_argument_count(), 2);
	EXPECT_EQ(log->get_argument_count(), 0);
	EXPECT_TRUE(sum->has_return());
	EXPECT_FALSE(log->has_return());
	EXPECT_FALSE(static_cast<MethodBindVarArgBase *>(sum)->is_const());
	EXPECT_EQ(sum->get_argument_type(0), Variant::INT);
	EXPECT_EQ(sum->get_argument_type(1), Variant::STRING);
	EXPECT_EQ(sum->get_argument_info(1).name, "label");
	EXPECT_EQ(static_cast<MethodBindVarArgBase *>(sum)->get_method_info().return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT, (uint32_t)PROPERTY_USAGE_NIL_IS_VARIANT);

	// Results: a Variant, nothing, an enumeration.
	EXPECT_EQ(describe_info(sum->get_return_info()), describe_info(GetTypeInfo<Variant>::get_class_info()));
	EXPECT_EQ(describe_info(log->get_return_info()), describe_info(PropertyInfo()));
	EXPECT_EQ(mode->get_return_info().class_name, StringName("BindTester.Mode"));
	EXPECT_EQ(mode->get_argument_type(-1), Variant::INT);

	// Past the declared arguments: "arg_<index>" of any type (only the class's
	// own description reaches there; get_argument_info stops at the count).
	class VarargProbe final : public MethodBindVarArgBase {
	protected:
		PropertyInfo _gen_argument_type_info(int p_arg) const override { return p_arg < 0 ? PropertyInfo() : _gen_vararg_argument_info(p_arg); }

	public:
		Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override { return Variant(); }
		PropertyInfo info(int p_arg) const { return _gen_argument_type_info(p_arg); }
		explicit VarargProbe(const MethodInfo &p_info) { _init_vararg(p_info, false); }
	};
	const VarargProbe probe(mi);
	EXPECT_EQ(probe.info(1).name, "label");
	EXPECT_EQ(probe.get_argument_type(2), Variant::NIL);
	const PropertyInfo past = probe.info(5);
	EXPECT_EQ(past.name, "arg_5");
	EXPECT_EQ(past.type, Variant::NIL);
	EXPECT_EQ(past.usage, 131078u);

	// The method counts and checks its own arguments; the call error passes through.
	Variant a = 2, b = 40, c = "x";
	const Variant *args[] = { &a, &b, &c };
	Callable::CallError ce;
	EXPECT_EQ(sum->call(obj, args, 2, ce), Variant(42));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(sum->call(obj, args, 0, ce), Variant(0));
	sum->call(obj, args, 3, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 2);
	ce = Callable::CallError();
	EXPECT_EQ(log->call(obj, args, 3, ce).get_type(), Variant::NIL);
	EXPECT_EQ(obj->calls, 3);
	EXPECT_EQ(mode->call(obj, args, 0, ce), Variant((int64_t)BindTester::MODE_C));

	// Neither validated nor pointer calls exist for them.
	{
		ErrorCapture capture;
		Variant ret;
		sum->validated_call(obj, args, &ret);
		sum->ptrcall(obj, nullptr, &ret);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
		EXPECT_EQ(capture.errors[0].message, "Validated call can't be used with vararg methods. This is a bug.");
		EXPECT_EQ(capture.errors[0].function, "validated_call");
		EXPECT_EQ(capture.errors[0].file, "core/object/method_bind.h");
		EXPECT_EQ(capture.errors[1].message, "ptrcall can't be used with vararg methods. This is a bug.");
		EXPECT_EQ(capture.errors[1].function, "ptrcall");
		EXPECT_EQ(capture.errors[1].file, "core/object/method_bind.h");
		EXPECT_EQ(obj->calls, 3);
	}
	memdelete(obj);
}
