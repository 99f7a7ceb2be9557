#pragma once

// Doubly linked list whose elements keep their address while others come and
// go. Every element knows the list it belongs to, so an element passed to the
// wrong list is refused.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

		Element(const T &p_value) :
				value(p_value) {}

	public:
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }
		_FORCE_INLINE_ T *operator->() { return &value; }
	};

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		// Unlinks, destroys and frees an element of this list.
		bool erase(Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}
			p_I->~Element();
			A::free(p_I);
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	void _ensure_data() {
		if (_data == nullptr) {
			void *mem = A::alloc(sizeof(_Data));
			CRASH_COND_MSG(mem == nullptr, "Out of memory");
			_data = new (mem) _Data;
		}
	}

	Element *_new_element(const T &p_value) {
		void *mem = A::alloc(sizeof(Element));
		CRASH_COND_MSG(mem == nullptr, "Out of memory");
		Element *n = new (mem) Element(p_value);
		n->data = _data;
		return n;
	}

	void _free_data() {
		_data->~_Data();
		A::free(_data);
		_data = nullptr;
	}

public:
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }
	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }

	Element *push_back(const T &p_value) {
		_ensure_data();
		Element *n = _new_element(p_value);
		n->prev_ptr = _data->last;
		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	// Inserts before p_element, or at the back when p_element is null.
	Element *insert_before(Element *p_element, const T &p_value) {
		CRASH_COND(p_element && (!_data || p_element->data != _data));
		if (!p_element) {
			return push_back(p_value);
		}
		Element *n = _new_element(p_value);
		n->prev_ptr = p_element->prev_ptr;
		n->next_ptr = p_element;
		if (p_element->prev_ptr) {
			p_element->prev_ptr->next_ptr = n;
		} else {
			_data->first = n;
		}
		p_element->prev_ptr = n;
		_data->size_cache++;
		return n;
	}

	bool erase(Element *p_I) {
		if (_data && p_I) {
			bool ret = _data->erase(p_I);
			if (_data->size_cache == 0) {
				_free_data();
			}
			return ret;
		}
		return false;
	}

	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	void move_to_back(Element *p_I) {
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->next_ptr) {
			return; // Already last.
		}
		if (_data->first == p_I) {
			_data->first = p_I->next_ptr;
		}
		if (p_I->prev_ptr) {
			p_I->prev_ptr->next_ptr = p_I->next_ptr;
		}
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		_data->last->next_ptr = p_I;
		p_I->prev_ptr = _data->last;
		p_I->next_ptr = nullptr;
		_data->last = p_I;
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return; // Already first.
		}
		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
		if (p_I->next_ptr) {
			p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		}
		_data->first->prev_ptr = p_I;
		p_I->next_ptr = _data->first;
		p_I->prev_ptr = nullptr;
		_data->first = p_I;
	}

	void clear() {
		while (front()) {
			erase(front());
		}
	}

	/* Iteration over the values, first to last */

	template <typename E, typename V>
	struct IteratorT {
		_FORCE_INLINE_ V &operator*() const { return E_->get(); }
		_FORCE_INLINE_ V *operator->() const { return &E_->get(); }
		_FORCE_INLINE_ IteratorT &operator++() {
			E_ = E_->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorT &p_it) const { return E_ == p_it.E_; }
		_FORCE_INLINE_ bool operator!=(const IteratorT &p_it) const { return E_ != p_it.E_; }

		IteratorT(E *p_E) :
				E_(p_E) {}

	private:
		E *E_;
	};
	typedef IteratorT<Element, T> Iterator;
	typedef IteratorT<const Element, const T> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	/* Construction, copy and destruction */

	List() {}

	List(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->value);
		}
	}

	List &operator=(const List &p_list) {
		if (this == &p_list) {
			return *this;
		}
		clear();
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->value);
		}
		return *this;
	}

	~List() {
		clear();
		if (_data) {
			ERR_FAIL_COND(_data->size_cache);
			_free_data();
		}
	}
};
