#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

class TriangleMeshTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<TriangleMesh>();
	}

	static Ref<TriangleMesh> make(const Vector<Vector3> &p_corners, const Vector<int32_t> &p_surfaces = Vector<int32_t>()) {
		Ref<TriangleMesh> mesh;
		mesh.instantiate();
		mesh->create(p_corners, p_surfaces);
		return mesh;
	}
};

Vector<Vector3> corners(std::initializer_list<Vector3> p_list) {
	Vector<Vector3> v;
	for (const Vector3 &c : p_list) {
		v.push_back(c);
	}
	return v;
}

} // namespace

TEST_F(TriangleMeshTest, WeldsSnappedCornersInOrderOfAppearance) {
	const Ref<TriangleMesh> mesh = make(corners({
			Vector3(0.00001f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(0, 1.00004f, 0), Vector3(0.00004f, 0, 0), Vector3(-1, 0.12345678f, 0) }));
	const Vector<Vector3> &vertices = mesh->get_vertices();
	ASSERT_EQ(vertices.size(), 4);
	EXPECT_EQ(vertices[0], Vector3(0, 0, 0));
	EXPECT_EQ(vertices[1], Vector3(1, 0, 0));
	EXPECT_EQ(vertices[2], Vector3(0, 1, 0));
	// Snapped in doubles to the nearest multiple of the float step 0.0001.
	EXPECT_EQ(vertices[3], Vector3(-1, (float)(1235.0 * (double)0.0001f), 0));

	const Vector<TriangleMesh::Triangle> &triangles = mesh->get_triangles();
	ASSERT_EQ(triangles.size(), 2);
	const int32_t expected[2][3] = { { 0, 1, 2 }, { 2, 0, 3 } };
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(triangles[i].indices[j], expected[i][j]);
		}
		EXPECT_EQ(triangles[i].surface_index, 0);
	}
	// The stored normal comes from the unsnapped input.
	EXPECT_EQ(triangles[0].normal, Vector3(0, 0, -1));

	// The faces are rebuilt from the welded vertices.
	const Vector<TriangleFace> faces = mesh->get_faces();
	ASSERT_EQ(faces.size(), 2);
	EXPECT_EQ(faces[1].vertex[0], Vector3(0, 1, 0));
	EXPECT_EQ(faces[1].vertex[1], Vector3(0, 0, 0));
	const Vector<Vector3> flat = mesh->get_faces_bind();
	ASSERT_EQ(flat.size(), 6);
	EXPECT_EQ(flat[0], Vector3(0, 0, 0));
	EXPECT_EQ(flat[4], Vector3(0, 0, 0));
}

TEST_F(TriangleMeshTest, SingleTriangleQueries) {
	const Ref<TriangleMesh> mesh = make(corners({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0) }));
	Vector3 point, normal;
	int32_t surface = -1, face = -1;

	EXPECT_TRUE(mesh->intersect_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1), point, normal, &surface, &face));
	EXPECT_EQ(point, Vector3(0.5f, 0.5f, 0));
	EXPECT_EQ(normal, Vector3(0, 0, 1)); // Against the travel direction.
	EXPECT_EQ(surface, 0);
	EXPECT_EQ(face, 0);
	// From the other side the normal turns around.
	EXPECT_TRUE(mesh->intersect_segment(Vector3(0.5f, 0.5f, -1), Vector3(0.5f, 0.5f, 1), point, normal));
	EXPECT_EQ(normal, Vector3(0, 0, -1));
	EXPECT_TRUE(mesh->intersect_ray(Vector3(0.5f, 0.5f, 3), Vector3(0, 0, -7), point, normal));
	EXPECT_TRUE(point.is_equal_approx(Vector3(0.5f, 0.5f, 0)));
	EXPECT_EQ(normal, Vector3(0, 0, 1));
	EXPECT_TRUE(mesh->intersect_ray(Vector3(0.5f, 0.5f, -3), Vector3(0, 0, 1), point, normal));
	EXPECT_EQ(normal, Vector3(0, 0, -1));

	struct Miss {
		const char *name;
		Vector3 from, to;
	};
	const Miss misses[] = {
		{ "in the plane", Vector3(-1, 0.5f, 0), Vector3(3, 0.5f, 0) },
		{ "starting on the triangle", Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 1) },
		{ "ending short", Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 1) },
		{ "beside", Vector3(3, 3, 1), Vector3(3, 3, -1) },
		{ "equal ends", Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f) },
	};
	for (const Miss &m : misses) {
		EXPECT_FALSE(mesh->intersect_segment(m.from, m.to, point, normal)) << m.name;
		// The ray form finds the triangle only beyond the start, along the direction.
		const bool ray_hit = mesh->intersect_ray(m.from, m.to - m.from, point, normal);
		EXPECT_EQ(ray_hit, std::string(m.name) == "ending short") << m.name;
	}
}

