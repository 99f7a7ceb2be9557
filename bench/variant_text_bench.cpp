// Reading the text notation of values against JSON readers on the same
// content (nlohmann-json and RapidJSON), and the reading of float lists
// against std::from_chars.

#include "bench/bench_main.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>

namespace {

// A document of N records: numbers, strings and nested containers.
Variant make_document(int p_records) {
	std::mt19937 rng(3);
	std::uniform_real_distribution<double> real(-1000.0, 1000.0);
	Array records;
	for (int i = 0; i < p_records; i++) {
		Dictionary rec;
		rec["id"] = i;
		rec["name"] = String("item ") + String::num_int64(i) + " \"quoted\"";
		rec["value"] = real(rng);
		Array pos;
		for (int k = 0; k < 3; k++) {
			pos.push_back(real(rng));
		}
		rec["pos"] = pos;
		Array tags;
		tags.push_back("alpha");
		tags.push_back("beta");
		rec["tags"] = tags;
		Dictionary child;
		child["enabled"] = (i % 2) == 0;
		child["weights"] = pos.duplicate();
		rec["child"] = child;
		records.push_back(rec);
	}
	return records;
}

// The same content as JSON (the text notation of these types is JSON-like
// already: strings, numbers, arrays, dictionaries, true and false).
std::string document_text(const Variant &p_doc) {
	String text;
	VariantWriter::write_to_string(p_doc, text);
	return std::string(text.utf8().get_data());
}

std::string json_text(int p_records) {
	// The writer's text of these values differs from JSON only in spacing and
	// number spelling, which JSON readers accept as well.
	return document_text(make_document(p_records));
}

void BM_TextParse(benchmark::State &p_state) {
	const String text = String::utf8(document_text(make_document((int)p_state.range(0))).c_str());
	for (auto _ : p_state) {
		VariantParser::StreamString ss;
		ss.s = text;
		Variant v;
		String err;
		int line = 1;
		Error e = VariantParser::parse(&ss, v, err, line);
		if (e != OK) {
			p_state.SkipWithError(err.utf8().get_data());
			return;
		}
		benchmark::DoNotOptimize(v);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.length());
}
BENCHMARK(BM_TextParse)->Arg(1000)->Arg(20000);
// ratio: BM_TextParse BM_NlohmannJsonParse
// ratio: BM_TextParse BM_RapidJsonParse

void BM_NlohmannJsonParse(benchmark::State &p_state) {
	const std::string text = json_text((int)p_state.range(0));
	for (auto _ : p_state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.size());
}
BENCHMARK(BM_NlohmannJsonParse)->Arg(1000)->Arg(20000);

void BM_RapidJsonParse(benchmark::State &p_state) {
	const std::string text = json_text((int)p_state.range(0));
	for (auto _ : p_state) {
		rapidjson::Document d;
		d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
		if (d.HasParseError()) {
			p_state.SkipWithError("RapidJSON parse error");
			return;
		}
		benchmark::DoNotOptimize(d);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text.size());
}
BENCHMARK(BM_RapidJsonParse)->Arg(1000)->Arg(20000);

// N random floats written with nine significant digits, comma-separated.
std::string float_list(int p_count, bool p_single) {
	std::mt19937 rng(11);
	std::uniform_real_distribution<double> real(-1e6, 1e6);
	std::string out;
	char buf[64];
	for (int i = 0; i < p_count; i++) {
		const double d = p_single ? (double)(float)real(rng) : real(rng);
		snprintf(buf, sizeof(buf), p_single ? "%.9g" : "%.17g", d);
		if (i) {
			out += ", ";
		}
		out += buf;
	}
	return out;
}

// Reads one packed float array of n elements: 32-bit when the second
// argument is 1, 64-bit when it is 0.
void text_float_list(benchmark::State &p_state, int n, bool f32) {
	const String text = String::utf8(((f32 ? "PackedFloat32Array(" : "PackedFloat64Array(") + float_list(n, f32) + ")").c_str());
	for (auto _ : p_state) {
		VariantParser::StreamString ss;
		ss.s = text;
		Variant v;
		String err;
		int line = 1;
		VariantParser::parse(&ss, v, err, line);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}
void BM_TextFloatList(benchmark::State &p_state) {
	text_float_list(p_state, (int)p_state.range(0), p_state.range(1) != 0);
}
BENCHMARK(BM_TextFloatList)->Args({ 100000, 1 })->Args({ 100000, 0 });

// The same lists under names of their own with the peer's arguments.
void BM_TextFloat32List(benchmark::State &p_state) {
	text_float_list(p_state, (int)p_state.range(0), true);
}
void BM_TextFloat64List(benchmark::State &p_state) {
	text_float_list(p_state, (int)p_state.range(0), false);
}
BENCHMARK(BM_TextFloat32List)->Arg(100000);
BENCHMARK(BM_TextFloat64List)->Arg(100000);

template <typename T>
void BM_FromCharsList(benchmark::State &p_state) {
	const int n = (int)p_state.range(0);
	const std::string text = float_list(n, sizeof(T) == 4);
	std::vector<T> out;
	out.reserve(n);
	for (auto _ : p_state) {
		out.clear();
		const char *p = text.data();
		const char *end = p + text.size();
		while (p < end) {
			T v;
			std::from_chars_result r = std::from_chars(p, end, v);
			out.push_back(v);
			p = r.ptr;
			while (p < end && (*p == ',' || *p == ' ')) {
				p++;
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}
BENCHMARK(BM_FromCharsList<float>)->Arg(100000);
BENCHMARK(BM_FromCharsList<double>)->Arg(100000);
// ratio: BM_TextFloat32List BM_FromCharsList<float>
// ratio: BM_TextFloat64List BM_FromCharsList<double>

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	return bench_main::run_benchmarks(argc, argv);
}
