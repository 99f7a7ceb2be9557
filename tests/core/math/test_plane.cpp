#include "core/math/plane.h"

#include "core/variant/variant.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Plane, Construction) {
	const Plane through_points(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
	EXPECT_EQ(through_points.normal, Vector3(0, 0, 1));
	EXPECT_EQ(through_points.d, 0.0f);
	// The other order flips the normal.
	EXPECT_EQ(Plane(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0)).normal, Vector3(0, 0, -1));
	const Plane raised(Vector3(0, 2, 5), Vector3(1, 2, 5), Vector3(0, 2, 6));
	EXPECT_EQ(raised.normal, Vector3(0, 1, 0));
	EXPECT_EQ(raised.d, 2.0f);
	// Colinear points give the zero normal.
	EXPECT_EQ(Plane(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), Plane());
	EXPECT_EQ(Plane(Vector3(0, 0, 2), Vector3(1, 5, 3)).d, 6.0f);
	EXPECT_EQ(Plane(Vector3(0, 1, 0)).d, 0.0f);
	EXPECT_EQ(-Plane(1, 2, 3, 4), Plane(-1, -2, -3, -4));
}

TEST(Plane, PointQueries) {
	const Plane p(Vector3(0, 0, 1), 2);
	EXPECT_EQ(p.distance_to(Vector3(5, 5, 5)), 3.0f);
	EXPECT_EQ(p.distance_to(Vector3(5, 5, -1)), -3.0f);
	EXPECT_FALSE(p.is_point_over(Vector3(1, 1, 2))); // On the plane.
	EXPECT_TRUE(p.is_point_over(Vector3(1, 1, 2.001f)));
	EXPECT_EQ(p.project(Vector3(3, 4, 9)), Vector3(3, 4, 2));
	EXPECT_EQ(p.get_center(), Vector3(0, 0, 2));

	EXPECT_TRUE(Plane::PLANE_XY.has_point(Vector3(7, 7, 0.00001f)));
	EXPECT_FALSE(Plane::PLANE_XY.has_point(Vector3(7, 7, 0.0000101f)));
	EXPECT_TRUE(Plane::PLANE_XY.has_point(Vector3(7, 7, 0.5f), 0.5f));

	EXPECT_EQ(Plane(Vector3(0, 0, 2), 4).normalized(), Plane(Vector3(0, 0, 1), 2));
	EXPECT_EQ(Plane().normalized(), Plane());
	Plane zero_normal(0, 0, 0, 5);
	zero_normal.normalize();
	EXPECT_EQ(zero_normal, Plane());

	EXPECT_EQ(Plane::PLANE_YZ.get_any_perpendicular_normal(), Vector3(0, 1, 0));
	EXPECT_EQ(Plane::PLANE_XY.get_any_perpendicular_normal(), Vector3(1, 0, 0));
	const Vector3 tilted_normal = Vector3(1, 2, 3).normalized();
	const Vector3 perpendicular = Plane(tilted_normal, 0).get_any_perpendicular_normal();
	EXPECT_NEAR(perpendicular.dot(tilted_normal), 0.0f, 1e-6f);
	EXPECT_NEAR(perpendicular.length(), 1.0f, 1e-6f);
}

