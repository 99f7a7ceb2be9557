#pragma once

// The scene tree's node. Only the type exists so far: the navigation servers
// take a root node by pointer and pass it on to their source geometry parsers
// without touching its members. The node itself comes with the scene tree.

#include "core/object/object.h"

class Node : public Object {
	OVCLASS(Node, Object);
};
