#include "scene/main/http_request.h"

#include "core/object/class_db_binding.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "scene/main/timer.h"

#include <cstring>

bool HTTPRequest::_headers_contain(const PackedStringArray &p_headers, const String &p_header_name) {
	const String name = p_header_name.to_lower();
	for (int i = 0; i < p_headers.size(); i++) {
		if (p_headers[i].strip_edges().to_lower().begins_with(name)) {
			return true;
		}
	}
	return false;
}

String HTTPRequest::_find_header_value(const PackedStringArray &p_headers, const String &p_header_name) {
	const String name = p_header_name.to_lower();
	for (int i = 0; i < p_headers.size(); i++) {
		if (p_headers[i].find_char(':') > 0) {
			const Vector<String> parts = p_headers[i].split(":", false, 1);
			if (parts.size() > 1 && parts[0].strip_edges().to_lower() == name) {
				return parts[1].strip_edges();
			}
		}
	}
	return String();
}

PackedStringArray HTTPRequest::_strip_content_headers(const PackedStringArray &p_headers) const {
	static const char *const stripped[] = { "content-type:", "content-length:", "content-location:", "content-encoding:", "transfer-encoding:", "connection:", "authorization:" };
	PackedStringArray result;
	for (int i = 0; i < p_headers.size(); i++) {
		const String lower = p_headers[i].to_lower();
		bool keep = true;
		for (const char *prefix : stripped) {
			if (lower.begins_with(prefix)) {
				keep = false;
				break;
			}
		}
		if (keep) {
			result.push_back(p_headers[i]);
		}
	}
	return result;
}

Error HTTPRequest::_parse_url(const String &p_url) {
	tls_enabled = false;
	request_path = "";
	port = 80;
	request_issued = false;
	response_received = false;
	body_length = -1;
	body.clear();
	downloaded_bytes = 0;
	decoded_bytes = 0;
	redirect_count = 0;

	String scheme;
	String fragment;
	const Error err = p_url.parse_url(scheme, host, port, request_path, fragment);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing URL: '%s'.", p_url));
	if (scheme == "https://") {
		tls_enabled = true;
	} else if (scheme != "http://") {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Invalid URL scheme: '%s'.", scheme));
	}
	if (port == 0) {
		port = tls_enabled ? 443 : 80;
	}
	if (request_path.is_empty()) {
		request_path = "/";
	}
	return OK;
}

Error HTTPRequest::request(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const String &p_request_data) {
	const CharString utf8 = p_request_data.utf8();
	Vector<uint8_t> raw;
	raw.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(raw.ptrw(), utf8.get_data(), utf8.length());
	}
	return request_raw(p_url, p_custom_headers, p_method, raw);
}

