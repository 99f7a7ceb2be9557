#include "core/math/convex_hull.h"

#include "core/math/random_pcg.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

typedef Geometry3D::PolyhedronMesh Mesh;

// Vertex coordinates of Qhull's hull of the points (defined at the end of
// this file, away from Qhull's macros).
static std::set<std::array<double, 3>> qhull_vertices(const std::vector<Vector3> &p_points);

namespace {

Vector<Vector3> to_vector(const std::vector<Vector3> &p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

Mesh hull_of(const std::vector<Vector3> &p_points) {
	Mesh mesh;
	EXPECT_EQ(ConvexHullComputer::convex_hull(to_vector(p_points), mesh), OK);
	return mesh;
}

// The half-edge structure of the raw result: pairs at 2k and 2k + 1, the
// first of each pair leading to the larger vertex index, and closed rings
// around every vertex and face.
void check_half_edges(const ConvexHullComputer &p_ch) {
	const uint32_t edge_count = p_ch.edges.size();
	ASSERT_EQ(edge_count % 2, 0u);
	for (uint32_t i = 0; i < edge_count; i++) {
		const ConvexHullComputer::Edge &e = p_ch.edges[i];
		ASSERT_EQ(e.reverse, (i % 2 == 0) ? 1 : -1);
		if (i % 2 == 0) {
			EXPECT_LT(e.get_source_vertex(), e.get_target_vertex());
		}
		// Around the source vertex, every edge leaves that vertex.
		const ConvexHullComputer::Edge *n = &e;
		uint32_t steps = 0;
		do {
			EXPECT_EQ(n->get_source_vertex(), e.get_source_vertex());
			n = n->get_next_edge_of_vertex();
			ASSERT_LE(++steps, edge_count);
		} while (n != &e);
		// Around the face, each edge starts where the previous one ends.
		const ConvexHullComputer::Edge *f = &e;
		steps = 0;
		do {
			const ConvexHullComputer::Edge *next = f->get_next_edge_of_face();
			EXPECT_EQ(next->get_source_vertex(), f->get_target_vertex());
			f = next;
			ASSERT_LE(++steps, edge_count);
		} while (f != &e);
	}
}

// A closed convex polyhedron: Euler's formula, two faces per edge, planar
// outward faces, edges matching the face loops.
void check_mesh(const Mesh &p_mesh) {
	const int64_t v = p_mesh.vertices.size();
	const int64_t e = p_mesh.edges.size();
	const int64_t f = p_mesh.faces.size();
	EXPECT_EQ(v - e + f, 2);

	Vector3 centroid;
	for (const Vector3 &p : p_mesh.vertices) {
		centroid += p;
	}
	centroid /= (real_t)v;
	real_t extent = 0;
	real_t magnitude = 0;
	for (const Vector3 &p : p_mesh.vertices) {
		extent = std::max(extent, (p - centroid).length());
		magnitude = std::max(magnitude, p.length());
	}
	// Relative to the size, plus the rounding of coordinates far from the origin.
	const real_t eps = extent * 1e-5f + magnitude * 5e-7f;

	std::set<std::pair<int, int>> face_sides; // (min vertex, max vertex) << face
	std::vector<std::set<int>> faces_of_edge;
	std::vector<std::pair<int, int>> edge_keys;
	for (uint32_t i = 0; i < p_mesh.edges.size(); i++) {
		const Mesh::Edge &edge = p_mesh.edges[i];
		EXPECT_LT(edge.vertex_a, edge.vertex_b);
		EXPECT_GE(edge.face_a, 0);
		EXPECT_GE(edge.face_b, 0);
		EXPECT_NE(edge.face_a, edge.face_b);
		edge_keys.push_back({ edge.vertex_a, edge.vertex_b });
	}
	std::sort(edge_keys.begin(), edge_keys.end());
	EXPECT_EQ(std::unique(edge_keys.begin(), edge_keys.end()), edge_keys.end());

	for (uint32_t i = 0; i < p_mesh.faces.size(); i++) {
		const Mesh::Face &face = p_mesh.faces[i];
		ASSERT_GE(face.indices.size(), 3u);
		EXPECT_NEAR(face.plane.normal.length(), 1.0f, 1e-5f);
		EXPECT_LT(face.plane.distance_to(centroid), 0.0f);
		for (uint32_t k = 0; k < face.indices.size(); k++) {
			EXPECT_NEAR(face.plane.distance_to(p_mesh.vertices[face.indices[k]]), 0.0f, eps);
			const int a = face.indices[k];
			const int b = face.indices[(k + 1) % face.indices.size()];
			const std::pair<int, int> key(std::min(a, b), std::max(a, b));
			EXPECT_TRUE(std::binary_search(edge_keys.begin(), edge_keys.end(), key));
		}
		for (uint32_t k = 0; k < p_mesh.vertices.size(); k++) {
			EXPECT_LE(face.plane.distance_to(p_mesh.vertices[k]), eps);
		}
	}
}

std::vector<Vector3> random_points(RandomPCG &r_rng, int p_count, const Vector3 &p_min, const Vector3 &p_max) {
	std::vector<Vector3> points;
	for (int i = 0; i < p_count; i++) {
		points.push_back(Vector3(r_rng.random(p_min.x, p_max.x), r_rng.random(p_min.y, p_max.y), r_rng.random(p_min.z, p_max.z)));
	}
	return points;
}

Vector3 random_direction(RandomPCG &r_rng) {
	while (true) {
		const Vector3 d(r_rng.random(-1.0f, 1.0f), r_rng.random(-1.0f, 1.0f), r_rng.random(-1.0f, 1.0f));
		const real_t l = d.length();
		if (l > 0.1f && l <= 1.0f) {
			return d / l;
		}
	}
}

std::vector<Vector3> box_corners(const Vector3 &p_min, const Vector3 &p_max) {
	std::vector<Vector3> points;
	for (int i = 0; i < 8; i++) {
		points.push_back(Vector3((i & 4) ? p_max.x : p_min.x, (i & 2) ? p_max.y : p_min.y, (i & 1) ? p_max.z : p_min.z));
	}
	return points;
}

std::vector<uint32_t> face_sizes(const Mesh &p_mesh) {
	std::vector<uint32_t> sizes;
	for (const Mesh::Face &face : p_mesh.faces) {
		sizes.push_back(face.indices.size());
	}
	std::sort(sizes.begin(), sizes.end());
	return sizes;
}

} // namespace

TEST(ConvexHullComputer, EmptyInputFails) {
	ErrorCapture capture;
	Mesh mesh;
	mesh.vertices.push_back(Vector3(1, 2, 3));
	mesh.faces.resize(2);
	mesh.edges.resize(3);
	EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_EQ(mesh.vertices.size(), 0u);
	EXPECT_EQ(mesh.faces.size(), 0u);
	EXPECT_EQ(mesh.edges.size(), 0u);
	EXPECT_TRUE(capture.errors.empty());

	ConvexHullComputer ch;
	const Vector3 p(1, 1, 1);
	ch.compute(&p, 1);
	ch.compute(&p, 0);
	EXPECT_EQ(ch.vertices.size(), 0u);
}

TEST(ConvexHullComputer, SmallAndDegenerateShapes) {
	struct Case {
		const char *name;
		std::vector<Vector3> points;
		uint32_t vertices;
		uint32_t edges;
		std::vector<uint32_t> face_sizes;
		size_t warnings;
	};
	std::vector<Vector3> copies;
	const Vector3 tetra[4] = { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4) };
	for (int i = 0; i < 8; i++) {
		for (const Vector3 &p : tetra) {
			copies.push_back(p);
		}
	}
	std::vector<Vector3> grid;
	for (int i = 0; i < 27; i++) {
		grid.push_back(Vector3(i % 3, (i / 3) % 3, i / 9));
	}
	const std::vector<Case> cases = {
		{ "one point", { Vector3(1, 2, 3) }, 1, 0, {}, 0 },
		{ "two points", { Vector3(0, 0, 0), Vector3(1, 2, 3) }, 2, 1, { 2 }, 1 },
		{ "collinear", { Vector3(2, 2, 2), Vector3(0, 0, 0), Vector3(4, 4, 4), Vector3(1, 1, 1), Vector3(3, 3, 3) }, 2, 1, { 2 }, 1 },
		{ "square and centre", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0), Vector3(0.5f, 0.5f, 0) }, 4, 4, { 4, 4 }, 0 },
		{ "triangle", { Vector3(0, 0, 0), Vector3(3, 1, 0), Vector3(1, 2, 1) }, 3, 3, { 3, 3 }, 0 },
		{ "duplicated tetrahedron", copies, 4, 6, { 3, 3, 3, 3 }, 0 },
		{ "box corners", box_corners(Vector3(-1, -2, -3), Vector3(4, 5, 6)), 8, 12, { 4, 4, 4, 4, 4, 4 }, 0 },
		{ "3x3x3 grid", grid, 8, 12, { 4, 4, 4, 4, 4, 4 }, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Mesh mesh;
		ASSERT_EQ(ConvexHullComputer::convex_hull(to_vector(c.points), mesh), OK);
		EXPECT_EQ(mesh.vertices.size(), c.vertices);
		EXPECT_EQ(mesh.edges.size(), c.edges);
		EXPECT_EQ(face_sizes(mesh), c.face_sizes);
		ASSERT_EQ(capture.errors.size(), c.warnings);
		for (const CapturedError &error : capture.errors) {
			EXPECT_EQ(error.error, "Too few vertices per face.");
			EXPECT_EQ(error.type, ERROR_TYPE_WARNING);
			EXPECT_EQ(error.function, "convex_hull");
			EXPECT_EQ(error.file, "core/math/convex_hull.cpp");
		}
		if (c.vertices >= 4 && c.face_sizes.size() > 2) {
			check_mesh(mesh);
		}
	}
}

