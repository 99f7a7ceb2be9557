#include "servers/rendering/storage/camera_attributes_storage.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct CameraAttributesStorageTest : ::testing::Test {
	RendererCameraAttributes storage;
	RID make() {
		RID rid = storage.camera_attributes_allocate();
		storage.camera_attributes_initialize(rid);
		return rid;
	}
};

} // namespace

TEST_F(CameraAttributesStorageTest, FreshRecordAndFreedRecordAnswerDifferently) {
	const RID rid = make();
	EXPECT_EQ(storage.camera_attributes_get_dof_far_distance(rid), 10.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_far_transition(rid), 5.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_near_distance(rid), 2.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_near_transition(rid), 1.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_blur_amount(rid), 0.1f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 1.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(rid), 0u);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_max_sensitivity(rid), 800.0f);

	storage.camera_attributes_set_exposure(rid, 2.0f, 0.5f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 1.0f);
	storage.camera_attributes_set_exposure(rid, 3.0f, 0.5f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 1.5f);

	storage.camera_attributes_set_dof_blur(rid, true, 1.0f, 2.0f, true, 3.0f, 4.0f, 5.0f);
	EXPECT_TRUE(storage.camera_attributes_get_dof_far_enabled(rid));
	EXPECT_EQ(storage.camera_attributes_get_dof_far_distance(rid), 1.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_far_transition(rid), 2.0f);
	EXPECT_TRUE(storage.camera_attributes_get_dof_near_enabled(rid));
	EXPECT_EQ(storage.camera_attributes_get_dof_near_distance(rid), 3.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_near_transition(rid), 4.0f);
	EXPECT_EQ(storage.camera_attributes_get_dof_blur_amount(rid), 5.0f);

	EXPECT_TRUE(storage.owns_camera_attributes(rid));
	storage.camera_attributes_free(rid);
	EXPECT_FALSE(storage.owns_camera_attributes(rid));

	ErrorCapture capture;
	EXPECT_EQ(storage.camera_attributes_get_dof_far_distance(rid), 0.0f);
	EXPECT_EQ(storage.camera_attributes_get_exposure_normalization_factor(rid), 1.0f);
	storage.camera_attributes_set_exposure(rid, 4.0f, 4.0f);
	EXPECT_EQ(count_text(capture, "Parameter \"cam_attributes\" is null."), 3);
}

TEST_F(CameraAttributesStorageTest, EverySwitchOnTakesTheNextVersion) {
	const RID first = make();
	const RID second = make();

	storage.camera_attributes_set_auto_exposure(first, true, 10.0f, 20.0f, 3.0f, 4.0f);
	const uint64_t v1 = storage.camera_attributes_get_auto_exposure_version(first);
	EXPECT_GE(v1, 3u);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_min_sensitivity(first), 10.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_max_sensitivity(first), 20.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_adjust_speed(first), 3.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_scale(first), 4.0f);

	// On again while on: no new version.
	storage.camera_attributes_set_auto_exposure(first, true, 1.0f, 2.0f, 3.0f, 4.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(first), v1);

	storage.camera_attributes_set_auto_exposure(second, true, 1.0f, 2.0f, 3.0f, 4.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(second), v1 + 1);

	storage.camera_attributes_set_auto_exposure(first, false, 1.0f, 2.0f, 3.0f, 4.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(first), v1);
	storage.camera_attributes_set_auto_exposure(first, true, 1.0f, 2.0f, 3.0f, 4.0f);
	EXPECT_EQ(storage.camera_attributes_get_auto_exposure_version(first), v1 + 2);

	storage.camera_attributes_free(first);
	storage.camera_attributes_free(second);
}
