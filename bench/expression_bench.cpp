// Expression: parse once and execute many times (what the spin boxes, state
// machine conditions and plural rules do), and the cost of a parse, beside
// muParser on the same arithmetic. muParser compiles to byte code on its first
// evaluation, so its parse cost is measured as setting the text and
// evaluating once; ours is measured both as the parse alone and the same way.

#include "bench/bench_main.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <muParser.h>

namespace {

struct Workload {
	const char *ours;
	const char *muparser;
};

// The same computation written for each language.
const Workload workloads[] = {
	{ "x * 2.0 + y", "x * 2 + y" },
	{ "(x + y) * (x - y) / 2.0", "(x + y) * (x - y) / 2" },
	{ "x * x + y * y - 2.0 * x * y + 1.0", "x * x + y * y - 2 * x * y + 1" },
	{ "(x > 1.0 and y < 10.0) or x == y", "(x > 1 && y < 10) || x == y" },
	{ "((x + 1.0) * (y + 2.0) - (x - 3.0) * (y - 4.0)) / ((x * y) + 5.0) ** 2.0", "((x + 1) * (y + 2) - (x - 3) * (y - 4)) / ((x * y) + 5) ^ 2" },
};

void set_labels(benchmark::State &p_state, int p_index) {
	p_state.SetLabel(workloads[p_index].ours);
}

Vector<String> input_names() {
	Vector<String> names;
	names.push_back("x");
	names.push_back("y");
	return names;
}

Array inputs(double p_x, double p_y) {
	Array a;
	a.push_back(p_x);
	a.push_back(p_y);
	return a;
}

// ratio: BM_ExpressionExecute BM_MuParserEval
// ratio: BM_ExpressionParseAndFirstExecute BM_MuParserParseAndFirstEval
void BM_ExpressionExecute(benchmark::State &p_state) {
	const int index = (int)p_state.range(0);
	Ref<Expression> expr;
	expr.instantiate();
	if (expr->parse(workloads[index].ours, input_names()) != OK) {
		p_state.SkipWithError("parse failed");
		return;
	}
	const Array in = inputs(3.5, 7.25);
	for (auto _ : p_state) {
		Variant r = expr->execute(in);
		benchmark::DoNotOptimize(r);
	}
	set_labels(p_state, index);
}
BENCHMARK(BM_ExpressionExecute)->DenseRange(0, 4);

void BM_MuParserEval(benchmark::State &p_state) {
	const int index = (int)p_state.range(0);
	double x = 3.5;
	double y = 7.25;
	mu::Parser parser;
	parser.DefineVar("x", &x);
	parser.DefineVar("y", &y);
	parser.SetExpr(workloads[index].muparser);
	parser.Eval();
	for (auto _ : p_state) {
		double r = parser.Eval();
		benchmark::DoNotOptimize(r);
	}
	set_labels(p_state, index);
}
BENCHMARK(BM_MuParserEval)->DenseRange(0, 4);

void BM_ExpressionParse(benchmark::State &p_state) {
	const int index = (int)p_state.range(0);
	Ref<Expression> expr;
	expr.instantiate();
	const String text = workloads[index].ours;
	const Vector<String> names = input_names();
	for (auto _ : p_state) {
		Error err = expr->parse(text, names);
		benchmark::DoNotOptimize(err);
	}
	set_labels(p_state, index);
}
BENCHMARK(BM_ExpressionParse)->DenseRange(0, 4);

void BM_ExpressionParseAndFirstExecute(benchmark::State &p_state) {
	const int index = (int)p_state.range(0);
	Ref<Expression> expr;
	expr.instantiate();
	const String text = workloads[index].ours;
	const Vector<String> names = input_names();
	const Array in = inputs(3.5, 7.25);
	for (auto _ : p_state) {
		expr->parse(text, names);
		Variant r = expr->execute(in);
		benchmark::DoNotOptimize(r);
	}
	set_labels(p_state, index);
}
BENCHMARK(BM_ExpressionParseAndFirstExecute)->DenseRange(0, 4);

void BM_MuParserParseAndFirstEval(benchmark::State &p_state) {
	const int index = (int)p_state.range(0);
	double x = 3.5;
	double y = 7.25;
	mu::Parser parser;
	parser.DefineVar("x", &x);
	parser.DefineVar("y", &y);
	const std::string text = workloads[index].muparser;
	for (auto _ : p_state) {
		parser.SetExpr(text);
		double r = parser.Eval();
		benchmark::DoNotOptimize(r);
	}
	set_labels(p_state, index);
}
BENCHMARK(BM_MuParserParseAndFirstEval)->DenseRange(0, 4);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core;
	ClassDB::register_class<Expression>();
	return bench_main::run_benchmarks(argc, argv);
}
