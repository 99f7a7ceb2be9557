// The interface functions of strings, string names, packed arrays, arrays and
// dictionaries, called through the lookup as a library calls them.

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/extension/interface_table_fixture.h"
#include "tests/test_utils.h"

#include <cstring>
#include <functional>

namespace {

// Raw storage as a library hands it over: not a constructed value.
template <typename T>
struct RawInterfaceStorage {
	alignas(T) unsigned char bytes[sizeof(T)];
	RawInterfaceStorage() { memset(bytes, 0xab, sizeof(bytes)); }
	// Moves the value that the interface constructed here out, and destroys it.
	T take() {
		T *value = reinterpret_cast<T *>(bytes);
		T result = *value;
		value->~T();
		return result;
	}
};

std::u32string interface_code_points(const String &p_text) {
	return std::u32string(p_text.get_data(), p_text.length());
}

} // namespace

using InterfaceStrings = InterfaceTableTest;

TEST_F(InterfaceStrings, ConstructorsDecodeEachEncodingAndItsLengthRules) {
	auto latin1 = fn<OVExtensionInterfaceStringNewWithLatin1Chars>("string_new_with_latin1_chars");
	auto latin1_len = fn<OVExtensionInterfaceStringNewWithLatin1CharsAndLen>("string_new_with_latin1_chars_and_len");
	auto utf8 = fn<OVExtensionInterfaceStringNewWithUtf8Chars>("string_new_with_utf8_chars");
	auto utf8_len = fn<OVExtensionInterfaceStringNewWithUtf8CharsAndLen>("string_new_with_utf8_chars_and_len");
	auto utf16 = fn<OVExtensionInterfaceStringNewWithUtf16Chars>("string_new_with_utf16_chars");
	auto utf16_len = fn<OVExtensionInterfaceStringNewWithUtf16CharsAndLen>("string_new_with_utf16_chars_and_len");
	auto utf32 = fn<OVExtensionInterfaceStringNewWithUtf32Chars>("string_new_with_utf32_chars");
	auto utf32_len = fn<OVExtensionInterfaceStringNewWithUtf32CharsAndLen>("string_new_with_utf32_chars_and_len");
	auto wide = fn<OVExtensionInterfaceStringNewWithWideChars>("string_new_with_wide_chars");
	auto wide_len = fn<OVExtensionInterfaceStringNewWithWideCharsAndLen>("string_new_with_wide_chars_and_len");

	static const char16_t big_endian_marked[] = { 0xfffe, 0x4100, 0 };
	static const char16_t little_endian_marked[] = { 0xfeff, 0x0041, 0x0042, 0 };
	static const char16_t unpaired[] = { 0xd800, 0x0041, 0 };
	static const char32_t abzc[] = { U'A', U'B', 0, U'C' };
	static const char32_t surrogate[] = { 0xd800, U'x', 0 };
	static const char32_t too_large[] = { 0x110000, 0 };

	struct Case {
		const char *label;
		std::function<void(void *)> build;
		std::u32string expected;
		bool reports;
	};
	const Case cases[] = {
		{ "latin1", [&](void *r) { latin1(r, "a\xe9z"); }, U"a\u00e9z", false },
		{ "latin1 null", [&](void *r) { latin1(r, nullptr); }, U"", false },
		{ "latin1 len 2", [&](void *r) { latin1_len(r, "abc", 2); }, U"ab", false },
		{ "latin1 len -1", [&](void *r) { latin1_len(r, "abc", -1); }, U"abc", false },
		{ "latin1 len past the NUL", [&](void *r) { latin1_len(r, "abc", 10); }, U"abc", false },
		{ "latin1 len null", [&](void *r) { latin1_len(r, nullptr, 3); }, U"", false },
		{ "utf8", [&](void *r) { utf8(r, "h\xc3\xa9\xe4\xb8\xad"); }, U"h\u00e9\u4e2d", false },
		{ "utf8 mark skipped", [&](void *r) { utf8(r, "\xef\xbb\xbf" "A"); }, U"A", false },
		{ "utf8 invalid byte", [&](void *r) { utf8(r, "a\xff" "b"); }, U"a\ufffdb", true },
		{ "utf8 null", [&](void *r) { utf8(r, nullptr); }, U"", false },
		{ "utf8 len", [&](void *r) { utf8_len(r, "abcdef", 3); }, U"abc", false },
		{ "utf8 len -1", [&](void *r) { utf8_len(r, "abc", -1); }, U"abc", false },
		{ "utf8 len cuts a sequence", [&](void *r) { utf8_len(r, "a\xc3\xa9", 2); }, U"a\ufffd", true },
		{ "utf16 big-endian mark", [&](void *r) { utf16(r, big_endian_marked); }, U"A", false },
		{ "utf16 little-endian mark", [&](void *r) { utf16(r, little_endian_marked); }, U"AB", false },
		{ "utf16 unpaired surrogate", [&](void *r) { utf16(r, unpaired); }, U"\ufffdA", true },
		{ "utf16 null", [&](void *r) { utf16(r, nullptr); }, U"", false },
		{ "utf16 len counts the mark", [&](void *r) { utf16_len(r, little_endian_marked, 2); }, U"A", false },
		{ "utf16 len -1", [&](void *r) { utf16_len(r, little_endian_marked, -1); }, U"AB", false },
		{ "utf32", [&](void *r) { utf32(r, abzc); }, U"AB", false },
		{ "utf32 surrogate", [&](void *r) { utf32(r, surrogate); }, U"\ufffdx", true },
		{ "utf32 above U+10FFFF", [&](void *r) { utf32(r, too_large); }, U"\ufffd", true },
		{ "utf32 null", [&](void *r) { utf32(r, nullptr); }, U"", false },
		{ "utf32 len stops at zero", [&](void *r) { utf32_len(r, abzc, 5); }, U"AB", false },
		{ "utf32 len stops at length", [&](void *r) { utf32_len(r, abzc, 1); }, U"A", false },
		{ "utf32 len -1", [&](void *r) { utf32_len(r, abzc, -1); }, U"AB", false },
		{ "utf32 len null", [&](void *r) { utf32_len(r, nullptr, 4); }, U"", false },
		{ "wide", [&](void *r) { wide(r, L"x\u00e9"); }, U"x\u00e9", false },
		{ "wide surrogate", [&](void *r) { wide(r, reinterpret_cast<const wchar_t *>(surrogate)); }, U"\ufffdx", true },
		{ "wide len", [&](void *r) { wide_len(r, L"abc", 2); }, U"ab", false },
		{ "wide len null", [&](void *r) { wide_len(r, nullptr, -1); }, U"", false },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		RawInterfaceStorage<String> storage;
		c.build(storage.bytes);
		EXPECT_EQ(interface_code_points(storage.take()), c.expected) << c.label;
		EXPECT_EQ(!capture.errors.empty() || !capture.printed_errors.empty(), c.reports) << c.label;
	}
}

