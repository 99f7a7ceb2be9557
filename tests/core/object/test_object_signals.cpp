#include "core/object/object.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_classes.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

class ObjectSignalsTest : public ::testing::Test {
protected:
	std::vector<Object *> owned;

	template <typename T>
	T *make() {
		T *obj = memnew(T);
		owned.push_back(obj);
		return obj;
	}
	// Frees an object made by make() before the test ends.
	void free_now(Object *p_object) {
		std::erase(owned, p_object);
		memdelete(p_object);
	}

	void SetUp() override { register_object_behaviour_test_classes(); }
	void TearDown() override {
		for (Object *obj : owned) {
			memdelete(obj);
		}
	}
};

Callable receive(ObReceiver *p_receiver) {
	return Callable(p_receiver, "receive");
}

// The texts of the arguments of every call a receiver got.
std::vector<std::string> calls_of(const ObReceiver *p_receiver) {
	std::vector<std::string> r;
	for (const std::vector<Variant> &call : p_receiver->calls) {
		std::string text;
		for (const Variant &arg : call) {
			text += (text.empty() ? "" : ",") + to_std(String(arg));
		}
		r.push_back(text);
	}
	return r;
}

} // namespace

TEST_F(ObjectSignalsTest, ConnectEmitDisconnect) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();

	EXPECT_EQ(source->connect("number_changed", receive(target)), OK);
	EXPECT_TRUE(source->is_connected("number_changed", receive(target)));
	EXPECT_TRUE(source->has_connections("number_changed"));
	EXPECT_EQ(source->emit_signal("number_changed", 5), OK);
	EXPECT_EQ(calls_of(target), (std::vector<std::string>{ "5" }));

	// Both ends know the connection.
	List<Object::Connection> outgoing;
	source->get_signal_connection_list("number_changed", &outgoing);
	ASSERT_EQ(outgoing.size(), 1);
	EXPECT_EQ(outgoing.front()->get().signal, Signal(source, "number_changed"));
	EXPECT_EQ(outgoing.front()->get().callable, receive(target));
	List<Object::Connection> incoming;
	target->get_signals_connected_to_this(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(incoming.front()->get().signal, Signal(source, "number_changed"));

	source->disconnect("number_changed", receive(target));
	EXPECT_FALSE(source->is_connected("number_changed", receive(target)));
	EXPECT_FALSE(source->has_connections("number_changed"));
	incoming.clear();
	target->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 0);
	// A class signal without connections has no entry left: emitting finds nothing, silently.
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("number_changed", 6), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(ObjectSignalsTest, RepeatedConnectionsAndReferenceCounts) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	ErrorCapture capture;

	// Without the flag a second connect fails; a bound form is the same connection.
	ASSERT_EQ(source->connect("number_changed", receive(target)), OK);
	EXPECT_EQ(source->connect("number_changed", receive(target).bind(1)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "connect");
	EXPECT_EQ(capture.errors[0].message, "Signal 'number_changed' is already connected to given callable '" + to_std(String(receive(target).bind(1))) + "' in that object.");
	// A connection made without the flag goes at the first disconnect.
	source->disconnect("number_changed", receive(target));
	EXPECT_FALSE(source->is_connected("number_changed", receive(target)));

	// With the flag connections count up and disconnects count down.
	ASSERT_EQ(source->connect("number_changed", receive(target), Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(source->connect("number_changed", receive(target), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_FALSE(source->_disconnect("number_changed", receive(target)));
	EXPECT_TRUE(source->is_connected("number_changed", receive(target)));
	source->emit_signal("number_changed", 1);
	EXPECT_EQ(target->calls.size(), 1u); // Counted, still one connection.
	EXPECT_TRUE(source->_disconnect("number_changed", receive(target)));
	EXPECT_FALSE(source->is_connected("number_changed", receive(target)));
}

TEST_F(ObjectSignalsTest, BlockedAndUnconnectedSignals) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	source->connect("number_changed", receive(target));

	source->set_block_signals(true);
	EXPECT_EQ(source->emit_signal("number_changed", 1), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(target->calls.empty());
	source->set_block_signals(false);

	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("script_changed"), ERR_UNAVAILABLE);
	EXPECT_EQ(source->emit_signal("nonexistent"), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ObjectSignalsTest, ConnectionsAreCalledInOrderAlsoPastTheStackCopies) {
	ObBase *source = make<ObBase>();
	std::vector<int> order;
	std::vector<ObReceiver *> targets;
	for (int i = 0; i < 7; i++) {
		ObReceiver *t = make<ObReceiver>();
		t->on_receive = [&order, i]() { order.push_back(i); };
		ASSERT_EQ(source->connect("number_changed", receive(t)), OK);
		targets.push_back(t);
	}
	EXPECT_EQ(source->emit_signal("number_changed", 3), OK);
	EXPECT_EQ(order, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6 }));
	for (ObReceiver *t : targets) {
		EXPECT_EQ(calls_of(t), (std::vector<std::string>{ "3" }));
	}
}

TEST_F(ObjectSignalsTest, OneShotConnectionsGoBeforeAnyCall) {
	ObBase *source = make<ObBase>();
	ObReceiver *once = make<ObReceiver>();
	ObReceiver *always = make<ObReceiver>();
	int depth = 0;
	// The first callback emits again: the one-shot connection is already gone.
	always->on_receive = [&]() {
		if (depth++ == 0) {
			source->emit_signal("number_changed", 2);
		}
	};
	source->connect("number_changed", receive(always));
	source->connect("number_changed", receive(once), Object::CONNECT_ONE_SHOT);
	source->emit_signal("number_changed", 1);
	EXPECT_EQ(calls_of(once), (std::vector<std::string>{ "1" }));
	EXPECT_EQ(calls_of(always), (std::vector<std::string>{ "1", "2" }));
	EXPECT_FALSE(source->is_connected("number_changed", receive(once)));
}

TEST_F(ObjectSignalsTest, SourceObjectAppended) {
	ObBase *source = make<ObBase>();
	source->add_user_signal(MethodInfo("triple", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b"), PropertyInfo(Variant::INT, "c")));
	ObReceiver *plain = make<ObReceiver>();
	ObReceiver *dropping = make<ObReceiver>();
	source->connect("triple", receive(plain), Object::CONNECT_APPEND_SOURCE_OBJECT);
	source->connect("triple", receive(dropping).unbind(2), Object::CONNECT_APPEND_SOURCE_OBJECT);

	source->emit_signal("triple", 1, 2, 3);
	ASSERT_EQ(plain->calls.size(), 1u);
	ASSERT_EQ(plain->calls[0].size(), 4u);
	EXPECT_EQ((Object *)plain->calls[0][3], source);
	// A callable that drops two arguments gets the source in second place (the last two dropped).
	ASSERT_EQ(dropping->calls.size(), 1u);
	ASSERT_EQ(dropping->calls[0].size(), 2u);
	EXPECT_EQ((int)dropping->calls[0][0], 1);
	EXPECT_EQ((Object *)dropping->calls[0][1], source);
}

TEST_F(ObjectSignalsTest, DeferredConnectionsRunAtTheFlushWithTheEmittedArguments) {
	MainQueue queue;
	MessageQueue::get_singleton()->flush();
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	source->connect("number_changed", receive(target), Object::CONNECT_DEFERRED);

	Array payload;
	payload.push_back(1);
	source->emit_signal("number_changed", payload.duplicate());
	payload.push_back(2);
	EXPECT_TRUE(target->calls.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(calls_of(target), (std::vector<std::string>{ "[1]" }));
}

TEST_F(ObjectSignalsTest, FreeingEitherEndDropsTheConnection) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	ObReceiver *other = make<ObReceiver>();
	source->connect("number_changed", receive(target));
	source->connect("number_changed", receive(other));

	free_now(target);
	List<Object::Connection> outgoing;
	source->get_signal_connection_list("number_changed", &outgoing);
	EXPECT_EQ(outgoing.size(), 1);
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("number_changed", 1), OK);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(other->calls.size(), 1u);

	// The source goes: its targets forget the connection.
	free_now(source);
	List<Object::Connection> incoming;
	other->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(ObjectSignalsTest, ReportedMistakes) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	ObReceiver *gone = memnew(ObReceiver);
	const Callable gone_callable = receive(gone);
	memdelete(gone);

	struct Case {
		std::function<void()> run;
		const char *function;
		std::string error;
		std::string message;
	};
	const std::string source_text = to_std(source->to_string());
	const std::string target_text = to_std(String(receive(target)));
	std::vector<Case> cases = {
		{ [&]() { EXPECT_EQ(source->connect("number_changed", Callable()), ERR_INVALID_PARAMETER); },
				"connect", "Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'number_changed': the provided callable is null." },
		{ [&]() { EXPECT_EQ(source->connect("number_changed", gone_callable), ERR_INVALID_PARAMETER); },
				"connect", "Parameter \"target_object\" is null.", "Cannot connect to 'number_changed' to callable '" + to_std(String(gone_callable)) + "': the callable object is null." },
		{ [&]() { EXPECT_EQ(source->connect("nonexistent", receive(target)), ERR_INVALID_PARAMETER); },
				"connect", "Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER", "In Object of type 'ObBase': Attempt to connect nonexistent signal 'nonexistent' to callable '" + target_text + "'." },
		{ [&]() { EXPECT_FALSE(source->_disconnect("script_changed", receive(target))); },
				"_disconnect", "Condition \"signal_is_valid\" is true. Returning: false", "Attempt to disconnect a nonexistent connection from '" + source_text + "'. Signal: 'script_changed', callable: '" + target_text + "'." },
		{ [&]() { EXPECT_FALSE(source->_disconnect("nonexistent", receive(target))); },
				"_disconnect", "Parameter \"s\" is null.", "Disconnecting nonexistent signal 'nonexistent' in '" + source_text + "'." },
		{ [&]() { source->disconnect("number_changed", Callable()); },
				"_disconnect", "Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot disconnect from 'number_changed': the provided callable is null." },
		{ [&]() { EXPECT_FALSE(source->is_connected("nonexistent", receive(target))); },
				"is_connected", "Method/function failed. Returning: false", "Nonexistent signal: 'nonexistent'." },
		{ [&]() { EXPECT_FALSE(source->has_connections("nonexistent")); },
				"has_connections", "Method/function failed. Returning: false", "Nonexistent signal: 'nonexistent'." },
		{ [&]() { source->add_user_signal(MethodInfo()); },
				"add_user_signal", "Condition \"p_signal.name.is_empty()\" is true.", "Signal name cannot be empty." },
		{ [&]() { source->add_user_signal(MethodInfo("script_changed")); },
				"add_user_signal", "Condition \"ClassDB::has_signal(get_class_name(), p_signal.name)\" is true.", "User signal's name conflicts with a built-in signal of 'ObBase'." },
		{ [&]() { source->call("remove_user_signal", "nothing"); },
				"_remove_user_signal", "Parameter \"s\" is null.", "Provided signal does not exist." },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		capture.clear();
		c.run();
		ASSERT_EQ(capture.errors.size(), 1u) << c.message;
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].file, "core/object/object_signals.cpp");
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}
	// Silent for known signals without connections.
	capture.clear();
	EXPECT_FALSE(source->is_connected("script_changed", receive(target)));
	EXPECT_FALSE(source->has_connections("number_changed"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ObjectSignalsTest, UserSignals) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	ErrorCapture capture;

	// The native form is not removable.
	source->add_user_signal(MethodInfo("native"));
	source->add_user_signal(MethodInfo("native"));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Trying to add already existing signal 'native'.");
	capture.clear();
	source->call("remove_user_signal", "native");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!s->removable\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Signal is not removable (not added with add_user_signal).");

	// The script-facing form is; removing it drops its connections at both ends.
	Array args;
	Dictionary arg;
	arg["name"] = "amount";
	arg["type"] = Variant::INT;
	args.push_back(arg);
	source->call("add_user_signal", "scripted", args);
	EXPECT_TRUE(source->has_signal("scripted"));
	EXPECT_TRUE((bool)source->call("has_user_signal", "scripted"));
	EXPECT_FALSE((bool)source->call("has_user_signal", "script_changed"));
	ASSERT_EQ(source->connect("scripted", receive(target)), OK);
	EXPECT_EQ(source->emit_signal("scripted", 4), OK);

	const Array signals = source->call("get_signal_list");
	const Dictionary last = signals[signals.size() - 1];
	EXPECT_EQ(String(last["name"]), "scripted");
	EXPECT_EQ((int)Dictionary(Array(last["args"])[0])["type"], (int)Variant::INT);

	capture.clear();
	source->call("remove_user_signal", "scripted");
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(source->has_signal("scripted"));
	List<Object::Connection> incoming;
	target->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(ObjectSignalsTest, SignalQueries) {
	TestScriptLanguageScope scope;
	ObDerived *source = make<ObDerived>();
	ObReceiver *target = make<ObReceiver>();
	Ref<TestScript> script = scope.new_script();
	script->add_signal(MethodInfo("from_script"));
	source->set_script(Variant(script.ptr()));
	source->add_user_signal(MethodInfo("from_user"));

	for (const char *name : { "from_script", "moved", "number_changed", "script_changed", "from_user" }) {
		EXPECT_TRUE(source->has_signal(name)) << name;
	}
	EXPECT_FALSE(source->has_signal("nothing"));

	// Script signals, class signals with inherited ones, then user signals.
	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	ASSERT_GE(signals.size(), 5);
	EXPECT_EQ(signals.front()->get().name, "from_script");
	EXPECT_EQ(signals.back()->get().name, "from_user");

	// A script signal can be connected; its entry stays after the last disconnection.
	ASSERT_EQ(source->connect("from_script", receive(target)), OK);
	source->disconnect("from_script", receive(target));
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("from_script"), OK);
	EXPECT_TRUE(capture.errors.empty());

	// Connection dictionaries, filtered by signal, and the incoming list.
	source->connect("moved", receive(target), Object::CONNECT_PERSIST);
	source->connect("number_changed", receive(target));
	const Array moved = source->call("get_signal_connection_list", "moved");
	ASSERT_EQ(moved.size(), 1);
	const Dictionary conn = moved[0];
	EXPECT_EQ(Signal(conn["signal"]), Signal(source, "moved"));
	EXPECT_EQ(Callable(conn["callable"]), receive(target));
	EXPECT_EQ((int)conn["flags"], (int)Object::CONNECT_PERSIST);
	const Array incoming = target->call("get_incoming_connections");
	EXPECT_EQ(incoming.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_EQ(incoming.size(), 2);

	// Connections order by source, then signal, then callable.
	List<Object::Connection> all;
	source->get_all_signal_connections(&all);
	ASSERT_EQ(all.size(), 2);
	const Object::Connection &a = all.front()->get();
	const Object::Connection &b = all.back()->get();
	EXPECT_NE(a < b, b < a);
	EXPECT_FALSE(a < a);
	EXPECT_EQ(Object::Connection(Variant(a)).flags, a.flags);
}

TEST_F(ObjectSignalsTest, ScriptFacingEmission) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	source->connect("number_changed", receive(target));
	ErrorCapture capture;
	Callable::CallError ce;

	EXPECT_EQ((int)source->callp("emit_signal", nullptr, 0, ce), (int)ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	const Variant number = 5;
	const Variant *args[2] = { &number, &number };
	EXPECT_EQ((int)source->callp("emit_signal", args, 2, ce), (int)ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::STRING_NAME);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].function, "_emit_signal");
	EXPECT_EQ(capture.errors[1].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");

	const Variant name = "number_changed";
	args[0] = &name;
	EXPECT_EQ((int)source->callp("emit_signal", args, 2, ce), (int)OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(calls_of(target), (std::vector<std::string>{ "5" }));
}

TEST_F(ObjectSignalsTest, FailedCallsAreReportedAndTheRestStillRun) {
	ObBase *source = make<ObBase>();
	ObReceiver *target = make<ObReceiver>();
	ObReceiver *after = make<ObReceiver>();
	source->add_user_signal(MethodInfo("none"));
	source->connect("none", Callable(target, "take_one"));
	source->connect("none", receive(after));

	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("none"), ERR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "emit_signalp");
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	ce.expected = 1;
	EXPECT_EQ(capture.shown()[0], "Error calling from signal 'none' to callable: " + to_std(Variant::get_callable_error_text(Callable(target, "take_one"), nullptr, 0, ce)) + ".");
	EXPECT_EQ(after->calls.size(), 1u);
}

TEST_F(ObjectSignalsTest, ReferenceCountedSourceOutlivesItsOwnEmission) {
	ObCounted *raw = memnew(ObCounted);
	Ref<ObCounted> holder(raw);
	ObReceiver *target = make<ObReceiver>();
	const int destroyed = ObCounted::destroyed;
	bool alive_in_callback = false;
	target->on_receive = [&]() {
		holder.unref(); // The last outside reference.
		alive_in_callback = ObCounted::destroyed == destroyed;
	};
	raw->connect("ping", receive(target));
	ErrorCapture capture;
	EXPECT_EQ(raw->emit_signal("ping"), OK);
	EXPECT_TRUE(alive_in_callback);
	EXPECT_EQ(ObCounted::destroyed, destroyed + 1);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ObjectSignalsTest, SourceFreedByItsOwnCallbackStopsTheEmission) {
	ObBase *source = memnew(ObBase);
	ObReceiver *first = make<ObReceiver>();
	ObReceiver *second = make<ObReceiver>();
	first->on_receive = [&]() { memdelete(source); };
	source->connect("number_changed", receive(first));
	source->connect("number_changed", receive(second));

	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("number_changed", 1), OK);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "~Object");
	EXPECT_EQ(capture.shown()[0].rfind("Object '", 0), 0u);
	EXPECT_NE(capture.shown()[0].find("was freed or unreferenced while a signal is being emitted from it."), std::string::npos);
	// The emission ends with the object; the second target was disconnected with it.
	EXPECT_TRUE(second->calls.empty());
	List<Object::Connection> incoming;
	second->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(incoming.size(), 0);
}

