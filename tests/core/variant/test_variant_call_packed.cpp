// The built-in methods of the ten packed arrays as scripts and libraries
// reach them: the method tables (order, flags, types, defaults), the earlier
// signatures of duplicate and bsearch found by hash, the common methods
// through dynamic calls, element access with its bounds reports and
// conversions in all three call forms, too few arguments, and the refusal of
// changing methods through a const call.

#include "core/variant/variant_call.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/variant.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using VT = Variant::Type;

// The ten packed types with their element types, in type-number order.
struct PcallType {
	VT type;
	VT element;
};

const PcallType PCALL_TYPES[] = {
	{ Variant::PACKED_BYTE_ARRAY, Variant::INT },
	{ Variant::PACKED_INT32_ARRAY, Variant::INT },
	{ Variant::PACKED_INT64_ARRAY, Variant::INT },
	{ Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT },
	{ Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT },
	{ Variant::PACKED_STRING_ARRAY, Variant::STRING },
	{ Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2 },
	{ Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3 },
	{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR },
	{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4 },
};

// Placeholders of a row: the element type and the row's own packed type.
constexpr VT PCALL_E = (VT)1000;
constexpr VT PCALL_P = (VT)1001;

struct PcallRow {
	const char *name;
	std::vector<VT> args;
	bool has_result;
	VT ret;
	bool is_const;
	std::vector<Variant> defaults = {};
};

// The rows every packed type has, in their order.
std::vector<PcallRow> pcall_common_rows() {
	const VT I = Variant::INT, B = Variant::BOOL, NIL = Variant::NIL, E = PCALL_E, P = PCALL_P;
	return {
		{ "get", { I }, true, E, true },
		{ "set", { I, E }, false, NIL, false },
		{ "size", {}, true, I, true },
		{ "is_empty", {}, true, B, true },
		{ "push_back", { E }, true, B, false },
		{ "append", { E }, true, B, false },
		{ "append_array", { P }, false, NIL, false },
		{ "remove_at", { I }, false, NIL, false },
		{ "insert", { I, E }, true, I, false },
		{ "fill", { E }, false, NIL, false },
		{ "resize", { I }, true, I, false },
		{ "clear", {}, false, NIL, false },
		{ "has", { E }, true, B, true },
		{ "reverse", {}, false, NIL, false },
		{ "slice", { I, I }, true, P, true, { 2147483647 } },
		{ "to_byte_array", {}, true, Variant::PACKED_BYTE_ARRAY, true },
		{ "sort", {}, false, NIL, false },
		{ "bsearch", { E, B }, true, I, true, { true } },
		{ "duplicate", {}, true, P, true },
		{ "find", { E, I }, true, I, true, { 0 } },
		{ "rfind", { E, I }, true, I, true, { -1 } },
		{ "count", { E }, true, I, true },
		{ "erase", { E }, true, B, false },
	};
}

VT pcall_resolve(VT p_type, const PcallType &p_packed) {
	return p_type == PCALL_E ? p_packed.element : (p_type == PCALL_P ? p_packed.type : p_type);
}

std::string pcall_text(const Variant &p_value) {
	return to_std(Variant::get_type_name(p_value.get_type())) + " " + to_std(p_value.stringify());
}

// Same type and the same value; floats of packed arrays compared bit for bit.
void pcall_expect_same(const Variant &p_got, const Variant &p_want) {
	EXPECT_EQ(p_got.get_type(), p_want.get_type()) << pcall_text(p_got) << " vs " << pcall_text(p_want);
	EXPECT_TRUE(p_got.hash_compare(p_want)) << pcall_text(p_got) << " vs " << pcall_text(p_want);
}

// A dynamic call on p_base (which the call may change); the call error is
// expected to be CALL_OK unless r_error is given.
Variant pcall_call(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret = Array(); // Holds memory, so that storing the result must release it.
	Callable::CallError error;
	p_base.callp(StringName(p_method), ptrs.data(), (int)ptrs.size(), ret, error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	}
	return ret;
}

const VariantBuiltInMethodInfo *pcall_record(VT p_type, const char *p_name) {
	return builtin_method_info[p_type].getptr(StringName(p_name));
}

const Variant PCALL_NONE = Variant(); // Result of a method without one.

} // namespace

