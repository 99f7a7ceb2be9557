#include "servers/rendering/storage/render_scene_buffers.h"

#include "core/object/class_db.h"
#include "support/ov_override_doubles.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct RenderSceneBuffersTest : ::testing::Test {
	void SetUp() override {
		ClassDB::register_class<RenderSceneBuffersConfiguration>();
		ClassDB::register_abstract_class<RenderSceneBuffers>();
		ClassDB::register_class<RenderSceneBuffersExtension>();
	}
};

} // namespace

TEST_F(RenderSceneBuffersTest, ConfigurationStoresWhatItIsGivenUnchecked) {
	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	RenderSceneBuffersConfiguration *c = config.ptr();

	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_render_target"), Variant(RID()));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_internal_size"), Variant(Vector2i()));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_target_size"), Variant(Vector2i()));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_view_count"), Variant(1));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_scaling_3d_mode"), Variant(255));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_msaa_3d"), Variant(0));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_screen_space_aa"), Variant(0));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_anisotropic_filtering_level"), Variant(2));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_fsr_sharpness"), Variant(0.0));
	EXPECT_EQ(call_bound("RenderSceneBuffersConfiguration", c, "get_texture_mipmap_bias"), Variant(0.0));

	// Values outside the enumerations and negative sizes are kept as given.
	call_bound("RenderSceneBuffersConfiguration", c, "set_scaling_3d_mode", { 7 });
	call_bound("RenderSceneBuffersConfiguration", c, "set_internal_size", { Vector2i(-3, 4) });
	call_bound("RenderSceneBuffersConfiguration", c, "set_view_count", { 0 });
	EXPECT_EQ((int)c->get_scaling_3d_mode(), 7);
	EXPECT_EQ(c->get_internal_size(), Vector2i(-3, 4));
	EXPECT_EQ(c->get_view_count(), 0u);

	bool valid = false;
	c->set("fsr_sharpness", 0.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(c->get_fsr_sharpness(), 0.5f);

	List<PropertyInfo> properties;
	c->get_property_list(&properties);
	bool found = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == StringName("fsr_sharpness")) {
			found = true;
			EXPECT_EQ(info.type, Variant::FLOAT);
		}
		if (info.name == StringName("msaa_3d")) {
			EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
			EXPECT_EQ(to_std(info.hint_string), "Disabled,2x,4x,8x");
		}
		// The viewport server's own fields are not script properties.
		EXPECT_NE(info.name, StringName("use_taa"));
	}
	EXPECT_TRUE(found);
}

TEST_F(RenderSceneBuffersTest, ExtensionCallsOnlyTheHooksTheScriptSupplies) {
	RenderSceneBuffersExtension *buffers = memnew(RenderSceneBuffersExtension);
	Ref<RenderSceneBuffersExtension> holder(buffers);
	MethodTableScriptInstance *script = MethodTableScriptInstance::attach(buffers);
	Variant seen;
	int configure_calls = 0;
	script->add("_configure", 1, [&](const Variant **p_args) {
		seen = *p_args[0];
		configure_calls++;
		return Variant();
	});

	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	buffers->configure(config.ptr());
	EXPECT_EQ(configure_calls, 1);
	EXPECT_EQ(Object::cast_to<RenderSceneBuffersConfiguration>(seen.get_validated_object()), config.ptr());

	ErrorCapture capture;
	buffers->set_fsr_sharpness(0.5f);
	buffers->set_texture_mipmap_bias(-1.0f);
	buffers->set_anisotropic_filtering_level(RenderingServer::VIEWPORT_ANISOTROPY_16X);
	buffers->set_use_debanding(true);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(script->calls, std::vector<std::string>{ "_configure" });

	// A script handing something that is not a configuration passes null.
	Ref<RefCounted> other;
	other.instantiate();
	call_bound("RenderSceneBuffers", buffers, "configure", { Variant(other.ptr()) });
	EXPECT_EQ(configure_calls, 2);
	EXPECT_EQ(seen.get_validated_object(), nullptr);
}
