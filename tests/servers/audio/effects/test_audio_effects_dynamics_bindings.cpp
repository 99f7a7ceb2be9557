// The script interface of the gain, pan, stereo width, distortion, compressor
// and limiter effects: properties, their hints and defaults, unclamped setters
// and the distortion modes.

#include "dynamics_effects_fixture.h"

TEST_F(DynamicsEffectTest, PropertiesKeepTheirDefaultsHintsAndAnyValueSet) {
	const struct {
		const char *cls;
		const char *property;
		Variant::Type type;
		const char *hint;
		double default_value;
		double set_value; // outside the hint's range: stored as it is
	} cases[] = {
		{ "AudioEffectAmplify", "volume_db", Variant::FLOAT, "-80,24,0.01,suffix:dB", 0.0, 40.0 },
		{ "AudioEffectPanner", "pan", Variant::FLOAT, "-1,1,0.01", 0.0, 3.0 },
		{ "AudioEffectStereoEnhance", "pan_pullout", Variant::FLOAT, "0,4,0.01", 1.0, -2.0 },
		{ "AudioEffectStereoEnhance", "time_pullout_ms", Variant::FLOAT, "0,50,0.01,suffix:ms", 0.0, 500.0 },
		{ "AudioEffectStereoEnhance", "surround", Variant::FLOAT, "0,1,0.01", 0.0, 2.0 },
		{ "AudioEffectDistortion", "mode", Variant::INT, "Clip,ATan,LoFi,Overdrive,Wave Shape", 0, 9 },
		{ "AudioEffectDistortion", "pre_gain", Variant::FLOAT, "-60,60,0.01,suffix:dB", 0.0, 90.0 },
		{ "AudioEffectDistortion", "keep_hf_hz", Variant::FLOAT, "1,20500,1,suffix:Hz", 16000.0, 0.0 },
		{ "AudioEffectDistortion", "drive", Variant::FLOAT, "0,1,0.01", 0.0, 1.5 },
		{ "AudioEffectDistortion", "post_gain", Variant::FLOAT, "-80,24,0.01,suffix:dB", 0.0, -100.0 },
		{ "AudioEffectCompressor", "threshold", Variant::FLOAT, "-60,0,0.1", 0.0, 6.0 },
		{ "AudioEffectCompressor", "ratio", Variant::FLOAT, "1,48,0.1", 4.0, 0.5 },
		{ "AudioEffectCompressor", "gain", Variant::FLOAT, "-20,20,0.1", 0.0, 30.0 },
		{ "AudioEffectCompressor", "attack_us", Variant::FLOAT, "20,2000,1,suffix:µs", 20.0, 0.0 },
		{ "AudioEffectCompressor", "release_ms", Variant::FLOAT, "20,2000,1,suffix:ms", 250.0, 5000.0 },
		{ "AudioEffectCompressor", "mix", Variant::FLOAT, "0,1,0.01", 1.0, 2.0 },
		{ "AudioEffectLimiter", "ceiling_db", Variant::FLOAT, "-20,-0.1,0.1,suffix:dB", -0.1, 3.0 },
		{ "AudioEffectLimiter", "threshold_db", Variant::FLOAT, "-30,0,0.1,suffix:dB", 0.0, -40.0 },
		{ "AudioEffectLimiter", "soft_clip_db", Variant::FLOAT, "0,6,0.1,suffix:dB", 2.0, 10.0 },
		{ "AudioEffectLimiter", "soft_clip_ratio", Variant::FLOAT, "3,20,0.1", 10.0, 1.0 },
		{ "AudioEffectHardLimiter", "pre_gain_db", Variant::FLOAT, "-24,24,0.01,suffix:dB", 0.0, 30.0 },
		{ "AudioEffectHardLimiter", "ceiling_db", Variant::FLOAT, "-24,0.0,0.01,suffix:dB", -0.3, 1.0 },
		{ "AudioEffectHardLimiter", "release", Variant::FLOAT, "0.01,3,0.01", 0.1, 0.0 },
	};
	for (const auto &c : cases) {
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info(c.cls, c.property, &info, true)) << c.cls << "." << c.property;
		EXPECT_EQ(info.type, c.type) << c.property;
		EXPECT_EQ(info.hint_string, String::utf8(c.hint)) << c.property;
		EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT) << c.property;

		Ref<RefCounted> obj = Object::cast_to<RefCounted>(ClassDB::instantiate(c.cls));
		ASSERT_TRUE(obj.is_valid()) << c.cls;
		EXPECT_FLOAT_EQ((float)(double)obj->get(c.property), (float)c.default_value) << c.cls << "." << c.property;
		obj->set(c.property, c.type == Variant::INT ? Variant((int64_t)c.set_value) : Variant(c.set_value));
		EXPECT_FLOAT_EQ((float)(double)obj->get(c.property), (float)c.set_value) << c.cls << "." << c.property;
	}

	// The linear volume is neither stored nor shown; the side-chain is a name.
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectAmplify", "volume_linear", &info, true));
	EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_NONE);
	ASSERT_TRUE(ClassDB::get_property_info("AudioEffectCompressor", "sidechain", &info, true));
	EXPECT_EQ(info.type, Variant::STRING_NAME);
	EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);

	const char *modes[] = { "MODE_CLIP", "MODE_ATAN", "MODE_LOFI", "MODE_OVERDRIVE", "MODE_WAVESHAPE" };
	for (int i = 0; i < 5; i++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("AudioEffectDistortion", modes[i], &found), i);
		EXPECT_TRUE(found) << modes[i];
		EXPECT_EQ(ClassDB::get_integer_constant_enum("AudioEffectDistortion", modes[i], true), StringName("Mode")) << modes[i];
	}
}
