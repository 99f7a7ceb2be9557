#include "core/templates/rb_tree.h"

static _FORCE_INLINE_ bool _is_red(const RBTree::Node *p_node) {
	return p_node && p_node->red;
}

namespace {

using Node = RBTree::Node;

// The balancing steps are written once for one side: Near is the side they
// start from (left or right) and Far the other, so each runs as itself and
// as its mirror image.
using Side = Node *Node::*;

void _replace_child(Node *&r_root, Node *p_old, Node *p_new) {
	Node *parent = p_old->parent;
	if (parent == nullptr) {
		r_root = p_new;
	} else if (parent->left == p_old) {
		parent->left = p_new;
	} else {
		parent->right = p_new;
	}
	if (p_new) {
		p_new->parent = parent;
	}
}

// Turns p_node's Far child into its parent (a left rotation when Near is left).
template <Side Near, Side Far>
void _rotate(Node *&r_root, Node *p_node) {
	Node *pivot = p_node->*Far;
	p_node->*Far = pivot->*Near;
	if (pivot->*Near) {
		(pivot->*Near)->parent = p_node;
	}
	_replace_child(r_root, p_node, pivot);
	pivot->*Near = p_node;
	p_node->parent = pivot;
}

// One step of the insert fixup for a red p_node under a red parent that is
// the Near child of the grandparent; returns the node to go on from.
template <Side Near, Side Far>
Node *_insert_fixup_step(Node *&r_root, Node *p_node) {
	Node *node = p_node;
	Node *parent = node->parent;
	Node *grandparent = parent->parent; // Exists: a red node is never the root.
	Node *uncle = grandparent->*Far;
	if (_is_red(uncle)) {
		parent->red = false;
		uncle->red = false;
		grandparent->red = true;
		return grandparent;
	}
	if (node == parent->*Far) {
		node = parent;
		_rotate<Near, Far>(r_root, node);
		parent = node->parent;
	}
	parent->red = false;
	grandparent->red = true;
	_rotate<Far, Near>(r_root, grandparent);
	return node;
}

} // namespace

void RBTree::insert_fixup(Node *&r_root, Node *p_node) {
	Node *node = p_node;
	node->red = true;
	while (node != r_root && node->parent->red) {
		Node *parent = node->parent;
		if (parent == parent->parent->left) {
			node = _insert_fixup_step<&Node::left, &Node::right>(r_root, node);
		} else {
			node = _insert_fixup_step<&Node::right, &Node::left>(r_root, node);
		}
	}
	r_root->red = false;
}

namespace {

// One step of the erase fixup for a black p_node (maybe null) that is the
// Near child of p_parent and one black short; returns the node to go on
// from, r_root when done, and moves r_parent along.
template <Side Near, Side Far>
Node *_erase_fixup_step(Node *&r_root, Node *&r_parent) {
	Node *parent = r_parent;
	Node *sibling = parent->*Far; // Exists: the removed black node left a deficit on this side.
	if (sibling->red) {
		sibling->red = false;
		parent->red = true;
		_rotate<Near, Far>(r_root, parent);
		sibling = parent->*Far;
	}
	if (!_is_red(sibling->left) && !_is_red(sibling->right)) {
		sibling->red = true;
		r_parent = parent->parent;
		return parent;
	}
	if (!_is_red(sibling->*Far)) {
		(sibling->*Near)->red = false;
		sibling->red = true;
		_rotate<Far, Near>(r_root, sibling);
		sibling = parent->*Far;
	}
	sibling->red = parent->red;
	parent->red = false;
	(sibling->*Far)->red = false;
	_rotate<Near, Far>(r_root, parent);
	return r_root;
}

} // namespace

void RBTree::erase(Node *&r_root, Node *p_node) {
	Node *child; // Takes the place of the node that leaves its position.
	Node *child_parent;
	bool removed_black;

	if (p_node->left && p_node->right) {
		// Two children: the successor is relinked into the node's place, so that
		// no element changes its storage.
		Node *successor = p_node->right;
		while (successor->left) {
			successor = successor->left;
		}
		child = successor->right;
		removed_black = !successor->red;

		if (successor->parent == p_node) {
			child_parent = successor;
		} else {
			child_parent = successor->parent;
			child_parent->left = child;
			if (child) {
				child->parent = child_parent;
			}
			successor->right = p_node->right;
			p_node->right->parent = successor;
		}
		successor->left = p_node->left;
		p_node->left->parent = successor;
		_replace_child(r_root, p_node, successor);
		successor->red = p_node->red;
	} else {
		child = p_node->left ? p_node->left : p_node->right;
		child_parent = p_node->parent;
		removed_black = !p_node->red;
		_replace_child(r_root, p_node, child);
	}

	p_node->left = p_node->right = p_node->parent = nullptr;
	if (removed_black) {
		_erase_fixup(r_root, child, child_parent);
	}
}

void RBTree::_erase_fixup(Node *&r_root, Node *p_node, Node *p_parent) {
	Node *node = p_node;
	Node *parent = p_parent;
	while (node != r_root && !_is_red(node)) {
		if (node == parent->left) {
			node = _erase_fixup_step<&Node::left, &Node::right>(r_root, parent);
		} else {
			node = _erase_fixup_step<&Node::right, &Node::left>(r_root, parent);
		}
	}
	if (node) {
		node->red = false;
	}
}

RBTree::Node *RBTree::first(Node *p_root) {
	Node *node = p_root;
	if (node) {
		while (node->left) {
			node = node->left;
		}
	}
	return node;
}

RBTree::Node *RBTree::last(Node *p_root) {
	Node *node = p_root;
	if (node) {
		while (node->right) {
			node = node->right;
		}
	}
	return node;
}

RBTree::Node *RBTree::next(const Node *p_node) {
	if (p_node->right) {
		return first(p_node->right);
	}
	const Node *node = p_node;
	Node *parent = node->parent;
	while (parent && node == parent->right) {
		node = parent;
		parent = parent->parent;
	}
	return parent;
}

RBTree::Node *RBTree::prev(const Node *p_node) {
	if (p_node->left) {
		return last(p_node->left);
	}
	const Node *node = p_node;
	Node *parent = node->parent;
	while (parent && node == parent->left) {
		node = parent;
		parent = parent->parent;
	}
	return parent;
}
