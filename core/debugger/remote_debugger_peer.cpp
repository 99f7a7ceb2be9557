#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_uds.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

static const int OUT_BUFFER_SIZE = 8 << 20; // 8 MiB
static const int IN_BUFFER_SIZE = (8 << 20) + 4;
// One worker pass at most every this many microseconds.
static const uint64_t POLL_PERIOD_USEC = 6900;

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	// Start-up registers the setting (default 2048); without project settings
	// that default stands.
	max_queued_messages = 2048;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("network/limits/debugger/max_queued_messages")) {
		max_queued_messages = (int)GLOBAL_GET("network/limits/debugger/max_queued_messages");
	}
}

bool RemoteDebuggerPeerTCP::is_peer_connected() {
	return connected.load();
}

int RemoteDebuggerPeerTCP::max_message_size() const {
	return OUT_BUFFER_SIZE;
}

bool RemoteDebuggerPeerTCP::has_message() {
	MutexLock lock(mutex);
	return in_queue.size() > 0;
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	List<Array>::Element *E = in_queue.front();
	ERR_FAIL_NULL_V_MSG(E, Array(), "No remote debugger messages in queue.");
	Array out = E->get();
	in_queue.erase(in_queue.front());
	return out;
}

void RemoteDebuggerPeerTCP::close() {
	running.store(false);
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	if (stream.is_valid()) {
		stream->disconnect_from_host();
	}
	out_buf.clear();
	in_buf.clear();
}

void RemoteDebuggerPeerTCP::poll() {
	// The worker thread does all transfers.
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream) {
	out_buf.resize(OUT_BUFFER_SIZE);
	in_buf.resize(IN_BUFFER_SIZE);
	stream = p_stream;
	connected.store(true);
	running.store(true);
	thread.start(_thread_func, this);
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
	MutexLock lock(mutex);
	in_queue.clear();
	out_queue.clear();
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (stream->get_status() == StreamPeerSocket::STATUS_CONNECTED && stream->wait(NetSocket::POLL_WRITE) == OK) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array msg;
			{
				MutexLock lock(mutex);
				if (out_queue.is_empty()) {
					break;
				}
				msg = out_queue.front()->get();
				out_queue.erase(out_queue.front());
			}
			int size = 0;
			Error err = encode_variant(msg, nullptr, size);
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			// A message that no longer fits what was measured is dropped.
			err = encode_variant(msg, buf + 4, size, size);
			ERR_CONTINUE(err != OK);
			encode_uint32(size, buf);
			out_left = size + 4;
			out_pos = 0;
		}
		int sent = 0;
		stream->put_partial_data(buf + out_pos, out_left, sent);
		out_left -= sent;
		out_pos += sent;
		if (sent == 0) {
			break;
		}
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (stream->get_status() == StreamPeerSocket::STATUS_CONNECTED && stream->wait(NetSocket::POLL_READ) == OK) {
		uint8_t *buf = in_buf.ptrw();
		if (in_left <= 0) {
			{
				MutexLock lock(mutex);
				if (in_queue.size() > max_queued_messages) {
					break; // Too many messages already in queue.
				}
			}
			if (stream->get_available_bytes() < 4) {
				break; // Need 4 more bytes.
			}
			uint32_t size = 0;
			int read = 0;
			Error err = stream->get_partial_data((uint8_t *)&size, 4, read);
			if (err != OK || read != 4) {
				_disconnect_with_error("Remote debugger: Connection lost while reading packet size.");
				break;
			}
			size = decode_uint32((const uint8_t *)&size);
			if (size > (uint32_t)in_buf.size()) {
				_disconnect_with_error("Remote debugger: Packet too large (" + String::num_uint64(size) + " > " + String::num_int64(in_buf.size()) + " bytes). Disconnecting.");
				break;
			}
			in_left = size;
			in_pos = 0;
		}
		int read = 0;
		Error err = stream->get_partial_data(buf + in_pos, in_left, read);
		if (err != OK || read == 0) {
			_disconnect_with_error("Remote debugger: Connection lost while reading packet payload.");
			break;
		}
		in_left -= read;
		in_pos += read;
		if (in_left == 0) {
			Variant var;
			err = decode_variant(var, buf, in_pos, &read, false);
			ERR_CONTINUE(read != in_pos || err != OK);
			ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
			MutexLock lock(mutex);
			in_queue.push_back(var);
		}
	}
}

