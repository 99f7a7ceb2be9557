#include "core/object/callable_method_pointer.h"

#include <cstring>

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return false;
	}
	return memcmp(a->comp_ptr, b->comp_ptr, a->comp_size * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size == b->comp_size) {
		return memcmp(a->comp_ptr, b->comp_ptr, a->comp_size * 4) < 0;
	}
	return a->comp_size < b->comp_size;
}

void CallableCustomMethodPointerBase::_setup(uint32_t *p_base_ptr, uint32_t p_ptr_size) {
	comp_ptr = p_base_ptr;
	comp_size = p_ptr_size / 4;
	// MurmurHash3 body steps over the words, without tail, length or finaliser.
	for (uint32_t i = 0; i < comp_size; i++) {
		h = hash_murmur3_one_32(comp_ptr[i], i == 0 ? HASH_MURMUR3_SEED : h);
	}
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return h;
}

String CallableCustomMethodPointerBase::get_as_text() const {
	return String();
}

CallableCustom::CompareEqualFunc CallableCustomMethodPointerBase::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomMethodPointerBase::get_compare_less_func() const {
	return compare_less;
}

bool _callable_mp_check_instance(uint64_t p_object_id, Callable::CallError &r_call_error) {
	// The object is found by id, never through the stored pointer alone: a
	// call after it was freed is refused and reported as a call on no instance.
	const struct {
		uint64_t object_id;
	} data = { p_object_id };
	r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	ERR_FAIL_NULL_V_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), false, "Invalid Object id '" + String::num_uint64(data.object_id) + "', can't call method.");
	r_call_error.error = Callable::CallError::CALL_OK;
	return true;
}
