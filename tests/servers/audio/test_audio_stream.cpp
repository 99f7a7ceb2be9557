// The stream and playback bases: defaults and one-time reports of unsupplied
// hooks, hooks answered by a script, the parameter list, the in-use record,
// the script mix and the sample records.

#include "servers/audio/audio_stream.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "audio_stream_test_support.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A stream that can be handed to a driver as a sample.
class SamplableStream : public AudioStream {
	OVCLASS(SamplableStream, AudioStream);

protected:
	static void _bind_methods() {}

public:
	bool can_be_sampled() const override { return true; }
};

// A playback that claims p_count frames of sound after writing a ramp.
class RampingPlayback : public AudioStreamPlayback {
	OVCLASS(RampingPlayback, AudioStreamPlayback);

protected:
	static void _bind_methods() {}

public:
	int sounding = 0;
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override {
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame((float)i, -(float)i * p_rate_scale);
		}
		return sounding;
	}
};

// Reads the hook descriptions that the bases build for extension lookups.
struct PlaybackHookProbe : AudioStreamPlayback {
	static MethodInfo mix_info() { return _ovvirtual__mix_get_method_info(); }
	static MethodInfo start_info() { return _ovvirtual__start_get_method_info(); }
	static MethodInfo position_info() { return _ovvirtual__get_playback_position_get_method_info(); }
};

struct ResampledHookProbe : AudioStreamPlaybackResampled {
	static MethodInfo mix_resampled_info() { return _ovvirtual__mix_resampled_get_method_info(); }
	static MethodInfo rate_info() { return _ovvirtual__get_stream_sampling_rate_get_method_info(); }
};

Dictionary stream_parameter(const String &p_name, bool p_with_default) {
	Dictionary d;
	d["name"] = p_name;
	d["type"] = (int)Variant::FLOAT;
	d["hint"] = (int)PROPERTY_HINT_RANGE;
	d["hint_string"] = "0,1";
	d["usage"] = (int)PROPERTY_USAGE_DEFAULT;
	if (p_with_default) {
		d["default_value"] = 0.5;
	}
	return d;
}

} // namespace

TEST(AudioStreamBases, UnsuppliedHooksGiveDefaultsAndRequiredOnesReportOnce) {
	Ref<AudioStream> stream;
	stream.instantiate();
	Ref<AudioStreamPlayback> playback;
	playback.instantiate();

	AudioFrame buffer[4] = { AudioFrame(5, 5), AudioFrame(5, 5), AudioFrame(5, 5), AudioFrame(5, 5) };
	ErrorCapture capture;
	for (int i = 0; i < 2; i++) {
		EXPECT_TRUE(stream->instantiate_playback().is_null());
		EXPECT_EQ(to_std(stream->get_stream_name()), "");
		EXPECT_EQ(stream->get_bpm(), 0.0);
		EXPECT_FALSE(stream->has_loop());
		EXPECT_EQ(stream->get_bar_beats(), 0);
		EXPECT_EQ(stream->get_beat_count(), 0);
		EXPECT_TRUE(stream->get_tags().is_empty());
		EXPECT_EQ(stream->get_length(), 0.0);
		EXPECT_TRUE(stream->is_monophonic());
		List<AudioStream::StreamParameter> params;
		stream->get_parameter_list(&params);
		EXPECT_TRUE(params.is_empty());
		EXPECT_FALSE(stream->can_be_sampled());
		EXPECT_FALSE(stream->is_meta_stream());

		playback->start(1.0);
		playback->stop();
		EXPECT_FALSE(playback->is_playing());
		EXPECT_EQ(playback->get_loop_count(), 0);
		EXPECT_EQ(playback->get_playback_position(), 0.0);
		playback->seek(2.0);
		playback->tag_used_streams();
		playback->set_parameter("volume", 1.0);
		EXPECT_EQ(playback->get_parameter("volume").get_type(), Variant::NIL);
		EXPECT_EQ(playback->mix(buffer, 1.0f, 4), 0);
		EXPECT_TRUE(playback->mix_audio(1.0f, 4).is_empty());
		EXPECT_FALSE(playback->get_is_sample());
		EXPECT_TRUE(playback->get_sample_playback().is_null());
	}
	for (const AudioFrame &f : buffer) {
		EXPECT_EQ(f, AudioFrame(5, 5));
	}
	const std::vector<std::string> expected = {
		"Required virtual method AudioStream::_instantiate_playback must be overridden before calling.",
		"Required virtual method AudioStreamPlayback::_start must be overridden before calling.",
		"Required virtual method AudioStreamPlayback::_stop must be overridden before calling.",
		"Required virtual method AudioStreamPlayback::_is_playing must be overridden before calling.",
		"Required virtual method AudioStreamPlayback::_get_playback_position must be overridden before calling.",
		"Required virtual method AudioStreamPlayback::_mix must be overridden before calling.",
	};
	EXPECT_EQ(capture.shown(), expected);
}

