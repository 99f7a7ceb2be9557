// Bus layouts: the "bus/N/..." properties that are their stored form, the
// limits on the indices in a key, and generating and applying layouts.

#include "audio_server_fixture.h"

namespace {

std::vector<std::string> layout_property_names(const AudioBusLayout *p_layout, std::vector<uint32_t> *r_usages = nullptr) {
	List<PropertyInfo> list;
	p_layout->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : list) {
		if (!String(pi.name).begins_with("bus/")) {
			continue;
		}
		names.push_back(to_std(pi.name));
		if (r_usages) {
			r_usages->push_back(pi.usage);
		}
	}
	return names;
}

// The number of bus entries, read back through the "bus/N/name" keys.
int layout_bus_count(const AudioBusLayout *p_layout) {
	int n = 0;
	bool valid = true;
	while (true) {
		p_layout->get("bus/" + String::num_int64(n) + "/name", &valid);
		if (!valid) {
			return n;
		}
		n++;
	}
}

} // namespace

TEST_F(AudioServerTest, ANewLayoutHoldsOnlyTheMasterBus) {
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	std::vector<uint32_t> usages;
	EXPECT_EQ(layout_property_names(layout.ptr(), &usages), (std::vector<std::string>{ "bus/0/name", "bus/0/solo", "bus/0/mute", "bus/0/bypass_fx", "bus/0/volume_db", "bus/0/send" }));
	for (uint32_t usage : usages) {
		EXPECT_EQ(usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	}
	EXPECT_EQ(layout->get("bus/0/name"), Variant(StringName("Master")));
	EXPECT_EQ(layout->get("bus/0/name").get_type(), Variant::STRING_NAME);
}

TEST_F(AudioServerTest, LayoutKeysGrowTheListsOrAreRefused) {
	Ref<ScaleEffect> fx;
	fx.instantiate();
	const struct {
		const char *key;
		Variant value;
		bool handled;
		int buses_after;
		bool reported;
	} cases[] = {
		{ "bus/0/colour", true, false, 1, false },
		{ "bus/3/mute", true, true, 4, false },
		{ "bus/-1/name", "x", false, 4, false },
		{ "bus/0/effect/-2/effect", fx.ptr(), false, 4, false },
		{ "bus/5/colour", true, false, 6, false }, // grown before the word is known
		{ "bus/1/effect/2/enabled", true, true, 6, false },
		{ "bus/254/name", "Last", true, 255, false },
		{ "bus/255/name", "Too many", false, 255, true },
		{ "bus/999999999/name", "Huge", false, 255, true },
		{ "bus/99999999999999/send", "Huge", false, 255, true },
		{ "bus/1/effect/1023/enabled", true, true, 255, false },
		{ "bus/1/effect/1024/enabled", true, false, 255, true },
		{ "bus/1/effect/2147483648/effect", fx.ptr(), false, 255, true },
		{ "other/1/name", "x", false, 255, false },
	};
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	for (const auto &c : cases) {
		errors->clear();
		bool valid = false;
		layout->set(c.key, c.value, &valid);
		EXPECT_EQ(valid, c.handled) << c.key;
		EXPECT_EQ(layout_bus_count(layout.ptr()), c.buses_after) << c.key;
		EXPECT_EQ(!errors->errors.empty(), c.reported) << c.key;
	}
	EXPECT_EQ(layout->get("bus/1/name"), Variant(StringName()));
	EXPECT_EQ(layout->get("bus/2/send"), Variant(StringName()));
	bool valid = true;
	layout->get("bus/1/effect/0/effect", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(layout->get("bus/1/effect/0/enabled"), Variant(false));
	EXPECT_EQ(layout->get("bus/1/effect/2/enabled"), Variant(true));
	layout->get("bus/1/effect/1024/enabled", &valid);
	EXPECT_FALSE(valid);
	layout->get("bus/255/name", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(AudioServerTest, LayoutValuesAreConvertedAsStored) {
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	Ref<ScaleEffect> fx;
	fx.instantiate();
	Ref<AudioBusLayout> not_an_effect;
	not_an_effect.instantiate();
	const struct {
		const char *key;
		Variant value;
		Variant read;
	} cases[] = {
		{ "bus/0/name", "Main", StringName("Main") },
		{ "bus/0/name", 12, StringName() },
		{ "bus/0/send", StringName("Fx"), StringName("Fx") },
		{ "bus/0/solo", 1, true },
		{ "bus/0/volume_db", 3, 3.0f },
		{ "bus/0/effect/0/effect", fx.ptr(), fx.ptr() },
		{ "bus/0/effect/0/effect", not_an_effect.ptr(), Variant((Object *)nullptr) },
	};
	for (const auto &c : cases) {
		bool valid = false;
		layout->set(c.key, c.value, &valid);
		EXPECT_TRUE(valid) << c.key;
		EXPECT_EQ(layout->get(c.key), c.read) << c.key;
	}
}

TEST_F(AudioServerTest, GeneratingAndApplyingALayoutKeepsTheSetupButResetsEffects) {
	server->set_bus_count(3);
	server->set_bus_name(1, "Fx");
	server->set_bus_send(2, "Fx");
	server->set_bus_volume_db(2, -3.0f);
	server->set_bus_mute(1, true);
	server->set_bus_solo(2, true);
	server->set_bus_bypass_effects(2, true);
	Ref<ScaleEffect> a;
	a.instantiate();
	Ref<ScaleEffect> b;
	b.instantiate();
	server->add_bus_effect(1, a);
	server->add_bus_effect(1, b);
	server->set_bus_effect_enabled(1, 1, false);
	const Ref<AudioEffectInstance> old_instance = server->get_bus_effect_instance(1, 0);

	const Ref<AudioBusLayout> layout = server->generate_bus_layout();
	EXPECT_EQ(layout->get("bus/1/effect/0/effect"), Variant(a.ptr()));
	EXPECT_EQ(layout->get("bus/2/send"), Variant(StringName("Fx")));

	server->set_bus_count(1);
	server->set_bus_layout(layout);
	EXPECT_EQ(server->get_bus_count(), 3);
	EXPECT_EQ(server->get_bus_name(1), "Fx");
	EXPECT_EQ(server->get_bus_send(2), StringName("Fx"));
	EXPECT_EQ(server->get_bus_send(1), StringName("Master"));
	EXPECT_EQ(server->get_bus_volume_db(2), -3.0f);
	EXPECT_TRUE(server->is_bus_mute(1));
	EXPECT_TRUE(server->is_bus_solo(2));
	EXPECT_TRUE(server->is_bus_bypassing_effects(2));
	EXPECT_EQ(server->get_bus_effect(1, 0), a);
	EXPECT_EQ(server->get_bus_effect(1, 1), b);
	EXPECT_FALSE(server->is_bus_effect_enabled(1, 1));
	EXPECT_NE(server->get_bus_effect_instance(1, 0), old_instance);
	EXPECT_EQ(server->get_bus_channels(2), 1);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(AudioServerTest, AppliedLayoutsKeepTheMasterBusAndTakeOtherNamesAsTheyAre) {
	Ref<ScaleEffect> reverb;
	reverb.instantiate();
	Ref<AudioBusLayout> layout;
	layout.instantiate();
	layout->set("bus/0/name", "Main");
	layout->set("bus/0/send", "Other");
	layout->set("bus/0/volume_db", -1.5f);
	layout->set("bus/0/mute", true);
	layout->set("bus/1/name", "Fx");
	layout->set("bus/1/effect/1/effect", reverb.ptr());
	layout->set("bus/1/effect/1/enabled", true);
	layout->set("bus/2/name", "Fx");
	layout->set("bus/2/volume_db", -6.0f);
	layout->set("bus/3/name", "Src");
	layout->set("bus/3/send", "Fx");

	server->set_bus_layout(layout);
	EXPECT_EQ(server->get_bus_name(0), "Master");
	EXPECT_EQ(server->get_bus_send(0), StringName());
	EXPECT_EQ(server->get_bus_volume_db(0), -1.5f);
	EXPECT_TRUE(server->is_bus_mute(0));
	EXPECT_EQ(server->get_bus_name(1), "Fx");
	EXPECT_EQ(server->get_bus_name(2), "Fx");
	// The null effect entry is dropped and the reverb moves up.
	EXPECT_EQ(server->get_bus_effect_count(1), 1);
	EXPECT_EQ(server->get_bus_effect(1, 0), reverb);

	// A send to "Fx" reaches the later of the two buses of that name.
	server->set_bus_mute(0, false);
	server->set_bus_volume_db(0, 0.0f);
	Ref<ListPlayback> pb = make_playback(std::vector<AudioFrame>(5000, AudioFrame(0.5f, 0.5f)));
	server->start_playback_stream(pb, "Src", audio_volumes(1.0f));
	const std::vector<int32_t> out = pull(1024);
	EXPECT_EQ(out[1000], audio_driver_sample(0.5f * expf(-6.0f * 0.115129255f)));
}
