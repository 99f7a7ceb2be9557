#include "core/core_bind_geometry_2d.h"
#include "core/core_bind_geometry_3d.h"

#include "core/math/geometry_2d.h"
#include "core/math/geometry_3d.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class CoreBindGeometryTest : public ::testing::Test {
protected:
	CoreBind::Geometry2D *g2 = nullptr;
	CoreBind::Geometry3D *g3 = nullptr;

	void SetUp() override {
		ClassDB::register_class<CoreBind::Geometry2D>();
		ClassDB::register_class<CoreBind::Geometry3D>();
		g2 = memnew(CoreBind::Geometry2D);
		g3 = memnew(CoreBind::Geometry3D);
	}
	void TearDown() override {
		memdelete(g2);
		memdelete(g3);
	}
};

Vector<Vector2> v2s(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> ret;
	for (const Vector2 &p : p_points) {
		ret.push_back(p);
	}
	return ret;
}

Vector<Vector3> v3s(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> ret;
	for (const Vector3 &p : p_points) {
		ret.push_back(p);
	}
	return ret;
}

} // namespace

/* Geometry2D */

TEST_F(CoreBindGeometryTest, SingletonIsKeptByItsOwnInstanceOnly) {
	// The fixture's instances came first unless an engine instance exists.
	CoreBind::Geometry2D *engine2 = CoreBind::Geometry2D::get_singleton();
	CoreBind::Geometry3D *engine3 = CoreBind::Geometry3D::get_singleton();
	ASSERT_NE(engine2, nullptr);
	ASSERT_NE(engine3, nullptr);
	CoreBind::Geometry2D *extra = memnew(CoreBind::Geometry2D);
	CoreBind::Geometry3D *extra3 = memnew(CoreBind::Geometry3D);
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), engine2);
	EXPECT_EQ(CoreBind::Geometry3D::get_singleton(), engine3);
	memdelete(extra);
	memdelete(extra3);
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), engine2);
	EXPECT_EQ(CoreBind::Geometry3D::get_singleton(), engine3);
}

TEST_F(CoreBindGeometryTest, PointsCirclesAndLines2D) {
	EXPECT_TRUE(g2->is_point_in_circle(Vector2(3, 4), Vector2(0, 0), 5));
	EXPECT_TRUE(g2->is_point_in_circle(Vector2(1, 1), Vector2(1, 1), 0));
	EXPECT_FALSE(g2->is_point_in_circle(Vector2(3, 4.01f), Vector2(0, 0), 5));

	EXPECT_EQ(g2->line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 2), Vector2(1, -1)), Variant(Vector2(1, 1)));
	EXPECT_EQ(g2->line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 2), Vector2(2, 2)), Variant());
	EXPECT_EQ(g2->line_intersects_line(Vector2(0, 0), Vector2(0, 0), Vector2(0, 2), Vector2(1, -1)), Variant());
	EXPECT_EQ(g2->segment_intersects_segment(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0)), Variant(Vector2(1, 1)));
	EXPECT_EQ(g2->segment_intersects_segment(Vector2(0, 0), Vector2(1, 0), Vector2(0, 2), Vector2(1, 2)), Variant());
	EXPECT_FLOAT_EQ(g2->segment_intersects_circle(Vector2(-2, 0), Vector2(2, 0), Vector2(0, 0), 1), 0.25f);

	// The capped form gives exactly the ends; both forms give `from` for a degenerate segment.
	EXPECT_EQ(g2->get_closest_point_to_segment(Vector2(-5, 3), Vector2(0, 0), Vector2(4, 0)), Vector2(0, 0));
	EXPECT_EQ(g2->get_closest_point_to_segment(Vector2(9, 3), Vector2(0, 0), Vector2(4, 0)), Vector2(4, 0));
	EXPECT_EQ(g2->get_closest_point_to_segment(Vector2(1, 3), Vector2(0, 0), Vector2(4, 0)), Vector2(1, 0));
	EXPECT_EQ(g2->get_closest_point_to_segment_uncapped(Vector2(9, 3), Vector2(0, 0), Vector2(4, 0)), Vector2(9, 0));
	EXPECT_EQ(g2->get_closest_point_to_segment(Vector2(9, 3), Vector2(2, 2), Vector2(2, 2)), Vector2(2, 2));
	EXPECT_EQ(g2->get_closest_point_to_segment_uncapped(Vector2(9, 3), Vector2(2, 2), Vector2(2, 2)), Vector2(2, 2));

	const Vector<Vector2> points = g2->get_closest_points_between_segments(Vector2(1, 1), Vector2(1, 1), Vector2(3, 3), Vector2(3, 3));
	EXPECT_EQ(points, v2s({ Vector2(1, 1), Vector2(3, 3) }));
	EXPECT_EQ(g2->get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(2, 1), Vector2(2, 5)), v2s({ Vector2(2, 0), Vector2(2, 1) }));
}

