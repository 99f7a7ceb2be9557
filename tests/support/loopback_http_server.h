#pragma once

// A loopback HTTP server for tests of the HTTP client and the nodes built on
// it: one connection at a time on 127.0.0.1, answering from a handler.

#include <arpa/inet.h>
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

// A one-connection-at-a-time HTTP server on 127.0.0.1. Each request (head and
// a Content-Length body) goes to the handler, whose reply is sent as given.
class LoopbackHttpServer {
public:
	struct Request {
		std::string head;
		std::string body;
	};
	// Returns the raw reply; sets the flag to close the connection after it.
	typedef std::function<std::string(const Request &, bool &)> Handler;

private:
	int listen_fd = -1;
	std::thread thread;
	std::atomic<bool> stopping{ false };
	mutable std::mutex mutex;
	std::vector<Request> requests;
	Handler handler;

	bool _read_more(int p_fd, std::string &r_buffer) {
		while (!stopping) {
			pollfd p = { p_fd, POLLIN, 0 };
			if (::poll(&p, 1, 20) <= 0) {
				continue;
			}
			char chunk[4096];
			const ssize_t n = recv(p_fd, chunk, sizeof(chunk), 0);
			if (n <= 0) {
				return false;
			}
			r_buffer.append(chunk, n);
			return true;
		}
		return false;
	}

	static size_t _content_length(const std::string &p_head) {
		std::string lower = p_head;
		std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
		const size_t pos = lower.find("\r\ncontent-length:");
		return pos == std::string::npos ? 0 : std::stoul(lower.substr(pos + 17));
	}

	void _serve(int p_fd) {
		std::string buffer;
		while (!stopping) {
			size_t end;
			while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
				if (!_read_more(p_fd, buffer)) {
					return;
				}
			}
			Request request;
			request.head = buffer.substr(0, end + 4);
			buffer.erase(0, end + 4);
			const size_t length = _content_length(request.head);
			while (buffer.size() < length) {
				if (!_read_more(p_fd, buffer)) {
					return;
				}
			}
			request.body = buffer.substr(0, length);
			buffer.erase(0, length);
			{
				std::lock_guard lock(mutex);
				requests.push_back(request);
			}
			bool close_after = false;
			const std::string reply = handler(request, close_after);
			size_t sent = 0;
			while (sent < reply.size()) {
				const ssize_t n = send(p_fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
				if (n <= 0) {
					return;
				}
				sent += n;
			}
			if (close_after) {
				return;
			}
		}
	}

	void _run() {
		while (!stopping) {
			pollfd p = { listen_fd, POLLIN, 0 };
			if (::poll(&p, 1, 20) <= 0) {
				continue;
			}
			const int fd = accept(listen_fd, nullptr, nullptr);
			if (fd < 0) {
				continue;
			}
			accepted++;
			_serve(fd);
			shutdown(fd, SHUT_WR);
			::close(fd);
		}
	}

public:
	uint16_t port = 0;
	std::atomic<int> accepted{ 0 };

	bool start(Handler p_handler) {
		handler = p_handler;
		listen_fd = socket(AF_INET, SOCK_STREAM, 0);
		const int one = 1;
		setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		if (bind(listen_fd, (sockaddr *)&addr, sizeof(addr)) != 0 || listen(listen_fd, 8) != 0) {
			return false;
		}
		socklen_t len = sizeof(addr);
		getsockname(listen_fd, (sockaddr *)&addr, &len);
		port = ntohs(addr.sin_port);
		thread = std::thread(&LoopbackHttpServer::_run, this);
		return true;
	}

	void stop() {
		if (thread.joinable()) {
			stopping = true;
			thread.join();
		}
		if (listen_fd >= 0) {
			::close(listen_fd);
			listen_fd = -1;
		}
	}

	std::vector<Request> received() const {
		std::lock_guard lock(mutex);
		return requests;
	}

	~LoopbackHttpServer() { stop(); }
};
