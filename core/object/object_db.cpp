#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

SpinLock ObjectDB::spin_lock;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
std::atomic<uint32_t> ObjectDB::slot_count = 0;
std::atomic<uint32_t> ObjectDB::slot_max = 0;
uint64_t ObjectDB::validator_counter = 0;

// The leak report names the paths of leaked nodes and resources through the
// bound `get_path` methods of `Node` and `Resource`, found in the class
// registry and called directly (never through a script). A class that is not
// registered has none, and its paths are left out.
static MethodBind *_find_get_path_method(const char *p_class) {
	return ClassDB::get_method(p_class, "get_path");
}
static String _call_get_path_method(MethodBind *p_method, Object *p_object) {
	Callable::CallError ce;
	return p_method->call(p_object, nullptr, 0, ce);
}

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	uint32_t count = slot_count.load(std::memory_order_relaxed);
	if (count == slot_max.load(std::memory_order_relaxed)) [[unlikely]] {
		uint32_t slot_count = count;
		CRASH_COND(slot_count == (1 << 24));
		const uint32_t new_slot_max = count > 0 ? count * 2 : 1;
		object_slots = (ObjectSlot *)Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_slot_max);
		for (uint32_t i = count; i < new_slot_max; i++) {
			object_slots[i].validator = 0;
			object_slots[i].next_free = i;
			object_slots[i].is_ref_counted = 0;
			object_slots[i].object = nullptr;
		}
		slot_max.store(new_slot_max, std::memory_order_relaxed);
	}

	const uint32_t slot = object_slots[count].next_free;
	if (object_slots[slot].object != nullptr) [[unlikely]] {
		spin_lock.unlock();
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()");
		return ObjectID();
	}

	const bool ref_counted = p_object->is_ref_counted();
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = ref_counted;
	validator_counter = validator_counter == VALIDATOR_MASK ? 1 : validator_counter + 1;
	object_slots[slot].validator = validator_counter;

	uint64_t id = (validator_counter << SLOT_BITS) | slot;
	if (ref_counted) {
		id |= REF_COUNTED_BIT;
	}
	slot_count.store(count + 1, std::memory_order_relaxed);
	spin_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint64_t id = (uint64_t)p_object->_instance_id;
	if (id == 0) {
		return;
	}
	const uint32_t slot = id & SLOT_MASK;

	spin_lock.lock();
	// After cleanup the table is gone; a leaked object destroyed later has nothing to release.
	if (slot < slot_max.load(std::memory_order_relaxed) && object_slots[slot].object == p_object) [[likely]] {
		const uint32_t count = slot_count.load(std::memory_order_relaxed) - 1;
		slot_count.store(count, std::memory_order_relaxed);
		object_slots[count].next_free = slot;
		object_slots[slot].validator = 0;
		object_slots[slot].is_ref_counted = 0;
		object_slots[slot].object = nullptr;
	}
	spin_lock.unlock();

	p_object->_instance_id = ObjectID();
}

void Object::leave_objectdb() {
	ObjectDB::remove_instance(this);
}

Object *ObjectDB::get_instance(ObjectID p_instance_id) {
	const uint64_t id = (uint64_t)p_instance_id;
	if (id == 0) {
		return nullptr; // The null identifier finds nothing, also before any object exists.
	}
	const uint32_t slot = id & SLOT_MASK;
	ERR_FAIL_COND_V(slot >= slot_max, nullptr);

	spin_lock.lock();
	Object *object = nullptr;
	if (object_slots[slot].validator == ((id >> SLOT_BITS) & VALIDATOR_MASK)) {
		object = object_slots[slot].object;
	}
	spin_lock.unlock();
	return object;
}

void ObjectDB::setup() {
}

void ObjectDB::cleanup() {
	spin_lock.lock();
	const uint32_t count = slot_count.load(std::memory_order_relaxed);
	if (count > 0) {
		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			MethodBind *node_get_path = _find_get_path_method("Node");
			MethodBind *resource_get_path = _find_get_path_method("Resource");

			uint32_t listed = 0;
			for (uint32_t i = 0; listed < count && i < slot_max.load(std::memory_order_relaxed); i++) {
				const ObjectSlot &slot = object_slots[i];
				if (slot.validator == 0) {
					continue;
				}
				listed++;
				Object *object = slot.object;

				String extra;
				if (node_get_path && object->is_class("Node")) {
					extra += " - Node path: " + _call_get_path_method(node_get_path, object);
				}
				if (resource_get_path && object->is_class("Resource")) {
					extra += " - Resource path: " + _call_get_path_method(resource_get_path, object);
				}
				if (object->is_class("RefCounted")) {
					extra += " - Reference count: " + String::num_int64(static_cast<RefCounted *>(object)->get_reference_count());
				}

				uint64_t id = ((uint64_t)slot.validator << SLOT_BITS) | i;
				if (slot.is_ref_counted) {
					id |= REF_COUNTED_BIT;
				}
				print_line("Leaked instance: " + String(object->get_class()) + ":" + String::num_uint64(id) + extra);
			}
			print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
	}

	// Objects that outlive the report no longer have a table to release.
	if (object_slots) {
		Memory::free_static(object_slots);
		object_slots = nullptr;
	}
	slot_count.store(0, std::memory_order_relaxed);
	slot_max.store(0, std::memory_order_relaxed);
	spin_lock.unlock();
}
