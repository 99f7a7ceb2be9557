// XMLParser over a buffer: every node read, with its attributes.

#include "core/io/xml_parser.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Ref<XMLParser> parser;
	parser.instantiate();
	if (parser->open_buffer(fuzz::to_bytes(p_data, p_size)) != OK) {
		return 0;
	}
	for (int nodes = 0; nodes < 100000 && parser->read() == OK; nodes++) {
		(void)parser->get_node_name();
		(void)parser->get_node_data();
		const int count = parser->get_attribute_count();
		for (int i = 0; i < count; i++) {
			(void)parser->get_named_attribute_value_safe(parser->get_attribute_name(i));
		}
		if (parser->get_node_type() == XMLParser::NODE_ELEMENT && (p_size & 1)) {
			parser->skip_section();
		}
	}
	return 0;
}
