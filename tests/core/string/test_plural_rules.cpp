// Plural rules: parsing the "Plural-Forms" header, the form index per count
// for many languages (checked against python's gettext), the error reports,
// the per-count cache, and the limits that make rules from files safe.

#include "core/string/plural_rules.h"

#include "core/string/translation_server.h"
#include "support/utility_stand_ins.h"
#include "gettext_peer.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RulesDeleter {
	void operator()(PluralRules *p_rules) const { memdelete(p_rules); }
};
typedef std::unique_ptr<PluralRules, RulesDeleter> RulesPtr;

RulesPtr parse(const String &p_rules) {
	return RulesPtr(PluralRules::parse(p_rules));
}

TEST(PluralRules, FormIndexByLanguageAndCount) {
	struct Case {
		const char *locale;
		int nplurals;
		std::vector<std::pair<int, int>> counts; // (n, form index)
	} cases[] = {
		{ "en", 2, { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 101, 1 } } },
		{ "ja", 1, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1000, 0 } } },
		{ "fr", 2, { { 0, 0 }, { 1, 0 }, { 2, 1 } } },
		{ "pt_BR", 2, { { 0, 0 }, { 2, 1 } } },
		{ "pt", 2, { { 0, 1 }, { 1, 0 } } },
		{ "is", 2, { { 1, 1 }, { 21, 1 }, { 11, 0 }, { 2, 0 } } },
		{ "ru", 3, { { 1, 0 }, { 2, 1 }, { 4, 1 }, { 5, 2 }, { 11, 2 }, { 12, 2 }, { 21, 0 }, { 22, 1 }, { 111, 2 }, { 0, 2 } } },
		{ "pl", 3, { { 1, 0 }, { 2, 1 }, { 5, 2 }, { 12, 2 }, { 22, 1 }, { 0, 2 }, { 21, 2 } } },
		{ "cs", 3, { { 1, 0 }, { 3, 1 }, { 5, 2 }, { 0, 2 } } },
		{ "lv", 3, { { 21, 0 }, { 11, 1 }, { 0, 2 }, { 2, 1 } } },
		{ "ro", 3, { { 1, 0 }, { 0, 1 }, { 19, 1 }, { 20, 2 }, { 101, 1 } } },
		{ "ga", 3, { { 1, 0 }, { 2, 1 }, { 3, 2 } } },
		{ "sl", 4, { { 1, 0 }, { 102, 1 }, { 3, 2 }, { 5, 3 } } },
		{ "gd", 4, { { 11, 0 }, { 12, 1 }, { 13, 2 }, { 20, 3 } } },
		{ "br", 5, { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 1000000, 3 }, { 5, 4 }, { 11, 4 } } },
		{ "ar", 6, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 11, 4 }, { 100, 5 }, { 102, 5 } } },
		{ "cy", 6, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 6, 4 }, { 7, 5 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.locale);
		RulesPtr rules = parse(TranslationServer::get_plural_rules(c.locale));
		ASSERT_TRUE(rules);
		EXPECT_EQ(rules->get_nplurals(), c.nplurals);
		for (const auto &[n, index] : c.counts) {
			EXPECT_EQ(rules->get_form_index(n), index) << "n = " << n;
		}
	}
}