TEST_F(InterfaceStrings, TheErrorReturningConstructorsGiveTheConversionsCode) {
	auto utf8_len2 = fn<OVExtensionInterfaceStringNewWithUtf8CharsAndLen2>("string_new_with_utf8_chars_and_len2");
	auto utf16_len2 = fn<OVExtensionInterfaceStringNewWithUtf16CharsAndLen2>("string_new_with_utf16_chars_and_len2");
	static const char16_t units[] = { 0x4100, 0x4200, 0 };
	static const char16_t unpaired[] = { 0xdc00, 0 };

	struct Case {
		const char *label;
		std::function<OVExtensionInt(void *)> build;
		std::u32string expected;
		bool ok;
	};
	const Case cases[] = {
		{ "utf8", [&](void *r) { return utf8_len2(r, "h\xc3\xa9", -1); }, U"h\u00e9", true },
		{ "utf8 invalid", [&](void *r) { return utf8_len2(r, "\xc3(", 2); }, U"\ufffd(", false },
		{ "utf8 null", [&](void *r) { return utf8_len2(r, nullptr, 4); }, U"", false },
		{ "utf16 big-endian default", [&](void *r) { return utf16_len2(r, units, 2, 0); }, U"AB", true },
		{ "utf16 little-endian default", [&](void *r) { return utf16_len2(r, units, -1, 1); }, U"\u4100\u4200", true },
		{ "utf16 unpaired", [&](void *r) { return utf16_len2(r, unpaired, 1, 1); }, U"\ufffd", false },
		{ "utf16 null", [&](void *r) { return utf16_len2(r, nullptr, 1, 1); }, U"", false },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		RawInterfaceStorage<String> storage;
		const OVExtensionInt error = c.build(storage.bytes);
		EXPECT_EQ(interface_code_points(storage.take()), c.expected) << c.label;
		if (c.ok) {
			EXPECT_EQ(error, (OVExtensionInt)OK) << c.label;
		} else {
			EXPECT_NE(error, (OVExtensionInt)OK) << c.label;
		}
	}
	RawInterfaceStorage<String> storage;
	EXPECT_EQ(utf8_len2(storage.bytes, nullptr, -1), (OVExtensionInt)ERR_INVALID_DATA);
	storage.take();
}

