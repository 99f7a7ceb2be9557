#include "servers/rendering/storage/compositor_storage.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct CompositorStorageTest : ::testing::Test {
	RendererCompositorStorage storage;

	RID make_effect(RenderingServer::CompositorEffectCallbackType p_type = RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE, bool p_enabled = true) {
		RID rid = storage.compositor_effect_allocate();
		storage.compositor_effect_initialize(rid);
		storage.compositor_effect_set_callback(rid, p_type, Callable());
		storage.compositor_effect_set_enabled(rid, p_enabled);
		return rid;
	}
	RID make_compositor(const Vector<RID> &p_effects) {
		RID rid = storage.compositor_allocate();
		storage.compositor_initialize(rid);
		storage.compositor_set_compositor_effects(rid, p_effects);
		return rid;
	}
};

} // namespace

TEST_F(CompositorStorageTest, NewEffectAndInvalidEffectReads) {
	const RID effect = storage.compositor_effect_allocate();
	storage.compositor_effect_initialize(effect);
	EXPECT_TRUE(storage.compositor_effect_get_enabled(effect));
	EXPECT_EQ(storage.compositor_effect_get_callback_type(effect), RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	EXPECT_TRUE(storage.compositor_effect_get_callback(effect).is_null());
	EXPECT_FALSE(storage.compositor_effect_get_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS));
	storage.compositor_effect_free(effect);

	ErrorCapture capture;
	EXPECT_FALSE(storage.compositor_effect_get_enabled(effect));
	EXPECT_EQ((int)storage.compositor_effect_get_callback_type(effect), 5);
	EXPECT_FALSE(storage.compositor_effect_get_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR));
	storage.compositor_effect_free(effect);
	EXPECT_EQ(count_text(capture, "Parameter \"effect\" is null."), 4);
	EXPECT_TRUE(storage.compositor_get_compositor_effects(RID()).is_empty());
	EXPECT_EQ(count_text(capture, "Parameter \"compositor\" is null."), 1);
}

TEST_F(CompositorStorageTest, MotionVectorCountFollowsEnabledEffectsWithTheFlag) {
	const RID effect = make_effect();
	const RID other = make_effect();
	storage.compositor_effect_set_flag(other, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS, true);

	storage.compositor_effect_set_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS, true);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 1);
	storage.compositor_effect_set_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS, true);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 1);
	storage.compositor_effect_set_enabled(effect, false);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 0);
	storage.compositor_effect_set_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS, false);
	storage.compositor_effect_set_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS, true);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 0);
	EXPECT_TRUE(storage.compositor_effect_get_flag(effect, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS));
	storage.compositor_effect_set_enabled(effect, true);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 1);
	storage.compositor_effect_free(effect);
	EXPECT_EQ(storage.get_num_compositor_effects_with_motion_vectors(), 0);

	EXPECT_TRUE(storage.compositor_effect_get_flag(other, RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS));
	storage.compositor_effect_free(other);
}

TEST_F(CompositorStorageTest, EffectListsDropDeadEffectsAndFilterByStage) {
	const RID pre = make_effect(RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
	const RID sky_on = make_effect(RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY);
	const RID sky_off = make_effect(RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY, false);
	const RID sky_late = make_effect(RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY);
	const RID dead = make_effect();
	storage.compositor_effect_free(dead);

	const RID compositor = make_compositor({ sky_late, pre, dead, sky_off, sky_on, pre });
	const Vector<RID> all = { sky_late, pre, sky_off, sky_on, pre };
	EXPECT_EQ(storage.compositor_get_compositor_effects(compositor, RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, false), all);
	const Vector<RID> sky = { sky_late, sky_on };
	EXPECT_EQ(storage.compositor_get_compositor_effects(compositor, RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY, true), sky);
	const Vector<RID> sky_any = { sky_late, sky_off, sky_on };
	EXPECT_EQ(storage.compositor_get_compositor_effects(compositor, RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY, false), sky_any);

	// Freeing an effect listed twice removes its first entry only.
	storage.compositor_effect_free(pre);
	const Vector<RID> after = { sky_late, sky_off, sky_on, pre };
	EXPECT_EQ(storage.compositor_get_compositor_effects(compositor, RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, false), after);

	// Freeing a compositor leaves its effects alive.
	storage.compositor_free(compositor);
	EXPECT_FALSE(storage.is_compositor(compositor));
	EXPECT_TRUE(storage.is_compositor_effect(sky_on));

	storage.compositor_effect_free(sky_on);
	storage.compositor_effect_free(sky_off);
	storage.compositor_effect_free(sky_late);
}