TEST(PluralRules, HeaderTextForms) {
	ErrorCapture capture;
	struct Case {
		const char *rules;
		int nplurals;
		std::vector<std::pair<int, int>> counts;
	} cases[] = {
		// The outer parentheses go; the truth value is the index.
		{ "nplurals=2; plural=(n != 1);", 2, { { 1, 0 }, { 0, 1 }, { 2, 1 } } },
		{ "nplurals=1; plural=0;", 1, { { 0, 0 }, { 7, 0 } } },
		// Not one parenthesised run: nothing is stripped.
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3, { { 1, 0 }, { 3, 1 }, { 5, 2 } } },
		{ "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);", 3, { { 21, 0 }, { 11, 1 }, { 0, 2 } } },
		// The whole "Plural-Forms" line as the loaders pass it; field names are not compared.
		{ "Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 3, { { 1, 0 }, { 2, 1 }, { 9, 2 } } },
		{ "a = 2 ; b = n > 1 ; trailing text", 2, { { 1, 0 }, { 2, 1 } } },
		// A conditional inside the true branch in parentheses.
		{ "nplurals=3; plural=n > 1 ? (n > 5 ? 2 : 1) : 0;", 3, { { 0, 0 }, { 3, 1 }, { 9, 2 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rules);
		RulesPtr rules = parse(c.rules);
		ASSERT_TRUE(rules);
		EXPECT_EQ(rules->get_nplurals(), c.nplurals);
		for (const auto &[n, index] : c.counts) {
			EXPECT_EQ(rules->get_form_index(n), index) << "n = " << n;
		}
	}
	EXPECT_TRUE(capture.errors.empty());

	// Without the final semicolon: a warning, then the same rule.
	RulesPtr rules = parse("nplurals=2; plural=n != 1");
	ASSERT_TRUE(rules);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].error, "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(capture.errors[0].function, "parse");
	EXPECT_EQ(to_std(rules->get_plural_expression()), "n != 1");
	EXPECT_EQ(rules->get_form_index(1), 0);
	EXPECT_EQ(rules->get_form_index(3), 1);
}

TEST(PluralRules, RefusedHeaders) {
	struct Case {
		const char *rules;
		const char *error;
		const char *message;
	} cases[] = {
		{ "nplurals 2", "Condition \"nplurals_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `nplurals`." },
		{ "nplurals=2", "Condition \"nplurals_semi_col == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing semicolon for `nplurals`." },
		{ "nplurals=2 plural=(n != 1);", "Condition \"!nplurals_str.is_valid_int()\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "Condition \"nplurals < 1\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=-3; plural=0;", "Condition \"nplurals < 1\" is true. Returning: nullptr", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=2; plural", "Condition \"expression_eq == -1\" is true. Returning: nullptr", "Invalid plural rules format. Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "Condition \"expression_end <= expression_start\" is true. Returning: nullptr", "Invalid plural rules format. `plural` expression is empty." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rules);
		ErrorCapture capture;
		EXPECT_FALSE(parse(c.rules));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].function, "parse");
		EXPECT_EQ(capture.errors[0].file, "core/string/plural_rules.cpp");
	}
}

// A rule whose text the evaluator cannot parse is accepted; the count that
// meets it gives 0 with one report, and the cached result gives no second one.
TEST(PluralRules, EvaluationErrorsAreReportedOnceAndCached) {
	ErrorCapture capture;
	RulesPtr rules = parse("nplurals=2; plural=n === 1;");
	ASSERT_TRUE(rules);
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(rules->get_form_index(3), 0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err != OK\" is true. Returning: 0");
	EXPECT_EQ(capture.errors[0].function, "_eq_test");
	EXPECT_EQ(capture.errors[0].message.rfind("Cannot parse expression \"n === 1\". Error: ", 0), 0u) << capture.errors[0].message;
	EXPECT_EQ(rules->get_form_index(3), 0);
	EXPECT_EQ(capture.errors.size(), 1u);

	// The cache keeps the 64 most recent counts: after 64 others, 3 is evaluated anew.
	for (int n = 100; n < 164; n++) {
		rules->get_form_index(n);
	}
	EXPECT_EQ(capture.errors.size(), 65u);
	rules->get_form_index(163);
	EXPECT_EQ(capture.errors.size(), 65u);
	rules->get_form_index(3);
	EXPECT_EQ(capture.errors.size(), 66u);
}