TEST_F(ObjectSignalsTest, ThreadsConnectEmitAndDisconnect) {
	ObBase *source = make<ObBase>();
	std::vector<ObReceiver *> targets;
	for (int i = 0; i < 4; i++) {
		targets.push_back(make<ObReceiver>());
	}
	// The receivers record calls without a lock: give each thread its own signal.
	for (int i = 0; i < 4; i++) {
		source->add_user_signal(MethodInfo("s" + String::num_int64(i)));
	}
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&, i]() {
			const StringName signal = "s" + String::num_int64(i);
			for (int n = 0; n < 500; n++) {
				source->connect(signal, receive(targets[i]));
				source->emit_signal(signal, n);
				source->disconnect(signal, receive(targets[i]));
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (ObReceiver *t : targets) {
		EXPECT_EQ(t->calls.size(), 500u);
		List<Object::Connection> incoming;
		t->get_signals_connected_to_this(&incoming);
		EXPECT_EQ(incoming.size(), 0);
	}
}

namespace {

// A receiver with a typed method: reached by name (even indices) or as a
// method pointer (odd ones), so that emission takes both of its call paths.
class SigMutReceiver : public Object {
	OVCLASS(SigMutReceiver, Object);

public:
	int index = 0;
	std::function<void(int)> *hook = nullptr;

	void hit(int p_value) { (*hook)(index); }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("hit", "value"), &SigMutReceiver::hit); }
};

