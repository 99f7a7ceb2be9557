// Writing values as text: a document of records (numbers, strings, nested
// arrays and dictionaries) beside nlohmann-json's dump of the same content,
// and single floats beside std::to_chars's shortest form.

#include "bench/bench_main.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RECORDS = 2000;

struct Record {
	int64_t id;
	std::string name;
	double score;
	std::vector<std::string> tags;
	double pos[3];
};

const std::vector<Record> &records() {
	static const std::vector<Record> list = [] {
		std::mt19937_64 rng(42);
		std::uniform_real_distribution<double> real(-1000.0, 1000.0);
		std::vector<Record> out;
		for (int i = 0; i < RECORDS; i++) {
			Record r;
			r.id = (int64_t)(rng() >> 20);
			r.name = "record \"" + std::to_string(i) + "\" of the set";
			r.score = real(rng);
			for (int t = 0; t < 3; t++) {
				r.tags.push_back("tag" + std::to_string(rng() % 100));
			}
			for (double &p : r.pos) {
				p = real(rng);
			}
			out.push_back(r);
		}
		return out;
	}();
	return list;
}

Variant engine_document() {
	Array list;
	for (const Record &r : records()) {
		Dictionary d;
		d["id"] = r.id;
		d["name"] = String::utf8(r.name.c_str());
		d["score"] = r.score;
		Array tags;
		for (const std::string &t : r.tags) {
			tags.push_back(String::utf8(t.c_str()));
		}
		d["tags"] = tags;
		Array pos;
		for (double p : r.pos) {
			pos.push_back(p);
		}
		d["pos"] = pos;
		list.push_back(d);
	}
	Dictionary root;
	root["records"] = list;
	root["count"] = RECORDS;
	return root;
}

nlohmann::json json_document() {
	nlohmann::json list = nlohmann::json::array();
	for (const Record &r : records()) {
		nlohmann::json d;
		d["id"] = r.id;
		d["name"] = r.name;
		d["score"] = r.score;
		d["tags"] = r.tags;
		d["pos"] = { r.pos[0], r.pos[1], r.pos[2] };
		list.push_back(d);
	}
	nlohmann::json root;
	root["records"] = list;
	root["count"] = RECORDS;
	return root;
}

void BM_Writer_Document(benchmark::State &state) {
	const Variant doc = engine_document();
	String text;
	for (auto _ : state) {
		VariantWriter::write_to_string(doc, text);
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetBytesProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_Writer_Document);

void BM_NlohmannJson_Dump(benchmark::State &state) {
	const nlohmann::json doc = json_document();
	std::string text;
	for (auto _ : state) {
		text = doc.dump();
		benchmark::DoNotOptimize(text.data());
	}
	state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_NlohmannJson_Dump);
// ratio: BM_Writer_Document BM_NlohmannJson_Dump

const std::vector<double> &doubles() {
	static const std::vector<double> list = [] {
		std::mt19937_64 rng(7);
		std::uniform_real_distribution<double> real(-1e6, 1e6);
		std::vector<double> out(4096);
		for (double &d : out) {
			d = real(rng);
		}
		return out;
	}();
	return list;
}

void BM_Writer_Float(benchmark::State &state) {
	const std::vector<double> &list = doubles();
	String text;
	size_t i = 0;
	for (auto _ : state) {
		VariantWriter::write_to_string(list[i++ & 4095], text);
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Writer_Float);

void BM_ToChars_Float(benchmark::State &state) {
	const std::vector<double> &list = doubles();
	char buf[64];
	size_t i = 0;
	for (auto _ : state) {
		const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), list[i++ & 4095]);
		benchmark::DoNotOptimize(res.ptr);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToChars_Float);
// ratio: BM_Writer_Float BM_ToChars_Float

// Float-exact doubles (whole numbers, halves) take the 32-bit digits after a
// read-back check: the dearer path of the float text.
void BM_Writer_FloatExact(benchmark::State &state) {
	String text;
	int64_t i = 0;
	for (auto _ : state) {
		VariantWriter::write_to_string((double)(i++ & 4095) * 0.5, text);
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Writer_FloatExact);

void BM_Writer_PackedFloat32(benchmark::State &state) {
	Vector<float> data;
	for (double d : doubles()) {
		data.push_back((float)d);
	}
	const Variant value = data;
	String text;
	for (auto _ : state) {
		VariantWriter::write_to_string(value, text);
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetItemsProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Writer_PackedFloat32);

} // namespace

int main(int argc, char **argv) {
	StringName::setup();
	Variant::register_types();
	const int result = bench_main::run_benchmarks(argc, argv);
	Variant::unregister_types();
	StringName::cleanup();
	return result;
}