TEST(AudioStreamBases, ScriptHooksAnswerThroughTheBase) {
	Ref<AudioStream> stream;
	stream.instantiate();
	HookScriptInstance *script = HookScriptInstance::attach(stream.ptr());
	script->hooks["_get_stream_name"] = [](const Variant **, int) { return Variant("Tone"); };
	script->hooks["_get_length"] = [](const Variant **, int) { return Variant(2.5); };
	script->hooks["_is_monophonic"] = [](const Variant **, int) { return Variant(false); };
	// An object of the wrong class is no playback.
	script->hooks["_instantiate_playback"] = [](const Variant **, int) {
		Ref<AudioStream> other;
		other.instantiate();
		return Variant(other.ptr());
	};
	script->hooks["_get_parameter_list"] = [](const Variant **, int) {
		Array list;
		list.push_back(stream_parameter("first", true));
		list.push_back(stream_parameter("second", false));
		list.push_back(stream_parameter("third", true));
		return Variant(list);
	};

	ErrorCapture capture;
	EXPECT_EQ(to_std(stream->get_stream_name()), "Tone");
	EXPECT_EQ(stream->get_length(), 2.5);
	EXPECT_FALSE(stream->is_monophonic());
	EXPECT_TRUE(stream->instantiate_playback().is_null());

	List<AudioStream::StreamParameter> params;
	stream->get_parameter_list(&params);
	ASSERT_EQ(params.size(), 2);
	EXPECT_EQ(to_std(params.front()->get().info.name), "first");
	EXPECT_EQ(params.front()->get().info.type, Variant::FLOAT);
	EXPECT_EQ(params.front()->get().info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(params.front()->get().default_value, Variant(0.5));
	EXPECT_EQ(to_std(params.back()->get().info.name), "third");
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!d.has(\"default_value\")\" is true. Continuing." });

	// The script's "_mix" claims 100 frames: the script mix returns those.
	Ref<AudioStreamPlayback> playback;
	playback.instantiate();
	HookScriptInstance *playback_script = HookScriptInstance::attach(playback.ptr());
	float seen_rate = 0.0f;
	int64_t seen_frames = 0;
	playback_script->hooks["_mix"] = [&](const Variant **p_args, int p_argcount) {
		seen_rate = *p_args[1];
		seen_frames = *p_args[2];
		return Variant(100);
	};
	const PackedVector2Array mixed = playback->mix_audio(0.5f, 256);
	EXPECT_EQ(mixed.size(), 100);
	EXPECT_EQ(seen_rate, 0.5f);
	EXPECT_EQ(seen_frames, 256);
}

TEST(AudioStreamBases, HookDescriptionsCarryTheSizesOfTheirValues) {
	const MethodInfo mix = PlaybackHookProbe::mix_info();
	EXPECT_EQ(mix.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED));
	ASSERT_EQ(mix.arguments.size(), 3);
	EXPECT_EQ(mix.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(to_std(mix.arguments[0].hint_string), "AudioFrame");
	EXPECT_EQ(mix.arguments[1].type, Variant::FLOAT);
	EXPECT_EQ(mix.arguments_metadata, (Vector<int>{ METADATA_NONE, METADATA_REAL_IS_FLOAT, METADATA_INT_IS_INT32 }));
	EXPECT_EQ(mix.return_val.type, Variant::INT);
	EXPECT_EQ(mix.return_val_metadata, (int)METADATA_INT_IS_INT32);

	const MethodInfo start = PlaybackHookProbe::start_info();
	EXPECT_EQ(start.arguments_metadata, (Vector<int>{ METADATA_REAL_IS_DOUBLE }));
	const MethodInfo position = PlaybackHookProbe::position_info();
	EXPECT_EQ(position.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED));
	EXPECT_EQ(position.return_val_metadata, (int)METADATA_REAL_IS_DOUBLE);

	const MethodInfo mix_resampled = ResampledHookProbe::mix_resampled_info();
	EXPECT_EQ(mix_resampled.name, StringName("_mix_resampled"));
	EXPECT_EQ(mix_resampled.arguments_metadata, (Vector<int>{ METADATA_NONE, METADATA_INT_IS_INT32 }));
	const MethodInfo rate = ResampledHookProbe::rate_info();
	EXPECT_EQ(rate.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED));
	EXPECT_EQ(rate.return_val.type, Variant::FLOAT);
	EXPECT_EQ(rate.return_val_metadata, (int)METADATA_REAL_IS_FLOAT);
}