TEST(ConvexHullComputer, FlatAndLinearResults) {
	ErrorCapture capture;
	// Two points: one edge whose both sides are the single two-index face.
	const Mesh pair = hull_of({ Vector3(0, 0, 0), Vector3(1, 2, 3) });
	ASSERT_EQ(pair.edges.size(), 1u);
	EXPECT_EQ(pair.edges[0].vertex_a, 0);
	EXPECT_EQ(pair.edges[0].vertex_b, 1);
	EXPECT_EQ(pair.edges[0].face_a, 0);
	EXPECT_EQ(pair.edges[0].face_b, 0);
	ASSERT_EQ(pair.faces.size(), 1u);
	EXPECT_EQ(pair.faces[0].plane, Plane());
	EXPECT_EQ(pair.vertices[0], Vector3(0, 0, 0));
	EXPECT_EQ(pair.vertices[1], Vector3(1, 2, 3));

	// Collinear points keep their two extremes.
	const Mesh line = hull_of({ Vector3(2, 2, 2), Vector3(0, 0, 0), Vector3(4, 4, 4), Vector3(1, 1, 1) });
	ASSERT_EQ(line.vertices.size(), 2u);
	std::vector<Vector3> ends = { line.vertices[0], line.vertices[1] };
	std::sort(ends.begin(), ends.end());
	EXPECT_EQ(ends[0], Vector3(0, 0, 0));
	EXPECT_EQ(ends[1], Vector3(4, 4, 4));

	// A flat square: two faces with opposite normals along z, each edge
	// shared by both; the zero-extent axis keeps its value exactly.
	capture.clear();
	const Mesh square = hull_of({ Vector3(0, 0, 7.25f), Vector3(1, 0, 7.25f), Vector3(1, 1, 7.25f), Vector3(0, 1, 7.25f), Vector3(0.5f, 0.5f, 7.25f) });
	EXPECT_TRUE(capture.errors.empty());
	ASSERT_EQ(square.faces.size(), 2u);
	EXPECT_EQ(square.faces[0].plane.normal + square.faces[1].plane.normal, Vector3());
	EXPECT_EQ(std::abs(square.faces[0].plane.normal.z), 1.0f);
	for (const Mesh::Edge &edge : square.edges) {
		EXPECT_NE(edge.face_a, edge.face_b);
		EXPECT_GE(edge.face_b, 0);
	}
	for (const Vector3 &p : square.vertices) {
		EXPECT_EQ(p.z, 7.25f);
	}
}

