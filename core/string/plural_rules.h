#pragma once

// A gettext plural-forms rule ("nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);")
// that maps a count to the index of a plural form. The conditional operator is
// split into a tree of nodes; the text of each node (comparisons, arithmetic,
// logic over the input n) is evaluated by the engine's expression language,
// restricted to constant calls since rules come from translation files. The
// form index of the most recently used counts is cached.
//
// Not safe for use by two threads at once: lookups update the cache and reuse
// one evaluator.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/lru.h"

class Expression;

class PluralRules : public Object {
	OVCLASS(PluralRules, Object);

public:
	// One conditional: the condition text with both branches, or a leaf whose
	// text gives the form index.
	struct EQNode : public RefCounted {
		OVCLASS(EQNode, RefCounted);

	public:
		String text;
		Ref<EQNode> when_true;
		Ref<EQNode> when_false;
	};

	// Deepest nesting of conditionals that `parse` accepts; deeper rules are
	// refused rather than exhausting the stack.
	static constexpr int MAX_CONDITIONAL_DEPTH = 256;

private:
	static constexpr int FORM_CACHE_CAPACITY = 64;

	LRUCache<int32_t, int32_t> form_cache;
	int32_t nplurals = 1;
	String plural_expression;
	Ref<EQNode> root;
	Ref<Expression> expr;

	static bool _parse_conditional(const String &p_text, const Ref<EQNode> &p_node, int p_depth);
	static int _find_outside_parentheses(const String &p_text, char32_t p_character);
	int32_t _eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const;

	PluralRules(int32_t p_nplurals, const String &p_plural_expression);

public:
	// A new object owned by the caller, or null after an error report.
	static PluralRules *parse(const String &p_rules);

	int32_t get_nplurals() const { return nplurals; }
	String get_plural_expression() const { return plural_expression; }
	// Not checked against nplurals: the caller tests it against its own forms.
	int32_t get_form_index(int32_t p_n);

	~PluralRules() override;
};
