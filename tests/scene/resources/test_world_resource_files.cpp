// The world resources saved to a file and loaded back: what each stores, in
// which order it sets it back, and what it leaves out.

#include "scene/resources/3d/world_3d.h"
#include "scene/resources/camera_attributes.h"
#include "scene/resources/color_palette.h"
#include "scene/resources/compositor.h"
#include "scene/resources/environment.h"
#include "scene/resources/sky.h"
#include "support/recording_rendering_server.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <fstream>
#include <iterator>

namespace world_resource_files_test {

class WorldResourceFileTest : public BinaryResourceFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 1200;

	void SetUp() override {
		BinaryResourceFixture::SetUp();
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		for (const char *op : { "environment_create", "sky_create", "camera_attributes_create", "compositor_create", "compositor_effect_create", "scenario_create" }) {
			rs->replies[op] = fresh;
		}
		ClassDB::register_class<Sky>();
		ClassDB::register_class<Environment>();
		ClassDB::register_class<CameraAttributes>();
		ClassDB::register_class<CameraAttributesPractical>();
		ClassDB::register_class<CameraAttributesPhysical>();
		ClassDB::register_class<CompositorEffect>();
		ClassDB::register_class<Compositor>();
		ClassDB::register_class<ColorPalette>();
		ClassDB::register_class<World3D>();
	}
	void TearDown() override {
		memdelete(rs);
		BinaryResourceFixture::TearDown();
	}
	std::string bytes_of(const char *p_name) const {
		std::ifstream file(disk(p_name), std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	}
	template <typename T>
	Ref<T> save_and_load(const Ref<Resource> &p_resource, const char *p_name) {
		EXPECT_EQ(binary_saver->save(p_resource, String("res://") + p_name, 0), OK);
		Error err = FAILED;
		Ref<T> loaded = load_file(String("res://") + p_name, ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_EQ(err, OK);
		return loaded;
	}
};

TEST_F(WorldResourceFileTest, APaletteKeepsItsOrderAndDuplicates) {
	Ref<ColorPalette> palette;
	palette.instantiate();
	PackedColorArray colors;
	for (const Color &c : { Color(1, 0, 0), Color(0, 0, 1, 0.5f), Color(1, 0, 0), Color(0.25f, 0.5f, 0.75f) }) {
		colors.push_back(c);
	}
	palette->set_colors(colors);
	Ref<ColorPalette> loaded = save_and_load<ColorPalette>(palette, "palette.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_colors(), colors);
}

TEST_F(WorldResourceFileTest, CameraAttributesLoadBackAndSendTheirLoadedValues) {
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	physical->set_focal_length(85.0f);
	physical->set_aperture(2.8f);
	physical->set_auto_exposure_enabled(true);
	physical->set_auto_exposure_max_exposure_value(12.0f);
	Ref<CameraAttributesPhysical> loaded = save_and_load<CameraAttributesPhysical>(physical, "physical.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_focal_length(), 85.0f);
	EXPECT_EQ(loaded->get_aperture(), 2.8f);
	EXPECT_TRUE(loaded->is_auto_exposure_enabled());
	EXPECT_EQ(loaded->get_auto_exposure_max_exposure_value(), 12.0f);
	// The field of view is derived, never stored.
	EXPECT_EQ(loaded->get_fov(), physical->get_fov());
	EXPECT_EQ(bytes_of("physical.res").find("frustum_fov"), std::string::npos);
	// The loaded object's server side holds the loaded values.
	const std::vector<Array> sent = rs->calls_of("camera_attributes_set_auto_exposure");
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(RID(sent.back()[0]), loaded->get_rid());
	EXPECT_TRUE(bool(sent.back()[1]));
	EXPECT_EQ(float(sent.back()[3]), float(std::pow(2.0, 12.0) * (12.5 / 100.0)));
}

TEST_F(WorldResourceFileTest, AFlagHiddenByTheCallbackTypeIsNotSaved) {
	Ref<CompositorEffect> effect;
	effect.instantiate();
	effect->set_needs_motion_vectors(true);
	effect->set_access_resolved_color(true);
	effect->set_needs_separate_specular(true);
	// After the transparent pass the resolved buffers do not exist, and the
	// separate specular only exists after the sky.
	Ref<CompositorEffect> loaded = save_and_load<CompositorEffect>(effect, "effect.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(loaded->get_needs_motion_vectors());
	EXPECT_FALSE(loaded->get_access_resolved_color());
	EXPECT_FALSE(loaded->get_needs_separate_specular());

	effect->set_effect_callback_type(CompositorEffect::EFFECT_CALLBACK_TYPE_POST_SKY);
	loaded = save_and_load<CompositorEffect>(effect, "effect_sky.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_effect_callback_type(), CompositorEffect::EFFECT_CALLBACK_TYPE_POST_SKY);
	EXPECT_TRUE(loaded->get_access_resolved_color());
	EXPECT_TRUE(loaded->get_needs_separate_specular());
}

TEST_F(WorldResourceFileTest, ACompositorKeepsItsEffectsInOrder) {
	Ref<Compositor> compositor;
	compositor.instantiate();
	TypedArray<CompositorEffect> effects;
	for (int type : { 0, 2, 4 }) {
		Ref<CompositorEffect> effect;
		effect.instantiate();
		effect->set_effect_callback_type(CompositorEffect::EffectCallbackType(type));
		effects.push_back(Variant(effect.ptr()));
	}
	compositor->set_compositor_effects(effects);
	Ref<Compositor> loaded = save_and_load<Compositor>(compositor, "compositor.res");
	ASSERT_TRUE(loaded.is_valid());
	const TypedArray<CompositorEffect> back = loaded->get_compositor_effects();
	ASSERT_EQ(back.size(), 3);
	for (int i = 0; i < 3; i++) {
		CompositorEffect *effect = Object::cast_to<CompositorEffect>(back[i].operator Object *());
		ASSERT_NE(effect, nullptr);
		EXPECT_EQ(int(effect->get_effect_callback_type()), int(i * 2));
	}
	// The loaded compositor sent the loaded effects' RIDs.
	const Array sent = rs->calls_of("compositor_set_compositor_effects").back();
	EXPECT_EQ(RID(sent[0]), loaded->get_rid());
	EXPECT_EQ(Array(sent[1]).size(), 3);
}

TEST_F(WorldResourceFileTest, AWorldStoresItsEnvironmentsAndAttributesButNotItsServerObjects) {
	Ref<World3D> world;
	world.instantiate();
	Ref<Environment> env;
	env.instantiate();
	env->set_ambient_light_energy(3.0f);
	Ref<CameraAttributesPractical> attributes;
	attributes.instantiate();
	attributes->set_dof_blur_amount(0.5f);
	Ref<Compositor> compositor;
	compositor.instantiate();
	world->set_environment(env);
	world->set_fallback_environment(env);
	world->set_camera_attributes(attributes);
	world->set_compositor(compositor);

	Ref<World3D> loaded = save_and_load<World3D>(world, "world.res");
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_TRUE(loaded->get_environment().is_valid());
	EXPECT_EQ(loaded->get_environment()->get_ambient_light_energy(), 3.0f);
	// One sub-resource, shared by both references.
	EXPECT_EQ(loaded->get_environment(), loaded->get_fallback_environment());
	Ref<CameraAttributesPractical> loaded_attributes = loaded->get_camera_attributes();
	ASSERT_TRUE(loaded_attributes.is_valid());
	EXPECT_EQ(loaded_attributes->get_dof_blur_amount(), 0.5f);
	EXPECT_TRUE(loaded->get_compositor().is_null());
	EXPECT_NE(loaded->get_scenario(), world->get_scenario());
	const std::string bytes = bytes_of("world.res");
	for (const char *unsaved : { "scenario", "navigation_map", "direct_space_state" }) {
		EXPECT_EQ(bytes.find(unsaved), std::string::npos) << unsaved;
	}
}

} // namespace world_resource_files_test
