// JSON reading and writing beside RapidJSON's DOM and nlohmann::json, on two
// real documents (the ISO 639-3 and ISO 3166-2 code lists) and a generated
// float-heavy one.
//
// The engine reads a String of code points and builds Variants: every number
// a double, every object an insertion-ordered Dictionary with String keys.
// The UTF-8 to String decoding (and the String to UTF-8 encoding after
// writing) is measured on its own, so "parse" and "stringify" are the JSON
// work alone; add the two for the whole trip from and to bytes. The peers
// work on UTF-8 bytes directly. RapidJSON parses with full precision so that
// its numbers are as exact as the engine's; nlohmann's ordered_json keeps
// members in insertion order, as a Dictionary does. The engine writes with full
// precision (shortest round-trip digits), as the peers do, and without
// sorting keys. Bytes/s is always the UTF-8 size of the document.

#include "bench_core.h"

#include "core/io/json.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::string load(const char *p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 2000 records of an id, a 3-vector, a 4x4 matrix and a weight (about 900 KB).
std::string make_floats() {
	std::mt19937_64 rng(11);
	std::uniform_real_distribution<double> real(-1e4, 1e4);
	std::string out = "[";
	char buf[64];
	for (int i = 0; i < 2000; i++) {
		out += i ? ",\n{\"id\":" : "\n{\"id\":";
		out += std::to_string(i);
		out += ",\"pos\":[";
		for (int k = 0; k < 3; k++) {
			snprintf(buf, sizeof(buf), k ? ",%.17g" : "%.17g", real(rng));
			out += buf;
		}
		out += "],\"m\":[";
		for (int k = 0; k < 16; k++) {
			snprintf(buf, sizeof(buf), k ? ",%.17g" : "%.17g", real(rng) * 1e-6);
			out += buf;
		}
		snprintf(buf, sizeof(buf), "],\"w\":%.17g}", real(rng) / 3.0);
		out += buf;
	}
	out += "\n]";
	return out;
}

const std::string &document(int p_which) {
	static const std::string docs[3] = {
		load("/usr/share/iso-codes/json/iso_639-3.json"),
		load("/usr/share/iso-codes/json/iso_3166-2.json"),
		make_floats(),
	};
	return docs[p_which];
}

const char *const DOC_NAMES[3] = { "iso_639-3", "iso_3166-2", "floats" };

bool check_document(benchmark::State &p_state, const std::string &p_doc) {
	if (p_doc.empty()) {
		p_state.SkipWithError("document missing");
		return false;
	}
	return true;
}

void set_bytes(benchmark::State &p_state, const std::string &p_doc) {
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(p_doc.size()));
}

/* Engine */

void bm_utf8_to_string(benchmark::State &p_state, int p_which) {
	resource_bench_core_setup();
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	for (auto _ : p_state) {
		String text = String::utf8(doc.data(), (int64_t)doc.size());
		benchmark::DoNotOptimize(text);
	}
	set_bytes(p_state, doc);
}

void bm_json_parse(benchmark::State &p_state, int p_which) {
	resource_bench_core_setup();
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	const String text = String::utf8(doc.data(), (int64_t)doc.size());
	for (auto _ : p_state) {
		Variant data;
		String message;
		int line = 0;
		if (JSON::_read_document(text, data, message, line) != OK) {
			p_state.SkipWithError("parse failed");
			return;
		}
		benchmark::DoNotOptimize(data);
	}
	set_bytes(p_state, doc);
}

void bm_json_stringify(benchmark::State &p_state, int p_which) {
	resource_bench_core_setup();
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	const Variant data = JSON::parse_string(String::utf8(doc.data(), (int64_t)doc.size()));
	for (auto _ : p_state) {
		String out = JSON::stringify(data, "", false, true);
		benchmark::DoNotOptimize(out);
	}
	set_bytes(p_state, doc);
}

void bm_string_to_utf8(benchmark::State &p_state, int p_which) {
	resource_bench_core_setup();
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	const String text = JSON::stringify(JSON::parse_string(String::utf8(doc.data(), (int64_t)doc.size())), "", false, true);
	for (auto _ : p_state) {
		CharString bytes = text.utf8();
		benchmark::DoNotOptimize(bytes);
	}
	set_bytes(p_state, doc);
}

/* RapidJSON */

void bm_rapidjson_parse(benchmark::State &p_state, int p_which) {
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	for (auto _ : p_state) {
		rapidjson::Document d;
		d.Parse<rapidjson::kParseFullPrecisionFlag>(doc.data(), doc.size());
		if (d.HasParseError()) {
			p_state.SkipWithError("parse failed");
			return;
		}
		benchmark::DoNotOptimize(d);
	}
	set_bytes(p_state, doc);
}

void bm_rapidjson_write(benchmark::State &p_state, int p_which) {
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	rapidjson::Document d;
	d.Parse<rapidjson::kParseFullPrecisionFlag>(doc.data(), doc.size());
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		d.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetString());
	}
	set_bytes(p_state, doc);
}

/* nlohmann::json */

void bm_nlohmann_parse(benchmark::State &p_state, int p_which) {
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	for (auto _ : p_state) {
		nlohmann::ordered_json j = nlohmann::ordered_json::parse(doc);
		benchmark::DoNotOptimize(j);
	}
	set_bytes(p_state, doc);
}

void bm_nlohmann_dump(benchmark::State &p_state, int p_which) {
	const std::string &doc = document(p_which);
	if (!check_document(p_state, doc)) {
		return;
	}
	const nlohmann::ordered_json j = nlohmann::ordered_json::parse(doc);
	for (auto _ : p_state) {
		std::string out = j.dump();
		benchmark::DoNotOptimize(out);
	}
	set_bytes(p_state, doc);
}

// Names are "JSON_<reader or writer>/<document>", so that each engine row
// pairs with the peer row of the same document.
// ratio: JSON_engine_parse JSON_rapidjson_parse
// ratio: JSON_engine_parse JSON_nlohmann_parse
// ratio: JSON_engine_stringify JSON_rapidjson_write
// ratio: JSON_engine_stringify JSON_nlohmann_dump
struct Registration {
	Registration() {
		struct Bench {
			const char *name;
			void (*function)(benchmark::State &, int);
		} benches[] = {
			{ "JSON_utf8_to_String", bm_utf8_to_string },
			{ "JSON_engine_parse", bm_json_parse },
			{ "JSON_rapidjson_parse", bm_rapidjson_parse },
			{ "JSON_nlohmann_parse", bm_nlohmann_parse },
			{ "JSON_engine_stringify", bm_json_stringify },
			{ "JSON_String_to_utf8", bm_string_to_utf8 },
			{ "JSON_rapidjson_write", bm_rapidjson_write },
			{ "JSON_nlohmann_dump", bm_nlohmann_dump },
		};
		for (int which = 0; which < 3; which++) {
			for (const Bench &b : benches) {
				benchmark::RegisterBenchmark((std::string(b.name) + "/" + DOC_NAMES[which]).c_str(), b.function, which)->Unit(benchmark::kMillisecond);
			}
		}
	}
} registration;

} // namespace
