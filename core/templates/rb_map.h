#pragma once

// Ordered map on a red-black tree, ordered by a strict "less than" comparator.
// Iteration runs in ascending key order. An element keeps its address while it
// is in the map. An empty map holds no node.

#include "core/os/memory.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

template <typename K, typename V, typename C = _DefaultComparator<K>>
class RBMap {
public:
	class Element : private RBTree::Node {
		friend class RBMap<K, V, C>;

		KeyValue<K, V> _data;

		_FORCE_INLINE_ static Element *_of(RBTree::Node *p_node) { return static_cast<Element *>(p_node); }

	public:
		_FORCE_INLINE_ const Element *next() const { return _of(RBTree::next(this)); }
		_FORCE_INLINE_ Element *next() { return _of(RBTree::next(this)); }
		_FORCE_INLINE_ const Element *prev() const { return _of(RBTree::prev(this)); }
		_FORCE_INLINE_ Element *prev() { return _of(RBTree::prev(this)); }

		_FORCE_INLINE_ const K &key() const { return _data.key; }
		_FORCE_INLINE_ V &value() { return _data.value; }
		_FORCE_INLINE_ const V &value() const { return _data.value; }
		_FORCE_INLINE_ V &get() { return _data.value; }
		_FORCE_INLINE_ const V &get() const { return _data.value; }
		_FORCE_INLINE_ KeyValue<K, V> &key_value() { return _data; }
		_FORCE_INLINE_ const KeyValue<K, V> &key_value() const { return _data; }

		Element(const K &p_key, const V &p_value) :
				_data(p_key, p_value) {}
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValue<K, V> &operator*() const { return E->key_value(); }
		_FORCE_INLINE_ KeyValue<K, V> *operator->() const { return &E->key_value(); }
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

		Iterator(Element *p_E) { E = p_E; }
		Iterator() {}

	private:
		Element *E = nullptr;
	};

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValue<K, V> &operator*() const { return E->key_value(); }
		_FORCE_INLINE_ const KeyValue<K, V> *operator->() const { return &E->key_value(); }
		_FORCE_INLINE_ ConstIterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			E = E->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }
		explicit operator bool() const { return E != nullptr; }

		ConstIterator(const Element *p_E) { E = p_E; }
		ConstIterator() {}

	private:
		const Element *E = nullptr;
	};

private:
	RBTree::Node *_root = nullptr;
	int _size = 0;
	[[no_unique_address]] C _less;

	_FORCE_INLINE_ static Element *_elem(RBTree::Node *p_node) { return static_cast<Element *>(p_node); }

	Element *_find(const K &p_key) const {
		RBTree::Node *node = _root;
		while (node) {
			const K &key = _elem(node)->_data.key;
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
	Element *_find_closest(const K &p_key) const {
		RBTree::Node *node = _root;
		Element *best = nullptr;
		while (node) {
			const K &key = _elem(node)->_data.key;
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

	// Element of the key; a new one holding p_value when absent. An existing value
	// is replaced only with p_replace.
	Element *_insert(const K &p_key, const V &p_value, bool p_replace) {
		RBTree::Node *parent = nullptr;
		RBTree::Node **link = &_root;
		while (*link) {
			parent = *link;
			const K &key = _elem(parent)->_data.key;
			if (_less(p_key, key)) {
				link = &parent->left;
			} else if (_less(key, p_key)) {
				link = &parent->right;
			} else {
				if (p_replace) {
					_elem(parent)->_data.value = p_value;
				}
				return _elem(parent);
			}
		}
		Element *new_element = memnew(Element(p_key, p_value));
		RBTree::Node *node = new_element;
		node->parent = parent;
		*link = node;
		RBTree::insert_fixup(_root, node);
		_size++;
		return new_element;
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

	void _copy_from(const RBMap &p_map) {
		for (const Element *E = p_map.front(); E; E = E->next()) {
			_insert(E->key(), E->value(), true);
		}
	}

public:
	const Element *find(const K &p_key) const { return _find(p_key); }
	Element *find(const K &p_key) { return _find(p_key); }

	// The element with the greatest key not above p_key, or null when every key is above it.
	const Element *find_closest(const K &p_key) const { return _find_closest(p_key); }
	Element *find_closest(const K &p_key) { return _find_closest(p_key); }

	bool has(const K &p_key) const { return _find(p_key) != nullptr; }

	// Adds the key, or replaces the value of an existing key.
	Element *insert(const K &p_key, const V &p_value) { return _insert(p_key, p_value, true); }

	void erase(Element *p_element) {
		RBTree::Node *node = p_element;
		RBTree::erase(_root, node);
		memdelete(p_element);
		_size--;
	}

	bool erase(const K &p_key) {
		Element *e = _find(p_key);
		if (e == nullptr) {
			return false;
		}
		erase(e);
		return true;
	}

	// The value of the key, inserted as a default value when absent.
	V &operator[](const K &p_key) { return _insert(p_key, V(), false)->_data.value; }

	Element *front() const { return _elem(RBTree::first(_root)); }
	Element *back() const { return _elem(RBTree::last(_root)); }

	_FORCE_INLINE_ bool is_empty() const { return _root == nullptr; }
	_FORCE_INLINE_ int size() const { return _size; }

	void clear() {
		_cleanup_tree(_root);
		_root = nullptr;
		_size = 0;
	}

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	void operator=(const RBMap &p_map) {
		if (this == &p_map) {
			return;
		}
		clear();
		_copy_from(p_map);
	}
	void operator=(RBMap &&p_map) {
		if (this == &p_map) {
			return;
		}
		clear();
		_root = p_map._root;
		_size = p_map._size;
		p_map._root = nullptr;
		p_map._size = 0;
	}

	RBMap() {}
	RBMap(const RBMap &p_map) { _copy_from(p_map); }
	RBMap(RBMap &&p_map) :
			_root(p_map._root), _size(p_map._size) {
		p_map._root = nullptr;
		p_map._size = 0;
	}
	~RBMap() { clear(); }
};