TEST(BuiltinMethodsPacked, TablesInOrderWithFlagsTypesAndDefaults) {
	const std::vector<PcallRow> rows = pcall_common_rows();
	ASSERT_EQ(rows.size(), 23u);

	for (const PcallType &packed : PCALL_TYPES) {
		SCOPED_TRACE(to_std(Variant::get_type_name(packed.type)));
		const bool is_bytes = packed.type == Variant::PACKED_BYTE_ARRAY;

		std::vector<std::string> wanted;
		for (const PcallRow &row : rows) {
			if (!(is_bytes && std::string(row.name) == "to_byte_array")) {
				wanted.push_back(row.name);
			}
		}
		Variant empty;
		Callable::CallError ce;
		Variant::construct(packed.type, empty, nullptr, 0, ce);
		List<MethodInfo> methods;
		empty.get_method_list(&methods);
		std::vector<std::string> listed;
		for (const MethodInfo &info : methods) {
			listed.push_back(to_std(String(info.name)));
		}
		// PackedByteArray's own rows follow its common ones.
		ASSERT_GE(listed.size(), wanted.size());
		EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + wanted.size()), wanted);
		if (!is_bytes) {
			EXPECT_EQ(listed.size(), wanted.size());
			EXPECT_EQ(builtin_method_info[packed.type].size(), 23u);
		}

		for (const PcallRow &row : rows) {
			SCOPED_TRACE(row.name);
			const VariantBuiltInMethodInfo *info = pcall_record(packed.type, row.name);
			if (is_bytes && std::string(row.name) == "to_byte_array") {
				EXPECT_EQ(info, nullptr);
				continue;
			}
			ASSERT_NE(info, nullptr);
			EXPECT_FALSE(info->is_static);
			EXPECT_FALSE(info->is_vararg);
			EXPECT_EQ(info->is_const, row.is_const);
			EXPECT_EQ(info->has_return_type, row.has_result);
			EXPECT_EQ(info->return_type, pcall_resolve(row.ret, packed));
			EXPECT_TRUE(info->argument_names.is_empty());
			ASSERT_EQ(info->argument_count, (int)row.args.size());
			for (int i = 0; i < (int)row.args.size(); i++) {
				EXPECT_EQ(info->get_argument_type(i), pcall_resolve(row.args[i], packed)) << "argument " << i;
			}
			EXPECT_EQ(info->get_argument_type(-1), Variant::NIL);
			EXPECT_EQ(info->get_argument_type((int)row.args.size()), Variant::NIL);
			ASSERT_EQ(info->default_arguments.size(), (int)row.defaults.size());
			for (int i = 0; i < (int)row.defaults.size(); i++) {
				pcall_expect_same(info->default_arguments[i], row.defaults[i]);
			}
		}
	}
}

