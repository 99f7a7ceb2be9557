#pragma once

// Ordered map on a red-black tree, ordered by a strict "less than" comparator.
// Iteration runs in ascending key order. An element keeps its address while it
// is in the map. An empty map holds no node.

#include "core/os/memory.h"
#include "core/templates/pair.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

template <typename K, typename V, typename C = _DefaultComparator<K>>
class RBMap;

// An element of RBMap<K, V, C>: a key and its value.
template <typename K, typename V, typename C>
class RBMapElement : private RBTree::Node {
	friend class RBMap<K, V, C>;
	template <typename, typename, typename, typename>
	friend class RBTreeContainer;

	KeyValue<K, V> _data;

	_FORCE_INLINE_ static RBMapElement *_of(RBTree::Node *p_node) { return static_cast<RBMapElement *>(p_node); }

public:
	_FORCE_INLINE_ const RBMapElement *next() const { return _of(RBTree::next(this)); }
	_FORCE_INLINE_ RBMapElement *next() { return _of(RBTree::next(this)); }
	_FORCE_INLINE_ const RBMapElement *prev() const { return _of(RBTree::prev(this)); }
	_FORCE_INLINE_ RBMapElement *prev() { return _of(RBTree::prev(this)); }

	_FORCE_INLINE_ const K &key() const { return _data.key; }
	_FORCE_INLINE_ V &value() { return _data.value; }
	_FORCE_INLINE_ const V &value() const { return _data.value; }
	_FORCE_INLINE_ V &get() { return _data.value; }
	_FORCE_INLINE_ const V &get() const { return _data.value; }
	_FORCE_INLINE_ KeyValue<K, V> &key_value() { return _data; }
	_FORCE_INLINE_ const KeyValue<K, V> &key_value() const { return _data; }

	RBMapElement(const K &p_key, const V &p_value) :
			_data(p_key, p_value) {}
};

// The key that the tree sorts an element by.
template <typename K, typename V, typename C>
struct RBMapKeyOf {
	_FORCE_INLINE_ static const K &get(const RBMapElement<K, V, C> *p_element) { return p_element->key(); }
};

template <typename K, typename V, typename C>
class RBMap : public RBTreeContainer<RBMapElement<K, V, C>, K, C, RBMapKeyOf<K, V, C>> {
	using Base = RBTreeContainer<RBMapElement<K, V, C>, K, C, RBMapKeyOf<K, V, C>>;
	using Base::_find_closest;
	using Base::_find_slot;
	using Base::_link;

	struct KeyValueOf {
		_FORCE_INLINE_ static KeyValue<K, V> &get(RBMapElement<K, V, C> *p_element) { return p_element->key_value(); }
		_FORCE_INLINE_ static const KeyValue<K, V> &get(const RBMapElement<K, V, C> *p_element) { return p_element->key_value(); }
	};

public:
	using Element = RBMapElement<K, V, C>;
	using Iterator = RBTreeIterator<Element, KeyValue<K, V>, KeyValueOf>;
	using ConstIterator = RBTreeIterator<const Element, const KeyValue<K, V>, KeyValueOf>;

private:
	// Element of the key; a new one holding p_value when absent. An existing value
	// is replaced only with p_replace.
	Element *_insert(const K &p_key, const V &p_value, bool p_replace) {
		RBTree::Node *parent = nullptr;
		RBTree::Node **link = nullptr;
		Element *found = _find_slot(p_key, parent, link);
		if (found) {
			if (p_replace) {
				found->_data.value = p_value;
			}
			return found;
		}
		return _link(memnew(Element(p_key, p_value)), parent, link);
	}

	void _copy_from(const RBMap &p_map) {
		for (const Element *E = p_map.front(); E; E = E->next()) {
			_insert(E->key(), E->value(), true);
		}
	}

public:
	// The element with the greatest key not above p_key, or null when every key is above it.
	const Element *find_closest(const K &p_key) const { return _find_closest(p_key); }
	Element *find_closest(const K &p_key) { return _find_closest(p_key); }

	// Adds the key, or replaces the value of an existing key.
	Element *insert(const K &p_key, const V &p_value) { return _insert(p_key, p_value, true); }

	// The value of the key, inserted as a default value when absent.
	V &operator[](const K &p_key) { return _insert(p_key, V(), false)->_data.value; }

	_FORCE_INLINE_ Iterator begin() { return Iterator(this->front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(this->front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	void operator=(const RBMap &p_map) {
		if (this == &p_map) {
			return;
		}
		this->clear();
		_copy_from(p_map);
	}
	void operator=(RBMap &&p_map) {
		if (this == &p_map) {
			return;
		}
		this->clear();
		this->_take(p_map);
	}

	RBMap() {}
	RBMap(const RBMap &p_map) { _copy_from(p_map); }
	RBMap(RBMap &&p_map) { this->_take(p_map); }
};
