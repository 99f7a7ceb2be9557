#include "core/input/controller_mapping.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const char *const TWO_IN_ONE = "030000008f0e00000300000009010000,2 In 1 Joystick,a:b2,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b3,y:b0,platform:Mac OS X,";
const char *const M30 = "03000000a30c00002400000006020000,8BitDo M30,a:b2,b:b1,dpdown:+a4,dpleft:-a3,dpright:+a3,dpup:-a4,guide:b9,leftshoulder:b6,lefttrigger:b5,rightshoulder:b4,righttrigger:b7,start:b8,x:b3,y:b0,platform:Mac OS X,";
const char *const NEOGEO = "03000000c82d00002690000000010000,8BitDo NEOGEO,+leftx:h0.2,+lefty:h0.4,-leftx:h0.8,-lefty:h0.1,a:b0,b:b1,back:b10,leftshoulder:b6,rightshoulder:b7,start:b11,x:b3,y:b4,platform:Mac OS X,";
const char *const BACKBONE = "030000008a3500000102000000010000,Backbone One,a:b0,b:b1,back:b16,dpdown:b11,dpleft:b13,dpright:b12,dpup:b10,guide:b17,leftshoulder:b4,leftstick:b8,lefttrigger:b6,leftx:a0,lefty:a1~,rightshoulder:b5,rightstick:b9,righttrigger:b7,rightx:a2,righty:a3~,start:b15,x:b2,y:b3,platform:Mac OS X,";

ControllerMapping parse(const String &p_text) {
	ControllerMapping mapping;
	EXPECT_TRUE(ControllerMapping::parse_mapping(p_text, mapping));
	return mapping;
}

TEST(ControllerMappingTest, ParsesGuidNameAndEveryInputKind) {
	ControllerMapping m = parse(TWO_IN_ONE);
	EXPECT_EQ(to_std(m.uid), "030000008f0e00000300000009010000");
	EXPECT_EQ(to_std(m.name), "2 In 1 Joystick");
	// 20 bindings; "platform" and the empty last field add none.
	ASSERT_EQ(m.bindings.size(), 20);

	const MappingBinding &a = m.bindings[0]; // a:b2
	EXPECT_EQ(a.input_kind, MappingBinding::KIND_BUTTON);
	EXPECT_EQ(a.input_index, 2);
	EXPECT_EQ(a.output_kind, MappingBinding::KIND_BUTTON);
	EXPECT_EQ(a.output_index, (int)JoyButton::A);

	const MappingBinding &dpdown = m.bindings[3]; // dpdown:h0.4
	EXPECT_EQ(dpdown.input_kind, MappingBinding::KIND_HAT);
	EXPECT_EQ(dpdown.input_index, 0);
	EXPECT_EQ(dpdown.input_range, 4);
	EXPECT_EQ(dpdown.output_index, (int)JoyButton::DPAD_DOWN);

	const MappingBinding &lefty = m.bindings[11]; // lefty:a1
	EXPECT_EQ(lefty.input_kind, MappingBinding::KIND_AXIS);
	EXPECT_EQ(lefty.input_index, 1);
	EXPECT_EQ(lefty.input_range, MappingBinding::RANGE_FULL);
	EXPECT_FALSE(lefty.input_inverted);
	EXPECT_EQ(lefty.output_kind, MappingBinding::KIND_AXIS);
	EXPECT_EQ(lefty.output_index, (int)JoyAxis::LEFT_Y);

	ControllerMapping half = parse(M30);
	const MappingBinding &m30_dpdown = half.bindings[2]; // dpdown:+a4
	EXPECT_EQ(m30_dpdown.input_kind, MappingBinding::KIND_AXIS);
	EXPECT_EQ(m30_dpdown.input_index, 4);
	EXPECT_EQ(m30_dpdown.input_range, MappingBinding::RANGE_POSITIVE);
	EXPECT_EQ(half.bindings[3].input_range, MappingBinding::RANGE_NEGATIVE); // dpleft:-a3

	ControllerMapping neogeo = parse(NEOGEO);
	EXPECT_EQ(neogeo.bindings[0].output_range, MappingBinding::RANGE_POSITIVE); // +leftx:h0.2
	EXPECT_EQ(neogeo.bindings[2].output_range, MappingBinding::RANGE_NEGATIVE); // -leftx:h0.8
	EXPECT_EQ(neogeo.bindings[2].output_index, (int)JoyAxis::LEFT_X);

	ControllerMapping backbone = parse(BACKBONE);
	EXPECT_TRUE(backbone.bindings[12].input_inverted); // lefty:a1~
	EXPECT_EQ(backbone.bindings[12].input_index, 1);
}