TEST_F(InterfaceStrings, ReadersReturnTheFullLengthAndCopyAtMostTheLimit) {
	const String text = String::utf8("h\xc3\xa9llo"); // Five characters, six UTF-8 bytes.
	auto to_utf8 = fn<OVExtensionInterfaceStringToUtf8Chars>("string_to_utf8_chars");

	EXPECT_EQ(to_utf8(&text, nullptr, 100), 6);
	for (const OVExtensionInt limit : { 0, -5 }) {
		char untouched[8] = "*******";
		EXPECT_EQ(to_utf8(&text, untouched, limit), 6);
		EXPECT_STREQ(untouched, "*******");
	}
	char three[8] = "*******";
	EXPECT_EQ(to_utf8(&text, three, 3), 6);
	EXPECT_EQ(std::string(three, 4), "h\xc3\xa9*"); // No terminator written.
	char all[8] = "*******";
	EXPECT_EQ(to_utf8(&text, all, 8), 6);
	EXPECT_EQ(std::string(all, 7), "h\xc3\xa9llo*");

	// Latin-1: unrepresentable code points become spaces, with a report.
	const String mixed = String::utf32(U"a\u00e9\u4e2d", 3);
	char latin[4] = "***";
	{
		ErrorCapture capture;
		EXPECT_EQ(fn<OVExtensionInterfaceStringToLatin1Chars>("string_to_latin1_chars")(&mixed, latin, 4), 3);
		EXPECT_EQ(std::string(latin, 3), "a\xe9 ");
		EXPECT_FALSE(capture.errors.empty() && capture.printed_errors.empty());
	}

	// UTF-16 counts surrogate pairs as two units.
	const String astral = String::utf32(U"a\U0001F600", 2);
	char16_t units[4] = { 1, 1, 1, 1 };
	EXPECT_EQ(fn<OVExtensionInterfaceStringToUtf16Chars>("string_to_utf16_chars")(&astral, units, 2), 3);
	EXPECT_EQ(units[0], u'a');
	EXPECT_EQ(units[1], 0xd83d);
	EXPECT_EQ(units[2], 1);

	char32_t points[4] = { 1, 1, 1, 1 };
	EXPECT_EQ(fn<OVExtensionInterfaceStringToUtf32Chars>("string_to_utf32_chars")(&astral, points, 4), 2);
	EXPECT_EQ(std::u32string(points, 3), std::u32string(U"a\U0001F600\x01"));
	wchar_t wide[2] = { 1, 1 };
	EXPECT_EQ(fn<OVExtensionInterfaceStringToWideChars>("string_to_wide_chars")(&astral, wide, 1), 2);
	EXPECT_EQ(wide[0], L'a');
	EXPECT_EQ(wide[1], 1);

	const String empty;
	EXPECT_EQ(fn<OVExtensionInterfaceStringToUtf32Chars>("string_to_utf32_chars")(&empty, points, 4), 0);
	EXPECT_EQ(to_utf8(&empty, three, 4), 0);
}

