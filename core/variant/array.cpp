#include "core/variant/array.h"

#include "core/io/resource.h"
#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/scratch_slots.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

class ArrayPrivate {
public:
	SafeRefCount refcount;
	Vector<Variant> array;
	// Null while writable; in read-only state the scratch slots that mutable
	// access hands out instead of the elements.
	ScratchSlots *read_only = nullptr;
	ContainerTypeValidate typed;

	ArrayPrivate() { refcount.init(); }
};

namespace {

// Ordering of nested arrays goes through the value order and comes back here;
// the depth of that recursion is counted per thread. Once the limit is passed
// the whole comparison ends: every level answers "not less" without looking
// further, until the outermost comparison returns.
thread_local int array_order_depth = 0;
thread_local bool array_order_exceeded = false;

// The order of sort and bsearch: OP_LESS, false where it is not defined.
struct ArrayLessOrder {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, result, valid);
		return valid && result.booleanize();
	}
};

// First position whose element is not less than p_value (p_before) or greater
// than p_value (otherwise), for elements sorted by p_less.
template <typename Less>
int _bisect(const Variant *p_elements, int64_t p_size, const Variant &p_value, bool p_before, const Less &p_less) {
	int64_t lo = 0;
	int64_t hi = p_size;
	if (p_before) {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (p_less(p_elements[mid], p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (p_less(p_value, p_elements[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return (int)lo;
}

} // namespace

/* sharing */

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (_p == nullptr) {
		return;
	}
	if (_p->refcount.unref()) {
		if (_p->read_only != nullptr) {
			memdelete(_p->read_only);
			_p->read_only = nullptr;
		}
		memdelete(_p);
	}
	_p = nullptr;
}

const void *Array::id() const {
	return _p;
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

/* element access and size */

Variant &Array::operator[](int p_idx) {
	if (_p->read_only != nullptr) [[unlikely]] {
		Variant &slot = _p->read_only->get();
		slot = _p->array[p_idx];
		return slot;
	}
	return _p->array.write[p_idx];
}

const Variant &Array::operator[](int p_idx) const {
	return _p->array[p_idx];
}

const Variant &Array::get(int p_idx) const {
	return _p->array[p_idx];
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	_p->array.write[p_idx] = std::move(value);
}

int Array::size() const {
	return _p->array.size();
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

Array::Iterator Array::begin() {
	Variant *elements = _p->array.ptrw();
	return Iterator(elements, _p->read_only != nullptr ? &_p->read_only->get() : nullptr);
}

Array::Iterator Array::end() {
	Variant *elements = _p->array.ptrw();
	return Iterator(elements + _p->array.size(), _p->read_only != nullptr ? &_p->read_only->get() : nullptr);
}

Array::ConstIterator Array::begin() const {
	return ConstIterator(_p->array.ptr());
}

Array::ConstIterator Array::end() const {
	const Variant *elements = _p->array.ptr();
	return ConstIterator(elements != nullptr ? elements + _p->array.size() : nullptr);
}

Span<Variant> Array::span() const {
	return Span<Variant>(_p->array.ptr(), _p->array.size());
}

/* list operations */

void Array::assign(const Array &p_array) {
	// A read-only array keeps its contents, whichever operation tries to replace them.
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p == p_array._p) {
		return;
	}

	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &typed_source = p_array._p->typed;

	if (typed == typed_source || typed.type == Variant::NIL || (typed_source.type == Variant::OBJECT && typed.accepts_elements_of(typed_source))) {
		// Every element already satisfies this array's type: share the storage.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int size = p_array._p->array.size();

	if ((typed_source.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_source.type == Variant::OBJECT && typed_source.may_accept_elements_of(typed))) {
		// Objects that a base type accepted: check each element's class.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == Variant::NIL) {
				continue;
			}
			if (element.get_type() != Variant::OBJECT || !typed.validate_object(element, "assign")) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
		}
		_p->array = p_array._p->array;
		return;
	}

	if (typed.type == Variant::OBJECT || typed_source.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(typed_source.type), Variant::get_type_name(typed.type)));
	}

	Vector<Variant> array;
	array.resize(size);
	Variant *data = array.ptrw();

	if (typed_source.type == Variant::NIL) {
		// Untyped source: copy what already has the type, convert the rest.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == typed.type) {
				data[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
			Callable::CallError ce;
			const Variant *args[1] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else if (Variant::can_convert_strict(typed_source.type, typed.type)) {
		// Typed source of a convertible type: convert every element.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			Callable::CallError ce;
			const Variant *args[1] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(typed_source.type), Variant::get_type_name(typed.type)));
	}

	_p->array = array;
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->typed.type == Variant::NIL) {
		_p->array.push_back(p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, std::move(value));
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	if (!is_typed() || _p->typed.accepts_elements_of(p_array._p->typed)) {
		_p->array.append_array(p_array._p->array);
		return;
	}

	// Validate a private copy first, so that a refusal appends nothing.
	Vector<Variant> validated_array = p_array._p->array;
	Variant *write = validated_array.ptrw();
	for (int i = 0; i < validated_array.size(); ++i) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}
	_p->array.append_array(validated_array);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);

	if (p_pos < 0) {
		// Relative to the end.
		p_pos = _p->array.size() + p_pos;
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));

	return _p->array.insert(p_pos, std::move(value));
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	const int idx = _p->array.find(value);
	if (idx >= 0) {
		_p->array.remove_at(idx);
	}
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (p_pos < 0) {
		// Relative to the end.
		p_pos = _p->array.size() + p_pos;
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));
	_p->array.remove_at(p_pos);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type variant_type = _p->typed.type;
	const int old_size = _p->array.size();
	const Error err = _p->array.resize(p_new_size);
	if (err == OK && variant_type != Variant::NIL && variant_type != Variant::OBJECT) {
		// New elements of a typed array hold the type's default value.
		Variant *elements = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			VariantInternal::initialize(&elements[i], variant_type);
		}
	}
	return err;
}