// What a callback does: nothing, disconnect or connect a receiver (the new
// connection maybe one-shot), free another receiver, or emit again.
struct SigMutAction {
	enum Kind {
		NONE,
		DISCONNECT,
		CONNECT,
		FREE,
		EMIT,
	};
	Kind kind = NONE;
	int receiver = 0;
	bool one_shot = false;
};

constexpr int SIG_MUT_MAX_DEPTH = 2;

// The emission rules written out plainly: the connections are copied in
// order, the copied one-shot ones are removed, then each copied connection
// whose receiver still exists is called, in order.
struct SigMutModel {
	struct Conn {
		int receiver;
		bool one_shot;
	};
	std::vector<Conn> conns;
	std::vector<bool> alive;
	const std::vector<SigMutAction> *actions = nullptr;
	size_t next_action = 0;
	std::vector<int> log;

	int find(int p_receiver) const {
		for (size_t i = 0; i < conns.size(); i++) {
			if (conns[i].receiver == p_receiver) {
				return (int)i;
			}
		}
		return -1;
	}

	void emit(int p_depth) {
		const std::vector<Conn> copied = conns;
		for (const Conn &c : copied) {
			if (c.one_shot) {
				conns.erase(conns.begin() + find(c.receiver));
			}
		}
		for (const Conn &c : copied) {
			if (!alive[c.receiver]) {
				continue;
			}
			log.push_back(c.receiver);
			const SigMutAction a = next_action < actions->size() ? (*actions)[next_action] : SigMutAction();
			next_action++;
			switch (a.kind) {
				case SigMutAction::DISCONNECT:
					if (alive[a.receiver] && find(a.receiver) >= 0) {
						conns.erase(conns.begin() + find(a.receiver));
					}
					break;
				case SigMutAction::CONNECT:
					if (alive[a.receiver] && find(a.receiver) < 0) {
						conns.push_back({ a.receiver, a.one_shot });
					}
					break;
				case SigMutAction::FREE:
					if (a.receiver != c.receiver && alive[a.receiver]) {
						alive[a.receiver] = false;
						if (find(a.receiver) >= 0) {
							conns.erase(conns.begin() + find(a.receiver));
						}
					}
					break;
				case SigMutAction::EMIT:
					if (p_depth < SIG_MUT_MAX_DEPTH) {
						emit(p_depth + 1);
					}
					break;
				default:
					break;
			}
		}
	}
};

