#pragma once

// The red-black tree under `RBMap` and `RBSet`. Nodes are linked by pointers and
// never move while they are in a tree, so a pointer to an element stays valid
// until that element is erased. Absent children are null. The balancing code is
// shared by every instantiation and lives out of line.

#include "core/typedefs.h"

class RBTree {
public:
	struct Node {
		Node *left = nullptr;
		Node *right = nullptr;
		Node *parent = nullptr;
		bool red = true;
	};

	// Rebalances after p_node was linked in as a leaf.
	static void insert_fixup(Node *&r_root, Node *p_node);
	// Unlinks p_node (without freeing it) and rebalances.
	static void erase(Node *&r_root, Node *p_node);

	static Node *first(Node *p_root);
	static Node *last(Node *p_root);
	// In-order neighbours; null past either end.
	static Node *next(const Node *p_node);
	static Node *prev(const Node *p_node);

private:
	static void _rotate_left(Node *&r_root, Node *p_node);
	static void _rotate_right(Node *&r_root, Node *p_node);
	static void _replace_child(Node *&r_root, Node *p_old, Node *p_new);
	static void _erase_fixup(Node *&r_root, Node *p_node, Node *p_parent);
};