TEST(ConvexHullComputer, BoxFacesPointOutward) {
	ErrorCapture capture;
	const Mesh box = hull_of(box_corners(Vector3(-1, -2, -3), Vector3(4, 5, 6)));
	check_mesh(box);
	std::set<std::array<float, 4>> planes;
	for (const Mesh::Face &face : box.faces) {
		planes.insert({ face.plane.normal.x, face.plane.normal.y, face.plane.normal.z, face.plane.d });
	}
	const std::set<std::array<float, 4>> expected = {
		{ 1, 0, 0, 4 },
		{ -1, 0, 0, 1 },
		{ 0, 1, 0, 5 },
		{ 0, -1, 0, 2 },
		{ 0, 0, 1, 6 },
		{ 0, 0, -1, 3 },
	};
	EXPECT_EQ(planes, expected);
	// Face loops run clockwise seen from outside.
	for (const Mesh::Face &face : box.faces) {
		const Vector3 &a = box.vertices[face.indices[0]];
		const Vector3 &b = box.vertices[face.indices[1]];
		const Vector3 &c = box.vertices[face.indices[2]];
		EXPECT_LT((b - a).cross(c - a).dot(face.plane.normal), 0.0f);
	}
	EXPECT_TRUE(capture.errors.empty());
}

// Vertices come from the quantised grid: at most one step below the input
// toward the box's minimum corner, which itself is kept exactly.
TEST(ConvexHullComputer, QuantisedVertices) {
	RandomPCG rng(7);
	const Vector3 lo(-3.3f, 100.7f, 0.001f);
	const Vector3 hi(17.9f, 101.2f, 40.0f);
	std::vector<Vector3> points = random_points(rng, 300, lo, hi);
	points.push_back(lo);
	points.push_back(hi);
	const Mesh mesh = hull_of(points);
	check_mesh(mesh);

	const Vector3 step = (hi - lo) / 10216.0f;
	const Vector3 slack = step * 0.01f + Vector3(1e-6f, 1e-5f, 1e-6f);
	bool has_min_corner = false;
	for (const Vector3 &v : mesh.vertices) {
		has_min_corner = has_min_corner || v == lo;
		bool matched = false;
		for (const Vector3 &p : points) {
			const Vector3 d = p - v;
			if (d.x >= -slack.x && d.y >= -slack.y && d.z >= -slack.z && d.x <= step.x + slack.x && d.y <= step.y + slack.y && d.z <= step.z + slack.z) {
				matched = true;
				break;
			}
		}
		EXPECT_TRUE(matched) << v.x << " " << v.y << " " << v.z;
	}
	EXPECT_TRUE(has_min_corner);
}