TEST_F(InterfaceStrings, CharacterIndexCoversTheTerminatorAndCopiesOnlyWhenWritable) {
	auto index = fn<OVExtensionInterfaceStringOperatorIndex>("string_operator_index");
	auto index_const = fn<OVExtensionInterfaceStringOperatorIndexConst>("string_operator_index_const");
	String text = "abc";
	const String other = text; // Shares the buffer.

	struct Case {
		OVExtensionInt index;
		bool valid;
	};
	for (const Case c : { Case{ -1, false }, Case{ 0, true }, Case{ 2, true }, Case{ 3, true }, Case{ 4, false }, Case{ INT64_MIN, false }, Case{ INT64_MAX, false } }) {
		const char32_t *read = index_const(&text, c.index);
		EXPECT_EQ(read != nullptr, c.valid) << c.index;
		if (c.valid) {
			EXPECT_EQ(read, other.ptr() + c.index) << c.index; // No copy.
		}
	}
	EXPECT_EQ(*index_const(&text, 3), 0u);

	char32_t *write = index(&text, 1);
	ASSERT_NE(write, nullptr);
	EXPECT_NE(write, other.ptr() + 1); // Made unique first.
	*write = U'X';
	EXPECT_EQ(to_std(text), "aXc");
	EXPECT_EQ(to_std(other), "abc");
	EXPECT_EQ(index(&text, 4), nullptr);
	EXPECT_EQ(index(&text, -1), nullptr);

	// The empty text has no buffer: index 0 passes the bound and gives null.
	String empty;
	EXPECT_EQ(index(&empty, 0), nullptr);
	EXPECT_EQ(index_const(&empty, 0), nullptr);
	EXPECT_EQ(index(&empty, 1), nullptr);
}

TEST_F(InterfaceStrings, AppendingValidatesCodePointsAndIgnoresNull) {
	auto plus_string = fn<OVExtensionInterfaceStringOperatorPlusEqString>("string_operator_plus_eq_string");
	auto plus_char = fn<OVExtensionInterfaceStringOperatorPlusEqChar>("string_operator_plus_eq_char");
	auto plus_cstr = fn<OVExtensionInterfaceStringOperatorPlusEqCstr>("string_operator_plus_eq_cstr");
	auto plus_wcstr = fn<OVExtensionInterfaceStringOperatorPlusEqWcstr>("string_operator_plus_eq_wcstr");
	auto plus_c32str = fn<OVExtensionInterfaceStringOperatorPlusEqC32str>("string_operator_plus_eq_c32str");

	String text;
	const String other = "ab";
	plus_string(&text, &other);
	EXPECT_EQ(text.ptr(), other.ptr()); // An empty self shares the other's buffer.
	plus_char(&text, U'\u00e9');
	plus_cstr(&text, "\xe9!");
	plus_cstr(&text, nullptr);
	plus_wcstr(&text, L"\u4e2d");
	plus_wcstr(&text, nullptr);
	plus_c32str(&text, U"\U0001F600z");
	plus_c32str(&text, nullptr);
	plus_string(&text, &text);
	const std::u32string once = U"ab\u00e9\u00e9!\u4e2d\U0001F600z";
	EXPECT_EQ(interface_code_points(text), once + once);
	EXPECT_EQ(to_std(other), "ab");

	static const char32_t surrogate[] = { 0xdfff, 0 };
	struct Case {
		const char *label;
		std::function<void(String &)> append;
	};
	const Case invalid[] = {
		{ "char surrogate", [&](String &s) { plus_char(&s, 0xd800); } },
		{ "char above U+10FFFF", [&](String &s) { plus_char(&s, 0x110000); } },
		{ "char NUL", [&](String &s) { plus_char(&s, 0); } },
		{ "c32str surrogate", [&](String &s) { plus_c32str(&s, surrogate); } },
		{ "wcstr surrogate", [&](String &s) { plus_wcstr(&s, reinterpret_cast<const wchar_t *>(surrogate)); } },
	};
	for (const Case &c : invalid) {
		ErrorCapture capture;
		String s = "q";
		c.append(s);
		EXPECT_EQ(interface_code_points(s), U"q\ufffd") << c.label;
		EXPECT_FALSE(capture.errors.empty() && capture.printed_errors.empty()) << c.label;
	}
}

TEST_F(InterfaceStrings, ResizeLeavesRoomForTheLibraryToWriteAndRefusesNegativeSizes) {
	auto resize = fn<OVExtensionInterfaceStringResize>("string_resize");
	auto index = fn<OVExtensionInterfaceStringOperatorIndex>("string_operator_index");
	String text;
	ASSERT_EQ(resize(&text, 4), (OVExtensionInt)OK);
	const char32_t written[] = { U'a', U'b', U'c', 0 };
	for (int i = 0; i < 4; i++) {
		char32_t *slot = index(&text, i);
		ASSERT_NE(slot, nullptr) << i;
		*slot = written[i];
	}
	EXPECT_EQ(to_std(text), "abc");
	EXPECT_EQ(text.length(), 3);

	{
		ErrorCapture capture;
		EXPECT_EQ(resize(&text, -1), (OVExtensionInt)ERR_INVALID_PARAMETER);
		EXPECT_NE(resize(&text, INT64_MAX), (OVExtensionInt)OK);
		EXPECT_EQ(capture.errors.size(), 2u);
	}
	EXPECT_EQ(to_std(text), "abc");
	ASSERT_EQ(resize(&text, 0), (OVExtensionInt)OK);
	EXPECT_TRUE(text.is_empty());
}

