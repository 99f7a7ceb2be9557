#include "core/math/expression.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db_binding.h"
#include "core/variant/dictionary.h"
#include "support/utility_stand_ins.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A base object: a property, const methods and one that changes the object.
class ExpressionTarget : public Object {
	OVCLASS(ExpressionTarget, Object);

public:
	int value = 5;
	int bumps = 0;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	int twice(int p_value) const { return p_value * 2; }
	int add(int p_a, int p_b) const { return p_a + p_b; }
	int bump() {
		bumps++;
		return bumps;
	}
	// Grows the array held in `grown` until its storage must move; gives 1.
	// Turning the object into text grows it too.
	mutable Array grown;
	int grow() const {
		for (int i = 0; i < 1000; i++) {
			grown.push_back(i);
		}
		return 1;
	}
	String _class_to_string() const override {
		if (!grown.is_empty()) {
			grow();
		}
		return "T";
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ExpressionTarget::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ExpressionTarget::get_value);
		ClassDB::bind_method(D_METHOD("twice", "value"), &ExpressionTarget::twice);
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &ExpressionTarget::add);
		ClassDB::bind_method(D_METHOD("bump"), &ExpressionTarget::bump);
		ClassDB::bind_method(D_METHOD("grow"), &ExpressionTarget::grow);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// Stand-ins for a few global utility functions; each counts its calls.
int utility_calls = 0;

void stand_in_sin(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	utility_calls++;
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = Math::sin((double)*p_args[0]);
}

void stand_in_max(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	utility_calls++;
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	int64_t m = *p_args[0];
	for (int i = 1; i < p_argcount; i++) {
		m = MAX(m, (int64_t)*p_args[i]);
	}
	*r_ret = m;
}

// Returns nothing: stands for printing, decoding, random draws and the like.
void stand_in_effect(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	utility_calls++;
	r_error.error = Callable::CallError::CALL_OK;
}

const char *const effect_functions[] = { "print", "str_to_var", "bytes_to_var_with_objects", "instance_from_id", "randi", "seed", "weakref", "my_helper" };

class ExpressionTest : public ::testing::Test {
protected:
	Ref<Expression> expr;
	std::unique_ptr<UtilityStandIns> stand_ins;

	void SetUp() override {
		ClassDB::register_class<Expression>();
		ClassDB::register_class<ExpressionTarget>();
		stand_ins = std::make_unique<UtilityStandIns>();
		stand_ins->add("sin", stand_in_sin, 1, false);
		stand_ins->add("max", stand_in_max, 2, true);
		stand_ins->add("print", stand_in_effect, 0, true);
		stand_ins->add("str_to_var", stand_in_effect, 1, false);
		stand_ins->add("bytes_to_var_with_objects", stand_in_effect, 1, false);
		stand_ins->add("instance_from_id", stand_in_effect, 1, false);
		stand_ins->add("randi", stand_in_effect, 0, false);
		stand_ins->add("seed", stand_in_effect, 1, false);
		stand_ins->add("weakref", stand_in_effect, 1, false);
		stand_ins->add("my_helper", stand_in_effect, 0, false);
		utility_calls = 0;
		expr.instantiate();
	}

	void TearDown() override {
		expr.unref();
		stand_ins.reset();
	}

	// Parses and executes quietly; fails the test when the parse fails.
	Variant eval(const String &p_text, const Array &p_inputs = Array(), Object *p_base = nullptr, const Vector<String> &p_names = Vector<String>()) {
		const Error err = expr->parse(p_text, p_names);
		EXPECT_EQ(err, OK) << to_std(p_text) << ": " << to_std(expr->get_error_text());
		return expr->execute(p_inputs, p_base, false);
	}

	// The parse error of a text that must not parse.
	std::string parse_error(const String &p_text) {
		ErrorCapture capture;
		EXPECT_EQ(expr->parse(p_text), ERR_INVALID_PARAMETER) << to_std(p_text);
		return to_std(expr->get_error_text());
	}

	// The execution error of a text that parses but must fail.
	std::string exec_error(const String &p_text, const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_const_calls_only = false) {
		EXPECT_EQ(expr->parse(p_text), OK) << to_std(p_text) << ": " << to_std(expr->get_error_text());
		expr->execute(p_inputs, p_base, false, p_const_calls_only);
		EXPECT_TRUE(expr->has_execute_failed()) << to_std(p_text);
		return to_std(expr->get_error_text());
	}
};

