// XML pull parsing of real files: XMLParser reading the bytes in place beside
// libxml2's pull parser (xmlTextReader) over the same bytes in memory.
//
// Both sides visit every node and take its name, its text and every
// attribute's name and value; XMLParser hands them out as decoded Strings,
// libxml2 as UTF-8 byte strings it owns. libxml2 also checks well-formedness,
// normalizes attribute values and applies DTD defaults; XMLParser does none
// of that. Bytes/s is the file size per pass.

#include "bench_core.h"

#include "core/io/xml_parser.h"

#include <libxml/xmlreader.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

const char *FREEDESKTOP_MIME = "/usr/share/mime/packages/freedesktop.org.xml";
const char *ISO_639_3 = "/usr/share/xml/iso-codes/iso_639-3.xml";

std::string load(const char *p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void bm_xml_parser(benchmark::State &p_state, const char *p_path) {
	resource_bench_core_setup();
	const std::string content = load(p_path);
	if (content.empty()) {
		p_state.SkipWithError("file missing");
		return;
	}
	Ref<XMLParser> parser;
	parser.instantiate();
	int64_t nodes = 0;
	for (auto _ : p_state) {
		parser->_open_buffer((const uint8_t *)content.data(), content.size());
		int64_t sum = 0;
		while (parser->read() == OK) {
			if (parser->get_node_type() == XMLParser::NODE_TEXT) {
				sum += parser->get_node_data().length();
			} else {
				sum += parser->get_node_name().length();
			}
			const int count = parser->get_attribute_count();
			for (int i = 0; i < count; i++) {
				sum += parser->get_attribute_name(i).length() + parser->get_attribute_value(i).length();
			}
			nodes++;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(content.size()));
	p_state.SetItemsProcessed(nodes);
}

void bm_libxml2_reader(benchmark::State &p_state, const char *p_path) {
	const std::string content = load(p_path);
	if (content.empty()) {
		p_state.SkipWithError("file missing");
		return;
	}
	xmlInitParser();
	int64_t nodes = 0;
	for (auto _ : p_state) {
		xmlTextReaderPtr reader = xmlReaderForMemory(content.data(), int(content.size()), p_path, nullptr, XML_PARSE_NONET);
		int64_t sum = 0;
		while (xmlTextReaderRead(reader) == 1) {
			const xmlChar *name = xmlTextReaderConstName(reader);
			sum += name ? xmlStrlen(name) : 0;
			const xmlChar *value = xmlTextReaderConstValue(reader);
			sum += value ? xmlStrlen(value) : 0;
			while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
				sum += xmlStrlen(xmlTextReaderConstName(reader)) + xmlStrlen(xmlTextReaderConstValue(reader));
			}
			nodes++;
		}
		xmlFreeTextReader(reader);
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(content.size()));
	p_state.SetItemsProcessed(nodes);
}

BENCHMARK_CAPTURE(bm_xml_parser, freedesktop_mime, FREEDESKTOP_MIME)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_libxml2_reader, freedesktop_mime, FREEDESKTOP_MIME)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_xml_parser, iso_639_3, ISO_639_3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_libxml2_reader, iso_639_3, ISO_639_3)->Unit(benchmark::kMillisecond);

} // namespace
