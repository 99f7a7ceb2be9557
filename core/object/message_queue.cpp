#include "core/object/message_queue.h"

#include "core/config/project_settings.h"

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"

#include <alloca.h>
#include <cinttypes>
#include <cstdio>

static_assert(sizeof(Variant) == 24, "Queued values are accounted at 24 bytes each.");


namespace {

thread_local CallQueue *thread_singleton = nullptr;

// The project setting "memory/limits/message_queue/max_size_mb" sizes the
// main queue in MiB; without a settings store its default stands in.
int _get_message_queue_max_size_mb() {
	if (ProjectSettings::get_singleton() == nullptr) {
		return 32;
	}
	return GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), 32);
}

// Restores the queue lock around the run of one message, so that the work it
// does may queue more messages.
struct QueueLock {
	const Mutex &mutex;
	const bool active;
	QueueLock(const Mutex &p_mutex, bool p_active) :
			mutex(p_mutex), active(p_active) {
		lock();
	}
	~QueueLock() { unlock(); }
	void lock() const {
		if (active) {
			mutex.lock();
		}
	}
	void unlock() const {
		if (active) {
			mutex.unlock();
		}
	}
};

} // namespace

/* CallQueue */

bool CallQueue::_must_lock() const {
	return this != thread_singleton;
}

void CallQueue::_ensure_first_page() {
	if (pages.is_empty()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
		pages_used = 1;
	}
}

void CallQueue::_add_page() {
	if (pages_used == page_bytes.size()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
	}
	// A kept page is reused as it is: only its byte count starts over.
	page_bytes[pages_used] = 0;
	pages_used++;
}

bool CallQueue::_make_room(uint32_t p_room_needed) {
	_ensure_first_page();
	if (page_bytes[pages_used - 1] + p_room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		// Equality, not "at or above": a queue made with no page limit grows freely.
		if (pages_used == max_pages) {
			return false;
		}
		_add_page();
	}
	return true;
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * p_argcount;

	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, String("Message is too large to fit on a page (") + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	QueueLock lock(mutex, _must_lock());

	if (!_make_room(room_needed)) {
		fprintf(stderr, "Failed method: %s. Message queue out of memory. %s\n", String(p_callable).utf8().get_data(), error_text.utf8().get_data());
		_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = memnew_placement(&pages[pages_used - 1]->data[page_bytes[pages_used - 1]], Message);
	msg->callable = p_callable;
	msg->type = TYPE_CALL;
	if (p_show_error) {
		msg->type |= FLAG_SHOW_ERROR;
	}
	// A valid callable without an object (a static method, for one) runs anyway.
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		msg->type |= FLAG_NULL_IS_OK;
	}
	msg->args = (int16_t)p_argcount;

	Variant *args = msg->get_args();
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(&args[i], Variant(*p_args[i]));
	}

	page_bytes[pages_used - 1] += room_needed;
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);

	QueueLock lock(mutex, _must_lock());

	if (!_make_room(sizeof(Message))) {
		fprintf(stderr, "Failed notification: %d target ID: %" PRId64 ". Message queue out of memory. %s\n", p_notification, (int64_t)p_id, error_text.utf8().get_data());
		_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	static const StringName notification_name("notification", true);
	Message *msg = memnew_placement(&pages[pages_used - 1]->data[page_bytes[pages_used - 1]], Message);
	msg->callable = Callable(p_id, notification_name);
	msg->type = TYPE_NOTIFICATION;
	msg->notification = p_notification; // The full number; nothing is cut off.

	page_bytes[pages_used - 1] += sizeof(Message);
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant);

	QueueLock lock(mutex, _must_lock());

	if (!_make_room(room_needed)) {
		String type;
		if (Object *obj = ObjectDB::get_instance(p_id)) {
			type = obj->get_class();
		}
		fprintf(stderr, "Failed set: %s: %s target ID: %" PRId64 ". Message queue out of memory. %s\n", type.utf8().get_data(), String(p_prop).utf8().get_data(), (int64_t)p_id, error_text.utf8().get_data());
		_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	Message *msg = memnew_placement(&pages[pages_used - 1]->data[page_bytes[pages_used - 1]], Message);
	msg->callable = Callable(p_id, p_prop);
	msg->type = TYPE_SET;
	msg->args = 1;
	memnew_placement(msg->get_args(), Variant(p_value));

	page_bytes[pages_used - 1] += room_needed;
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	QueueLock lock(mutex, _must_lock());

	if (pages.is_empty()) {
		// Never used: nothing to run.
		return OK;
	}
	if (flushing) {
		// A message of this queue's running flush asked for another one.
		return ERR_BUSY;
	}
	flushing = true;

	MessageCursor at;
	while (_has_message(at)) {
		// Pages never move, so the message stays put while the page list grows.
		Message *message = _message_at(at);
		const uint32_t advance = message->get_size();
		Object *target = message->callable.get_object();

		lock.unlock();

		switch (message->type & FLAG_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_IS_OK)) {
					_call_function(message->callable, message->get_args(), message->args, message->type & FLAG_SHOW_ERROR);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(message->notification);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					target->set(message->callable.get_method(), message->get_args()[0]);
				}
			} break;
		}

		message->destroy();

		lock.lock();
		// Messages queued meanwhile may have lengthened this page.
		_step(at, advance);
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	return OK;
}

