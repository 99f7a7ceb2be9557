// Camera attributes: what construction and each setter send to the rendering
// server, the exposure normalizations and automatic-exposure limits, the
// physical lens model, the signals, the release of the server object and the
// registered interface.

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/resources/camera_attributes.h"
#include "support/bind_table.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace camera_attributes_test {

static Array args(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &v : p_values) {
		out.push_back(v);
	}
	return out;
}

static std::string show(const Variant &p_value) {
	return to_std(p_value.stringify());
}

// Counts the "changed" signals and property-list notifications of a resource.
class SignalCounter : public Object {
	OVCLASS(SignalCounter, Object);

public:
	int changed = 0;
	int list_changed = 0;
	void on_changed() { changed++; }
	void on_list_changed() { list_changed++; }
	void watch(Resource *p_resource) {
		p_resource->connect("changed", callable_mp(this, &SignalCounter::on_changed));
		p_resource->connect("property_list_changed", callable_mp(this, &SignalCounter::on_list_changed));
	}
};

class CameraAttributesTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 700;

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		rs->replies["camera_attributes_create"] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		ClassDB::register_class<Resource>();
		ClassDB::register_class<CameraAttributes>();
		ClassDB::register_class<CameraAttributesPractical>();
		ClassDB::register_class<CameraAttributesPhysical>();
	}
	void TearDown() override {
		if (rs) {
			memdelete(rs);
		}
	}
	std::vector<std::string> op_names() const { return rs->op_names(); }
	Array last(const char *p_op) const { return rs->last_call_of(p_op); }
};

