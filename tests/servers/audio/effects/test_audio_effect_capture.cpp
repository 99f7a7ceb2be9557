// The capture effect on the pull-mode server: the bus is passed through
// unchanged, whole blocks are stored or dropped, and the buffer is sized once
// from the mix rate.

#include "audio_effects_io_fixture.h"

#include "core/math/vector2.h"

#include <cmath>

namespace {

class CaptureEffectTest : public AudioEffectsIOTest {
protected:
	Ref<AudioEffectCapture> capture_on_master(float p_seconds = 0.1f) {
		Ref<AudioEffectCapture> fx;
		fx.instantiate();
		fx->set_buffer_length(p_seconds);
		server->add_bus_effect(0, fx);
		return fx;
	}
};

} // namespace

TEST_F(CaptureEffectTest, PassesTheBusThroughAndCapturesEveryFrameItCarries) {
	const std::vector<AudioFrame> src = ramp_frames(3000);
	Ref<AudioEffectCapture> fx = capture_on_master();
	io_play(src);
	const std::vector<int32_t> out = pull(2048);

	ASSERT_EQ(fx->get_frames_available(), 2048);
	EXPECT_EQ(fx->get_pushed_frames(), 2048);
	EXPECT_TRUE(fx->can_get_buffer(2048));
	EXPECT_FALSE(fx->can_get_buffer(2049));
	const PackedVector2Array got = fx->get_buffer(2048);
	ASSERT_EQ(got.size(), 2048);
	for (int i = 0; i < 2048; i++) {
		const AudioFrame heard = io_heard(src, i);
		ASSERT_EQ(out[i * 2], audio_driver_sample(heard.left)) << i;
		ASSERT_EQ(out[i * 2 + 1], audio_driver_sample(heard.right)) << i;
		ASSERT_EQ(got[i], Vector2(heard.left, heard.right)) << i;
	}
	EXPECT_EQ(fx->get_frames_available(), 0);
	EXPECT_EQ(fx->get_discarded_frames(), 0);
}

TEST_F(CaptureEffectTest, SizesTheBufferOnceAndChecksReads) {
	Ref<AudioEffectCapture> fx;
	fx.instantiate();
	// Before the buffer is sized: the one-slot buffer answers, the others report.
	EXPECT_TRUE(fx->can_get_buffer(0));
	EXPECT_EQ(fx->get_frames_available(), 0);
	EXPECT_EQ(fx->get_buffer_length_frames(), 0);
	EXPECT_TRUE(fx->get_buffer(1).is_empty());
	EXPECT_EQ(errors->texts(), (std::vector<std::string>{
									   "Condition \"!buffer_initialized\" is true. Returning: 0",
									   "Condition \"!buffer_initialized\" is true. Returning: 0",
									   "Condition \"!buffer_initialized\" is true. Returning: PackedVector2Array()",
							   }));
	errors->clear();

	server->add_bus_effect(0, fx);
	EXPECT_EQ(fx->get_buffer_length_frames(), 8192);
	fx->set_buffer_length(1.0f);
	server->add_bus_effect(0, fx); // Another instance: the size stays.
	EXPECT_EQ(fx->get_buffer_length_frames(), 8192);

	pull(8192);
	EXPECT_EQ(fx->get_frames_available(), 7680); // 15 blocks; the 16th did not fit.
	EXPECT_TRUE(fx->get_buffer(0).is_empty());
	EXPECT_TRUE(fx->get_buffer(7681).is_empty()); // Not enough waiting: no report.
	EXPECT_TRUE(errors->errors.empty());
	EXPECT_TRUE(fx->get_buffer(8192).is_empty());
	EXPECT_TRUE(fx->get_buffer(-1).is_empty());
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_NE(errors->texts()[0].find("p_frames"), std::string::npos);
	EXPECT_NE(errors->texts()[0].find("buffer.size()"), std::string::npos);
	EXPECT_EQ(fx->get_frames_available(), 7680);
}