void CallQueue::clear() {
	QueueLock lock(mutex, _must_lock());

	if (pages.is_empty()) {
		return;
	}

	for (uint32_t i = 0; i < pages_used; i++) {
		uint32_t offset = 0;
		while (offset < page_bytes[i]) {
			Message *message = _message_at(MessageCursor{ i, offset });
			const uint32_t advance = message->get_size();
			message->destroy();
			offset += advance;
		}
	}

	pages_used = 1;
	page_bytes[0] = 0;
}

void CallQueue::_statistics() const {
	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int> call_count;
	int null_count = 0;

	MessageCursor at;
	while (_has_message(at)) {
		Message *message = _message_at(at);
		const uint32_t advance = message->get_size();
		Object *target = message->callable.get_object();

		bool counted = false;
		switch (message->type & FLAG_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_IS_OK)) {
					call_count[message->callable]++;
					counted = true;
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					notify_count[message->notification]++;
					counted = true;
				}
			} break;
			case TYPE_SET: {
				if (target) {
					set_count[message->callable.get_method()]++;
					counted = true;
				}
			} break;
		}
		if (!counted) {
			fputs("Object was deleted while awaiting a callback.\n", stdout);
			null_count++;
		}
		_step(at, advance);
	}

	fprintf(stdout, "TOTAL PAGES: %d (%d bytes).\n", (int)pages_used, (int)(pages_used * PAGE_SIZE_BYTES));
	fprintf(stdout, "NULL count: %d.\n", null_count);
	for (const KeyValue<StringName, int> &E : set_count) {
		fprintf(stdout, "SET %s: %d.\n", String(E.key).utf8().get_data(), E.value);
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		fprintf(stdout, "CALL %s: %d.\n", String(E.key).utf8().get_data(), E.value);
	}
	for (const KeyValue<int, int> &E : notify_count) {
		fprintf(stdout, "NOTIFY %d: %d.\n", E.key, E.value);
	}
	fflush(stdout);
}

void CallQueue::statistics() {
	QueueLock lock(mutex, _must_lock());
	_statistics();
}

bool CallQueue::has_messages() const {
	QueueLock lock(mutex, _must_lock());
	if (pages_used == 0) {
		return false;
	}
	if (pages_used == 1 && page_bytes[0] == 0) {
		return false;
	}
	return true;
}

int CallQueue::get_max_buffer_usage() const {
	QueueLock lock(mutex, _must_lock());
	return pages.size() * PAGE_SIZE_BYTES;
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator(PAGES_PER_BLOCK));
		allocator_is_custom = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	// Pages go back to the allocator only now.
	for (uint32_t i = 0; i < pages.size(); i++) {
		allocator->free(pages[i]);
	}
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

/* MessageQueue */

CallQueue *MessageQueue::main_singleton = nullptr;

CallQueue *MessageQueue::get_singleton() {
	return thread_singleton ? thread_singleton : main_singleton;
}

CallQueue *MessageQueue::thread_singleton_ptr() {
	return thread_singleton;
}

void MessageQueue::set_thread_singleton_override(CallQueue *p_thread_singleton) {
	thread_singleton = p_thread_singleton;
}

MessageQueue::MessageQueue() :
		CallQueue(nullptr,
				uint32_t(_get_message_queue_max_size_mb()) * 1024 * 1024 / PAGE_SIZE_BYTES,
				"Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// An extra queue never clears the main one.
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