Array array_of(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

String repeat(const char *p_text, int p_count) {
	String s;
	for (int i = 0; i < p_count; i++) {
		s += p_text;
	}
	return s;
}

TEST_F(ExpressionTest, NumberLiterals) {
	struct Case {
		const char *text;
		Variant::Type type;
		int64_t int_value;
	};
	const Case ints[] = {
		{ "0x1F", Variant::INT, 31 },
		{ "0XfF", Variant::INT, 255 },
		{ "0b101", Variant::INT, 5 },
		{ "0b12", Variant::INT, 1 }, // Binary stops at "2"; the rest is not examined.
		{ "42", Variant::INT, 42 },
		{ "007", Variant::INT, 7 },
		{ "9223372036854775807", Variant::INT, INT64_MAX },
	};
	for (const Case &c : ints) {
		const Variant v = eval(c.text);
		EXPECT_EQ(v.get_type(), c.type) << c.text;
		EXPECT_EQ((int64_t)v, c.int_value) << c.text;
	}

	// Reals are read as the C library reads the same text.
	const char *const reals[] = { ".5", "1.", "1e3", "1.5e-3", "2.5E+2", "0.1", "123.456e-7" };
	for (const char *text : reals) {
		const Variant v = eval(text);
		EXPECT_EQ(v.get_type(), Variant::FLOAT) << text;
		EXPECT_EQ((double)v, std::strtod(text, nullptr)) << text;
	}
	// One sign is taken right after the "e"; a second one ends the number: 1e- then + 2.
	EXPECT_EQ((double)eval("1e-+2"), 3.0);
}

TEST_F(ExpressionTest, KeywordConstants) {
	EXPECT_EQ(eval("true"), Variant(true));
	EXPECT_EQ(eval("false"), Variant(false));
	EXPECT_EQ(eval("null").get_type(), Variant::NIL);
	EXPECT_EQ((double)eval("PI"), 3.141592653589793);
	EXPECT_EQ((double)eval("TAU"), 6.283185307179586);
	EXPECT_EQ((double)eval("INF"), std::numeric_limits<double>::infinity());
	EXPECT_EQ(std::bit_cast<uint64_t>((double)eval("NAN")), 0x7FF8000000000000ULL);
	// Keywords and type names are case-sensitive: these are members of self.
	for (const char *text : { "pi", "True", "vector2" }) {
		EXPECT_EQ(exec_error(text), "self can't be used because instance is null (not passed)") << text;
	}
}

TEST_F(ExpressionTest, WordsThatStartOrEndLikeKeywordsAreNames) {
	// Only the whole word is a keyword: a prefix or an extension of one (and a
	// word between two keywords in their order) is a member of self.
	for (const char *text : { "i", "inx", "nul", "nulls", "trueish", "selfie", "o", "an", "andy", "INFINITY", "PIE", "TA", "Z", "aaa", "zzz" }) {
		EXPECT_EQ(exec_error(text), "self can't be used because instance is null (not passed)") << text;
	}
	// The operator words still read as operators beside names.
	EXPECT_EQ(eval("1 in [1] and not false or false"), Variant(true));
}

TEST_F(ExpressionTest, StringLiterals) {
	struct Case {
		const char *text;
		const char32_t *value;
	};
	const Case cases[] = {
		{ "'say \"hi\"'", U"say \"hi\"" },
		{ "\"it's\"", U"it's" },
		{ "\"\\u00e9\"", U"\u00e9" },
		{ "\"\\uD83D\\uDE00\"", U"\U0001F600" },
		{ "\"\\U01F600\"", U"\U0001F600" },
		{ "\"\\q\\\\\\\"\\'\"", U"q\\\"'" },
		{ "\"\\b\\f\\n\\r\\t\"", U"\b\f\n\r\t" },
		{ "''", U"" },
	};
	for (const Case &c : cases) {
		const Variant v = eval(c.text);
		EXPECT_EQ(v.get_type(), Variant::STRING) << c.text;
		EXPECT_EQ(to_std(v), to_std(String(c.value))) << c.text;
	}
}

TEST_F(ExpressionTest, ParseErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "", "Expected expression." },
		{ "   \t", "Expected expression." },
		{ "$", "Expected number after '$'" },
		{ "a = 1", "Expected '='" },
		{ "#", "Unexpected character." },
		{ "\"abc", "Unterminated String" },
		{ "\"abc\\", "Unterminated String" },
		{ "\"\\u12", "Unterminated String" },
		{ "\"\\u12G4\"", "Malformed hex constant in string" },
		{ "\"\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83Dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uD83D\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\uDE00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		// After a lead surrogate the end of the text is an unterminated string.
		{ "\"\\uD83D", "Unterminated String" },
		{ "\"\\uD83D\\", "Unterminated String" },
		{ "\"\\uD83D\\uD83D\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\U00DE00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "(1", "Expected ')'" },
		{ "[, 1]", "Expected expression." },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "f(1 2)", "Expected ',' or ')'" },
		{ "Vector2", "Expected '('" },
		{ "sin", "Expected '('" },
		{ "a.", "Expected identifier after '.'" },
		{ "a.int", "Expected identifier after '.'" },
		{ "a[1", "Expected ']' at end of index." },
		{ "+1", "Expected expression." },
		{ "1 -", "Expected expression." },
		{ "2 ** -2", "Unexpected two consecutive operators." },
		{ "a == not b", "Unexpected two consecutive operators." },
		{ "sin(1, 2)", "Builtin func 'sin' expects 1 argument(s)." },
		{ "sin()", "Builtin func 'sin' expects 1 argument(s)." },
		// The first error wins, even when a later one follows.
		{ "(1 = 2", "Expected '='" },
		// Lexical errors in the look-ahead after a complete expression count.
		{ "1 $", "Expected number after '$'" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(parse_error(c.text), c.error) << c.text;
	}
}

TEST_F(ExpressionTest, OperatorAfterOperandIsAReportedParserBug) {
	ErrorCapture capture;
	EXPECT_EQ(expr->parse("1 ! 2"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(to_std(expr->get_error_text()), "Yet another parser bug....");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_parse_expression");
	EXPECT_EQ(capture.errors[0].file, "core/math/expression.cpp");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: nullptr");
}

TEST_F(ExpressionTest, AcceptedForms) {
	EXPECT_EQ(eval("[1, 2, ]"), Variant(array_of({ 1, 2 })));
	EXPECT_EQ(eval("[]"), Variant(Array()));
	Dictionary d;
	d[1] = 2;
	EXPECT_EQ(eval("{1: 2, }"), Variant(d));
	// Text after the first complete expression is not examined.
	EXPECT_EQ(eval("1 2"), Variant(1));
	EXPECT_EQ(expr->parse("a b"), OK);
	// A bare member name parses without a base object.
	EXPECT_EQ(expr->parse("anything"), OK);
	// A utility function name after "." is a member name.
	Dictionary named;
	named["sin"] = 7;
	EXPECT_EQ(eval("$0.sin", array_of({ named })), Variant(7));
}

TEST_F(ExpressionTest, PrecedenceAndAssociativity) {
	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "1 + 2 * 3", 7 },
		{ "(1 + 2) * 3", 9 },
		{ "10 - 2 - 3", 5 },
		{ "100 / 10 / 5", 2 },
		{ "2 ** 3 ** 2", 64 }, // Left-associative.
		{ "-2 ** 2", -4 },
		{ "~5", -6 },
		{ "-~5", 6 },
		{ "~-5", 4 },
		{ "- -3", 3 },
		{ "7 % 3 * 2", 2 },
		{ "1 << 4 | 1", 17 },
		{ "6 & 3 ^ 1", 3 },
		{ "1 | 6 ^ 3", 5 },
		{ "not 1 == 2", true },
		{ "!true", false },
		{ "true and not false", true },
		{ "false or true and false", false },
		{ "true || false && false", true },
		{ "1 < 2 == true", true },
		{ "2 in [1, 2]", true },
		{ "1 + 1 in [2]", true },
		{ "3 >= 3 and 2 <= 1 or 4 > 3", true },
		{ "1 != 1", false },
		{ "8 >> 1", 4 },
	};
	for (const Case &c : cases) {
		const Variant v = eval(c.text);
		EXPECT_FALSE(expr->has_execute_failed()) << c.text << ": " << to_std(expr->get_error_text());
		EXPECT_EQ(v, c.expected) << c.text << " gave " << to_std(v.stringify());
	}
}

TEST_F(ExpressionTest, Inputs) {
	ASSERT_EQ(expr->parse("$0 + $1"), OK);
	EXPECT_EQ(expr->execute(array_of({ 2, 3 })), Variant(5));
	// The same tree runs again with other inputs.
	EXPECT_EQ(expr->execute(array_of({ 10, 20 })), Variant(30));
	EXPECT_EQ(exec_error("$0 + $1", array_of({ 2 })), "Invalid input 1 (not passed) in expression");

	Vector<String> names;
	names.push_back("x");
	names.push_back(String(U"größe"));
	names.push_back("x"); // The first equal name wins.
	EXPECT_EQ(eval("x * 2", array_of({ 21 }), nullptr, names), Variant(42));
	EXPECT_EQ(eval(String(U"größe - x"), array_of({ 1, 10 }), nullptr, names), Variant(9));
	// $n refers to input n whatever the names are.
	EXPECT_EQ(eval("$1", array_of({ 1, 10 }), nullptr, names), Variant(10));
	EXPECT_EQ(eval("$12", array_of({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 })), Variant(12));
	EXPECT_EQ(exec_error("y * 2", array_of({ 21 })), "self can't be used because instance is null (not passed)");

	// Words the tokenizer classifies first can never name an input.
	Vector<String> shadowed;
	shadowed.push_back("PI");
	shadowed.push_back("int");
	shadowed.push_back("sin");
	shadowed.push_back("self");
	EXPECT_EQ((double)eval("PI", array_of({ 1, 2, 3, 4 }), nullptr, shadowed), 3.141592653589793);
	EXPECT_EQ(expr->parse("int", shadowed), ERR_INVALID_PARAMETER);
	EXPECT_EQ(expr->parse("sin", shadowed), ERR_INVALID_PARAMETER);
	EXPECT_EQ(exec_error("self", array_of({ 1, 2, 3, 4 })), "self can't be used because instance is null (not passed)");
}

TEST_F(ExpressionTest, BaseObject) {
	ExpressionTarget *target = memnew(ExpressionTarget);
	EXPECT_EQ(eval("value + 1", Array(), target), Variant(6));
	EXPECT_EQ(eval("self.value * 2", Array(), target), Variant(10));
	EXPECT_EQ(eval("twice(4)", Array(), target), Variant(8));
	EXPECT_EQ(eval("self.add(1, 2, )", Array(), target), Variant(3));
	EXPECT_EQ(eval("self", Array(), target), Variant(target));
	EXPECT_EQ(exec_error("missing", Array(), target), "Invalid named index 'missing' for base type Object");
	EXPECT_EQ(exec_error("nothing(1)", Array(), target), "On call to 'nothing':");

	// Only const methods when const calls only is set.
	ASSERT_EQ(expr->parse("bump()"), OK);
	EXPECT_EQ(expr->execute(Array(), target, false, true), Variant());
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(to_std(expr->get_error_text()), "On call to 'bump':");
	EXPECT_EQ(target->bumps, 0);
	EXPECT_EQ(expr->execute(Array(), target, false, false), Variant(1));
	EXPECT_FALSE(expr->has_execute_failed());
	EXPECT_EQ(target->bumps, 1);
	ASSERT_EQ(expr->parse("twice(value)"), OK);
	EXPECT_EQ(expr->execute(Array(), target, false, true), Variant(10));
	memdelete(target);
}

TEST_F(ExpressionTest, ExecutionErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "1 / 0", "Invalid operands to operator /, int and int." },
		{ "-\"a\"", "Invalid operands to operator unary-, String and Nil." },
		{ "false and (1 / 0 == 1)", "Invalid operands to operator /, int and int." }, // Both operands are evaluated.
		{ "5[0]", "Invalid index of type int for base type int" },
		{ "{1: 2}[3]", "Invalid index of type int for base type Dictionary" },
		{ "Vector2(1, 2).z", "Invalid named index 'z' for base type Vector2" },
		{ "Vector3(1, 2)", "Invalid arguments to construct 'Vector3'" },
		{ "[1, 1 / 0, 2]", "Invalid operands to operator /, int and int." },
		{ "{1 / 0: 1}", "Invalid operands to operator /, int and int." },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(exec_error(c.text), c.error) << c.text;
	}

	// Quiet failure: the failed step's own result comes back.
	ASSERT_EQ(expr->parse("1 / 0"), OK);
	EXPECT_EQ(expr->execute(Array(), nullptr, false), Variant("Division by zero error"));
	EXPECT_TRUE(expr->has_execute_failed());

	// Shown failure: one report with the error text, and nil.
	{
		ErrorCapture capture;
		EXPECT_EQ(expr->execute(), Variant());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "execute");
		EXPECT_EQ(capture.errors[0].file, "core/math/expression.cpp");
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.errors[0].message, "Invalid operands to operator /, int and int.");
	}

	// A later success clears the flag but keeps the message.
	ASSERT_EQ(expr->parse("1 + 1"), OK);
	EXPECT_EQ(to_std(expr->get_error_text()), "");
	ASSERT_EQ(expr->parse("[1][5]"), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_TRUE(expr->has_execute_failed());
	ASSERT_EQ(expr->parse("$0"), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(expr->execute(array_of({ 3 }), nullptr, false), Variant(3));
	EXPECT_FALSE(expr->has_execute_failed());
	EXPECT_EQ(to_std(expr->get_error_text()), "Invalid input 0 (not passed) in expression");
}

TEST_F(ExpressionTest, ExecuteRefusedWithoutASuccessfulParse) {
	ErrorCapture capture;
	EXPECT_EQ(expr->execute(), Variant());
	EXPECT_FALSE(expr->has_execute_failed());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "execute");
	EXPECT_EQ(capture.errors[0].error, "Condition \"error_set\" is true. Returning: Variant()");
	EXPECT_EQ(capture.errors[0].message, "There was previously a parse error: .");

	// A failed parse discards the earlier tree.
	ASSERT_EQ(expr->parse("1"), OK);
	EXPECT_EQ(expr->parse("(1"), ERR_INVALID_PARAMETER);
	capture.clear();
	EXPECT_EQ(expr->execute(), Variant());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "There was previously a parse error: Expected ')'.");
}