void RemoteDebuggerPeerTCP::_disconnect_with_error(const String &p_message) {
	ERR_PRINT(p_message);
	stream->disconnect_from_host();
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	while (peer->running.load() && peer->is_peer_connected()) {
		const uint64_t start = OS::get_singleton()->get_ticks_usec();
		peer->_poll();
		if (!peer->is_peer_connected()) {
			break;
		}
		const uint64_t elapsed = OS::get_singleton()->get_ticks_usec() - start;
		if (elapsed < POLL_PERIOD_USEC) {
			OS::get_singleton()->delay_usec(POLL_PERIOD_USEC - elapsed);
		}
	}
}

void RemoteDebuggerPeerTCP::_poll() {
	if (stream.is_null()) {
		connected.store(false);
		return;
	}
	stream->poll();
	if (connected.load()) {
		_write_out();
		_read_in();
		connected.store(stream->get_status() == StreamPeerSocket::STATUS_CONNECTED);
	}
}

Error RemoteDebuggerPeerTCP::_try_connect(Ref<StreamPeerSocket> p_stream) {
	const int tries = 6;
	const int waits[tries] = { 1, 10, 100, 1000, 1000, 1000 };

	for (int i = 0; i < tries; i++) {
		p_stream->poll();
		if (p_stream->get_status() == StreamPeerSocket::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		const int ms = waits[i];
		OS::get_singleton()->delay_usec(ms * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + String::num_int64(p_stream->get_status()) + "', retrying in " + String::num_int64(ms) + " msec.");
	}

	if (p_stream->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
		ERR_PRINT("Remote Debugger: Unable to connect. Status: " + String::num_int64(p_stream->get_status()) + ".");
		return FAILED;
	}
	return OK;
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create_tcp(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	String debug_host = p_uri.replace("tcp://", "");
	uint16_t debug_port = 6007;

	if (debug_host.contains_char(':')) {
		const int sep_pos = debug_host.rfind_char(':');
		const int64_t port = debug_host.substr(sep_pos + 1).to_int();
		// A port outside the 16-bit range is refused rather than truncated,
		// which would connect somewhere else.
		ERR_FAIL_COND_V_MSG(port < 0 || port > 65535, nullptr, "Remote Debugger: Invalid port " + String::num_int64(port) + ".");
		debug_port = (uint16_t)port;
		debug_host = debug_host.substr(0, sep_pos);
	}

	IPAddress ip;
	if (debug_host.is_valid_ip_address()) {
		ip = debug_host;
	} else {
		ip = IP::get_singleton()->resolve_hostname(debug_host);
	}

	Ref<StreamPeerTCP> stream;
	stream.instantiate();
	ERR_FAIL_COND_V_MSG(stream->connect_to_host(ip, debug_port) != OK, nullptr, "Remote Debugger: Unable to connect to host '" + debug_host + ":" + String::num_int64(debug_port) + "'.");
	ERR_FAIL_COND_V(_try_connect(stream), nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create_unix(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("unix://"), nullptr);

	const String debug_path = p_uri.replace("unix://", "");
	Ref<StreamPeerUDS> stream;
	stream.instantiate();
	const Error err = stream->connect_to_host(debug_path);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_BUSY, nullptr, "Remote Debugger: Unable to connect to socket path '" + debug_path + "'.");
	ERR_FAIL_COND_V(_try_connect(stream), nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}