Error Array::reserve(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	return _p->array.reserve(p_new_size);
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int n = _p->array.size() - 1;
	Variant ret = _p->array.get(n);
	_p->array.resize(n);
	return ret;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	Variant ret = _p->array.get(0);
	_p->array.remove_at(0);
	return ret;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		// Relative to the end.
		p_pos = _p->array.size() + p_pos;
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(), vformat("The calculated index %s is out of bounds (the array has %s elements). Leaving the array untouched and returning `null`.", p_pos, _p->array.size()));

	Variant ret = _p->array.get(p_pos);
	_p->array.remove_at(p_pos);
	return ret;
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[0];
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[_p->array.size() - 1];
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[Math::rand() % (uint32_t)_p->array.size()];
}

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	const Variant *elements = _p->array.ptr();
	const int size = _p->array.size();
	for (int i = p_from; i < size; i++) {
		if (StringLikeVariantComparator::compare(elements[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	const int size = _p->array.size();
	if (p_from < 0) {
		// Relative to the end.
		p_from = size + p_from;
	}
	if (p_from < 0 || p_from >= size) {
		// Past either end: search the whole array.
		p_from = size - 1;
	}
	const Variant *elements = _p->array.ptr();
	for (int i = p_from; i >= 0; i--) {
		if (StringLikeVariantComparator::compare(elements[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	const Variant *elements = _p->array.ptr();
	const int size = _p->array.size();
	int amount = 0;
	for (int i = 0; i < size; i++) {
		if (StringLikeVariantComparator::compare(elements[i], value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value) != -1;
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = _p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n - 1; i >= 1; i--) {
		const int j = Math::rand() % (uint32_t)(i + 1);
		SWAP(data[i], data[j]);
	}
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();
	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}

	int begin = CLAMP(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	// -s - 1 becomes -1: before the first element, for negative steps.
	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int result_size = (end - begin) / p_step + (((end - begin) % p_step != 0) ? 1 : 0);
	result.resize(result_size);

	const Variant *elements = _p->array.ptr();
	Variant *write = result._p->array.ptrw();
	for (int src_idx = begin, dest_idx = 0; dest_idx < result_size; ++dest_idx) {
		write[dest_idx] = p_deep ? elements[src_idx].duplicate(true) : elements[src_idx];
		src_idx += p_step;
	}
	return result;
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

Array Array::duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (!p_deep) {
		new_arr._p->array = _p->array;
		return new_arr;
	}

	const int element_count = size();
	new_arr.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();
	for (int i = 0; i < element_count; i++) {
		write[i] = get(i).recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
	}
	// The outermost copy ends the duplication scope its resources opened.
	if (p_recursion_count == 0) {
		Resource::end_value_duplication();
	}
	return new_arr;
}

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int size = a1.size();
	if (size != a2.size()) {
		return false;
	}
	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) [[unlikely]] {
		// What lies deeper was never compared: not known to be equal.
		ERR_PRINT("Max recursion reached");
		return false;
	}
	p_recursion_count++;
	const Variant *e1 = a1.ptr();
	const Variant *e2 = a2.ptr();
	for (int i = 0; i < size; i++) {
		if (!e1[i].hash_compare(e2[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);
	p_recursion_count++;
	const Variant *elements = _p->array.ptr();
	const int size = _p->array.size();
	for (int i = 0; i < size; i++) {
		h = hash_murmur3_one_32(elements[i].recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

/* ordering, sorting and callable operations */

bool Array::operator<(const Array &p_array) const {
	if (array_order_exceeded) {
		return false;
	}
	if (array_order_depth > Variant::MAX_CONTAINER_RECURSION) {
		ERR_PRINT("Max recursion reached");
		array_order_exceeded = true;
		return false;
	}

	array_order_depth++;
	const int a_len = size();
	const int b_len = p_array.size();
	const int min_cmp = MIN(a_len, b_len);
	bool result = a_len < b_len;
	for (int i = 0; i < min_cmp && !array_order_exceeded; i++) {
		const Variant &a = _p->array[i];
		const Variant &b = p_array._p->array[i];
		if (a < b) {
			result = true;
			break;
		}
		if (b < a) {
			result = false;
			break;
		}
	}
	array_order_depth--;

	if (array_order_exceeded) {
		if (array_order_depth == 0) {
			array_order_exceeded = false;
		}
		return false;
	}
	return result;
}

bool Array::operator<=(const Array &p_array) const {
	return !operator>(p_array);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
}

// The element that p_op (less or greater) ranks first, the earliest of equals;
// nil for an empty array or one whose elements do not all compare.
static Variant _array_extreme(const Variant *p_elements, int p_size, Variant::Operator p_op) {
	if (p_size == 0) {
		return Variant();
	}
	int best_index = 0;
	Variant is_better;
	for (int i = 1; i < p_size; i++) {
		bool valid = false;
		Variant::evaluate(p_op, p_elements[i], p_elements[best_index], is_better, valid);
		if (!valid) {
			return Variant(); // Not all elements are comparable.
		}
		if (is_better.booleanize()) {
			best_index = i;
		}
	}
	return p_elements[best_index];
}

Variant Array::min() const {
	return _array_extreme(_p->array.ptr(), size(), Variant::OP_LESS);
}

Variant Array::max() const {
	return _array_extreme(_p->array.ptr(), size(), Variant::OP_GREATER);
}

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	// Values of incomparable types are equivalent both ways, which is not a
	// consistent order: the checked sort never leaves the range for it.
	_p->array.sort_custom<ArrayLessOrder, true>();
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int len = _p->array.size();
	if (len == 0) {
		return;
	}
	Variant *data = _p->array.ptrw();
	// The comparison may change this array; the extra share keeps the buffer
	// being sorted alive (a change then goes to a copy of its own).
	const Vector<Variant> keep = _p->array;
	SortArray<Variant, CallableComparator, true> sorter(p_callable);
	sorter.sort(data, len);
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return _bisect(_p->array.ptr(), _p->array.size(), value, p_before, ArrayLessOrder());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	// The callable may change this array: search the elements as they are now.
	const Vector<Variant> elements = _p->array;
	return _bisect(elements.ptr(), elements.size(), value, p_before, CallableComparator{ p_callable });
}

// The callable operations below walk a share of the element storage: the
// callable gets pointers to the elements themselves, and a change that it makes
// to this array goes to a copy of the storage instead of moving them.

// Calls p_callable with p_element into r_result; false on a failed call, with
// the call error's text in r_error for the caller's report.
static bool _call_with_element(const Callable &p_callable, const Variant &p_element, Variant &r_result, String &r_error) {
	const Variant *argptrs[1] = { &p_element };
	Callable::CallError ce;
	p_callable.callp(argptrs, 1, r_result, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error = Variant::get_callable_error_text(p_callable, argptrs, 1, ce);
		return false;
	}
	return true;
}

Array Array::filter(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const int n = elements.size();
	Array new_arr;
	new_arr.resize(n);
	new_arr._p->typed = _p->typed;
	int accepted_count = 0;

	for (int i = 0; i < n; i++) {
		Variant result;
		String error;
		if (!_call_with_element(p_callable, elements[i], result, error)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'filter': %s.", error));
		}
		if (result.booleanize()) {
			new_arr._p->array.write[accepted_count] = elements[i];
			accepted_count++;
		}
	}

	new_arr._p->array.resize(accepted_count);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const int n = elements.size();
	Array new_arr;
	new_arr.resize(n);

	for (int i = 0; i < n; i++) {
		String error;
		if (!_call_with_element(p_callable, elements[i], new_arr._p->array.write[i], error)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'map': %s.", error));
		}
	}
	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	const Vector<Variant> elements = _p->array;
	const int n = elements.size();
	int start = 0;
	Variant ret = p_accum;
	if (ret == Variant() && n > 0) {
		ret = elements[0];
		start = 1;
	}

	const Variant *argptrs[2];
	for (int i = start; i < n; i++) {
		argptrs[0] = &ret;
		argptrs[1] = &elements[i];
		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'reduce': %s.", Variant::get_callable_error_text(p_callable, argptrs, 2, ce)));
		}
		ret = std::move(result);
	}
	return ret;
}

// Calls p_callable with each element in order until one answers p_stop_on
// (r_stopped). False on a failed call, with its text in r_error. The elements
// are taken by value: a callback that changes the array does not change them.
static bool _call_until(const Vector<Variant> p_elements, const Callable &p_callable, bool p_stop_on, bool &r_stopped, String &r_error) {
	r_stopped = false;
	const int n = p_elements.size();
	for (int i = 0; i < n; i++) {
		Variant result;
		if (!_call_with_element(p_callable, p_elements[i], result, r_error)) {
			return false;
		}
		if (result.booleanize() == p_stop_on) {
			r_stopped = true; // Known as soon as one answers so.
			return true;
		}
	}
	return true;
}

bool Array::any(const Callable &p_callable) const {
	bool found_true = false;
	String error;
	if (!_call_until(_p->array, p_callable, true, found_true, error)) {
		ERR_FAIL_V_MSG(false, vformat("Error calling method from 'any': %s.", error));
	}
	return found_true;
}

bool Array::all(const Callable &p_callable) const {
	bool found_false = false;
	String error;
	if (!_call_until(_p->array, p_callable, false, found_false, error)) {
		ERR_FAIL_V_MSG(false, vformat("Error calling method from 'all': %s.", error));
	}
	return !found_false;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	const Vector<Variant> elements = _p->array;
	const int n = elements.size();
	if (p_from < 0 || n == 0) {
		return ret;
	}

	for (int i = p_from; i < n; i++) {
		Variant res;
		String error;
		if (!_call_with_element(p_callable, elements[i], res, error)) {
			ERR_FAIL_V_MSG(ret, vformat("Error calling method from 'find_custom': %s.", error));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	const Vector<Variant> elements = _p->array;
	const int n = elements.size();
	if (n == 0) {
		return -1;
	}
	if (p_from < 0) {
		// Relative to the end.
		p_from = n + p_from;
	}
	if (p_from < 0 || p_from >= n) {
		// Past either end: search the whole array.
		p_from = n - 1;
	}

	for (int i = p_from; i >= 0; i--) {
		Variant res;
		String error;
		if (!_call_with_element(p_callable, elements[i], res, error)) {
			ERR_FAIL_V_MSG(-1, vformat("Error calling method from 'rfind_custom': %s.", error));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return -1;
}

/* element typing */

void Array::set_typed(const ContainerType &p_element_type) {
	set_typed(p_element_type.builtin_type, p_element_type.class_name, ContainerTypeValidate::script_to_variant(p_element_type.script));
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	// The type indexes the per-type tables of every later validation.
	ERR_FAIL_COND_MSG(p_type >= Variant::VARIANT_MAX, vformat("Invalid element type %d.", p_type));
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	const ContainerScriptRef script = ContainerTypeValidate::script_from_variant(p_script);
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.where = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return ContainerTypeValidate::script_to_variant(_p->typed.script);
}

ContainerType Array::get_element_type() const {
	return _p->typed.get_container_type();
}

/* read-only state */

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(ScratchSlots);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array Array::create_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

/* construction */

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

Array::Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	set_typed(p_type, p_class_name, p_script);
	assign(p_from);
}

Array::Array(const Array &p_from) {
	_ref(p_from);
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayPrivate);
	_p->array.reserve(p_init.size());
	for (const Variant &element : p_init) {
		_p->array.push_back(element);
	}
}

Array::Array() {
	_p = memnew(ArrayPrivate);
}

Array::~Array() {
	_unref();
}
