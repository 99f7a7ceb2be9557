// The server's script interface: the bound methods in their order, defaults,
// const flags and types, the properties, signals and enumerations.

#include "audio_server_fixture.h"

#include "core/object/method_bind.h"

TEST_F(AudioServerTest, ScriptsSeeTheBoundMethodsInOrder) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("AudioServer", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(to_std(mi.name));
	}
	const std::vector<std::string> expected = {
		"set_bus_count", "get_bus_count", "remove_bus", "add_bus", "move_bus", "set_bus_name", "get_bus_name", "get_bus_index",
		"get_bus_channels", "set_bus_volume_db", "get_bus_volume_db", "set_bus_volume_linear", "get_bus_volume_linear",
		"set_bus_send", "get_bus_send", "set_bus_solo", "is_bus_solo", "set_bus_mute", "is_bus_mute", "set_bus_bypass_effects",
		"is_bus_bypassing_effects", "add_bus_effect", "remove_bus_effect", "get_bus_effect_count", "get_bus_effect",
		"get_bus_effect_instance", "swap_bus_effects", "set_bus_effect_enabled", "is_bus_effect_enabled",
		"get_bus_peak_volume_left_db", "get_bus_peak_volume_right_db", "set_playback_speed_scale", "get_playback_speed_scale",
		"lock", "unlock", "get_speaker_mode", "get_mix_rate", "get_input_mix_rate", "get_driver_name", "get_output_device_list",
		"get_output_device", "set_output_device", "get_time_to_next_mix", "get_time_since_last_mix", "get_output_latency",
		"get_input_device_list", "get_input_device", "set_input_device", "set_input_device_active", "get_input_frames_available",
		"get_input_buffer_length_frames", "get_input_frames", "set_bus_layout", "generate_bus_layout",
		"set_enable_tagging_used_audio_streams", "is_stream_registered_as_sample", "register_stream_as_sample"
	};
	EXPECT_EQ(names, expected);

	const struct {
		const char *method;
		bool is_const;
		Variant::Type result;
		const char *result_class;
	} signatures[] = {
		{ "get_bus_count", true, Variant::INT, "" },
		{ "get_bus_effect_count", false, Variant::INT, "" },
		{ "get_bus_effect", false, Variant::OBJECT, "AudioEffect" },
		{ "get_bus_send", true, Variant::STRING_NAME, "" },
		{ "get_speaker_mode", true, Variant::INT, "AudioServer.SpeakerMode" },
		{ "set_input_device_active", false, Variant::INT, "Error" },
		{ "get_input_frames", false, Variant::PACKED_VECTOR2_ARRAY, "" },
		{ "generate_bus_layout", true, Variant::OBJECT, "AudioBusLayout" },
		{ "get_time_to_next_mix", true, Variant::FLOAT, "" },
		{ "lock", false, Variant::NIL, "" },
	};
	for (const auto &s : signatures) {
		MethodInfo mi;
		ASSERT_TRUE(ClassDB::get_method_info("AudioServer", s.method, &mi, true)) << s.method;
		EXPECT_EQ(bool(mi.flags & METHOD_FLAG_CONST), s.is_const) << s.method;
		EXPECT_EQ(mi.return_val.type, s.result) << s.method;
		EXPECT_EQ(to_std(mi.return_val.class_name), s.result_class) << s.method;
	}
}

TEST_F(AudioServerTest, BoundCallsFillTheirDefaultsAndPropertiesRunTheSetters) {
	call_bound("AudioServer", server, "add_bus");
	EXPECT_EQ(server->get_bus_count(), 2);
	Ref<ScaleEffect> fx;
	fx.instantiate();
	call_bound("AudioServer", server, "add_bus_effect", { 1, fx.ptr() });
	const Variant instance = call_bound("AudioServer", server, "get_bus_effect_instance", { 1, 0 });
	EXPECT_EQ(instance, Variant(server->get_bus_effect_instance(1, 0, 0).ptr()));

	List<PropertyInfo> properties;
	ClassDB::get_property_list("AudioServer", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : properties) {
		names.push_back(to_std(pi.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "bus_count", "output_device", "input_device", "playback_speed_scale" }));

	bool valid = false;
	server->set("bus_count", 0, &valid);
	EXPECT_EQ(count_text(*errors, "Condition \"p_count < 1\" is true."), 1);
	EXPECT_EQ(server->get("bus_count"), Variant(2));
	server->set("bus_count", 3, &valid);
	EXPECT_EQ(server->get_bus_count(), 3);

	EXPECT_EQ(ClassDB::get_property_default_value("AudioServer", "input_device"), Variant("Default"));
	EXPECT_EQ(AudioServer::get_singleton(), server);
}

TEST_F(AudioServerTest, SignalsAndEnumerationsAreRegistered) {
	MethodInfo renamed;
	ASSERT_TRUE(ClassDB::get_signal("AudioServer", "bus_renamed", &renamed));
	ASSERT_EQ(renamed.arguments.size(), 3);
	EXPECT_EQ(renamed.arguments[0].type, Variant::INT);
	EXPECT_EQ(renamed.arguments[1].type, Variant::STRING_NAME);
	EXPECT_EQ(renamed.arguments[2].type, Variant::STRING_NAME);
	MethodInfo changed;
	ASSERT_TRUE(ClassDB::get_signal("AudioServer", "bus_layout_changed", &changed));
	EXPECT_EQ(changed.arguments.size(), 0);

	const struct {
		const char *name;
		const char *enumeration;
		int value;
	} constants[] = {
		{ "SPEAKER_MODE_STEREO", "SpeakerMode", 0 },
		{ "SPEAKER_SURROUND_31", "SpeakerMode", 1 },
		{ "SPEAKER_SURROUND_51", "SpeakerMode", 2 },
		{ "SPEAKER_SURROUND_71", "SpeakerMode", 3 },
		{ "PLAYBACK_TYPE_DEFAULT", "PlaybackType", 0 },
		{ "PLAYBACK_TYPE_STREAM", "PlaybackType", 1 },
		{ "PLAYBACK_TYPE_SAMPLE", "PlaybackType", 2 },
		{ "PLAYBACK_TYPE_MAX", "PlaybackType", 3 },
	};
	for (const auto &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("AudioServer", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("AudioServer", c.name, true), StringName(c.enumeration)) << c.name;
	}
}