Error HTTPRequest::request_raw(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const Vector<uint8_t> &p_request_data_raw) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(requesting, ERR_BUSY, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");
	ERR_FAIL_INDEX_V(int(p_method), int(HTTPClient::METHOD_MAX), ERR_INVALID_PARAMETER);

	// The time-out runs from here, across redirects; a URL that fails to
	// parse below leaves it running, and it then ends the request that is
	// not there with its own completion.
	if (timeout > 0) {
		timeout_timer->stop();
		timeout_timer->start(timeout);
	}

	method = p_method;
	Error err = _parse_url(p_url);
	if (err != OK) {
		return err;
	}

	// The request uses the settings in force now, whatever the main thread
	// changes while it runs.
	{
		MutexLock lock(settings_mutex);
		active = settings;
	}

	request_headers = p_custom_headers;
	if (active.accept_gzip && !_headers_contain(request_headers, "Accept-Encoding")) {
		request_headers.push_back("Accept-Encoding: gzip, deflate");
	}
	request_body = p_request_data_raw;

	requesting = true;

	if (use_threads.load()) {
		quit_requested = false;
		thread_status = HTTPClient::STATUS_RESOLVING;
		client->set_blocking_mode(true);
		request_thread.start(_thread_func, this);
	} else {
		client->set_blocking_mode(false);
		err = _start_connection();
		if (err != OK) {
			_queue_completion(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
			return ERR_CANT_CONNECT;
		}
		set_process_internal(true);
	}
	return OK;
}

Error HTTPRequest::_start_connection() {
	return client->connect_to_host(host, port, tls_enabled ? active.tls_options : Ref<TLSOptions>());
}

void HTTPRequest::_thread_func(void *p_userdata) {
	static_cast<HTTPRequest *>(p_userdata)->_thread_loop();
}

void HTTPRequest::_thread_loop() {
	const Error err = _start_connection();
	if (err != OK) {
		thread_status = client->get_status();
		_queue_completion(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return;
	}
	while (!quit_requested.load()) {
		const bool done = _update_connection();
		thread_status = client->get_status();
		if (done) {
			break;
		}
		OS::get_singleton()->delay_usec(1);
	}
}

void HTTPRequest::cancel_request() {
	timeout_timer->stop();
	if (!requesting) {
		return;
	}
	if (!use_threads.load()) {
		set_process_internal(false);
	} else {
		quit_requested = true;
		if (request_thread.is_started()) {
			request_thread.wait_to_finish();
		}
	}
	output_file.unref();
	body_decoder.unref();
	client->close();
	thread_status = HTTPClient::STATUS_DISCONNECTED;
	body.clear();
	response_received = false;
	response_code = -1;
	request_issued = false;
	requesting = false;
}

void HTTPRequest::_on_timeout() {
	cancel_request();
	_queue_completion(RESULT_TIMEOUT, 0, PackedStringArray(), PackedByteArray());
}

bool HTTPRequest::_take_response(bool &r_ret) {
	if (!client->has_response()) {
		_queue_completion(RESULT_NO_RESPONSE, 0, PackedStringArray(), PackedByteArray());
		r_ret = true;
		return true;
	}
	response_received = true;
	response_code = client->get_response_code();
	List<String> fetched;
	client->get_response_headers(&fetched);
	response_headers.clear();
	downloaded_bytes = 0;
	decoded_bytes = 0;
	body_decoder.unref();
	for (const String &header : fetched) {
		response_headers.push_back(header);
	}

	if (response_code == 301 || response_code == 302) {
		if (active.max_redirects >= 0 && redirect_count >= active.max_redirects) {
			_queue_completion(RESULT_REDIRECT_LIMIT_REACHED, response_code, response_headers, PackedByteArray());
			r_ret = true;
			return true;
		}
		String new_location;
		for (const String &header : fetched) {
			if (header.to_lower().begins_with("location: ")) {
				new_location = header.substr(9, header.length()).strip_edges();
			}
		}
		if (!new_location.is_empty()) {
			client->close();
			const int remembered = redirect_count;
			if (new_location.begins_with("http")) {
				_parse_url(new_location);
			} else {
				request_path = new_location;
			}
			if (_start_connection() == OK) {
				request_issued = false;
				response_received = false;
				body_length = -1;
				body.clear();
				downloaded_bytes = 0;
				decoded_bytes = 0;
				redirect_count = remembered + 1;
				if (method != HTTPClient::METHOD_GET && method != HTTPClient::METHOD_HEAD && method != HTTPClient::METHOD_OPTIONS && method != HTTPClient::METHOD_TRACE) {
					method = HTTPClient::METHOD_GET;
					request_headers = _strip_content_headers(request_headers);
				}
				r_ret = false;
				return true;
			}
		}
	}

	const String coding = active.accept_gzip ? _find_header_value(response_headers, "Content-Encoding").to_lower() : String();
	if (coding == "gzip" || coding == "deflate") {
		body_decoder.instantiate();
		body_decoder->start_decompression(coding == "deflate", client->get_read_chunk_size());
	}
	return false;
}

bool HTTPRequest::_update_connection() {
	switch (client->get_status()) {
		case HTTPClient::STATUS_DISCONNECTED:
		case HTTPClient::STATUS_CANT_CONNECT:
			_queue_completion(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_CANT_RESOLVE:
			_queue_completion(RESULT_CANT_RESOLVE, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_RESOLVING:
		case HTTPClient::STATUS_CONNECTING:
		case HTTPClient::STATUS_REQUESTING:
			client->poll();
			return false;
		case HTTPClient::STATUS_CONNECTED: {
			if (!request_issued) {
				const Error err = client->request(method, request_path, request_headers, request_body.is_empty() ? nullptr : request_body.ptr(), request_body.size());
				if (err != OK) {
					_queue_completion(RESULT_CONNECTION_ERROR, 0, PackedStringArray(), PackedByteArray());
					return true;
				}
				request_issued = true;
				return false;
			}
			if (!response_received) {
				bool ret = false;
				if (_take_response(ret)) {
					return ret;
				}
				_queue_completion(RESULT_SUCCESS, response_code, response_headers, PackedByteArray());
				return true;
			}
			if (body_length < 0) {
				_queue_completion(RESULT_SUCCESS, response_code, response_headers, body);
			} else {
				_queue_completion(RESULT_CHUNKED_BODY_SIZE_MISMATCH, response_code, response_headers, PackedByteArray());
			}
			return true;
		}
		case HTTPClient::STATUS_BODY:
			return _read_body();
		case HTTPClient::STATUS_CONNECTION_ERROR:
			_queue_completion(RESULT_CONNECTION_ERROR, 0, PackedStringArray(), PackedByteArray());
			return true;
		case HTTPClient::STATUS_TLS_HANDSHAKE_ERROR:
			_queue_completion(RESULT_TLS_HANDSHAKE_ERROR, 0, PackedStringArray(), PackedByteArray());
			return true;
	}
	ERR_FAIL_V(false);
}

bool HTTPRequest::_read_body() {
	if (!response_received) {
		bool ret = false;
		if (_take_response(ret)) {
			return ret;
		}
		if (!client->is_response_chunked() && client->get_response_body_length() == 0) {
			_queue_completion(RESULT_SUCCESS, response_code, response_headers, PackedByteArray());
			return true;
		}
		body_length = client->is_response_chunked() ? -1 : client->get_response_body_length();
		if (active.body_size_limit >= 0 && body_length > active.body_size_limit) {
			_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, PackedByteArray());
			return true;
		}
		if (!active.download_file.is_empty()) {
			output_file = FileAccess::open(active.download_file, FileAccess::WRITE);
			if (output_file.is_null()) {
				_queue_completion(RESULT_DOWNLOAD_FILE_CANT_OPEN, response_code, response_headers, PackedByteArray());
				return true;
			}
		}
	}

	client->poll();
	if (client->get_status() != HTTPClient::STATUS_BODY) {
		return false;
	}

	const PackedByteArray chunk = client->read_response_body_chunk();
	downloaded_bytes += chunk.size();
	PackedByteArray data;
	if (body_decoder.is_null()) {
		data = chunk;
	} else {
		int position = 0;
		int remaining = chunk.size();
		while (remaining > 0) {
			int consumed = 0;
			Error err = body_decoder->put_partial_data(chunk.ptr() + position, remaining, consumed);
			if (err == OK) {
				PackedByteArray decoded;
				decoded.resize(body_decoder->get_available_bytes());
				err = body_decoder->get_data(decoded.ptrw(), decoded.size());
				data.append_array(decoded);
			}
			if (err != OK) {
				_queue_completion(RESULT_BODY_DECOMPRESS_FAILED, response_code, response_headers, PackedByteArray());
				return true;
			}
			if (active.body_size_limit >= 0 && decoded_bytes + data.size() > active.body_size_limit) {
				_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, PackedByteArray());
				return true;
			}
			// A decoder that takes nothing would spin forever on the same bytes.
			if (consumed <= 0) {
				_queue_completion(RESULT_BODY_DECOMPRESS_FAILED, response_code, response_headers, PackedByteArray());
				return true;
			}
			position += consumed;
			remaining -= consumed;
		}
	}
	decoded_bytes += data.size();
	if (active.body_size_limit >= 0 && decoded_bytes > active.body_size_limit) {
		_queue_completion(RESULT_BODY_SIZE_LIMIT_EXCEEDED, response_code, response_headers, PackedByteArray());
		return true;
	}
	if (!data.is_empty()) {
		if (output_file.is_valid()) {
			output_file->store_buffer(data.ptr(), data.size());
			if (output_file->get_error() != OK) {
				_queue_completion(RESULT_DOWNLOAD_FILE_WRITE_ERROR, response_code, response_headers, PackedByteArray());
				return true;
			}
		} else {
			body.append_array(data);
		}
	}
	if (body_length >= 0) {
		if (downloaded_bytes == body_length) {
			_queue_completion(RESULT_SUCCESS, response_code, response_headers, body);
			return true;
		}
	} else if (client->get_status() == HTTPClient::STATUS_DISCONNECTED) {
		_queue_completion(RESULT_SUCCESS, response_code, response_headers, body);
		return true;
	}
	return false;
}

void HTTPRequest::_queue_completion(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	// Always the main queue, also from the request thread; the callable is
	// bound to the object id, so a node freed before the flush gets no call.
	CallQueue *queue = MessageQueue::get_main_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callable(callable_mp(this, &HTTPRequest::_finish_request), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_finish_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	cancel_request();
	emit_signal(StringName("request_completed"), p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_INTERNAL_PROCESS: {
			if (use_threads.load()) {
				return;
			}
			if (_update_connection()) {
				set_process_internal(false);
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (requesting) {
				cancel_request();
			}
		} break;
	}
}

HTTPClient::Status HTTPRequest::get_http_client_status() const {
	// While the request thread runs it owns the client; its last view of
	// the status stands in for a read that would race with it.
	if (requesting && use_threads.load()) {
		return HTTPClient::Status(thread_status.load());
	}
	return client->get_status();
}

void HTTPRequest::set_use_threads(bool p_use) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	use_threads = p_use;
}

bool HTTPRequest::is_using_threads() const {
	return use_threads.load();
}

void HTTPRequest::set_accept_gzip(bool p_gzip) {
	MutexLock lock(settings_mutex);
	settings.accept_gzip = p_gzip;
}

bool HTTPRequest::is_accepting_gzip() const {
	MutexLock lock(settings_mutex);
	return settings.accept_gzip;
}

void HTTPRequest::set_download_file(const String &p_file) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	MutexLock lock(settings_mutex);
	settings.download_file = p_file;
}

String HTTPRequest::get_download_file() const {
	MutexLock lock(settings_mutex);
	return settings.download_file;
}

void HTTPRequest::set_download_chunk_size(int p_chunk_size) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	client->set_read_chunk_size(p_chunk_size);
}

int HTTPRequest::get_download_chunk_size() const {
	return client->get_read_chunk_size();
}

void HTTPRequest::set_body_size_limit(int p_bytes) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	MutexLock lock(settings_mutex);
	settings.body_size_limit = p_bytes;
}

