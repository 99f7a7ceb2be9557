// Structured text parsing on outside text: the first byte picks the parser
// kind, the second the argument list of the list kind (its delimiter taken
// from the bytes up to the first zero), the rest is the text as UTF-8.
// Every range lies on the text, ranges come in order without overlapping,
// and every direction is one that the parsers give.

#include "core/config/project_settings.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"
#include "tests/support/glyph_text_server.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	static GlyphTextServer *server = [] {
		if (ProjectSettings::get_singleton() == nullptr) {
			memnew(ProjectSettings);
		}
		return memnew(GlyphTextServer);
	}();
	if (p_size < 2) {
		return 0;
	}
	const int kind = p_data[0] % 8;
	const int args_form = p_data[1] % 5;
	p_data += 2;
	p_size -= 2;

	Array args;
	if (args_form != 0) {
		const uint8_t *zero = (const uint8_t *)memchr(p_data, 0, p_size);
		const size_t n = zero ? (size_t)(zero - p_data) : 0;
		const String delimiter = fuzz::to_text(p_data, n);
		if (zero) {
			p_data += n + 1;
			p_size -= n + 1;
		}
		switch (args_form) {
			case 1:
				args.push_back(delimiter);
				break;
			case 2:
				args.push_back(StringName(delimiter));
				break;
			case 3:
				args.push_back(delimiter);
				args.push_back(delimiter);
				break;
			default:
				args.push_back((int64_t)n);
				break;
		}
	}
	const String text = fuzz::to_text(p_data, p_size);
	const int len = text.length();

	const TypedArray<Vector3i> ranges = server->parse_structured_text((TextServer::StructuredTextParser)kind, args, text);
	FUZZ_CHECK(ranges.get_typed_builtin() == Variant::VECTOR3I);
	int prev_end = 0;
	for (int i = 0; i < ranges.size(); i++) {
		const Vector3i r = ranges[i];
		FUZZ_CHECK(r.x >= 0 && r.x <= r.y && r.y <= len);
		FUZZ_CHECK(r.x >= prev_end);
		FUZZ_CHECK(r.z == TextServer::DIRECTION_AUTO || r.z == TextServer::DIRECTION_LTR || r.z == TextServer::DIRECTION_INHERITED);
		prev_end = r.y;
	}
	if (kind == TextServer::STRUCTURED_TEXT_DEFAULT || kind == TextServer::STRUCTURED_TEXT_CUSTOM || kind == 7) {
		FUZZ_CHECK(ranges.size() == 1);
	}
	return 0;
}