TEST_F(TriangleMeshTest, EqualKeysKeepTheFirstInWalkOrder) {
	// Two triangles in one plane, both under the segment. The second one's
	// center is smaller on the split axis, so it is the left subtree and is
	// reached first.
	const Vector3 a[3] = { Vector3(-1, -1, 0), Vector3(3, -1, 0), Vector3(-1, 3, 0) };
	const Vector3 b[3] = { Vector3(-2, -2, 0), Vector3(1, -2, 0), Vector3(-2, 1, 0) };
	const Vector3 from(-0.75f, -0.75f, 1), to(-0.75f, -0.75f, -1);
	Vector3 hit_a, hit_b;
	ASSERT_TRUE(Geometry3D::segment_intersects_triangle(from, to, a[0], a[1], a[2], &hit_a));
	ASSERT_TRUE(Geometry3D::segment_intersects_triangle(from, to, b[0], b[1], b[2], &hit_b));
	ASSERT_EQ(hit_a, hit_b);

	const Ref<TriangleMesh> mesh = make(corners({ a[0], a[1], a[2], b[0], b[1], b[2] }));
	Vector3 point, normal;
	int32_t face = -1;
	EXPECT_TRUE(mesh->intersect_segment(from, to, point, normal, nullptr, &face));
	EXPECT_EQ(face, 1);
	EXPECT_TRUE(mesh->intersect_ray(from, to - from, point, normal, nullptr, &face));
	EXPECT_EQ(face, 1);
}

TEST_F(TriangleMeshTest, CreateErrors) {
	const Vector<Vector3> one = corners({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0) });
	const Ref<TriangleMesh> mesh = make(one);
	Vector3 point, normal;
	ASSERT_TRUE(mesh->intersect_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1), point, normal));

	ErrorCapture capture;
	Vector<Vector3> four = one;
	four.push_back(Vector3(5, 5, 5));
	Vector<int32_t> two_surfaces;
	two_surfaces.push_back(1);
	two_surfaces.push_back(2);

	EXPECT_FALSE(mesh->create_from_faces(Vector<Vector3>()));
	EXPECT_FALSE(mesh->create_from_faces(four));
	mesh->create(one, two_surfaces);
	ASSERT_EQ(capture.errors.size(), 3u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.function, "create");
		EXPECT_EQ(e.file, "core/math/triangle_mesh.cpp");
	}
	EXPECT_EQ(capture.errors[0].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
	EXPECT_EQ(capture.errors[2].error, "Condition \"p_surface_indices.size() && p_surface_indices.size() != fc / 3\" is true.");

	// A failed create leaves the mesh unusable, not the previous one in place.
	EXPECT_FALSE(mesh->intersect_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1), point, normal));
	EXPECT_FALSE(mesh->intersect_ray(Vector3(0.5f, 0.5f, 1), Vector3(0, 0, -1), point, normal));
	EXPECT_TRUE(mesh->get_faces().is_empty());
	EXPECT_TRUE(mesh->get_faces_bind().is_empty());
	EXPECT_TRUE(mesh->intersect_segment_bind(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1)).is_empty());

	// A new object is empty too.
	Ref<TriangleMesh> fresh;
	fresh.instantiate();
	EXPECT_FALSE(fresh->intersect_ray(Vector3(), Vector3(0, 0, 1), point, normal));
	EXPECT_TRUE(fresh->get_faces().is_empty());
}

// The nearest hit by testing every triangle, as the walk defines it: the
// smallest key along the travel direction.
struct BruteHit {
	bool hit = false;
	real_t key = 0;
	int32_t face = -1;
	Vector3 point;
};

static BruteHit _brute_force(const Vector<TriangleFace> &p_faces, const Vector3 &p_from, const Vector3 &p_to_or_dir, bool p_ray) {
	BruteHit best;
	const Vector3 n = p_ray ? p_to_or_dir : (p_to_or_dir - p_from).normalized();
	for (int i = 0; i < p_faces.size(); i++) {
		const TriangleFace &f = p_faces[i];
		Vector3 p;
		const bool hit = p_ray ? f.intersects_ray(p_from, p_to_or_dir, &p) : f.intersects_segment(p_from, p_to_or_dir, &p);
		if (hit && (!best.hit || n.dot(p) < best.key)) {
			best.hit = true;
			best.key = n.dot(p);
			best.face = i;
			best.point = p;
		}
	}
	return best;
}

