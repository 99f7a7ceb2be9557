#include "core/string/plural_rules.h"

#include "core/math/expression.h"
#include "core/variant/array.h"

namespace {

// The one input of every node's expression.
const Vector<String> &input_names() {
	static const Vector<String> names = { "n" };
	return names;
}

} // namespace

PluralRules::PluralRules(int32_t p_nplurals, const String &p_plural_expression) :
		form_cache(FORM_CACHE_CAPACITY),
		nplurals(p_nplurals),
		plural_expression(p_plural_expression) {
}

PluralRules::~PluralRules() {
}

int PluralRules::_find_outside_parentheses(const String &p_text, char32_t p_character) {
	// Nesting is not counted: the first closing parenthesis ends the skipped run.
	bool inside = false;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (inside) {
			if (c == ')') {
				inside = false;
			}
			continue;
		}
		if (c == '(') {
			inside = true;
		} else if (c == p_character) {
			return i;
		}
	}
	return -1;
}

bool PluralRules::_parse_conditional(const String &p_text, const Ref<EQNode> &p_node, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > MAX_CONDITIONAL_DEPTH, false, "Invalid plural rules format. `plural` expression nests conditionals too deeply.");

	String rule = p_text;
	// One pair of parentheses around the whole rule is removed.
	if (rule.begins_with("(") && rule.ends_with(")")) {
		int depth = 0;
		for (int i = 1; i < rule.length() - 1 && depth >= 0; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			rule = rule.substr(1, rule.length() - 2);
		}
	}

	const int q = rule.is_empty() ? -1 : _find_outside_parentheses(rule, '?');
	if (q == -1) {
		p_node->text = rule.strip_edges();
		return true;
	}
	const int c = _find_outside_parentheses(rule, ':');
	// Without a colon the false branch would be the whole text again.
	ERR_FAIL_COND_V_MSG(c == -1, false, vformat("Invalid plural rules format. Missing ':' after '?' in `plural` expression \"%s\".", rule));

	p_node->text = rule.substr(0, q).strip_edges();
	p_node->when_true.instantiate();
	p_node->when_false.instantiate();
	const String true_text = c > q ? rule.substr(q + 1, c - q - 1).strip_edges() : String();
	if (!_parse_conditional(true_text, p_node->when_true, p_depth + 1)) {
		return false;
	}
	return _parse_conditional(rule.substr(c + 1).strip_edges(), p_node->when_false, p_depth + 1);
}

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_eq = p_rules.find_char('=');
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi_col = p_rules.find_char(';', nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String nplurals_str = p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");

	// The value saturates, so a huge count stays huge rather than wrapping.
	const int64_t nplurals64 = nplurals_str.to_int();
	const int32_t nplurals = nplurals64 > INT32_MAX ? INT32_MAX : (nplurals64 < INT32_MIN ? INT32_MIN : (int32_t)nplurals64);
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

	const int expression_eq = p_rules.find_char('=', nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	const int expression_start = expression_eq + 1;
	int expression_end = p_rules.rfind_char(';');
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	PluralRules *rules = memnew(PluralRules(nplurals, p_rules.substr(expression_start, expression_end - expression_start).strip_edges()));
	rules->root.instantiate();
	if (!_parse_conditional(rules->plural_expression, rules->root, 0)) {
		memdelete(rules);
		return nullptr;
	}
	rules->expr.instantiate();
	return rules;
}

int32_t PluralRules::_eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return p_result;
	}

	const Error err = expr->parse(p_node->text, input_names());
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->text, expr->get_error_text()));

	// Rules come from translation files: only constant calls may run.
	const Variant result = expr->execute(p_input, nullptr, true, true);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->text));

	if (result.booleanize()) {
		return _eq_test(p_input, p_node->when_true, result);
	}
	return _eq_test(p_input, p_node->when_false, result);
}

int32_t PluralRules::get_form_index(int32_t p_n) {
	if (form_cache.has(p_n)) {
		return form_cache.get(p_n);
	}
	Array input;
	input.push_back(p_n);
	const int32_t index = _eq_test(input, root, 0);
	form_cache.insert(p_n, index);
	return index;
}
