#pragma once

// A node that shows a part of the scene. Only what the node core reads exists
// so far: a node inside a tree belongs to the nearest viewport above it (or
// itself), and a viewport knows the window it is shown in.

#include "scene/main/node.h"

class Viewport : public Node {
	OVCLASS(Viewport, Node);

public:
	// The window this viewport is shown in: itself for a window, else the
	// window of the viewport above it.
	Window *get_base_window() const;

	Viewport();
	~Viewport() override;
};