// duplicate and bsearch keep one earlier, non-const record each: outside the
// method lists, found only by the hash of their signature, and giving the
// same results as the current methods.
TEST(BuiltinMethodsPacked, EarlierSignaturesFoundByHash) {
	for (const PcallType &packed : PCALL_TYPES) {
		SCOPED_TRACE(to_std(Variant::get_type_name(packed.type)));
		EXPECT_EQ(builtin_compat_method_info[packed.type].size(), 2u);
		for (const char *name : { "duplicate", "bsearch" }) {
			SCOPED_TRACE(name);
			const VariantBuiltInMethodInfo *current = pcall_record(packed.type, name);
			ASSERT_NE(current, nullptr);
			const LocalVector<VariantBuiltInMethodInfo> *older = builtin_compat_method_info[packed.type].getptr(StringName(name));
			ASSERT_NE(older, nullptr);
			ASSERT_EQ(older->size(), 1u);
			const VariantBuiltInMethodInfo &old = (*older)[0];

			// Only the const flag differs.
			EXPECT_FALSE(old.is_const);
			EXPECT_EQ(old.is_static, current->is_static);
			EXPECT_EQ(old.is_vararg, current->is_vararg);
			EXPECT_EQ(old.has_return_type, current->has_return_type);
			EXPECT_EQ(old.return_type, current->return_type);
			ASSERT_EQ(old.argument_count, current->argument_count);
			for (int i = 0; i < old.argument_count; i++) {
				EXPECT_EQ(old.get_argument_type(i), current->get_argument_type(i));
			}
			EXPECT_EQ(old.default_arguments.size(), current->default_arguments.size());

			// The hash of the non-const signature, computed from the current record.
			VariantBuiltInMethodInfo non_const = *current;
			non_const.is_const = false;
			const uint32_t old_hash = non_const.get_hash();
			const uint32_t current_hash = Variant::get_builtin_method_hash(packed.type, StringName(name));
			EXPECT_NE(old_hash, current_hash);
			EXPECT_EQ(old.get_hash(), old_hash);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(packed.type, StringName(name), current_hash), current->ptrcall);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(packed.type, StringName(name), old_hash), old.ptrcall);
			EXPECT_NE(old.ptrcall, current->ptrcall);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(packed.type, StringName(name), old_hash ^ current_hash), nullptr);
		}
	}

	// The earlier entries through the pointer form, as a library calls them.
	PackedInt32Array values = { 1, 2, 2, 3 };
	const VariantBuiltInMethodInfo &old_bsearch = (*builtin_compat_method_info[Variant::PACKED_INT32_ARRAY].getptr("bsearch"))[0];
	const int64_t two = 2;
	for (const bool before : { true, false }) {
		const uint8_t before_byte = before ? 1 : 0;
		const void *args[2] = { &two, &before_byte };
		int64_t position = -7;
		old_bsearch.ptrcall(&values, args, &position, 2);
		EXPECT_EQ(position, before ? 1 : 3);
	}
	const VariantBuiltInMethodInfo &old_duplicate = (*builtin_compat_method_info[Variant::PACKED_STRING_ARRAY].getptr("duplicate"))[0];
	PackedStringArray texts = { "a", "b" };
	PackedStringArray copy;
	old_duplicate.ptrcall(&texts, nullptr, &copy, 0);
	EXPECT_EQ(copy, texts);
}

