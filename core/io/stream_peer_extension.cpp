#include "core/io/stream_peer_extension.h"

#include "core/object/class_db.h"

#include <atomic>

namespace {

// A data operation that neither a script nor an extension supplies warns once per process.
void warn_unimplemented(std::atomic<bool> &r_shown, const char *p_message) {
	if (!r_shown.exchange(true)) {
		WARN_PRINT(p_message);
	}
}

std::atomic<bool> get_data_warned{ false };
std::atomic<bool> get_partial_data_warned{ false };
std::atomic<bool> put_data_warned{ false };
std::atomic<bool> put_partial_data_warned{ false };

} // namespace

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	Error err = FAILED;
	int32_t received = 0;
	if (_ovvirtual__get_data_call(p_buffer, p_bytes, &received, err)) {
		return err;
	}
	warn_unimplemented(get_data_warned, "StreamPeerExtension::_get_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	Error err = FAILED;
	int32_t received = 0;
	if (_ovvirtual__get_partial_data_call(p_buffer, p_bytes, &received, err)) {
		r_received = received;
		return err;
	}
	warn_unimplemented(get_partial_data_warned, "StreamPeerExtension::_get_partial_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	Error err = FAILED;
	int32_t sent = 0;
	if (_ovvirtual__put_data_call(p_data, p_bytes, &sent, err)) {
		return err;
	}
	warn_unimplemented(put_data_warned, "StreamPeerExtension::_put_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	Error err = FAILED;
	int32_t sent = 0;
	if (_ovvirtual__put_partial_data_call(p_data, p_bytes, &sent, err)) {
		r_sent = sent;
		return err;
	}
	warn_unimplemented(put_partial_data_warned, "StreamPeerExtension::_put_partial_data is unimplemented!");
	return FAILED;
}

int StreamPeerExtension::get_available_bytes() const {
	int available = 0;
	_ovvirtual__get_available_bytes_call(available);
	return available;
}

void StreamPeerExtension::_bind_methods() {
	OVVIRTUAL_BIND(_get_data, "r_buffer", "r_bytes", "r_received");
	OVVIRTUAL_BIND(_get_partial_data, "r_buffer", "r_bytes", "r_received");
	OVVIRTUAL_BIND(_put_data, "p_data", "p_bytes", "r_sent");
	OVVIRTUAL_BIND(_put_partial_data, "p_data", "p_bytes", "r_sent");
	OVVIRTUAL_BIND(_get_available_bytes);
}
