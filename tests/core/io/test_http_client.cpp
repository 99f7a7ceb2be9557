// The HTTP client against a small scripted HTTP server on loopback: framing
// of response bodies, keep-alive, proxies and the CONNECT tunnel, heads that
// must be refused, and the request checks that run before anything is sent.

#include "core/io/http_client.h"

#include "core/io/http_client_tcp.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "drivers/unix/net_socket_unix.h"

#include "test_utils.h"
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {


// A reply with a Content-Length body.
std::string reply_with_body(const std::string &p_body, const std::string &p_extra_headers = "") {
	return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(p_body.size()) + "\r\n" + p_extra_headers + "\r\n" + p_body;
}

// The value of one header of a request head, or "" when absent; `r_count` counts its lines.
std::string header_value(const std::string &p_head, const std::string &p_name, int *r_count = nullptr) {
	std::string value;
	int count = 0;
	size_t pos = p_head.find("\r\n");
	while (pos != std::string::npos && pos + 2 < p_head.size()) {
		const size_t end = p_head.find("\r\n", pos + 2);
		const std::string line = p_head.substr(pos + 2, end - pos - 2);
		if (line.compare(0, p_name.size() + 1, p_name + ":") == 0) {
			value = line.substr(p_name.size() + 2);
			count++;
		}
		pos = end;
	}
	if (r_count) {
		*r_count = count;
	}
	return value;
}

std::string request_line(const std::string &p_head) {
	return p_head.substr(0, p_head.find("\r\n"));
}

// Answers host names from a table.
class TableIP : public IP {
	OVCLASS(TableIP, IP);

public:
	std::map<std::string, std::vector<std::string>> answers;

	void platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		auto it = answers.find(to_std(p_hostname));
		if (it != answers.end()) {
			for (const std::string &a : it->second) {
				r_addresses.push_back(IPAddress(String::utf8(a.c_str())));
			}
		}
	}
	void platform_get_local_interfaces(HashMap<String, LocalInterface> *r_interfaces) const override {}
};

// A "TLS" stream that encrypts nothing: it stands in for a TLS implementation
// so that the client's TLS and tunnel paths run over plain loopback streams.
class PassThroughTLS : public StreamPeerTLS {
	OVCLASS(PassThroughTLS, StreamPeerTLS);

	Ref<StreamPeer> base;
	Status status = STATUS_DISCONNECTED;

public:
	static inline int created = 0;
	static inline std::string last_common_name;
	static inline bool fail_handshake = false;

	static StreamPeerTLS *create_fake(bool p_notify_postinitialize) {
		created++;
		return memnew(PassThroughTLS);
	}

	void poll() override {
		if (status == STATUS_HANDSHAKING) {
			status = fail_handshake ? STATUS_ERROR : STATUS_CONNECTED;
		}
	}
	Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) override { return ERR_UNAVAILABLE; }
	Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) override {
		base = p_base;
		last_common_name = to_std(p_common_name);
		status = STATUS_HANDSHAKING;
		return OK;
	}
	Status get_status() const override { return status; }
	Ref<StreamPeer> get_stream() const override { return base; }
	void disconnect_from_stream() override {
		base.unref();
		status = STATUS_DISCONNECTED;
	}

	Error put_data(const uint8_t *p_data, int p_bytes) override { return base->put_data(p_data, p_bytes); }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override { return base->put_partial_data(p_data, p_bytes, r_sent); }
	Error get_data(uint8_t *p_buffer, int p_bytes) override { return base->get_data(p_buffer, p_bytes); }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override { return base->get_partial_data(p_buffer, p_bytes, r_received); }
	int get_available_bytes() const override { return base->get_available_bytes(); }
};

struct Fetched {
	Error request_error = OK;
	int code = 0;
	std::vector<std::string> headers;
	std::string body;
	std::vector<int> pieces;
	HTTPClient::Status head_status = HTTPClient::STATUS_DISCONNECTED;
	HTTPClient::Status end_status = HTTPClient::STATUS_DISCONNECTED;
};

class HTTPClientTest : public ::testing::Test {
protected:
	LoopbackHttpServer server;
	TableIP *ip = nullptr;
	bool created_os = false;

	void SetUp() override {
		if (OS::get_singleton() == nullptr) {
			memnew(OS);
			created_os = true;
		}
		NetSocketUnix::register_factory();
		ip = memnew(TableIP);
	}

