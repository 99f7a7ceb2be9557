#pragma once

// A node that performs one HTTP or HTTPS request at a time over an HTTPClient,
// one step per frame or on a thread of its own, and reports how it ended with
// the signal "request_completed": redirects, gzip/deflate bodies, body limits
// and download files included.

#include "core/crypto/crypto.h"
#include "core/io/file_access.h"
#include "core/io/http_client.h"
#include "core/io/stream_peer_gzip.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "scene/main/node.h"

#include <atomic>

class Timer;

class HTTPRequest : public Node {
	OVCLASS(HTTPRequest, Node);

public:
	enum Result {
		RESULT_SUCCESS,
		RESULT_CHUNKED_BODY_SIZE_MISMATCH,
		RESULT_CANT_CONNECT,
		RESULT_CANT_RESOLVE,
		RESULT_CONNECTION_ERROR,
		RESULT_TLS_HANDSHAKE_ERROR,
		RESULT_NO_RESPONSE,
		RESULT_BODY_SIZE_LIMIT_EXCEEDED,
		RESULT_BODY_DECOMPRESS_FAILED,
		RESULT_REQUEST_FAILED,
		RESULT_DOWNLOAD_FILE_CANT_OPEN,
		RESULT_DOWNLOAD_FILE_WRITE_ERROR,
		RESULT_REDIRECT_LIMIT_REACHED,
		RESULT_TIMEOUT
	};

private:
	// The settings a request reads, copied when it starts: the main thread
	// may change the node's own copy while a request thread runs.
	struct Settings {
		bool accept_gzip = true;
		int body_size_limit = -1;
		int max_redirects = 8;
		String download_file;
		Ref<TLSOptions> tls_options;
	};

	bool requesting = false;

	String request_path;
	String host;
	int port = 80;
	PackedStringArray request_headers;
	bool tls_enabled = false;
	HTTPClient::Method method = HTTPClient::METHOD_GET;
	Vector<uint8_t> request_body;

	bool request_issued = false;
	Ref<HTTPClient> client;
	PackedByteArray body;
	std::atomic<bool> use_threads{ false };

	bool response_received = false;
	int response_code = 0;
	PackedStringArray response_headers;

	Ref<StreamPeerGZIP> body_decoder;
	Ref<FileAccess> output_file;

	std::atomic<int64_t> body_length{ -1 };
	std::atomic<int64_t> downloaded_bytes{ 0 };
	std::atomic<int64_t> decoded_bytes{ 0 };

	int redirect_count = 0;
	double timeout = 0;
	// Counts the time-out in unscaled time; a child of this node.
	Timer *timeout_timer = nullptr;

	// Guards `settings` (the node's values); `active` is the copy the running
	// request uses and only its own thread touches.
	mutable Mutex settings_mutex;
	Settings settings;
	Settings active;

	// The client's status as the request thread last saw it, read by the main
	// thread while the thread runs.
	std::atomic<int> thread_status{ HTTPClient::STATUS_DISCONNECTED };

	std::atomic<bool> quit_requested{ false };
	Thread request_thread;

	Error _request();
	Error _parse_url(const String &p_url);
	Error _start_connection();
	bool _update_connection();
	bool _take_response(bool &r_ret);
	bool _read_body();
	void _queue_completion(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void _finish_request(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	static void _thread_func(void *p_userdata);
	void _thread_loop();
	void _on_timeout();

	PackedStringArray _strip_content_headers(const PackedStringArray &p_headers) const;

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	static bool _headers_contain(const PackedStringArray &p_headers, const String &p_header_name);
	static String _find_header_value(const PackedStringArray &p_headers, const String &p_header_name);

	Error request(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const String &p_request_data = "");
	Error request_raw(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const Vector<uint8_t> &p_request_data_raw = Vector<uint8_t>());
	void cancel_request();
	HTTPClient::Status get_http_client_status() const;

	void set_use_threads(bool p_use);
	bool is_using_threads() const;

	void set_accept_gzip(bool p_gzip);
	bool is_accepting_gzip() const;

	void set_download_file(const String &p_file);
	String get_download_file() const;

	void set_download_chunk_size(int p_chunk_size);
	int get_download_chunk_size() const;

	void set_body_size_limit(int p_bytes);
	int get_body_size_limit() const;

	void set_max_redirects(int p_max);
	int get_max_redirects() const;

	void set_timeout(double p_timeout);
	double get_timeout();

	int get_downloaded_bytes() const;
	int get_body_size() const;

	void set_http_proxy(const String &p_host, int p_port);
	void set_https_proxy(const String &p_host, int p_port);

	void set_tls_options(const Ref<TLSOptions> &p_options);

	HTTPRequest();
	~HTTPRequest() override;
};

VARIANT_ENUM_CAST(HTTPRequest::Result);