TEST_F(ExpressionTest, LiteralsAndConstructors) {
	EXPECT_EQ(eval("[1, \"a\", [true]]"), Variant(array_of({ 1, "a", array_of({ true }) })));
	// A repeated key ends with its last value; insertion order is kept.
	const Dictionary d = eval("{\"a\": 1, \"b\": 2, \"a\": 3}");
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(d["a"], Variant(3));
	EXPECT_EQ(d.keys()[0], Variant("a"));
	EXPECT_EQ(eval("{\"k\": 5}.k"), Variant(5));
	EXPECT_EQ(eval("{\"k\": [4, 5]}[\"k\"][1]"), Variant(5));
	EXPECT_EQ(eval("Vector2(1, 2)").get_type(), Variant::VECTOR2);
	EXPECT_EQ(eval("Vector2(1, 2) * 2"), eval("Vector2(2, 4)"));
	EXPECT_EQ(eval("int(\"12\") + 1"), Variant(13));
	EXPECT_EQ(eval("String()"), Variant(""));
}

TEST_F(ExpressionTest, UtilityFunctions) {
	EXPECT_EQ((double)eval("sin(0.5)"), Math::sin(0.5));
	EXPECT_EQ(eval("max(1, 5, 3)"), Variant(5));
	EXPECT_EQ(eval("max(1, 2, 3, 4, 9, 0)"), Variant(9));
	// A vararg function that checks its own count fails at the call.
	const std::string error = exec_error("max(1)");
	EXPECT_EQ(error.rfind("Builtin call failed: ", 0), 0u) << error;
	EXPECT_GT(error.size(), strlen("Builtin call failed: "));
}

