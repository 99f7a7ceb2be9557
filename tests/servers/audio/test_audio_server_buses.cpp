// The bus list and its fields: naming, adding, moving, renaming, volumes,
// sends and effect chains, the signals of the edits, and the lock that guards
// the send name the mixer reads.

#include "audio_server_fixture.h"

#include "core/object/callable_method_pointer.h"

#include <atomic>
#include <thread>

namespace {

class BusSignalListener : public Object {
	OVCLASS(BusSignalListener, Object);

public:
	int layout_changed = 0;
	std::vector<std::tuple<int, std::string, std::string, Variant::Type>> renamed;

	void on_layout_changed() { layout_changed++; }
	void on_renamed(int p_index, const StringName &p_old, const Variant &p_new) {
		renamed.emplace_back(p_index, to_std(String(p_old)), to_std(String(p_new)), p_new.get_type());
	}
};

std::vector<std::string> bus_names(const AudioServer *p_server) {
	std::vector<std::string> names;
	for (int i = 0; i < p_server->get_bus_count(); i++) {
		names.push_back(to_std(p_server->get_bus_name(i)));
	}
	return names;
}

std::vector<std::string> bus_sends(const AudioServer *p_server) {
	std::vector<std::string> sends;
	for (int i = 0; i < p_server->get_bus_count(); i++) {
		sends.push_back(to_std(String(p_server->get_bus_send(i))));
	}
	return sends;
}

} // namespace

class AudioServerBusTest : public AudioServerTest {
protected:
	BusSignalListener listener;

	void SetUp() override {
		AudioServerTest::SetUp();
		server->connect("bus_layout_changed", callable_mp(&listener, &BusSignalListener::on_layout_changed));
		server->connect("bus_renamed", callable_mp(&listener, &BusSignalListener::on_renamed));
	}
};

