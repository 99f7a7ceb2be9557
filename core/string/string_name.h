#pragma once

// Interned names: every StringName with the same text shares one entry of a
// process-wide table, so equality, ordering and hashing cost one pointer
// comparison or one stored integer.

#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

class StringName {
public:
	// One table entry.
	struct _Data {
		SafeRefCount refcount; // Zero: being released, never revived.
		SafeNumeric<uint32_t> static_count; // Static references, counted in refcount too.
		String name;
		uint32_t hash = 0; // Full djb2 hash of the text.
		_Data *prev = nullptr;
		_Data *next = nullptr;
	};

	// The table storage and its lock (defined with the implementation).
	struct Table;

private:
	_Data *_data = nullptr;

	// Read without the table lock by destructors on any thread.
	static inline std::atomic<bool> configured{ false };

	// Shares p_data when its count is not already zero.
	void _ref(_Data *p_data);

public:
	static void setup();
	static void cleanup();

	// Drops this value's reference and leaves it empty.
	void unref();

	static uint32_t get_empty_hash();
	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }

	// The entry, for inspection (null for the empty name).
	_FORCE_INLINE_ const _Data *_get_data() const { return _data; }

	operator String() const;

	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	// Entry addresses: stable while the entries live, not alphabetical.
	_FORCE_INLINE_ bool operator<(const StringName &p_name) const { return (uintptr_t)_data < (uintptr_t)p_name._data; }
	_FORCE_INLINE_ bool operator<=(const StringName &p_name) const { return (uintptr_t)_data <= (uintptr_t)p_name._data; }
	_FORCE_INLINE_ bool operator>(const StringName &p_name) const { return (uintptr_t)_data > (uintptr_t)p_name._data; }
	_FORCE_INLINE_ bool operator>=(const StringName &p_name) const { return (uintptr_t)_data >= (uintptr_t)p_name._data; }

	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	StringName &operator=(const StringName &p_name);

	StringName() {}
	StringName(const StringName &p_name);
	// p_static marks a reference held until process exit by a static object.
	StringName(const char *p_name, bool p_static = false);
	StringName(const String &p_name, bool p_static = false);

	_FORCE_INLINE_ ~StringName() {
		if (_data && configured.load(std::memory_order_relaxed)) {
			unref();
		}
	}
};

inline bool operator==(const String &p_name, const StringName &p_string_name) { return p_string_name == p_name; }
inline bool operator!=(const String &p_name, const StringName &p_string_name) { return !(p_string_name == p_name); }
inline bool operator==(const char *p_name, const StringName &p_string_name) { return p_string_name == p_name; }
inline bool operator!=(const char *p_name, const StringName &p_string_name) { return !(p_string_name == p_name); }

static_assert(sizeof(StringName) == sizeof(void *), "StringName is one pointer.");
