#include "core/io/http_client_tcp.h"

#include "core/io/ip.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/version.h"

#define HTTP_STRINGIFY(m_x) #m_x
#define HTTP_STRINGIFY_VALUE(m_x) HTTP_STRINGIFY(m_x)
// Major, minor and patch numbers and the release status, joined by points.
#define HTTP_ENGINE_VERSION_TEXT HTTP_STRINGIFY_VALUE(ORVEX_VERSION_MAJOR) "." HTTP_STRINGIFY_VALUE(ORVEX_VERSION_MINOR) "." HTTP_STRINGIFY_VALUE(ORVEX_VERSION_PATCH) "." ORVEX_VERSION_STATUS

HTTPClient *HTTPClientTCP::create_client(bool p_notify_postinitialize) {
	return static_cast<HTTPClient *>(ClassDB::creator<HTTPClientTCP>(p_notify_postinitialize));
}

static bool _text_has_line_break(const String &p_text) {
	return p_text.find_char('\r') != -1 || p_text.find_char('\n') != -1;
}

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_options) {
	close();

	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_options;
	address_candidates.clear();

	const String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		// Asking for TLS on a plain-HTTP host is a contradiction; going out in
		// the clear instead would be a silent downgrade.
		ERR_FAIL_COND_V_MSG(tls_options.is_valid(), ERR_INVALID_PARAMETER, "TLS options were given for an \"http://\" host; use \"https://\" or no options.");
	} else if (host_lower.begins_with("https://")) {
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
		conn_host = conn_host.substr(8);
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(_text_has_line_break(conn_host), ERR_INVALID_PARAMETER);

	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? 443 : 80;
	}

	connection = tcp_stream;

	if (tls_options.is_valid() && https_proxy_port != -1) {
		tunnel_client = Ref<HTTPClientTCP>(static_cast<HTTPClientTCP *>(create_client()));
		dial_host = https_proxy_host;
		dial_port = https_proxy_port;
	} else if (tls_options.is_null() && http_proxy_port != -1) {
		dial_host = http_proxy_host;
		dial_port = http_proxy_port;
	} else {
		dial_host = conn_host;
		dial_port = conn_port;
	}

	if (dial_host.is_valid_ip_address()) {
		const Error err = tcp_stream->connect_to_host(IPAddress(dial_host), dial_port);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
		status = STATUS_CONNECTING;
		return OK;
	}

	IP *ip = IP::get_singleton();
	resolving = ip ? ip->resolve_hostname_queue_item(dial_host, IP::TYPE_ANY) : IP::RESOLVER_INVALID_ID;
	if (resolving == IP::RESOLVER_INVALID_ID) {
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}
	status = STATUS_RESOLVING;
	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()), "Connection is not a reference to a valid StreamPeerTLS object.");
	}
	if (connection == p_connection) {
		return;
	}
	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

