#include "core/math/color.h"

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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

TEST(Color, ConstructFromText) {
	ErrorCapture capture;
	EXPECT_EQ(Color(String("#ff0000")), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(String("Dark Red")), Color::html("8b0000"));
	EXPECT_TRUE(capture.errors.empty());
	// Neither a code nor a name: reported through named.
	EXPECT_EQ(Color(String("grey")), DEFAULT_COLOR);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "named");
	EXPECT_EQ(capture.errors[0].message, "Invalid color name: grey.");
}

TEST(Color, PackedForms) {
	const Color c(1, 0.5f, 0, 1);
	EXPECT_EQ(c.to_rgba32(), 0xFF8000FFu);
	EXPECT_EQ(c.to_argb32(), 0xFFFF8000u);
	EXPECT_EQ(c.to_abgr32(), 0xFF0080FFu);
	EXPECT_EQ(c.to_rgba64(), 0xFFFF80000000FFFFull);
	EXPECT_EQ(c.to_argb64(), 0xFFFFFFFF80000000ull);
	EXPECT_EQ(c.to_abgr64(), 0xFFFF00008000FFFFull);
	expect_color(Color::hex(0xFF8000FF), 1, 128 / 255.0f, 0, 1, "hex");
	expect_color(Color::hex64(0xFFFF80000000FFFFull), 1, 32768 / 65535.0f, 0, 1, "hex64");

	// Every 8-bit value survives a round trip through the packed form.
	for (uint32_t k = 0; k < 256; k++) {
		const uint32_t rgba = (k << 24) | ((255 - k) << 16) | (k << 8) | (k ^ 0x5A);
		EXPECT_EQ(Color::hex(rgba).to_rgba32(), rgba) << k;
	}

	// Channels outside [0, 1] are clamped rather than spilling into their neighbours.
	const Color wild(2, -1, 0.5f, 1000);
	EXPECT_EQ(wild.to_rgba32(), 0xFF0080FFu);
	EXPECT_EQ(wild.to_abgr64(), 0xFFFF80000000FFFFull);
	EXPECT_EQ(Color(NAN, 0, 0, 1).to_rgba32(), 0x000000FFu);

	EXPECT_EQ(to_std(wild.to_html(true)), "ff0080ff");
	EXPECT_EQ(to_std(wild.to_html(false)), "ff0080");
	EXPECT_EQ(to_std(Color::html("#12ab9f").to_html()), "12ab9fff");

	// The 8-bit script members: rounded and clamped on read, clamped on write.
	Color m(0.5f, 2, -1, 1);
	EXPECT_EQ(m.get_r8(), 128);
	EXPECT_EQ(m.get_g8(), 255);
	EXPECT_EQ(m.get_b8(), 0);
	m.set_r8(300);
	m.set_g8(-5);
	m.set_a8(51);
	expect_color(m, 1, 0, -1, 51 / 255.0f, "set_r8");

	// Unpacked channels are not clamped.
	expect_color(Color::from_rgba8(510, 128, 0), 2, 128 / 255.0f, 0, 1, "from_rgba8");
}

TEST(Color, SharedExponentDecoding) {
	const uint32_t scale_one = 24u << 27;
	expect_color(Color::from_rgbe9995(5 | (6 << 9) | (7 << 18) | scale_one), 5, 6, 7, 1, "exponent 24");
	expect_color(Color::from_rgbe9995(511 | (15u << 27)), 511 / 512.0f, 0, 0, 1, "exponent 15");
	expect_color(Color::from_rgbe9995(1 | (31u << 27)), 128, 0, 0, 1, "exponent 31");
}