// The common methods through callp: the receiver, the arguments, the result
// and the receiver's contents afterwards.
TEST(BuiltinMethodsPacked, DynamicCallsGiveResultsAndEffects) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		Variant after;
	};
	const PackedInt32Array i123 = { 1, 2, 3 };
	const PackedStringArray abc = { "a", "b", "c" };
	const Color red(1, 0, 0, 1), green(0, 1, 0, 1), black(0, 0, 0, 1);
	const float tenth = 0.1f;
	const std::vector<Case> cases = {
		{ i123, "size", {}, 3, i123 },
		{ PackedColorArray(), "is_empty", {}, true, PackedColorArray() },
		{ abc, "is_empty", {}, false, abc },
		// push_back and append answer false on success; the argument converts to the element.
		{ PackedInt32Array({ 1 }), "push_back", { 2.9 }, false, PackedInt32Array({ 1, 2 }) },
		{ PackedStringArray(), "append", { 5 }, false, PackedStringArray({ "5" }) },
		{ PackedByteArray({ 1 }), "append", { 258 }, false, PackedByteArray({ 1, 2 }) },
		{ PackedVector2Array(), "push_back", { Vector2(1, 2) }, false, PackedVector2Array({ Vector2(1, 2) }) },
		{ PackedInt32Array({ 1 }), "append_array", { PackedInt32Array({ 2, 3 }) }, PCALL_NONE, i123 },
		{ abc, "remove_at", { 1 }, PCALL_NONE, PackedStringArray({ "a", "c" }) },
		{ i123, "insert", { 0, 9 }, (int64_t)OK, PackedInt32Array({ 9, 1, 2, 3 }) },
		{ i123, "insert", { 3, 9 }, (int64_t)OK, PackedInt32Array({ 1, 2, 3, 9 }) },
		{ PackedFloat64Array({ 1, 2 }), "fill", { 0.5 }, PCALL_NONE, PackedFloat64Array({ 0.5, 0.5 }) },
		// New elements take the element's default value: opaque black for colours.
		{ PackedColorArray({ red }), "resize", { 3 }, (int64_t)OK, PackedColorArray({ red, black, black }) },
		{ abc, "resize", { 1 }, (int64_t)OK, PackedStringArray({ "a" }) },
		{ abc, "clear", {}, PCALL_NONE, PackedStringArray() },
		{ abc, "has", { "b" }, true, abc },
		{ abc, "has", { "d" }, false, abc },
		// A float argument is narrowed to the storage width before comparing.
		{ PackedFloat32Array({ tenth }), "has", { 0.1 }, true, PackedFloat32Array({ tenth }) },
		{ PackedFloat64Array({ NAN }), "has", { NAN }, false, PackedFloat64Array({ NAN }) },
		{ PackedVector3Array({ Vector3(1, 2, 3), Vector3() }), "reverse", {}, PCALL_NONE, PackedVector3Array({ Vector3(), Vector3(1, 2, 3) }) },
		// slice: one argument runs to the end; negative bounds count from the end.
		{ i123, "slice", { 1 }, PackedInt32Array({ 2, 3 }), i123 },
		{ i123, "slice", { -2, -1 }, PackedInt32Array({ 2 }), i123 },
		{ i123, "slice", { -5, 100 }, i123, i123 },
		{ PackedFloat32Array({ 3, 1, 2 }), "sort", {}, PCALL_NONE, PackedFloat32Array({ 1, 2, 3 }) },
		{ PackedStringArray({ "b", "B", "a" }), "sort", {}, PCALL_NONE, PackedStringArray({ "B", "a", "b" }) },
		{ PackedByteArray({ 200, 1 }), "sort", {}, PCALL_NONE, PackedByteArray({ 1, 200 }) },
		{ PackedColorArray({ green, red, Color(0, 1, 0, 0.5) }), "sort", {}, PCALL_NONE, PackedColorArray({ Color(0, 1, 0, 0.5), green, red }) },
		// bsearch: one argument gives the lower bound; false the position after an equal run.
		{ PackedInt64Array({ 1, 2, 2, 3 }), "bsearch", { 2 }, 1, PackedInt64Array({ 1, 2, 2, 3 }) },
		{ PackedInt64Array({ 1, 2, 2, 3 }), "bsearch", { 2, false }, 3, PackedInt64Array({ 1, 2, 2, 3 }) },
		{ PackedInt64Array(), "bsearch", { 2 }, 0, PackedInt64Array() },
		{ abc, "duplicate", {}, abc, abc },
		// find from the first element by default, rfind from the last.
		{ PackedInt32Array({ 7, 1, 7 }), "find", { 7 }, 0, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "find", { 7, 1 }, 2, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "find", { 7, 3 }, -1, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "find", { 5 }, -1, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "rfind", { 7 }, 2, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "rfind", { 7, 1 }, 0, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "count", { 7 }, 2, PackedInt32Array({ 7, 1, 7 }) },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), "count", { Vector4(1, 2, 3, 4) }, 1, PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ PackedInt32Array({ 7, 1, 7 }), "erase", { 7 }, true, PackedInt32Array({ 1, 7 }) },
		{ PackedInt32Array({ 7, 1, 7 }), "erase", { 5 }, false, PackedInt32Array({ 7, 1, 7 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + pcall_text(c.base));
		Variant base = c.base.duplicate();
		const Variant result = pcall_call(base, c.method, c.args);
		pcall_expect_same(result, c.result);
		pcall_expect_same(base, c.after);
	}
}

