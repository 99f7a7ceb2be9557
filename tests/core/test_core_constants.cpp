#include "core/core_constants.h"

#include "core/input/input_enums.h"
#include "core/input/input_event.h"
#include "core/object/binder_common.h"
#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/os/keyboard.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Empties the table for one test and fills it again afterwards, as start-up
// leaves it for the other tests.
struct EmptyConstantTable {
	EmptyConstantTable() { CoreConstants::unregister_global_constants(); }
	~EmptyConstantTable() {
		CoreConstants::unregister_global_constants();
		CoreConstants::register_global_constants();
	}
};

// A run of rows whose values are consecutive from `first`.
struct ValueRun {
	int64_t first;
	int count;
};

struct EnumLayout {
	const char *enum_name;
	int first_index;
	const char *first_name;
	const char *last_name;
	std::vector<ValueRun> values;
};

// The 22 enumerations in registration order, each with the values of its rows
// written as runs of consecutive values.
const std::vector<EnumLayout> &global_enum_layouts() {
	static const std::vector<EnumLayout> layouts = {
		{ "Side", 0, "SIDE_LEFT", "SIDE_BOTTOM", { { 0, 4 } } },
		{ "Corner", 4, "CORNER_TOP_LEFT", "CORNER_BOTTOM_LEFT", { { 0, 4 } } },
		{ "Orientation", 8, "VERTICAL", "HORIZONTAL", { { 1, 1 }, { 0, 1 } } },
		{ "ClockDirection", 10, "CLOCKWISE", "COUNTERCLOCKWISE", { { 0, 2 } } },
		{ "HorizontalAlignment", 12, "HORIZONTAL_ALIGNMENT_LEFT", "HORIZONTAL_ALIGNMENT_FILL", { { 0, 4 } } },
		{ "VerticalAlignment", 16, "VERTICAL_ALIGNMENT_TOP", "VERTICAL_ALIGNMENT_FILL", { { 0, 4 } } },
		{ "InlineAlignment", 20, "INLINE_ALIGNMENT_TOP_TO", "INLINE_ALIGNMENT_TEXT_MASK",
				{ { 0, 2 }, { 3, 1 }, { 2, 1 }, { 0, 1 }, { 4, 1 }, { 8, 1 }, { 12, 1 }, { 0, 1 }, { 5, 1 }, { 14, 1 }, { 3, 1 }, { 12, 1 } } },
		{ "EulerOrder", 33, "EULER_ORDER_XYZ", "EULER_ORDER_ZYX", { { 0, 6 } } },
		{ "Key", 39, "KEY_NONE", "KEY_SECTION",
				{ { 0, 1 }, { 0x400000, 63 }, { 0x400081, 15 }, { 0x400042, 2 }, { 0x400045, 1 }, { 0x400048, 7 }, { 0x400054, 32 }, { 0x7FFFFF, 1 },
						{ 0x20, 65 }, { 0x7B, 4 }, { 0xA5, 1 }, { 0xA7, 1 } } },
		{ "KeyModifierMask", 232, "KEY_CODE_MASK", "KEY_MASK_GROUP_SWITCH",
				{ { 0x7FFFFF, 1 }, { 0x7F000000, 1 }, { 1 << 24, 1 }, { 1 << 25, 1 }, { 1 << 26, 1 }, { 1 << 27, 1 }, { 1 << 28, 1 }, { 1 << 29, 1 }, { 1 << 30, 1 } } },
		{ "KeyLocation", 241, "KEY_LOCATION_UNSPECIFIED", "KEY_LOCATION_RIGHT", { { 0, 3 } } },
		{ "MouseButton", 244, "MOUSE_BUTTON_NONE", "MOUSE_BUTTON_XBUTTON2", { { 0, 10 } } },
		{ "MouseButtonMask", 254, "MOUSE_BUTTON_MASK_LEFT", "MOUSE_BUTTON_MASK_MB_XBUTTON2", { { 1, 1 }, { 2, 1 }, { 4, 1 }, { 128, 1 }, { 256, 1 } } },
		{ "JoyButton", 259, "JOY_BUTTON_INVALID", "JOY_BUTTON_MAX", { { -1, 23 }, { 128, 1 } } },
		{ "JoyAxis", 283, "JOY_AXIS_INVALID", "JOY_AXIS_MAX", { { -1, 8 }, { 10, 1 } } },
		{ "MIDIMessage", 292, "MIDI_MESSAGE_NONE", "MIDI_MESSAGE_SYSTEM_RESET",
				{ { 0, 1 }, { 8, 7 }, { 0xF0, 4 }, { 0xF6, 1 }, { 0xF8, 1 }, { 0xFA, 3 }, { 0xFE, 2 } } },
		{ "Error", 311, "OK", "ERR_PRINTER_ON_FIRE", { { 0, 49 } } },
		{ "PropertyHint", 360, "PROPERTY_HINT_NONE", "PROPERTY_HINT_MAX",
				{ { 0, 13 }, { 37, 1 }, { 13, 19 }, { 38, 1 }, { 32, 5 }, { 39, 2 }, { 42, 4 } } },
		{ "PropertyUsageFlags", 405, "PROPERTY_USAGE_NONE", "PROPERTY_USAGE_NO_EDITOR", {} }, // Checked bit by bit below.
		{ "MethodFlags", 437, "METHOD_FLAG_NORMAL", "METHOD_FLAGS_DEFAULT",
				{ { 1, 1 }, { 2, 1 }, { 4, 1 }, { 8, 1 }, { 16, 1 }, { 32, 1 }, { 64, 1 }, { 128, 1 }, { 1, 1 } } },
		{ "Variant.Type", 446, "TYPE_NIL", "TYPE_MAX", { { 0, 40 } } },
		{ "Variant.Operator", 486, "OP_EQUAL", "OP_MAX", { { 0, 26 } } },
	};
	return layouts;
}

