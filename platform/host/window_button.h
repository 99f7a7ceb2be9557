#pragma once

// Stand-in for the window system's standard title-bar buttons made as views
// of their own (close, miniaturize, zoom), for a view that shows them away
// from the title bar. Stand-in choice: every button is 14 by 16 points.

#include "platform/host/view.h"

#include <cstdint>
#include <memory>

namespace host {

class WindowButton : public View {
	int kind = 0;

public:
	static constexpr double WIDTH = 14.0;
	static constexpr double HEIGHT = 16.0;

	// A new button of the kind (`Window::ButtonKind`) for the style mask.
	static std::shared_ptr<WindowButton> standard(int p_kind, uint64_t p_style_mask) {
		std::shared_ptr<WindowButton> button = std::make_shared<WindowButton>();
		button->kind = p_kind;
		button->set_frame(Rect(0, 0, WIDTH, HEIGHT));
		return button;
	}
	int get_kind() const { return kind; }
};

} // namespace host