TEST_F(CoreBindGeometryTest, OwnComputationsAgreeWithTheLibrary2D) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(-10, 10);
	auto rv = [&] { return Vector2(coord(rng), coord(rng)); };
	for (int i = 0; i < 500; i++) {
		const Vector2 a = rv(), b = rv(), c = rv(), d = rv();
		EXPECT_EQ(g2->get_closest_point_to_segment(a, b, c), ::Geometry2D::get_closest_point_to_segment(a, b, c));
		EXPECT_EQ(g2->get_closest_point_to_segment_uncapped(a, b, c), ::Geometry2D::get_closest_point_to_segment_uncapped(a, b, c));
		EXPECT_EQ(g2->point_is_inside_triangle(a, b, c, d), ::Geometry2D::point_is_inside_triangle(a, b, c, d));
		Vector2 c1, c2;
		::Geometry2D::get_closest_points_between_segments(a, b, c, d, c1, c2);
		EXPECT_EQ(g2->get_closest_points_between_segments(a, b, c, d), v2s({ c1, c2 }));
		Vector2 hit;
		const bool lib_hit = ::Geometry2D::line_intersects_line(a, b, c, d, hit);
		EXPECT_EQ(g2->line_intersects_line(a, b, c, d), lib_hit ? Variant(hit) : Variant());
		const Vector<Vector2> polygon = v2s({ a, b, c, d });
		EXPECT_EQ(g2->is_polygon_clockwise(polygon), ::Geometry2D::is_polygon_clockwise(polygon));
	}
}

TEST_F(CoreBindGeometryTest, TrianglesAndWinding) {
	// Counter-clockwise in y-up terms: an interior point gives three positive cross products.
	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	EXPECT_TRUE(g2->point_is_inside_triangle(Vector2(1, 1), a, b, c));
	EXPECT_FALSE(g2->point_is_inside_triangle(Vector2(2, 0), a, b, c)); // On an edge.
	EXPECT_TRUE(g2->point_is_inside_triangle(Vector2(2, 0), a, c, b)); // The other winding.
	EXPECT_TRUE(g2->point_is_inside_triangle(Vector2(9, 9), a, a, a));

	const Vector<Vector2> square = v2s({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) });
	EXPECT_TRUE(g2->is_polygon_clockwise(square));
	EXPECT_FALSE(g2->is_polygon_clockwise(v2s({ Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0) })));
	EXPECT_FALSE(g2->is_polygon_clockwise(v2s({ Vector2(0, 0), Vector2(0, 1) })));
	EXPECT_TRUE(g2->is_point_in_polygon(Vector2(0.5f, 0.5f), square));

	EXPECT_EQ(g2->triangulate_polygon(square).size(), 6);
	EXPECT_TRUE(g2->triangulate_polygon(v2s({ Vector2(0, 0), Vector2(1, 1) })).is_empty());
	EXPECT_TRUE(g2->triangulate_delaunay(v2s({ Vector2(0, 0), Vector2(1, 1) })).is_empty());
	const Vector<int> delaunay = g2->triangulate_delaunay(square);
	EXPECT_EQ(delaunay.size(), 6);

	Vector<Vector2> points = v2s({ Vector2(1, 1), Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(1, 0), Vector2(0, 1) });
	const Vector<Vector2> original = points;
	const Vector<Vector2> hull = g2->convex_hull(points);
	ASSERT_EQ(hull.size(), 5);
	EXPECT_EQ(hull[0], hull[4]);
	EXPECT_EQ(points, original);

	const TypedArray<PackedVector2Array> parts = g2->decompose_polygon_in_convex(v2s({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(2, 1), Vector2(0, 4) }));
	EXPECT_GE(parts.size(), 2);
	EXPECT_EQ(parts.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY);
}