std::vector<int64_t> expand_runs(const std::vector<ValueRun> &p_runs) {
	std::vector<int64_t> values;
	for (const ValueRun &run : p_runs) {
		for (int i = 0; i < run.count; i++) {
			values.push_back(run.first + i);
		}
	}
	return values;
}

std::vector<int64_t> property_usage_values() {
	std::vector<int64_t> values = { 0 };
	for (int k = 1; k <= 29; k++) {
		values.push_back(int64_t(1) << k);
	}
	values.push_back(6); // PROPERTY_USAGE_DEFAULT
	values.push_back(2); // PROPERTY_USAGE_NO_EDITOR
	return values;
}

} // namespace

TEST(CoreConstants, TableHoldsTheEnumerationsInOrderWithTheirValues) {
	const std::vector<EnumLayout> &layouts = global_enum_layouts();
	ASSERT_EQ(CoreConstants::get_global_constant_count(), 512);

	std::set<std::string> names;
	for (int i = 0; i < 512; i++) {
		names.insert(CoreConstants::get_global_constant_name(i));
	}
	EXPECT_EQ(names.size(), 512u) << "every constant name occurs once";

	for (size_t e = 0; e < layouts.size(); e++) {
		const EnumLayout &layout = layouts[e];
		SCOPED_TRACE(layout.enum_name);
		const std::vector<int64_t> values = layout.values.empty() ? property_usage_values() : expand_runs(layout.values);
		const int end = e + 1 < layouts.size() ? layouts[e + 1].first_index : 512;
		ASSERT_EQ(end - layout.first_index, (int)values.size());

		// The rows of one enumeration are contiguous and carry its dotted name.
		for (int i = layout.first_index; i < end; i++) {
			EXPECT_EQ(CoreConstants::get_global_constant_enum(i), StringName(layout.enum_name)) << "row " << i;
			EXPECT_EQ(CoreConstants::get_global_constant_value(i), values[i - layout.first_index]) << CoreConstants::get_global_constant_name(i);
			EXPECT_EQ(CoreConstants::get_global_constant_index(CoreConstants::get_global_constant_name(i)), i);
		}
		EXPECT_STREQ(CoreConstants::get_global_constant_name(layout.first_index), layout.first_name);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(end - 1), layout.last_name);

		// The enumeration lists exactly its rows, in registration order.
		EXPECT_TRUE(CoreConstants::is_global_enum(layout.enum_name));
		HashMap<StringName, int64_t> members;
		CoreConstants::get_enum_values(layout.enum_name, &members);
		ASSERT_EQ((int)members.size(), end - layout.first_index);
		int i = layout.first_index;
		for (const KeyValue<StringName, int64_t> &member : members) {
			EXPECT_EQ(member.key, StringName(CoreConstants::get_global_constant_name(i)));
			EXPECT_EQ(member.value, CoreConstants::get_global_constant_value(i));
			i++;
		}
	}
}

