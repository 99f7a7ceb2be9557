#pragma once

// A viewport with a window of its own. Only the type the scene tree uses as
// its root exists so far.

#include "scene/main/viewport.h"

class Window : public Viewport {
	OVCLASS(Window, Viewport);

public:
	Window();
	~Window() override;
};
