#include "core/variant/variant_op.h"

// The four operator tables, indexed by operator, left type and right type.
// Written once by register_variant_operators, read lock-free afterwards. An
// unregistered row holds NIL and three null forms.
static Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static OperatorEvaluator operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static ValidatedOperatorEvaluator validated_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static PtrOperatorEvaluator ptr_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

static const char *operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

void variant_op_set_row(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return, OperatorEvaluator p_evaluate, ValidatedOperatorEvaluator p_validated, PtrOperatorEvaluator p_ptr) {
	operator_return_types[p_op][p_left][p_right] = p_return;
	operator_evaluators[p_op][p_left][p_right] = p_evaluate;
	validated_operator_evaluators[p_op][p_left][p_right] = p_validated;
	ptr_operator_evaluators[p_op][p_left][p_right] = p_ptr;
}

void variant_op_prepare_result(Variant *r_ret, Variant::Type p_type) {
	VariantInternal::initialize(r_ret, p_type);
}

void register_variant_operators() {
	memset(operator_return_types, 0, sizeof(operator_return_types));
	memset(operator_evaluators, 0, sizeof(operator_evaluators));
	memset(validated_operator_evaluators, 0, sizeof(validated_operator_evaluators));
	memset(ptr_operator_evaluators, 0, sizeof(ptr_operator_evaluators));

	variant_op_register_comparison();
	variant_op_register_arithmetic();
	variant_op_register_xform();
	variant_op_register_bitwise();
	variant_op_register_logic();
	variant_op_register_containment();
	variant_op_register_string();
	variant_op_register_array();
}

void unregister_variant_operators() {
}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	// The answer is always written: a caller that reads it after a refused call
	// must not take stale memory for success.
	r_valid = false;
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Variant::Type type_a = p_a.get_type();
	const Variant::Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

	const OperatorEvaluator ev = operator_evaluators[p_op][type_a][type_b];
	if (!ev) [[unlikely]] {
		r_ret.clear();
		r_ret._data._words[0] = 0;
		r_ret._data._words[1] = 0;
		return;
	}

	ev(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return operator_return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_evaluators[p_operator][p_type_a][p_type_b];
}

Variant::PtrOperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_evaluators[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
	return operator_names[p_op];
}