// On points of the quantisation grid the hull is exact: its vertices are
// exactly Qhull's.
TEST(ConvexHullComputer, MatchesQhullOnGridPoints) {
	RandomPCG rng(2024);
	const real_t c = 5108;
	struct Cloud {
		const char *name;
		std::vector<Vector3> points;
	};
	std::vector<Cloud> clouds;
	// The six axis extremes make the bounding box exactly 10216 wide.
	const std::vector<Vector3> extremes = { Vector3(0, c, c), Vector3(2 * c, c, c), Vector3(c, 0, c), Vector3(c, 2 * c, c), Vector3(c, c, 0), Vector3(c, c, 2 * c) };
	{
		Cloud sphere{ "sphere", extremes };
		for (int i = 0; i < 400; i++) {
			const Vector3 d = random_direction(rng) * (c - 1);
			sphere.points.push_back(Vector3(std::round(c + d.x), std::round(c + d.y), std::round(c + d.z)));
		}
		clouds.push_back(sphere);
	}
	{
		Cloud ball{ "ball", extremes };
		for (int i = 0; i < 2000; i++) {
			const Vector3 d = random_direction(rng) * (c - 1) * std::cbrt(rng.randf());
			ball.points.push_back(Vector3(std::round(c + d.x), std::round(c + d.y), std::round(c + d.z)));
		}
		clouds.push_back(ball);
	}
	{
		// Flat caps and many coplanar points.
		Cloud cylinder{ "cylinder", extremes };
		for (int i = 0; i < 600; i++) {
			const float a = rng.random(0.0f, 6.2831853f);
			const float z = (i % 3 == 0) ? 1000.0f : ((i % 3 == 1) ? 9000.0f : rng.random(1000.0f, 9000.0f));
			cylinder.points.push_back(Vector3(std::round(c + (c - 1) * std::cos(a)), std::round(c + (c - 1) * std::sin(a)), std::round(z)));
		}
		clouds.push_back(cylinder);
	}
	{
		Cloud cube{ "cube", {} };
		for (int i = 0; i < 1000; i++) {
			cube.points.push_back(Vector3((float)rng.random(0, 10216), (float)rng.random(0, 10216), (float)rng.random(0, 10216)));
		}
		const std::vector<Vector3> corners = box_corners(Vector3(0, 0, 0), Vector3(10216, 10216, 10216));
		cube.points.insert(cube.points.end(), corners.begin(), corners.end());
		clouds.push_back(cube);
	}
	for (const Cloud &cloud : clouds) {
		SCOPED_TRACE(cloud.name);
		ErrorCapture capture;
		const Mesh mesh = hull_of(cloud.points);
		check_mesh(mesh);
		EXPECT_TRUE(capture.errors.empty());
		std::set<std::array<double, 3>> ours;
		for (const Vector3 &v : mesh.vertices) {
			ours.insert({ v.x, v.y, v.z });
		}
		EXPECT_EQ(ours.size(), mesh.vertices.size());
		EXPECT_EQ(ours, qhull_vertices(cloud.points));
	}
}

