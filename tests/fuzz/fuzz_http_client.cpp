// HTTP responses read by HTTPClient over an in-memory peer: the head (status
// line and headers), then the body by length, chunks or until the peer has
// nothing more. The first byte picks the request method (HEAD has no body).

#include "core/io/http_client.h"
#include "core/io/stream_peer_buffer.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 1) {
		return 0;
	}
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	client->set_blocking_mode(false);
	client->set_read_chunk_size(256 + (p_data[0] >> 1) * 64);
	Ref<StreamPeerBuffer> peer;
	peer.instantiate();
	client->set_connection(peer);
	const HTTPClient::Method method = (p_data[0] & 1) ? HTTPClient::METHOD_HEAD : HTTPClient::METHOD_GET;
	if (client->request(method, "/", Vector<String>(), nullptr, 0) != OK) {
		return 0;
	}
	(void)client->poll(); // Sends the request into the buffer.
	peer->set_data_array(fuzz::to_bytes(p_data + 1, p_size - 1));

	for (int step = 0; step < 10000; step++) {
		const HTTPClient::Status status = client->get_status();
		if (status == HTTPClient::STATUS_BODY) {
			if (client->read_response_body_chunk().is_empty() && peer->get_available_bytes() == 0) {
				break;
			}
		} else if (status == HTTPClient::STATUS_REQUESTING) {
			if (peer->get_available_bytes() == 0) {
				break;
			}
			(void)client->poll();
		} else {
			break;
		}
		if (client->has_response()) {
			List<String> headers;
			(void)client->get_response_headers(&headers);
			(void)client->get_response_code();
			(void)client->get_response_body_length();
			(void)client->is_response_chunked();
		}
	}
	client->close();
	return 0;
}
