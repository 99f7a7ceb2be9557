// The randomizer stream: pool editing and its reports, the numbered entry
// properties, the choice of a child in each mode against a replica of the
// seeded process-wide generator, and the drawn pitch and volume.

#include "servers/audio/audio_stream.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/callable_method_pointer.h"

#include "audio_stream_test_support.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class NamedPlayback;

// A child stream with a number; its playbacks write that number as sound.
class NamedStream : public AudioStream {
	OVCLASS(NamedStream, AudioStream);

protected:
	static void _bind_methods() {}

public:
	int id = 0;
	double length = 0.0;
	bool monophonic = false;
	bool refuse = false;

	Ref<AudioStreamPlayback> instantiate_playback() override;
	double get_length() const override { return length; }
	bool is_monophonic() const override { return monophonic; }
};

class NamedPlayback : public AudioStreamPlayback {
	OVCLASS(NamedPlayback, AudioStreamPlayback);

protected:
	static void _bind_methods() {}

public:
	Ref<NamedStream> stream;
	bool playing = false;
	double position = 0.0;
	float last_rate = 0.0f;
	int sounding = -1;

	void start(double p_from_pos) override {
		playing = true;
		position = p_from_pos;
	}
	void stop() override { playing = false; }
	bool is_playing() const override { return playing; }
	int get_loop_count() const override { return 3; }
	double get_playback_position() const override { return position; }
	void seek(double p_time) override { position = p_time; }
	void tag_used_streams() override { stream->mark_in_use((float)position); }
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override {
		last_rate = p_rate_scale;
		for (int i = 0; i < p_frames; i++) {
			p_buffer[i] = AudioFrame((float)stream->id, -(float)stream->id);
		}
		return sounding < 0 ? p_frames : sounding;
	}
};

Ref<AudioStreamPlayback> NamedStream::instantiate_playback() {
	if (refuse) {
		return Ref<AudioStreamPlayback>();
	}
	Ref<NamedPlayback> playback;
	playback.instantiate();
	playback->stream = Ref<NamedStream>(this);
	return playback;
}

Ref<NamedStream> named_stream(int p_id) {
	Ref<NamedStream> s;
	s.instantiate();
	s->id = p_id;
	return s;
}

// The number of the child that a randomizer playback chose; 0 for none.
int chosen_id(const Ref<AudioStreamPlayback> &p_playback) {
	const AudioStreamPlaybackRandomizer *r = Object::cast_to<AudioStreamPlaybackRandomizer>(p_playback.ptr());
	if (r == nullptr || r->get_chosen_playback().is_null()) {
		return 0;
	}
	return Object::cast_to<NamedPlayback>(r->get_chosen_playback().ptr())->stream->id;
}

std::vector<int> pool_ids(const Ref<AudioStreamRandomizer> &p_randomizer) {
	std::vector<int> ids;
	for (int i = 0; i < p_randomizer->get_streams_count(); i++) {
		const Ref<NamedStream> s = p_randomizer->get_stream(i);
		ids.push_back(s.is_valid() ? s->id : 0);
	}
	return ids;
}

int randomizer_changed_count = 0;
void randomizer_count_changed() {
	randomizer_changed_count++;
}

} // namespace

