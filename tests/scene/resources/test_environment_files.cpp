// An environment and its sky saved to a file and loaded back: the property
// order is the load order, and the derived SDFGI distances are not stored.

#include "scene/resources/environment.h"
#include "scene/resources/sky.h"
#include "support/recording_rendering_server.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <fstream>
#include <iterator>

namespace environment_files_test {

class EnvironmentFileTest : public BinaryResourceFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 900;

	void SetUp() override {
		BinaryResourceFixture::SetUp();
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["environment_create"] = fresh;
		rs->replies["sky_create"] = fresh;
		ClassDB::register_class<Sky>();
		ClassDB::register_class<Environment>();
	}
	void TearDown() override {
		memdelete(rs);
		BinaryResourceFixture::TearDown();
	}
};

TEST_F(EnvironmentFileTest, SavedSettingsLoadBackInTheirOrder) {
	Ref<Sky> sky;
	sky.instantiate();
	sky->set_radiance_size(Sky::RADIANCE_SIZE_1024);
	sky->set_process_mode(Sky::PROCESS_MODE_REALTIME);

	Ref<Environment> env;
	env.instantiate();
	env->set_background(Environment::BG_SKY);
	env->set_sky(sky);
	// The mode resets the density; a density set after it must survive loading.
	env->set_fog_mode(Environment::FOG_MODE_DEPTH);
	env->set_fog_density(0.25f);
	env->set_fog_aerial_perspective(0.5f);
	env->set_sdfgi_max_distance(409.6f);
	env->set_glow_level(2, 1.5f);
	env->set_tonemapper(Environment::TONE_MAPPER_AGX);
	env->set_volumetric_fog_detail_spread(3.0f);

	ASSERT_EQ(binary_saver->save(env, "res://env.res", 0), OK);
	std::ifstream file(disk("env.res"), std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// The distances are derived from the cell size, which is what is stored.
	EXPECT_NE(bytes.find("sdfgi_min_cell_size"), std::string::npos);
	EXPECT_EQ(bytes.find("sdfgi_max_distance"), std::string::npos);
	EXPECT_EQ(bytes.find("sdfgi_cascade0_distance"), std::string::npos);

	Error err = FAILED;
	Ref<Environment> loaded = load_file("res://env.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_NE(loaded->get_rid(), env->get_rid());
	EXPECT_EQ(loaded->get_background(), Environment::BG_SKY);
	EXPECT_EQ(loaded->get_fog_mode(), Environment::FOG_MODE_DEPTH);
	EXPECT_EQ(loaded->get_fog_density(), 0.25f);
	EXPECT_EQ(loaded->get_fog_aerial_perspective(), 0.5f);
	EXPECT_FLOAT_EQ(loaded->get_sdfgi_min_cell_size(), 0.4f);
	EXPECT_FLOAT_EQ(loaded->get_sdfgi_max_distance(), 409.6f);
	EXPECT_EQ(loaded->get_glow_level(2), 1.5f);
	EXPECT_EQ(loaded->get_glow_level(1), 0.8f);
	EXPECT_EQ(loaded->get_tonemapper(), Environment::TONE_MAPPER_AGX);
	EXPECT_EQ(loaded->get_volumetric_fog_detail_spread(), 3.0f);
	ASSERT_TRUE(loaded->get_sky().is_valid());
	EXPECT_EQ(loaded->get_sky()->get_radiance_size(), Sky::RADIANCE_SIZE_1024);
	EXPECT_EQ(loaded->get_sky()->get_process_mode(), Sky::PROCESS_MODE_REALTIME);

	// The loaded environment's server object holds the loaded values: the
	// last fog bundle it sent carries the stored density with the depth mode.
	Array fog;
	for (const Array &call : rs->calls_of("environment_set_fog")) {
		if (RID(call[0]) == loaded->get_rid()) {
			fog = call;
		}
	}
	ASSERT_EQ(fog.size(), 11);
	EXPECT_EQ(float(fog[5]), 0.25f);
	EXPECT_EQ(int(fog[10]), int(Environment::FOG_MODE_DEPTH));
	Array sky_sent;
	for (const Array &call : rs->calls_of("environment_set_sky")) {
		if (RID(call[0]) == loaded->get_rid()) {
			sky_sent = call;
		}
	}
	ASSERT_EQ(sky_sent.size(), 2);
	EXPECT_EQ(RID(sky_sent[1]), loaded->get_sky()->get_rid());
}

} // namespace environment_files_test