// In const-calls-only mode a utility function runs only when it is on the
// list of functions whose result depends on their arguments alone.
TEST_F(ExpressionTest, ConstCallsOnlyRefusesUtilityFunctionsWithEffects) {
	ASSERT_EQ(expr->parse("sin(0) + max(1, 2)"), OK);
	EXPECT_EQ(expr->execute(Array(), nullptr, false, true), Variant(2.0));
	EXPECT_FALSE(expr->has_execute_failed());

	for (const char *name : effect_functions) {
		const int argcount = Variant::get_utility_function_argument_count(name);
		String text = String(name) + "(";
		for (int i = 0; i < argcount; i++) {
			text += i ? ", 1" : "1";
		}
		text += ")";

		utility_calls = 0;
		ASSERT_EQ(expr->parse(text), OK) << to_std(text);
		expr->execute(Array(), nullptr, false, true);
		EXPECT_TRUE(expr->has_execute_failed()) << name;
		EXPECT_EQ(to_std(expr->get_error_text()), std::string("Builtin func '") + name + "' can't be called when only const calls are allowed.");
		EXPECT_EQ(utility_calls, 0) << name;

		// Without the restriction the function runs.
		expr->execute(Array(), nullptr, false, false);
		EXPECT_FALSE(expr->has_execute_failed()) << name;
		EXPECT_EQ(utility_calls, 1) << name;
	}
}