TEST_F(CoreBindGeometryTest, BooleansAndOffsets) {
	const Vector<Vector2> a = v2s({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const Vector<Vector2> b = v2s({ Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3) });
	struct Case {
		TypedArray<PackedVector2Array> result;
		Vector<Vector<Point2>> expected;
	} cases[] = {
		{ g2->merge_polygons(a, b), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_UNION, a, b) },
		{ g2->clip_polygons(a, b), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_DIFFERENCE, a, b) },
		{ g2->intersect_polygons(a, b), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_INTERSECTION, a, b) },
		{ g2->exclude_polygons(a, b), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_XOR, a, b) },
		{ g2->clip_polyline_with_polygon(v2s({ Vector2(-1, 1), Vector2(5, 1) }), a), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_DIFFERENCE, v2s({ Vector2(-1, 1), Vector2(5, 1) }), a, true) },
		{ g2->intersect_polyline_with_polygon(v2s({ Vector2(-1, 1), Vector2(5, 1) }), a), ::Geometry2D::polypaths_operation(::Geometry2D::OPERATION_INTERSECTION, v2s({ Vector2(-1, 1), Vector2(5, 1) }), a, true) },
		{ g2->offset_polygon(a, 1, CoreBind::Geometry2D::JOIN_ROUND), ::Geometry2D::polypath_offset(a, 1, ::Geometry2D::JOIN_ROUND, ::Geometry2D::END_POLYGON) },
		{ g2->offset_polyline(a, 1), ::Geometry2D::polypath_offset(a, 1, ::Geometry2D::JOIN_SQUARE, ::Geometry2D::END_SQUARE) },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].result.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY) << i;
		ASSERT_EQ(cases[i].result.size(), cases[i].expected.size()) << i;
		EXPECT_FALSE(cases[i].expected.is_empty()) << i;
		for (int j = 0; j < cases[i].expected.size(); j++) {
			EXPECT_EQ(PackedVector2Array(cases[i].result[j]), cases[i].expected[j]) << i;
		}
	}

	ErrorCapture capture;
	EXPECT_TRUE(g2->offset_polyline(a, 1, CoreBind::Geometry2D::JOIN_SQUARE, CoreBind::Geometry2D::END_POLYGON).is_empty());
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()" });
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Attempt to offset a polyline like a polygon (use offset_polygon instead)." });
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "offset_polyline");
	EXPECT_EQ(capture.errors[0].file.rfind("core/core_bind", 0), 0u) << capture.errors[0].file;
}

TEST_F(CoreBindGeometryTest, AtlasAndBresenham) {
	const Dictionary atlas = g2->make_atlas(v2s({ Vector2(2.9f, 2), Vector2(1, 1) }));
	ASSERT_TRUE(atlas.has("points"));
	const PackedVector2Array points = atlas["points"];
	EXPECT_EQ(points.size(), 2);
	const Vector2i size = atlas["size"];
	EXPECT_GE(size.x, 2);
	EXPECT_GE(size.y, 2);
	{
		ErrorCapture capture;
		const Dictionary refused = g2->make_atlas(v2s({ Vector2(0.9f, 5) }));
		EXPECT_EQ(PackedVector2Array(refused["points"]).size(), 0);
		EXPECT_EQ(refused["size"], Variant(Vector2i(0, 0)));
		EXPECT_EQ(capture.errors.size(), 1u);
	}

	struct Case {
		Vector2i from, to;
		std::vector<Vector2i> expected;
	} cases[] = {
		{ Vector2i(0, 0), Vector2i(4, 2), { Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 1), Vector2i(3, 1), Vector2i(4, 2) } },
		{ Vector2i(0, 0), Vector2i(2, 2), { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) } },
		{ Vector2i(3, -1), Vector2i(3, -1), { Vector2i(3, -1) } },
		{ Vector2i(0, 0), Vector2i(-1, -3), { Vector2i(0, 0), Vector2i(0, -1), Vector2i(-1, -2), Vector2i(-1, -3) } },
	};
	for (const Case &c : cases) {
		const TypedArray<Vector2i> line = g2->bresenham_line(c.from, c.to);
		EXPECT_EQ(line.get_typed_builtin(), Variant::VECTOR2I);
		ASSERT_EQ(line.size(), (int)c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(Vector2i(line[i]), c.expected[i]) << i;
		}
		const Vector<Vector2i> lib = ::Geometry2D::bresenham_line(c.from, c.to);
		EXPECT_EQ(lib.size(), line.size());
	}
}

