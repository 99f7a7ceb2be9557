#include "servers/rendering/renderer_scene_render.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

typedef RendererSceneRender::CameraData CameraData;

void expect_projection_near(const Projection &p_actual, const Projection &p_expected, real_t p_tolerance) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			EXPECT_NEAR(p_actual.columns[c][r], p_expected.columns[c][r], p_tolerance) << "column " << c << " row " << r;
		}
	}
}

// Clip-space position of a world point seen through a view.
Vector4 camera_data_clip(const Projection &p_projection, const Transform3D &p_view, const Vector3 &p_point) {
	const Vector3 local = p_view.affine_inverse().xform(p_point);
	return p_projection.xform(Vector4(local.x, local.y, local.z, 1.0f));
}

struct StereoRig {
	Transform3D eyes[2];
	Projection projections[2];
	StereoRig(const Vector3 &p_left, const Vector3 &p_right) {
		eyes[0].origin = p_left;
		eyes[1].origin = p_right;
		projections[0].set_perspective(90.0f, 1.0f, 0.1f, 100.0f);
		projections[1].set_perspective(90.0f, 1.0f, 0.1f, 100.0f);
	}
};

} // namespace

TEST(CameraData, SingleViewFillsTheFirstEntryOnly) {
	CameraData data;
	StereoRig rig(Vector3(-0.03f, 0, 0), Vector3(0.03f, 0, 0));
	data.set_multiview_camera(2, rig.eyes, rig.projections, false, false, false);
	const Projection second = data.view_projection[1];
	const Transform3D second_offset = data.view_offset[1];

	Transform3D xform;
	xform.origin = Vector3(1, 2, 3);
	Projection projection;
	projection.set_perspective(60.0f, 1.5f, 0.5f, 50.0f);
	data.set_camera(xform, projection, true, false, true, Vector2(0.25f, -0.5f), 3.0f, 0x5);

	EXPECT_EQ(data.view_count, 1u);
	EXPECT_TRUE(data.is_orthogonal);
	EXPECT_TRUE(data.vaspect);
	EXPECT_EQ(data.visible_layers, 0x5u);
	EXPECT_EQ(data.main_transform, xform);
	EXPECT_EQ(data.view_offset[0], Transform3D());
	EXPECT_EQ(data.taa_jitter, Vector2(0.25f, -0.5f));
	EXPECT_EQ(data.taa_frame_count, 3.0f);
	expect_projection_near(data.view_projection[0], projection, 0.0f);
	// The second entry keeps the stereo values.
	expect_projection_near(data.view_projection[1], second, 0.0f);
	EXPECT_EQ(data.view_offset[1], second_offset);
}

TEST(CameraData, StereoPairGetsOneCameraEnclosingBothEyes) {
	CameraData data;
	StereoRig rig(Vector3(-0.03f, 0, 0), Vector3(0.03f, 0, 0));
	EXPECT_TRUE(data.set_multiview_camera(2, rig.eyes, rig.projections, false, false, false, 0x3));

	EXPECT_EQ(data.view_count, 2u);
	EXPECT_EQ(data.visible_layers, 0x3u);
	EXPECT_TRUE(data.main_transform.basis.is_equal_approx(Basis()));
	EXPECT_TRUE(data.main_transform.origin.is_equal_approx(Vector3(0, 0, 0.03f)));

	Projection expected;
	expected.set_frustum(-0.03f, 0.03f, -0.03f * 100.0f / 100.03f, 0.03f * 100.0f / 100.03f, 0.03f, 100.03f);
	expect_projection_near(data.main_projection, expected, 2e-4f);

	EXPECT_TRUE(data.view_offset[0].basis.is_equal_approx(Basis()));
	EXPECT_TRUE(data.view_offset[0].origin.is_equal_approx(Vector3(-0.03f, 0, -0.03f)));
	EXPECT_TRUE(data.view_offset[1].origin.is_equal_approx(Vector3(0.03f, 0, -0.03f)));

	// Each view projects a world point as its eye does.
	const Vector3 point(0.4f, -0.2f, -3.0f);
	for (int i = 0; i < 2; i++) {
		const Vector4 through_eye = camera_data_clip(rig.projections[i], rig.eyes[i], point);
		const Vector4 through_view = camera_data_clip(data.view_projection[i], data.main_transform, point);
		EXPECT_TRUE(through_eye.is_equal_approx(through_view)) << i;
	}
}

TEST(CameraData, StereoFailuresReportAndKeepWhatCannotBeBuilt) {
	StereoRig rig(Vector3(-0.03f, 0, 0), Vector3(0.03f, 0, 0));
	Projection previous;
	previous.set_perspective(45.0f, 2.0f, 1.0f, 10.0f);

	// Wrong view counts leave the record untouched.
	for (uint32_t count : { 1u, 3u }) {
		CameraData data;
		data.main_projection = previous;
		ErrorCapture capture;
		EXPECT_FALSE(data.set_multiview_camera(count, rig.eyes, rig.projections, true, true, true));
		EXPECT_EQ(count_text(capture, "Incorrect view count for stereoscopic view"), 1);
		EXPECT_EQ(data.view_count, 0u);
		EXPECT_FALSE(data.is_orthogonal);
	}

	// Two eyes in one place: the frustum collapses and is refused, but the
	// per-view entries are still written.
	{
		StereoRig same(Vector3(0, 1, 0), Vector3(0, 1, 0));
		CameraData data;
		data.main_projection = previous;
		ErrorCapture capture;
		EXPECT_FALSE(data.set_multiview_camera(2, same.eyes, same.projections, false, false, false));
		EXPECT_FALSE(capture.errors.empty());
		EXPECT_TRUE(data.main_transform.origin.is_equal_approx(Vector3(0, 1, 0)));
		expect_projection_near(data.main_projection, previous, 0.0f);
		expect_projection_near(data.view_projection[0], same.projections[0], 1e-5f);
		EXPECT_TRUE(data.view_offset[1].is_equal_approx(Transform3D()));
	}

	// The left plane of the left eye parallel to the right plane of the
	// right eye: there is no origin.
	{
		StereoRig turned(Vector3(-0.03f, 0, 0), Vector3(0.03f, 0, 0));
		turned.eyes[1].basis = Basis(Vector3(0, 1, 0), -Math::PI / 2.0f);
		CameraData data;
		data.main_projection = previous;
		ErrorCapture capture;
		EXPECT_FALSE(data.set_multiview_camera(2, turned.eyes, turned.projections, false, false, false));
		EXPECT_EQ(count_text(capture, "Can't determine camera origin"), 1);
		EXPECT_EQ(data.view_count, 2u);
		expect_projection_near(data.main_projection, previous, 0.0f);
	}
}
