#pragma once

// The engine's dynamic list of values. An Array is a handle onto a shared,
// counted block: copies share the block, so a change made through one handle is
// seen through all of them. A block may be typed (every value that enters is
// validated and, where a strict conversion exists, converted) and may be put
// into read-only state for the rest of its life.
//
// The header only declares Variant; the iterators are templates so that their
// bodies compile where Variant is complete.

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

#include <initializer_list>

class Variant;
class Object;
class StringName;
class Callable;
class ArrayPrivate;
struct ContainerType;
enum ResourceDeepDuplicateMode : int;

template <typename V>
struct ArrayIteratorT {
	_FORCE_INLINE_ V &operator*() const {
		if (read_only != nullptr) [[unlikely]] {
			*read_only = *element_ptr;
			return *read_only;
		}
		return *element_ptr;
	}
	_FORCE_INLINE_ V *operator->() const { return &operator*(); }
	_FORCE_INLINE_ ArrayIteratorT &operator++() {
		element_ptr++;
		return *this;
	}
	_FORCE_INLINE_ ArrayIteratorT &operator--() {
		element_ptr--;
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const ArrayIteratorT &p_other) const { return element_ptr == p_other.element_ptr; }
	_FORCE_INLINE_ bool operator!=(const ArrayIteratorT &p_other) const { return element_ptr != p_other.element_ptr; }

	_FORCE_INLINE_ ArrayIteratorT(V *p_element_ptr, V *p_read_only = nullptr) :
			element_ptr(p_element_ptr), read_only(p_read_only) {}
	_FORCE_INLINE_ ArrayIteratorT() {}

private:
	V *element_ptr = nullptr;
	// The calling thread's scratch slot of a read-only block, else null.
	V *read_only = nullptr;
};

template <typename V>
struct ArrayConstIteratorT {
	_FORCE_INLINE_ const V &operator*() const { return *element_ptr; }
	_FORCE_INLINE_ const V *operator->() const { return element_ptr; }
	_FORCE_INLINE_ ArrayConstIteratorT &operator++() {
		element_ptr++;
		return *this;
	}
	_FORCE_INLINE_ ArrayConstIteratorT &operator--() {
		element_ptr--;
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const ArrayConstIteratorT &p_other) const { return element_ptr == p_other.element_ptr; }
	_FORCE_INLINE_ bool operator!=(const ArrayConstIteratorT &p_other) const { return element_ptr != p_other.element_ptr; }

	_FORCE_INLINE_ ArrayConstIteratorT(const V *p_element_ptr) :
			element_ptr(p_element_ptr) {}
	_FORCE_INLINE_ ArrayConstIteratorT() {}

private:
	const V *element_ptr = nullptr;
};

class Array {
	mutable ArrayPrivate *_p = nullptr;
	void _unref() const;

public:
	typedef ArrayIteratorT<Variant> Iterator;
	typedef ArrayConstIteratorT<Variant> ConstIterator;

	/* sharing */

	void _ref(const Array &p_from) const;
	const void *id() const;
	bool is_same_instance(const Array &p_other) const;

	/* element access and size */

	Variant &operator[](int p_idx);
	const Variant &operator[](int p_idx) const;
	const Variant &get(int p_idx) const;
	void set(int p_idx, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();

	Iterator begin();
	Iterator end();
	ConstIterator begin() const;
	ConstIterator end() const;
	Span<Variant> span() const;

	/* list operations */

	void assign(const Array &p_array);
	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	void push_front(const Variant &p_value);
	void append_array(const Array &p_array);
	Error insert(int p_pos, const Variant &p_value);
	void fill(const Variant &p_value);
	void erase(const Variant &p_value);
	void remove_at(int p_pos);
	Error resize(int p_new_size);
	Error reserve(int p_new_size);

	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);
	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;

	void reverse();
	void shuffle();

	Array slice(int p_begin, int p_end, int p_step = 1, bool p_deep = false) const;
	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const;
	Array recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const;

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	/* ordering, sorting and callable operations */

	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	Variant min() const;
	Variant max() const;

	void sort();
	void sort_custom(const Callable &p_callable);
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;

	Array filter(const Callable &p_callable) const;
	Array map(const Callable &p_callable) const;
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;

	/* element typing */

	void set_typed(const ContainerType &p_element_type);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	Variant get_typed_script() const;
	ContainerType get_element_type() const;

	/* read-only state */

	void make_read_only();
	bool is_read_only() const;
	static Array create_read_only();

	/* construction */

	void operator=(const Array &p_array);

	Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(const Array &p_from);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
