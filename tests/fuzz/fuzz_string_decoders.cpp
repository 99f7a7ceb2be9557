// The string decoders: UTF-8, UTF-16 and UTF-32 parsing of raw bytes, and the
// text decoders (percent/URI decoding, C and XML unescaping, hex, numbers,
// paths) and parse_url over the input read as UTF-8. The first byte picks
// the decoder.

#include "core/string/ustring.h"
#include "fuzz_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 1) {
		return 0;
	}
	const uint8_t which = p_data[0];
	const uint8_t *d = p_data + 1;
	const size_t n = p_size - 1;
	switch (which % 6) {
		case 0: {
			String s;
			(void)s.append_utf8((const char *)d, (int64_t)n);
			(void)s.utf8();
			(void)s.utf16();
			break;
		}
		case 1: {
			std::vector<char16_t> units(n / 2);
			for (size_t i = 0; i < units.size(); i++) {
				units[i] = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
			}
			String s;
			(void)s.append_utf16(units.data(), (int64_t)units.size(), (which & 0x80) == 0);
			(void)s.utf8();
			break;
		}
		case 2: {
			std::vector<char32_t> units(n / 4);
			for (size_t i = 0; i < units.size(); i++) {
				units[i] = char32_t(d[4 * i] | (d[4 * i + 1] << 8) | (d[4 * i + 2] << 16) | (uint32_t(d[4 * i + 3]) << 24));
			}
			const String s = String::utf32(units.data(), (int64_t)units.size());
			(void)s.utf8();
			(void)s.utf16();
			break;
		}
		case 3: {
			const String s = String::utf8((const char *)d, (int64_t)n);
			(void)s.uri_decode();
			(void)s.uri_file_decode();
			(void)s.c_unescape();
			(void)s.xml_unescape();
			(void)s.json_escape();
			(void)s.hex_decode();
			break;
		}
		case 4: {
			const String s = String::utf8((const char *)d, (int64_t)n);
			(void)s.to_int();
			(void)s.to_float();
			(void)s.hex_to_int();
			(void)s.bin_to_int();
			(void)s.is_valid_float();
			(void)s.is_valid_int();
			(void)s.is_valid_ip_address();
			(void)s.is_valid_html_color();
			(void)s.split_floats(",");
			(void)s.simplify_path();
			break;
		}
		case 5: {
			const String s = String::utf8((const char *)d, (int64_t)n);
			String scheme, host, path, fragment;
			int port = 0;
			(void)s.parse_url(scheme, host, port, path, fragment);
			break;
		}
	}
	return 0;
}