int HTTPRequest::get_body_size_limit() const {
	MutexLock lock(settings_mutex);
	return settings.body_size_limit;
}

void HTTPRequest::set_max_redirects(int p_max) {
	MutexLock lock(settings_mutex);
	settings.max_redirects = p_max;
}

int HTTPRequest::get_max_redirects() const {
	MutexLock lock(settings_mutex);
	return settings.max_redirects;
}

void HTTPRequest::set_timeout(double p_timeout) {
	ERR_FAIL_COND(p_timeout < 0);
	timeout = p_timeout;
}

double HTTPRequest::get_timeout() {
	return timeout;
}

int HTTPRequest::get_downloaded_bytes() const {
	return int(downloaded_bytes.load());
}

int HTTPRequest::get_body_size() const {
	return int(body_length.load());
}

void HTTPRequest::set_http_proxy(const String &p_host, int p_port) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	client->set_http_proxy(p_host, p_port);
}

void HTTPRequest::set_https_proxy(const String &p_host, int p_port) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	client->set_https_proxy(p_host, p_port);
}

void HTTPRequest::set_tls_options(const Ref<TLSOptions> &p_options) {
	ERR_FAIL_COND(p_options.is_null() || p_options->is_server());
	MutexLock lock(settings_mutex);
	settings.tls_options = p_options;
}