	void TearDown() override {
		server.stop();
		memdelete(ip);
		StreamPeerTLS::_create = nullptr;
		PassThroughTLS::fail_handshake = false;
		if (created_os) {
			memdelete(OS::get_singleton());
		}
	}

	static Ref<HTTPClient> make_client() {
		return Ref<HTTPClient>(HTTPClient::create());
	}

	// Polls while the client stays in the state; false when it never leaves it.
	static bool poll_while(const Ref<HTTPClient> &p_client, HTTPClient::Status p_status) {
		return eventually([&] {
			p_client->poll();
			return p_client->get_status() != p_status;
		});
	}

	Ref<HTTPClient> connected_client(const String &p_host = "127.0.0.1") {
		Ref<HTTPClient> client = make_client();
		EXPECT_EQ(client->connect_to_host(p_host, server.port), OK);
		while (client->get_status() == HTTPClient::STATUS_RESOLVING || client->get_status() == HTTPClient::STATUS_CONNECTING) {
			if (!poll_while(client, client->get_status())) {
				break;
			}
		}
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		return client;
	}

	// Sends one request and reads the whole response without polling between
	// reads (a poll can notice a closed peer before its last bytes are read).
	static Fetched fetch(const Ref<HTTPClient> &p_client, HTTPClient::Method p_method, const String &p_url, const Vector<String> &p_headers = Vector<String>(), const std::string &p_body = "") {
		Fetched f;
		f.request_error = p_client->request(p_method, p_url, p_headers, (const uint8_t *)p_body.data(), p_body.size());
		if (f.request_error != OK) {
			return f;
		}
		EXPECT_TRUE(poll_while(p_client, HTTPClient::STATUS_REQUESTING));
		f.head_status = p_client->get_status();
		f.code = p_client->get_response_code();
		List<String> lines;
		p_client->get_response_headers(&lines);
		for (const String &line : lines) {
			f.headers.push_back(to_std(line));
		}
		EXPECT_TRUE(eventually([&] {
			if (p_client->get_status() != HTTPClient::STATUS_BODY) {
				return true;
			}
			const PackedByteArray piece = p_client->read_response_body_chunk();
			if (!piece.is_empty()) {
				f.pieces.push_back(piece.size());
				f.body.append((const char *)piece.ptr(), piece.size());
			}
			return false;
		}));
		f.end_status = p_client->get_status();
		return f;
	}
};

TEST_F(HTTPClientTest, QueryStringFromDictionary) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	Dictionary fields;
	fields["single"] = Variant();
	Array list;
	list.push_back("a b");
	list.push_back(2);
	fields["list"] = list;
	fields[5] = "x&y=z";
	fields["empty"] = Array();
	fields[String::utf8("ü")] = 1.5;
	EXPECT_EQ(to_std(client->query_string_from_dict(fields)), "single&list=a%20b&list=2&5=x%26y%3Dz&%C3%BC=1.5");
	EXPECT_EQ(to_std(client->query_string_from_dict(Dictionary())), "");
}