TEST(Color, Hsv) {
	EXPECT_EQ(Color(0.3f, 0.3f, 0.3f).get_h(), 0.0f);
	EXPECT_EQ(Color(0, 0, 0).get_s(), 0.0f);
	EXPECT_EQ(Color(0.3f, 0.3f, 0.3f).get_v(), 0.3f);
	// fmod wraps a hue of 1 to sector 0.
	EXPECT_EQ(Color::from_hsv(1.0f, 1, 1), Color(1, 0, 0, 1));
	expect_color(Color::from_hsv(0.5f, 1, 0.8f, 0.25f), 0, 0.8f, 0.8f, 0.25f, "cyan");

	struct Case {
		Color c;
		float h, s, v;
	};
	const Case cases[] = {
		{ Color(1, 0, 0), 0, 1, 1 },
		{ Color(0, 1, 0), 1 / 3.0f, 1, 1 },
		{ Color(0, 0, 1), 2 / 3.0f, 1, 1 },
		{ Color(1, 0, 1), 5 / 6.0f, 1, 1 },
		{ Color(0.2f, 0.4f, 0.6f), 7 / 12.0f, 2 / 3.0f, 0.6f },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(c.c.get_h(), c.h, 1e-6f) << to_std(String(c.c));
		EXPECT_NEAR(c.c.get_s(), c.s, 1e-6f) << to_std(String(c.c));
		EXPECT_NEAR(c.c.get_v(), c.v, 1e-6f) << to_std(String(c.c));
		EXPECT_TRUE(Color::from_hsv(c.h, c.s, c.v).is_equal_approx(c.c)) << to_std(String(c.c));
	}

	// A negative hue falls in the last sector of its turn.
	EXPECT_TRUE(Color::from_hsv(-0.1f, 1, 1).is_equal_approx(Color::from_hsv(0.9f, 1, 1)));

	// The script members set one component and keep the others.
	Color c(1, 0, 0, 0.5f);
	c.set_h(1 / 3.0f);
	EXPECT_TRUE(c.is_equal_approx(Color(0, 1, 0, 0.5f)));
	c.set_v(0.5f);
	EXPECT_TRUE(c.is_equal_approx(Color(0, 0.5f, 0, 0.5f)));
	c.set_s(0);
	EXPECT_TRUE(c.is_equal_approx(Color(0.5f, 0.5f, 0.5f, 0.5f)));
}

// The sector switch that from_hsv follows, written out case by case.
static Color hsv_sector_reference(float p_h, float p_s, float p_v) {
	if (p_s == 0.0f) {
		return Color(p_v, p_v, p_v);
	}
	const float h6 = Math::fmod(p_h * 6.0f, 6.0f);
	const float i = Math::floor(h6);
	const float f = h6 - i;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));
	switch (Math::to_int32_saturated(i)) {
		case 0:
			return Color(p_v, t, p);
		case 1:
			return Color(q, p_v, p);
		case 2:
			return Color(p, p_v, t);
		case 3:
			return Color(p, q, p_v);
		case 4:
			return Color(t, p, p_v);
		default:
			return Color(p_v, p, q);
	}
}

TEST(Color, HsvSectorsMatchReferenceBitForBit) {
	std::mt19937 rng(4242);
	std::uniform_real_distribution<float> hue(-2.5f, 2.5f);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	for (int n = 0; n < 20000; n++) {
		const float h = hue(rng);
		const float s = unit(rng);
		const float v = unit(rng);
		const Color got = Color::from_hsv(h, s, v);
		const Color want = hsv_sector_reference(h, s, v);
		ASSERT_EQ(got.r, want.r) << h << " " << s << " " << v;
		ASSERT_EQ(got.g, want.g) << h << " " << s << " " << v;
		ASSERT_EQ(got.b, want.b) << h << " " << s << " " << v;
	}
	// Non-finite hues reach the last sector, as the saturated conversion gives.
	for (const float h : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f }) {
		const Color got = Color::from_hsv(h, 0.5f, 0.75f);
		const Color want = hsv_sector_reference(h, 0.5f, 0.75f);
		EXPECT_TRUE((got.r == want.r || (std::isnan(got.r) && std::isnan(want.r))) && (got.g == want.g || (std::isnan(got.g) && std::isnan(want.g))) && (got.b == want.b || (std::isnan(got.b) && std::isnan(want.b)))) << h;
	}
}