TEST_F(InterfaceStrings, StringNamesAreInternedFromLatin1AndUtf8) {
	auto latin1 = fn<OVExtensionInterfaceStringNameNewWithLatin1Chars>("string_name_new_with_latin1_chars");
	auto utf8 = fn<OVExtensionInterfaceStringNameNewWithUtf8Chars>("string_name_new_with_utf8_chars");
	auto utf8_len = fn<OVExtensionInterfaceStringNameNewWithUtf8CharsAndLen>("string_name_new_with_utf8_chars_and_len");

	struct Case {
		const char *label;
		std::function<void(void *)> build;
		String expected;
	};
	const Case cases[] = {
		{ "latin1", [&](void *r) { latin1(r, "ovx_name", 0); }, String("ovx_name") },
		{ "latin1 static", [&](void *r) { latin1(r, "ovx_static", 1); }, String("ovx_static") },
		{ "latin1 high byte", [&](void *r) { latin1(r, "caf\xe9", 0); }, String::utf8("caf\xc3\xa9") },
		{ "utf8", [&](void *r) { utf8(r, "caf\xc3\xa9"); }, String::utf8("caf\xc3\xa9") },
		{ "utf8 len", [&](void *r) { utf8_len(r, "ovx_namesake", 8); }, String("ovx_name") },
		{ "utf8 len -1", [&](void *r) { utf8_len(r, "ovx_name", -1); }, String("ovx_name") },
		{ "latin1 null", [&](void *r) { latin1(r, nullptr, 0); }, String() },
		{ "utf8 null", [&](void *r) { utf8(r, nullptr); }, String() },
		{ "utf8 len null", [&](void *r) { utf8_len(r, nullptr, 3); }, String() },
	};
	for (const Case &c : cases) {
		RawInterfaceStorage<StringName> storage;
		c.build(storage.bytes);
		const StringName name = storage.take();
		EXPECT_EQ(name, StringName(c.expected)) << c.label; // The same interned entry.
		EXPECT_EQ(to_std(String(name)), to_std(c.expected)) << c.label;
	}
}

/* packed arrays */

namespace {

template <typename T>
void expect_packed_interface_index(const char *p_kind, size_t p_element_size, const T &p_a, const T &p_b) {
	const std::string name = std::string("packed_") + p_kind + "_array_operator_index";
	SCOPED_TRACE(name);
	using Index = void *(*)(OVExtensionTypePtr, OVExtensionInt);
	using IndexConst = const void *(*)(OVExtensionConstTypePtr, OVExtensionInt);
	const Index index = reinterpret_cast<Index>(ovextension_get_proc_address(name.c_str()));
	const IndexConst index_const = reinterpret_cast<IndexConst>(ovextension_get_proc_address((name + "_const").c_str()));
	ASSERT_NE(index, nullptr);
	ASSERT_NE(index_const, nullptr);
	EXPECT_EQ(sizeof(T), p_element_size);

	Vector<T> empty;
	EXPECT_EQ(index(&empty, 0), nullptr);
	EXPECT_EQ(index_const(&empty, 0), nullptr);

	Vector<T> array;
	array.push_back(p_a);
	array.push_back(p_a);
	array.push_back(p_a);
	const Vector<T> other = array; // Shares the buffer.
	for (const OVExtensionInt bad : { (OVExtensionInt)-1, (OVExtensionInt)3, (OVExtensionInt)INT64_MIN, (OVExtensionInt)INT64_MAX }) {
		EXPECT_EQ(index(&array, bad), nullptr) << bad;
		EXPECT_EQ(index_const(&array, bad), nullptr) << bad;
	}
	for (OVExtensionInt i = 0; i < 3; i++) {
		EXPECT_EQ(index_const(&array, i), (const uint8_t *)other.ptr() + i * p_element_size) << i; // No copy.
	}

	T *slot = static_cast<T *>(index(&array, 2));
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(slot, array.ptr() + 2);
	EXPECT_NE(array.ptr(), other.ptr()); // Made unique first.
	*slot = p_b;
	EXPECT_TRUE(array[2] == p_b);
	EXPECT_TRUE(other[2] == p_a);
	EXPECT_EQ(index(&array, 0), array.ptr()); // Already unique: no further copy.
}

} // namespace

