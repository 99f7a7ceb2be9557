#include "core/os/time.h"

#include "core/os/os.h"
#include "core/variant/array.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class TimeTest : public ::testing::Test {
protected:
	Time *time = nullptr;
	OS *os = nullptr; // The clock the system methods read, when no OS exists yet.

	void SetUp() override {
		if (OS::get_singleton() == nullptr) {
			os = memnew(OS);
		}
		ClassDB::register_class<Time>();
		time = memnew(Time);
		ASSERT_EQ(Time::get_singleton(), time);
	}
	void TearDown() override {
		memdelete(time);
		EXPECT_EQ(Time::get_singleton(), nullptr);
		if (os) {
			memdelete(os);
		}
	}
};

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.keys()) {
		keys.push_back(to_std(String(key)));
	}
	return keys;
}

} // namespace

TEST_F(TimeTest, SplittingUnixTime) {
	const Dictionary epoch = time->get_datetime_dict_from_unix_time(0);
	EXPECT_EQ(keys_of(epoch), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second" }));
	struct Case {
		int64_t unix_time;
		int64_t year;
		int month, day, weekday, hour, minute, second;
	} cases[] = {
		{ 0, 1970, 1, 1, 4, 0, 0, 0 },
		{ -1, 1969, 12, 31, 3, 23, 59, 59 },
		{ 951782400, 2000, 2, 29, 2, 0, 0, 0 },
		{ -62167219200, 0, 1, 1, 6, 0, 0, 0 },
		{ -62167219201, -1, 12, 31, 5, 23, 59, 59 },
		{ -63549360000, -44, 3, 15, 4, 0, 0, 0 },
		{ 4102444799, 2099, 12, 31, 4, 23, 59, 59 },
		{ 253402300799, 9999, 12, 31, 5, 23, 59, 59 },
	};
	for (const Case &c : cases) {
		const Dictionary d = time->get_datetime_dict_from_unix_time(c.unix_time);
		EXPECT_EQ((int64_t)d["year"], c.year) << c.unix_time;
		EXPECT_EQ((int)d["month"], c.month) << c.unix_time;
		EXPECT_EQ((int)d["day"], c.day) << c.unix_time;
		EXPECT_EQ((int)d["weekday"], c.weekday) << c.unix_time;
		EXPECT_EQ((int)d["hour"], c.hour) << c.unix_time;
		EXPECT_EQ((int)d["minute"], c.minute) << c.unix_time;
		EXPECT_EQ((int)d["second"], c.second) << c.unix_time;
		if (c.year >= 0) {
			// The round trip through text.
			EXPECT_EQ(time->get_unix_time_from_datetime_string(time->get_datetime_string_from_unix_time(c.unix_time)), c.unix_time);
		}
	}
	EXPECT_EQ(time->get_datetime_string_from_unix_time(-1), "1969-12-31T23:59:59");
	EXPECT_EQ(time->get_datetime_string_from_unix_time(-1, true), "1969-12-31 23:59:59");
	EXPECT_EQ(time->get_time_string_from_unix_time(-1), "23:59:59");
	EXPECT_EQ(time->get_date_string_from_unix_time(951782400), "2000-02-29");
	EXPECT_EQ(keys_of(time->get_date_dict_from_unix_time(0)), (std::vector<std::string>{ "year", "month", "day", "weekday" }));
	EXPECT_EQ(keys_of(time->get_time_dict_from_unix_time(0)), (std::vector<std::string>{ "hour", "minute", "second" }));
}

// The C library's UTC calendar agrees on every day over a wide span.
TEST_F(TimeTest, AgreesWithTheCLibraryCalendar) {
	for (int64_t t = -2208988800; t < 4102444800; t += 86400 * 37 + 3671) {
		const time_t tt = (time_t)t;
		struct tm parts = {};
		gmtime_r(&tt, &parts);
		const Dictionary d = time->get_datetime_dict_from_unix_time(t);
		ASSERT_EQ((int64_t)d["year"], parts.tm_year + 1900) << t;
		ASSERT_EQ((int)d["month"], parts.tm_mon + 1) << t;
		ASSERT_EQ((int)d["day"], parts.tm_mday) << t;
		ASSERT_EQ((int)d["weekday"], parts.tm_wday) << t;
		ASSERT_EQ((int)d["hour"], parts.tm_hour) << t;
		ASSERT_EQ(time->get_unix_time_from_datetime_dict(d), t);
	}
}

TEST_F(TimeTest, ComposingAndValidating) {
	auto dict = [](std::initializer_list<std::pair<const char *, int64_t>> p_entries) {
		Dictionary d;
		for (const auto &e : p_entries) {
			d[e.first] = e.second;
		}
		return d;
	};
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict({ { "year", 2024 }, { "month", 2 }, { "day", 29 } })), 1709164800);
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict({ { "hour", 1 } })), 3600);
	Dictionary unrelated;
	unrelated["colour"] = "red";
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(unrelated), 0);

	struct Case {
		Dictionary datetime;
		const char *error;
		const char *message;
	} cases[] = {
		{ Dictionary(), "Condition \"p_datetime.is_empty()\" is true. Returning: 0", "Invalid datetime Dictionary: Dictionary is empty" },
		{ dict({ { "year", 2023 }, { "month", 2 }, { "day", 29 } }), "Condition \"day > days_in_this_month\" is true. Returning: 0", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ dict({ { "month", 13 }, { "hour", 25 } }), "Condition \"month > 12\" is true. Returning: 0", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ dict({ { "month", 0 } }), "Condition \"month == 0\" is true. Returning: 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ dict({ { "month", -1 } }), "Condition \"month < 0\" is true. Returning: 0", "Invalid month value of: -1." },
		{ dict({ { "second", 60 } }), "Condition \"second > 59\" is true. Returning: 0", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ dict({ { "day", 0 } }), "Condition \"day == 0\" is true. Returning: 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(c.datetime), 0);
		ASSERT_EQ(capture.errors.size(), 1u) << c.message;
		EXPECT_EQ(capture.errors[0].function, "get_unix_time_from_datetime_dict");
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}

	// The text writer validates the same way and names itself.
	ErrorCapture capture;
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(dict({ { "year", 2024 }, { "month", 2 }, { "day", 29 }, { "hour", 12 } }), true), "2024-02-29 12:00:00");
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(dict({ { "minute", 60 } }), false), "");
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(Dictionary(), false), "");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Invalid minute value of: 60.", "Invalid datetime Dictionary: Dictionary is empty." }));
	EXPECT_EQ(capture.errors[0].function, "get_datetime_string_from_datetime_dict");
}

