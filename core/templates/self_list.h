#pragma once

// Intrusive doubly linked list. Each `SelfList` node is embedded in its owner
// and points back to it; a node is in at most one list, and it is in a list
// exactly while its list pointer is set. The list neither owns nor counts its
// nodes. A node still linked when it is destroyed unlinks itself.
//
// Linking and unlinking take constant time and allocate nothing.

#include "core/error/error_macros.h"

template <typename T>
class SelfList {
public:
	// The head of a list: its first and last node.
	class List {
		SelfList<T> *_first = nullptr;
		SelfList<T> *_last = nullptr;

	public:
		// Links a node at the front.
		void add(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = _first;
			p_elem->_prev = nullptr;
			if (_first) {
				_first->_prev = p_elem;
			} else {
				_last = p_elem;
			}
			_first = p_elem;
		}

		// Links a node at the back.
		void add_last(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = nullptr;
			p_elem->_prev = _last;
			if (_last) {
				_last->_next = p_elem;
			} else {
				_first = p_elem;
			}
			_last = p_elem;
		}

		// Unlinks every node; the nodes stay with their owners and can be
		// linked into a list again.
		void clear() {
			SelfList<T> *elem = _first;
			while (elem) {
				SelfList<T> *next = elem->_next;
				elem->_root = nullptr;
				elem->_next = nullptr;
				elem->_prev = nullptr;
				elem = next;
			}
			_first = nullptr;
			_last = nullptr;
		}

		_FORCE_INLINE_ SelfList<T> *first() { return _first; }
		_FORCE_INLINE_ const SelfList<T> *first() const { return _first; }
		_FORCE_INLINE_ SelfList<T> *last() { return _last; }
		_FORCE_INLINE_ const SelfList<T> *last() const { return _last; }

		// Nodes still linked are unlinked, so that none points at a dead list
		// (the node's destructor would otherwise reach it).
		~List() { clear(); }

		// Unlinks a node of this list from anywhere in it. The node's neighbours
		// are joined, the head follows when the node was first or last, and the
		// node's own links are cleared. A node of another list, or of none, is
		// refused and stays where it is.
		void remove(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root != this);

			if (p_elem->_next) {
				p_elem->_next->_prev = p_elem->_prev;
			}
			if (p_elem->_prev) {
				p_elem->_prev->_next = p_elem->_next;
			}
			if (_first == p_elem) {
				_first = p_elem->_next;
			}
			if (_last == p_elem) {
				_last = p_elem->_prev;
			}
			p_elem->_next = nullptr;
			p_elem->_prev = nullptr;
			p_elem->_root = nullptr;
		}
	};

private:
	List *_root = nullptr;
	T *_self = nullptr;
	SelfList<T> *_next = nullptr;
	SelfList<T> *_prev = nullptr;

public:
	_FORCE_INLINE_ bool in_list() const { return _root != nullptr; }
	_FORCE_INLINE_ SelfList<T> *next() { return _next; }
	_FORCE_INLINE_ const SelfList<T> *next() const { return _next; }
	_FORCE_INLINE_ SelfList<T> *prev() { return _prev; }
	_FORCE_INLINE_ const SelfList<T> *prev() const { return _prev; }
	_FORCE_INLINE_ T *self() const { return _self; }

	SelfList(const SelfList &) = delete;
	SelfList &operator=(const SelfList &) = delete;

	_FORCE_INLINE_ SelfList(T *p_self) { _self = p_self; }
	_FORCE_INLINE_ ~SelfList() {
		if (_root) {
			_root->remove(this);
		}
	}
};
