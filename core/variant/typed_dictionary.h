#pragma once

// Dictionaries whose key and value types come from C++ types (see
// TypedContainerElement). TypedDictionary<Variant, Variant> is untyped.
//
// Built from a dictionary of the same key and value types, a TypedDictionary
// shares it; built or assigned from any other dictionary, it is a new typed
// dictionary holding the other's entries, converted (Dictionary::assign).

#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

template <typename K, typename V>
class TypedDictionary : public Dictionary {
	typedef TypedContainerElement<K> KeyElement;
	typedef TypedContainerElement<V> ValueElement;

	void _set_types() {
		set_typed(KeyElement::type, KeyElement::class_name(), Variant(), ValueElement::type, ValueElement::class_name(), Variant());
	}

	// Shares a dictionary of the same types, else fills this new one from it.
	void _take(const Dictionary &p_dictionary) {
		if (is_same_typed(p_dictionary)) {
			Dictionary::operator=(p_dictionary);
		} else {
			assign(p_dictionary);
		}
	}

public:
	void operator=(const TypedDictionary &p_dictionary) { Dictionary::operator=(p_dictionary); }
	void operator=(const Dictionary &p_dictionary) {
		if (is_same_typed(p_dictionary)) {
			Dictionary::operator=(p_dictionary);
			return;
		}
		TypedDictionary<K, V> converted(p_dictionary);
		Dictionary::operator=(converted);
	}

	TypedDictionary(const Dictionary &p_dictionary) {
		_set_types();
		_take(p_dictionary);
	}
	TypedDictionary(const Variant &p_variant) :
			TypedDictionary(p_variant.operator Dictionary()) {}
	TypedDictionary(const TypedDictionary &p_dictionary) :
			Dictionary(p_dictionary) {}
	TypedDictionary() { _set_types(); }
};
