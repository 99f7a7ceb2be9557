// Messages from a remote debugger front end: the byte stream is cut into
// packets (a 4-byte length, then one value) and decoded as the debugger's
// peer does, and the arrays are handed to RemoteDebugger, which parses each
// command outside a break, or inside one when the first byte is odd.

#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "fuzz_harness.h"

#include <deque>

namespace {

// Serves the decoded messages; stays connected a few checks after the last,
// so that a break started by the input ends.
class MemoryPeer : public RemoteDebuggerPeer {
public:
	std::deque<Array> incoming;
	int grace = 0;

	bool is_peer_connected() override { return !incoming.empty() || grace-- > 0; }
	int max_message_size() const override { return 8 << 20; }
	bool has_message() override { return !incoming.empty(); }
	Error put_message(const Array &p_arr) override { return OK; }
	Array get_message() override {
		const Array msg = incoming.front();
		incoming.pop_front();
		return msg;
	}
	void close() override {}
	void poll() override {}
	bool allows_blocking() const override { return true; }
};

class FuzzDebugger : public RemoteDebugger {
public:
	explicit FuzzDebugger(Ref<RemoteDebuggerPeer> p_peer) :
			RemoteDebugger(p_peer) {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	Ref<MemoryPeer> peer;
	peer.instantiate();
	// Packets as the peer reads them: the length is checked against its
	// buffer, the payload must decode whole to an Array.
	if (p_size < 1) {
		return 0;
	}
	const bool in_break = p_data[0] & 1;
	size_t at = 1;
	while (p_size - at >= 4 && peer->incoming.size() < 64) {
		const uint32_t size = decode_uint32(p_data + at);
		at += 4;
		if (size > p_size - at) {
			break;
		}
		Variant value;
		int used = 0;
		if (decode_variant(value, p_data + at, (int)size, &used, false) == OK && used == (int)size && value.get_type() == Variant::ARRAY) {
			peer->incoming.push_back(value);
		}
		at += size;
	}
	if (peer->incoming.empty()) {
		return 0;
	}
	peer->grace = 2;
	FuzzDebugger *debugger = memnew(FuzzDebugger(peer));
	if (in_break) {
		debugger->debug(true, false);
	}
	debugger->poll_events(true);
	memdelete(debugger);
	return 0;
}
