#pragma once

// Doubles for testing classes whose operations are supplied from outside the
// engine (core/object/ovvirtual.h):
//
// - MethodTableScriptInstance: a script instance answering from a table of
//   methods (name, parameter count, body). A call with another argument
//   count fails as a script call does, so it counts as no override.
// - FakeNativeClass: a native extension class derived from an engine class,
//   registered through an ExtensionClassRecord; its lookups answer from a
//   table of functions and count what they were asked, and each test picks
//   which lookup callbacks the record offers.

#include "core/extension/ov_extension_class.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class MethodTableScriptInstance : public ScriptInstance {
public:
	typedef std::function<Variant(const Variant **p_args)> Body;
	struct Method {
		int argcount = 0;
		Body body;
	};

	Object *owner = nullptr;
	std::map<std::string, Method> methods;
	// Names of the calls that reached a body, in order.
	std::vector<std::string> calls;

	void add(const std::string &p_name, int p_argcount, const Body &p_body) { methods[p_name] = Method{ p_argcount, p_body }; }

	bool set(const StringName &p_name, const Variant &p_value) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_property_list(List<PropertyInfo> *p_properties) const override {}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {}
	bool has_method(const StringName &p_method) const override { return methods.count(String(p_method).utf8().get_data()) > 0; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const std::string name = String(p_method).utf8().get_data();
		auto it = methods.find(name);
		if (it == methods.end()) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		if (p_argcount != it->second.argcount) {
			r_error.error = p_argcount > it->second.argcount ? Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = it->second.argcount;
			return Variant();
		}
		calls.push_back(name);
		r_error.error = Callable::CallError::CALL_OK;
		return it->second.body(p_args);
	}
	void notification(int p_notification, bool p_reversed) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }

	// Attaches a new instance to p_object, which owns it from then on.
	static MethodTableScriptInstance *attach(Object *p_object) {
		MethodTableScriptInstance *instance = memnew(MethodTableScriptInstance);
		instance->owner = p_object;
		p_object->set_script_instance(instance);
		return instance;
	}
};

class FakeNativeClass {
public:
	enum Lookup {
		BY_HASH, // lookup_virtual_hashed
		BY_HASH_WITH_DATA, // lookup_virtual_data_hashed and call_virtual_data
		BY_NAME, // lookup_virtual
	};

	OVExtensionClass *record = nullptr;
	// Implementations by virtual name; a name that is absent answers null.
	std::map<std::string, OVExtensionClassCallVirtualFunction> functions;
	// Implementations that are found only with this hash (by the hashed lookups).
	std::map<std::string, uint32_t> required_hashes;
	std::vector<std::pair<std::string, uint32_t>> hashed_lookups;
	std::vector<std::string> named_lookups;
	int calls_with_data = 0;

	// Registers p_class as a native extension class derived from p_parent
	// (once per process; later calls reuse the record).
	FakeNativeClass(const char *p_class, const char *p_parent) {
		record = _records()[p_class];
		if (record == nullptr) {
			record = memnew(OVExtensionClass);
			record->class_name = p_class;
			record->parent_class_name = p_parent;
			record->ovtype = memnew(OVType(ClassDB::get_ovtype(p_parent), p_class));
			record->create_instance2 = &_create;
			record->free_instance = &_free;
			ClassDB::register_extension_class(record);
			_records()[p_class] = record;
		}
		record->class_userdata = this;
		use(BY_HASH);
	}
	~FakeNativeClass() { record->class_userdata = nullptr; }

	void use(Lookup p_lookup) {
		record->get_virtual = nullptr;
		record->get_virtual_by_hash = nullptr;
		record->get_virtual_call_data = nullptr;
		record->get_virtual_call_data_by_hash = nullptr;
		record->call_virtual_with_data = nullptr;
		switch (p_lookup) {
			case BY_HASH:
				record->get_virtual_by_hash = &_by_hash;
				break;
			case BY_HASH_WITH_DATA:
				record->get_virtual_call_data_by_hash = &_data_by_hash;
				record->call_virtual_with_data = &_call_with_data;
				break;
			case BY_NAME:
				record->get_virtual = &_by_name;
				break;
		}
	}

	// A new object of the class; its extension instance is this library object.
	template <typename T>
	T *instantiate() {
		return Object::cast_to<T>(ClassDB::instantiate(record->class_name));
	}

	static FakeNativeClass *of(void *p_userdata) { return static_cast<FakeNativeClass *>(p_userdata); }
	// Every object's extension instance is the library object itself.
	static FakeNativeClass *of_instance(void *p_instance) { return static_cast<FakeNativeClass *>(p_instance); }

private:
	static std::map<std::string, OVExtensionClass *> &_records() {
		// Never destroyed: the class registry keeps the records until the
		// process ends, so they stay reachable through this map.
		static std::map<std::string, OVExtensionClass *> *records = new std::map<std::string, OVExtensionClass *>();
		return *records;
	}

	void *_find(const StringName *p_name, const uint32_t *p_hash) {
		const std::string name = String(*p_name).utf8().get_data();
		auto it = functions.find(name);
		if (it == functions.end()) {
			return nullptr;
		}
		auto wanted = required_hashes.find(name);
		if (p_hash != nullptr && wanted != required_hashes.end() && wanted->second != *p_hash) {
			return nullptr;
		}
		return (void *)it->second;
	}

	static OVExtensionClassCallVirtual _by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name_ptr, uint32_t p_hash) {
		const StringName *p_name = static_cast<const StringName *>(p_name_ptr);
		FakeNativeClass *self = of(p_userdata);
		self->hashed_lookups.push_back({ String(*p_name).utf8().get_data(), p_hash });
		return (OVExtensionClassCallVirtual)self->_find(p_name, &p_hash);
	}
	static void *_data_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		return (void *)_by_hash(p_userdata, p_name, p_hash);
	}
	static OVExtensionClassCallVirtual _by_name(void *p_userdata, OVExtensionConstStringNamePtr p_name_ptr) {
		const StringName *p_name = static_cast<const StringName *>(p_name_ptr);
		FakeNativeClass *self = of(p_userdata);
		self->named_lookups.push_back(String(*p_name).utf8().get_data());
		return (OVExtensionClassCallVirtual)self->_find(p_name, nullptr);
	}
	static void _call_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		of_instance(p_instance)->calls_with_data++;
		reinterpret_cast<OVExtensionClassCallVirtualFunction>(p_data)(p_instance, const_cast<const void **>(p_args), r_ret);
	}
	static OVExtensionObjectPtr _create(void *p_userdata, uint8_t p_notify_postinitialize) {
		FakeNativeClass *self = of(p_userdata);
		Object *object = ClassDB::instantiate_no_postinit(self->record->parent_class_name);
		ClassDB::set_object_extension_instance(object, self->record->class_name, self);
		return object;
	}
	static void _free(void *, OVExtensionClassInstancePtr) {}
};

// Reads argument p_index of a native call as a T.
template <typename T>
inline const T &native_arg(const void **p_args, int p_index) {
	return *static_cast<const T *>(p_args[p_index]);
}