TEST_F(InterfaceStrings, PackedArrayElementsByIndexForEveryKind) {
	expect_packed_interface_index<uint8_t>("byte", 1, 7, 200);
	expect_packed_interface_index<int32_t>("int32", 4, -5, INT32_MAX);
	expect_packed_interface_index<int64_t>("int64", 8, -5, INT64_MIN);
	expect_packed_interface_index<float>("float32", 4, 1.5f, -0.25f);
	expect_packed_interface_index<double>("float64", 8, 1.5, 1e300);
	expect_packed_interface_index<String>("string", 8, String("a"), String("written"));
	expect_packed_interface_index<Vector2>("vector2", 8, Vector2(1, 2), Vector2(3, 4));
	expect_packed_interface_index<Vector3>("vector3", 12, Vector3(1, 2, 3), Vector3(4, 5, 6));
	expect_packed_interface_index<Vector4>("vector4", 16, Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8));
	expect_packed_interface_index<Color>("color", 16, Color(1, 0, 0, 1), Color(0, 0, 1, 0.5));
}

/* arrays */

using InterfaceContainers = InterfaceTableTest;

TEST_F(InterfaceContainers, ArrayIndexBoundsAndReadOnlyArrays) {
	auto index = fn<OVExtensionInterfaceArrayOperatorIndex>("array_operator_index");
	auto index_const = fn<OVExtensionInterfaceArrayOperatorIndexConst>("array_operator_index_const");
	Array array;
	array.push_back(1);
	array.push_back("two");

	ErrorCapture capture;
	for (const OVExtensionInt bad : { (OVExtensionInt)-1, (OVExtensionInt)2, (OVExtensionInt)INT32_MAX + 1, (OVExtensionInt)INT64_MIN }) {
		EXPECT_EQ(index(&array, bad), nullptr) << bad;
		EXPECT_EQ(index_const(&array, bad), nullptr) << bad;
	}
	EXPECT_TRUE(capture.errors.empty()); // Bad indices are silent.

	Variant *element = static_cast<Variant *>(index(&array, 1));
	ASSERT_NE(element, nullptr);
	*element = 22;
	EXPECT_EQ(array[1], Variant(22));
	EXPECT_EQ(index_const(&array, 1), &array.get(1));

	// A read-only array hands out a copy slot: writes through it are lost.
	array.make_read_only();
	Variant *slot = static_cast<Variant *>(index(&array, 0));
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(*slot, Variant(1));
	*slot = 99;
	EXPECT_EQ(array[0], Variant(1));
	EXPECT_EQ(*static_cast<const Variant *>(index_const(&array, 0)), Variant(1));
}

TEST_F(InterfaceContainers, ArrayRefSharesStorage) {
	auto ref = fn<OVExtensionInterfaceArrayRef>("array_ref");
	Array a;
	a.push_back(1);
	Array b;
	b.push_back(2);
	ref(&b, &a);
	EXPECT_TRUE(b.is_same_instance(a));
	b.push_back(3);
	EXPECT_EQ(a.size(), 2);
	ref(&a, &a); // The same array: nothing happens.
	EXPECT_TRUE(b.is_same_instance(a));
	EXPECT_EQ(a.size(), 2);
}