TEST(ControllerMappingTest, SkipsIgnoredAndMalformedFieldsKeepingTheRest) {
	ControllerMapping m;
	EXPECT_FALSE(ControllerMapping::parse_mapping("0300", m));
	EXPECT_FALSE(ControllerMapping::parse_mapping("", m));

	// Spaces are removed; hint, platform, empty and input-less fields are dropped.
	m = parse("guid,Name,, a : b 3 ,hint:!X:=1,platform:Mac OS X,x,y:b");
	ASSERT_EQ(m.bindings.size(), 1);
	EXPECT_EQ(m.bindings[0].input_index, 3);

	// A sign or tilde on a button input has no effect.
	m = parse("guid,Name,a:+b4~");
	ASSERT_EQ(m.bindings.size(), 1);
	EXPECT_EQ(m.bindings[0].input_kind, MappingBinding::KIND_BUTTON);
	EXPECT_EQ(m.bindings[0].input_index, 4);
	EXPECT_FALSE(m.bindings[0].input_inverted);
}

TEST(ControllerMappingTest, ReportsEachMalformedField) {
	struct Case {
		const char *field;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "+:b1", "Condition \"output.length() < 2\" is true. Continuing.", "Invalid output entry \"+:b1\" in mapping:\n" },
		{ "dpup:h01", "Condition \"input.length() != 4 || input[2] != '.'\" is true. Continuing.", "Invalid had input \"h01\" in mapping:\n" },
		{ "dpup:h0.10", "Condition \"input.length() != 4 || input[2] != '.'\" is true. Continuing.", "Invalid had input \"h0.10\" in mapping:\n" },
		{ "a:c1", "Condition \"true\" is true. Continuing.", "Unrecognized input string \"c1\" in mapping:\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.field);
		const String text = String("guid,Name,") + c.field + ",b:b1,";
		ErrorCapture capture;
		ControllerMapping m = parse(text);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, std::string(c.message) + to_std(text));
		EXPECT_EQ(capture.errors[0].function, "parse_mapping");
		// The later field is still used.
		ASSERT_EQ(m.bindings.size(), 1);
		EXPECT_EQ(m.bindings[0].output_index, (int)JoyButton::B);
	}

	// An unknown output name is skipped without an error report.
	ErrorCapture capture;
	ControllerMapping m = parse("guid,Name,misc2:b5,a:b0");
	EXPECT_TRUE(capture.errors.empty());
	ASSERT_EQ(m.bindings.size(), 1);
}

TEST(ControllerMappingTest, ButtonLookup) {
	ControllerMapping m = parse("guid,Name,a:b2,+leftx:b3,-lefty:b4,righttrigger:b5,");
	MappedJoyEvent e = m.get_mapped_button_event(2, true);
	EXPECT_EQ(e.kind, MappingBinding::KIND_BUTTON);
	EXPECT_EQ(e.index, (int)JoyButton::A);

	struct Case {
		int button;
		bool pressed;
		int axis;
		float value;
	};
	const Case cases[] = {
		{ 3, true, (int)JoyAxis::LEFT_X, 1.0f },
		{ 3, false, (int)JoyAxis::LEFT_X, 0.0f },
		{ 4, true, (int)JoyAxis::LEFT_Y, -1.0f },
		{ 5, true, (int)JoyAxis::TRIGGER_RIGHT, 1.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.button);
		e = m.get_mapped_button_event(c.button, c.pressed);
		EXPECT_EQ(e.kind, MappingBinding::KIND_AXIS);
		EXPECT_EQ(e.index, c.axis);
		EXPECT_FLOAT_EQ(e.value, c.value);
	}
	EXPECT_EQ(m.get_mapped_button_event(9, true).kind, MappingBinding::KIND_NONE);
}