TEST_F(HTTPClientTest, HeaderChecks) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	struct Case {
		std::vector<const char *> headers;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ {}, OK, nullptr },
		{ { "Accept: text/plain", "X-Empty:" }, OK, nullptr },
		{ { "A: b", "   " }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 1: empty." },
		{ { ": value" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: String must contain header-value pair, delimited by ':', but was: ': value'." },
		{ { " no colon " }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: String must contain header-value pair, delimited by ':', but was: ' no colon '." },
		// A line break would let a value smuggle in more headers or a second request.
		{ { "X-A: 1\r\nX-Injected: 2" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 0: it contains a line break." },
		{ { "X-A: 1", "X-B: 2\n" }, ERR_INVALID_PARAMETER, "Invalid HTTP header at index 1: it contains a line break." },
	};
	for (const Case &c : cases) {
		Vector<String> headers;
		for (const char *h : c.headers) {
			headers.push_back(h);
		}
		ErrorCapture capture;
		EXPECT_EQ(client->verify_headers(headers), c.expected);
		if (c.message) {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].message, c.message);
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
	}
}

// The target checks, seen through request on a client with a connection.
TEST_F(HTTPClientTest, RequestTargetChecks) {
	struct Case {
		HTTPClient::Method method;
		const char *url;
		bool accepted;
	};
	const Case cases[] = {
		{ HTTPClient::METHOD_GET, "/index.html", true },
		{ HTTPClient::METHOD_GET, "http://example.com/", true },
		{ HTTPClient::METHOD_POST, "https://example.com/", true },
		{ HTTPClient::METHOD_GET, "HTTP://example.com/", false },
		{ HTTPClient::METHOD_GET, "*", false },
		{ HTTPClient::METHOD_GET, "index.html", false },
		{ HTTPClient::METHOD_OPTIONS, "*", true },
		{ HTTPClient::METHOD_OPTIONS, "/", true },
		{ HTTPClient::METHOD_CONNECT, "example.com:443", true },
		{ HTTPClient::METHOD_CONNECT, "/index.html", false },
		{ HTTPClient::METHOD_CONNECT, "example.com:", false },
		{ HTTPClient::METHOD_CONNECT, "example.com", false },
		{ HTTPClient::METHOD_CONNECT, ":443", false },
		{ HTTPClient::METHOD_GET, "/a HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET /b", false },
		{ HTTPClient::METHOD_GET, "/a\n", false },
	};
	for (const Case &c : cases) {
		Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
		Ref<StreamPeerBuffer> stream;
		stream.instantiate();
		client->set_connection(stream);
		ErrorCapture capture;
		const Error err = client->request(c.method, c.url, Vector<String>(), nullptr, 0);
		EXPECT_EQ(err, c.accepted ? OK : ERR_INVALID_PARAMETER) << c.url;
		EXPECT_EQ(client->get_status(), c.accepted ? HTTPClient::STATUS_REQUESTING : HTTPClient::STATUS_CONNECTED) << c.url;
	}
}

TEST_F(HTTPClientTest, FactoryMakesTheTCPClient) {
	ClassDB::register_custom_instance_class<HTTPClient>();
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	ASSERT_TRUE(client.is_valid());
	EXPECT_NE(Object::cast_to<HTTPClientTCP>(client.ptr()), nullptr);
	EXPECT_EQ(to_std(client->get_class()), "HTTPClient");

	// What a script gets when it creates the class.
	Object *made = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(made, nullptr);
	Ref<HTTPClient> scripted = Ref<HTTPClient>(Object::cast_to<HTTPClient>(made));
	EXPECT_NE(Object::cast_to<HTTPClientTCP>(made), nullptr);

	HTTPClient *(*saved)(bool) = HTTPClient::create_func;
	HTTPClient::create_func = nullptr;
	EXPECT_EQ(HTTPClient::create(), nullptr);
	HTTPClient::create_func = saved;
}

TEST_F(HTTPClientTest, SettingsAndStateOfANewClient) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	ErrorCapture capture;
	EXPECT_EQ(client->poll(), ERR_UNCONFIGURED);
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	EXPECT_EQ(client->request(HTTPClient::Method(9), "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->request(HTTPClient::Method(-1), "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);

	const std::pair<int, int> sizes[] = { { 255, 65536 }, { 256, 256 }, { 16777216, 16777216 }, { 16777217, 16777216 } };
	for (const auto &s : sizes) {
		client->set_read_chunk_size(s.first);
		EXPECT_EQ(client->get_read_chunk_size(), s.second) << s.first;
	}

	List<String> none;
	EXPECT_EQ(client->get_response_headers(&none), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(client->has_response());
	EXPECT_EQ(client->get_response_body_length(), -1);

	Ref<StreamPeer> null_stream;
	capture.clear();
	client->set_connection(null_stream);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Connection is not a reference to a valid StreamPeer object.");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
}

TEST_F(HTTPClientTest, ConnectRefusals) {
	struct Case {
		const char *host;
		bool tls;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "::1", false, ERR_INVALID_PARAMETER, nullptr },
		{ "abc", false, ERR_INVALID_PARAMETER, nullptr },
		{ "http://abc", false, ERR_INVALID_PARAMETER, nullptr },
		{ "exa\r\nmple.com", false, ERR_INVALID_PARAMETER, nullptr },
		// TLS asked for on a plain-HTTP host is refused, in either case of the scheme.
		{ "http://127.0.0.1", true, ERR_INVALID_PARAMETER, "TLS options were given for an \"http://\" host; use \"https://\" or no options." },
		{ "HTTP://127.0.0.1", true, ERR_INVALID_PARAMETER, "TLS options were given for an \"http://\" host; use \"https://\" or no options." },
		// Without a TLS implementation.
		{ "https://127.0.0.1", false, ERR_UNAVAILABLE, "HTTPS is not available in this build." },
		{ "127.0.0.1", true, ERR_UNAVAILABLE, "HTTPS is not available in this build." },
	};
	for (const Case &c : cases) {
		Ref<HTTPClient> client = make_client();
		ErrorCapture capture;
		EXPECT_EQ(client->connect_to_host(c.host, 8080, c.tls ? TLSOptions::client() : Ref<TLSOptions>()), c.expected) << c.host;
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED) << c.host;
		if (c.message) {
			ASSERT_FALSE(capture.errors.empty()) << c.host;
			EXPECT_EQ(capture.errors.back().message, c.message);
		}
	}

	// Server-mode options are no client options, also with an implementation.
	StreamPeerTLS::_create = &PassThroughTLS::create_fake;
	Ref<HTTPClient> client = make_client();
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host("127.0.0.1", 8080, TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>())), ERR_INVALID_PARAMETER);
}

