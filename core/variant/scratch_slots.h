#pragma once

// Scratch values that containers hand out in place of their own storage: the
// copies that mutable access returns in read-only state, and the default that
// a dictionary returns for a rejected key. Each calling thread gets a slot of
// its own, so threads reading one shared container never write into the same
// value, while on one thread every access reuses the one slot.

#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <atomic>

class ScratchSlots {
	struct Slot {
		const void *owner = nullptr;
		Slot *next = nullptr;
		Variant value;
	};

	std::atomic<Slot *> head{ nullptr };

	// A key unique among live threads: the address of a thread-local byte.
	static const void *_thread_key() {
		static thread_local char key = 0;
		return &key;
	}

public:
	// The calling thread's slot, created (holding NIL) on its first use.
	Variant &get() {
		const void *key = _thread_key();
		Slot *first = head.load(std::memory_order_acquire);
		for (Slot *s = first; s != nullptr; s = s->next) {
			if (s->owner == key) {
				return s->value;
			}
		}
		Slot *slot = memnew(Slot);
		slot->owner = key;
		slot->next = first;
		while (!head.compare_exchange_weak(slot->next, slot, std::memory_order_acq_rel, std::memory_order_acquire)) {
		}
		return slot->value;
	}

	ScratchSlots() {}
	ScratchSlots(const ScratchSlots &) = delete;
	ScratchSlots &operator=(const ScratchSlots &) = delete;
	~ScratchSlots() {
		Slot *s = head.load(std::memory_order_acquire);
		while (s != nullptr) {
			Slot *next = s->next;
			memdelete(s);
			s = next;
		}
	}
};