void HTTPRequest::_bind_methods() {
	ClassDB::bind_method(D_METHOD("request", "url", "custom_headers", "method", "request_data"), &HTTPRequest::request, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("request_raw", "url", "custom_headers", "method", "request_data_raw"), &HTTPRequest::request_raw, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(PackedByteArray()));
	ClassDB::bind_method(D_METHOD("cancel_request"), &HTTPRequest::cancel_request);
	ClassDB::bind_method(D_METHOD("set_tls_options", "client_options"), &HTTPRequest::set_tls_options);

	ClassDB::bind_method(D_METHOD("get_http_client_status"), &HTTPRequest::get_http_client_status);

	ClassDB::bind_method(D_METHOD("set_use_threads", "enable"), &HTTPRequest::set_use_threads);
	ClassDB::bind_method(D_METHOD("is_using_threads"), &HTTPRequest::is_using_threads);

	ClassDB::bind_method(D_METHOD("set_accept_gzip", "enable"), &HTTPRequest::set_accept_gzip);
	ClassDB::bind_method(D_METHOD("is_accepting_gzip"), &HTTPRequest::is_accepting_gzip);

	ClassDB::bind_method(D_METHOD("set_body_size_limit", "bytes"), &HTTPRequest::set_body_size_limit);
	ClassDB::bind_method(D_METHOD("get_body_size_limit"), &HTTPRequest::get_body_size_limit);

	ClassDB::bind_method(D_METHOD("set_max_redirects", "amount"), &HTTPRequest::set_max_redirects);
	ClassDB::bind_method(D_METHOD("get_max_redirects"), &HTTPRequest::get_max_redirects);

	ClassDB::bind_method(D_METHOD("set_download_file", "path"), &HTTPRequest::set_download_file);
	ClassDB::bind_method(D_METHOD("get_download_file"), &HTTPRequest::get_download_file);

	ClassDB::bind_method(D_METHOD("get_downloaded_bytes"), &HTTPRequest::get_downloaded_bytes);
	ClassDB::bind_method(D_METHOD("get_body_size"), &HTTPRequest::get_body_size);

	ClassDB::bind_method(D_METHOD("set_timeout", "timeout"), &HTTPRequest::set_timeout);
	ClassDB::bind_method(D_METHOD("get_timeout"), &HTTPRequest::get_timeout);

	ClassDB::bind_method(D_METHOD("set_download_chunk_size", "chunk_size"), &HTTPRequest::set_download_chunk_size);
	ClassDB::bind_method(D_METHOD("get_download_chunk_size"), &HTTPRequest::get_download_chunk_size);

	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPRequest::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPRequest::set_https_proxy);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "download_file", PROPERTY_HINT_FILE_PATH), "set_download_file", "get_download_file");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "download_chunk_size", PROPERTY_HINT_RANGE, "256,16777216,suffix:B"), "set_download_chunk_size", "get_download_chunk_size");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_threads"), "set_use_threads", "is_using_threads");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "accept_gzip"), "set_accept_gzip", "is_accepting_gzip");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "body_size_limit", PROPERTY_HINT_RANGE, "-1,2000000000,suffix:B"), "set_body_size_limit", "get_body_size_limit");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_redirects", PROPERTY_HINT_RANGE, "-1,64"), "set_max_redirects", "get_max_redirects");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "timeout", PROPERTY_HINT_RANGE, "0,3600,0.1,or_greater,suffix:s"), "set_timeout", "get_timeout");

	ADD_SIGNAL(MethodInfo("request_completed", PropertyInfo(Variant::INT, "result"), PropertyInfo(Variant::INT, "response_code"), PropertyInfo(Variant::PACKED_STRING_ARRAY, "headers"), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "body")));

	BIND_ENUM_CONSTANT(RESULT_SUCCESS);
	BIND_ENUM_CONSTANT(RESULT_CHUNKED_BODY_SIZE_MISMATCH);
	BIND_ENUM_CONSTANT(RESULT_CANT_CONNECT);
	BIND_ENUM_CONSTANT(RESULT_CANT_RESOLVE);
	BIND_ENUM_CONSTANT(RESULT_CONNECTION_ERROR);
	BIND_ENUM_CONSTANT(RESULT_TLS_HANDSHAKE_ERROR);
	BIND_ENUM_CONSTANT(RESULT_NO_RESPONSE);
	BIND_ENUM_CONSTANT(RESULT_BODY_SIZE_LIMIT_EXCEEDED);
	BIND_ENUM_CONSTANT(RESULT_BODY_DECOMPRESS_FAILED);
	BIND_ENUM_CONSTANT(RESULT_REQUEST_FAILED);
	BIND_ENUM_CONSTANT(RESULT_DOWNLOAD_FILE_CANT_OPEN);
	BIND_ENUM_CONSTANT(RESULT_DOWNLOAD_FILE_WRITE_ERROR);
	BIND_ENUM_CONSTANT(RESULT_REDIRECT_LIMIT_REACHED);
	BIND_ENUM_CONSTANT(RESULT_TIMEOUT);
}

HTTPRequest::HTTPRequest() {
	client = Ref<HTTPClient>(HTTPClient::create());
	settings.tls_options = TLSOptions::client();

	timeout_timer = memnew(Timer);
	timeout_timer->set_one_shot(true);
	timeout_timer->set_ignore_time_scale(true);
	timeout_timer->connect("timeout", callable_mp(this, &HTTPRequest::_on_timeout));
	add_child(timeout_timer);
}

HTTPRequest::~HTTPRequest() {
	// A thread still running reads this node: stop it before the members go.
	if (request_thread.is_started()) {
		quit_requested = true;
		request_thread.wait_to_finish();
	}
}