TEST_F(CaptureEffectTest, DropsWholeBlocksWhenFull) {
	Ref<AudioEffectCapture> fx = capture_on_master();
	pull(512 * 15);
	EXPECT_EQ(fx->get_pushed_frames(), 7680);
	EXPECT_EQ(fx->get_discarded_frames(), 0);
	// 511 frames of room: the next block is dropped whole, and so on.
	pull(512 * 3);
	EXPECT_EQ(fx->get_pushed_frames(), 7680);
	EXPECT_EQ(fx->get_discarded_frames(), 1536);
	EXPECT_EQ(fx->get_frames_available(), 7680);

	// The bus is silent here: silence is stored like sound.
	// Taking one block out makes room for exactly one more.
	EXPECT_EQ(fx->get_buffer(512).size(), 512);
	pull(1024);
	EXPECT_EQ(fx->get_pushed_frames(), 8192);
	EXPECT_EQ(fx->get_discarded_frames(), 2048);

	fx->clear_buffer();
	EXPECT_EQ(fx->get_frames_available(), 0);
}

TEST_F(CaptureEffectTest, AnotherBusClearsTheBufferAndBothPushIntoIt) {
	Ref<AudioEffectCapture> fx = capture_on_master();
	server->set_bus_count(2);
	pull(1024);
	EXPECT_EQ(fx->get_frames_available(), 1024);
	server->add_bus_effect(1, fx);
	EXPECT_EQ(fx->get_frames_available(), 0);
	pull(512);
	EXPECT_EQ(fx->get_frames_available(), 1024);
	EXPECT_EQ(fx->get_pushed_frames(), 2048);
}

TEST_F(CaptureEffectTest, BufferLengthsThatCannotSizeABuffer) {
	struct Case {
		float seconds;
		int capacity; // 0: instantiate is refused.
	};
	const Case cases[] = {
		{ 0.0f, 0 },
		{ -1.0f, 0 },
		{ NAN, 0 },
		{ 4000.0f, 0 }, // 2^27 frames or more.
		{ 0.00001f, 1 }, // Below one frame: nothing can be stored.
		{ 0.5f, 32768 },
	};
	for (const Case &c : cases) {
		Ref<AudioEffectCapture> fx;
		fx.instantiate();
		fx->set_buffer_length(c.seconds);
		errors->clear();
		Ref<AudioEffectInstance> instance = fx->instantiate();
		if (c.capacity == 0) {
			EXPECT_TRUE(instance.is_null()) << c.seconds;
			ASSERT_EQ(errors->errors.size(), 1u) << c.seconds;
			// A refused length leaves the effect unsized; a valid one then works.
			fx->set_buffer_length(0.5f);
			EXPECT_TRUE(fx->instantiate().is_valid());
			EXPECT_EQ(fx->get_buffer_length_frames(), 32768);
			continue;
		}
		ASSERT_TRUE(instance.is_valid()) << c.seconds;
		EXPECT_EQ(fx->get_buffer_length_frames(), c.capacity);
		AudioFrame src[512];
		AudioFrame dst[512];
		for (int i = 0; i < 512; i++) {
			src[i] = AudioFrame(float(i), -float(i));
		}
		instance->process(src, dst, 512);
		for (int i = 0; i < 512; i++) {
			ASSERT_EQ(dst[i], src[i]);
		}
		EXPECT_EQ(fx->get_discarded_frames(), c.capacity == 1 ? 512 : 0) << c.seconds;
	}
	errors->clear();
	Ref<AudioEffectCapture> fx;
	fx.instantiate();
	fx->set_buffer_length(0.0f);
	fx->instantiate();
	EXPECT_EQ(errors->texts()[0], "Condition \"target_buffer_size <= 0 || target_buffer_size >= (1 << 27)\" is true. Returning: Ref<AudioEffectInstance>()");
}