TEST_F(TimeTest, ParsingIsoText) {
	struct Case {
		const char *text;
		int64_t unix_time;
		const char *report;
	} cases[] = {
		{ "2024-02-29T12:00:00", 1709208000, nullptr },
		{ "2024-02-29 12:00:00", 1709208000, nullptr },
		{ "2024-02-29", 1709164800, nullptr },
		{ "12:00:00", 43200, nullptr },
		{ "", 0, nullptr },
		{ "20240229", 0, nullptr },
		{ "-0044-03-15", -63549360000, nullptr },
		{ "2024-01-05T10:00", -1, "Invalid ISO 8601 time string." },
		{ "2024-01", -1, "Invalid ISO 8601 date string." },
		{ "2023-02-29", 0, "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), c.unix_time) << c.text;
		if (c.report) {
			ASSERT_EQ(capture.errors.size(), 1u) << c.text;
			EXPECT_EQ(capture.errors[0].message, c.report);
			EXPECT_EQ(capture.errors[0].function, "get_unix_time_from_datetime_string");
		} else {
			EXPECT_TRUE(capture.errors.empty()) << c.text;
		}
	}

	const Dictionary friday = time->get_datetime_dict_from_datetime_string("2024-01-05", true);
	EXPECT_EQ(keys_of(friday), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second" }));
	EXPECT_EQ((int)friday["weekday"], 5);
	EXPECT_EQ((int)time->get_datetime_dict_from_datetime_string("-0044-03-15", true)["weekday"], 4);
	for (const char *text : { "2024-01-05T10:20:30.75Z", "2024-01-05T10:20:30+05:00" }) {
		const Dictionary d = time->get_datetime_dict_from_datetime_string(text, false);
		EXPECT_EQ((int)d["hour"], 10);
		EXPECT_EQ((int)d["second"], 30);
	}
	const Dictionary t_first = time->get_datetime_dict_from_datetime_string("T10:00:00", false);
	EXPECT_EQ((int64_t)t_first["year"], 1970);
	EXPECT_EQ((int)t_first["hour"], 10);

	// No range checks, except where a weekday must be computed from the month.
	const Dictionary unchecked = time->get_datetime_dict_from_datetime_string("2024-13-45T25:61:61", false);
	EXPECT_EQ((int)unchecked["month"], 13);
	EXPECT_EQ((int)unchecked["day"], 45);
	EXPECT_EQ((int)unchecked["minute"], 61);
	EXPECT_EQ((int)time->get_datetime_dict_from_datetime_string("2024-300-01", false)["month"], 44);
	ErrorCapture capture;
	EXPECT_TRUE(time->get_datetime_dict_from_datetime_string("2024-300-01", true).is_empty());
	EXPECT_TRUE(time->get_datetime_dict_from_datetime_string("2024-01", false).is_empty());
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST_F(TimeTest, OffsetsAndTheSystemClock) {
	const std::pair<int64_t, const char *> offsets[] = { { 0, "+00:00" }, { 330, "+05:30" }, { -90, "-01:30" }, { 6000, "+100:00" } };
	for (const auto &o : offsets) {
		EXPECT_EQ(time->get_offset_string_from_offset_minutes(o.first), o.second);
	}

	// The system's UTC date agrees with its Unix time (allowing a second boundary).
	const int64_t before = (int64_t)time->get_unix_time_from_system();
	const String now = time->get_datetime_string_from_system(true);
	const int64_t after = (int64_t)time->get_unix_time_from_system();
	const int64_t parsed = time->get_unix_time_from_datetime_string(now);
	EXPECT_GE(parsed, before);
	EXPECT_LE(parsed, after);
	const Dictionary local = time->get_datetime_dict_from_system();
	EXPECT_EQ(keys_of(local).back(), "dst");
	const Dictionary zone = time->get_time_zone_from_system();
	EXPECT_EQ(keys_of(zone), (std::vector<std::string>{ "bias", "name" }));
	EXPECT_LE(time->get_ticks_msec(), time->get_ticks_usec() / 1000);
}

TEST_F(TimeTest, OnlyTheSingletonClearsThePointer) {
	ErrorCapture capture;
	Time *second = memnew(Time);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Singleton for Time already exists." }));
	memdelete(second);
	EXPECT_EQ(Time::get_singleton(), time);

	// Scripts see the methods with their defaults and the two enumerations.
	EXPECT_EQ(time->call("get_datetime_string_from_unix_time", 0), Variant("1970-01-01T00:00:00"));
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_SATURDAY"), StringName("Weekday"));
}