TEST_F(CoreBindGeometryTest, Bindings2D) {
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Geometry2D", "offset_polyline", &info));
	EXPECT_EQ(info.arguments[3].class_name, StringName("Geometry2D.PolyEndType"));
	EXPECT_EQ(info.default_arguments.size(), 2u);
	EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", "OPERATION_XOR"), 3);
	EXPECT_TRUE(ClassDB::has_enum("Geometry2D", "PolyBooleanOperation"));
	List<MethodInfo> methods;
	ClassDB::get_method_list("Geometry2D", &methods, true);
	EXPECT_EQ(methods.size(), 24);

	// Through the binding: a missing trailing argument comes from the default.
	MethodBind *bind = ClassDB::get_method("Geometry2D", "offset_polygon");
	ASSERT_NE(bind, nullptr);
	const Variant polygon = PackedVector2Array(v2s({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2) }));
	const Variant delta = 1.0;
	const Variant *args[2] = { &polygon, &delta };
	Callable::CallError ce;
	const Variant result = bind->call(g2, args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Array(result).size(), 1);
}

/* Geometry3D */

TEST_F(CoreBindGeometryTest, ClosestPointsAndBarycentric3D) {
	const Vector3 a(0, 0, 0), b(4, 0, 0);
	EXPECT_EQ(g3->get_closest_point_to_segment(Vector3(-1, 1, 0), a, b), a);
	EXPECT_EQ(g3->get_closest_point_to_segment(Vector3(7, 1, 0), a, b), b);
	EXPECT_EQ(g3->get_closest_point_to_segment(Vector3(1, 1, 0), a, b), Vector3(1, 0, 0));
	EXPECT_EQ(g3->get_closest_point_to_segment_uncapped(Vector3(7, 1, 0), a, b), Vector3(7, 0, 0));
	EXPECT_EQ(g3->get_closest_point_to_segment(Vector3(7, 1, 0), a, Vector3(1e-11f, 0, 0)), a);

	const Vector3 c(0, 4, 0);
	EXPECT_EQ(g3->get_triangle_barycentric_coords(a, a, b, c), Vector3(1, 0, 0));
	EXPECT_EQ(g3->get_triangle_barycentric_coords(b, a, b, c), Vector3(0, 1, 0));
	EXPECT_EQ(g3->get_triangle_barycentric_coords(c, a, b, c), Vector3(0, 0, 1));
	EXPECT_EQ(g3->get_triangle_barycentric_coords(Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)), Vector3());

	std::mt19937 rng(11);
	std::uniform_real_distribution<float> coord(-10, 10);
	auto rv = [&] { return Vector3(coord(rng), coord(rng), coord(rng)); };
	for (int i = 0; i < 300; i++) {
		const Vector3 p = rv(), s0 = rv(), s1 = rv();
		const Vector3 seg[2] = { s0, s1 };
		EXPECT_EQ(g3->get_closest_point_to_segment(p, s0, s1), ::Geometry3D::get_closest_point_to_segment(p, seg));
		EXPECT_EQ(g3->get_closest_point_to_segment_uncapped(p, s0, s1), ::Geometry3D::get_closest_point_to_segment_uncapped(p, seg));
	}

	const Vector<Vector3> closest = g3->get_closest_points_between_segments(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 1, -1), Vector3(2, 1, 1));
	EXPECT_EQ(closest, v3s({ Vector3(2, 0, 0), Vector3(2, 1, 0) }));
}