TEST_F(HTTPClientTest, GetWithContentLength) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) {
		return reply_with_body("hello world", "X-Test: yes\r\nSet-Cookie: a=1\r\n");
	}));
	Ref<HTTPClient> client = connected_client();
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/path?x=1");
	EXPECT_EQ(f.code, 200);
	EXPECT_EQ(f.head_status, HTTPClient::STATUS_BODY);
	EXPECT_EQ(f.body, "hello world");
	EXPECT_EQ(f.end_status, HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(f.headers, (std::vector<std::string>{ "Content-Length: 11", "X-Test: yes", "Set-Cookie: a=1" }));
	EXPECT_EQ(client->get_response_body_length(), 11);
	EXPECT_FALSE(client->is_response_chunked());

	const std::vector<LoopbackHttpServer::Request> got = server.received();
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(request_line(got[0].head), "GET /path?x=1 HTTP/1.1");
	EXPECT_EQ(header_value(got[0].head, "Host"), "127.0.0.1:" + std::to_string(server.port));
	EXPECT_EQ(header_value(got[0].head, "User-Agent").rfind("OrvexEngine/4.6.3.stable (", 0), 0u);
	EXPECT_EQ(header_value(got[0].head, "Accept"), "*/*");
	EXPECT_EQ(header_value(got[0].head, "Content-Length"), "");
}

TEST_F(HTTPClientTest, ResolvesHostNamesAndTriesEachAddress) {
	// The first address refuses: nothing listens on the IPv6 loopback there.
	ip->answers["web.test"] = { "::1", "127.0.0.1" };
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) { return reply_with_body("ok"); }));
	ErrorCapture capture;
	Ref<HTTPClient> client = connected_client("web.test");
	EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, "/").body, "ok");
	EXPECT_EQ(header_value(server.received()[0].head, "Host"), "web.test:" + std::to_string(server.port));

	// A name without addresses.
	Ref<HTTPClient> unknown = make_client();
	EXPECT_EQ(unknown->connect_to_host("nowhere.invalid", server.port), OK);
	EXPECT_EQ(unknown->get_status(), HTTPClient::STATUS_RESOLVING);
	ASSERT_TRUE(poll_while(unknown, HTTPClient::STATUS_RESOLVING));
	EXPECT_EQ(unknown->get_status(), HTTPClient::STATUS_CANT_RESOLVE);
	EXPECT_EQ(unknown->poll(), ERR_CANT_RESOLVE);
}

TEST_F(HTTPClientTest, FreeingAResolvingClientReleasesItsQuery) {
	// More clients than the resolver has query slots, each freed while resolving.
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES + 10; i++) {
		Ref<HTTPClient> client = make_client();
		ASSERT_EQ(client->connect_to_host("web.test", 80), OK) << i;
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_RESOLVING) << i;
	}
}

TEST_F(HTTPClientTest, RefusedConnection) {
	// A port that was free a moment ago.
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) { return std::string(); }));
	const uint16_t port = server.port;
	server.stop();
	Ref<HTTPClient> client = make_client();
	ErrorCapture capture;
	const Error err = client->connect_to_host("127.0.0.1", port);
	if (err == OK) {
		ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_CONNECTING));
	}
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);
	EXPECT_EQ(client->poll(), ERR_CANT_CONNECT);
}

