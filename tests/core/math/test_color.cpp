#include "core/math/color.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

const Color DEFAULT_COLOR(0, 0, 0, 1);

void expect_color(const Color &p_color, float p_r, float p_g, float p_b, float p_a, const std::string &p_what) {
	EXPECT_EQ(p_color.r, p_r) << p_what;
	EXPECT_EQ(p_color.g, p_g) << p_what;
	EXPECT_EQ(p_color.b, p_b) << p_what;
	EXPECT_EQ(p_color.a, p_a) << p_what;
}

} // namespace

TEST(Color, HtmlParsesTheFourForms) {
	struct Case {
		const char *code;
		float r, g, b, a;
	};
	const Case cases[] = {
		{ "#f80", 1.0f, 8 / 15.0f, 0.0f, 1.0f },
		{ "f808", 1.0f, 8 / 15.0f, 0.0f, 8 / 15.0f },
		{ "#FF8000", 1.0f, 128 / 255.0f, 0.0f, 1.0f },
		{ "ff8000", 1.0f, 128 / 255.0f, 0.0f, 1.0f },
		{ "#ff800080", 1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f },
		{ "#aBcDeF01", 0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1 / 255.0f },
		{ "000", 0.0f, 0.0f, 0.0f, 1.0f },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		expect_color(Color::html(c.code), c.r, c.g, c.b, c.a, c.code);
		EXPECT_TRUE(Color::html_is_valid(c.code)) << c.code;
	}
	// Every channel is the float nearest to k/255.
	for (int k = 0; k < 256; k++) {
		const char digits[] = "0123456789abcdef";
		const char code[] = { digits[k >> 4], digits[k & 15], '0', '0', '0', '0', 0 };
		EXPECT_EQ(Color::html(code).r, (float)(k / 255.0)) << code;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST(Color, HtmlReportsBadCodes) {
	struct Case {
		const char *code;
		const char *error;
	};
	const Case cases[] = {
		{ "#", "Method/function failed. Returning: Color()" },
		{ "12345", "Method/function failed. Returning: Color()" },
		{ "#ff00ff0", "Method/function failed. Returning: Color()" },
		{ "##abc", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#1z0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "#g00", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "0g00", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "#00 ", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "ff00ffzz", "Condition \"a < 0.0f\" is true. Returning: Color()" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Color::html(c.code), DEFAULT_COLOR) << c.code;
		EXPECT_FALSE(Color::html_is_valid(c.code)) << c.code;
		ASSERT_EQ(capture.errors.size(), 1u) << c.code;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, std::string("Invalid color code: ") + c.code + ".");
		EXPECT_EQ(capture.errors[0].function, "html");
		EXPECT_EQ(capture.errors[0].file, "core/math/color.cpp");
	}

	// The empty code is the default, silently; html_is_valid refuses it.
	ErrorCapture capture;
	EXPECT_EQ(Color::html(""), DEFAULT_COLOR);
	EXPECT_FALSE(Color::html_is_valid(""));
	EXPECT_FALSE(Color::html_is_valid("abcg"));
	EXPECT_TRUE(Color::html_is_valid("abc"));
	EXPECT_TRUE(Color::html_is_valid("#abcd"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST(Color, NamedColoursMatchLoosely) {
	ErrorCapture capture;
	const Color navy(0, 0, 128 / 255.0f, 1);
	for (const char *name : { "Navy Blue", "navy-blue", "NAVY_BLUE", "navy.blue", "n'a v_y-B.L.U.E" }) {
		EXPECT_EQ(Color::named(name), navy) << name;
	}
	// Upper-cased with the full Unicode table: dotless i becomes I.
	EXPECT_EQ(Color::named(String::utf8("wh\xc4\xb1te")), Color(1, 1, 1, 1));
	expect_color(Color::named("transparent"), 1, 1, 1, 0, "transparent");
	// X11 values for the four names that differ from the web ones.
	EXPECT_EQ(Color::named("gray"), Color::html("bebebe"));
	EXPECT_EQ(Color::named("web gray"), Color::html("808080"));
	EXPECT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(to_std(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(to_std(Color::get_named_color_name(145)), "YELLOW_GREEN");
	EXPECT_EQ(Color::get_named_color(145), Color::html("9ACD32"));
	EXPECT_TRUE(capture.errors.empty());

	// Names not in the table.
	EXPECT_EQ(Color::named("grey"), DEFAULT_COLOR);
	EXPECT_EQ(Color::named("navy\tblue"), DEFAULT_COLOR);
	EXPECT_EQ(Color::get_named_color(146), DEFAULT_COLOR);
	EXPECT_EQ(to_std(Color::get_named_color_name(-1)), "");
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.errors[0].message, "Invalid color name: grey.");
	EXPECT_EQ(capture.errors[2].error, "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.errors[3].error, "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).");
}

TEST(Color, FromStringTriesCodeThenNameThenDefault) {
	ErrorCapture capture;
	const Color fallback(0.25f, 0.5f, 0.75f, 0.5f);
	EXPECT_EQ(Color::from_string("#f80", fallback), Color::html("#f80"));
	EXPECT_EQ(Color::from_string("Dark Orchid", fallback), Color::html("9932CC"));
	EXPECT_EQ(Color::from_string("grey", fallback), fallback);
	EXPECT_EQ(Color::from_string("", fallback), fallback);
	EXPECT_EQ(Color::from_string("#", fallback), fallback);
	EXPECT_EQ(Color::from_string("#12345", fallback), fallback);
	// "add" is both a word and a code: the code wins.
	EXPECT_EQ(Color::from_string("add", fallback), Color::html("add"));
	EXPECT_TRUE(capture.errors.empty());
}
