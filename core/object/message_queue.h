#pragma once

// Deferred work: calls of callables, notifications and property sets aimed at
// objects by ObjectID, written in place into fixed-size pages and run in the
// order they were queued when the owner flushes the queue. A message whose
// object is gone by then is skipped.
//
// MessageQueue is the main queue that the main loop flushes. Any thread may
// install a CallQueue of its own; code that asks for the current queue on that
// thread then reaches it instead of the main one.

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class Object;

template <typename T, bool thread_safe>
class PagedAllocator;

class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096,
	};

	struct Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};

	// Pages are reserved from the allocator in blocks of this many.
	static constexpr uint32_t PAGES_PER_BLOCK = 16;

	using Allocator = PagedAllocator<Page, true>;

private:
	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_END, // Kinds at or past this are skipped.
		FLAG_NULL_IS_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
		FLAG_MASK = FLAG_NULL_IS_OK - 1,
	};

	// The header of one message; argument values follow it in the page.
	struct Message {
		Callable callable;
		uint16_t type = 0; // The kind in the low bits, then the flags.
		int16_t args = 0; // Calls and sets: the number of values that follow.
		// Notifications carry their number here in full; the header has room
		// for it, so no message grows.
		int32_t notification = 0;

		_FORCE_INLINE_ uint32_t get_size() const {
			if ((type & FLAG_MASK) == TYPE_NOTIFICATION) {
				return sizeof(Message);
			}
			return sizeof(Message) + sizeof(Variant) * args;
		}
		_FORCE_INLINE_ Variant *get_args() { return reinterpret_cast<Variant *>(this + 1); }
		// Ends the life of the message and of the values that follow it.
		void destroy() {
			if ((type & FLAG_MASK) != TYPE_NOTIFICATION) {
				Variant *values = get_args();
				for (int k = 0; k < args; k++) {
					values[k].~Variant();
				}
			}
			this->~Message();
		}
	};
	static_assert(sizeof(Message) == 24, "A message header takes 24 bytes of its page, like each value after it.");

	// Guards the pages, their fill and the flushing flag: any thread may push
	// while one flushes, and the flush releases it while a message runs.
	mutable Mutex mutex;
	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;

	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;

	String error_text;

	// Whether this queue is locked for the calling thread: every thread but
	// the one that installed it as its own queue.
	bool _must_lock() const;

	void _ensure_first_page();
	void _add_page();
	// Room for p_room_needed more bytes on the last used page, adding a page
	// when needed; false when the queue is full.
	bool _make_room(uint32_t p_room_needed);
	// The statistics without taking the lock.
	void _statistics() const;

	// A place in the queued messages, walked in order; the page list may grow
	// during the walk, since pages never move.
	struct MessageCursor {
		uint32_t page = 0;
		uint32_t offset = 0;
	};
	_FORCE_INLINE_ bool _has_message(const MessageCursor &p_at) const { return p_at.page < pages_used && p_at.offset < page_bytes[p_at.page]; }
	_FORCE_INLINE_ Message *_message_at(const MessageCursor &p_at) const { return reinterpret_cast<Message *>(&pages[p_at.page]->data[p_at.offset]); }
	// Steps over a message of p_size bytes; past the last one of its page
	// (as it is filled now), to the next page.
	_FORCE_INLINE_ void _step(MessageCursor &r_at, uint32_t p_size) const {
		if (r_at.offset + p_size == page_bytes[r_at.page]) {
			r_at.page++;
			r_at.offset = 0;
		} else {
			r_at.offset += p_size;
		}
	}

	static void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);

	template <typename... Args>
	Error push_callable(const Callable &p_callable, Args... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 avoids a zero-sized array.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	template <typename T, typename... Args>
	Error push_call(T p_target, const StringName &p_method, Args... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 avoids a zero-sized array.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return push_callp(p_target, p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	// Runs every queued message, including those queued while it runs.
	Error flush();
	// Drops every queued message without running it.
	void clear();
	// Prints what is queued, per callable, notification and property.
	void statistics();

	bool has_messages() const;
	int get_max_buffer_usage() const;

	// Without an allocator the queue makes and owns one.
	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();

	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
};

class MessageQueue : public CallQueue {
	static CallQueue *main_singleton;

public:
	// The calling thread's own queue when it installed one, else the main queue.
	static CallQueue *get_singleton();
	// The main queue, whatever the calling thread installed.
	static CallQueue *get_main_singleton() { return main_singleton; }
	// The calling thread's own queue; null when it uses the main queue.
	static CallQueue *thread_singleton_ptr();
	// Installs the calling thread's own queue; null removes it.
	static void set_thread_singleton_override(CallQueue *p_thread_singleton);

	MessageQueue();
	~MessageQueue();
};