TEST_F(HTTPClientTest, ChunkedBody) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) {
		return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
						   "5\r\nhello\r\n3\r\nabc\r\n1a\r\nabcdefghijklmnopqrstuvwxyz\r\n1A\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
						   "0\r\nX-Trailer: dropped\r\n\r\n");
	}));
	Ref<HTTPClient> client = connected_client();
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/");
	EXPECT_TRUE(client->is_response_chunked());
	EXPECT_EQ(client->get_response_body_length(), -1);
	// One whole chunk per read.
	EXPECT_EQ(f.pieces, (std::vector<int>{ 5, 3, 26, 26 }));
	EXPECT_EQ(f.body, "helloabcabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
	EXPECT_EQ(f.end_status, HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, MalformedChunksEndTheBody) {
	struct Case {
		const char *name;
		std::string body;
		const char *message;
	};
	const Case cases[] = {
		{ "extension", "5;name=value\r\nhello\r\n0\r\n\r\n", "HTTP Chunk len not in hex!!" },
		{ "sign", "-5\r\nhello\r\n0\r\n\r\n", "HTTP Chunk len not in hex!!" },
		{ "long line", std::string(31, '0') + "5\r\nhello\r\n0\r\n\r\n", "HTTP Invalid chunk hex len" },
		{ "too big", "1000001\r\n", "HTTP Chunk too big!! >16mb" },
		{ "overflowing", "FFFFFFFFFFFFFFFFFFFF\r\n", "HTTP Chunk too big!! >16mb" },
		{ "terminator", "5\r\nhelloXY0\r\n\r\n", "HTTP Invalid chunk terminator (not \\r\\n)" },
		// Trailer lines are dropped, but one without an end is not gathered forever.
		{ "endless trailer", "0\r\nX-Trailer: " + std::string(70000, 'a'), "HTTP trailer line too long." },
	};
	for (const Case &c : cases) {
		LoopbackHttpServer one;
		const std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + c.body;
		ASSERT_TRUE(one.start([&](const LoopbackHttpServer::Request &, bool &) { return reply; }));
		Ref<HTTPClient> client = make_client();
		ASSERT_EQ(client->connect_to_host("127.0.0.1", one.port), OK);
		ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_CONNECTING));
		ErrorCapture capture;
		const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/");
		EXPECT_EQ(f.end_status, HTTPClient::STATUS_CONNECTION_ERROR) << c.name;
		EXPECT_EQ(f.body, "") << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_EQ(capture.shown()[0], c.message) << c.name;
		EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	}
}

TEST_F(HTTPClientTest, LargestChunkSizeIsAccepted) {
	// 16 MiB announced, then the server closes: no size error, the body ends at the close.
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &r_close) {
		r_close = true;
		return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000\r\nabc");
	}));
	Ref<HTTPClient> client = connected_client();
	ErrorCapture capture;
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/");
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(f.end_status, HTTPClient::STATUS_DISCONNECTED);
	EXPECT_EQ(f.body, "");
}

