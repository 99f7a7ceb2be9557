#pragma once

// The message channel between the running game and a remote debugger front
// end: whole messages (each an Array) in both directions. The TCP peer runs
// over a connected stream socket (TCP or Unix domain) and does all socket
// work on a worker thread, so that game threads only touch two queues.
//
// Wire format of one packet: a 4-byte little-endian payload length, then one
// Array in the engine's value encoding (objects not encoded in full).

#include "core/io/stream_peer_socket.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <atomic>

class RemoteDebuggerPeer : public RefCounted {
protected:
	int max_queued_messages = 4096;

public:
	virtual bool is_peer_connected() = 0;
	virtual int max_message_size() const = 0;
	virtual bool has_message() = 0;
	virtual Error put_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	virtual bool allows_blocking() const { return true; }

	RemoteDebuggerPeer();
};

class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	Ref<StreamPeerSocket> stream;
	// Guards in_queue and out_queue, shared by the game threads and the worker;
	// the stream and the buffers belong to the worker alone.
	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	// Read by game threads while the worker writes them.
	std::atomic<bool> connected = false;
	std::atomic<bool> running = false;

	static void _thread_func(void *p_ud);

	void _poll();
	void _write_out();
	void _read_in();
	void _disconnect_with_error(const String &p_message);

public:
	static RemoteDebuggerPeer *create_tcp(const String &p_uri);
	static RemoteDebuggerPeer *create_unix(const String &p_uri);
	static Error _try_connect(Ref<StreamPeerSocket> p_stream);

	bool is_peer_connected() override;
	int max_message_size() const override;
	bool has_message() override;
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void poll() override;
	void close() override;

	int get_max_queued_messages() const { return max_queued_messages; }

	RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream = Ref<StreamPeerSocket>());
	~RemoteDebuggerPeerTCP();
};
