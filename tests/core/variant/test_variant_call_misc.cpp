// The built-in methods of NodePath, Callable, Signal and Dictionary as scripts
// reach them: each type's method table (order, flags, types, defaults), the
// methods through dynamic calls with their results, the vararg rows through
// all three call forms, and the validated calls that return names.

#include "core/variant/variant_call.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/test_classes.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "support/builtin_method_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VT = Variant::Type;

using MiscRow = builtin_table::Row;
using builtin_table::expect_same;
using builtin_table::expect_table;

Variant misc_call_static(VT p_type, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	Variant ret;
	Variant::call_static(p_type, StringName(p_method), pointers.data(), (int)pointers.size(), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

Dictionary misc_dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<Variant, Variant> &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

Array misc_array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

/* The tables. */

TEST(VariantCallMisc, MethodTablesInOrder) {
	const VT I = Variant::INT, B = Variant::BOOL, N = Variant::NIL, SN = Variant::STRING_NAME;
	expect_table(Variant::NODE_PATH, {
			{ "is_absolute", {}, B },
			{ "get_name_count", {}, I },
			{ "get_name", { I }, SN },
			{ "get_subname_count", {}, I },
			{ "hash", {}, I },
			{ "get_subname", { I }, SN },
			{ "get_concatenated_names", {}, SN },
			{ "get_concatenated_subnames", {}, SN },
			{ "slice", { I, I }, Variant::NODE_PATH, true, true, false, false, { Variant(2147483647) } },
			{ "get_as_property_path", {}, Variant::NODE_PATH },
			{ "is_empty", {}, B },
	});
	expect_table(Variant::CALLABLE, {
			{ "create", { N, SN }, Variant::CALLABLE, true, false, true },
			{ "callv", { Variant::ARRAY }, N },
			{ "is_null", {}, B },
			{ "is_custom", {}, B },
			{ "is_standard", {}, B },
			{ "is_valid", {}, B },
			{ "get_object", {}, Variant::OBJECT },
			{ "get_object_id", {}, I },
			{ "get_method", {}, SN },
			{ "get_argument_count", {}, I },
			{ "get_bound_arguments_count", {}, I },
			{ "get_bound_arguments", {}, Variant::ARRAY },
			{ "get_unbound_arguments_count", {}, I },
			{ "hash", {}, I },
			{ "bindv", { Variant::ARRAY }, Variant::CALLABLE },
			{ "unbind", { I }, Variant::CALLABLE },
			{ "call", {}, N, true, true, false, true },
			{ "call_deferred", {}, N, false, true, false, true },
			{ "rpc", {}, I, true, true, false, true },
			{ "bind", {}, Variant::CALLABLE, true, true, false, true },
	});
	expect_table(Variant::SIGNAL, {
			{ "is_null", {}, B },
			{ "get_object", {}, Variant::OBJECT },
			{ "get_object_id", {}, I },
			{ "get_name", {}, SN },
			{ "connect", { Variant::CALLABLE, I }, I, true, true, false, false, { Variant(0) } },
			{ "disconnect", { Variant::CALLABLE }, N, false },
			{ "is_connected", { Variant::CALLABLE }, B },
			{ "get_connections", {}, Variant::ARRAY },
			{ "has_connections", {}, B },
			{ "emit", {}, I, true, true, false, true },
	});
	const VT D = Variant::DICTIONARY;
	expect_table(D, {
			{ "size", {}, I },
			{ "is_empty", {}, B },
			{ "clear", {}, N, false, false },
			{ "assign", { D }, N, false, false },
			{ "sort", {}, N, false, false },
			{ "merge", { D, B }, N, false, false, false, false, { Variant(false) } },
			{ "merged", { D, B }, D, true, true, false, false, { Variant(false) } },
			{ "has", { N }, B },
			{ "has_all", { Variant::ARRAY }, B },
			{ "find_key", { N }, N },
			{ "erase", { N }, B, true, false },
			{ "hash", {}, I },
			{ "keys", {}, Variant::ARRAY },
			{ "values", {}, Variant::ARRAY },
			{ "duplicate", { B }, D, true, true, false, false, { Variant(false) } },
			{ "duplicate_deep", { I }, D },
			{ "get", { N, N }, N, true, true, false, false, { Variant() } },
			{ "get_or_add", { N, N }, N, true, false, false, false, { Variant() } },
			{ "set", { N, N }, B, true, false },
			{ "reserve", { I }, N, false, false },
			{ "is_typed", {}, B },
			{ "is_typed_key", {}, B },
			{ "is_typed_value", {}, B },
			{ "is_same_typed", { D }, B },
			{ "is_same_typed_key", { D }, B },
			{ "is_same_typed_value", { D }, B },
			{ "get_typed_key_builtin", {}, I },
			{ "get_typed_value_builtin", {}, I },
			{ "get_typed_key_class_name", {}, SN },
			{ "get_typed_value_class_name", {}, SN },
			{ "get_typed_key_script", {}, N },
			{ "get_typed_value_script", {}, N },
			{ "make_read_only", {}, N, false, false },
			{ "is_read_only", {}, B },
	});
}

/* NodePath. */

TEST(VariantCallMisc, NodePathCalls) {
	struct Case {
		const char *path;
		const char *method;
		std::vector<Variant> args;
		Variant want;
	};
	const Case cases[] = {
		{ "/root/a:b:c", "is_absolute", {}, true },
		{ "root/a", "is_absolute", {}, false },
		{ "/root/a:b:c", "get_name_count", {}, 2 },
		{ "/root/a:b:c", "get_name", { 1 }, StringName("a") },
		{ "/root/a:b:c", "get_subname_count", {}, 2 },
		{ "/root/a:b:c", "get_subname", { 1 }, StringName("c") },
		{ "/root/a:b:c", "get_concatenated_names", {}, StringName("root/a") },
		{ "/root/a:b:c", "get_concatenated_subnames", {}, StringName("b:c") },
		{ "/root/a:b:c", "get_as_property_path", {}, NodePath(":root/a:b:c") },
		{ "a/b/c:d", "slice", { 1 }, NodePath("b/c:d") },
		{ "a/b/c:d", "slice", { 0, 2 }, NodePath("a/b") },
		{ "", "is_empty", {}, true },
		{ "a", "is_empty", {}, false },
		{ "", "hash", {}, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + c.method);
		Variant base = NodePath(c.path);
		expect_same(builtin_table::call(base, c.method, c.args), c.want);
	}

	// The hash is the path's own, zero-extended.
	Variant path = NodePath("/root/a");
	EXPECT_EQ((int64_t)builtin_table::call(path, "hash", {}), (int64_t)NodePath("/root/a").hash());

	// A bad index reports and answers the empty name.
	ErrorCapture capture;
	EXPECT_EQ(StringName(builtin_table::call(path, "get_name", { 5 })), StringName());
	EXPECT_EQ(capture.errors.size(), 1u);
}

/* Callable. */

TEST(VariantCallMisc, CallableCalls) {
	register_object_behaviour_test_classes();
	ObReceiver *receiver = memnew(ObReceiver);
	Variant target = Callable(receiver, "receive");

	// Queries.
	EXPECT_EQ(builtin_table::call(target, "is_standard", {}), Variant(true));
	EXPECT_EQ(builtin_table::call(target, "is_valid", {}), Variant(true));
	EXPECT_EQ(builtin_table::call(target, "get_object", {}), Variant(receiver));
	EXPECT_EQ((uint64_t)(int64_t)builtin_table::call(target, "get_object_id", {}), (uint64_t)receiver->get_instance_id());
	expect_same(builtin_table::call(target, "get_method", {}), StringName("receive"));
	EXPECT_EQ((int64_t)builtin_table::call(target, "hash", {}), (int64_t)Callable(target).hash());

	// The vararg call hands its arguments through and returns the result.
	builtin_table::call(target, "call", { 1, "two" });
	ASSERT_EQ(receiver->calls.size(), 1u);
	EXPECT_EQ(receiver->calls[0].size(), 2u);
	builtin_table::call(target, "callv", { misc_array({ 3 }) });
	ASSERT_EQ(receiver->calls.size(), 2u);
	EXPECT_EQ((int)receiver->calls[1][0], 3);

	// Bound arguments come after the call's own.
	Variant bound = builtin_table::call(target, "bind", { 7, 8 });
	EXPECT_EQ(builtin_table::call(bound, "get_bound_arguments_count", {}), Variant(2));
	expect_same(builtin_table::call(bound, "get_bound_arguments", {}), misc_array({ 7, 8 }));
	builtin_table::call(bound, "call", { 1 });
	ASSERT_EQ(receiver->calls.size(), 3u);
	ASSERT_EQ(receiver->calls[2].size(), 3u);
	EXPECT_EQ((int)receiver->calls[2][2], 8);
	Variant bound_v = builtin_table::call(target, "bindv", { misc_array({ 9 }) });
	EXPECT_EQ(builtin_table::call(bound_v, "get_bound_arguments_count", {}), Variant(1));
	Variant unbound = builtin_table::call(target, "unbind", { 2 });
	EXPECT_EQ(builtin_table::call(unbound, "get_unbound_arguments_count", {}), Variant(2));
	EXPECT_EQ(builtin_table::call(unbound, "is_custom", {}), Variant(true));

	// The static builder: a nil value gives a standard callable without object.
	Variant created = misc_call_static(Variant::CALLABLE, "create", { Variant(), StringName("f") });
	EXPECT_EQ(builtin_table::call(created, "is_standard", {}), Variant(true));
	EXPECT_EQ(builtin_table::call(created, "is_valid", {}), Variant(false));

	// A call of a null callable reports the call error to the caller.
	Variant null_callable = Callable();
	EXPECT_EQ(builtin_table::call(null_callable, "is_null", {}), Variant(true));
	Callable::CallError error;
	EXPECT_EQ(builtin_table::call(null_callable, "call", { 1 }, &error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(builtin_table::call(null_callable, "rpc", { 1 }, &error), Variant((int64_t)ERR_UNCONFIGURED));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// The remote call needs its peer id first, as an int.
	builtin_table::call(target, "rpc", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	builtin_table::call(target, "rpc", { "peer" }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, (int)Variant::INT);

	// A deferred call is queued with its arguments and runs at the flush.
	{
		MessageQueue *owned = MessageQueue::get_singleton() == nullptr ? memnew(MessageQueue) : nullptr;
		receiver->calls.clear();
		EXPECT_EQ(builtin_table::call(target, "call_deferred", { 5, 6 }), Variant());
		EXPECT_TRUE(receiver->calls.empty());
		MessageQueue::get_singleton()->flush();
		ASSERT_EQ(receiver->calls.size(), 1u);
		ASSERT_EQ(receiver->calls[0].size(), 2u);
		EXPECT_EQ((int)receiver->calls[0][1], 6);
		if (owned != nullptr) {
			memdelete(owned);
		}
	}

	// A freed object: the callable stays, not valid, its calls fail.
	memdelete(receiver);
	EXPECT_EQ(builtin_table::call(target, "is_valid", {}), Variant(false));
	EXPECT_EQ(builtin_table::call(target, "get_argument_count", {}), Variant(0));
	builtin_table::call(target, "call", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// The vararg rows through the validated and pointer forms, which scripts
// compiled with known types and native code use.
TEST(VariantCallMisc, VarargRowsInEveryForm) {
	register_object_behaviour_test_classes();
	ObReceiver *receiver = memnew(ObReceiver);
	Variant target = Callable(receiver, "receive");
	const VariantBuiltInMethodInfo *call = builtin_method_info[Variant::CALLABLE].getptr(StringName("call"));
	const VariantBuiltInMethodInfo *bind = builtin_method_info[Variant::CALLABLE].getptr(StringName("bind"));
	ASSERT_NE(call, nullptr);
	ASSERT_NE(bind, nullptr);

	const Variant a = 4, b = "x";
	const Variant *args[2] = { &a, &b };
	Variant ret = 99;
	call->validated_call(&target, args, 2, &ret);
	ASSERT_EQ(receiver->calls.size(), 1u);
	EXPECT_EQ(receiver->calls[0].size(), 2u);
	EXPECT_EQ(ret, Variant()); // The method's nil result replaces the old one.

	Callable raw = target;
	Variant bound;
	bind->ptrcall(&raw, reinterpret_cast<const void **>(args), &bound, 2);
	ASSERT_EQ(bound.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(bound).get_bound_arguments_count(), 2);
	memdelete(receiver);
}

/* Signal. */

TEST(VariantCallMisc, SignalCalls) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	ObReceiver *receiver = memnew(ObReceiver);
	Variant s = Signal(obj, "number_changed");
	const Variant target = Callable(receiver, "receive");

	EXPECT_EQ(builtin_table::call(s, "is_null", {}), Variant(false));
	EXPECT_EQ(builtin_table::call(s, "get_object", {}), Variant(obj));
	expect_same(builtin_table::call(s, "get_name", {}), StringName("number_changed"));
	EXPECT_EQ(builtin_table::call(s, "has_connections", {}), Variant(false));
	EXPECT_EQ(builtin_table::call(s, "connect", { target }), Variant((int64_t)OK));
	EXPECT_EQ(builtin_table::call(s, "is_connected", { target }), Variant(true));
	const Array connections = builtin_table::call(s, "get_connections", {});
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ((int)Dictionary(connections[0])["flags"], 0);

	EXPECT_EQ(builtin_table::call(s, "emit", { 8 }), Variant((int64_t)OK));
	ASSERT_EQ(receiver->calls.size(), 1u);
	EXPECT_EQ((int)receiver->calls[0][0], 8);

	// Connecting and disconnecting leave the signal value as it was.
	builtin_table::call(s, "disconnect", { target });
	EXPECT_EQ(builtin_table::call(s, "is_connected", { target }), Variant(false));
	EXPECT_EQ(Signal(s), Signal(obj, "number_changed"));

	// The flags reach the connection.
	EXPECT_EQ(builtin_table::call(s, "connect", { target, (int64_t)Object::CONNECT_PERSIST }), Variant((int64_t)OK));
	const Array persisted = builtin_table::call(s, "get_connections", {});
	ASSERT_EQ(persisted.size(), 1);
	EXPECT_EQ((int)Dictionary(persisted[0])["flags"], (int)Object::CONNECT_PERSIST);

	memdelete(receiver);
	memdelete(obj);

	// The object gone: emission fails silently, connecting reports.
	EXPECT_EQ(builtin_table::call(s, "emit", {}), Variant((int64_t)ERR_INVALID_DATA));
	ErrorCapture capture;
	EXPECT_EQ(builtin_table::call(s, "connect", { target }), Variant((int64_t)ERR_UNCONFIGURED));
	EXPECT_EQ(count_text(capture, "Parameter \"obj\" is null."), 1);
}

/* Dictionary. */

TEST(VariantCallMisc, DictionaryCalls) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant want;
		const char *after; // The receiver's text after the call.
	};
	const Case cases[] = {
		{ "size", {}, 2, "{ 1: \"a\", \"b\": 2 }" },
		{ "is_empty", {}, false, "{ 1: \"a\", \"b\": 2 }" },
		{ "clear", {}, Variant(), "{  }" },
		{ "has", { 1 }, true, "{ 1: \"a\", \"b\": 2 }" },
		{ "has", { 2 }, false, "{ 1: \"a\", \"b\": 2 }" },
		{ "has_all", { misc_array({ 1, "b" }) }, true, "{ 1: \"a\", \"b\": 2 }" },
		{ "has_all", { misc_array({ 1, "c" }) }, false, "{ 1: \"a\", \"b\": 2 }" },
		{ "find_key", { 2 }, "b", "{ 1: \"a\", \"b\": 2 }" },
		{ "find_key", { 3 }, Variant(), "{ 1: \"a\", \"b\": 2 }" },
		{ "erase", { 1 }, true, "{ \"b\": 2 }" },
		{ "erase", { 5 }, false, "{ 1: \"a\", \"b\": 2 }" },
		{ "keys", {}, misc_array({ 1, "b" }), "{ 1: \"a\", \"b\": 2 }" },
		{ "values", {}, misc_array({ "a", 2 }), "{ 1: \"a\", \"b\": 2 }" },
		{ "get", { 1 }, "a", "{ 1: \"a\", \"b\": 2 }" },
		{ "get", { 7 }, Variant(), "{ 1: \"a\", \"b\": 2 }" },
		{ "get", { 7, "d" }, "d", "{ 1: \"a\", \"b\": 2 }" },
		{ "get_or_add", { 7, "d" }, "d", "{ 1: \"a\", \"b\": 2, 7: \"d\" }" },
		{ "get_or_add", { "b", "d" }, 2, "{ 1: \"a\", \"b\": 2 }" },
		{ "set", { "b", 5 }, true, "{ 1: \"a\", \"b\": 5 }" },
		{ "merge", { misc_dictionary({ { "b", 9 }, { 0, 0 } }) }, Variant(), "{ 1: \"a\", \"b\": 2, 0: 0 }" },
		{ "merge", { misc_dictionary({ { "b", 9 } }), true }, Variant(), "{ 1: \"a\", \"b\": 9 }" },
		{ "merged", { misc_dictionary({ { "b", 9 } }), true }, misc_dictionary({ { 1, "a" }, { "b", 9 } }), "{ 1: \"a\", \"b\": 2 }" },
		{ "assign", { misc_dictionary({ { 3, 4 } }) }, Variant(), "{ 3: 4 }" },
		{ "reserve", { 10 }, Variant(), "{ 1: \"a\", \"b\": 2 }" },
		{ "is_typed", {}, false, "{ 1: \"a\", \"b\": 2 }" },
		{ "get_typed_key_builtin", {}, (int64_t)Variant::NIL, "{ 1: \"a\", \"b\": 2 }" },
		{ "is_same_typed", { Dictionary() }, true, "{ 1: \"a\", \"b\": 2 }" },
		{ "is_read_only", {}, false, "{ 1: \"a\", \"b\": 2 }" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Dictionary d = misc_dictionary({ { 1, "a" }, { "b", 2 } });
		Variant base = d;
		expect_same(builtin_table::call(base, c.method, c.args), c.want);
		// The call works on the shared dictionary, not on a copy.
		EXPECT_EQ(to_std(Variant(d).stringify()), c.after);
	}

	// Sorting by key, and hashing the same entries as the dictionary does.
	Variant unsorted = misc_dictionary({ { 3, 0 }, { 1, 0 }, { 2, 0 } });
	builtin_table::call(unsorted, "sort", {});
	expect_same(builtin_table::call(unsorted, "keys", {}), misc_array({ 1, 2, 3 }));
	EXPECT_EQ((int64_t)builtin_table::call(unsorted, "hash", {}), (int64_t)Dictionary(unsorted).hash());

	// Copies: shallow ones share nested arrays, deep ones do not.
	Array inner = misc_array({ 1 });
	Variant outer = misc_dictionary({ { "k", inner } });
	Dictionary shallow = builtin_table::call(outer, "duplicate", {});
	Dictionary deep = builtin_table::call(outer, "duplicate", { true });
	Dictionary deep_all = builtin_table::call(outer, "duplicate_deep", { 2 });
	inner.push_back(2);
	EXPECT_EQ(Array(shallow["k"]).size(), 2);
	EXPECT_EQ(Array(deep["k"]).size(), 1);
	EXPECT_EQ(Array(deep_all["k"]).size(), 1);

	// An unknown duplication mode is refused with a report.
	ErrorCapture capture;
	Dictionary refused = builtin_table::call(outer, "duplicate_deep", { 7 });
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(VariantCallMisc, ReadOnlyDictionaryRefusesChanges) {
	Dictionary d = misc_dictionary({ { 3, "c" }, { 1, "a" } });
	Variant base = d;
	builtin_table::call(base, "make_read_only", {});
	EXPECT_EQ(builtin_table::call(base, "is_read_only", {}), Variant(true));

	struct Case {
		const char *method;
		std::vector<Variant> args;
	};
	const Case cases[] = {
		{ "set", { 1, "z" } },
		{ "erase", { 1 } },
		{ "merge", { misc_dictionary({ { 5, 5 } }), true } },
		{ "sort", {} },
		{ "reserve", { 8 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		ErrorCapture capture;
		builtin_table::call(base, c.method, c.args);
		EXPECT_EQ(count_text(capture, "Dictionary is in read-only state."), 1);
		EXPECT_EQ(to_std(Variant(d).stringify()), "{ 3: \"c\", 1: \"a\" }");
	}

	// A copy is writable; merged works on a copy.
	Variant copy = builtin_table::call(base, "duplicate", {});
	EXPECT_EQ(builtin_table::call(copy, "is_read_only", {}), Variant(false));
	EXPECT_EQ(builtin_table::call(copy, "set", { 1, "z" }), Variant(true));
	Dictionary merged = builtin_table::call(base, "merged", { misc_dictionary({ { 5, 5 } }) });
	EXPECT_EQ(merged.size(), 3);
}

// The name-returning methods' validated calls write the name into a result
// that already holds a StringName, replacing it.
TEST(VariantCallMisc, ValidatedCallsReplaceTheResultName) {
	register_object_behaviour_test_classes();
	ObBase *obj = memnew(ObBase);
	Dictionary typed;
	typed.set_typed(Variant::OBJECT, StringName("ObBase"), Variant(), Variant::OBJECT, StringName("ObReceiver"), Variant());

	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		const char *want;
	};
	const Case cases[] = {
		{ NodePath("/a/b:c:d"), "get_name", { 1 }, "b" },
		{ NodePath("/a/b:c:d"), "get_subname", { 0 }, "c" },
		{ NodePath("/a/b:c:d"), "get_concatenated_names", {}, "a/b" },
		{ NodePath("/a/b:c:d"), "get_concatenated_subnames", {}, "c:d" },
		{ Callable(obj, "receive"), "get_method", {}, "receive" },
		{ Signal(obj, "number_changed"), "get_name", {}, "number_changed" },
		{ typed, "get_typed_key_class_name", {}, "ObBase" },
		{ typed, "get_typed_value_class_name", {}, "ObReceiver" },
		{ Dictionary(), "get_typed_key_class_name", {}, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const VariantBuiltInMethodInfo *info = builtin_method_info[c.base.get_type()].getptr(StringName(c.method));
		ASSERT_NE(info, nullptr);
		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		Variant base = c.base;
		Variant result = StringName("stale");
		info->validated_call(&base, pointers.data(), (int)pointers.size(), &result);
		ASSERT_EQ(result.get_type(), Variant::STRING_NAME);
		EXPECT_EQ(to_std(String(StringName(result))), c.want);
	}
	memdelete(obj);
}

/* RID, the transforms, Basis, AABB and Projection. */

TEST(VariantCallMisc, MathMethodTablesInOrder) {
	const VT I = Variant::INT, B = Variant::BOOL, F = Variant::FLOAT, V2 = Variant::VECTOR2, V3 = Variant::VECTOR3;
	const VT T2 = Variant::TRANSFORM2D, T3 = Variant::TRANSFORM3D, BA = Variant::BASIS, AB = Variant::AABB, PR = Variant::PROJECTION;
	expect_table(Variant::RID, {
			{ "is_valid", {}, B },
			{ "get_id", {}, I },
	});
	expect_table(T2, {
			{ "inverse", {}, T2 },
			{ "affine_inverse", {}, T2 },
			{ "get_rotation", {}, F },
			{ "get_origin", {}, V2 },
			{ "get_scale", {}, V2 },
			{ "get_skew", {}, F },
			{ "orthonormalized", {}, T2 },
			{ "rotated", { F }, T2 },
			{ "rotated_local", { F }, T2 },
			{ "scaled", { V2 }, T2 },
			{ "scaled_local", { V2 }, T2 },
			{ "translated", { V2 }, T2 },
			{ "translated_local", { V2 }, T2 },
			{ "without_origin", {}, T2 },
			{ "determinant", {}, F },
			{ "basis_xform", { V2 }, V2 },
			{ "basis_xform_inv", { V2 }, V2 },
			{ "interpolate_with", { T2, F }, T2 },
			{ "is_conformal", {}, B },
			{ "is_equal_approx", { T2 }, B },
			{ "is_finite", {}, B },
			{ "looking_at", { V2 }, T2 },
	});
	expect_table(AB, {
			{ "abs", {}, AB },
			{ "get_center", {}, V3 },
			{ "get_volume", {}, F },
			{ "has_volume", {}, B },
			{ "has_surface", {}, B },
			{ "has_point", { V3 }, B },
			{ "is_equal_approx", { AB }, B },
			{ "is_finite", {}, B },
			{ "intersects", { AB }, B },
			{ "encloses", { AB }, B },
			{ "intersects_plane", { Variant::PLANE }, B },
			{ "intersection", { AB }, AB },
			{ "merge", { AB }, AB },
			{ "expand", { V3 }, AB },
			{ "grow", { F }, AB },
			{ "get_support", { V3 }, V3 },
			{ "get_longest_axis", {}, V3 },
			{ "get_longest_axis_index", {}, I },
			{ "get_longest_axis_size", {}, F },
			{ "get_shortest_axis", {}, V3 },
			{ "get_shortest_axis_index", {}, I },
			{ "get_shortest_axis_size", {}, F },
			{ "get_endpoint", { I }, V3 },
			{ "intersects_segment", { V3, V3 }, Variant::NIL },
			{ "intersects_ray", { V3, V3 }, Variant::NIL },
	});
	expect_table(BA, {
			{ "inverse", {}, BA },
			{ "transposed", {}, BA },
			{ "orthonormalized", {}, BA },
			{ "determinant", {}, F },
			{ "rotated", { V3, F }, BA },
			{ "scaled", { V3 }, BA },
			{ "scaled_local", { V3 }, BA },
			{ "get_scale", {}, V3 },
			{ "get_euler", { I }, V3, true, true, false, false, { Variant((int64_t)EULER_ORDER_YXZ) } },
			{ "tdotx", { V3 }, F },
			{ "tdoty", { V3 }, F },
			{ "tdotz", { V3 }, F },
			{ "slerp", { BA, F }, BA },
			{ "is_conformal", {}, B },
			{ "is_equal_approx", { BA }, B },
			{ "is_finite", {}, B },
			{ "get_rotation_quaternion", {}, Variant::QUATERNION },
			{ "looking_at", { V3, V3, B }, BA, true, false, true, false, { Variant(Vector3(0, 1, 0)), Variant(false) } },
			{ "from_scale", { V3 }, BA, true, false, true },
			{ "from_euler", { V3, I }, BA, true, false, true, false, { Variant((int64_t)EULER_ORDER_YXZ) } },
	});
	expect_table(T3, {
			{ "inverse", {}, T3 },
			{ "affine_inverse", {}, T3 },
			{ "orthonormalized", {}, T3 },
			{ "rotated", { V3, F }, T3 },
			{ "rotated_local", { V3, F }, T3 },
			{ "scaled", { V3 }, T3 },
			{ "scaled_local", { V3 }, T3 },
			{ "translated", { V3 }, T3 },
			{ "translated_local", { V3 }, T3 },
			{ "looking_at", { V3, V3, B }, T3, true, true, false, false, { Variant(Vector3(0, 1, 0)), Variant(false) } },
			{ "interpolate_with", { T3, F }, T3 },
			{ "is_equal_approx", { T3 }, B },
			{ "is_finite", {}, B },
	});
	expect_table(PR, {
			{ "create_depth_correction", { B }, PR, true, false, true },
			{ "create_light_atlas_rect", { Variant::RECT2 }, PR, true, false, true },
			{ "create_perspective", { F, F, F, F, B }, PR, true, false, true, false, { Variant(false) } },
			{ "create_perspective_hmd", { F, F, F, F, B, I, F, F }, PR, true, false, true },
			{ "create_for_hmd", { I, F, F, F, F, F, F, F }, PR, true, false, true },
			{ "create_orthogonal", { F, F, F, F, F, F }, PR, true, false, true },
			{ "create_orthogonal_aspect", { F, F, F, F, B }, PR, true, false, true, false, { Variant(false) } },
			{ "create_frustum", { F, F, F, F, F, F }, PR, true, false, true },
			{ "create_frustum_aspect", { F, F, V2, F, F, B }, PR, true, false, true, false, { Variant(false) } },
			{ "create_fit_aabb", { AB }, PR, true, false, true },
			{ "determinant", {}, F },
			{ "perspective_znear_adjusted", { F }, PR },
			{ "get_projection_plane", { I }, Variant::PLANE },
			{ "flipped_y", {}, PR },
			{ "jitter_offseted", { V2 }, PR },
			{ "get_fovy", { F, F }, F, true, false, true },
			{ "get_z_far", {}, F },
			{ "get_z_near", {}, F },
			{ "get_aspect", {}, F },
			{ "get_fov", {}, F },
			{ "is_orthogonal", {}, B },
			{ "get_viewport_half_extents", {}, V2 },
			{ "get_far_plane_half_extents", {}, V2 },
			{ "inverse", {}, PR },
			{ "get_pixels_per_meter", { I }, I },
			{ "get_lod_multiplier", {}, F },
	});
}

// Each row gives what the type's own operation gives on the same values.
TEST(VariantCallMisc, MathCalls) {
	const Transform2D t2(0.5f, Vector2(2, 1), 0.1f, Vector2(3, -4));
	const Basis basis = Basis::from_euler(Vector3(0.2f, 0.4f, -0.3f)).scaled(Vector3(1, 2, 3));
	const Transform3D t3(basis, Vector3(1, 2, 3));
	const AABB box(Vector3(0, 0, 0), Vector3(10, 10, 10));
	const Projection persp = Projection::create_perspective(70, 1.5f, 0.1f, 100);

	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant want;
	};
	const Case cases[] = {
		{ RID::from_uint64(5), "get_id", {}, 5 },
		{ RID(), "is_valid", {}, false },
		{ t2, "affine_inverse", {}, t2.affine_inverse() },
		{ t2, "get_skew", {}, (double)t2.get_skew() },
		{ t2, "rotated", { 0.25 }, t2.rotated(0.25f) },
		{ t2, "translated_local", { Vector2(1, 2) }, t2.translated_local(Vector2(1, 2)) },
		{ t2, "basis_xform_inv", { Vector2(1, 2) }, t2.basis_xform_inv(Vector2(1, 2)) },
		{ t2, "looking_at", { Vector2(5, 5) }, t2.looking_at(Vector2(5, 5)) },
		{ box, "has_point", { Vector3(10, 5, 5) }, true },
		{ box, "get_endpoint", { 5 }, Vector3(10, 0, 10) },
		{ box, "intersects_segment", { Vector3(-5, 5, 5), Vector3(5, 5, 5) }, Vector3(0, 5, 5) },
		{ box, "intersects_segment", { Vector3(-5, 5, 5), Vector3(-1, 5, 5) }, Variant() },
		{ box, "intersects_ray", { Vector3(5, 5, 5), Vector3(1, 0, 0) }, Vector3(5, 5, 5) },
		{ box, "get_longest_axis_index", {}, 0 },
		{ basis, "get_euler", {}, basis.get_euler() },
		{ basis, "get_euler", { (int64_t)EULER_ORDER_XYZ }, basis.get_euler(EULER_ORDER_XYZ) },
		{ basis, "rotated", { Vector3(0, 1, 0), 0.5 }, basis.rotated(Vector3(0, 1, 0), 0.5f) },
		{ basis, "tdoty", { Vector3(1, 2, 3) }, (double)basis.tdoty(Vector3(1, 2, 3)) },
		{ basis, "get_rotation_quaternion", {}, basis.get_rotation_quaternion() },
		{ t3, "affine_inverse", {}, t3.affine_inverse() },
		{ t3, "looking_at", { Vector3(4, 0, 0) }, t3.looking_at(Vector3(4, 0, 0)) },
		{ t3, "interpolate_with", { Transform3D(), 0.25 }, t3.interpolate_with(Transform3D(), 0.25f) },
		{ persp, "get_z_far", {}, (double)persp.get_z_far() },
		{ persp, "get_projection_plane", { (int64_t)Projection::PLANE_LEFT }, persp.get_projection_plane(Projection::PLANE_LEFT) },
		{ persp, "get_pixels_per_meter", { 1024 }, persp.get_pixels_per_meter(1024) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.base.get_type())) + " " + c.method);
		Variant base = c.base;
		expect_same(builtin_table::call(base, c.method, c.args), c.want);
	}

	// The static builders.
	struct StaticCase {
		VT type;
		const char *method;
		std::vector<Variant> args;
		Variant want;
	};
	const StaticCase statics[] = {
		{ Variant::BASIS, "from_scale", { Vector3(1, 2, 3) }, Basis::from_scale(Vector3(1, 2, 3)) },
		{ Variant::BASIS, "from_euler", { Vector3(0.1, 0.2, 0.3) }, Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)) },
		{ Variant::BASIS, "looking_at", { Vector3(1, 0, -1) }, Basis::looking_at(Vector3(1, 0, -1)) },
		{ Variant::PROJECTION, "create_perspective", { 70, 1.5, 0.1, 100 }, persp },
		{ Variant::PROJECTION, "create_depth_correction", { true }, Projection::create_depth_correction(true) },
		{ Variant::PROJECTION, "get_fovy", { 90, 2 }, (double)Projection::get_fovy(90, 2) },
	};
	for (const StaticCase &c : statics) {
		SCOPED_TRACE(c.method);
		expect_same(misc_call_static(c.type, c.method, c.args), c.want);
	}

	// A plane index that no plane has is refused with a report.
	ErrorCapture capture;
	Variant base = persp;
	expect_same(builtin_table::call(base, "get_projection_plane", { 6 }), Plane());
	expect_same(builtin_table::call(base, "get_projection_plane", { -1 }), Plane());
	EXPECT_EQ(capture.errors.size(), 2u);
}