// The byte view: the storage of each element in order (little-endian on this
// machine), strings as UTF-8 with a zero byte after each.
TEST(BuiltinMethodsPacked, ByteViewOfEachType) {
	struct Case {
		Variant base;
		PackedByteArray bytes;
	};
	const Case cases[] = {
		{ PackedInt32Array({ 1, -2 }), { 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF } },
		{ PackedInt64Array({ 0x0102030405060708 }), { 8, 7, 6, 5, 4, 3, 2, 1 } },
		{ PackedFloat32Array({ 1.0f }), { 0, 0, 0x80, 0x3F } },
		{ PackedFloat64Array({ -2.0 }), { 0, 0, 0, 0, 0, 0, 0, 0xC0 } },
		{ PackedStringArray({ "ab", "", String::chr(0xE9) }), { 'a', 'b', 0, 0, 0xC3, 0xA9, 0 } },
		{ PackedVector2Array({ Vector2(1, 0) }), { 0, 0, 0x80, 0x3F, 0, 0, 0, 0 } },
		{ PackedVector3Array({ Vector3(0, 0, 1) }), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F } },
		{ PackedColorArray({ Color(0, 0, 0, 1) }), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F } },
		{ PackedVector4Array({ Vector4(1, 0, 0, 0) }), { 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ PackedColorArray(), {} },
		{ PackedStringArray(), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(pcall_text(c.base));
		Variant base = c.base;
		pcall_expect_same(pcall_call(base, "to_byte_array", {}), c.bytes);
	}

	// PackedByteArray has no byte view: the call finds no such method.
	Variant bytes = PackedByteArray({ 1 });
	Callable::CallError error;
	pcall_call(bytes, "to_byte_array", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

// Copies of a packed value share its holder, so a method's change is seen by
// every copy; duplicate gives a holder of its own whose buffer is copied on
// the first write.
TEST(BuiltinMethodsPacked, ChangesAreSeenByEveryCopyOfTheValue) {
	Variant value = PackedInt32Array({ 1, 2 });
	const Variant copy = value;
	pcall_call(value, "push_back", { 3 });
	pcall_expect_same(copy, PackedInt32Array({ 1, 2, 3 }));

	Variant separate = pcall_call(value, "duplicate", {});
	pcall_call(separate, "set", { 0, 9 });
	pcall_call(value, "set", { 1, 8 });
	pcall_expect_same(separate, PackedInt32Array({ 9, 2, 3 }));
	pcall_expect_same(value, PackedInt32Array({ 1, 8, 3 }));
	pcall_expect_same(copy, PackedInt32Array({ 1, 8, 3 }));
}

// get and set in range, with the element conversions of each call form.
TEST(BuiltinMethodsPacked, ElementAccessConvertsInEachCallForm) {
	struct Case {
		Variant base;
		Variant value; // Stored at index 0 by set.
		Variant stored; // What get then returns.
	};
	const Case cases[] = {
		{ PackedByteArray({ 0 }), 300, 44 },
		{ PackedByteArray({ 0 }), -1, 255 },
		{ PackedByteArray({ 0 }), 2.9, 2 },
		{ PackedInt32Array({ 0 }), (int64_t)4294967297LL, 1 },
		{ PackedInt32Array({ 0 }), -5, -5 },
		{ PackedInt64Array({ 0 }), INT64_MIN, INT64_MIN },
		{ PackedFloat32Array({ 0 }), 0.1, (double)0.1f },
		{ PackedFloat64Array({ 0 }), 0.1, 0.1 },
		{ PackedStringArray({ "" }), 5, "5" },
		{ PackedVector2Array({ Vector2() }), Vector2(1, 2), Vector2(1, 2) },
		{ PackedVector3Array({ Vector3() }), Vector3(1, 2, 3), Vector3(1, 2, 3) },
		{ PackedColorArray({ Color() }), Color(0.5, 0.25, 0, 1), Color(0.5, 0.25, 0, 1) },
		{ PackedVector4Array({ Vector4() }), Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(pcall_text(c.base) + " set " + pcall_text(c.value));
		Variant base = c.base.duplicate();
		pcall_expect_same(pcall_call(base, "set", { 0, c.value }), PCALL_NONE);
		pcall_expect_same(pcall_call(base, "get", { 0 }), c.stored);
	}

	// The validated form reads payloads: bytes and 32-bit integers from the low
	// bits of the integer, 32-bit floats narrowed.
	{
		Variant bytes = PackedByteArray({ 0, 0 });
		const Variant index = 1, value = 0x1FF;
		const Variant *args[2] = { &index, &value };
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "set")(&bytes, args, 2, nullptr);
		pcall_expect_same(bytes, PackedByteArray({ 0, 0xFF }));
		Variant got = 0;
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "get")(&bytes, args, 1, &got);
		pcall_expect_same(got, 0xFF);

		Variant floats = PackedFloat32Array({ 0 });
		const Variant zero = 0, tenth = 0.1;
		const Variant *fargs[2] = { &zero, &tenth };
		Variant::get_validated_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "set")(&floats, fargs, 2, nullptr);
		Variant fgot = 0.0;
		Variant::get_validated_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "get")(&floats, fargs, 1, &fgot);
		pcall_expect_same(fgot, (double)0.1f);
	}

	// The pointer form: integers as 64-bit, floats as 64-bit.
	{
		PackedInt32Array ints = { 0, 0 };
		const int64_t index = 1, value = 4294967297LL;
		const void *args[2] = { &index, &value };
		Variant::get_ptr_builtin_method(Variant::PACKED_INT32_ARRAY, "set")(&ints, args, nullptr, 2);
		EXPECT_EQ(ints, PackedInt32Array({ 0, 1 }));
		int64_t got = -1;
		Variant::get_ptr_builtin_method(Variant::PACKED_INT32_ARRAY, "get")(&ints, args, &got, 1);
		EXPECT_EQ(got, 1);

		PackedFloat32Array floats = { 0.25f };
		const int64_t zero = 0;
		const void *fargs[1] = { &zero };
		double fgot = -1;
		Variant::get_ptr_builtin_method(Variant::PACKED_FLOAT32_ARRAY, "get")(&floats, fargs, &fgot, 1);
		EXPECT_EQ(fgot, 0.25);
	}
}

