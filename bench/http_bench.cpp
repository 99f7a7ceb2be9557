// Small HTTP requests per second over one kept-alive loopback connection:
// HTTPClient (polled, non-blocking) beside the curl tool fetching a batch of
// URLs in one run, which also reuses its connection. A server thread in this
// program answers every request with the same small body.

#include "bench/bench_main.h"
#include "core/io/http_client.h"
#include "core/object/object.h"
#include "core/os/os.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "drivers/unix/net_socket_unix.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

const char REPLY[] = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nContent-Type: text/plain\r\n\r\nhello, world\n";

std::atomic<bool> stopping{ false };
int listen_fd = -1;
uint16_t port = 0;

void serve_connection(int p_fd) {
	const int one = 1;
	setsockopt(p_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	std::string buffer;
	char chunk[4096];
	while (!stopping) {
		size_t end;
		while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
			pollfd p = { p_fd, POLLIN, 0 };
			if (::poll(&p, 1, 50) <= 0) {
				if (stopping) {
					::close(p_fd);
					return;
				}
				continue;
			}
			const ssize_t n = recv(p_fd, chunk, sizeof(chunk), 0);
			if (n <= 0) {
				::close(p_fd);
				return;
			}
			buffer.append(chunk, n);
		}
		buffer.erase(0, end + 4);
		if (send(p_fd, REPLY, sizeof(REPLY) - 1, MSG_NOSIGNAL) <= 0) {
			break;
		}
	}
	::close(p_fd);
}

void accept_loop() {
	std::vector<std::thread> connections;
	while (!stopping) {
		pollfd p = { listen_fd, POLLIN, 0 };
		if (::poll(&p, 1, 50) <= 0) {
			continue;
		}
		const int fd = accept(listen_fd, nullptr, nullptr);
		if (fd >= 0) {
			connections.emplace_back(serve_connection, fd);
		}
	}
	for (std::thread &t : connections) {
		t.join();
	}
}

bool start_server() {
	listen_fd = socket(AF_INET, SOCK_STREAM, 0);
	const int one = 1;
	setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (bind(listen_fd, (sockaddr *)&addr, sizeof(addr)) != 0 || listen(listen_fd, 16) != 0) {
		return false;
	}
	socklen_t len = sizeof(addr);
	getsockname(listen_fd, (sockaddr *)&addr, &len);
	port = ntohs(addr.sin_port);
	return true;
}

void BM_HTTPClientKeepAlive(benchmark::State &state) {
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	client->connect_to_host("127.0.0.1", port);
	while (client->get_status() == HTTPClient::STATUS_CONNECTING) {
		client->poll();
	}
	if (client->get_status() != HTTPClient::STATUS_CONNECTED) {
		state.SkipWithError("cannot connect");
		return;
	}
	int64_t bytes = 0;
	for (auto _ : state) {
		if (client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0) != OK) {
			state.SkipWithError("request refused");
			break;
		}
		while (client->get_status() == HTTPClient::STATUS_REQUESTING) {
			client->poll();
		}
		while (client->get_status() == HTTPClient::STATUS_BODY) {
			bytes += client->read_response_body_chunk().size();
		}
		if (client->get_status() != HTTPClient::STATUS_CONNECTED) {
			state.SkipWithError("request failed");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_HTTPClientKeepAlive)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool curl_available() {
	return access("/usr/bin/curl", X_OK) == 0;
}

// One curl run fetching the URL `batch` times over one connection; the body goes to /dev/null.
bool run_curl(int p_batch) {
	const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
	std::vector<std::string> args = { "curl", "-s", "-o", "/dev/null" };
	for (int i = 1; i < p_batch; i++) {
		args.push_back("-o");
		args.push_back("/dev/null");
	}
	for (int i = 0; i < p_batch; i++) {
		args.push_back(url);
	}
	std::vector<char *> argv;
	for (std::string &a : args) {
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawn(&pid, "/usr/bin/curl", nullptr, nullptr, argv.data(), environ) != 0) {
		return false;
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Items are requests; each iteration is one curl run of `batch` requests,
// so the process start is spread over the batch.
void BM_CurlToolKeepAlive(benchmark::State &state) {
	if (!curl_available()) {
		state.SkipWithError("curl is not installed");
		return;
	}
	const int batch = int(state.range(0));
	for (auto _ : state) {
		if (!run_curl(batch)) {
			state.SkipWithError("curl failed");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CurlToolKeepAlive)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	OS *os = memnew(OS);
	NetSocketUnix::register_factory();

	int result = 0;
	if (!start_server()) {
		fprintf(stderr, "Cannot start the loopback HTTP server.\n");
		result = 1;
	} else {
		std::thread server(accept_loop);
		result = bench_main::run_benchmarks(argc, argv);
		stopping = true;
		server.join();
		::close(listen_fd);
	}

	memdelete(os);
	return result;
}