TEST(Color, OkHsl) {
	for (float h : { 0.0f, 0.3f, 0.77f }) {
		EXPECT_EQ(Color::from_ok_hsl(h, 0.6f, 1.0f), Color(1, 1, 1, 1)) << h;
		EXPECT_EQ(Color::from_ok_hsl(h, 0.6f, 0.0f), Color(0, 0, 0, 1)) << h;
		EXPECT_EQ(Color::from_ok_hsv(h, 0.6f, 0.0f, 0.3f), Color(0, 0, 0, 0.3f)) << h;
	}
	// All four channels are clamped, alpha included.
	EXPECT_EQ(Color::from_ok_hsl(0, 0, 0.5f, 2.0f).a, 1.0f);
	const Color grey = Color::from_ok_hsl(0.4f, 0, 0.5f);
	EXPECT_NEAR(grey.r, grey.g, 1e-5f);
	EXPECT_NEAR(grey.g, grey.b, 1e-5f);

	// Pure red: hue 29.23 degrees, full saturation, lightness 0.568.
	const Color red(1, 0, 0);
	EXPECT_NEAR(red.get_ok_hsl_h(), 29.23f / 360.0f, 1e-3f);
	EXPECT_GT(red.get_ok_hsl_s(), 0.99f);
	EXPECT_NEAR(red.get_ok_hsl_l(), 0.568f, 1e-3f);
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_l(), 0.0f);
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_h(), 0.0f);

	// Round trips through the model.
	struct Case {
		float h, s, l;
	};
	const Case cases[] = { { 0.3f, 0.5f, 0.6f }, { 0.75f, 0.9f, 0.3f }, { 0.05f, 0.2f, 0.85f } };
	for (const Case &c : cases) {
		const Color color = Color::from_ok_hsl(c.h, c.s, c.l);
		EXPECT_NEAR(color.get_ok_hsl_h(), c.h, 1e-3f) << c.h;
		EXPECT_NEAR(color.get_ok_hsl_s(), c.s, 1e-3f) << c.h;
		EXPECT_NEAR(color.get_ok_hsl_l(), c.l, 1e-3f) << c.h;
		Color set;
		set.set_ok_hsl(c.h, c.s, c.l, 0.5f);
		EXPECT_EQ(set, Color(color, 0.5f));
	}

	// OK HSV at full value and saturation reaches the gamut edge.
	const Color vivid = Color::from_ok_hsv(29.23f / 360.0f, 1, 1);
	EXPECT_NEAR(vivid.r, 1.0f, 1e-2f);
	EXPECT_NEAR(vivid.g, 0.0f, 2e-2f);
	EXPECT_NEAR(vivid.b, 0.0f, 2e-2f);
	EXPECT_TRUE(Color::from_ok_hsv(0.6f, 0, 1).is_equal_approx(Color(1, 1, 1)));
}

TEST(Color, CompositingAndTransfer) {
	EXPECT_EQ(Color(0, 0, 0, 0).blend(Color(1, 1, 1, 0)), Color(0, 0, 0, 0));
	EXPECT_EQ(Color(0, 0, 1, 1).blend(Color(1, 0, 0, 0.5f)), Color(0.5f, 0, 0.5f, 1));
	EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.5f).blend(Color(0.9f, 0.9f, 0.9f, 1)), Color(0.9f, 0.9f, 0.9f, 1));

	EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).srgb_to_linear().r, 0.21404114f, 1e-6f);
	EXPECT_EQ(Color(0.02f, 0, 0, 0.5f).srgb_to_linear(), Color(0.02f * (1.0f / 12.92f), 0, 0, 0.5f));
	EXPECT_EQ(Color(0.002f, 0, 0).linear_to_srgb().r, 12.92f * 0.002f);
	for (float v : { 0.001f, 0.01f, 0.2f, 0.5f, 0.99f }) {
		const Color c(v, v, v);
		EXPECT_NEAR(c.srgb_to_linear().linear_to_srgb().r, v, 1e-5f) << v;
	}

	EXPECT_FLOAT_EQ(Color(1, 1, 1).get_luminance(), 1.0f);
	EXPECT_FLOAT_EQ(Color(0, 1, 0).get_luminance(), 0.7152f);
}