TEST_F(ExpressionTest, NestingLimits) {
	// Brackets: one level below the limit parses, the limit itself does not.
	const int deepest = Expression::MAX_PARSE_DEPTH - 1;
	EXPECT_EQ(eval(repeat("(", deepest) + "7" + repeat(")", deepest)), Variant(7));
	const std::string limit = "Expression nesting exceeds the limit of " + std::to_string(Expression::MAX_PARSE_DEPTH) + " levels.";
	EXPECT_EQ(parse_error(repeat("(", deepest + 1) + "7" + repeat(")", deepest + 1)), limit);
	// Far deeper input of every nesting form fails the same way, without running out of stack.
	for (const char *open : { "(", "[", "{1:", "$0[", "f(", "Vector2(" }) {
		EXPECT_EQ(parse_error(repeat(open, 100000) + "1"), limit) << open;
	}

	// Trees deeper than the evaluation limit parse but do not execute.
	const std::string exec_limit = "Expression nesting exceeds the limit of " + std::to_string(Expression::MAX_EXECUTION_DEPTH) + " levels.";
	EXPECT_EQ(exec_error(repeat("-", 100000) + "1"), exec_limit);
	EXPECT_EQ(exec_error("1" + repeat(" + 1", 3000)), exec_limit);
	EXPECT_EQ(exec_error("[1]" + repeat("[0]", 3000)), exec_limit);
	// Within the limit they do.
	EXPECT_EQ(eval(repeat("- ", 1000) + "1"), Variant(1));
	EXPECT_EQ(eval("1" + repeat(" + 1", 999)), Variant(1000));
}