TEST(AudioStreamRandomizer, PoolEditingAndItsReports) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	r->connect("changed", callable_mp_static(&randomizer_count_changed));
	randomizer_changed_count = 0;
	for (int id : { 1, 2, 3 }) {
		r->add_stream(-1, named_stream(id));
	}
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(r->get_stream_probability_weight(2), 1.0f);
	EXPECT_EQ(randomizer_changed_count, 3);

	r->move_stream(0, 3);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 2, 3, 1 }));
	r->move_stream(2, 0);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2, 3 }));
	r->move_stream(1, 1);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(randomizer_changed_count, 6);
	r->add_stream(1, named_stream(9), 2.5f);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 9, 2, 3 }));
	EXPECT_EQ(r->get_stream_probability_weight(1), 2.5f);
	r->remove_stream(1);
	r->set_stream_probability_weight(0, 4.0f);
	EXPECT_EQ(r->get_stream_probability_weight(0), 4.0f);
	EXPECT_EQ(randomizer_changed_count, 9);

	ErrorCapture capture;
	r->add_stream(5, named_stream(7));
	r->move_stream(3, 0);
	r->move_stream(0, -1);
	r->move_stream(0, 4);
	r->remove_stream(3);
	r->set_stream(-1, named_stream(7));
	r->set_stream_probability_weight(3, 2.0f);
	EXPECT_TRUE(r->get_stream(3).is_null());
	EXPECT_EQ(r->get_stream_probability_weight(-2), 0.0f);
	const std::vector<std::string> expected = {
		"Condition \"p_index > audio_stream_pool.size()\" is true.",
		"Index p_index_from = 3 is out of bounds (audio_stream_pool.size() = 3).",
		"Condition \"p_index_to < 0\" is true.",
		"Condition \"p_index_to > audio_stream_pool.size()\" is true.",
		"Index p_index = 3 is out of bounds (audio_stream_pool.size() = 3).",
		"Index p_index = -1 is out of bounds (audio_stream_pool.size() = 3).",
		"Index p_index = 3 is out of bounds (audio_stream_pool.size() = 3).",
		"Index p_index = 3 is out of bounds (audio_stream_pool.size() = 3).",
		"Index p_index = -2 is out of bounds (audio_stream_pool.size() = 3).",
	};
	EXPECT_EQ(capture.texts(), expected);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(randomizer_changed_count, 9);

	capture.clear();
	r->set_streams_count(5);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2, 3, 0, 0 }));
	EXPECT_EQ(r->get_stream_probability_weight(4), 1.0f);
	r->set_streams_count(-1);
	EXPECT_EQ(r->get_streams_count(), 5);
	EXPECT_EQ(capture.errors.size(), 1u);
	r->set_streams_count(2);
	EXPECT_EQ(pool_ids(r), (std::vector<int>{ 1, 2 }));
}

TEST(AudioStreamRandomizer, PitchAndVolumeRanges) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	EXPECT_EQ(r->get_random_pitch(), 1.0f);
	r->set_random_pitch(0.5f);
	EXPECT_EQ(r->get_random_pitch(), 1.0f);
	r->set_random_pitch(3.0f);
	EXPECT_EQ(r->get_random_pitch(), 3.0f);
	r->set_random_pitch_semitones(12.0f);
	EXPECT_NEAR(r->get_random_pitch(), 2.0f, 1e-6f);
	EXPECT_NEAR(r->get_random_pitch_semitones(), 12.0f, 1e-5f);
	r->set_random_pitch_semitones(-12.0f);
	EXPECT_NEAR(r->get_random_pitch(), 0.5f, 1e-6f);
	EXPECT_EQ(r->get_random_pitch_semitones(), 0.0f);
	r->set_random_volume_offset_db(-3.0f);
	EXPECT_EQ(r->get_random_volume_offset_db(), 0.0f);
	r->set_random_volume_offset_db(6.0f);
	EXPECT_EQ(r->get_random_volume_offset_db(), 6.0f);
}

TEST(AudioStreamRandomizer, EntriesAreNumberedProperties) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	r->set("streams_count", 2);
	Ref<NamedStream> s = named_stream(4);
	r->set("stream_1/stream", Variant(s.ptr()));
	r->set("stream_1/weight", 0.25);
	EXPECT_EQ(r->get_stream(1).ptr(), s.ptr());
	EXPECT_EQ(r->get_stream_probability_weight(1), 0.25f);
	EXPECT_EQ((Object *)r->get("stream_1/stream"), (Object *)s.ptr());
	EXPECT_EQ((double)r->get("stream_1/weight"), 0.25);

	List<PropertyInfo> props;
	r->get_property_list(&props);
	std::vector<std::string> names;
	for (const PropertyInfo &p : props) {
		const std::string n = to_std(p.name);
		if (n.rfind("stream", 0) == 0 || n.rfind("random", 0) == 0 || n == "playback_mode") {
			names.push_back(n);
		}
	}
	const std::vector<std::string> expected = { "playback_mode", "random_pitch", "random_pitch_semitones", "random_volume_offset_db", "streams", "streams_count",
		"stream_0/stream", "stream_0/weight", "stream_1/stream", "stream_1/weight" };
	EXPECT_EQ(names, expected);

	EXPECT_TRUE(r->property_can_revert("stream_1/weight"));
	EXPECT_EQ(r->property_get_revert("stream_1/weight"), Variant(1.0));
	EXPECT_TRUE(r->property_can_revert("stream_0/stream"));
	EXPECT_EQ(r->property_get_revert("stream_0/stream").get_type(), Variant::NIL);
	EXPECT_FALSE(r->property_can_revert("stream_2/weight"));
	EXPECT_FALSE(r->property_can_revert("stream_x/weight"));

	// A name past the pool is handled by the setter, which reports the index.
	ErrorCapture capture;
	r->set("stream_7/weight", 2.0);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Index p_index = 7 is out of bounds (audio_stream_pool.size() = 2)." });
}

