// Sky: its server object, what each setting sends, the refused radiance
// sizes and the registered properties.

#include "core/object/class_db.h"
#include "scene/resources/sky.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace sky_test {

// A material that answers a fixed server handle.
class FixedRidMaterial : public Material {
	OVCLASS(FixedRidMaterial, Material);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

class SkyTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		rs->reply("sky_create", RID::from_uint64(31));
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Sky>();
	}
	void TearDown() override {
		if (rs) {
			memdelete(rs);
		}
	}
	std::vector<std::string> op_names() const { return rs->op_names(); }
};

TEST_F(SkyTest, ANewSkyMatchesTheServerDefaultsAndSendsNothingElse) {
	Ref<Sky> sky;
	sky.instantiate();
	EXPECT_EQ(sky->get_rid(), RID::from_uint64(31));
	EXPECT_EQ(sky->get_radiance_size(), Sky::RADIANCE_SIZE_256);
	EXPECT_EQ(sky->get_process_mode(), Sky::PROCESS_MODE_AUTOMATIC);
	EXPECT_TRUE(sky->get_material().is_null());
	EXPECT_EQ(op_names(), std::vector<std::string>{ "sky_create" });

	sky.unref();
	const std::vector<Array> freed = rs->calls_of("free_rid");
	ASSERT_EQ(freed.size(), 1u);
	EXPECT_EQ(RID(freed[0][0]), RID::from_uint64(31));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SkyTest, RadianceSizesGoAsPixelsAndSizesOutsideTheTableAreRefused) {
	Ref<Sky> sky;
	sky.instantiate();
	const struct {
		int size;
		int pixels;
	} sizes[] = { { 0, 32 }, { 1, 64 }, { 2, 128 }, { 3, 256 }, { 4, 512 }, { 5, 1024 }, { 6, 2048 } };
	for (const auto &s : sizes) {
		rs->op_calls.clear();
		sky->set("radiance_size", s.size);
		EXPECT_EQ(int(sky->get("radiance_size")), s.size);
		const std::vector<Array> sent = rs->calls_of("sky_set_radiance_size");
		ASSERT_EQ(sent.size(), 1u) << s.size;
		EXPECT_EQ(RID(sent[0][0]), RID::from_uint64(31));
		EXPECT_EQ(int(sent[0][1]), s.pixels);
	}
	EXPECT_TRUE(capture.errors.empty());

	for (int refused : { 7, -1, 1000 }) {
		rs->op_calls.clear();
		capture.clear();
		sky->set_radiance_size(Sky::RadianceSize(refused));
		EXPECT_EQ(sky->get_radiance_size(), Sky::RADIANCE_SIZE_2048) << refused;
		EXPECT_TRUE(rs->op_calls.empty()) << refused;
		ASSERT_EQ(capture.errors.size(), 1u) << refused;
		EXPECT_EQ(capture.errors[0].error, "Index p_size = " + std::to_string(refused) + " is out of bounds (RADIANCE_SIZE_MAX = 7).");
	}

	// The real-time mode keeps whatever size it is given; the server decides.
	sky->set_process_mode(Sky::PROCESS_MODE_REALTIME);
	sky->set_radiance_size(Sky::RADIANCE_SIZE_1024);
	EXPECT_EQ(sky->get_radiance_size(), Sky::RADIANCE_SIZE_1024);
}

