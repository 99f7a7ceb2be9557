#pragma once

// The debugger that serves a remote front end over a RemoteDebuggerPeer:
// every outgoing message is wrapped as [name, thread id, data]; incoming
// messages are sorted into per-thread queues; a stopped script thread waits
// in the break loop for stepping and inspection requests; outside breaks the
// messages go to the registered captures. Printed text and error reports are
// forwarded within per-second limits.

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"

class RemoteDebugger : public EngineDebugger {
public:
	class PerformanceProfiler;

private:
	struct QueuedMessage {
		String name;
		Array data;
	};

	Ref<PerformanceProfiler> performance_profiler;
	Ref<RemoteDebuggerPeer> peer;

	List<DebugOutputLine> pending_output;
	List<DebugErrorReport> pending_errors;

	int messages_dropped = 0;
	int max_errors_per_second = 0;
	int max_chars_per_second = 0;
	int max_warnings_per_second = 0;
	int errors_dropped = 0;
	int warnings_dropped = 0;
	int chars_this_window = 0;
	int errors_this_window = 0;
	int warnings_this_window = 0;
	uint64_t window_start_msec = 0;

	bool pending_reload_all = false;
	Array pending_reload_paths;

	// Guards the pending output, errors and reloads with their rate counters,
	// the flushing thread, the per-thread message queues and the threads in a
	// break; messages go to the peer under it.
	Mutex mutex;
	bool flushing = false;
	Thread::ID flushing_thread = Thread::UNASSIGNED_ID;

	HashMap<Thread::ID, List<QueuedMessage>> messages;
	HashSet<Thread::ID> threads_in_break;

	PrintHandlerList print_handler;
	ErrorHandlerList error_handler;

	static void _on_print(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _on_error(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorHandlerType p_type);

	bool _is_flushing_thread() const;
	DebugErrorReport _make_overflow_report(const String &p_code, const String &p_description);
	void _send_pending_output();
	Error _queue_message(const String &p_message, const Array &p_args);
	void _poll_messages();
	bool _has_thread_messages();
	Array _get_message();
	void _send_stack_variables(const List<String> &p_names, const List<Variant> &p_values, int p_kind);
	void _apply_pending_reloads();

	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	Error _try_capture(const String &p_msg, const Array &p_data, bool &r_captured);

	enum BreakResult {
		BREAK_STAY,
		BREAK_END,
		BREAK_FAILED, // A malformed request: the break ends after its report.
		BREAK_UNKNOWN, // Not a break command; offered to the captures.
	};
	// One command of the break loop.
	BreakResult _handle_break_command(const String &command, const Array &data);

public:
	bool is_peer_connected() { return peer->is_peer_connected(); }

	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;
	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger();
};
