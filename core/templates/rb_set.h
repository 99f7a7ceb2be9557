#pragma once

// Ordered set on a red-black tree, ordered by a strict "less than" comparator.
// Iteration runs in ascending order. An element keeps its address while it is
// in the set. An empty set holds no node.

#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

template <typename T, typename C = _DefaultComparator<T>>
class RBSet;

// An element of RBSet<T, C>: one value.
template <typename T, typename C>
class RBSetElement : private RBTree::Node {
	friend class RBSet<T, C>;
	template <typename, typename, typename, typename>
	friend class RBTreeContainer;

	T _data;

	_FORCE_INLINE_ static RBSetElement *_of(RBTree::Node *p_node) { return static_cast<RBSetElement *>(p_node); }

public:
	_FORCE_INLINE_ const RBSetElement *next() const { return _of(RBTree::next(this)); }
	_FORCE_INLINE_ RBSetElement *next() { return _of(RBTree::next(this)); }
	_FORCE_INLINE_ const RBSetElement *prev() const { return _of(RBTree::prev(this)); }
	_FORCE_INLINE_ RBSetElement *prev() { return _of(RBTree::prev(this)); }
	_FORCE_INLINE_ const T &get() const { return _data; }

	RBSetElement(const T &p_value) :
			_data(p_value) {}
};

// The value of an element: what the tree sorts it by and what iteration gives.
template <typename T, typename C>
struct RBSetValueOf {
	_FORCE_INLINE_ static const T &get(const RBSetElement<T, C> *p_element) { return p_element->get(); }
};

template <typename T, typename C>
class RBSet : public RBTreeContainer<RBSetElement<T, C>, T, C, RBSetValueOf<T, C>> {
	using Base = RBTreeContainer<RBSetElement<T, C>, T, C, RBSetValueOf<T, C>>;
	using Base::_find_slot;
	using Base::_link;

public:
	using Element = RBSetElement<T, C>;
	using Iterator = RBTreeIterator<const Element, const T, RBSetValueOf<T, C>>;

private:
	void _copy_from(const RBSet &p_set) {
		for (const Element *E = p_set.front(); E; E = E->next()) {
			insert(E->get());
		}
	}

public:
	// Adds the value unless an equal one is present; returns the element holding it.
	Element *insert(const T &p_value) {
		RBTree::Node *parent = nullptr;
		RBTree::Node **link = nullptr;
		if (Element *found = _find_slot(p_value, parent, link)) {
			return found;
		}
		return _link(memnew(Element(p_value)), parent, link);
	}

	_FORCE_INLINE_ Iterator begin() const { return Iterator(this->front()); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(nullptr); }

	void operator=(const RBSet &p_set) {
		if (this == &p_set) {
			return;
		}
		this->clear();
		_copy_from(p_set);
	}
	void operator=(RBSet &&p_set) {
		if (this == &p_set) {
			return;
		}
		this->clear();
		this->_take(p_set);
	}

	RBSet() {}
	RBSet(const RBSet &p_set) { _copy_from(p_set); }
	RBSet(RBSet &&p_set) { this->_take(p_set); }
};