TEST_F(AudioServerBusTest, NewBusesAreNamedInTurnAndSendToTheMasterBus) {
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master" }));

	server->set_bus_count(4);
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master", "New Bus", "New Bus 2", "New Bus 3" }));
	EXPECT_EQ(bus_sends(server), (std::vector<std::string>{ "", "Master", "Master", "Master" }));
	EXPECT_EQ(server->get_bus_channels(3), 1);
	EXPECT_EQ(listener.layout_changed, 1);

	// Shrinking frees the last buses; a send to a freed bus stays as it is.
	server->set_bus_send(1, "New Bus 3");
	server->set_bus_count(2);
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master", "New Bus" }));
	EXPECT_EQ(bus_sends(server), (std::vector<std::string>{ "", "New Bus 3" }));
	EXPECT_EQ(server->get_bus_index("New Bus 3"), -1);

	// The same count changes nothing but still tells.
	server->set_bus_count(2);
	EXPECT_EQ(listener.layout_changed, 3);

	server->set_bus_count(1);
	for (int i = 0; i < 3; i++) {
		server->add_bus();
	}
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master", "New Bus", "New Bus 2", "New Bus 3" }));
	EXPECT_EQ(bus_sends(server), (std::vector<std::string>{ "", "", "", "" }));

	server->set_bus_count(255);
	EXPECT_EQ(server->get_bus_count(), 255);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(AudioServerBusTest, AddedBusesNeverGoBeforeTheMasterBus) {
	const struct {
		int count;
		int position;
		int expected_index;
	} cases[] = {
		{ 1, 0, 1 },
		{ 3, 0, 1 },
		{ 3, 2, 2 },
		{ 3, 3, 3 },
		{ 3, 100, 3 },
		{ 3, -1, 3 },
		{ 3, -7, 3 },
	};
	for (const auto &c : cases) {
		server->set_bus_count(c.count);
		for (int i = 1; i < c.count; i++) {
			server->set_bus_name(i, "Old " + String::num_int64(i));
		}
		server->add_bus(c.position);
		EXPECT_EQ(server->get_bus_count(), c.count + 1);
		EXPECT_EQ(server->get_bus_index("New Bus"), c.expected_index) << c.count << " at " << c.position;
		EXPECT_EQ(server->get_bus_name(0), "Master");
		server->set_bus_count(1);
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(AudioServerBusTest, MovingABusCountsTheTargetWithTheMovedBus) {
	const struct {
		int from;
		int to;
		std::vector<std::string> order;
		int signals;
	} cases[] = {
		{ 3, 1, { "Master", "C", "A", "B" }, 1 },
		{ 1, 4, { "Master", "B", "C", "A" }, 1 },
		{ 1, -1, { "Master", "B", "C", "A" }, 1 },
		{ 1, 3, { "Master", "B", "A", "C" }, 1 },
		{ 2, 2, { "Master", "A", "B", "C" }, 0 },
	};
	for (const auto &c : cases) {
		server->set_bus_count(1);
		server->add_bus();
		server->add_bus();
		server->add_bus();
		server->set_bus_name(1, "A");
		server->set_bus_name(2, "B");
		server->set_bus_name(3, "C");
		listener.layout_changed = 0;
		server->move_bus(c.from, c.to);
		EXPECT_EQ(bus_names(server), c.order) << c.from << " to " << c.to;
		EXPECT_EQ(listener.layout_changed, c.signals) << c.from << " to " << c.to;
	}
}

TEST_F(AudioServerBusTest, RenamingKeepsNamesApartAndTellsTheOldAndNewName) {
	server->set_bus_count(3);
	listener.renamed.clear();

	server->set_bus_name(1, "Reverb");
	server->set_bus_name(2, "Reverb");
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master", "Reverb", "Reverb 2" }));
	server->set_bus_name(2, "Reverb 2"); // its own name: nothing
	server->set_bus_name(0, "Main"); // the master bus keeps its name, silently
	EXPECT_EQ(server->get_bus_name(0), "Master");

	ASSERT_EQ(listener.renamed.size(), 2u);
	EXPECT_EQ(listener.renamed[0], std::make_tuple(1, std::string("New Bus"), std::string("Reverb"), Variant::STRING));
	EXPECT_EQ(listener.renamed[1], std::make_tuple(2, std::string("New Bus 2"), std::string("Reverb 2"), Variant::STRING));
	EXPECT_EQ(server->get_bus_index("Reverb 2"), 2);
	EXPECT_EQ(server->get_bus_index("New Bus"), -1);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(AudioServerBusTest, VolumesConvertBetweenDecibelsAndLinear) {
	server->set_bus_count(2);
	server->set_bus_volume_linear(1, 1.0f);
	EXPECT_EQ(server->get_bus_volume_db(1), 0.0f);
	server->set_bus_volume_linear(1, 0.5f);
	EXPECT_EQ(server->get_bus_volume_db(1), logf(0.5f) * 8.685889f);
	server->set_bus_volume_db(1, -6.0f);
	EXPECT_EQ(server->get_bus_volume_linear(1), expf(-6.0f * 0.115129255f));
	server->set_bus_volume_linear(1, 0.0f);
	EXPECT_EQ(server->get_bus_volume_db(1), -INFINITY);
}

TEST_F(AudioServerBusTest, EveryChainEditRebuildsAllInstancesButTogglingDoesNot) {
	server->set_bus_count(2);
	Ref<ScaleEffect> a;
	a.instantiate();
	Ref<ScaleEffect> b;
	b.instantiate();

	server->add_bus_effect(1, a, -3);
	server->add_bus_effect(1, b, 100);
	EXPECT_EQ(server->get_bus_effect_count(1), 2);
	EXPECT_EQ(server->get_bus_effect(1, 0), a);
	EXPECT_TRUE(server->is_bus_effect_enabled(1, 1));
	EXPECT_EQ(a->instantiated, 2); // once when added, once when b was added
	const Ref<AudioEffectInstance> before = server->get_bus_effect_instance(1, 0);

	server->set_bus_effect_enabled(1, 0, false);
	EXPECT_EQ(server->get_bus_effect_instance(1, 0), before);
	EXPECT_EQ(a->instantiated, 2);

	server->swap_bus_effects(1, 0, 1);
	EXPECT_EQ(server->get_bus_effect(1, 0), b);
	EXPECT_FALSE(server->is_bus_effect_enabled(1, 1)); // the flag moves with its effect
	EXPECT_EQ(a->instantiated, 3);

	// A bad effect index removes nothing but still rebuilds.
	server->remove_bus_effect(1, 5);
	EXPECT_EQ(server->get_bus_effect_count(1), 2);
	EXPECT_EQ(a->instantiated, 4);
	server->remove_bus_effect(1, 0);
	EXPECT_EQ(server->get_bus_effect_count(1), 1);
	EXPECT_EQ(server->get_bus_effect(1, 0), a);
	EXPECT_NE(server->get_bus_effect_instance(1, 0), before);
}

TEST_F(AudioServerBusTest, BusOperationsReportBadArgumentsAndChangeNothing) {
	server->set_bus_count(2);
	Ref<ScaleEffect> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	const Ref<AudioBusLayout> no_layout;
	errors->clear();
	listener.layout_changed = 0;

	const struct {
		const char *name;
		std::function<void()> call;
		const char *error;
		const char *function;
	} cases[] = {
		{ "count 0", [&] { server->set_bus_count(0); }, "Condition \"p_count < 1\" is true.", "set_bus_count" },
		{ "count 256", [&] { server->set_bus_count(256); }, "Index p_count = 256 is out of bounds (256 = 256).", "set_bus_count" },
		{ "remove master", [&] { server->remove_bus(0); }, "Condition \"p_index == 0\" is true.", "remove_bus" },
		{ "remove 2", [&] { server->remove_bus(2); }, "Index p_index = 2 is out of bounds (buses.size() = 2).", "remove_bus" },
		{ "move master", [&] { server->move_bus(0, 1); }, "Condition \"p_bus < 1 || p_bus >= buses.size()\" is true.", "move_bus" },
		{ "move past end", [&] { server->move_bus(1, 3); }, "Condition \"p_to_pos != -1 && (p_to_pos < 1 || p_to_pos > buses.size())\" is true.", "move_bus" },
		{ "linear volume", [&] { server->set_bus_volume_linear(5, 0.5f); }, "Index p_bus = 5 is out of bounds (buses.size() = 2).", "set_bus_volume_db" },
		{ "linear read", [&] { EXPECT_EQ(server->get_bus_volume_linear(2), 1.0f); }, "Index p_bus = 2 is out of bounds (buses.size() = 2).", "get_bus_volume_db" },
		{ "null effect", [&] { server->add_bus_effect(99, Ref<AudioEffect>()); }, "Condition \"p_effect.is_null()\" is true.", "add_bus_effect" },
		{ "instance effect", [&] { EXPECT_TRUE(server->get_bus_effect_instance(0, 1).is_null()); }, "Index p_effect = 1 is out of bounds (buses[p_bus]->effects.size() = 1).", "get_bus_effect_instance" },
		{ "instance channel", [&] { EXPECT_TRUE(server->get_bus_effect_instance(0, 0, 1).is_null()); }, "Index p_channel = 1 is out of bounds (buses[p_bus]->channels.size() = 1).", "get_bus_effect_instance" },
		{ "effect", [&] { EXPECT_TRUE(server->get_bus_effect(0, -1).is_null()); }, "Index p_effect = -1 is out of bounds (buses[p_bus]->effects.size() = 1).", "get_bus_effect" },
		{ "swap first", [&] { server->swap_bus_effects(0, 1, 0); }, "Index p_effect = 1 is out of bounds (buses[p_bus]->effects.size() = 1).", "swap_bus_effects" },
		{ "swap second", [&] { server->swap_bus_effects(0, 0, 2); }, "Index p_by_effect = 2 is out of bounds (buses[p_bus]->effects.size() = 1).", "swap_bus_effects" },
		{ "enable", [&] { server->set_bus_effect_enabled(0, 3, false); }, "Index p_effect = 3 is out of bounds (buses[p_bus]->effects.size() = 1).", "set_bus_effect_enabled" },
		{ "is enabled", [&] { EXPECT_FALSE(server->is_bus_effect_enabled(0, 3)); }, "Index p_effect = 3 is out of bounds (buses[p_bus]->effects.size() = 1).", "is_bus_effect_enabled" },
		{ "peak left", [&] { EXPECT_EQ(server->get_bus_peak_volume_left_db(0, 1), 0.0f); }, "Index p_channel = 1 is out of bounds (buses[p_bus]->channels.size() = 1).", "get_bus_peak_volume_left_db" },
		{ "peak right", [&] { EXPECT_EQ(server->get_bus_peak_volume_right_db(0, 1), 0.0f); }, "Index p_channel = 1 is out of bounds (buses[p_bus]->channels.size() = 1).", "get_bus_peak_volume_right_db" },
		{ "mix buffer", [&] { EXPECT_EQ(server->thread_get_channel_mix_buffer(1, 1), nullptr); }, "Index p_buffer = 1 is out of bounds (buses[p_bus]->channels.size() = 1).", "thread_get_channel_mix_buffer" },
		{ "null layout", [&] { server->set_bus_layout(no_layout); }, "Condition \"p_bus_layout.is_null() || p_bus_layout->buses.is_empty()\" is true.", "set_bus_layout" },
		{ "speed scale", [&] { server->set_playback_speed_scale(0.0f); }, "Condition \"p_scale <= 0\" is true.", "set_playback_speed_scale" },
	};
	for (const auto &c : cases) {
		errors->clear();
		c.call();
		ASSERT_EQ(errors->errors.size(), 1u) << c.name;
		EXPECT_EQ(errors->errors[0].error, c.error) << c.name;
		EXPECT_EQ(errors->errors[0].function, c.function) << c.name;
	}
	EXPECT_EQ(bus_names(server), (std::vector<std::string>{ "Master", "New Bus" }));
	EXPECT_EQ(server->get_bus_effect_count(0), 1);
	EXPECT_EQ(server->get_playback_speed_scale(), 1.0f);
	EXPECT_EQ(listener.layout_changed, 0);
}

TEST_F(AudioServerBusTest, ASendNameIsReplacedOnlyWhileTheMixerIsKeptOut) {
	server->set_bus_count(2);
	server->lock();
	std::atomic<int> tid = 0;
	std::thread writer([&]() {
		tid = current_thread_id();
		server->set_bus_send(1, "Elsewhere");
	});
	ASSERT_TRUE(eventually([&]() { return tid.load() != 0; }));
	ASSERT_TRUE(blocked_in_wait(tid));
	EXPECT_EQ(server->get_bus_send(1), StringName("Master"));
	server->unlock();
	writer.join();
	EXPECT_EQ(server->get_bus_send(1), StringName("Elsewhere"));
}
