#pragma once

// The registry of the text servers and the primary one that the engine uses.
// Code that lays out or draws text asks for the primary interface at each
// call and holds the reference for that call only.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "servers/text/text_server.h"

class TextServerManager : public Object {
	OVCLASS(TextServerManager, Object);

	static TextServerManager *singleton;

	Vector<Ref<TextServer>> interfaces;
	Ref<TextServer> primary_interface;
	// Worker tasks read the primary interface while the main thread may
	// replace it: the copy of the reference is taken under this lock.
	mutable BinaryMutex primary_lock;

protected:
	static void _bind_methods();

public:
	static TextServerManager *get_singleton() { return singleton; }

	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const;
	void remove_interface(const Ref<TextServer> &p_interface);
	Ref<TextServer> get_interface(int p_index) const;
	Ref<TextServer> find_interface(const String &p_name) const;
	TypedArray<Dictionary> get_interfaces() const;

	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const;

	TextServerManager();
	~TextServerManager() override;
};