TEST_F(ExpressionTest, ScriptInterface) {
	Object *obj = expr.ptr();
	Callable::CallError ce;
	const Variant text = "$0 * 3";
	const Variant names = Vector<String>();
	const Variant *parse_args[] = { &text, &names };
	EXPECT_EQ(obj->callp("parse", parse_args, 1, ce), Variant((int64_t)OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant inputs = array_of({ 4 });
	const Variant *exec_args[] = { &inputs };
	EXPECT_EQ(obj->callp("execute", exec_args, 1, ce), Variant(12));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(obj->callp("has_execute_failed", nullptr, 0, ce), Variant(false));

	// With no inputs the call fails and reports, by default.
	{
		ErrorCapture capture;
		EXPECT_EQ(obj->callp("execute", nullptr, 0, ce), Variant());
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	EXPECT_EQ(obj->callp("has_execute_failed", nullptr, 0, ce), Variant(true));
	EXPECT_EQ(obj->callp("get_error_text", nullptr, 0, ce), Variant("Invalid input 0 (not passed) in expression"));
}

// A random operator tree over three inputs, written as text and evaluated
// beside the expression by calling Variant::evaluate node by node, both
// operands first, as the language defines.
struct OperatorTree {
	int op = -1; // Index into ops; -1 for a leaf.
	int input = -1; // For a leaf: 0-2 an input, else the constant.
	Variant constant;
	std::string constant_text;
	std::unique_ptr<OperatorTree> left;
	std::unique_ptr<OperatorTree> right;

	struct Op {
		const char *text;
		Variant::Operator op;
		bool unary;
	};
	static constexpr Op ops[] = {
		{ "+", Variant::OP_ADD, false },
		{ "-", Variant::OP_SUBTRACT, false },
		{ "*", Variant::OP_MULTIPLY, false },
		{ "/", Variant::OP_DIVIDE, false },
		{ "%", Variant::OP_MODULE, false },
		{ "**", Variant::OP_POWER, false },
		{ "==", Variant::OP_EQUAL, false },
		{ "!=", Variant::OP_NOT_EQUAL, false },
		{ "<", Variant::OP_LESS, false },
		{ "<=", Variant::OP_LESS_EQUAL, false },
		{ ">", Variant::OP_GREATER, false },
		{ ">=", Variant::OP_GREATER_EQUAL, false },
		{ "and", Variant::OP_AND, false },
		{ "or", Variant::OP_OR, false },
		{ "<<", Variant::OP_SHIFT_LEFT, false },
		{ "&", Variant::OP_BIT_AND, false },
		{ "-", Variant::OP_NEGATE, true },
		{ "not", Variant::OP_NOT, true },
		{ "in", Variant::OP_IN, false },
	};

	std::string text() const {
		if (op < 0) {
			return input >= 0 ? std::string(1, "xyz"[input]) : constant_text;
		}
		if (ops[op].unary) {
			return "(" + std::string(ops[op].text) + " " + left->text() + ")";
		}
		return "(" + left->text() + " " + ops[op].text + " " + right->text() + ")";
	}

	// False with the error text on the first refused operator.
	bool evaluate(const Array &p_inputs, Variant &r_ret, std::string &r_error) const {
		if (op < 0) {
			r_ret = input >= 0 ? p_inputs[input] : constant;
			return true;
		}
		Variant a;
		Variant b;
		if (!left->evaluate(p_inputs, a, r_error) || (right && !right->evaluate(p_inputs, b, r_error))) {
			return false;
		}
		bool valid = false;
		Variant::evaluate(ops[op].op, a, b, r_ret, valid);
		if (!valid) {
			r_error = to_std(vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(ops[op].op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type())));
		}
		return valid;
	}
};

std::unique_ptr<OperatorTree> random_operator_tree(std::mt19937 &p_gen, int p_depth) {
	auto tree = std::make_unique<OperatorTree>();
	std::uniform_int_distribution<int> coin(0, 99);
	if (p_depth == 0 || coin(p_gen) < 25) {
		std::uniform_int_distribution<int> leaf(0, 9);
		const int k = leaf(p_gen);
		if (k < 6) {
			tree->input = k % 3;
		} else {
			static const struct {
				const char *text;
				Variant value;
			} constants[] = { { "0", 0 }, { "3", 3 }, { "2.5", 2.5 }, { "0.0", 0.0 }, { "true", true }, { "\"a\"", "a" }, { "null", Variant() }, { "[1, 2.5]", Variant() } };
			const int c = std::uniform_int_distribution<int>(0, 7)(p_gen);
			tree->constant_text = constants[c].text;
			tree->constant = c == 7 ? Variant(array_of({ 1, 2.5 })) : constants[c].value;
		}
		return tree;
	}
	tree->op = std::uniform_int_distribution<int>(0, std::size(OperatorTree::ops) - 1)(p_gen);
	tree->left = random_operator_tree(p_gen, p_depth - 1);
	if (!OperatorTree::ops[tree->op].unary) {
		tree->right = random_operator_tree(p_gen, p_depth - 1);
	}
	return tree;
}

// Same type and value; NaN equals NaN.
bool same_result(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
	}
	return p_a == p_b;
}

TEST_F(ExpressionTest, OperatorsMatchTheValueOperatorsOnRandomInputs) {
	std::mt19937 gen(4242);
	std::uniform_int_distribution<int> kind(0, 9);
	std::uniform_int_distribution<int> small(-4, 4);
	std::uniform_real_distribution<double> real(-3.0, 3.0);
	auto random_input = [&]() -> Variant {
		switch (kind(gen)) {
			case 0:
			case 1:
			case 2:
				return (int64_t)small(gen);
			case 3:
				return (int64_t)INT64_MAX - (small(gen) + 4); // Up to 8 below the largest integer.
			case 4:
			case 5:
			case 6:
				return real(gen);
			case 7:
				return small(gen) > 0;
			case 8:
				return std::nan("");
			default:
				return "s";
		}
	};
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	names.push_back("z");
	int failures = 0;
	for (int t = 0; t < 400; t++) {
		const std::unique_ptr<OperatorTree> tree = random_operator_tree(gen, 1 + t % 5);
		const std::string text = tree->text();
		ASSERT_EQ(expr->parse(String::utf8(text.c_str()), names), OK) << text << ": " << to_std(expr->get_error_text());
		// The same tree with inputs of changing types.
		for (int run = 0; run < 8; run++) {
			const Array inputs = array_of({ random_input(), random_input(), random_input() });
			Variant want;
			std::string want_error;
			const bool want_ok = tree->evaluate(inputs, want, want_error);
			const Variant got = expr->execute(inputs, nullptr, false);
			ASSERT_EQ(expr->has_execute_failed(), !want_ok) << text << " with " << to_std(Variant(inputs).stringify());
			if (want_ok) {
				ASSERT_TRUE(same_result(got, want)) << text << " with " << to_std(Variant(inputs).stringify()) << ": " << to_std(got.stringify()) << " != " << to_std(want.stringify());
			} else {
				failures++;
				ASSERT_EQ(to_std(expr->get_error_text()), want_error) << text << " with " << to_std(Variant(inputs).stringify());
			}
		}
	}
	EXPECT_GT(failures, 100); // Refused operators were met, not only valid ones.
}

TEST_F(ExpressionTest, ArithmeticMatchesDoubleArithmetic) {
	struct Case {
		const char *text;
		std::function<Variant(double, double)> compute;
	};
	const Case cases[] = {
		{ "x * 2.0 + y", [](double x, double y) { return Variant(x * 2.0 + y); } },
		{ "(x + y) * (x - y) / 2.0", [](double x, double y) { return Variant((x + y) * (x - y) / 2.0); } },
		{ "x * x + y * y - 2.0 * x * y + 1.0", [](double x, double y) { return Variant(x * x + y * y - 2.0 * x * y + 1.0); } },
		{ "(x > 1.0 and y < 10.0) or x == y", [](double x, double y) { return Variant((x > 1.0 && y < 10.0) || x == y); } },
		{ "((x + 1.0) * (y + 2.0) - (x - 3.0) * (y - 4.0)) / ((x * y) + 5.0) ** 2.0", [](double x, double y) { return Variant(((x + 1.0) * (y + 2.0) - (x - 3.0) * (y - 4.0)) / std::pow((x * y) + 5.0, 2.0)); } },
		{ "-x / y", [](double x, double y) { return Variant(-x / y); } },
	};
	std::mt19937 gen(99);
	std::uniform_real_distribution<double> real(-20.0, 20.0);
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	for (const Case &c : cases) {
		ASSERT_EQ(expr->parse(c.text, names), OK) << c.text;
		for (int i = 0; i < 2000; i++) {
			const double x = i == 0 ? 0.0 : real(gen);
			const double y = i == 0 ? -0.0 : i == 1 ? x : real(gen);
			const Variant got = expr->execute(array_of({ x, y }), nullptr, false);
			ASSERT_FALSE(expr->has_execute_failed()) << c.text;
			ASSERT_TRUE(same_result(got, c.compute(x, y))) << c.text << " at " << x << ", " << y << ": " << to_std(got.stringify());
		}
	}
}

TEST_F(ExpressionTest, InputsChangedByACallAreReadAfresh) {
	// The method grows the inputs array itself, so its storage moves; the
	// operands read after the call must come from the new storage.
	ExpressionTarget *target = memnew(ExpressionTarget);
	Array inputs = array_of({ 2.5, 4 });
	target->grown = inputs;
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	ASSERT_EQ(expr->parse("x + grow() + x * y + (x - y) + [x, y][1] + x", names), OK);
	EXPECT_EQ(expr->execute(inputs, target, false), Variant(2.5 + 1 + 2.5 * 4 + (2.5 - 4) + 4 + 2.5));
	EXPECT_FALSE(expr->has_execute_failed());
	EXPECT_EQ(inputs.size(), 1002);

	// Formatting the object into a text runs its code, within the operator.
	inputs.resize(2);
	inputs[1] = "%s";
	ASSERT_EQ(expr->parse("y + (y % self) + y", names), OK);
	EXPECT_EQ(expr->execute(inputs, target, false), Variant("%sT%s"));
	EXPECT_FALSE(expr->has_execute_failed()) << to_std(expr->get_error_text());
	EXPECT_EQ(inputs.size(), 1002);
	target->grown = Array();
	memdelete(target);
}

TEST_F(ExpressionTest, EvaluationDepthLimitIsExact) {
	// A chain of n operators puts its deepest operand n levels down: it runs
	// up to one level below the limit, at any mix of node kinds.
	const int limit = Expression::MAX_EXECUTION_DEPTH;
	const std::string exec_limit = "Expression nesting exceeds the limit of " + std::to_string(limit) + " levels.";
	EXPECT_EQ(eval("1" + repeat(" + 1", limit - 1)), Variant(limit));
	EXPECT_EQ(exec_error("1" + repeat(" + 1", limit)), exec_limit);
	EXPECT_EQ(eval("$0" + repeat(" + $0", limit - 1), array_of({ 2 })), Variant(2 * limit));
	EXPECT_EQ(exec_error("$0" + repeat(" + $0", limit), array_of({ 2 })), exec_limit);
	EXPECT_EQ(eval(repeat("- ", limit - 1) + "$0", array_of({ 1.5 })), Variant(-1.5));
	EXPECT_EQ(exec_error(repeat("- ", limit) + "$0", array_of({ 1.5 })), exec_limit);
	// The array literal's element sits two levels below the negations.
	EXPECT_EQ(eval(repeat("- ", limit - 3) + "[1][0]"), Variant(-1));
	EXPECT_EQ(exec_error(repeat("- ", limit - 2) + "[1][0]"), exec_limit);
}

} // namespace

// Without stand-ins the evaluator reaches the registered utility functions,
// their count checks and, in const-calls-only mode, refuses those with effects.
TEST(ExpressionUtilityRegistry, CallsTheRegisteredFunctions) {
	ClassDB::register_class<Expression>();
	Ref<Expression> expr;
	expr.instantiate();
	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "str(1, \"a\", null)", "1a<null>" },
		{ "type_string(typeof(1.5))", "float" },
		{ "error_string(48)", "Printer on fire" },
		{ "type_convert(\"12\", 2) + 1", 13 },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(expr->parse(c.text), OK) << c.text << ": " << to_std(expr->get_error_text());
		EXPECT_EQ(expr->execute(Array(), nullptr, false, true), c.expected) << c.text;
		EXPECT_FALSE(expr->has_execute_failed()) << c.text << ": " << to_std(expr->get_error_text());
	}
	ErrorCapture capture;
	EXPECT_EQ(expr->parse("typeof(1, 2)"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(to_std(expr->get_error_text()), "Builtin func 'typeof' expects 1 argument(s).");
	ASSERT_EQ(expr->parse("randi()"), OK);
	expr->execute(Array(), nullptr, false, true);
	EXPECT_TRUE(expr->has_execute_failed());
}
