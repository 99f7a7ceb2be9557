#pragma once

// Stand-in for text measurement in the window system's fonts. There are no
// real fonts behind it: every character of a title-bar text is 7 points wide
// and a line is 16 points high.

#include "platform/host/geometry.h"

#include <string>

namespace host {
namespace text_metrics {

// The size, in points, of a text (UTF-8) set in the title-bar font.
Size title_size(const std::string &p_text);

} // namespace text_metrics
} // namespace host