TEST(AudioStreamRandomizer, WeightedChoiceFollowsTheSeededGenerator) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	r->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM);
	r->add_stream(-1, named_stream(1), 1.0f);
	r->add_stream(-1, named_stream(2), 0.0f);
	r->add_stream(-1, Ref<AudioStream>(), 5.0f);
	r->add_stream(-1, named_stream(3), 3.0f);

	Math::seed(20261217);
	RandomPCG replica;
	replica.seed(20261217);
	int counts[4] = {};
	for (int i = 0; i < 400; i++) {
		const double c = replica.random(0.0, 4.0);
		const int expected = c < 1.0 ? 1 : 3;
		const int got = chosen_id(r->instantiate_playback());
		ASSERT_EQ(got, expected) << i;
		counts[got]++;
	}
	EXPECT_EQ(counts[2], 0);
	EXPECT_GT(counts[1], 60);
	EXPECT_LT(counts[1], 140);
	EXPECT_EQ(r->get_length(), 0.0);
}

TEST(AudioStreamRandomizer, NoRepeatsNeverPicksThePreviousStream) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	ASSERT_EQ(r->get_playback_mode(), AudioStreamRandomizer::PLAYBACK_RANDOM_NO_REPEATS);
	for (int id : { 1, 2, 3 }) {
		r->add_stream(-1, named_stream(id), (float)id);
	}
	Math::seed(99);
	RandomPCG replica;
	replica.seed(99);
	int last = 0;
	for (int i = 0; i < 200; i++) {
		// The eligible entries and their weights, without the previous pick.
		std::vector<int> eligible;
		double total = 0.0;
		for (int id : { 1, 2, 3 }) {
			if (id != last) {
				eligible.push_back(id);
				total += id;
			}
		}
		const double c = replica.random(0.0, total);
		double sum = 0.0;
		int expected = eligible.back();
		for (int id : eligible) {
			sum += id;
			if (sum > c) {
				expected = id;
				break;
			}
		}
		const int got = chosen_id(r->instantiate_playback());
		ASSERT_EQ(got, expected) << i;
		ASSERT_NE(got, last);
		last = got;
	}

	// With one stream the mode falls back to the plain weighted choice.
	Ref<AudioStreamRandomizer> single;
	single.instantiate();
	single->add_stream(-1, named_stream(5));
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(chosen_id(single->instantiate_playback()), 5);
	}
	// A chosen stream that gives no playback yields to the last eligible entry.
	Ref<AudioStreamRandomizer> refusing;
	refusing.instantiate();
	refusing->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM);
	Ref<NamedStream> refuser = named_stream(1);
	refuser->refuse = true;
	refusing->add_stream(-1, refuser, 1000.0f);
	refusing->add_stream(-1, named_stream(2), 0.001f);
	EXPECT_EQ(chosen_id(refusing->instantiate_playback()), 2);
}

TEST(AudioStreamRandomizer, SequentialCyclesThroughDistinctStreams) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	r->set_playback_mode(AudioStreamRandomizer::PLAYBACK_SEQUENTIAL);
	Ref<NamedStream> a = named_stream(1);
	r->add_stream(-1, a);
	r->add_stream(-1, named_stream(2), 0.0f); // weights do not count here
	r->add_stream(-1, a);
	r->add_stream(-1, named_stream(3));

	ErrorCapture capture;
	std::vector<int> order;
	for (int i = 0; i < 5; i++) {
		order.push_back(chosen_id(r->instantiate_playback()));
	}
	EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3, 1, 2 }));
	EXPECT_EQ(count_text(capture, "Duplicate stream in sequential playback pool"), 5);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);

	// The last pick removed from the pool: the next playback plays the first.
	r->remove_stream(1);
	EXPECT_EQ(chosen_id(r->instantiate_playback()), 1);
}