TEST_F(CoreBindGeometryTest, SegmentTests3D) {
	// Sphere: a hit gives the entry point and a unit normal.
	const Vector<Vector3> hit = g3->segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0), 2);
	EXPECT_EQ(hit, v3s({ Vector3(-2, 0, 0), Vector3(-1, 0, 0) }));
	EXPECT_TRUE(g3->segment_intersects_sphere(Vector3(-5, 2, 0), Vector3(5, 2, 0), Vector3(0, 0, 0), 2).is_empty()); // Tangent.
	EXPECT_TRUE(g3->segment_intersects_sphere(Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, 0), 2).is_empty()); // Starts inside.
	EXPECT_TRUE(g3->segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 0), 2).is_empty()); // Ends before.
	EXPECT_TRUE(g3->segment_intersects_sphere(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 0, 0), 2).is_empty());

	// Convex: a unit box.
	const TypedArray<Plane> box = g3->build_box_planes(Vector3(1, 1, 1));
	ASSERT_EQ(box.size(), 6);
	EXPECT_EQ(box.get_typed_builtin(), Variant::PLANE);
	EXPECT_EQ(g3->segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), box), v3s({ Vector3(-1, 0, 0), Vector3(-1, 0, 0) }));
	EXPECT_TRUE(g3->segment_intersects_convex(Vector3(0, 0, 0), Vector3(5, 0, 0), box).is_empty()); // Starts inside.
	EXPECT_TRUE(g3->segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), TypedArray<Plane>()).is_empty());
	EXPECT_TRUE(g3->segment_intersects_convex(Vector3(-5, 0, 0), Vector3(-5, 0, 0), box).is_empty());
	EXPECT_TRUE(g3->segment_intersects_convex(Vector3(-5, 3, 0), Vector3(5, 3, 0), box).is_empty()); // Parallel, outside +Y.
	EXPECT_TRUE(g3->segment_intersects_convex(Vector3(-5, 0, 0), Vector3(-2, 0, 0), box).is_empty()); // Ends before.

	// Cylinder along Z and triangles go to the library.
	Vector3 res, norm;
	ASSERT_TRUE(::Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 2, 1, &res, &norm));
	EXPECT_EQ(g3->segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 2, 1), v3s({ res, norm }));
	EXPECT_TRUE(g3->segment_intersects_cylinder(Vector3(-5, 0, 5), Vector3(5, 0, 5), 2, 1).is_empty());
	const Vector3 t0(-1, -1, 0), t1(1, -1, 0), t2(0, 1, 0);
	EXPECT_EQ(g3->ray_intersects_triangle(Vector3(0, 0, 5), Vector3(0, 0, -1), t0, t1, t2), Variant(Vector3(0, 0, 0)));
	EXPECT_EQ(g3->ray_intersects_triangle(Vector3(0, 0, 5), Vector3(0, 0, 1), t0, t1, t2), Variant());
	EXPECT_EQ(g3->segment_intersects_triangle(Vector3(0, 0, 5), Vector3(0, 0, 1), t0, t1, t2), Variant());
	EXPECT_EQ(g3->segment_intersects_triangle(Vector3(0, 0, 5), Vector3(0, 0, -1), t0, t1, t2), Variant(Vector3(0, 0, 0)));
}

TEST_F(CoreBindGeometryTest, PlanesAndClipping3D) {
	EXPECT_EQ(g3->compute_convex_mesh_points(g3->build_box_planes(Vector3(1, 2, 3))).size(), 8);
	EXPECT_TRUE(g3->compute_convex_mesh_points(TypedArray<Plane>()).is_empty());
	EXPECT_EQ(g3->build_cylinder_planes(1, 2, 0).size(), 2);
	EXPECT_EQ(g3->build_cylinder_planes(1, 2, 8, Vector3::AXIS_X).size(), 10);
	EXPECT_TRUE(g3->build_capsule_planes(1, 2, 0, 3).is_empty());
	{
		ErrorCapture capture;
		EXPECT_TRUE(g3->build_cylinder_planes(1, 2, 8, (Vector3::Axis)3).is_empty());
		EXPECT_TRUE(g3->build_capsule_planes(1, 2, 8, 2, (Vector3::Axis)-1).is_empty());
		EXPECT_EQ(capture.errors.size(), 2u);
	}

	const Plane plane(Vector3(1, 0, 0), 0); // Keeps x < 0.
	const Vector<Vector3> triangle = v3s({ Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(-1, 1, 0) });
	EXPECT_EQ(g3->clip_polygon(triangle, plane), v3s({ Vector3(-1, 0, 0), Vector3(0, 0, 0), Vector3(0, 0.5f, 0), Vector3(-1, 1, 0) }));
	const Vector<Vector3> flat = v3s({ Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1e-6f, 1, 1) });
	EXPECT_EQ(g3->clip_polygon(flat, plane), flat);
	EXPECT_TRUE(g3->clip_polygon(v3s({ Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0) }), plane).is_empty());
	EXPECT_TRUE(g3->clip_polygon(Vector<Vector3>(), plane).is_empty());
	// A vertex on the plane is kept, without a crossing point beside it.
	EXPECT_EQ(g3->clip_polygon(v3s({ Vector3(-1, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0) }), plane),
			v3s({ Vector3(-1, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(-1, 1, 0) }));

	EXPECT_EQ(g3->tetrahedralize_delaunay(v3s({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) })).size() % 4, 0);
}

TEST_F(CoreBindGeometryTest, Bindings3D) {
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Geometry3D", "build_capsule_planes", &info));
	ASSERT_EQ(info.default_arguments.size(), 1u);
	EXPECT_EQ(info.default_arguments[0], Variant(2));
	List<MethodInfo> methods;
	ClassDB::get_method_list("Geometry3D", &methods, true);
	EXPECT_EQ(methods.size(), 15);
}