TEST(Plane, Intersections) {
	const Plane xy = Plane::PLANE_XY;
	Vector3 out(9, 9, 9);
	EXPECT_TRUE(xy.intersects_ray(Vector3(0, 0, 5), Vector3(0, 0, -1), &out));
	EXPECT_EQ(out, Vector3(0, 0, 0));
	EXPECT_TRUE(xy.intersects_ray(Vector3(1, 2, 5), Vector3(1, 0, -2), &out));
	EXPECT_EQ(out, Vector3(3.5f, 2, 0));
	out = Vector3(9, 9, 9);
	EXPECT_FALSE(xy.intersects_ray(Vector3(0, 0, -5), Vector3(0, 0, -1), &out)); // Behind the start.
	EXPECT_FALSE(xy.intersects_ray(Vector3(0, 0, 5), Vector3(1, 0, 0), &out)); // Parallel.
	EXPECT_EQ(out, Vector3(9, 9, 9));

	EXPECT_TRUE(xy.intersects_segment(Vector3(0, 0, 1), Vector3(0, 0, -1), &out));
	EXPECT_EQ(out, Vector3(0, 0, 0));
	// An end within the tolerance still hits: the point on the plane, just beyond the end.
	EXPECT_TRUE(xy.intersects_segment(Vector3(0, 0, 1), Vector3(0, 0, 0.000005f), &out));
	EXPECT_NEAR(out.z, 0.0f, 1e-6f);
	EXPECT_FALSE(xy.intersects_segment(Vector3(0, 0, 1), Vector3(0, 0, 0.5f), &out));
	EXPECT_FALSE(xy.intersects_segment(Vector3(0, 0, 1), Vector3(5, 0, 1), &out));

	const Plane raised_xy(Vector3(0, 0, 1), 2);
	EXPECT_TRUE(Plane::PLANE_YZ.intersect_3(Plane::PLANE_XZ, raised_xy, &out));
	EXPECT_EQ(out, Vector3(0, 0, 2));
	EXPECT_TRUE(Plane(Vector3(1, 0, 0), 3).intersect_3(Plane(Vector3(0, 1, 0), -1), raised_xy));
	out = Vector3(9, 9, 9);
	EXPECT_FALSE(Plane::PLANE_YZ.intersect_3(Plane(Vector3(1, 0, 0), 4), raised_xy, &out));
	EXPECT_EQ(out, Vector3(9, 9, 9));
	EXPECT_FALSE(Plane().intersect_3(Plane::PLANE_XZ, raised_xy, &out));
}

TEST(Plane, ScriptForms) {
	const Plane raised_xy(Vector3(0, 0, 1), 2);
	EXPECT_EQ(Vector3(Plane::PLANE_YZ.intersect_3_bind(Plane::PLANE_XZ, raised_xy)), Vector3(0, 0, 2));
	EXPECT_EQ(Plane::PLANE_YZ.intersect_3_bind(Plane::PLANE_YZ, raised_xy).get_type(), Variant::NIL);
	EXPECT_EQ(Vector3(raised_xy.intersects_ray_bind(Vector3(1, 1, 5), Vector3(0, 0, -1))), Vector3(1, 1, 2));
	EXPECT_EQ(raised_xy.intersects_ray_bind(Vector3(1, 1, 5), Vector3(0, 0, 1)).get_type(), Variant::NIL);
	EXPECT_EQ(Vector3(raised_xy.intersects_segment_bind(Vector3(1, 1, 5), Vector3(1, 1, 0))), Vector3(1, 1, 2));
	EXPECT_EQ(raised_xy.intersects_segment_bind(Vector3(1, 1, 5), Vector3(1, 1, 3)).get_type(), Variant::NIL);
}

TEST(Plane, ComparisonsAndText) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(Plane(0, 0, 1, nan).is_same(Plane(0, 0, 1, nan)));
	EXPECT_FALSE(Plane(0, 0, 1, nan) == Plane(0, 0, 1, nan));
	EXPECT_FALSE(Plane(0, 0, 1, nan).is_finite());
	EXPECT_TRUE(Plane(0, 0, 1, 100000).is_equal_approx(Plane(0, 0, 1, 100000.9f)));
	EXPECT_FALSE(Plane(0, 0, 1, 0).is_equal_approx(Plane(0, 0, 1.00002f, 0)));
	EXPECT_EQ(to_std(String(Plane::PLANE_XY)), "[N: (0.0, 0.0, 1.0), D: 0]");
	EXPECT_EQ(to_std(String(Plane(Vector3(0, 1, 0), -1.5f))), "[N: (0.0, 1.0, 0.0), D: -1.5]");
}