// Random clouds of several shapes: a consistent polyhedron that holds every
// input point within one grid step.
TEST(ConvexHullComputer, RandomCloudsAreEnclosed) {
	RandomPCG rng(31337);
	struct Cloud {
		const char *name;
		std::vector<Vector3> points;
	};
	std::vector<Cloud> clouds;
	clouds.push_back({ "cube", random_points(rng, 5000, Vector3(-1, -1, -1), Vector3(1, 1, 1)) });
	{
		Cloud sphere{ "sphere", {} };
		for (int i = 0; i < 3000; i++) {
			sphere.points.push_back(random_direction(rng) * 50.0f + Vector3(3, -2, 1));
		}
		clouds.push_back(sphere);
	}
	{
		Cloud slab{ "thin slab", random_points(rng, 2000, Vector3(-100, -100, -0.01f), Vector3(100, 100, 0.01f)) };
		clouds.push_back(slab);
	}
	{
		Cloud far{ "far from the origin", random_points(rng, 1000, Vector3(100000, 100000, -100000), Vector3(100010, 100005, -99990)) };
		clouds.push_back(far);
	}
	{
		// Many exact duplicates and points on the box's faces.
		Cloud dup{ "duplicates", {} };
		const std::vector<Vector3> corners = box_corners(Vector3(0, 0, 0), Vector3(1, 2, 3));
		for (int i = 0; i < 500; i++) {
			dup.points.push_back(corners[rng.rand(8)]);
			dup.points.push_back(Vector3(rng.randf(), 0, rng.randf() * 3));
		}
		clouds.push_back(dup);
	}
	for (const Cloud &cloud : clouds) {
		SCOPED_TRACE(cloud.name);
		ErrorCapture capture;
		ConvexHullComputer ch;
		ch.compute(cloud.points.data(), (int32_t)cloud.points.size());
		check_half_edges(ch);

		const Mesh mesh = hull_of(cloud.points);
		check_mesh(mesh);
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_EQ(mesh.vertices.size(), ch.vertices.size());
		EXPECT_EQ(mesh.faces.size(), ch.faces.size());

		Vector3 lo = cloud.points[0];
		Vector3 hi = cloud.points[0];
		for (const Vector3 &p : cloud.points) {
			lo = lo.min(p);
			hi = hi.max(p);
		}
		const real_t step = ((hi - lo) / 10216.0f).length();
		const real_t tolerance = step * 1.01f + (hi.abs().max(lo.abs())).length() * 1e-6f;
		real_t worst = 0;
		for (const Mesh::Face &face : mesh.faces) {
			for (const Vector3 &p : cloud.points) {
				worst = std::max(worst, face.plane.distance_to(p));
			}
		}
		EXPECT_LE(worst, tolerance);
	}
}