Ref<StreamPeer> HTTPClientTCP::get_connection() const {
	return connection;
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

	const Error err = verify_headers(p_headers);
	if (err != OK) {
		return err;
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1 && uri.begins_with("/")) {
		// A plain-HTTP proxy wants the absolute form.
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	bool add_host = true;
	bool add_clen = p_body_size > 0;
	bool add_uagent = true;
	bool add_accept = true;
	for (const String &header : p_headers) {
		const String lower = header.to_lower();
		if (add_host && lower.begins_with("host:")) {
			add_host = false;
		}
		if (add_clen && lower.begins_with("content-length:")) {
			add_clen = false;
		}
		if (add_uagent && lower.begins_with("user-agent:")) {
			add_uagent = false;
		}
		if (add_accept && lower.begins_with("accept:")) {
			add_accept = false;
		}
	}

	String request_text = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	for (const String &header : p_headers) {
		request_text += header + "\r\n";
	}
	if (add_host) {
		if (p_method == METHOD_CONNECT) {
			// The authority-form target names the host and port.
			request_text += "Host: " + uri + "\r\n";
		} else if ((tls_options.is_valid() && conn_port == 443) || (tls_options.is_null() && conn_port == 80)) {
			request_text += "Host: " + conn_host + "\r\n";
		} else {
			request_text += "Host: " + conn_host + ":" + String::num_int64(conn_port) + "\r\n";
		}
	}
	if (add_clen) {
		request_text += "Content-Length: " + String::num_int64(p_body_size) + "\r\n";
	}
	if (add_uagent) {
		const OS *os = OS::get_singleton();
		request_text += "User-Agent: OrvexEngine/" HTTP_ENGINE_VERSION_TEXT " (" + (os ? os->get_name() : String()) + ")\r\n";
	}
	if (add_accept) {
		request_text += "Accept: */*\r\n";
	}
	request_text += "\r\n";

	const CharString head = request_text.utf8();
	send_buffer->clear();
	send_buffer->put_data((const uint8_t *)head.get_data(), head.length());
	if (p_body_size > 0) {
		send_buffer->put_data(p_body, p_body_size);
	}
	send_buffer->seek(0);

	status = STATUS_REQUESTING;
	is_head_request = p_method == METHOD_HEAD;
	return OK;
}

bool HTTPClientTCP::has_response() const {
	return !header_lines.is_empty();
}

bool HTTPClientTCP::is_response_chunked() const {
	return chunked;
}

int HTTPClientTCP::get_response_code() const {
	return response_code;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (header_lines.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	for (const String &line : header_lines) {
		r_response->push_back(line);
	}
	header_lines.clear();
	return OK;
}

void HTTPClientTCP::close() {
	if (tcp_stream->get_status() != StreamPeerTCP::STATUS_NONE) {
		tcp_stream->disconnect_from_host();
	}

	connection.unref();
	tunnel_client.unref();
	status = STATUS_DISCONNECTED;
	is_head_request = false;

	if (resolving != IP::RESOLVER_INVALID_ID) {
		IP::get_singleton()->erase_resolve_item(resolving);
		resolving = IP::RESOLVER_INVALID_ID;
	}

	address_candidates.clear();
	header_lines.clear();
	head_bytes.clear();
	chunk_buffer.clear();
	send_buffer->clear();

	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_trailer = false;
	read_to_close = false;
	response_code = 0;
	tls_handshaking = false;
}

bool HTTPClientTCP::_connect_next_candidate(Error &r_last_error) {
	while (address_candidates.size() > 0) {
		const IPAddress address = IPAddress(String(address_candidates.pop_front()));
		r_last_error = tcp_stream->connect_to_host(address, dial_port);
		if (r_last_error == OK) {
			return true;
		}
	}
	return false;
}

Error HTTPClientTCP::_poll_tls_handshake() {
	Ref<StreamPeerTLS> tls;
	if (!tls_handshaking) {
		tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		// The implementation may have gone since connect_to_host checked for it.
		const Error err = tls.is_valid() ? tls->connect_to_stream(tcp_stream, conn_host, tls_options) : ERR_UNAVAILABLE;
		if (err != OK) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		connection = tls;
		tls_handshaking = true;
	} else {
		tls = Ref<StreamPeerTLS>(Object::cast_to<StreamPeerTLS>(connection.ptr()));
		if (tls.is_null()) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		tls->poll();
	}

	switch (tls->get_status()) {
		case StreamPeerTLS::STATUS_CONNECTED: {
			tls_handshaking = false;
			address_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		}
		case StreamPeerTLS::STATUS_HANDSHAKING: {
			return OK;
		}
		default: {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
	}
}

Error HTTPClientTCP::_poll_tunnel() {
	Error err = tunnel_client->poll();
	if (err == ERR_UNCONFIGURED) {
		// First round: ask the proxy for a tunnel over our TCP stream.
		tunnel_client->set_connection(tcp_stream);
		err = tunnel_client->request(METHOD_CONNECT, vformat("%s:%d", conn_host, conn_port), Vector<String>(), nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}

	switch (tunnel_client->get_status()) {
		case STATUS_REQUESTING: {
			return OK;
		}
		case STATUS_BODY: {
			tunnel_client->read_response_body_chunk();
			return OK;
		}
		case STATUS_CONNECTED: {
			if (tunnel_client->get_response_code() == RESPONSE_OK) {
				// The next poll starts the TLS handshake through the tunnel.
				tunnel_client.unref();
				return OK;
			}
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
		}
		case STATUS_DISCONNECTED:
		case STATUS_RESOLVING:
		case STATUS_CONNECTING: {
			status = STATUS_CANT_CONNECT;
			ERR_FAIL_V_MSG(ERR_BUG, "The proxy tunnel client is in a state it cannot reach.");
		}
		default: {
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
		}
	}
}

bool HTTPClientTCP::_is_connection_alive() {
	if (tls_options.is_valid()) {
		StreamPeerTLS *tls = Object::cast_to<StreamPeerTLS>(connection.ptr());
		if (!tls) {
			return false;
		}
		tls->poll();
		return tls->get_status() == StreamPeerTLS::STATUS_CONNECTED;
	}
	if (connection.is_null() || connection == tcp_stream) {
		return tcp_stream->get_status() == StreamPeerTCP::STATUS_CONNECTED;
	}
	// A stream given through set_connection: a socket stream tells whether it
	// is still connected; other streams have no connection to lose.
	StreamPeerSocket *socket = Object::cast_to<StreamPeerSocket>(connection.ptr());
	if (socket) {
		socket->poll();
		return socket->get_status() == StreamPeerSocket::STATUS_CONNECTED;
	}
	return true;
}

Error HTTPClientTCP::poll() {
	if (tcp_stream.is_valid()) {
		tcp_stream->poll();
	}

	switch (status) {
		case STATUS_RESOLVING: {
			ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);

			IP *ip = IP::get_singleton();
			const IP::ResolverStatus rstatus = ip->get_resolve_item_status(resolving);
			switch (rstatus) {
				case IP::RESOLVER_STATUS_WAITING: {
					return OK;
				}
				case IP::RESOLVER_STATUS_DONE: {
					address_candidates = ip->get_resolve_item_addresses(resolving);
					ip->erase_resolve_item(resolving);
					resolving = IP::RESOLVER_INVALID_ID;

					Error err = ERR_BUG; // No address at all.
					if (_connect_next_candidate(err)) {
						status = STATUS_CONNECTING;
						return OK;
					}
					status = STATUS_CANT_CONNECT;
					return err;
				}
				case IP::RESOLVER_STATUS_NONE:
				case IP::RESOLVER_STATUS_ERROR: {
					ip->erase_resolve_item(resolving);
					resolving = IP::RESOLVER_INVALID_ID;
					close();
					status = STATUS_CANT_RESOLVE;
					return ERR_CANT_RESOLVE;
				}
			}
		} break;
		case STATUS_CONNECTING: {
			switch (tcp_stream->get_status()) {
				case StreamPeerTCP::STATUS_CONNECTING: {
					return OK;
				}
				case StreamPeerTCP::STATUS_CONNECTED: {
					if (tls_options.is_valid() && tunnel_client.is_valid()) {
						return _poll_tunnel();
					}
					if (tls_options.is_valid()) {
						return _poll_tls_handshake();
					}
					address_candidates.clear();
					status = STATUS_CONNECTED;
					return OK;
				}
				case StreamPeerTCP::STATUS_ERROR:
				case StreamPeerTCP::STATUS_NONE: {
					// Try the next address the name resolved to.
					Error err = ERR_CANT_CONNECT;
					while (address_candidates.size() > 0) {
						tcp_stream->disconnect_from_host();
						if (_connect_next_candidate(err)) {
							return OK;
						}
					}
					close();
					status = STATUS_CANT_CONNECT;
					return err;
				}
			}
		} break;
		case STATUS_BODY:
		case STATUS_CONNECTED: {
			if (!_is_connection_alive()) {
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		}
		case STATUS_REQUESTING: {
			return _poll_requesting();
		}
		case STATUS_DISCONNECTED: {
			return ERR_UNCONFIGURED;
		}
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR: {
			return ERR_CONNECTION_ERROR;
		}
		case STATUS_CANT_CONNECT: {
			return ERR_CANT_CONNECT;
		}
		case STATUS_CANT_RESOLVE: {
			return ERR_CANT_RESOLVE;
		}
	}

	return OK;
}

Error HTTPClientTCP::_poll_requesting() {
	const int size = send_buffer->get_size();
	const int position = send_buffer->get_position();
	if (position < size) {
		const Vector<uint8_t> data = send_buffer->get_data_array();
		const int left = size - position;
		int sent = 0;
		Error err;
		if (blocking_mode) {
			err = connection->put_data(data.ptr() + position, left);
			sent = left;
		} else {
			err = connection->put_partial_data(data.ptr() + position, left, sent);
		}
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		send_buffer->seek(position + sent);
		if (position + sent < size) {
			return OK; // The rest goes out on a later poll.
		}
		send_buffer->clear();
	}

	while (true) {
		uint8_t byte;
		int received = 0;
		const Error err = _read_incoming(&byte, 1, received);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (received == 0) {
			return OK; // Nothing more for now.
		}

		head_bytes.push_back(byte);
		const int len = head_bytes.size();
		const uint8_t *h = head_bytes.ptr();
		const bool complete = (len >= 2 && h[len - 2] == '\n' && h[len - 1] == '\n') ||
				(len >= 4 && h[len - 4] == '\r' && h[len - 3] == '\n' && h[len - 2] == '\r' && h[len - 1] == '\n');
		if (complete) {
			if (!_parse_response_head()) {
				close();
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		}
		if (len >= MAX_HEAD_SIZE) {
			// A head this large is no answer a client should keep gathering.
			close();
			status = STATUS_CONNECTION_ERROR;
			ERR_FAIL_V_MSG(ERR_CONNECTION_ERROR, vformat("HTTP response head exceeds %d bytes.", MAX_HEAD_SIZE));
		}
	}
}

Error HTTPClientTCP::_read_incoming(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (!blocking_mode) {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}
	r_received = 0;
	while (r_received < p_bytes) {
		int read = 0;
		const Error err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, read);
		if (err == OK) {
			r_received += read;
		} else if (err == ERR_FILE_EOF) {
			r_received += read;
			return err;
		} else {
			return err;
		}
	}
	return OK;
}

// Reads a Content-Length value: decimal digits only, within 64 bits.
static bool _parse_content_length(const String &p_text, int64_t &r_length) {
	if (p_text.is_empty()) {
		return false;
	}
	uint64_t value = 0;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (c < '0' || c > '9') {
			return false;
		}
		value = value * 10 + uint64_t(c - '0');
		if (value > uint64_t(INT64_MAX)) {
			return false;
		}
	}
	r_length = int64_t(value);
	return true;
}

bool HTTPClientTCP::_parse_response_head() {
	head_bytes.push_back(0);
	String response;
	response.append_utf8((const char *)head_bytes.ptr());
	const Vector<String> responses = response.split("\n");

	chunked = false;
	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_trailer = false;
	read_to_close = false;
	head_bytes.clear();
	header_lines.clear();
	response_code = RESPONSE_OK;
	bool keep_alive = true;

	for (int i = 0; i < responses.size(); i++) {
		const String header = responses[i].strip_edges();
		const String s = header.to_lower();
		if (s.is_empty()) {
			continue;
		}
		if (s.begins_with("content-length:")) {
			const String value = s.substr(s.find_char(':') + 1).strip_edges();
			// The length decides how much of the stream is this body: a value
			// that is not a plain decimal count cannot be trusted.
			ERR_FAIL_COND_V_MSG(!_parse_content_length(value, body_length), false, vformat("HTTP Invalid Content-Length: '%s'.", value));
			body_remaining = body_length;
		} else if (s.begins_with("transfer-encoding:")) {
			const String encoding = header.substr(header.find_char(':') + 1).strip_edges();
			if (encoding == "chunked") {
				chunked = true;
			}
		} else if (s.begins_with("connection: close")) {
			keep_alive = false;
		}

		if (i == 0 && responses[i].begins_with("HTTP")) {
			response_code = (int)responses[i].get_slicec(' ', 1).to_int();
		} else {
			header_lines.push_back(header);
		}
	}

	if (is_head_request) {
		// A HEAD response describes a body that is never sent.
		body_length = 0;
		body_remaining = 0;
		chunked = false;
		status = STATUS_BODY;
	} else if (body_length != -1 || chunked) {
		status = STATUS_BODY;
	} else if (!keep_alive) {
		read_to_close = true;
		status = STATUS_BODY;
	} else {
		status = STATUS_CONNECTED;
	}
	return true;
}

int64_t HTTPClientTCP::get_response_body_length() const {
	return body_length;
}

// Reads one byte of a chunk-size or trailer line into chunk_buffer; false
// when no byte arrived.
bool HTTPClientTCP::_read_chunk_line_byte(Error &r_error) {
	uint8_t byte;
	int received = 0;
	r_error = _read_incoming(&byte, 1, received);
	if (received == 0) {
		return false;
	}
	chunk_buffer.push_back(byte);
	return true;
}

PackedByteArray HTTPClientTCP::_read_chunked_body(Error &r_error) {
	PackedByteArray ret;
	while (true) {
		if (in_trailer) {
			if (!_read_chunk_line_byte(r_error)) {
				break;
			}
			const int len = chunk_buffer.size();
			if (len >= 2 && chunk_buffer[len - 2] == '\r' && chunk_buffer[len - 1] == '\n') {
				const bool end_of_body = len == 2;
				chunk_buffer.clear();
				if (end_of_body) {
					in_trailer = false;
					status = STATUS_CONNECTED;
					break;
				}
				// A trailer field: dropped.
			} else if (len > MAX_HEAD_SIZE) {
				ERR_PRINT("HTTP trailer line too long.");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			if (r_error != OK) {
				break;
			}
		} else if (chunk_remaining == 0) {
			// The chunk-size line.
			if (!_read_chunk_line_byte(r_error)) {
				break;
			}
			if (chunk_buffer.size() > MAX_CHUNK_LINE) {
				ERR_PRINT("HTTP Invalid chunk hex len");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			const int len = chunk_buffer.size();
			if (len >= 3 && chunk_buffer[len - 2] == '\r' && chunk_buffer[len - 1] == '\n') {
				int64_t size = 0;
				for (int i = 0; i < len - 2; i++) {
					const uint8_t c = chunk_buffer[i];
					int v;
					if (c >= '0' && c <= '9') {
						v = c - '0';
					} else if (c >= 'a' && c <= 'f') {
						v = c - 'a' + 10;
					} else if (c >= 'A' && c <= 'F') {
						v = c - 'A' + 10;
					} else {
						ERR_PRINT("HTTP Chunk len not in hex!!");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
					size = (size << 4) | v;
					if (size > MAX_CHUNK_SIZE) {
						ERR_PRINT("HTTP Chunk too big!! >16mb");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
				}
				if (size == 0) {
					// The last chunk; the trailer follows.
					in_trailer = true;
					chunk_buffer.clear();
					break;
				}
				chunk_remaining = int(size) + 2;
				chunk_buffer.resize(chunk_remaining);
			}
			if (r_error != OK) {
				break;
			}
		} else {
			// Chunk data and its CR LF.
			int received = 0;
			r_error = _read_incoming(chunk_buffer.ptrw() + (chunk_buffer.size() - chunk_remaining), chunk_remaining, received);
			chunk_remaining -= received;
			if (chunk_remaining == 0) {
				const int len = chunk_buffer.size();
				if (chunk_buffer[len - 2] == '\r' && chunk_buffer[len - 1] == '\n') {
					ret = chunk_buffer;
					ret.resize(len - 2);
					chunk_buffer.clear();
				} else {
					ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
					status = STATUS_CONNECTION_ERROR;
				}
			}
			break;
		}
	}
	return ret;
}

PackedByteArray HTTPClientTCP::_read_plain_body(Error &r_error) {
	int to_read = read_to_close ? read_chunk_size : int(MIN(body_remaining, int64_t(read_chunk_size)));
	PackedByteArray ret;
	ret.resize(to_read);
	int total = 0;
	while (to_read > 0) {
		int received = 0;
		r_error = _read_incoming(ret.ptrw() + total, to_read, received);
		if (received <= 0) {
			break;
		}
		to_read -= received;
		total += received;
		if (!read_to_close) {
			body_remaining -= received;
		}
		if (r_error != OK) {
			break;
		}
	}
	if (total < ret.size()) {
		ret.resize(total);
	}
	return ret;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

	Error err = OK;
	PackedByteArray ret = chunked ? _read_chunked_body(err) : _read_plain_body(err);

	if (err != OK) {
		close();
		// End of file is how a body read to the close ends.
		status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	} else if (!chunked && !read_to_close && body_remaining == 0) {
		status = STATUS_CONNECTED;
	}
	return ret;
}

HTTPClientTCP::Status HTTPClientTCP::get_status() const {
	return status;
}

void HTTPClientTCP::set_blocking_mode(bool p_enable) {
	blocking_mode = p_enable;
}

bool HTTPClientTCP::is_blocking_mode_enabled() const {
	return blocking_mode;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_size;
}

int HTTPClientTCP::get_read_chunk_size() const {
	return read_chunk_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		http_proxy_host = "";
		http_proxy_port = -1;
	} else {
		http_proxy_host = p_host;
		http_proxy_port = p_port;
	}
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		https_proxy_host = "";
		https_proxy_port = -1;
	} else {
		https_proxy_host = p_host;
		https_proxy_port = p_port;
	}
}

HTTPClientTCP::HTTPClientTCP() {
	tcp_stream.instantiate();
	send_buffer.instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {
	// A pending look-up would otherwise hold one of the resolver's slots for good.
	if (resolving != IP::RESOLVER_INVALID_ID && IP::get_singleton()) {
		IP::get_singleton()->erase_resolve_item(resolving);
	}
}
