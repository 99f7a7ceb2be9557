#pragma once

// Objects whose lifetime follows counted references, and `Ref<T>`, the
// counted handle that holds them.

#include "core/object/object.h"
#include "core/templates/safe_refcount.h"

class RefCounted : public Object {
	OVCLASS(RefCounted, Object);

	SafeRefCount refcount;
	// 1 until the first counted handle takes the object over.
	SafeRefCount refcount_init;
	// Number of unreference() calls running on this object.
	SafeNumeric<uint32_t> pending_unreferences;

public:
	// Takes the object over for a counted handle: a reference that, the first
	// time, also consumes the reference the object was created with.
	bool init_ref();
	// Adds a reference; false when the object is already dying.
	bool reference();
	// Drops a reference; true when the caller must now destroy the object.
	bool unreference();
	int get_reference_count() const;
	// Whether a counted handle has taken the object over (its creation reference is consumed).
	bool is_referenced() const { return refcount_init.get() != 1; }

	RefCounted();
	~RefCounted() override {}
};

template <typename T>
class Ref {
	T *reference = nullptr;

	// Takes the new reference first, then releases the old one.
	void _set(T *p_object, bool p_init) {
		if (p_object == reference) {
			return;
		}
		T *old = reference;
		reference = nullptr;
		if (p_object && (p_init ? p_object->init_ref() : p_object->reference())) {
			reference = p_object;
		}
		if (old && old->unreference()) {
			memdelete(old);
		}
	}

public:
	_FORCE_INLINE_ T *ptr() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T &operator*() const { return *reference; }

	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	template <typename T_Other>
	_FORCE_INLINE_ bool operator==(const Ref<T_Other> &p_r) const { return (const void *)reference == (const void *)p_r.ptr(); }
	template <typename T_Other>
	_FORCE_INLINE_ bool operator!=(const Ref<T_Other> &p_r) const { return (const void *)reference != (const void *)p_r.ptr(); }
	_FORCE_INLINE_ bool operator<(const Ref &p_r) const { return reference < p_r.reference; }

	void unref() {
		if (reference && reference->unreference()) {
			memdelete(reference);
		}
		reference = nullptr;
	}

	// Makes a new object of the handle's class and takes it over.
	template <typename... VarArgs>
	void instantiate(VarArgs &&...p_params) {
		_set(memnew(T(std::forward<VarArgs>(p_params)...)), true);
	}

	Ref &operator=(const Ref &p_from) {
		_set(p_from.reference, false);
		return *this;
	}
	Ref &operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			p_from.unref();
			return *this;
		}
		unref();
		reference = p_from.reference;
		p_from.reference = nullptr;
		return *this;
	}
	// From a handle of another class: the held object when it is of this class, else null.
	template <typename T_Other>
	Ref &operator=(const Ref<T_Other> &p_from) {
		_set(Object::cast_to<T>(p_from.ptr()), false);
		return *this;
	}

	Ref(const Ref &p_from) { _set(p_from.reference, false); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) {
		_set(Object::cast_to<T>(p_from.ptr()), false);
	}
	// Takes a plain pointer over (init_ref).
	Ref(T *p_reference) { _set(p_reference, true); }
	Ref(std::nullptr_t) {}
	Ref() {}
	~Ref() { unref(); }
};

static_assert(sizeof(Ref<RefCounted>) == sizeof(void *), "A counted handle is one pointer.");
