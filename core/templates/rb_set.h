#pragma once

// Ordered set on a red-black tree, ordered by a strict "less than" comparator.
// Iteration runs in ascending order. An element keeps its address while it is
// in the set. An empty set holds no node.

#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

template <typename T, typename C = _DefaultComparator<T>>
class RBSet {
public:
	class Element : private RBTree::Node {
		friend class RBSet<T, C>;

		T _data;

		_FORCE_INLINE_ static Element *_of(RBTree::Node *p_node) { return static_cast<Element *>(p_node); }

	public:
		_FORCE_INLINE_ const Element *next() const { return _of(RBTree::next(this)); }
		_FORCE_INLINE_ Element *next() { return _of(RBTree::next(this)); }
		_FORCE_INLINE_ const Element *prev() const { return _of(RBTree::prev(this)); }
		_FORCE_INLINE_ Element *prev() { return _of(RBTree::prev(this)); }
		_FORCE_INLINE_ const T &get() const { return _data; }

		Element(const T &p_value) :
				_data(p_value) {}
	};

	struct Iterator {
		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			E = E->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }
		explicit operator bool() const { return E != nullptr; }

		Iterator(const Element *p_E) { E = p_E; }
		Iterator() {}

	private:
		const Element *E = nullptr;
	};

private:
	RBTree::Node *_root = nullptr;
	int _size = 0;
	[[no_unique_address]] C _less;

	_FORCE_INLINE_ static Element *_elem(RBTree::Node *p_node) { return static_cast<Element *>(p_node); }

	Element *_find(const T &p_value) const {
		RBTree::Node *node = _root;
		while (node) {
			const T &value = _elem(node)->_data;
			if (_less(p_value, value)) {
				node = node->left;
			} else if (_less(value, p_value)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return nullptr;
	}

	void _cleanup_tree(RBTree::Node *p_node) {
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

	void _copy_from(const RBSet &p_set) {
		for (const Element *E = p_set.front(); E; E = E->next()) {
			insert(E->get());
		}
	}

public:
	const Element *find(const T &p_value) const { return _find(p_value); }
	Element *find(const T &p_value) { return _find(p_value); }

	bool has(const T &p_value) const { return _find(p_value) != nullptr; }

	// Adds the value unless an equal one is present; returns the element holding it.
	Element *insert(const T &p_value) {
		RBTree::Node *parent = nullptr;
		RBTree::Node **link = &_root;
		while (*link) {
			parent = *link;
			const T &value = _elem(parent)->_data;
			if (_less(p_value, value)) {
				link = &parent->left;
			} else if (_less(value, p_value)) {
				link = &parent->right;
			} else {
				return _elem(parent);
			}
		}
		Element *new_element = memnew(Element(p_value));
		RBTree::Node *node = new_element;
		node->parent = parent;
		*link = node;
		RBTree::insert_fixup(_root, node);
		_size++;
		return new_element;
	}

	void erase(Element *p_element) {
		RBTree::Node *node = p_element;
		RBTree::erase(_root, node);
		memdelete(p_element);
		_size--;
	}

	bool erase(const T &p_value) {
		Element *e = _find(p_value);
		if (e == nullptr) {
			return false;
		}
		erase(e);
		return true;
	}

	Element *front() const { return _elem(RBTree::first(_root)); }
	Element *back() const { return _elem(RBTree::last(_root)); }

	_FORCE_INLINE_ bool is_empty() const { return _root == nullptr; }
	_FORCE_INLINE_ int size() const { return _size; }

	void clear() {
		_cleanup_tree(_root);
		_root = nullptr;
		_size = 0;
	}

	_FORCE_INLINE_ Iterator begin() const { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(nullptr); }

	void operator=(const RBSet &p_set) {
		if (this == &p_set) {
			return;
		}
		clear();
		_copy_from(p_set);
	}
	void operator=(RBSet &&p_set) {
		if (this == &p_set) {
			return;
		}
		clear();
		_root = p_set._root;
		_size = p_set._size;
		p_set._root = nullptr;
		p_set._size = 0;
	}

	RBSet() {}
	RBSet(const RBSet &p_set) { _copy_from(p_set); }
	RBSet(RBSet &&p_set) :
			_root(p_set._root), _size(p_set._size) {
		p_set._root = nullptr;
		p_set._size = 0;
	}
	~RBSet() { clear(); }
};