TEST(CoreConstants, RowsByName) {
	struct Case {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	const Case cases[] = {
		{ "SIDE_LEFT", 0, "Side" },
		{ "KEY_NONE", 0, "Key" },
		{ "KEY_ESCAPE", 0x400001, "Key" },
		{ "KEY_DELETE", 0x400008, "Key" },
		{ "KEY_F1", 0x40001C, "Key" },
		{ "KEY_F35", 0x40003E, "Key" },
		{ "KEY_KP_9", 0x40008F, "Key" },
		{ "KEY_HELP", 0x400045, "Key" },
		{ "KEY_LAUNCH0", 0x400060, "Key" },
		{ "KEY_LAUNCHF", 0x40006F, "Key" },
		{ "KEY_JIS_KANA", 0x400073, "Key" },
		{ "KEY_0", 0x30, "Key" },
		{ "KEY_A", 0x41, "Key" },
		{ "KEY_QUOTELEFT", 0x60, "Key" },
		{ "KEY_ASCIITILDE", 0x7E, "Key" },
		// Same value, two enumerations, two rows.
		{ "KEY_UNKNOWN", 0x7FFFFF, "Key" },
		{ "KEY_CODE_MASK", 0x7FFFFF, "KeyModifierMask" },
		{ "KEY_MASK_CMD_OR_CTRL", 0x1000000, "KeyModifierMask" },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128, "MouseButtonMask" },
		{ "JOY_BUTTON_INVALID", -1, "JoyButton" },
		{ "JOY_BUTTON_SDL_MAX", 21, "JoyButton" },
		{ "JOY_AXIS_INVALID", -1, "JoyAxis" },
		{ "JOY_AXIS_SDL_MAX", 6, "JoyAxis" },
		{ "MIDI_MESSAGE_PITCH_BEND", 14, "MIDIMessage" },
		{ "MIDI_MESSAGE_SONG_SELECT", 0xF3, "MIDIMessage" },
		{ "OK", 0, "Error" },
		{ "ERR_PRINTER_ON_FIRE", 48, "Error" },
		{ "PROPERTY_HINT_LAYERS_AVOIDANCE", 37, "PropertyHint" },
		{ "PROPERTY_HINT_ARRAY_TYPE", 31, "PropertyHint" },
		{ "PROPERTY_HINT_PASSWORD", 36, "PropertyHint" },
		{ "PROPERTY_USAGE_CLASS_IS_BITFIELD", 512, "PropertyUsageFlags" },
		{ "PROPERTY_USAGE_CLASS_IS_ENUM", 65536, "PropertyUsageFlags" },
		{ "PROPERTY_USAGE_SECRET", 0x20000000, "PropertyUsageFlags" },
		{ "PROPERTY_USAGE_STORAGE", 2, "PropertyUsageFlags" },
		{ "PROPERTY_USAGE_NO_EDITOR", 2, "PropertyUsageFlags" },
		{ "METHOD_FLAG_VIRTUAL_REQUIRED", 128, "MethodFlags" },
		{ "TYPE_PACKED_VECTOR4_ARRAY", 38, "Variant.Type" },
		{ "TYPE_MAX", 39, "Variant.Type" },
		{ "OP_IN", 24, "Variant.Operator" },
		{ "OP_MAX", 25, "Variant.Operator" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(CoreConstants::is_global_constant(c.name));
		const int index = CoreConstants::get_global_constant_index(c.name);
		ASSERT_GE(index, 0);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(index), c.name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), c.value);
		EXPECT_EQ(CoreConstants::get_global_constant_enum(index), StringName(c.enum_name));
	}
	EXPECT_EQ(CoreConstants::get_global_constant_index("SIDE_LEFT"), 0);
	EXPECT_EQ(CoreConstants::get_global_constant_index("KEY_NONE"), 39);
	EXPECT_EQ(CoreConstants::get_global_constant_index("OK"), 311);
	EXPECT_EQ(CoreConstants::get_global_constant_index("OP_MAX"), 511);
	EXPECT_EQ(CoreConstants::get_global_constant_index("PROPERTY_HINT_LAYERS_AVOIDANCE"),
			CoreConstants::get_global_constant_index("PROPERTY_HINT_LAYERS_3D_NAVIGATION") + 1);

	// The rows carry the engine's own numbering of the shared enumerations.
	EXPECT_EQ(CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index("TYPE_PROJECTION")), Variant::PROJECTION);
	EXPECT_EQ(CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index("OP_POWER")), Variant::OP_POWER);
	EXPECT_EQ(CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index("ERR_SKIP")), ERR_SKIP);
	EXPECT_EQ(CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index("KEY_BACK")), (int64_t)Key::BACK);
}

