#include "core/os/time.h"

#include "core/math/math_funcs.h"
#include "core/os/os.h"

Time *Time::singleton = nullptr;

namespace {

constexpr int64_t UNIX_EPOCH_DAY = 719528; // The day number of 1970-01-01, counted from 0000-01-01.
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t DAYS_PER_400_YEARS = 146097;

const uint8_t MONTH_DAYS[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

// Remainders on the signed value: 0, -4 and -400 are leap years, -100 is not.
inline bool is_leap_year(int64_t p_year) {
	return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

inline int year_row(int64_t p_year) {
	return is_leap_year(p_year) ? 1 : 0;
}

// Leap days before January 1 of the year, counted from year 0.
inline int64_t leap_days_before(int64_t p_year) {
	if (p_year >= 1) {
		const int64_t y = p_year - 1;
		return y / 4 - y / 100 + y / 400 + 1;
	}
	const int64_t n = -p_year;
	return n / 100 - n / 4 - n / 400;
}

// The day number of January 1 of the year.
inline int64_t year_start_day(int64_t p_year) {
	return 365 * p_year + leap_days_before(p_year);
}

// Days of the year before the given day of the month (month 1-12).
inline int64_t day_of_year(int64_t p_year, int p_month, int p_day) {
	int64_t doy = p_day - 1;
	const int row = year_row(p_year);
	for (int i = 0; i < p_month - 1; i++) {
		doy += MONTH_DAYS[row][i];
	}
	return doy;
}

struct DateParts {
	int64_t year = 1970;
	int month = 1;
	int day = 1;
	int weekday = 0;
	int hour = 0;
	int minute = 0;
	int second = 0;
};

DateParts split_unix_time(int64_t p_unix_time) {
	DateParts parts;
	int64_t seconds = p_unix_time - SECONDS_PER_DAY * (p_unix_time / SECONDS_PER_DAY);
	if (seconds < 0) {
		seconds += SECONDS_PER_DAY;
	}
	parts.hour = (int)(seconds / 3600);
	parts.minute = (int)((seconds / 60) % 60);
	parts.second = (int)(seconds % 60);

	const int64_t days = (int64_t)Math::floor((double)p_unix_time / (double)SECONDS_PER_DAY);
	const int64_t day_number = days + UNIX_EPOCH_DAY;
	int64_t year = (400 * day_number) / DAYS_PER_400_YEARS;
	if (days < -719893) {
		year -= 1;
	}
	// The estimate is off by at most one; settle it on the year that holds the day.
	while (year_start_day(year) > day_number) {
		year--;
	}
	while (year_start_day(year + 1) <= day_number) {
		year++;
	}
	parts.year = year;

	int64_t d = day_number - year_start_day(year);
	const int row = year_row(year);
	int i = 0;
	while (i < 11 && d >= MONTH_DAYS[row][i]) {
		d -= MONTH_DAYS[row][i];
		i++;
	}
	parts.month = i + 1;
	parts.day = (int)d + 1;

	int64_t weekday = (days + 4) % 7;
	if (weekday < 0) {
		weekday += 7;
	}
	parts.weekday = (int)weekday;
	return parts;
}

int64_t compose_unix_time(const DateParts &p_parts) {
	const int64_t doy = day_of_year(p_parts.year, p_parts.month, p_parts.day);
	return (year_start_day(p_parts.year) + doy) * SECONDS_PER_DAY + (int64_t)p_parts.hour * 3600 + (int64_t)p_parts.minute * 60 + p_parts.second - UNIX_EPOCH_DAY * SECONDS_PER_DAY;
}

DateParts read_datetime_dict(const Dictionary &p_datetime) {
	DateParts parts;
	parts.year = p_datetime.has("year") ? (int64_t)p_datetime["year"] : 1970;
	parts.month = p_datetime.has("month") ? (int)p_datetime["month"] : 1;
	parts.day = p_datetime.has("day") ? (int)p_datetime["day"] : 1;
	parts.hour = p_datetime.has("hour") ? (int)p_datetime["hour"] : 0;
	parts.minute = p_datetime.has("minute") ? (int)p_datetime["minute"] : 0;
	parts.second = p_datetime.has("second") ? (int)p_datetime["second"] : 0;
	return parts;
}

String date_string(int64_t p_year, int p_month, int p_day) {
	return vformat("%04d-%02d-%02d", p_year, p_month, p_day);
}

String time_string(int p_hour, int p_minute, int p_second) {
	return vformat("%02d:%02d:%02d", p_hour, p_minute, p_second);
}

String datetime_string(const DateParts &p_parts, bool p_use_space) {
	return vformat(p_use_space ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02dT%02d:%02d:%02d", p_parts.year, p_parts.month, p_parts.day, p_parts.hour, p_parts.minute, p_parts.second);
}

// The date keys, then the weekday, in dictionary order.
void put_date(Dictionary &r_dict, const DateParts &p_parts) {
	r_dict["year"] = p_parts.year;
	r_dict["month"] = p_parts.month;
	r_dict["day"] = p_parts.day;
	r_dict["weekday"] = p_parts.weekday;
}

void put_time(Dictionary &r_dict, const DateParts &p_parts) {
	r_dict["hour"] = p_parts.hour;
	r_dict["minute"] = p_parts.minute;
	r_dict["second"] = p_parts.second;
}

// The current date and time as the OS reports them.
DateParts system_parts(bool p_utc, bool *r_dst = nullptr) {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	DateParts parts;
	parts.year = dt.year;
	parts.month = (int)dt.month;
	parts.day = dt.day;
	parts.weekday = dt.weekday;
	parts.hour = dt.hour;
	parts.minute = dt.minute;
	parts.second = dt.second;
	if (r_dst) {
		*r_dst = dt.dst;
	}
	return parts;
}

} // namespace

// Checks the parts in a fixed order and returns m_ret from the calling method
// at the first value out of range, so that the report names that method.
#define TIME_VALIDATE_PARTS(m_parts, m_ret)                                                                                                                                  \
	{                                                                                                                                                                        \
		const int month = (m_parts).month;                                                                                                                                   \
		const int day = (m_parts).day;                                                                                                                                       \
		const int hour = (m_parts).hour;                                                                                                                                     \
		const int minute = (m_parts).minute;                                                                                                                                 \
		const int second = (m_parts).second;                                                                                                                                 \
		ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."); \
		ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ".");                                                                                \
		ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + String::num_int64(month) + ". See the Time.Month enum for valid values.");                                     \
		ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                  \
		ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                   \
		ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                            \
		ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                             \
		ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + String::num_int64(second) + " (leap seconds are not supported).");                                           \
		ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + String::num_int64(second) + ".");                                                                             \
		ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ", days are 1-indexed and cannot be 0.");                                                 \
		ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ".");                                                                                      \
		const int days_in_this_month = MONTH_DAYS[year_row((m_parts).year)][month - 1];                                                                                      \
		ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + String::num_int64(day) + " which is larger than the maximum for this month, " + String::num_int64(days_in_this_month) + "."); \
	}

// Parses ISO 8601 text into m_parts; returns m_fail from the calling method
// when the text has too few fields.
#define TIME_PARSE_ISO8601(m_text, m_parts, m_fail)                                                                   \
	{                                                                                                                 \
		String date_text;                                                                                             \
		String time_text;                                                                                             \
		bool has_date = false;                                                                                        \
		bool has_time = false;                                                                                        \
		const char *separator = nullptr;                                                                              \
		if ((m_text).find("T") >= 1) {                                                                                \
			separator = "T";                                                                                          \
		} else if ((m_text).find(" ") >= 1) {                                                                         \
			separator = " ";                                                                                          \
		}                                                                                                             \
		if (separator) {                                                                                              \
			const Vector<String> array = (m_text).split(separator, true);                                             \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_fail, "Invalid ISO 8601 date/time string.");                      \
			date_text = array[0];                                                                                     \
			time_text = array[1];                                                                                     \
			has_date = has_time = true;                                                                               \
		} else if ((m_text).find("-", 1) >= 1) {                                                                      \
			date_text = (m_text);                                                                                     \
			has_date = true;                                                                                          \
		} else if ((m_text).find(":") >= 1) {                                                                         \
			time_text = (m_text);                                                                                     \
			has_time = true;                                                                                          \
		}                                                                                                             \
		if (has_date) {                                                                                               \
			const Vector<int> array = date_text.split_integers("-", false);                                           \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_fail, "Invalid ISO 8601 date string.");                           \
			(m_parts).year = array[0];                                                                                \
			(m_parts).month = array[1];                                                                               \
			(m_parts).day = array[2];                                                                                 \
			if ((m_text).find("-") == 0) {                                                                            \
				(m_parts).year = -(m_parts).year;                                                                     \
			}                                                                                                         \
		}                                                                                                             \
		if (has_time) {                                                                                               \
			const Vector<int> array = time_text.split_integers(":", false);                                           \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_fail, "Invalid ISO 8601 time string.");                           \
			(m_parts).hour = array[0];                                                                                \
			(m_parts).minute = array[1];                                                                              \
			(m_parts).second = array[2];                                                                              \
		}                                                                                                             \
	}

/*************************************************************************/
/*  From a Unix time                                                     */
/*************************************************************************/

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const DateParts parts = split_unix_time(p_unix_time_val);
	Dictionary dict;
	put_date(dict, parts);
	put_time(dict, parts);
	return dict;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	Dictionary dict;
	put_date(dict, split_unix_time(p_unix_time_val));
	return dict;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	Dictionary dict;
	put_time(dict, split_unix_time(p_unix_time_val));
	return dict;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	return datetime_string(split_unix_time(p_unix_time_val), p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	const DateParts parts = split_unix_time(p_unix_time_val);
	return date_string(parts.year, parts.month, parts.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const DateParts parts = split_unix_time(p_unix_time_val);
	return time_string(parts.hour, parts.minute, parts.second);
}

/*************************************************************************/
/*  Text, dictionaries and Unix time                                     */
/*************************************************************************/

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	DateParts parts;
	TIME_PARSE_ISO8601(p_datetime, parts, Dictionary());
	Dictionary dict;
	dict["year"] = parts.year;
	dict["month"] = (uint8_t)parts.month; // Only the low 8 bits, unchecked.
	dict["day"] = parts.day;
	if (p_weekday) {
		// The weekday adds up the months before this one: only a real month has them.
		ERR_FAIL_COND_V_MSG(parts.month < 1 || parts.month > 12, Dictionary(), "Invalid month value of: " + String::num_int64(parts.month) + ", no weekday can be given for it. See the Time.Month enum for valid values.");
		int64_t weekday = (year_start_day(parts.year) + day_of_year(parts.year, parts.month, parts.day) - (UNIX_EPOCH_DAY - 4)) % 7;
		if (weekday < 0) {
			weekday += 7;
		}
		dict["weekday"] = weekday;
	}
	dict["hour"] = parts.hour;
	dict["minute"] = parts.minute;
	dict["second"] = parts.second;
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	const DateParts parts = read_datetime_dict(p_datetime);
	TIME_VALIDATE_PARTS(parts, "");
	return datetime_string(parts, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	const DateParts parts = read_datetime_dict(p_datetime);
	TIME_VALIDATE_PARTS(parts, 0);
	return compose_unix_time(parts);
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	DateParts parts;
	TIME_PARSE_ISO8601(p_datetime, parts, -1);
	TIME_VALIDATE_PARTS(parts, 0);
	return compose_unix_time(parts);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	const char *sign = p_offset_minutes < 0 ? "-" : "+";
	// In unsigned arithmetic, so that the most negative offset has an absolute value.
	const uint64_t minutes = p_offset_minutes < 0 ? 0 - (uint64_t)p_offset_minutes : (uint64_t)p_offset_minutes;
	return vformat("%s%02d:%02d", sign, minutes / 60, minutes % 60);
}

/*************************************************************************/
/*  From the system                                                      */
/*************************************************************************/

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	bool dst = false;
	const DateParts parts = system_parts(p_utc, &dst);
	Dictionary dict;
	put_date(dict, parts);
	put_time(dict, parts);
	dict["dst"] = dst;
	return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	Dictionary dict;
	put_date(dict, system_parts(p_utc));
	return dict;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	Dictionary dict;
	put_time(dict, system_parts(p_utc));
	return dict;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	return datetime_string(system_parts(p_utc), p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	const DateParts parts = system_parts(p_utc);
	return date_string(parts.year, parts.month, parts.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	const DateParts parts = system_parts(p_utc);
	return time_string(parts.hour, parts.minute, parts.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary dict;
	dict["bias"] = info.bias;
	dict["name"] = info.name;
	return dict;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_system_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

/*************************************************************************/
/*  Registration and life cycle                                          */
/*************************************************************************/

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time"), &Time::get_datetime_string_from_unix_time, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system"), &Time::get_datetime_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system"), &Time::get_date_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system"), &Time::get_time_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system"), &Time::get_datetime_string_from_system, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_system"), &Time::get_date_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_string_from_system"), &Time::get_time_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	BIND_ENUM_CONSTANT(MONTH_JANUARY);
	BIND_ENUM_CONSTANT(MONTH_FEBRUARY);
	BIND_ENUM_CONSTANT(MONTH_MARCH);
	BIND_ENUM_CONSTANT(MONTH_APRIL);
	BIND_ENUM_CONSTANT(MONTH_MAY);
	BIND_ENUM_CONSTANT(MONTH_JUNE);
	BIND_ENUM_CONSTANT(MONTH_JULY);
	BIND_ENUM_CONSTANT(MONTH_AUGUST);
	BIND_ENUM_CONSTANT(MONTH_SEPTEMBER);
	BIND_ENUM_CONSTANT(MONTH_OCTOBER);
	BIND_ENUM_CONSTANT(MONTH_NOVEMBER);
	BIND_ENUM_CONSTANT(MONTH_DECEMBER);

	BIND_ENUM_CONSTANT(WEEKDAY_SUNDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_MONDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_TUESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_WEDNESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_THURSDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_FRIDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_SATURDAY);
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// Only the singleton clears the pointer: a second object leaves it alone.
	if (singleton == this) {
		singleton = nullptr;
	}
}