TEST_F(HTTPClientTest, BodyFramings) {
	struct Case {
		const char *name;
		std::string reply;
		bool close_after;
		HTTPClient::Method method;
		HTTPClient::Status head_status;
		std::string body;
		int64_t length;
		HTTPClient::Status end_status;
	};
	const Case cases[] = {
		{ "close-delimited", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", true, HTTPClient::METHOD_GET, HTTPClient::STATUS_BODY, "until the end", -1, HTTPClient::STATUS_DISCONNECTED },
		{ "no framing", "HTTP/1.1 204 No Content\r\nX-A: b\r\n\r\n", false, HTTPClient::METHOD_GET, HTTPClient::STATUS_CONNECTED, "", -1, HTTPClient::STATUS_CONNECTED },
		{ "empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, HTTPClient::METHOD_GET, HTTPClient::STATUS_BODY, "", 0, HTTPClient::STATUS_CONNECTED },
		{ "head with length", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", false, HTTPClient::METHOD_HEAD, HTTPClient::STATUS_BODY, "", 0, HTTPClient::STATUS_CONNECTED },
		{ "head chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false, HTTPClient::METHOD_HEAD, HTTPClient::STATUS_BODY, "", 0, HTTPClient::STATUS_CONNECTED },
		{ "capital Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n", false, HTTPClient::METHOD_GET, HTTPClient::STATUS_CONNECTED, "", -1, HTTPClient::STATUS_CONNECTED },
		{ "bare LF head", "HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", false, HTTPClient::METHOD_GET, HTTPClient::STATUS_BODY, "hi", 2, HTTPClient::STATUS_CONNECTED },
		{ "truncated length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, HTTPClient::METHOD_GET, HTTPClient::STATUS_BODY, "abc", 10, HTTPClient::STATUS_DISCONNECTED },
	};
	for (const Case &c : cases) {
		LoopbackHttpServer one;
		ASSERT_TRUE(one.start([&](const LoopbackHttpServer::Request &, bool &r_close) {
			r_close = c.close_after;
			return c.reply;
		}));
		Ref<HTTPClient> client = make_client();
		ASSERT_EQ(client->connect_to_host("127.0.0.1", one.port), OK);
		ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_CONNECTING));
		const Fetched f = fetch(client, c.method, "/");
		EXPECT_EQ(f.head_status, c.head_status) << c.name;
		EXPECT_EQ(f.body, c.body) << c.name;
		EXPECT_EQ(client->get_response_body_length(), c.end_status == HTTPClient::STATUS_DISCONNECTED ? -1 : c.length) << c.name;
		EXPECT_EQ(f.end_status, c.end_status) << c.name;
	}
}

TEST_F(HTTPClientTest, PostWithBodyAndCallerHeaders) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &p_request, bool &) {
		return reply_with_body("got " + p_request.body);
	}));
	Ref<HTTPClient> client = connected_client();

	Vector<String> headers;
	headers.push_back("Content-Type: text/plain");
	headers.push_back("user-agent: tester");
	Fetched f = fetch(client, HTTPClient::METHOD_POST, "/submit", headers, "a=1&b=2");
	EXPECT_EQ(f.body, "got a=1&b=2");

	// An empty body carries no Content-Length, whatever the method.
	f = fetch(client, HTTPClient::METHOD_POST, "/empty");
	EXPECT_EQ(f.body, "got ");

	// A lower-case host header replaces the automatic one; with a leading space it does not.
	Vector<String> host_headers;
	host_headers.push_back("host: other.example");
	fetch(client, HTTPClient::METHOD_GET, "/h1", host_headers);
	Vector<String> spaced;
	spaced.push_back(" Host: spaced.example");
	fetch(client, HTTPClient::METHOD_GET, "/h2", spaced);

	const std::vector<LoopbackHttpServer::Request> got = server.received();
	ASSERT_EQ(got.size(), 4u);
	EXPECT_EQ(request_line(got[0].head), "POST /submit HTTP/1.1");
	EXPECT_EQ(header_value(got[0].head, "Content-Length"), "7");
	EXPECT_EQ(header_value(got[0].head, "Content-Type"), "text/plain");
	int agents = 0;
	header_value(got[0].head, "User-Agent", &agents);
	EXPECT_EQ(agents, 0);
	EXPECT_EQ(header_value(got[0].head, "user-agent"), "tester");
	int lengths = 0;
	header_value(got[1].head, "Content-Length", &lengths);
	EXPECT_EQ(lengths, 0);

	int hosts = 0;
	header_value(got[2].head, "Host", &hosts);
	EXPECT_EQ(hosts, 0);
	EXPECT_EQ(header_value(got[2].head, "host"), "other.example");
	EXPECT_NE(got[3].head.find("\r\n Host: spaced.example\r\nHost: 127.0.0.1:"), std::string::npos);
	// Every request went over the one connection.
	EXPECT_EQ(server.accepted, 1);
}

TEST_F(HTTPClientTest, RedirectsAreNotFollowed) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) {
		return std::string("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
	}));
	Ref<HTTPClient> client = connected_client();
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/start");
	EXPECT_EQ(f.code, HTTPClient::RESPONSE_FOUND);
	EXPECT_EQ(f.headers, (std::vector<std::string>{ "Location: /elsewhere", "Content-Length: 0" }));
	EXPECT_EQ(f.end_status, HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(HTTPClientTest, KeepAliveAndServerClose) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &p_request, bool &r_close) {
		r_close = request_line(p_request.head) == "GET /last HTTP/1.1";
		return reply_with_body(request_line(p_request.head));
	}));
	Ref<HTTPClient> client = connected_client();
	for (int i = 0; i < 3; i++) {
		const std::string url = "/n" + std::to_string(i);
		EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, String::utf8(url.c_str())).body, "GET " + url + " HTTP/1.1");
		EXPECT_EQ(client->poll(), OK);
	}
	EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, "/last").end_status, HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(server.accepted, 1);

	// The server has closed: the liveness check of poll notices.
	EXPECT_TRUE(eventually([&] { return client->poll() == ERR_CONNECTION_ERROR; }));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
}