Callable sig_mut_callable(SigMutReceiver *p_receiver) {
	if (p_receiver->index % 2 == 0) {
		return Callable(p_receiver, "hit");
	}
	return callable_mp(p_receiver, &SigMutReceiver::hit);
}

// Calls only through its own callp: "by_callp" is answered there and is no
// method of the class, so an emission skips it as it skips any invalid callable.
class SigOverrideReceiver : public Object {
	OVCLASS(SigOverrideReceiver, Object);

public:
	std::vector<std::string> seen;
	int total = 0;

	void bound(int p_value) { total += p_value; }

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		seen.push_back(to_std(String(p_method)));
		if (p_method == StringName("by_callp")) {
			r_error.error = Callable::CallError::CALL_OK;
			return Variant();
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("bound", "value"), &SigOverrideReceiver::bound); }
};

// Inherits the override without declaring one of its own.
class SigOverrideChild : public SigOverrideReceiver {
	OVCLASS(SigOverrideChild, SigOverrideReceiver);
};

} // namespace

TEST_F(ObjectSignalsTest, CallbacksChangingTheConnectionsMatchAStraightforwardModel) {
	const StringName signal = "number_changed";
	for (uint32_t seed = 1; seed <= 40; seed++) {
		SCOPED_TRACE("seed " + std::to_string(seed));
		std::mt19937 rng(seed);
		const int receiver_count = 3 + (int)(rng() % 9);

		std::vector<SigMutAction> actions(400);
		for (SigMutAction &a : actions) {
			const uint32_t r = rng() % 20;
			a.kind = r < 8 ? SigMutAction::NONE : r < 12 ? SigMutAction::DISCONNECT : r < 16 ? SigMutAction::CONNECT : r < 18 ? SigMutAction::FREE : SigMutAction::EMIT;
			a.receiver = (int)(rng() % receiver_count);
			a.one_shot = rng() % 3 == 0;
		}

		ObBase *source = memnew(ObBase);
		std::vector<SigMutReceiver *> receivers;
		std::vector<bool> alive(receiver_count, true);
		std::vector<int> log;
		size_t next_action = 0;
		int depth = 0;
		std::function<void(int)> hook;
		hook = [&](int p_index) {
			log.push_back(p_index);
			const SigMutAction a = next_action < actions.size() ? actions[next_action] : SigMutAction();
			next_action++;
			switch (a.kind) {
				case SigMutAction::DISCONNECT:
					if (alive[a.receiver] && source->is_connected(signal, sig_mut_callable(receivers[a.receiver]))) {
						source->disconnect(signal, sig_mut_callable(receivers[a.receiver]));
					}
					break;
				case SigMutAction::CONNECT:
					if (alive[a.receiver] && !source->is_connected(signal, sig_mut_callable(receivers[a.receiver]))) {
						source->connect(signal, sig_mut_callable(receivers[a.receiver]), a.one_shot ? Object::CONNECT_ONE_SHOT : 0);
					}
					break;
				case SigMutAction::FREE:
					if (a.receiver != p_index && alive[a.receiver]) {
						alive[a.receiver] = false;
						memdelete(receivers[a.receiver]);
					}
					break;
				case SigMutAction::EMIT:
					if (depth < SIG_MUT_MAX_DEPTH) {
						depth++;
						const Error err = source->emit_signal(signal, depth);
						EXPECT_TRUE(err == OK || err == ERR_UNAVAILABLE) << err;
						depth--;
					}
					break;
				default:
					break;
			}
		};

		SigMutModel model;
		model.actions = &actions;
		model.alive = alive;
		for (int i = 0; i < receiver_count; i++) {
			SigMutReceiver *r = memnew(SigMutReceiver);
			r->index = i;
			r->hook = &hook;
			receivers.push_back(r);
			if (rng() % 4 != 0) {
				const bool one_shot = rng() % 4 == 0;
				ASSERT_EQ(source->connect(signal, sig_mut_callable(r), one_shot ? Object::CONNECT_ONE_SHOT : 0), OK);
				model.conns.push_back({ i, one_shot });
			}
		}

		ErrorCapture capture;
		for (int round = 0; round < 6; round++) {
			// A class signal keeps an entry only while it has connections.
			const Error expected_err = model.conns.empty() ? ERR_UNAVAILABLE : OK;
			EXPECT_EQ(source->emit_signal(signal, 0), expected_err);
			model.emit(0);
			ASSERT_EQ(log, model.log) << "round " << round;
			ASSERT_EQ(alive, model.alive);
		}
		EXPECT_TRUE(capture.errors.empty());

		// The connections left, in order, at both ends.
		List<Object::Connection> outgoing;
		source->get_signal_connection_list(signal, &outgoing);
		std::vector<std::pair<int, bool>> left;
		for (const Object::Connection &c : outgoing) {
			SigMutReceiver *r = Object::cast_to<SigMutReceiver>(c.callable.get_object());
			ASSERT_NE(r, nullptr);
			left.emplace_back(r->index, (c.flags & Object::CONNECT_ONE_SHOT) != 0);
		}
		std::vector<std::pair<int, bool>> expected;
		for (const SigMutModel::Conn &c : model.conns) {
			expected.emplace_back(c.receiver, c.one_shot);
		}
		EXPECT_EQ(left, expected);
		for (int i = 0; i < receiver_count; i++) {
			if (!alive[i]) {
				continue;
			}
			List<Object::Connection> incoming;
			receivers[i]->get_signals_connected_to_this(&incoming);
			EXPECT_EQ(incoming.size(), model.find(i) >= 0 ? 1 : 0) << "receiver " << i;
		}

		memdelete(source);
		for (int i = 0; i < receiver_count; i++) {
			if (alive[i]) {
				memdelete(receivers[i]);
			}
		}
	}
}

