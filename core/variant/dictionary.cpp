#include "core/variant/dictionary.h"
#include "core/variant/dictionary_map.h"

#include "core/io/resource.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/scratch_slots.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <atomic>

class DictionaryPrivate {
public:
	SafeRefCount refcount;
	// Null while writable; in read-only state the scratch slots through which
	// mutable access hands values out.
	ScratchSlots *read_only = nullptr;
	Dictionary::VariantMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// The scratch slots that access with a rejected key returns; made on first use.
	std::atomic<ScratchSlots *> fallback_value{ nullptr };

	// The calling thread's fallback slot, reset to the value type's default.
	Variant &get_fallback() {
		ScratchSlots *slots = fallback_value.load(std::memory_order_acquire);
		if (slots == nullptr) {
			ScratchSlots *created = memnew(ScratchSlots);
			if (fallback_value.compare_exchange_strong(slots, created, std::memory_order_acq_rel, std::memory_order_acquire)) {
				slots = created;
			} else {
				memdelete(created); // Another thread made them first.
			}
		}
		Variant &slot = slots->get();
		VariantInternal::initialize(&slot, typed_value.type);
		return slot;
	}

	DictionaryPrivate() { refcount.init(); }
	~DictionaryPrivate() {
		if (read_only != nullptr) {
			memdelete(read_only);
		}
		ScratchSlots *fallback = fallback_value.load(std::memory_order_acquire);
		if (fallback != nullptr) {
			memdelete(fallback);
		}
	}
};

namespace {

// The key order of sort: OP_LESS, false where it is not defined.
struct DictionaryKeyLess {
	bool operator()(const KeyValue<Variant, Variant> &p_a, const KeyValue<Variant, Variant> &p_b) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_a.key, p_b.key, result, valid);
		return valid && result.booleanize();
	}
};

// A new value of the type: its default (NIL for an untyped side).
_FORCE_INLINE_ Variant _default_value(Variant::Type p_type) {
	Variant value;
	if (p_type != Variant::NIL) {
		VariantInternal::initialize(&value, p_type);
	}
	return value;
}

} // namespace

/* sharing */

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryPrivate *from = p_from._p;
	if (from == nullptr || !from->refcount.ref()) {
		return; // A block being destroyed cannot be shared.
	}
	if (from == _p) {
		_p->refcount.unref(); // Never reaches 0: this handle still holds one.
		return;
	}
	if (_p != nullptr) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

const void *Dictionary::id() const {
	return _p;
}

/* element access */

Variant &Dictionary::operator[](const Variant &p_key) {
	if (_p->typed_key.type == Variant::NIL) {
		return _get_or_insert(p_key);
	}
	Variant key = p_key;
	if (!_p->typed_key.validate(key, "use `operator[]`")) [[unlikely]] {
		return _p->get_fallback();
	}
	return _get_or_insert(key);
}

Variant &Dictionary::_get_or_insert(const Variant &key) {
	if (_p->read_only != nullptr) [[unlikely]] {
		Variant &slot = _p->read_only->get();
		const Variant *value = _p->variant_map.getptr(key);
		if (value != nullptr) {
			slot = *value;
		} else {
			slot = _default_value(_p->typed_value.type);
		}
		return slot;
	}
	Variant *value = _p->variant_map.get_or_insert(key, _p->typed_value.type);
	if (value == nullptr) [[unlikely]] {
		return _p->get_fallback(); // The map is full: nothing was stored.
	}
	return *value;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	static const Variant empty;
	const Variant *key = &p_key;
	Variant validated_key;
	if (_p->typed_key.type != Variant::NIL) {
		validated_key = p_key;
		if (!_p->typed_key.validate(validated_key, "use `operator[]`")) [[unlikely]] {
			return _p->get_fallback();
		}
		key = &validated_key;
	}
	const Variant *value = _p->variant_map.getptr(*key);
	ERR_FAIL_COND_V_MSG(!value, empty, vformat(R"(Bug: Dictionary::operator[] used when there was no value for the given key "%s". Please report.)", key->stringify()));
	return *value;
}

