#pragma once

// Two values held together. `Pair` is a plain couple; `KeyValue` is the entry
// of the engine's maps, whose key never changes once the entry exists.

#include "core/typedefs.h"

template <typename F, typename S>
struct Pair {
	F first;
	S second;

	Pair() :
			first(),
			second() {}

	Pair(const F &p_first, const S &p_second) :
			first(p_first),
			second(p_second) {}

	bool operator==(const Pair &p_other) const { return first == p_other.first && second == p_other.second; }
	bool operator!=(const Pair &p_other) const { return !(*this == p_other); }
};


template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	void operator=(const KeyValue &p_kv) = delete;
	void operator=(KeyValue &&p_kv) = delete;

	KeyValue(const KeyValue &p_kv) :
			key(p_kv.key),
			value(p_kv.value) {}
	KeyValue(const K &p_key, const V &p_value) :
			key(p_key),
			value(p_value) {}

	bool operator==(const KeyValue &p_other) const { return key == p_other.key && value == p_other.value; }
	bool operator!=(const KeyValue &p_other) const { return !(*this == p_other); }
};
