#pragma once

// The registry of the implementations of one server (2D and 3D physics,
// 2D and 3D navigation): named creation callables in registration order, a
// default chosen by priority, and the project setting whose value names the
// implementation to create. Each registry class (an Object registered under
// its own name) holds one ServerRegistry of its server class and forwards
// its operations to it.

#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"


class ServerRegistryCore {
public:
	struct ServerEntry {
		String name;
		Callable creation_callback;
	};

private:
	Vector<ServerEntry> registered_servers;
	int32_t default_index = -1;
	int32_t default_priority = -1;
	String setting_key;

protected:
	// Calls the creation callable of entry p_id; the live object it returned
	// when p_is_server accepts it, else null (r_error tells whether the call
	// failed). The test runs while the returned value still holds the object,
	// so an object of another class that only that value kept alive is never
	// touched after it is freed.
	Object *_create(int p_id, bool (*p_is_server)(Object *), Callable::CallError &r_error) const;

public:
	// Adds an entry; a name already present is refused.
	void register_server(const String &p_name, const Callable &p_creation_callback);
	// Makes the named entry the default when p_priority beats the current default's.
	void set_default_server(const String &p_name, int p_priority);
	// The index of the entry named p_name, searching from the last one; -1 when none.
	int find_server_id(const String &p_name) const;
	int get_servers_count() const;
	String get_server_name(int p_id) const;
	// Rewrites the enumeration hint of the setting: "DEFAULT", then the names
	// from the last registered to the first; marks it restart-if-changed and basic.
	void update_setting_hint() const;

	const String &get_setting_key() const { return setting_key; }
	int get_default_index() const { return default_index; }
	int get_default_priority() const { return default_priority; }

	explicit ServerRegistryCore(const String &p_setting_key) :
			setting_key(p_setting_key) {}
};

// The registry of servers of class TServer: a created object of another
// class counts as no server.
template <typename TServer>
class ServerRegistry : public ServerRegistryCore {
	static bool _is_server(Object *p_object) {
		return Object::cast_to<TServer>(p_object) != nullptr;
	}

public:
	// Creates the server of the entry named p_name; null when the name is not
	// registered, the call fails, or the result is not a TServer. The caller
	// owns the result.
	TServer *new_server(const String &p_name) const {
		const int id = find_server_id(p_name);
		if (id == -1) {
			return nullptr;
		}
		Callable::CallError ce;
		Object *server = _create(id, &_is_server, ce);
		ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
		return static_cast<TServer *>(server);
	}

	// Creates the server of the default entry; null when there is none.
	TServer *new_default_server() const {
		if (get_default_index() == -1) {
			return nullptr;
		}
		Callable::CallError ce;
		Object *server = _create(get_default_index(), &_is_server, ce);
		ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, nullptr);
		return static_cast<TServer *>(server);
	}

	explicit ServerRegistry(const String &p_setting_key) :
			ServerRegistryCore(p_setting_key) {}
};