TEST_F(ObjectSignalsTest, EmissionCallsThroughAnOverriddenCallp) {
	ObBase *source = make<ObBase>();
	SigOverrideReceiver *target = make<SigOverrideReceiver>();
	SigOverrideChild *child = make<SigOverrideChild>();
	ObReceiver *plain = make<ObReceiver>();
	ASSERT_EQ(source->connect("number_changed", Callable(target, "bound")), OK);
	ASSERT_EQ(source->connect("number_changed", Callable(target, "by_callp")), OK);
	ASSERT_EQ(source->connect("number_changed", Callable(child, "bound")), OK);
	ASSERT_EQ(source->connect("number_changed", Callable(child, "by_callp")), OK);
	ASSERT_EQ(source->connect("number_changed", receive(plain)), OK);

	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal("number_changed", 3), OK);
	EXPECT_TRUE(capture.errors.empty());
	// The bound method goes through the override; the method only callp knows is not valid.
	EXPECT_EQ(target->seen, (std::vector<std::string>{ "bound" }));
	EXPECT_EQ(target->total, 3);
	EXPECT_EQ(child->seen, (std::vector<std::string>{ "bound" }));
	EXPECT_EQ(child->total, 3);
	EXPECT_EQ(calls_of(plain), (std::vector<std::string>{ "3" }));
}
