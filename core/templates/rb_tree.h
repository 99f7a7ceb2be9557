#pragma once

// The red-black tree under `RBMap` and `RBSet`. Nodes are linked by pointers and
// never move while they are in a tree, so a pointer to an element stays valid
// until that element is erased. Absent children are null. The balancing code is
// shared by every instantiation and lives out of line.

#include "core/os/memory.h"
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
	static void _erase_fixup(Node *&r_root, Node *p_node, Node *p_parent);
};

// An iterator over the elements of an RBMap or RBSet in order; *it is
// TGet::get(element).
template <typename TElement, typename TValue, typename TGet>
struct RBTreeIterator {
	_FORCE_INLINE_ TValue &operator*() const { return TGet::get(E); }
	_FORCE_INLINE_ TValue *operator->() const { return &TGet::get(E); }
	_FORCE_INLINE_ RBTreeIterator &operator++() {
		E = E->next();
		return *this;
	}
	_FORCE_INLINE_ RBTreeIterator &operator--() {
		E = E->prev();
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const RBTreeIterator &p_it) const { return E == p_it.E; }
	_FORCE_INLINE_ bool operator!=(const RBTreeIterator &p_it) const { return E != p_it.E; }
	explicit operator bool() const { return E != nullptr; }

	RBTreeIterator(TElement *p_E) { E = p_E; }
	RBTreeIterator() {}

private:
	TElement *E = nullptr;
};

// What RBMap and RBSet share: the tree of TElement (each a private
// RBTree::Node) sorted by TKeyOf::get(element) with the comparator C.
template <typename TElement, typename TKey, typename C, typename TKeyOf>
class RBTreeContainer {
protected:
	RBTree::Node *_root = nullptr;
	int _size = 0;
	[[no_unique_address]] C _less;

	_FORCE_INLINE_ static TElement *_elem(RBTree::Node *p_node) { return static_cast<TElement *>(p_node); }

	_FORCE_INLINE_ TElement *_find(const TKey &p_key) const {
		RBTree::Node *node = _root;
		while (node) {
			const TKey &key = TKeyOf::get(_elem(node));
			if (_less(p_key, key)) {
				node = node->left;
			} else if (_less(key, p_key)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return nullptr;
	}

	// Greatest key not above p_key.
	TElement *_find_closest(const TKey &p_key) const {
		RBTree::Node *node = _root;
		TElement *best = nullptr;
		while (node) {
			const TKey &key = TKeyOf::get(_elem(node));
			if (_less(p_key, key)) {
				node = node->left;
			} else if (_less(key, p_key)) {
				best = _elem(node);
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return best;
	}

	// The element of p_key; when there is none, null, with r_parent and
	// r_link set to where a new element goes.
	_FORCE_INLINE_ TElement *_find_slot(const TKey &p_key, RBTree::Node *&r_parent, RBTree::Node **&r_link) {
		RBTree::Node *parent = nullptr;
		RBTree::Node **link = &_root;
		while (*link) {
			parent = *link;
			const TKey &key = TKeyOf::get(_elem(parent));
			if (_less(p_key, key)) {
				link = &parent->left;
			} else if (_less(key, p_key)) {
				link = &parent->right;
			} else {
				return _elem(parent);
			}
		}
		r_parent = parent;
		r_link = link;
		return nullptr;
	}

	// Links p_element in at the slot that _find_slot gave.
	_FORCE_INLINE_ TElement *_link(TElement *p_element, RBTree::Node *p_parent, RBTree::Node **p_link) {
		RBTree::Node *node = p_element;
		node->parent = p_parent;
		*p_link = node;
		RBTree::insert_fixup(_root, node);
		_size++;
		return p_element;
	}

	void _cleanup_tree(RBTree::Node *p_node) {
		// Iterative post-order walk: the depth of a tree is bounded, but keep the stack flat anyway.
		RBTree::Node *node = p_node;
		while (node) {
			if (node->left) {
				node = node->left;
			} else if (node->right) {
				node = node->right;
			} else {
				RBTree::Node *parent = node->parent;
				if (parent) {
					if (parent->left == node) {
						parent->left = nullptr;
					} else {
						parent->right = nullptr;
					}
				}
				memdelete(_elem(node));
				node = parent;
			}
		}
	}

	// Takes the elements of p_other, which is left empty; this one must be empty.
	void _take(RBTreeContainer &p_other) {
		_root = p_other._root;
		_size = p_other._size;
		p_other._root = nullptr;
		p_other._size = 0;
	}

	RBTreeContainer() {}
	~RBTreeContainer() { clear(); }

public:
	const TElement *find(const TKey &p_key) const { return _find(p_key); }
	TElement *find(const TKey &p_key) { return _find(p_key); }

	bool has(const TKey &p_key) const { return _find(p_key) != nullptr; }

	void erase(TElement *p_element) {
		RBTree::Node *node = p_element;
		RBTree::erase(_root, node);
		memdelete(p_element);
		_size--;
	}

	bool erase(const TKey &p_key) {
		TElement *e = _find(p_key);
		if (e == nullptr) {
			return false;
		}
		erase(e);
		return true;
	}

	TElement *front() const { return _elem(RBTree::first(_root)); }
	TElement *back() const { return _elem(RBTree::last(_root)); }

	_FORCE_INLINE_ bool is_empty() const { return _root == nullptr; }
	_FORCE_INLINE_ int size() const { return _size; }

	void clear() {
		_cleanup_tree(_root);
		_root = nullptr;
		_size = 0;
	}
};