// The lookup of a typed dictionary, which converts the key first: out of line,
// so that the untyped lookup stays short.
static _NO_INLINE_ const Variant *_getptr_typed(const DictionaryPrivate *p_p, const Variant &p_key) {
	Variant key = p_key;
	if (!p_p->typed_key.validate(key, "getptr")) [[unlikely]] {
		return nullptr;
	}
	return p_p->variant_map.getptr(key);
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (_p->typed_key.type == Variant::NIL) [[likely]] {
		return _p->variant_map.getptr(p_key);
	}
	return _getptr_typed(_p, p_key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant key;
	if (_p->typed_key.type != Variant::NIL) {
		key = p_key;
		if (!_p->typed_key.validate(key, "getptr")) [[unlikely]] {
			return nullptr;
		}
	}
	Variant *value = _p->variant_map.getptr(_p->typed_key.type == Variant::NIL ? p_key : key);
	if (value == nullptr) {
		return nullptr;
	}
	if (_p->read_only != nullptr) [[unlikely]] {
		Variant &slot = _p->read_only->get();
		slot = *value;
		return &slot;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	return value != nullptr ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	if (_p->typed_key.type == Variant::NIL) {
		const Variant *result = _p->variant_map.getptr(p_key);
		return result != nullptr ? *result : p_default;
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	return result != nullptr ? *result : p_default;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = getptr(key);
	if (result != nullptr) {
		return *result;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	operator[](key) = value;
	return value;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	_p->variant_map.insert(key, value);
	return true;
}

bool Dictionary::has(const Variant &p_key) const {
	if (_p->typed_key.type == Variant::NIL) {
		return _p->variant_map.has(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

const Variant *Dictionary::next(const Variant *p_key) const {
	const VariantMap &map = _p->variant_map;
	if (p_key == nullptr) {
		ConstIterator first = map.begin();
		return first ? &first->key : nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	ConstIterator E = map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	return E ? &E->key : nullptr;
}

int Dictionary::size() const {
	return _p->variant_map.size();
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

Dictionary::ConstIterator Dictionary::begin() const {
	const VariantMap &map = _p->variant_map;
	return map.begin();
}

Dictionary::ConstIterator Dictionary::end() const {
	const VariantMap &map = _p->variant_map;
	return map.end();
}

LocalVector<Variant> Dictionary::get_key_list() const {
	LocalVector<Variant> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::get_value_at_index(int p_index) const {
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_index) {
			return E.value;
		}
		index++;
	}
	return Variant();
}

/* whole-dictionary operations */

namespace {

// Which side of an assignment a conversion works on, for the messages.
enum AssignSide {
	ASSIGN_KEYS,
	ASSIGN_VALUES,
};

// The four element types of an assignment.
struct AssignTypes {
	const ContainerTypeValidate &key_source;
	const ContainerTypeValidate &value_source;
	const ContainerTypeValidate &key;
	const ContainerTypeValidate &value;
};

String _assign_contents_message(const AssignTypes &p_types, bool p_closing_quote) {
	const char *format = p_closing_quote ? R"(Cannot assign contents of "Dictionary[%s, %s]" to "Dictionary[%s, %s]".)" : R"(Cannot assign contents of "Dictionary[%s, %s]" to "Dictionary[%s, %s].)";
	return vformat(format, Variant::get_type_name(p_types.key_source.type), Variant::get_type_name(p_types.value_source.type), Variant::get_type_name(p_types.key.type), Variant::get_type_name(p_types.value.type));
}

String _assign_convert_message(AssignSide p_side, const Variant &p_key, const Variant &p_item, Variant::Type p_target) {
	if (p_side == ASSIGN_KEYS) {
		return vformat(R"(Unable to convert key from "%s" to "%s".)", Variant::get_type_name(p_item.get_type()), Variant::get_type_name(p_target));
	}
	return vformat(R"(Unable to convert value at key "%s" from "%s" to "%s".)", p_key.stringify(), Variant::get_type_name(p_item.get_type()), Variant::get_type_name(p_target));
}

// Reports a stop of assign, under its name.
void _assign_fail(int p_line, const char *p_condition, const String &p_message) {
	_err_print_error_with_detail("assign", __FILE__, p_line, p_condition, p_message);
}

// Whether a side copies without looking at its items.
_FORCE_INLINE_ bool _assign_takes_unchanged(const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source) {
	return p_target == p_source || p_target.type == Variant::NIL || (p_source.type == Variant::OBJECT && p_target.accepts_elements_of(p_source));
}

// Converts the items of one side (keys, or values) into r_items by the
// assignment rules; false after reporting when the assignment must stop.
// p_keys gives the converted key of each entry, for the value messages.
bool _assign_convert_side(AssignSide p_side, const Dictionary::VariantMap &p_source_map, const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source, const Variant *p_keys, Variant *r_items, const AssignTypes &p_types) {
	int i = 0;
	if (_assign_takes_unchanged(p_target, p_source)) {
		for (const KeyValue<Variant, Variant> &E : p_source_map) {
			r_items[i++] = p_side == ASSIGN_KEYS ? E.key : E.value;
		}
		return true;
	}

	if ((p_source.type == Variant::NIL && p_target.type == Variant::OBJECT) || (p_source.type == Variant::OBJECT && p_source.may_accept_elements_of(p_target))) {
		// Objects that a base type accepted: check each one's class.
		for (const KeyValue<Variant, Variant> &E : p_source_map) {
			const Variant &item = p_side == ASSIGN_KEYS ? E.key : E.value;
			if (item.get_type() != Variant::NIL && (item.get_type() != Variant::OBJECT || !p_target.validate_object(item, "assign"))) {
				_assign_fail(__LINE__, "Method/function failed.", _assign_convert_message(p_side, p_side == ASSIGN_KEYS ? item : p_keys[i], item, p_target.type));
				return false;
			}
			r_items[i++] = item;
		}
		return true;
	}

	if (p_target.type == Variant::OBJECT || p_source.type == Variant::OBJECT) {
		_assign_fail(__LINE__, "Method/function failed.", _assign_contents_message(p_types, true));
		return false;
	}

	if (p_source.type == Variant::NIL) {
		// Untyped source: take what already has the type, convert the rest.
		for (const KeyValue<Variant, Variant> &E : p_source_map) {
			const Variant &item = p_side == ASSIGN_KEYS ? E.key : E.value;
			if (item.get_type() == p_target.type) {
				r_items[i++] = item;
				continue;
			}
			if (!Variant::can_convert_strict(item.get_type(), p_target.type)) {
				_assign_fail(__LINE__, "Method/function failed.", _assign_convert_message(p_side, p_side == ASSIGN_KEYS ? item : p_keys[i], item, p_target.type));
				return false;
			}
			Callable::CallError ce;
			const Variant *args[1] = { &item };
			Variant::construct(p_target.type, r_items[i], args, 1, ce);
			if (ce.error) {
				_assign_fail(__LINE__, "Condition \"ce.error\" is true.", _assign_convert_message(p_side, p_side == ASSIGN_KEYS ? item : p_keys[i], item, p_target.type));
				return false;
			}
			i++;
		}
		return true;
	}

	if (Variant::can_convert_strict(p_source.type, p_target.type)) {
		for (const KeyValue<Variant, Variant> &E : p_source_map) {
			const Variant &item = p_side == ASSIGN_KEYS ? E.key : E.value;
			Callable::CallError ce;
			const Variant *args[1] = { &item };
			Variant::construct(p_target.type, r_items[i], args, 1, ce);
			if (ce.error) {
				_assign_fail(__LINE__, "Condition \"ce.error\" is true.", _assign_convert_message(p_side, p_side == ASSIGN_KEYS ? item : p_keys[i], item, p_target.type));
				return false;
			}
			i++;
		}
		return true;
	}

	// This text has no closing quote after the second type list.
	_assign_fail(__LINE__, "Method/function failed.", _assign_contents_message(p_types, false));
	return false;
}

} // namespace

void Dictionary::assign(const Dictionary &p_dictionary) {
	// A read-only dictionary keeps its contents, whichever operation tries to replace them.
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");

	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	if (_assign_takes_unchanged(typed_key, typed_key_source) && _assign_takes_unchanged(typed_value, typed_value_source)) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const VariantMap &source_map = p_dictionary._p->variant_map;
	const int size = source_map.size();
	const AssignTypes types{ typed_key_source, typed_value_source, typed_key, typed_value };

	Vector<Variant> key_array;
	key_array.resize(size);
	Variant *key_write = key_array.ptrw();
	Vector<Variant> value_array;
	value_array.resize(size);
	Variant *value_write = value_array.ptrw();

	// Every key first, then every value; the first refusal leaves this dictionary unchanged.
	if (!_assign_convert_side(ASSIGN_KEYS, source_map, typed_key, typed_key_source, key_write, key_write, types)) {
		return;
	}
	if (!_assign_convert_side(ASSIGN_VALUES, source_map, typed_value, typed_value_source, key_write, value_write, types)) {
		return;
	}

	// Two source keys may convert to one key: the later value wins, the earlier place stays.
	VariantMap variant_map;
	variant_map.reserve(size);
	for (int i = 0; i < size; i++) {
		variant_map.insert(key_write[i], value_write[i]);
	}
	_p->variant_map = std::move(variant_map);
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &kv : p_dictionary._p->variant_map) {
		Variant key = kv.key;
		Variant value = kv.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value == value) {
			return E.key;
		}
	}
	return Variant();
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, DEEP_DUPLICATE_NONE, 0);
}

Dictionary Dictionary::duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	n._p->variant_map.reserve(_p->variant_map.size());
	if (p_deep) {
		const bool outermost = p_recursion_count == 0;
		p_recursion_count++;
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			const Variant value = E.value.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count);
			const Variant key = E.key.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count);
			n._p->variant_map.insert(key, value);
		}
		// The outermost copy ends the duplication scope its resources opened.
		if (outermost) {
			Resource::end_value_duplication();
		}
	} else {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			n._p->variant_map.insert(E.key, E.value);
		}
	}
	return n;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) [[unlikely]] {
		// What lies deeper was never compared: not known to be equal.
		ERR_PRINT("Max recursion reached");
		return false;
	}
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(E.key);
		if (other_value == nullptr || !E.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	if (p_recursion_count > Variant::MAX_CONTAINER_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(p_recursion_count), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_custom(DictionaryKeyLess());
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(p_new_capacity);
}

// Every key (p_keys) or every value, in insertion order, in an array typed like them.
static Array _dictionary_column(const DictionaryPrivate *p, bool p_keys) {
	const ContainerTypeValidate &typed = p_keys ? p->typed_key : p->typed_value;
	Array varr;
	if (typed.type != Variant::NIL) {
		varr.set_typed(typed.type, typed.class_name, ContainerTypeValidate::script_to_variant(typed.script));
	}
	if (p->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(p->variant_map.size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : p->variant_map) {
		varr[i] = p_keys ? E.key : E.value;
		i++;
	}
	return varr;
}

Array Dictionary::keys() const {
	return _dictionary_column(_p, true);
}

Array Dictionary::values() const {
	return _dictionary_column(_p, false);
}

/* key and value typing */

void Dictionary::set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type) {
	set_typed(p_key_type.builtin_type, p_key_type.class_name, ContainerTypeValidate::script_to_variant(p_key_type.script),
			p_value_type.builtin_type, p_value_type.class_name, ContainerTypeValidate::script_to_variant(p_value_type.script));
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	// The types index the per-type tables of every later validation.
	ERR_FAIL_COND_MSG(p_key_type >= Variant::VARIANT_MAX || p_value_type >= Variant::VARIANT_MAX, vformat("Invalid element type %d.", p_key_type >= Variant::VARIANT_MAX ? p_key_type : p_value_type));
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	const ContainerScriptRef key_script = ContainerTypeValidate::script_from_variant(p_key_script);
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const ContainerScriptRef value_script = ContainerTypeValidate::script_from_variant(p_value_script);
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.where = "TypedDictionary.Key";
	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.where = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return ContainerTypeValidate::script_to_variant(_p->typed_key.script);
}

Variant Dictionary::get_typed_value_script() const {
	return ContainerTypeValidate::script_to_variant(_p->typed_value.script);
}

ContainerType Dictionary::get_key_type() const {
	return _p->typed_key.get_container_type();
}

ContainerType Dictionary::get_value_type() const {
	return _p->typed_value.get_container_type();
}

/* read-only state */

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(ScratchSlots);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

/* construction */

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) :
		Dictionary() {
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_ref(p_from);
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
}

Dictionary::~Dictionary() {
	_unref();
}