TEST(AudioStreamBases, ScriptMixConvertsTheSoundingFrames) {
	Ref<RampingPlayback> playback;
	playback.instantiate();
	playback->sounding = 100;
	PackedVector2Array mixed = playback->mix_audio(2.0f, 256);
	ASSERT_EQ(mixed.size(), 100);
	EXPECT_EQ(mixed[99], Vector2(99, -198));

	// A mix that claims more frames than asked for yields only those asked for.
	playback->sounding = 1000;
	EXPECT_EQ(playback->mix_audio(1.0f, 16).size(), 16);
	playback->sounding = -1;
	EXPECT_EQ(playback->mix_audio(1.0f, 16).size(), 0);
	EXPECT_EQ(playback->mix_audio(1.0f, 0).size(), 0);
}

TEST(AudioStreamBases, BoundMethodsReachTheVirtuals) {
	Ref<RampingPlayback> playback;
	playback.instantiate();
	playback->sounding = 3;
	const PackedVector2Array mixed = call_bound("AudioStreamPlayback", playback.ptr(), "mix_audio", { 1.0, 8 });
	EXPECT_EQ(mixed.size(), 3);

	Ref<SamplableStream> stream;
	stream.instantiate();
	EXPECT_EQ(call_bound("AudioStream", stream.ptr(), "can_be_sampled").operator bool(), true);
	EXPECT_EQ(call_bound("AudioStream", stream.ptr(), "is_meta_stream").operator bool(), false);
	EXPECT_EQ(call_bound("AudioStream", stream.ptr(), "is_monophonic").operator bool(), true);
	EXPECT_TRUE(ClassDB::has_signal("AudioStream", "parameter_list_changed"));
}

TEST(AudioStreamBases, SampleRecords) {
	Ref<AudioSample> sample_defaults;
	sample_defaults.instantiate();
	EXPECT_TRUE(sample_defaults->stream.is_null());
	EXPECT_TRUE(sample_defaults->frame_data.is_empty());
	EXPECT_EQ(sample_defaults->channel_count, 1);
	EXPECT_EQ(sample_defaults->mix_rate, 44100);
	EXPECT_EQ(sample_defaults->loop_mode, 0);
	EXPECT_EQ(sample_defaults->loop_begin, 0);
	EXPECT_EQ(sample_defaults->loop_end, 0);

	Ref<AudioSamplePlayback> playback_defaults;
	playback_defaults.instantiate();
	EXPECT_EQ(playback_defaults->start_offset, 0.0f);
	EXPECT_EQ(playback_defaults->pitch, 1.0f);
	EXPECT_TRUE(playback_defaults->bus_volumes.is_empty());
	EXPECT_EQ(playback_defaults->bus_name, StringName());
	EXPECT_TRUE(playback_defaults->source_playback.is_null());

	Ref<SamplableStream> sampled;
	sampled.instantiate();
	Ref<AudioSample> sample = sampled->generate_sample();
	ASSERT_TRUE(sample.is_valid());
	EXPECT_EQ(sample->stream.ptr(), sampled.ptr());
	EXPECT_EQ(sample->mix_rate, 44100);

	// Streams that cannot be sampled report on every call.
	Ref<AudioStream> plain;
	plain.instantiate();
	Ref<AudioStreamMicrophone> microphone;
	microphone.instantiate();
	Ref<AudioStreamRandomizer> randomizer;
	randomizer.instantiate();
	ErrorCapture capture;
	for (int i = 0; i < 2; i++) {
		EXPECT_TRUE(plain->generate_sample().is_null());
		EXPECT_TRUE(microphone->generate_sample().is_null());
		EXPECT_TRUE(randomizer->generate_sample().is_null());
	}
	ASSERT_EQ(capture.errors.size(), 6u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Condition \"!can_be_sampled()\" is true. Returning: nullptr");
		EXPECT_EQ(e.message, "Cannot generate a sample for a stream that cannot be sampled.");
		EXPECT_EQ(e.function, "generate_sample");
		EXPECT_EQ(e.file, "servers/audio/audio_stream.cpp");
	}
	EXPECT_TRUE(randomizer->is_meta_stream());
	EXPECT_FALSE(microphone->is_meta_stream());
	EXPECT_FALSE(randomizer->can_be_sampled());
	EXPECT_FALSE(microphone->can_be_sampled());
}

TEST_F(AudioStreamServerTest, MarkInUseKeepsEightOffsetsPerMixStep) {
	Ref<AudioStream> stream;
	stream.instantiate();
	pull(512);
	const uint64_t step = server->get_mixed_frame_total();
	for (int i = 0; i < 10; i++) {
		stream->mark_in_use((float)i * 0.25f);
	}
	EXPECT_EQ(stream->get_tagged_mix_frame(), step);
	ASSERT_EQ(stream->get_tagged_offset_count(), 8);
	EXPECT_EQ(stream->get_tagged_offset(7), 1.75f);

	pull(512);
	ASSERT_NE(server->get_mixed_frame_total(), step);
	stream->mark_in_use(9.0f);
	EXPECT_EQ(stream->get_tagged_offset_count(), 1);
	EXPECT_EQ(stream->get_tagged_offset(0), 9.0f);
}
