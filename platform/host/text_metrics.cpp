#include "platform/host/text_metrics.h"

namespace host {
namespace text_metrics {

static constexpr double CHARACTER_WIDTH = 7.0;
static constexpr double LINE_HEIGHT = 16.0;

Size title_size(const std::string &p_text) {
	// Count characters, not bytes: continuation bytes (10xxxxxx) add nothing.
	size_t characters = 0;
	for (unsigned char c : p_text) {
		if ((c & 0xC0) != 0x80) {
			characters++;
		}
	}
	return Size{ double(characters) * CHARACTER_WIDTH, LINE_HEIGHT };
}

} // namespace text_metrics
} // namespace host