TEST(AudioStreamRandomizer, EmptyPoolAndUnknownModeGiveNoChild) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	for (AudioStreamRandomizer::PlaybackMode mode : { AudioStreamRandomizer::PLAYBACK_RANDOM_NO_REPEATS, AudioStreamRandomizer::PLAYBACK_RANDOM, AudioStreamRandomizer::PLAYBACK_SEQUENTIAL }) {
		r->set_playback_mode(mode);
		Ref<AudioStreamPlayback> playback = r->instantiate_playback();
		ASSERT_TRUE(playback.is_valid());
		EXPECT_EQ(chosen_id(playback), 0);
		playback->start();
		std::vector<AudioFrame> out(512, AudioFrame(1, 1));
		EXPECT_EQ(playback->mix(out.data(), 1.0f, 512), 512);
		EXPECT_EQ(out[511], AudioFrame(0, 0));
		EXPECT_FALSE(playback->is_playing());
		EXPECT_EQ(playback->get_playback_position(), 0.0);
	}
	EXPECT_FALSE(r->is_monophonic());

	ErrorCapture capture;
	r->set_playback_mode((AudioStreamRandomizer::PlaybackMode)3);
	EXPECT_TRUE(r->instantiate_playback().is_null());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Unhandled playback mode." });
}

TEST_F(AudioStreamServerTest, RandomizerPlaybackDrawsPitchAndVolume) {
	Ref<AudioStreamRandomizer> r;
	r.instantiate();
	r->set_playback_mode(AudioStreamRandomizer::PLAYBACK_SEQUENTIAL);
	Ref<NamedStream> child = named_stream(2);
	child->length = 1.5;
	child->monophonic = true;
	r->add_stream(-1, child);
	r->add_stream(-1, named_stream(7));
	r->set_random_pitch(2.0f);
	r->set_random_volume_offset_db(6.0f);
	EXPECT_TRUE(r->is_monophonic());

	Ref<AudioStreamPlayback> playback = r->instantiate_playback();
	EXPECT_EQ(r->get_length(), 1.5);
	AudioStreamPlaybackRandomizer *rp = Object::cast_to<AudioStreamPlaybackRandomizer>(playback.ptr());
	NamedPlayback *np = Object::cast_to<NamedPlayback>(rp->get_chosen_playback().ptr());
	EXPECT_FALSE(playback->is_playing()); // chosen, not started

	Math::seed(4242);
	RandomPCG replica;
	replica.seed(4242);
	playback->start(0.75);
	const float r1 = (float)replica.rand() * (1.0f / 4294967296.0f);
	const float r2 = (float)replica.rand() * (1.0f / 4294967296.0f);
	const float lo = std::log(1.0f / 2.0f), hi = std::log(2.0f);
	const float pitch = std::exp(lo + r1 * (hi - lo));
	const float gain = std::exp(((6.0f + 6.0f) * r2 - 6.0f) * 0.115129255f);
	EXPECT_EQ(rp->get_drawn_pitch(), pitch);
	EXPECT_EQ(rp->get_drawn_gain(), gain);
	EXPECT_GE(pitch, 0.5f);
	EXPECT_LE(pitch, 2.0f);

	EXPECT_TRUE(playback->is_playing());
	EXPECT_EQ(playback->get_playback_position(), 0.75);
	EXPECT_EQ(playback->get_loop_count(), 3);
	playback->seek(0.5);
	EXPECT_EQ(np->position, 0.5);

	AudioFrame out[8];
	np->sounding = 5;
	EXPECT_EQ(playback->mix(out, 1.5f, 8), 5);
	EXPECT_EQ(np->last_rate, 1.5f * pitch);
	EXPECT_EQ(out[4], AudioFrame(2.0f * gain, -2.0f * gain));
	EXPECT_EQ(out[5], AudioFrame(2.0f, -2.0f)); // past the sound: as the child wrote it

	pull(512);
	playback->tag_used_streams();
	EXPECT_EQ(child->get_tagged_offset_count(), 1);
	EXPECT_EQ(child->get_tagged_offset(0), 0.5f);
	EXPECT_EQ(r->get_tagged_offset_count(), 1);
	EXPECT_EQ(r->get_tagged_offset(0), 0.0f);

	playback->stop();
	EXPECT_FALSE(playback->is_playing());
}