TEST_F(HTTPClientTest, ResponseHeadersAreHandedOutOnce) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) {
		return reply_with_body("", "Set-Cookie: a=1\r\nset-cookie: b=2\r\nSet-Cookie: c=3\r\nX-Spaces:   padded   \r\n");
	}));
	Ref<HTTPClient> client = connected_client();
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_REQUESTING));
	EXPECT_TRUE(client->has_response());

	Callable::CallError ce;
	const Dictionary dict = client->callp("get_response_headers_as_dictionary", nullptr, 0, ce);
	EXPECT_EQ(to_std(dict["Set-Cookie"]), "c=3");
	EXPECT_EQ(to_std(dict["set-cookie"]), "b=2");
	EXPECT_EQ(to_std(dict["X-Spaces"]), "padded");
	EXPECT_EQ(to_std(dict["Content-Length"]), "0");
	EXPECT_EQ(dict.size(), 4);

	EXPECT_FALSE(client->has_response());
	const PackedStringArray again = client->callp("get_response_headers", nullptr, 0, ce);
	EXPECT_TRUE(again.is_empty());
	List<String> lines;
	EXPECT_EQ(client->get_response_headers(&lines), ERR_INVALID_PARAMETER);
}

TEST_F(HTTPClientTest, ReadChunkSizeBoundsEachPiece) {
	const std::string body(1000, 'x');
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &, bool &) { return reply_with_body(body); }));
	Ref<HTTPClient> client = connected_client();
	client->set_read_chunk_size(256);
	// Blocking reads wait for each whole piece.
	client->set_blocking_mode(true);
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/");
	EXPECT_EQ(f.pieces, (std::vector<int>{ 256, 256, 256, 232 }));
	EXPECT_EQ(f.body, body);
	EXPECT_EQ(f.end_status, HTTPClient::STATUS_CONNECTED);
}

// Heads whose lengths cannot be trusted, or that never end, are refused.
TEST_F(HTTPClientTest, MalformedAndOversizedHeadsAreRefused) {
	struct Case {
		const char *name;
		std::string reply;
		const char *message;
	};
	const Case cases[] = {
		{ "negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", "HTTP Invalid Content-Length: '-5'." },
		{ "stray characters", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabc", "HTTP Invalid Content-Length: '12abc'." },
		{ "empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nabc", "HTTP Invalid Content-Length: ''." },
		{ "overflowing length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", "HTTP Invalid Content-Length: '99999999999999999999'." },
		{ "endless head", "HTTP/1.1 200 OK\r\n" + std::string(70000, 'a'), "HTTP response head exceeds 65536 bytes." },
	};
	for (const Case &c : cases) {
		LoopbackHttpServer one;
		ASSERT_TRUE(one.start([&](const LoopbackHttpServer::Request &, bool &) { return c.reply; }));
		Ref<HTTPClient> client = make_client();
		ASSERT_EQ(client->connect_to_host("127.0.0.1", one.port), OK);
		ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_CONNECTING));
		ErrorCapture capture;
		ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
		Error last = OK;
		ASSERT_TRUE(eventually([&] {
			last = client->poll();
			return client->get_status() != HTTPClient::STATUS_REQUESTING;
		})) << c.name;
		EXPECT_EQ(last, ERR_CONNECTION_ERROR) << c.name;
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR) << c.name;
		EXPECT_FALSE(client->has_response()) << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_EQ(capture.errors[0].message, c.message) << c.name;
	}
}

TEST_F(HTTPClientTest, StatusLineAndHeaderLines) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &p_request, bool &) {
		if (request_line(p_request.head) == "GET /only HTTP/1.1") {
			return std::string("HTTP/1.1 404 Not Found\r\n\r\n");
		}
		return std::string("NOTHTTP 500 X\r\n  Mixed-Case:  Value  \r\n\r\n");
	}));
	Ref<HTTPClient> client = connected_client();
	Fetched f = fetch(client, HTTPClient::METHOD_GET, "/only");
	EXPECT_EQ(f.code, 404);
	EXPECT_TRUE(f.headers.empty());
	// A first line that is no status line keeps 200 and counts as a header line.
	f = fetch(client, HTTPClient::METHOD_GET, "/other");
	EXPECT_EQ(f.code, 200);
	EXPECT_EQ(f.headers, (std::vector<std::string>{ "NOTHTTP 500 X", "Mixed-Case:  Value" }));
}

