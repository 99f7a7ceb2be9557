#pragma once

// Least-recently-used cache: a list of key-value pairs in order of use, most
// recent first, and a hash map from each key to its pair. Once more pairs are
// held than the capacity allows, the least recently used ones are dropped.

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

template <typename TKey, typename TData, typename Hasher = HashMapHasherDefault, typename Comparator = HashMapComparatorDefault<TKey>>
class LRUCache {
public:
	typedef Pair<TKey, TData> CachePair;

private:
	typedef typename List<CachePair>::Element *Element;

	List<CachePair> _list;
	HashMap<TKey, Element, Hasher, Comparator> _map;
	uint64_t capacity;

	void _trim() {
		while ((uint64_t)_map.size() > capacity) {
			Element e = _list.back();
			_map.erase(e->get().first);
			_list.erase(e);
		}
	}

public:
	// Stores the pair as the most recent one, replacing a pair of the same key.
	// Returns it; null when a capacity of 0 dropped it again at once.
	const CachePair *insert(const TKey &p_key, const TData &p_value) {
		Element n = _list.insert_before(_list.front(), CachePair(p_key, p_value));
		Element *e = _map.getptr(p_key);
		if (e) {
			_list.erase(*e);
			*e = n;
		} else {
			_map.insert(p_key, n);
		}
		_trim();
		return capacity > 0 ? &n->get() : nullptr;
	}

	void clear() {
		_map.clear();
		_list.clear();
	}

	// Whether the key is held; the order of use does not change.
	bool has(const TKey &p_key) const { return _map.getptr(p_key) != nullptr; }

	// The value of a held key, which becomes the most recent. A missing key is fatal.
	const TData &get(const TKey &p_key) {
		Element *e = _map.getptr(p_key);
		CRASH_COND(!e);
		_list.move_to_front(*e);
		return (*e)->get().second;
	}

	// Acts only on a cache whose capacity is not 0; drops the oldest pairs beyond the new one.
	void set_capacity(uint64_t p_capacity) {
		if (capacity > 0) {
			capacity = p_capacity;
			_trim();
		}
	}

	_FORCE_INLINE_ uint64_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ uint64_t get_size() const { return _map.size(); }

	LRUCache() :
			capacity(64) {}
	LRUCache(uint64_t p_capacity) :
			capacity(p_capacity) {}
	~LRUCache() { clear(); }
};