TEST(ControllerMappingTest, AxisLookupCoversRangesAndInversion) {
	// Raw axis 0: full to full; 1: inverted; 2: full to a trigger; 3/4: half axes to d-pad
	// buttons; 5: full input to a button; 6: half input to a full axis; 7: full input to a
	// negative-half axis.
	ControllerMapping m = parse("guid,Name,leftx:a0,lefty:a1~,lefttrigger:a2,dpdown:+a3,dpup:-a3,"
								"x:a5,righttrigger:+a6,-rightx:a7,");
	struct Case {
		int axis;
		float raw;
		int kind;
		int index;
		float value;
		int output_range;
	};
	const Case cases[] = {
		{ 0, 0.25f, MappingBinding::KIND_AXIS, (int)JoyAxis::LEFT_X, 0.25f, MappingBinding::RANGE_FULL },
		{ 1, 0.25f, MappingBinding::KIND_AXIS, (int)JoyAxis::LEFT_Y, -0.25f, MappingBinding::RANGE_FULL },
		{ 2, -1.0f, MappingBinding::KIND_AXIS, (int)JoyAxis::TRIGGER_LEFT, -1.0f, MappingBinding::RANGE_FULL },
		{ 3, 1.0f, MappingBinding::KIND_BUTTON, (int)JoyButton::DPAD_DOWN, 1.0f, -9 },
		{ 3, 0.3f, MappingBinding::KIND_BUTTON, (int)JoyButton::DPAD_DOWN, 0.3f, -9 },
		{ 3, -1.0f, MappingBinding::KIND_BUTTON, (int)JoyButton::DPAD_UP, 1.0f, -9 },
		{ 3, -0.25f, MappingBinding::KIND_BUTTON, (int)JoyButton::DPAD_UP, 0.25f, -9 },
		{ 5, 0.0f, MappingBinding::KIND_BUTTON, (int)JoyButton::X, 0.0f, -9 },
		{ 5, 1.0f, MappingBinding::KIND_BUTTON, (int)JoyButton::X, 1.0f, -9 },
		{ 6, 0.5f, MappingBinding::KIND_AXIS, (int)JoyAxis::TRIGGER_RIGHT, 0.0f, MappingBinding::RANGE_FULL },
		{ 7, 1.0f, MappingBinding::KIND_AXIS, (int)JoyAxis::RIGHT_X, 0.0f, MappingBinding::RANGE_NEGATIVE },
		{ 7, -1.0f, MappingBinding::KIND_AXIS, (int)JoyAxis::RIGHT_X, -1.0f, MappingBinding::RANGE_NEGATIVE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "axis " << c.axis << " raw " << c.raw);
		int range = -9;
		MappedJoyEvent e = m.get_mapped_axis_event(c.axis, c.raw, range);
		EXPECT_EQ(e.kind, c.kind);
		EXPECT_EQ(e.index, c.index);
		EXPECT_FLOAT_EQ(e.value, c.value);
		EXPECT_EQ(range, c.output_range);
	}
	// A positive half input ignores negative values: no binding applies.
	ControllerMapping only_positive = parse("guid,Name,dpdown:+a3,");
	int range = 0;
	EXPECT_EQ(only_positive.get_mapped_axis_event(3, -0.5f, range).kind, MappingBinding::KIND_NONE);
	EXPECT_EQ(only_positive.get_mapped_axis_event(4, 0.5f, range).kind, MappingBinding::KIND_NONE);
}

TEST(ControllerMappingTest, HatLookupOverridesDirections) {
	MappedJoyEvent events[ControllerMapping::HAT_MAX];
	parse(NEOGEO).get_mapped_hat_events(events);
	EXPECT_EQ(events[ControllerMapping::HAT_RIGHT].kind, MappingBinding::KIND_AXIS);
	EXPECT_EQ(events[ControllerMapping::HAT_RIGHT].index, (int)JoyAxis::LEFT_X);
	EXPECT_FLOAT_EQ(events[ControllerMapping::HAT_RIGHT].value, 1.0f);
	EXPECT_EQ(events[ControllerMapping::HAT_UP].index, (int)JoyAxis::LEFT_Y);
	EXPECT_FLOAT_EQ(events[ControllerMapping::HAT_UP].value, -1.0f);

	// Hat 1 is not mapped; a bad mask is reported once per run and skipped.
	MappedJoyEvent others[ControllerMapping::HAT_MAX];
	ErrorCapture capture;
	parse("guid,Name,a:h1.1,b:h0.3,x:h0.3,y:h0.8").get_mapped_hat_events(others);
	EXPECT_EQ(others[ControllerMapping::HAT_UP].kind, MappingBinding::KIND_NONE);
	EXPECT_EQ(others[ControllerMapping::HAT_LEFT].kind, MappingBinding::KIND_BUTTON);
	EXPECT_EQ(others[ControllerMapping::HAT_LEFT].index, (int)JoyButton::Y);
	EXPECT_LE(capture.errors.size(), 1u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.message.empty() ? e.error : e.message, "Joypad button mapping error.");
	}
}

TEST(ControllerMappingTest, BuiltinTableRows) {
	const int count = ControllerMapping::get_builtin_count();
	ASSERT_GT(count, 4);
	std::set<std::string> guids;
	std::set<std::string> quoted_rows = { TWO_IN_ONE, M30, NEOGEO, BACKBONE };
	int found_quoted = 0;
	for (int i = 0; i < count; i++) {
		const std::string row = ControllerMapping::get_builtin_mapping(i);
		SCOPED_TRACE(row);
		ASSERT_GT(row.size(), 33u);
		EXPECT_EQ(row.find_first_not_of("0123456789abcdef"), 32u);
		EXPECT_EQ(row[32], ',');
		EXPECT_TRUE(row.ends_with(",platform:Mac OS X,"));
		EXPECT_TRUE(guids.insert(row.substr(0, 32)).second) << "duplicate GUID";
		found_quoted += quoted_rows.count(row);

		ErrorCapture capture;
		ControllerMapping m = parse(String::utf8(row.c_str()));
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_FALSE(m.bindings.is_empty());
	}
	EXPECT_EQ(found_quoted, 4);
	EXPECT_EQ(std::string(ControllerMapping::get_builtin_mapping(0)), TWO_IN_ONE);
}

} // namespace