// Outside 0 to size - 1 (negative positions included) get reports and gives
// the element's default value, set reports and changes nothing; each report
// names its own accessor.
TEST(BuiltinMethodsPacked, ElementAccessOutOfRange) {
	struct Case {
		Variant base;
		const char *accessor;
		Variant neutral;
	};
	const Case cases[] = {
		{ PackedByteArray({ 1, 2, 3 }), "PackedByteArray", 0 },
		{ PackedInt32Array({ 1, 2, 3 }), "PackedInt32Array", 0 },
		{ PackedInt64Array({ 1, 2, 3 }), "PackedInt64Array", 0 },
		{ PackedFloat32Array({ 1, 2, 3 }), "PackedFloat32Array", 0.0 },
		{ PackedFloat64Array({ 1, 2, 3 }), "PackedFloat64Array", 0.0 },
		{ PackedStringArray({ "a", "b", "c" }), "PackedStringArray", String() },
		{ PackedVector2Array({ Vector2(1, 1), Vector2(), Vector2() }), "PackedVector2Array", Vector2() },
		{ PackedVector3Array({ Vector3(1, 1, 1), Vector3(), Vector3() }), "PackedVector3Array", Vector3() },
		{ PackedColorArray({ Color(1, 1, 1, 0), Color(), Color() }), "PackedColorArray", Color(0, 0, 0, 1) },
		{ PackedVector4Array({ Vector4(1, 1, 1, 1), Vector4(), Vector4() }), "PackedVector4Array", Vector4() },
	};
	for (const Case &c : cases) {
		for (const int64_t index : { (int64_t)-1, (int64_t)3, (int64_t)2147483648LL }) {
			SCOPED_TRACE(std::string(c.accessor) + " at " + std::to_string(index));
			const std::string report = "Index p_index = " + std::to_string(index) + " is out of bounds (p_instance->size() = 3).";
			Variant base = c.base.duplicate();
			{
				ErrorCapture capture;
				pcall_expect_same(pcall_call(base, "get", { index }), c.neutral);
				ASSERT_EQ(capture.errors.size(), 1u);
				EXPECT_EQ(capture.errors[0].function, "func_" + std::string(c.accessor) + "_get");
				EXPECT_EQ(capture.errors[0].file, "core/variant/variant_call.cpp");
				EXPECT_EQ(capture.errors[0].error, report);
			}
			{
				ErrorCapture capture;
				pcall_expect_same(pcall_call(base, "set", { index, c.neutral }), PCALL_NONE);
				ASSERT_EQ(capture.errors.size(), 1u);
				EXPECT_EQ(capture.errors[0].function, "func_" + std::string(c.accessor) + "_set");
				EXPECT_EQ(capture.errors[0].error, report);
			}
			pcall_expect_same(base, c.base);
		}
	}

	// The validated form gives the neutral element too, overwriting the result.
	Variant colors = PackedColorArray();
	const Variant index = 0;
	const Variant *args[1] = { &index };
	Variant got = Color(1, 1, 1, 1);
	ErrorCapture capture;
	Variant::get_validated_builtin_method(Variant::PACKED_COLOR_ARRAY, "get")(&colors, args, 1, &got);
	pcall_expect_same(got, Color(0, 0, 0, 1));
	EXPECT_EQ(capture.errors.size(), 1u);
}