// Rules come from files: the conditional split must end, nesting is bounded,
// and the expressions may make constant calls only.
TEST(PluralRules, UntrustedRulesAreContained) {
	{
		ErrorCapture capture;
		// Without ":" the false branch would be the whole text again.
		for (const char *text : { "nplurals=2; plural=n == 1 ? 0;", "nplurals=2; plural=(n == 1 ? 0);", "nplurals=3; plural=n == 1 ? 0 : n == 2 ? 1;" }) {
			SCOPED_TRACE(text);
			capture.clear();
			EXPECT_FALSE(parse(text));
			ASSERT_FALSE(capture.errors.empty());
			EXPECT_EQ(capture.errors.back().error, "Condition \"c == -1\" is true. Returning: false");
		}
	}
	{
		ErrorCapture capture;
		String deep = "nplurals=2; plural=";
		for (int i = 0; i < 300; i++) {
			deep += "n == " + String::num_int64(i) + " ? 0 : ";
		}
		deep += "1;";
		EXPECT_FALSE(parse(deep));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > MAX_CONDITIONAL_DEPTH\" is true. Returning: false");

		// A long chain within the limit works.
		String chain = "nplurals=200; plural=";
		for (int i = 0; i < 199; i++) {
			chain += "n == " + String::num_int64(i) + " ? " + String::num_int64(i) + " : ";
		}
		chain += "199;";
		RulesPtr rules = parse(chain);
		ASSERT_TRUE(rules);
		EXPECT_EQ(rules->get_form_index(0), 0);
		EXPECT_EQ(rules->get_form_index(150), 150);
		EXPECT_EQ(rules->get_form_index(1000), 199);
	}
	{
		static int calls = 0;
		calls = 0;
		const auto counted = [](Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
			calls++;
			r_error.error = Callable::CallError::CALL_OK;
			*r_ret = p_argcount > 0 ? Variant(std::abs((int64_t)*p_args[0])) : Variant(1);
		};
		UtilityStandIns stand_ins;
		stand_ins.add("randi", counted, 0, false);
		stand_ins.add("abs", counted, 1, false);

		ErrorCapture capture;
		RulesPtr rules = parse("nplurals=2; plural=randi() % 2;");
		ASSERT_TRUE(rules);
		EXPECT_EQ(rules->get_form_index(1), 0);
		EXPECT_EQ(calls, 0);
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_EQ(capture.errors.back().error, "Condition \"expr->has_execute_failed()\" is true. Returning: 0");
		EXPECT_EQ(capture.errors.back().message, "Cannot evaluate expression \"randi() % 2\".");

		// A constant function still runs.
		capture.clear();
		RulesPtr constant = parse("nplurals=2; plural=abs(n - 1) > 0;");
		ASSERT_TRUE(constant);
		EXPECT_EQ(constant->get_form_index(1), 0);
		EXPECT_EQ(constant->get_form_index(4), 1);
		EXPECT_EQ(calls, 2);
		EXPECT_TRUE(capture.errors.empty());
	}
}

// Every rule of the locale table against python's own evaluator of
// gettext plural expressions.
TEST(PluralRules, AgreesWithPythonGettext) {
	if (!peer_available({ peer_python(), "-c", "import gettext" })) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	// One code of every rule in the table.
	const char *locales[] = { "ja", "en", "fr", "is", "tzm", "hi", "fil", "prg", "lv", "lt", "ru", "bs", "lag", "ksh", "shi", "pl", "mo", "iu", "cs", "ro", "ga", "sl", "dsb", "gv", "gd", "br", "mt", "kw", "ar", "cy" };
	std::vector<int> counts;
	for (int n = 0; n <= 250; n++) {
		counts.push_back(n);
	}
	for (int n : { 1000, 1001, 1011, 1021, 1102, 20000, 40000, 100000, 1000000, 1100000, 2000000, 2147483647 }) {
		counts.push_back(n);
	}

	std::vector<std::string> argv = { peer_python(), "-c",
		"import gettext, sys\n"
		"counts = [int(c) for c in sys.argv[1].split(',')]\n"
		"for rule in sys.argv[2:]:\n"
		"    expr = rule.split('plural=', 1)[1].strip().rstrip(';')\n"
		"    f = gettext.c2py(expr)\n"
		"    print(' '.join(str(f(n)) for n in counts))\n" };
	std::string count_list;
	for (int n : counts) {
		count_list += (count_list.empty() ? "" : ",") + std::to_string(n);
	}
	argv.push_back(count_list);
	for (const char *locale : locales) {
		argv.push_back(to_std(TranslationServer::get_plural_rules(locale)));
	}
	const PeerResult peer = run_peer(argv);
	ASSERT_EQ(peer.status, 0);
	const std::vector<std::string> lines = peer_lines(peer.out);
	ASSERT_EQ(lines.size(), std::size(locales));

	for (size_t i = 0; i < std::size(locales); i++) {
		SCOPED_TRACE(locales[i]);
		RulesPtr rules = parse(TranslationServer::get_plural_rules(locales[i]));
		ASSERT_TRUE(rules);
		const std::vector<std::string> expected = peer_fields(lines[i]);
		ASSERT_EQ(expected.size(), counts.size());
		for (size_t j = 0; j < counts.size(); j++) {
			EXPECT_EQ(std::to_string(rules->get_form_index(counts[j])), expected[j]) << "n = " << counts[j];
		}
	}
}

} // namespace