TEST_F(TriangleMeshTest, MatchesBruteForce) {
	// A bumpy terrain grid (shared, welded corners) plus loose triangles.
	RandomPCG rng(2024);
	Vector<Vector3> soup;
	Vector<int32_t> surfaces;
	const int grid = 24;
	const auto height = [](int p_x, int p_z) { return (real_t)((p_x * 7 + p_z * 13) % 5) * 0.3f; };
	for (int x = 0; x < grid; x++) {
		for (int z = 0; z < grid; z++) {
			const Vector3 p00(x, height(x, z), z), p10(x + 1, height(x + 1, z), z);
			const Vector3 p01(x, height(x, z + 1), z + 1), p11(x + 1, height(x + 1, z + 1), z + 1);
			soup.push_back(p00);
			soup.push_back(p10);
			soup.push_back(p11);
			soup.push_back(p00);
			soup.push_back(p11);
			soup.push_back(p01);
			surfaces.push_back(0);
			surfaces.push_back(0);
		}
	}
	for (int i = 0; i < 400; i++) {
		const Vector3 c(rng.random(0.0f, (float)grid), rng.random(-2.0f, 6.0f), rng.random(0.0f, (float)grid));
		for (int j = 0; j < 3; j++) {
			soup.push_back(c + Vector3(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f)));
		}
		surfaces.push_back(1 + i);
	}
	const Ref<TriangleMesh> mesh = make(soup, surfaces);
	const Vector<TriangleFace> faces = mesh->get_faces();
	ASSERT_EQ(faces.size(), soup.size() / 3);
	EXPECT_LT(mesh->get_vertices().size(), soup.size() / 2); // The grid is welded.

	int hits = 0;
	for (int i = 0; i < 1500; i++) {
		const Vector3 from(rng.random(-2.0f, grid + 2.0f), rng.random(-4.0f, 10.0f), rng.random(-2.0f, grid + 2.0f));
		const Vector3 to(rng.random(-2.0f, grid + 2.0f), rng.random(-4.0f, 10.0f), rng.random(-2.0f, grid + 2.0f));
		const bool ray = (i % 2) == 1;
		const Vector3 arg = ray ? (to - from) * 0.1f : to;
		const BruteHit expected = _brute_force(faces, from, arg, ray);

		Vector3 point, normal;
		int32_t surface = -1, face = -1;
		const bool hit = ray ? mesh->intersect_ray(from, arg, point, normal, &surface, &face) : mesh->intersect_segment(from, arg, point, normal, &surface, &face);
		ASSERT_EQ(hit, expected.hit) << i;
		if (!hit) {
			continue;
		}
		hits++;
		const Vector3 n = ray ? arg : (arg - from).normalized();
		// Equal keys may be won by another triangle in walk order.
		EXPECT_EQ(n.dot(point), expected.key) << i;
		if (face == expected.face) {
			EXPECT_EQ(point, expected.point) << i;
		}
		ASSERT_GE(face, 0);
		ASSERT_LT(face, faces.size());
		EXPECT_EQ(surface, surfaces[face]) << i;
		const TriangleFace &f = faces[face];
		Vector3 expected_normal = (f.vertex[0] - f.vertex[2]).cross(f.vertex[0] - f.vertex[1]).normalized();
		if (n.dot(expected_normal) > 0) {
			expected_normal = -expected_normal;
		}
		EXPECT_EQ(normal, expected_normal) << i;
	}
	EXPECT_GT(hits, 300);
}

TEST_F(TriangleMeshTest, ScriptInterface) {
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	const PackedVector3Array tri = corners({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 5), Vector3(2, 0, 5), Vector3(0, 2, 5) });

	{
		ErrorCapture capture;
		EXPECT_EQ(mesh->call("create_from_faces", PackedVector3Array()), Variant(false));
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	EXPECT_EQ(mesh->call("get_faces"), Variant(PackedVector3Array()));
	EXPECT_EQ(mesh->call("create_from_faces", tri), Variant(true));
	EXPECT_EQ(mesh->call("get_faces"), Variant(tri));

	const Variant result = mesh->call("intersect_segment", Vector3(0.5f, 0.5f, 10), Vector3(0.5f, 0.5f, -10));
	ASSERT_EQ(result.get_type(), Variant::DICTIONARY);
	const Dictionary hit = result;
	const Array keys = hit.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys[0], Variant("position"));
	EXPECT_EQ(keys[1], Variant("normal"));
	EXPECT_EQ(keys[2], Variant("face_index"));
	EXPECT_EQ(hit["position"], Variant(Vector3(0.5f, 0.5f, 5)));
	EXPECT_EQ(hit["normal"], Variant(Vector3(0, 0, 1)));
	EXPECT_EQ(hit["face_index"], Variant(1));

	const Dictionary ray_hit = mesh->call("intersect_ray", Vector3(0.5f, 0.5f, -10), Vector3(0, 0, 1));
	EXPECT_EQ(ray_hit["position"], Variant(Vector3(0.5f, 0.5f, 0)));
	EXPECT_EQ(ray_hit["normal"], Variant(Vector3(0, 0, -1)));
	EXPECT_EQ(ray_hit["face_index"], Variant(0));

	EXPECT_TRUE(Dictionary(mesh->call("intersect_ray", Vector3(0.5f, 0.5f, -10), Vector3())).is_empty());
	EXPECT_TRUE(Dictionary(mesh->call("intersect_segment", Vector3(5, 5, 5), Vector3(5, 5, 5))).is_empty());
}