TEST_F(SkyTest, ProcessModesAndMaterialsAreSentEveryTime) {
	Ref<Sky> sky;
	sky.instantiate();
	// Any mode is stored and sent unchecked.
	for (int mode : { 3, 1, 17 }) {
		sky->set("process_mode", mode);
		EXPECT_EQ(int(sky->get_process_mode()), mode);
		EXPECT_EQ(int(rs->calls_of("sky_set_mode").back()[1]), mode);
	}

	Ref<FixedRidMaterial> material;
	material.instantiate();
	material->rid = RID::from_uint64(44);
	rs->op_calls.clear();
	sky->set_material(material);
	sky->set("sky_material", Variant(static_cast<Object *>(material.ptr())));
	EXPECT_EQ(sky->get_material(), Ref<Material>(material));
	sky->set_material(Ref<Material>());
	EXPECT_TRUE(sky->get_material().is_null());
	const std::vector<Array> sent = rs->calls_of("sky_set_material");
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_EQ(RID(sent[0][1]), RID::from_uint64(44));
	EXPECT_EQ(RID(sent[1][1]), RID::from_uint64(44));
	EXPECT_EQ(RID(sent[2][1]), RID());
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "sky_set_material", "sky_set_material", "sky_set_material" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SkyTest, TheStoredPropertiesAndConstants) {
	Ref<Sky> sky;
	sky.instantiate();
	List<PropertyInfo> list;
	sky->get_property_list(&list);
	std::vector<std::string> stored;
	bool in_class = false;
	for (const PropertyInfo &pi : list) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY) {
			in_class = pi.name == "Sky";
		} else if (in_class && (pi.usage & PROPERTY_USAGE_STORAGE) && pi.name != "script") {
			stored.push_back(to_std(pi.name) + " " + to_std(pi.hint_string));
		}
	}
	// The server's RID is never stored.
	EXPECT_EQ(stored, (std::vector<std::string>{
							  "sky_material PanoramaSkyMaterial,ProceduralSkyMaterial,PhysicalSkyMaterial,ShaderMaterial",
							  "process_mode Automatic,High-Quality,High-Quality Incremental,Real-Time",
							  "radiance_size 32,64,128,256,512,1024,2048",
					  }));

	List<String> constants;
	ClassDB::get_integer_constant_list("Sky", &constants, true);
	std::vector<std::string> names;
	for (const String &name : constants) {
		names.push_back(to_std(name) + "=" + std::to_string(ClassDB::get_integer_constant("Sky", name)) + ":" + to_std(ClassDB::get_integer_constant_enum("Sky", name)));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "RADIANCE_SIZE_32=0:RadianceSize", "RADIANCE_SIZE_64=1:RadianceSize", "RADIANCE_SIZE_128=2:RadianceSize", "RADIANCE_SIZE_256=3:RadianceSize", "RADIANCE_SIZE_512=4:RadianceSize", "RADIANCE_SIZE_1024=5:RadianceSize", "RADIANCE_SIZE_2048=6:RadianceSize", "RADIANCE_SIZE_MAX=7:RadianceSize", "PROCESS_MODE_AUTOMATIC=0:ProcessMode", "PROCESS_MODE_QUALITY=1:ProcessMode", "PROCESS_MODE_INCREMENTAL=2:ProcessMode", "PROCESS_MODE_REALTIME=3:ProcessMode" }));
}

TEST_F(SkyTest, AMissingServerIsReportedAndNeverCalled) {
	// The server going first: setters and the destructor report instead of calling it.
	Ref<Sky> sky;
	sky.instantiate();
	memdelete(rs);
	rs = nullptr;
	sky->set_process_mode(Sky::PROCESS_MODE_QUALITY);
	EXPECT_EQ(sky->get_process_mode(), Sky::PROCESS_MODE_QUALITY);
	sky.unref();
	ASSERT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 2);
	EXPECT_EQ(capture.errors.back().function, "~Sky");
	EXPECT_EQ(capture.errors.back().file, "scene/resources/sky.cpp");

	// Made without a server, a sky keeps its settings and has nothing to free.
	capture.clear();
	sky.instantiate();
	EXPECT_FALSE(sky->get_rid().is_valid());
	sky->set_radiance_size(Sky::RADIANCE_SIZE_64);
	EXPECT_EQ(sky->get_radiance_size(), Sky::RADIANCE_SIZE_64);
	sky.unref();
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace sky_test