TEST(Color, ChannelOperations) {
	const Color c(0.2f, 0.4f, 0.6f, 1);
	EXPECT_TRUE((-c).is_equal_approx(Color(0.8f, 0.6f, 0.4f, 0)));
	EXPECT_TRUE(c.inverted().is_equal_approx(Color(0.8f, 0.6f, 0.4f, 1)));
	EXPECT_TRUE(c.lightened(0.5f).is_equal_approx(Color(0.6f, 0.7f, 0.8f, 1)));
	EXPECT_TRUE(c.darkened(0.5f).is_equal_approx(Color(0.1f, 0.2f, 0.3f, 1)));
	EXPECT_TRUE(c.lerp(Color(1, 1, 1, 0), 0.5f).is_equal_approx(Color(0.6f, 0.7f, 0.8f, 0.5f)));
	EXPECT_EQ(Color(-1, 0.5f, 2, 0.5f).clamp(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), Color(0, 0.5f, 1, 0.5f));
	// With min above max, a value below min yields min and any other max.
	EXPECT_EQ(Color(0.1f, 0.9f, 0.5f, 0.5f).clamp(Color(0.6f, 0.6f, 0.6f, 0.6f), Color(0.4f, 0.4f, 0.4f, 0.4f)), Color(0.6f, 0.4f, 0.6f, 0.6f));

	// Operators act on all four channels.
	EXPECT_EQ(Color(1, 2, 3, 4) + Color(1, 1, 1, 1), Color(2, 3, 4, 5));
	EXPECT_EQ(Color(1, 2, 3, 4) - Color(1, 1, 1, 1), Color(0, 1, 2, 3));
	EXPECT_EQ(Color(1, 2, 3, 4) * Color(2, 2, 2, 2), Color(2, 4, 6, 8));
	EXPECT_EQ(Color(1, 2, 3, 4) / Color(2, 2, 2, 2), Color(0.5f, 1, 1.5f, 2));
	EXPECT_EQ(Color(1, 2, 3, 4) * 2.0f, Color(2, 4, 6, 8));
	EXPECT_EQ(2.0f * Color(1, 2, 3, 4), Color(2, 4, 6, 8));
	EXPECT_EQ(Color(1, 2, 3, 4) / 2.0f, Color(0.5f, 1, 1.5f, 2));
	Color m(1, 2, 3, 4);
	m *= 0.5f;
	m += Color(1, 1, 1, 1);
	EXPECT_EQ(m, Color(1.5f, 2, 2.5f, 3));
	EXPECT_EQ(m[2], 2.5f);

	const Color n(NAN, 0, 0, 1);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_TRUE(Color(0, 0, 0, 1).is_equal_approx(Color(0.000009f, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0.000011f, 0, 0, 1)));
}

TEST(Color, TextFormAndLayout) {
	EXPECT_EQ(to_std(String(Color(0.123456f, 0, 1, 1))), "(0.1235, 0.0, 1.0, 1.0)");
	EXPECT_EQ(to_std(String(Color(1, 0.5f, 0, 1))), "(1.0, 0.5, 0.0, 1.0)");
	EXPECT_EQ(to_std(String(Color(-2, NAN, INFINITY, 1))), "(-2.0, nan, inf, 1.0)");
	EXPECT_EQ(sizeof(Color), 16u);
	EXPECT_EQ(Color(), DEFAULT_COLOR);
	EXPECT_EQ(Color(0.5f, 0.25f, 0.125f), Color(0.5f, 0.25f, 0.125f, 1));
	EXPECT_EQ(Color(Color(1, 1, 1, 1), 0.5f), Color(1, 1, 1, 0.5f));
}