TEST(CoreConstants, NamesThatAreNotConstantsOrEnumerations) {
	const char *not_constants[] = { "Key", "Side", "", "KEY_", "key_a", "PROPERTY_HINT_41", "MOUSE_BUTTON_MASK_XBUTTON1" };
	for (const char *name : not_constants) {
		EXPECT_FALSE(CoreConstants::is_global_constant(name)) << name;
	}
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName()));
	const char *not_enums[] = { "Variant::Type", "Variant::Operator", "Operator", "Type", "", "KEY_A", "OK", "PropertyUsage" };
	for (const char *name : not_enums) {
		EXPECT_FALSE(CoreConstants::is_global_enum(name)) << name;
	}
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName()));
}

TEST(CoreConstants, BadLookupsAreReportedAndAnswerNeutralValues) {
	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_index("KEY_NOPE"), -1);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
	EXPECT_EQ(capture.errors[0].message, "Trying to get index of non-existing constant.");
	EXPECT_EQ(capture.errors[0].function, "get_global_constant_index");
	EXPECT_EQ(capture.errors[0].file, "core/core_constants.cpp");

	// A null map is refused before the enumeration is looked up.
	capture.clear();
	CoreConstants::get_enum_values("NoSuchEnum", nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_values\" is null.");
	EXPECT_EQ(capture.errors[0].message, "Trying to get enum values with null map.");
	EXPECT_EQ(capture.errors[0].function, "get_enum_values");

	capture.clear();
	HashMap<StringName, int64_t> values;
	values["KEEP"] = 3;
	CoreConstants::get_enum_values("Variant::Operator", &values);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!_global_enums.has(p_enum)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Trying to get values of non-existing enum.");
	EXPECT_EQ(capture.errors[0].function, "get_enum_values");
	EXPECT_EQ(values.size(), 1u);
	EXPECT_EQ(values["KEEP"], 3);

	// Indices outside the table are reported, never read.
	for (int index : { -1, 512, INT32_MAX, INT32_MIN }) {
		SCOPED_TRACE(index);
		capture.clear();
		EXPECT_STREQ(CoreConstants::get_global_constant_name(index), "");
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), 0);
		EXPECT_EQ(CoreConstants::get_global_constant_enum(index), StringName());
		ASSERT_EQ(capture.errors.size(), 3u);
		for (const CapturedError &error : capture.errors) {
			EXPECT_EQ(error.file, "core/core_constants.cpp");
		}
		EXPECT_EQ(capture.errors[0].function, "get_global_constant_name");
		EXPECT_EQ(capture.errors[1].function, "get_global_constant_value");
		EXPECT_EQ(capture.errors[2].function, "get_global_constant_enum");
	}
}

TEST(CoreConstants, EnumValuesMergeIntoTheGivenMap) {
	HashMap<StringName, int64_t> values;
	values["OTHER"] = 7;
	values["OP_LESS"] = 99;
	CoreConstants::get_enum_values("Variant.Operator", &values);
	EXPECT_EQ(values.size(), 27u);
	EXPECT_EQ(values["OTHER"], 7);
	EXPECT_EQ(values["OP_EQUAL"], 0);
	EXPECT_EQ(values["OP_LESS"], 2);
	EXPECT_EQ(values["OP_GREATER"], 4);

	// Names that share a value are separate members.
	HashMap<StringName, int64_t> inline_values;
	CoreConstants::get_enum_values("InlineAlignment", &inline_values);
	EXPECT_EQ(inline_values.size(), 13u);
	for (const char *name : { "INLINE_ALIGNMENT_TOP_TO", "INLINE_ALIGNMENT_TO_TOP", "INLINE_ALIGNMENT_TOP" }) {
		ASSERT_TRUE(inline_values.has(name)) << name;
		EXPECT_EQ(inline_values[name], 0) << name;
	}
}

