#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

#include <new>

struct StringName::Table {
	static constexpr uint32_t TABLE_BITS = 16;
	static constexpr uint32_t TABLE_LEN = 1 << TABLE_BITS;
	static constexpr uint32_t TABLE_MASK = TABLE_LEN - 1;
	static constexpr uint32_t PAGE_SIZE = 4096;

	using Allocator = PagedAllocator<_Data, false>;

	// Entries still referenced at a clean-up are taken out of the table but not
	// freed, so that the names holding them stay readable; they are freed when
	// their last reference goes after a later set-up, or with the process.
	static inline uint32_t detached_entries = 0;

	// Owns the allocator. When entries outlived a clean-up the allocator is left
	// to the process exit: static names may still read them from destructors
	// that run later.
	class AllocatorHolder {
		alignas(Allocator) unsigned char storage[sizeof(Allocator)];

	public:
		Allocator &get() { return *std::launder(reinterpret_cast<Allocator *>(storage)); }
		AllocatorHolder() { new (storage) Allocator(PAGE_SIZE); }
		~AllocatorHolder() {
			if (detached_entries == 0) {
				get().~Allocator();
			}
		}
	};

	static inline _Data *table[TABLE_LEN] = {};
	static inline BinaryMutex mutex;
	static inline AllocatorHolder allocator;
};

void StringName::setup() {
	ERR_FAIL_COND(configured);
	MutexLock lock(Table::mutex);
	for (uint32_t i = 0; i < Table::TABLE_LEN; i++) {
		Table::table[i] = nullptr;
	}
	configured = true;
}

void StringName::cleanup() {
	// Decided before the lock: the lines are printed after it is released.
	const bool verbose = is_print_verbose_enabled();
	Vector<String> orphan_lines;
	int lost_strings = 0;

	Table::mutex.lock();
	for (uint32_t i = 0; i < Table::TABLE_LEN; i++) {
		while (Table::table[i]) {
			_Data *d = Table::table[i];
			const uint32_t total = d->refcount.get();
			const uint32_t statics = d->static_count.get();
			if (total != statics) {
				lost_strings++;
				if (verbose) {
					orphan_lines.push_back(vformat("Orphan StringName: %s (static: %d, total: %d)", d->name, statics, total));
				}
			}
			Table::table[i] = d->next;
			// Still referenced (or being released by its last holder): taken out of
			// the table, left alive.
			d->prev = nullptr;
			d->next = nullptr;
			Table::detached_entries++;
		}
	}
	configured = false;
	Table::mutex.unlock();

	for (const String &line : orphan_lines) {
		print_line(line);
	}
	if (lost_strings > 0 && verbose) {
		print_line(vformat("StringName: %d unclaimed string names at exit.", lost_strings));
	}
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.unref()) {
		_Data *d = _data;
		bool static_leak = false;
		String leaked_name;

		Table::mutex.lock();
		if (CoreGlobals::leak_reporting_enabled && d->static_count.get() != 0) {
			static_leak = true;
			leaked_name = d->name;
		}
		const uint32_t idx = d->hash & Table::TABLE_MASK;
		if (d->prev) {
			d->prev->next = d->next;
		} else if (Table::table[idx] == d) {
			Table::table[idx] = d->next;
		} else {
			// Taken out of the table by a clean-up while it was still referenced.
			Table::detached_entries--;
		}
		if (d->next) {
			d->next->prev = d->prev;
		}
		Table::allocator.get().free(d);
		Table::mutex.unlock();

		// Reported outside the table lock: a handler may itself intern names.
		if (static_leak) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + leaked_name);
		}
	}
	_data = nullptr;
}

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String::hash("");
	return empty_hash;
}

StringName::operator String() const {
	return _data ? _data->name : String();
}

bool StringName::operator==(const String &p_name) const {
	if (!_data) {
		return p_name.is_empty();
	}
	return _data->name == p_name;
}

bool StringName::operator==(const char *p_name) const {
	if (!_data) {
		return p_name == nullptr || p_name[0] == 0;
	}
	return p_name != nullptr && _data->name == p_name;
}

void StringName::_ref(_Data *p_data) {
	if (p_data && p_data->refcount.ref()) {
		_data = p_data;
	}
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	_ref(p_name._data);
	return *this;
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	_ref(p_name._data);
}

// Looks the text up in its bucket and shares a live entry, or links a new one at
// the front of the chain. The caller has checked that the table is set up and
// the text is not empty.
template <typename TText>
static StringName::_Data *_intern(const TText &p_name, uint32_t p_hash, bool p_static) {
	using Table = StringName::Table;
	StringName::_Data **bucket = &Table::table[p_hash & Table::TABLE_MASK];
	MutexLock lock(Table::mutex);

	for (StringName::_Data *d = *bucket; d; d = d->next) {
		if (d->hash != p_hash || !(d->name == p_name)) {
			continue;
		}
		if (d->refcount.ref()) {
			if (p_static) {
				d->static_count.increment();
			}
			return d;
		}
		// Its count reached zero: it is being released and is not revived.
		break;
	}

	StringName::_Data *d = Table::allocator.get().alloc();
	if (d == nullptr) {
		return nullptr;
	}
	d->name = p_name;
	d->refcount.init(1);
	d->static_count.set(p_static ? 1 : 0);
	d->hash = p_hash;
	d->prev = nullptr;
	d->next = *bucket;
	if (d->next) {
		d->next->prev = d;
	}
	*bucket = d;
	return d;
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name == nullptr || p_name[0] == 0) {
		return;
	}
	_data = _intern(p_name, String::hash(p_name), p_static);
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	_data = _intern(p_name, p_name.hash(), p_static);
}
