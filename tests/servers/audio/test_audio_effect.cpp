// The effect bases: the defaults and one-time reports of hooks that nothing
// supplies, and the descriptions by which extensions' hooks are found.

#include "servers/audio/audio_effect.h"

#include "core/object/method_info.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// Reads the hook descriptions that the bases build for extension lookups.
struct EffectHookProbe : AudioEffect {
	static MethodInfo instantiate_info() { return _ovvirtual__instantiate_get_method_info(); }
};

struct EffectInstanceHookProbe : AudioEffectInstance {
	static MethodInfo process_info() { return _ovvirtual__process_get_method_info(); }
	static MethodInfo process_silence_info() { return _ovvirtual__process_silence_get_method_info(); }
};

} // namespace

TEST(AudioEffect, UnsuppliedHooksGiveTheirDefaultsAndReportOnce) {
	Ref<AudioEffect> effect;
	effect.instantiate();
	Ref<AudioEffectInstance> instance;
	instance.instantiate();

	AudioFrame src[4] = { AudioFrame(1, 2), AudioFrame(3, 4), AudioFrame(5, 6), AudioFrame(7, 8) };
	AudioFrame dst[4] = { AudioFrame(-1, -1), AudioFrame(-1, -1), AudioFrame(-1, -1), AudioFrame(-1, -1) };
	ErrorCapture capture;
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(effect->instantiate().is_null());
		instance->process(src, dst, 4);
		EXPECT_FALSE(instance->process_silence());
	}
	for (const AudioFrame &f : dst) {
		EXPECT_EQ(f, AudioFrame(-1, -1));
	}
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0], "Required virtual method AudioEffect::_instantiate must be overridden before calling.");
	EXPECT_EQ(shown[1], "Required virtual method AudioEffectInstance::_process must be overridden before calling.");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_ERROR);
}

TEST(AudioEffect, HookDescriptions) {
	const MethodInfo instantiate = EffectHookProbe::instantiate_info();
	EXPECT_EQ(instantiate.name, StringName("_instantiate"));
	EXPECT_EQ(instantiate.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED));
	EXPECT_EQ(instantiate.return_val.type, Variant::OBJECT);
	EXPECT_EQ(instantiate.return_val.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(to_std(instantiate.return_val.hint_string), "AudioEffectInstance");
	EXPECT_TRUE(instantiate.arguments.is_empty());

	const MethodInfo process = EffectInstanceHookProbe::process_info();
	EXPECT_EQ(process.name, StringName("_process"));
	EXPECT_EQ(process.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED));
	ASSERT_EQ(process.arguments.size(), 3);
	EXPECT_EQ(process.arguments[0].type, Variant::INT);
	EXPECT_EQ(process.arguments[0].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(to_std(process.arguments[0].hint_string), "const void");
	EXPECT_EQ(process.arguments[1].hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(to_std(process.arguments[1].hint_string), "AudioFrame");
	EXPECT_EQ(process.arguments[2].type, Variant::INT);
	EXPECT_EQ(process.return_val.type, Variant::NIL);

	const MethodInfo silence = EffectInstanceHookProbe::process_silence_info();
	EXPECT_EQ(silence.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
	EXPECT_EQ(silence.return_val.type, Variant::BOOL);
}