// A dynamic call without a value for a parameter that has no default runs
// nothing and reports too few arguments, expecting the parameter count.
TEST(BuiltinMethodsPacked, TooFewArgumentsRunNothing) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const Case cases[] = {
		{ "set", { 0 }, 2 },
		{ "get", {}, 1 },
		{ "push_back", {}, 1 },
		{ "insert", { 0 }, 2 },
		{ "slice", {}, 2 },
		{ "find", {}, 2 },
		{ "bsearch", {}, 2 },
		{ "erase", {}, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant base = PackedInt64Array({ 4, 5 });
		Callable::CallError error;
		ErrorCapture capture;
		const Variant result = pcall_call(base, c.method, c.args, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_TRUE(capture.errors.empty());
		pcall_expect_same(base, PackedInt64Array({ 4, 5 }));
	}
}

// A const call accepts exactly the methods that leave the value unchanged;
// every other one is refused before it runs.
TEST(BuiltinMethodsPacked, ConstCallsRefuseChangingMethods) {
	// Arguments that would change the array if the method ran.
	const std::vector<std::pair<const char *, std::vector<Variant>>> changing = {
		{ "set", { 0, 9 } },
		{ "push_back", { 9 } },
		{ "append", { 9 } },
		{ "append_array", { PackedInt32Array({ 9 }) } },
		{ "remove_at", { 0 } },
		{ "insert", { 0, 9 } },
		{ "fill", { 9 } },
		{ "resize", { 5 } },
		{ "clear", {} },
		{ "reverse", {} },
		{ "sort", {} },
		{ "erase", { 3 } },
	};
	const PackedInt32Array original = { 3, 1, 2 };
	for (const auto &[method, args] : changing) {
		SCOPED_TRACE(method);
		EXPECT_FALSE(pcall_record(Variant::PACKED_INT32_ARRAY, method)->is_const);
		Variant base = original.duplicate();
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : args) {
			ptrs.push_back(&arg);
		}
		Variant ret;
		Callable::CallError error;
		base.call_const(StringName(method), ptrs.data(), (int)ptrs.size(), ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
		pcall_expect_same(base, original);
	}

	Variant base = original.duplicate();
	const Variant value = 2;
	const Variant *args[1] = { &value };
	Variant ret;
	Callable::CallError error;
	base.call_const("find", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	pcall_expect_same(ret, 2);
}

// Refused positions and sizes: one report each, a neutral result, the array
// unchanged.
TEST(BuiltinMethodsPacked, RefusedCallsReportAndChangeNothing) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant result;
		const char *reported_by;
	};
	const Variant invalid = (int64_t)ERR_INVALID_PARAMETER;
	const Case cases[] = {
		{ "insert", { 4, 9 }, invalid, "insert" },
		{ "insert", { -1, 9 }, invalid, "insert" },
		{ "remove_at", { 3 }, PCALL_NONE, "remove_at" },
		{ "remove_at", { -1 }, PCALL_NONE, "remove_at" },
		{ "resize", { -1 }, invalid, "resize" },
		{ "slice", { 2, 1 }, PackedVector2Array(), "slice" },
	};
	const PackedVector2Array original = { Vector2(1, 1), Vector2(2, 2), Vector2(3, 3) };
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.args[0].operator int64_t()));
		Variant base = original.duplicate();
		const Variant shared = base;
		ErrorCapture capture;
		pcall_expect_same(pcall_call(base, c.method, c.args), c.result);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.reported_by);
		pcall_expect_same(base, original);
		pcall_expect_same(shared, original);
	}
}

// An array passed to its own method as the argument.
TEST(BuiltinMethodsPacked, ArrayAsItsOwnArgument) {
	Variant base = PackedStringArray({ "a", "b" });
	const Variant same = base;
	pcall_call(base, "append_array", { same });
	pcall_expect_same(base, PackedStringArray({ "a", "b", "a", "b" }));
	pcall_expect_same(pcall_call(base, "count", { "a" }), 2);
}
