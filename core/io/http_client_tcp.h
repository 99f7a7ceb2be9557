#pragma once

// The HTTP/1.1 client over the engine's TCP stream, optionally wrapped in TLS,
// directly or through an HTTP proxy or an HTTPS proxy tunnel (CONNECT). It
// never blocks while connecting: the caller drives everything with `poll`.
//
// The class has no class record of its own: scripts see an HTTPClient, and
// only casts recognise the concrete class.

#include "core/io/http_client.h"
#include "core/io/stream_peer_buffer.h"
#include "core/io/stream_peer_tcp.h"
#include "core/variant/array.h"

class HTTPClientTCP : public HTTPClient {
public:
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	virtual bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || HTTPClient::is_class_ptr(p_ptr);
	}

	// Bounds on what a server may send before the body and between chunks.
	static constexpr int MAX_HEAD_SIZE = 65536;
	static constexpr int MAX_CHUNK_SIZE = 1 << 24;
	static constexpr int MAX_CHUNK_LINE = 32;

private:
	Status status = STATUS_DISCONNECTED;
	int resolving = -1; // IP::RESOLVER_INVALID_ID
	Array address_candidates;
	int conn_port = -1;
	String conn_host;
	int dial_port = -1;
	String dial_host;
	int http_proxy_port = -1;
	String http_proxy_host;
	int https_proxy_port = -1;
	String https_proxy_host;
	bool blocking_mode = false;
	bool tls_handshaking = false;
	bool is_head_request = false;
	Ref<TLSOptions> tls_options;
	Vector<uint8_t> head_bytes;
	bool chunked = false;
	Vector<uint8_t> chunk_buffer;
	int chunk_remaining = 0;
	bool in_trailer = false;
	int64_t body_length = -1;
	int64_t body_remaining = 0;
	bool read_to_close = false;
	Ref<StreamPeerBuffer> send_buffer;
	Ref<StreamPeerTCP> tcp_stream;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> tunnel_client;
	int response_code = 0;
	Vector<String> header_lines;
	int read_chunk_size = 65536;

	// The only read from the connection; waits for all of `p_bytes` in blocking mode.
	Error _read_incoming(uint8_t *p_buffer, int p_bytes, int &r_received);
	// Starts a TCP connection to the next candidate address; false when none started.
	bool _connect_next_candidate(Error &r_last_error);
	Error _poll_tls_handshake();
	Error _poll_tunnel();
	Error _poll_requesting();
	bool _is_connection_alive();
	// Parses `head_bytes`; false (with the error reported) for a head that cannot be trusted.
	bool _parse_response_head();
	bool _read_chunk_line_byte(Error &r_error);
	PackedByteArray _read_chunked_body(Error &r_error);
	PackedByteArray _read_plain_body(Error &r_error);

public:
	static HTTPClient *create_client(bool p_notify_postinitialize = true);

	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;
	Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;

	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override;

	void close() override;

	Status get_status() const override;

	bool has_response() const override;
	bool is_response_chunked() const override;
	int get_response_code() const override;
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override;

	PackedByteArray read_response_body_chunk() override;

	void set_blocking_mode(bool p_enable) override;
	bool is_blocking_mode_enabled() const override;

	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override;

	Error poll() override;

	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	HTTPClientTCP();
	~HTTPClientTCP() override;
};