TEST_F(InterfaceContainers, ArraySetTypedChecksTheLibrarysTypeAndState) {
	auto set_typed = fn<OVExtensionInterfaceArraySetTyped>("array_set_typed");
	const StringName no_class;
	const Variant no_script;

	Array typed;
	set_typed(&typed, Variant::INT, &no_class, &no_script);
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)Variant::INT);

	const StringName object_class("Object");
	Array objects;
	set_typed(&objects, Variant::OBJECT, &object_class, &no_script);
	EXPECT_EQ(objects.get_typed_class_name(), object_class);

	Array filled;
	filled.push_back(1);
	struct Case {
		const char *label;
		Array *array;
		OVExtensionVariantType type;
		const StringName *class_name;
	};
	const Case refused[] = {
		{ "type VARIANT_MAX", nullptr, Variant::VARIANT_MAX, &no_class },
		{ "negative type", nullptr, -1, &no_class },
		{ "huge type", nullptr, INT32_MAX, &no_class },
		{ "class name on INT", nullptr, Variant::INT, &object_class },
		{ "not empty", &filled, Variant::INT, &no_class },
		{ "already typed", &typed, Variant::STRING, &no_class },
	};
	for (const Case &c : refused) {
		Array fresh;
		Array *array = c.array ? c.array : &fresh;
		const uint32_t type_before = array->get_typed_builtin();
		ErrorCapture capture;
		set_typed(array, c.type, c.class_name, &no_script);
		EXPECT_EQ(capture.errors.size(), 1u) << c.label;
		EXPECT_EQ(array->get_typed_builtin(), type_before) << c.label;
	}
}

/* dictionaries */

TEST_F(InterfaceContainers, DictionaryIndexInsertsOnlyThroughTheWritableForm) {
	auto index = fn<OVExtensionInterfaceDictionaryOperatorIndex>("dictionary_operator_index");
	auto index_const = fn<OVExtensionInterfaceDictionaryOperatorIndexConst>("dictionary_operator_index_const");
	Dictionary dict;
	dict["present"] = 1;

	const Variant present = "present";
	Variant *value = static_cast<Variant *>(index(&dict, &present));
	ASSERT_NE(value, nullptr);
	*value = 5;
	EXPECT_EQ(dict["present"], Variant(5));
	EXPECT_EQ(*static_cast<const Variant *>(index_const(&dict, &present)), Variant(5));

	const Variant absent = "absent";
	{
		ErrorCapture capture;
		const Variant *missing = static_cast<const Variant *>(index_const(&dict, &absent));
		ASSERT_NE(missing, nullptr);
		EXPECT_EQ(missing->get_type(), Variant::NIL);
		EXPECT_EQ(capture.errors.size(), 1u);
		EXPECT_FALSE(dict.has(absent));
	}
	Variant *inserted = static_cast<Variant *>(index(&dict, &absent));
	ASSERT_NE(inserted, nullptr);
	EXPECT_EQ(inserted->get_type(), Variant::NIL);
	EXPECT_TRUE(dict.has(absent));
	EXPECT_EQ(dict.size(), 2);

	// A read-only dictionary hands out a copy slot and inserts nothing.
	dict.make_read_only();
	Variant *slot = static_cast<Variant *>(index(&dict, &present));
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(*slot, Variant(5));
	*slot = 6;
	EXPECT_EQ(dict["present"], Variant(5));
	const Variant other = "other";
	Variant *other_slot = static_cast<Variant *>(index(&dict, &other));
	ASSERT_NE(other_slot, nullptr);
	EXPECT_EQ(other_slot->get_type(), Variant::NIL);
	EXPECT_FALSE(dict.has(other));
	EXPECT_EQ(dict.size(), 2);
}

TEST_F(InterfaceContainers, DictionarySetTypedChecksBothTypes) {
	auto set_typed = fn<OVExtensionInterfaceDictionarySetTyped>("dictionary_set_typed");
	const StringName no_class;
	const Variant no_script;

	Dictionary typed;
	set_typed(&typed, Variant::STRING_NAME, &no_class, &no_script, Variant::FLOAT, &no_class, &no_script);
	EXPECT_EQ(typed.get_typed_key_builtin(), (uint32_t)Variant::STRING_NAME);
	EXPECT_EQ(typed.get_typed_value_builtin(), (uint32_t)Variant::FLOAT);

	struct Case {
		const char *label;
		OVExtensionVariantType key;
		OVExtensionVariantType value;
	};
	const Case refused[] = {
		{ "key VARIANT_MAX", Variant::VARIANT_MAX, Variant::INT },
		{ "value VARIANT_MAX", Variant::INT, Variant::VARIANT_MAX },
		{ "negative key", -1, Variant::INT },
		{ "negative value", Variant::INT, INT32_MIN },
	};
	for (const Case &c : refused) {
		Dictionary fresh;
		ErrorCapture capture;
		set_typed(&fresh, c.key, &no_class, &no_script, c.value, &no_class, &no_script);
		EXPECT_EQ(capture.errors.size(), 1u) << c.label;
		EXPECT_FALSE(fresh.is_typed()) << c.label;
	}
}