// Coordinates that are not finite, or a scale whose inverse overflows, are
// kept on the grid instead of reaching the exact predicates out of range.
TEST(ConvexHullComputer, NonFiniteAndTinyInput) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	const std::vector<std::vector<Vector3>> inputs = {
		{ Vector3(nan, nan, nan), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) },
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, nan, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(nan, 2, 3) },
		{ Vector3(0, 0, 0), Vector3(inf, 1, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(-inf, 1, 2) },
	};
	for (const std::vector<Vector3> &points : inputs) {
		ErrorCapture capture;
		ConvexHullComputer ch;
		ch.compute(points.data(), (int32_t)points.size());
		check_half_edges(ch);
		EXPECT_LE(ch.vertices.size(), points.size());
		Mesh mesh;
		EXPECT_EQ(ConvexHullComputer::convex_hull(to_vector(points), mesh), OK);
		for (const Mesh::Edge &edge : mesh.edges) {
			EXPECT_LT((uint32_t)edge.vertex_b, mesh.vertices.size());
		}
	}

	// An extent so small that the inverse scale is infinite.
	const std::vector<Vector3> tiny = { Vector3(0, 0, 0), Vector3(1e-40f, 0, 0) };
	ErrorCapture capture;
	const Mesh mesh = hull_of(tiny);
	ASSERT_EQ(mesh.vertices.size(), 2u);
	std::vector<float> xs = { mesh.vertices[0].x, mesh.vertices[1].x };
	std::sort(xs.begin(), xs.end());
	EXPECT_EQ(xs[0], 0.0f);
	EXPECT_NEAR(xs[1], 1e-40f, 0.05e-40f);
}

// The input order does not change the result (coordinates whose bounding box
// is computed exactly in any order, with many duplicates).
TEST(ConvexHullComputer, InputOrderDoesNotMatter) {
	RandomPCG rng(5);
	std::vector<Vector3> points;
	for (int i = 0; i < 2000; i++) {
		points.push_back(Vector3((float)rng.random(-50, 50), (float)rng.random(-50, 50), (float)rng.random(-50, 50)));
	}
	ConvexHullComputer a;
	a.compute(points.data(), (int32_t)points.size());
	std::reverse(points.begin(), points.end());
	ConvexHullComputer b;
	b.compute(points.data(), (int32_t)points.size());

	ASSERT_EQ(a.vertices.size(), b.vertices.size());
	for (uint32_t i = 0; i < a.vertices.size(); i++) {
		EXPECT_EQ(a.vertices[i], b.vertices[i]);
	}
	ASSERT_EQ(a.edges.size(), b.edges.size());
	for (uint32_t i = 0; i < a.edges.size(); i++) {
		EXPECT_EQ(a.edges[i].next, b.edges[i].next);
		EXPECT_EQ(a.edges[i].target_vertex, b.edges[i].target_vertex);
	}
	ASSERT_EQ(a.faces.size(), b.faces.size());
	for (uint32_t i = 0; i < a.faces.size(); i++) {
		EXPECT_EQ(a.faces[i], b.faces[i]);
	}
}

// Qhull's reentrant C API; its headers define many macros, so they come last.
#include <libqhull_r/qhull_ra.h>

static std::set<std::array<double, 3>> qhull_vertices(const std::vector<Vector3> &p_points) {
	std::vector<coordT> coords;
	for (const Vector3 &p : p_points) {
		coords.push_back(p.x);
		coords.push_back(p.y);
		coords.push_back(p.z);
	}
	qhT qh_qh;
	qhT *qh = &qh_qh;
	qh_zero(qh, stderr);
	std::set<std::array<double, 3>> result;
	char options[] = "qhull";
	const int exit_code = qh_new_qhull(qh, 3, (int)p_points.size(), coords.data(), False, options, nullptr, stderr);
	EXPECT_EQ(exit_code, 0);
	if (exit_code == 0) {
		vertexT *vertex;
		FORALLvertices {
			const int id = qh_pointid(qh, vertex->point);
			result.insert({ coords[id * 3], coords[id * 3 + 1], coords[id * 3 + 2] });
		}
	}
	qh_freeqhull(qh, !qh_ALL);
	int curlong = 0;
	int totlong = 0;
	qh_memfreeshort(qh, &curlong, &totlong);
	return result;
}