TEST(CoreConstants, EmptyBeforeRegistrationAndAfterUnregistration) {
	EmptyConstantTable empty;
	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant("SIDE_LEFT"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Side"));
	EXPECT_EQ(CoreConstants::get_global_constant_index("SIDE_LEFT"), -1);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_STREQ(CoreConstants::get_global_constant_name(0), "");
	HashMap<StringName, int64_t> values;
	CoreConstants::get_enum_values("Side", &values);
	EXPECT_TRUE(values.is_empty());
	EXPECT_EQ(capture.errors.size(), 3u);

	// Filling again gives the same table, not a doubled one.
	CoreConstants::register_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 512);
	EXPECT_EQ(CoreConstants::get_global_constant_index("OP_MAX"), 511);
	CoreConstants::get_enum_values("Side", &values);
	EXPECT_EQ(values.size(), 4u);
}

TEST(CoreConstants, EnumerationTypeDescriptions) {
	struct Case {
		PropertyInfo info;
		const char *class_name;
		uint32_t usage;
	};
	const uint32_t as_enum = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
	const uint32_t as_bitfield = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD;
	ASSERT_EQ(as_enum, 65542u);
	ASSERT_EQ(as_bitfield, 518u);
	const Case cases[] = {
		{ GetTypeInfo<Orientation>::get_class_info(), "Orientation", as_enum },
		{ GetTypeInfo<ClockDirection>::get_class_info(), "ClockDirection", as_enum },
		{ GetTypeInfo<KeyModifierMask>::get_class_info(), "KeyModifierMask", as_bitfield },
		{ GetTypeInfo<KeyLocation>::get_class_info(), "KeyLocation", as_enum },
		{ GetTypeInfo<MouseButton>::get_class_info(), "MouseButton", as_enum },
		{ GetTypeInfo<JoyButton>::get_class_info(), "JoyButton", as_enum },
		{ GetTypeInfo<JoyAxis>::get_class_info(), "JoyAxis", as_enum },
		{ GetTypeInfo<MIDIMessage>::get_class_info(), "MIDIMessage", as_enum },
		{ GetTypeInfo<PropertyHint>::get_class_info(), "PropertyHint", as_enum },
		{ GetTypeInfo<PropertyUsageFlags>::get_class_info(), "PropertyUsageFlags", as_bitfield },
		{ GetTypeInfo<MethodFlags>::get_class_info(), "MethodFlags", as_bitfield },
		{ GetTypeInfo<Variant::Operator>::get_class_info(), "Variant.Operator", as_enum },
		// Enumerations described where they live, named the same way.
		{ GetTypeInfo<Side>::get_class_info(), "Side", as_enum },
		{ GetTypeInfo<Corner>::get_class_info(), "Corner", as_enum },
		{ GetTypeInfo<VerticalAlignment>::get_class_info(), "VerticalAlignment", as_enum },
		{ GetTypeInfo<EulerOrder>::get_class_info(), "EulerOrder", as_enum },
		{ GetTypeInfo<Variant::Type>::get_class_info(), "Variant.Type", as_enum },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		EXPECT_EQ(c.info.type, Variant::INT);
		EXPECT_TRUE(c.info.name.is_empty());
		EXPECT_EQ(c.info.class_name, StringName(c.class_name));
		EXPECT_EQ(c.info.hint, PROPERTY_HINT_NONE);
		EXPECT_TRUE(c.info.hint_string.is_empty());
		EXPECT_EQ(c.info.usage, c.usage);
	}
}

// The core type registration fills the table and its unregistration empties
// it; run in a child process, since the teardown takes down the whole core.
TEST(CoreConstantsDeathTest, FilledAndEmptiedWithTheCoreTypes) {
	EXPECT_EXIT(
			{
				test_core_teardown();
				const bool empty_before = CoreConstants::get_global_constant_count() == 0;
				OS *os = memnew(OS);
				ErrorCapture quiet;
				core_register_types();
				const bool filled = CoreConstants::get_global_constant_count() == 512 && CoreConstants::get_global_constant_index("OP_MAX") == 511 &&
						CoreConstants::is_global_enum("Variant.Type");
				core_unregister_types();
				const bool emptied = CoreConstants::get_global_constant_count() == 0 && !CoreConstants::is_global_enum("Variant.Type");
				std::_Exit(empty_before && filled && emptied ? 0 : 1);
				(void)os;
			},
			::testing::ExitedWithCode(0), "");
}