TEST_F(CameraAttributesTest, ConstructionSendsEachClassItsInitialValues) {
	{
		Ref<CameraAttributes> plain;
		plain.instantiate();
		// The server object keeps its own defaults: nothing else is sent.
		EXPECT_EQ(op_names(), std::vector<std::string>{ "camera_attributes_create" });
		EXPECT_EQ(plain->get_rid(), RID::from_uint64(700));
		EXPECT_EQ(plain->get_exposure_multiplier(), 1.0f);
		EXPECT_EQ(plain->get_exposure_sensitivity(), 100.0f);
		EXPECT_FALSE(plain->is_auto_exposure_enabled());
		EXPECT_EQ(plain->get_auto_exposure_speed(), 0.5f);
		EXPECT_EQ(plain->get_auto_exposure_scale(), 0.4f);
		EXPECT_EQ(plain->get_exposure_normalization(), 1.0f);
	}

	rs->op_calls.clear();
	Ref<CameraAttributesPractical> practical;
	practical.instantiate();
	const Variant p = practical->get_rid();
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "camera_attributes_create", "camera_attributes_set_dof_blur", "camera_attributes_set_exposure", "camera_attributes_set_auto_exposure", "camera_attributes_set_auto_exposure" }));
	EXPECT_EQ(show(last("camera_attributes_set_dof_blur")), show(args({ p, false, 10.0f, 5.0f, false, 2.0f, 1.0f, 0.1f })));
	EXPECT_EQ(show(last("camera_attributes_set_exposure")), show(args({ p, 1.0f, 1.0f })));
	// 0 and 800 ISO go as 0 and 1 at ISO 100; the first send still had the
	// base upper limit of 64.
	const std::vector<Array> practical_auto = rs->calls_of("camera_attributes_set_auto_exposure");
	EXPECT_EQ(show(practical_auto[0]), show(args({ p, false, 0.0f, 0.08f, 0.5f, 0.4f })));
	EXPECT_EQ(show(practical_auto[1]), show(args({ p, false, 0.0f, 1.0f, 0.5f, 0.4f })));
	EXPECT_EQ(practical->get_auto_exposure_min_sensitivity(), 0.0f);
	EXPECT_EQ(practical->get_auto_exposure_max_sensitivity(), 800.0f);

	rs->op_calls.clear();
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	const RID q = physical->get_rid();
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "camera_attributes_create", "camera_attributes_set_exposure", "camera_attributes_set_dof_blur", "camera_attributes_set_auto_exposure", "camera_attributes_set_auto_exposure" }));
	EXPECT_NEAR(physical->get_fov(), 37.849f, 0.001f);
	// Far limit about -3.696 m: no far blur; near limit about 2.1252 m, beyond
	// the 0.05 m near distance: near blur. Both at the focus distance.
	const Array dof = last("camera_attributes_set_dof_blur");
	ASSERT_EQ(dof.size(), 8);
	EXPECT_EQ(RID(dof[0]), q);
	EXPECT_FALSE(bool(dof[1]));
	EXPECT_EQ(float(dof[2]), 10.0f);
	EXPECT_EQ(float(dof[3]), -1.0f);
	EXPECT_TRUE(bool(dof[4]));
	EXPECT_EQ(float(dof[5]), 10.0f);
	EXPECT_EQ(float(dof[6]), -1.0f);
	EXPECT_NEAR(float(dof[7]), 0.0015366f, 1e-6f);
	// -8 and 10 EV100 go as 2^-8 / 8 and 2^10 / 8 at ISO 100.
	const Array physical_auto = last("camera_attributes_set_auto_exposure");
	EXPECT_EQ(show(physical_auto), show(args({ q, false, 0.00048828125f, 128.0f, 0.5f, 0.4f })));
	EXPECT_EQ(physical->get_auto_exposure_min_exposure_value(), -8.0f);
	EXPECT_EQ(physical->get_auto_exposure_max_exposure_value(), 10.0f);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, EachSetterSendsItsCallAndSignalsAsItsClassSays) {
	// Each property set through its binding: the server call it sends (none
	// for an empty name), the argument after the RID that carries the value
	// (-1: the value is converted first), and the signals it emits.
	const struct {
		const char *class_name;
		const char *property;
		Variant value;
		const char *op;
		int arg;
		bool changed;
		bool list_changed;
	} rows[] = {
		{ "CameraAttributes", "exposure_multiplier", 2.0f, "camera_attributes_set_exposure", 1, true, false },
		{ "CameraAttributes", "exposure_sensitivity", 400.0f, "camera_attributes_set_exposure", -1, true, false },
		// A plain CameraAttributes never sends automatic exposure.
		{ "CameraAttributes", "auto_exposure_enabled", true, "", 0, false, true },
		{ "CameraAttributes", "auto_exposure_speed", 2.0f, "", 0, false, false },
		{ "CameraAttributes", "auto_exposure_scale", 3.0f, "", 0, false, false },
		{ "CameraAttributesPractical", "auto_exposure_enabled", true, "camera_attributes_set_auto_exposure", 1, true, true },
		{ "CameraAttributesPractical", "auto_exposure_speed", 2.0f, "camera_attributes_set_auto_exposure", 4, true, false },
		{ "CameraAttributesPractical", "auto_exposure_scale", 3.0f, "camera_attributes_set_auto_exposure", 5, true, false },
		{ "CameraAttributesPractical", "auto_exposure_min_sensitivity", 200.0f, "camera_attributes_set_auto_exposure", -1, true, false },
		{ "CameraAttributesPractical", "auto_exposure_max_sensitivity", 1600.0f, "camera_attributes_set_auto_exposure", -1, true, false },
		{ "CameraAttributesPractical", "dof_blur_far_enabled", true, "camera_attributes_set_dof_blur", 1, false, true },
		{ "CameraAttributesPractical", "dof_blur_far_distance", 20.0f, "camera_attributes_set_dof_blur", 2, false, false },
		{ "CameraAttributesPractical", "dof_blur_far_transition", -1.0f, "camera_attributes_set_dof_blur", 3, false, false },
		{ "CameraAttributesPractical", "dof_blur_near_enabled", true, "camera_attributes_set_dof_blur", 4, false, true },
		{ "CameraAttributesPractical", "dof_blur_near_distance", 3.0f, "camera_attributes_set_dof_blur", 5, false, false },
		{ "CameraAttributesPractical", "dof_blur_near_transition", 0.5f, "camera_attributes_set_dof_blur", 6, false, false },
		{ "CameraAttributesPractical", "dof_blur_amount", 0.7f, "camera_attributes_set_dof_blur", 7, false, false },
		{ "CameraAttributesPhysical", "auto_exposure_min_exposure_value", -2.0f, "camera_attributes_set_auto_exposure", -1, true, false },
		{ "CameraAttributesPhysical", "auto_exposure_max_exposure_value", 4.0f, "camera_attributes_set_auto_exposure", -1, true, false },
		// Of the lens setters, those that can move the field of view, near or
		// far distance emit "changed".
		{ "CameraAttributesPhysical", "exposure_aperture", 8.0f, "camera_attributes_set_dof_blur", -1, false, false },
		{ "CameraAttributesPhysical", "exposure_shutter_speed", 50.0f, "camera_attributes_set_exposure", -1, false, false },
		{ "CameraAttributesPhysical", "frustum_focal_length", 50.0f, "camera_attributes_set_dof_blur", -1, true, false },
		{ "CameraAttributesPhysical", "frustum_focus_distance", 5.0f, "camera_attributes_set_dof_blur", 2, false, false },
		{ "CameraAttributesPhysical", "frustum_near", 0.5f, "camera_attributes_set_dof_blur", -1, true, false },
		{ "CameraAttributesPhysical", "frustum_far", 100.0f, "camera_attributes_set_dof_blur", -1, true, false },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.class_name) + "." + row.property);
		Ref<CameraAttributes> attributes = Object::cast_to<CameraAttributes>(ClassDB::instantiate(row.class_name));
		ASSERT_TRUE(attributes.is_valid());
		SignalCounter counter;
		counter.watch(attributes.ptr());
		rs->op_calls.clear();

		attributes->set(row.property, row.value);
		bool valid = false;
		EXPECT_EQ(show(attributes->get(row.property, &valid)), show(row.value));
		EXPECT_TRUE(valid);
		if (row.op[0] == '\0') {
			EXPECT_TRUE(rs->op_calls.empty());
		} else {
			const std::vector<Array> sent = rs->calls_of(row.op);
			ASSERT_FALSE(sent.empty());
			EXPECT_EQ(RID(sent.back()[0]), attributes->get_rid());
			if (row.arg >= 0) {
				EXPECT_EQ(show(sent.back()[row.arg]), show(row.value));
			}
		}
		EXPECT_EQ(counter.changed > 0, row.changed);
		EXPECT_EQ(counter.list_changed > 0, row.list_changed);

		// Setting the same value again sends again.
		const size_t before = rs->op_calls.size();
		attributes->set(row.property, row.value);
		EXPECT_EQ(rs->op_calls.size(), 2 * before);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, NormalizationFollowsPhysicalLightUnitsAtTheNextExposureUpdate) {
	ProjectSettings *settings = memnew(ProjectSettings);
	Ref<CameraAttributesPractical> practical;
	practical.instantiate();
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	Ref<CameraAttributes> plain;
	plain.instantiate();

	// Without physical light units every class sends exactly 1.
	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", false);
	for (const Ref<CameraAttributes> &attributes : { Ref<CameraAttributes>(practical), Ref<CameraAttributes>(physical), plain }) {
		attributes->set_exposure_multiplier(1.5f);
		EXPECT_EQ(show(last("camera_attributes_set_exposure")), show(args({ attributes->get_rid(), 1.5f, 1.0f })));
	}

	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", true);
	// Nothing is sent when the setting changes; the next update takes it.
	EXPECT_EQ(float(last("camera_attributes_set_exposure")[2]), 1.0f);
	plain->set_exposure_multiplier(1.0f);
	EXPECT_EQ(float(last("camera_attributes_set_exposure")[2]), 1.0f);

	// sensitivity / 3072007, and for the physical camera 1 / (EV * 1.2) with
	// EV = aperture^2 * shutter * 100 / sensitivity.
	const struct {
		float sensitivity;
		float aperture;
		float shutter;
	} cases[] = { { 100.0f, 16.0f, 100.0f }, { 400.0f, 2.8f, 60.0f }, { 3200.0f, 1.4f, 1000.0f } };
	for (const auto &c : cases) {
		practical->set_exposure_sensitivity(c.sensitivity);
		EXPECT_EQ(float(last("camera_attributes_set_exposure")[2]), c.sensitivity / 3072007.0f);
		physical->set_exposure_sensitivity(c.sensitivity);
		physical->set_aperture(c.aperture);
		physical->set_shutter_speed(c.shutter);
		const float e = c.aperture * c.aperture * c.shutter;
		const float ev = float((100.0 / double(c.sensitivity)) * double(e));
		EXPECT_EQ(float(last("camera_attributes_set_exposure")[2]), float(1.0 / (double(ev) * 1.2)));
	}
	// At the initial values the two classes agree to within 3e-6.
	Ref<CameraAttributesPhysical> fresh;
	fresh.instantiate();
	practical->set_exposure_sensitivity(100.0f);
	EXPECT_EQ(fresh->get_exposure_normalization(), 1.0f / 30720.0f);
	EXPECT_NEAR(practical->get_exposure_normalization() / fresh->get_exposure_normalization(), 1.0, 3e-6);

	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", false);
	practical.unref();
	physical.unref();
	plain.unref();
	fresh.unref();
	memdelete(settings);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, AutoExposureLimitsAreConvertedWithTheSensitivityInForce) {
	Ref<CameraAttributesPractical> practical;
	practical.instantiate();
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();

	// A new sensitivity sends the exposure only: the limits stay as sent.
	rs->op_calls.clear();
	practical->set_exposure_sensitivity(200.0f);
	physical->set_exposure_sensitivity(200.0f);
	EXPECT_TRUE(rs->calls_of("camera_attributes_set_auto_exposure").empty());

	const struct {
		float min;
		float max;
	} limits[] = { { 100.0f, 1600.0f }, { -4.0f, 12.0f }, { 0.0f, 0.0f } };
	for (const auto &l : limits) {
		practical->set_auto_exposure_min_sensitivity(l.min);
		practical->set_auto_exposure_max_sensitivity(l.max);
		const Array sent = last("camera_attributes_set_auto_exposure");
		EXPECT_EQ(float(sent[2]), float((0.125 / 200.0) * double(l.min)));
		EXPECT_EQ(float(sent[3]), float((0.125 / 200.0) * double(l.max)));

		physical->set_auto_exposure_min_exposure_value(l.min);
		physical->set_auto_exposure_max_exposure_value(l.max);
		const Array sent_ev = last("camera_attributes_set_auto_exposure");
		EXPECT_EQ(RID(sent_ev[0]), physical->get_rid());
		EXPECT_EQ(float(sent_ev[2]), float(std::pow(2.0, double(l.min)) * (12.5 / 200.0)));
		EXPECT_EQ(float(sent_ev[3]), float(std::pow(2.0, double(l.max)) * (12.5 / 200.0)));
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, ThePhysicalLensGivesFieldOfViewAndDepthOfField) {
	Ref<CameraAttributesPhysical> physical;
	physical.instantiate();
	// A straightforward version of the lens model, in the same precision.
	const auto expect_lens = [&](const char *p_label) {
		SCOPED_TRACE(p_label);
		const float f = physical->get_focal_length();
		const float aperture = physical->get_aperture();
		const float coc = float(std::sqrt(36.0 * 36.0 + 24.0 * 24.0) / 1500.0);
		const double focus_mm = double(physical->get_focus_distance()) * 1000.0;
		const float u = float(std::max(focus_mm, double(f) + 1.0));
		const float h = f + (f * f) / (aperture * coc);
		const float near_limit = (h * u) / (h + (u - f)) / 1000.0f;
		const float far_limit = (h * u) / (h - (u - f)) / 1000.0f;
		const Array dof = last("camera_attributes_set_dof_blur");
		EXPECT_EQ(physical->get_fov(), 2.0f * std::atan(24.0f / (2.0f * f)) * 57.2957763671875f);
		EXPECT_EQ(bool(dof[1]), far_limit > 0.0f && far_limit < physical->get_far());
		EXPECT_EQ(float(dof[2]), u / 1000.0f);
		EXPECT_EQ(bool(dof[4]), near_limit > physical->get_near());
		EXPECT_EQ(float(dof[5]), u / 1000.0f);
		EXPECT_EQ(float(dof[7]), (f / aperture) * (f / (u - f)) / 5.0f);
		EXPECT_TRUE(std::isfinite(float(dof[7])));
	};
	expect_lens("initial");
	// A focus distance of 0 puts the focus 1 mm beyond the focal length.
	physical->set_focus_distance(0.0f);
	EXPECT_FLOAT_EQ(float(last("camera_attributes_set_dof_blur")[2]), 0.036f);
	expect_lens("focus 0");
	// Close focus with a wide aperture: the far limit is finite, and the far
	// blur turns on once it is nearer than the far distance.
	physical->set_focus_distance(1.0f);
	physical->set_aperture(2.0f);
	expect_lens("close focus");
	EXPECT_TRUE(bool(last("camera_attributes_set_dof_blur")[1]));
	physical->set_focal_length(200.0f);
	EXPECT_NEAR(physical->get_fov(), 6.8673f, 0.001f);
	expect_lens("long lens");
	physical->set_near(5.0f);
	expect_lens("far near distance");
	EXPECT_FALSE(bool(last("camera_attributes_set_dof_blur")[4]));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, TheServerObjectIsFreedOrItsLossReportedOnce) {
	Ref<CameraAttributesPhysical> kept;
	kept.instantiate();
	const RID kept_rid = kept->get_rid();
	{
		Ref<CameraAttributesPractical> dropped;
		dropped.instantiate();
		const RID rid = dropped->get_rid();
		dropped.unref();
		const std::vector<Array> freed = rs->calls_of("free_rid");
		ASSERT_EQ(freed.size(), 1u);
		EXPECT_EQ(RID(freed[0][0]), rid);
	}
	EXPECT_TRUE(capture.errors.empty());

	// The server goes first: the resource reports once and calls nothing.
	memdelete(rs);
	rs = nullptr;
	kept->set_exposure_multiplier(2.0f);
	EXPECT_EQ(kept->get_exposure_multiplier(), 2.0f);
	capture.clear();
	kept.unref();
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().function, "~CameraAttributes");
	EXPECT_EQ(capture.errors.back().file, "scene/resources/camera_attributes.cpp");
	EXPECT_TRUE(kept_rid.is_valid());

	// Made without a server, a resource keeps its values and reports nothing.
	capture.clear();
	Ref<CameraAttributesPhysical> offline;
	offline.instantiate();
	offline->set_focal_length(50.0f);
	EXPECT_NEAR(offline->get_fov(), 26.991f, 0.001f);
	EXPECT_FALSE(offline->get_rid().is_valid());
	offline.unref();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CameraAttributesTest, RegistrationMatchesThePublishedInterface) {
	using namespace bind_table;
	const Variant::Type F = Variant::FLOAT;
	const Variant::Type B = Variant::BOOL;
	expect_methods("CameraAttributes", {
											   { "set_exposure_multiplier", { F }, NONE, false, {} },
											   { "get_exposure_multiplier", {}, F, true, {} },
											   { "set_exposure_sensitivity", { F }, NONE, false, {} },
											   { "get_exposure_sensitivity", {}, F, true, {} },
											   { "set_auto_exposure_enabled", { B }, NONE, false, {} },
											   { "is_auto_exposure_enabled", {}, B, true, {} },
											   { "set_auto_exposure_speed", { F }, NONE, false, {} },
											   { "get_auto_exposure_speed", {}, F, true, {} },
											   { "set_auto_exposure_scale", { F }, NONE, false, {} },
											   { "get_auto_exposure_scale", {}, F, true, {} },
									   });
	const PropertyRow base[] = {
		{ "Exposure", Variant::NIL, PROPERTY_HINT_NONE, "exposure_", "", "", PROPERTY_USAGE_GROUP },
		{ "exposure_sensitivity", F, PROPERTY_HINT_RANGE, "0.1,32000.0,0.1,suffix:ISO", "set_exposure_sensitivity", "get_exposure_sensitivity" },
		{ "exposure_multiplier", F, PROPERTY_HINT_RANGE, "0.0,8.0,0.001,or_greater", "set_exposure_multiplier", "get_exposure_multiplier" },
		{ "Auto Exposure", Variant::NIL, PROPERTY_HINT_NONE, "auto_exposure_", "", "", PROPERTY_USAGE_GROUP },
		{ "auto_exposure_enabled", B, PROPERTY_HINT_GROUP_ENABLE, "", "set_auto_exposure_enabled", "is_auto_exposure_enabled" },
		{ "auto_exposure_scale", F, PROPERTY_HINT_RANGE, "0.01,64,0.01", "set_auto_exposure_scale", "get_auto_exposure_scale" },
		{ "auto_exposure_speed", F, PROPERTY_HINT_RANGE, "0.01,64,0.01", "set_auto_exposure_speed", "get_auto_exposure_speed" },
	};
	expect_properties("CameraAttributes", base);

	EXPECT_EQ(own_method_names("CameraAttributesPractical"), (std::vector<std::string>{ "set_dof_blur_far_enabled", "is_dof_blur_far_enabled", "set_dof_blur_far_distance", "get_dof_blur_far_distance", "set_dof_blur_far_transition", "get_dof_blur_far_transition", "set_dof_blur_near_enabled", "is_dof_blur_near_enabled", "set_dof_blur_near_distance", "get_dof_blur_near_distance", "set_dof_blur_near_transition", "get_dof_blur_near_transition", "set_dof_blur_amount", "get_dof_blur_amount", "set_auto_exposure_max_sensitivity", "get_auto_exposure_max_sensitivity", "set_auto_exposure_min_sensitivity", "get_auto_exposure_min_sensitivity" }));
	const PropertyRow practical[] = {
		{ "DOF Blur", Variant::NIL, PROPERTY_HINT_NONE, "dof_blur_", "", "", PROPERTY_USAGE_GROUP },
		{ "dof_blur_far_enabled", B, PROPERTY_HINT_NONE, "", "set_dof_blur_far_enabled", "is_dof_blur_far_enabled" },
		{ "dof_blur_far_distance", F, PROPERTY_HINT_RANGE, "0.01,8192,0.01,exp,suffix:m", "set_dof_blur_far_distance", "get_dof_blur_far_distance" },
		{ "dof_blur_far_transition", F, PROPERTY_HINT_RANGE, "-1,8192,0.01", "set_dof_blur_far_transition", "get_dof_blur_far_transition" },
		{ "dof_blur_near_enabled", B, PROPERTY_HINT_NONE, "", "set_dof_blur_near_enabled", "is_dof_blur_near_enabled" },
		{ "dof_blur_near_distance", F, PROPERTY_HINT_RANGE, "0.01,8192,0.01,exp,suffix:m", "set_dof_blur_near_distance", "get_dof_blur_near_distance" },
		{ "dof_blur_near_transition", F, PROPERTY_HINT_RANGE, "-1,8192,0.01", "set_dof_blur_near_transition", "get_dof_blur_near_transition" },
		{ "dof_blur_amount", F, PROPERTY_HINT_RANGE, "0,1,0.01", "set_dof_blur_amount", "get_dof_blur_amount" },
		{ "Auto Exposure", Variant::NIL, PROPERTY_HINT_NONE, "auto_exposure_", "", "", PROPERTY_USAGE_GROUP },
		{ "auto_exposure_min_sensitivity", F, PROPERTY_HINT_RANGE, "0,1600,0.01,or_greater,suffic:ISO", "set_auto_exposure_min_sensitivity", "get_auto_exposure_min_sensitivity" },
		{ "auto_exposure_max_sensitivity", F, PROPERTY_HINT_RANGE, "0,64000,0.1,or_greater,suffic:ISO", "set_auto_exposure_max_sensitivity", "get_auto_exposure_max_sensitivity" },
	};
	expect_properties("CameraAttributesPractical", practical);

	EXPECT_EQ(own_method_names("CameraAttributesPhysical"), (std::vector<std::string>{ "set_aperture", "get_aperture", "set_shutter_speed", "get_shutter_speed", "set_focal_length", "get_focal_length", "set_focus_distance", "get_focus_distance", "set_near", "get_near", "set_far", "get_far", "get_fov", "set_auto_exposure_max_exposure_value", "get_auto_exposure_max_exposure_value", "set_auto_exposure_min_exposure_value", "get_auto_exposure_min_exposure_value" }));
	const PropertyRow physical[] = {
		{ "Frustum", Variant::NIL, PROPERTY_HINT_NONE, "frustum_", "", "", PROPERTY_USAGE_GROUP },
		{ "frustum_focus_distance", F, PROPERTY_HINT_RANGE, "0.01,4000.0,0.01,suffix:m", "set_focus_distance", "get_focus_distance" },
		{ "frustum_focal_length", F, PROPERTY_HINT_RANGE, "1.0,800.0,0.01,exp,suffix:mm", "set_focal_length", "get_focal_length" },
		{ "frustum_near", F, PROPERTY_HINT_RANGE, "0.001,10,0.001,or_greater,exp,suffix:m", "set_near", "get_near" },
		{ "frustum_far", F, PROPERTY_HINT_RANGE, "0.01,4000,0.01,or_greater,exp,suffix:m", "set_far", "get_far" },
		{ "Exposure", Variant::NIL, PROPERTY_HINT_NONE, "exposure_", "", "", PROPERTY_USAGE_GROUP },
		{ "exposure_aperture", F, PROPERTY_HINT_RANGE, "0.5,64.0,0.01,exp,suffix:f-stop", "set_aperture", "get_aperture" },
		{ "exposure_shutter_speed", F, PROPERTY_HINT_RANGE, "0.1,8000.0,0.001,suffix:1/s", "set_shutter_speed", "get_shutter_speed" },
		{ "Auto Exposure", Variant::NIL, PROPERTY_HINT_NONE, "auto_exposure_", "", "", PROPERTY_USAGE_GROUP },
		{ "auto_exposure_min_exposure_value", F, PROPERTY_HINT_RANGE, "-16.0,16.0,0.01,or_greater,suffix:EV100", "set_auto_exposure_min_exposure_value", "get_auto_exposure_min_exposure_value" },
		{ "auto_exposure_max_exposure_value", F, PROPERTY_HINT_RANGE, "-16.0,16.0,0.01,or_greater,suffix:EV100", "set_auto_exposure_max_exposure_value", "get_auto_exposure_max_exposure_value" },
	};
	expect_properties("CameraAttributesPhysical", physical);

	for (const char *name : { "CameraAttributes", "CameraAttributesPractical", "CameraAttributesPhysical" }) {
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
}

} // namespace camera_attributes_test
