#include "core/templates/rb_tree.h"

static _FORCE_INLINE_ bool _is_red(const RBTree::Node *p_node) {
	return p_node && p_node->red;
}

void RBTree::_replace_child(Node *&r_root, Node *p_old, Node *p_new) {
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

void RBTree::_rotate_left(Node *&r_root, Node *p_node) {
	Node *pivot = p_node->right;
	p_node->right = pivot->left;
	if (pivot->left) {
		pivot->left->parent = p_node;
	}
	_replace_child(r_root, p_node, pivot);
	pivot->left = p_node;
	p_node->parent = pivot;
}

void RBTree::_rotate_right(Node *&r_root, Node *p_node) {
	Node *pivot = p_node->left;
	p_node->left = pivot->right;
	if (pivot->right) {
		pivot->right->parent = p_node;
	}
	_replace_child(r_root, p_node, pivot);
	pivot->right = p_node;
	p_node->parent = pivot;
}

void RBTree::insert_fixup(Node *&r_root, Node *p_node) {
	Node *node = p_node;
	node->red = true;
	while (node != r_root && node->parent->red) {
		Node *parent = node->parent;
		Node *grandparent = parent->parent; // Exists: a red node is never the root.
		if (parent == grandparent->left) {
			Node *uncle = grandparent->right;
			if (_is_red(uncle)) {
				parent->red = false;
				uncle->red = false;
				grandparent->red = true;
				node = grandparent;
			} else {
				if (node == parent->right) {
					node = parent;
					_rotate_left(r_root, node);
					parent = node->parent;
				}
				parent->red = false;
				grandparent->red = true;
				_rotate_right(r_root, grandparent);
			}
		} else {
			Node *uncle = grandparent->left;
			if (_is_red(uncle)) {
				parent->red = false;
				uncle->red = false;
				grandparent->red = true;
				node = grandparent;
			} else {
				if (node == parent->left) {
					node = parent;
					_rotate_right(r_root, node);
					parent = node->parent;
				}
				parent->red = false;
				grandparent->red = true;
				_rotate_left(r_root, grandparent);
			}
		}
	}
	r_root->red = false;
}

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
			Node *sibling = parent->right; // Exists: the removed black node left a deficit on this side.
			if (sibling->red) {
				sibling->red = false;
				parent->red = true;
				_rotate_left(r_root, parent);
				sibling = parent->right;
			}
			if (!_is_red(sibling->left) && !_is_red(sibling->right)) {
				sibling->red = true;
				node = parent;
				parent = node->parent;
			} else {
				if (!_is_red(sibling->right)) {
					sibling->left->red = false;
					sibling->red = true;
					_rotate_right(r_root, sibling);
					sibling = parent->right;
				}
				sibling->red = parent->red;
				parent->red = false;
				sibling->right->red = false;
				_rotate_left(r_root, parent);
				node = r_root;
				break;
			}
		} else {
			Node *sibling = parent->left;
			if (sibling->red) {
				sibling->red = false;
				parent->red = true;
				_rotate_right(r_root, parent);
				sibling = parent->left;
			}
			if (!_is_red(sibling->left) && !_is_red(sibling->right)) {
				sibling->red = true;
				node = parent;
				parent = node->parent;
			} else {
				if (!_is_red(sibling->left)) {
					sibling->right->red = false;
					sibling->red = true;
					_rotate_left(r_root, sibling);
					sibling = parent->left;
				}
				sibling->red = parent->red;
				parent->red = false;
				sibling->left->red = false;
				_rotate_right(r_root, parent);
				node = r_root;
				break;
			}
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