TEST_F(HTTPClientTest, ThroughAnHTTPProxy) {
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) { return reply_with_body("proxied"); }));
	Ref<HTTPClient> client = make_client();
	client->set_http_proxy("127.0.0.1", server.port);
	struct Case {
		int port;
		const char *url;
		std::string line;
		std::string host;
	};
	const Case cases[] = {
		{ 80, "/a?b", "GET http://origin.test:80/a?b HTTP/1.1", "origin.test" },
		{ 8080, "/c", "GET http://origin.test:8080/c HTTP/1.1", "origin.test:8080" },
		{ 8080, "http://else.test/d", "GET http://else.test/d HTTP/1.1", "origin.test:8080" },
	};
	for (const Case &c : cases) {
		// The name is never resolved: the client dials the proxy.
		ASSERT_EQ(client->connect_to_host("origin.test", c.port), OK);
		ASSERT_TRUE(poll_while(client, HTTPClient::STATUS_CONNECTING));
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, c.url).body, "proxied");
		const LoopbackHttpServer::Request last = server.received().back();
		EXPECT_EQ(request_line(last.head), c.line);
		EXPECT_EQ(header_value(last.head, "Host"), c.host);
	}

	// Unsetting the proxy.
	client->set_http_proxy("", 8080);
	ErrorCapture capture;
	EXPECT_EQ(client->connect_to_host("origin.test", 80), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_RESOLVING);
	client->close();
}

TEST_F(HTTPClientTest, HTTPSThroughATLSImplementation) {
	StreamPeerTLS::_create = &PassThroughTLS::create_fake;
	ASSERT_TRUE(server.start([](const LoopbackHttpServer::Request &, bool &) { return reply_with_body("secret"); }));
	Ref<HTTPClient> client = make_client();
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", server.port), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() != HTTPClient::STATUS_CONNECTING;
	}));
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_NE(Object::cast_to<PassThroughTLS>(client->get_connection().ptr()), nullptr);
	EXPECT_EQ(PassThroughTLS::last_common_name, "127.0.0.1");
	const Fetched f = fetch(client, HTTPClient::METHOD_GET, "/");
	EXPECT_EQ(f.body, "secret");
	EXPECT_EQ(header_value(server.received()[0].head, "Host"), "127.0.0.1:" + std::to_string(server.port));

	// A plain stream is no TLS connection for a client with TLS options.
	Ref<StreamPeerBuffer> plain;
	plain.instantiate();
	ErrorCapture capture;
	client->set_connection(plain);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Connection is not a reference to a valid StreamPeerTLS object.");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// A failed handshake.
	PassThroughTLS::fail_handshake = true;
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", server.port), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() != HTTPClient::STATUS_CONNECTING;
	}));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_TLS_HANDSHAKE_ERROR);
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
}

TEST_F(HTTPClientTest, HTTPSProxyTunnel) {
	StreamPeerTLS::_create = &PassThroughTLS::create_fake;
	std::atomic<int> proxy_answer{ 200 };
	ASSERT_TRUE(server.start([&](const LoopbackHttpServer::Request &p_request, bool &r_close) {
		if (p_request.head.rfind("CONNECT ", 0) == 0) {
			if (proxy_answer == 200) {
				return std::string("HTTP/1.1 200 Connection established\r\n\r\n");
			}
			r_close = true;
			return std::string("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 6\r\n\r\ndenied");
		}
		return reply_with_body("through the tunnel");
	}));

	Ref<HTTPClient> client = make_client();
	client->set_https_proxy("127.0.0.1", server.port);
	ASSERT_EQ(client->connect_to_host("secure.test", 443, TLSOptions::client()), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() != HTTPClient::STATUS_CONNECTING;
	}));
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(PassThroughTLS::last_common_name, "secure.test");
	EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, "/inside").body, "through the tunnel");

	std::vector<LoopbackHttpServer::Request> got = server.received();
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(request_line(got[0].head), "CONNECT secure.test:443 HTTP/1.1");
	EXPECT_EQ(header_value(got[0].head, "Host"), "secure.test:443");
	EXPECT_EQ(request_line(got[1].head), "GET /inside HTTP/1.1");
	EXPECT_EQ(header_value(got[1].head, "Host"), "secure.test");
	EXPECT_EQ(server.accepted, 1);

	// A proxy that refuses the tunnel.
	proxy_answer = 407;
	ASSERT_EQ(client->connect_to_host("secure.test", 443, TLSOptions::client()), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() != HTTPClient::STATUS_CONNECTING;
	}));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);

	// Unsetting the proxy with port -1.
	client->set_https_proxy("127.0.0.1", -1);
	ASSERT_EQ(client->connect_to_host("127.0.0.1", server.port, TLSOptions::client()), OK);
	ASSERT_TRUE(eventually([&] {
		client->poll();
		return client->get_status() != HTTPClient::STATUS_CONNECTING;
	}));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(fetch(client, HTTPClient::METHOD_GET, "/direct").body, "through the tunnel");
}

} // namespace
