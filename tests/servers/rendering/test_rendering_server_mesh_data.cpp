#include "core/math/geometry_3d.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps what the polygon-data operations hand on through the interface.
class MeshDataCaptureServer : public RecordingRenderingServer {
public:
	struct Added {
		RID mesh;
		PrimitiveType primitive;
		Array arrays;
		Array blend_shapes;
		Dictionary lods;
		uint64_t flags;
	};
	std::vector<Added> added;
	std::vector<Geometry3D::PolyhedronMesh> polygon_data;
	bool pass_polygon_data_on = true;

	void mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, BitField<ArrayFormat> p_compress_format) override {
		added.push_back({ p_mesh, p_primitive, p_arrays, p_blend_shapes, p_lods, (uint64_t)p_compress_format });
	}
	void mesh_add_surface_from_mesh_data(RID p_mesh, const Geometry3D::PolyhedronMesh &p_mesh_data) override {
		polygon_data.push_back(p_mesh_data);
		if (pass_polygon_data_on) {
			RecordingRenderingServer::mesh_add_surface_from_mesh_data(p_mesh, p_mesh_data);
		}
	}
};

Geometry3D::PolyhedronMesh::Face polygon_face(const Vector3 &p_normal, std::initializer_list<int32_t> p_indices) {
	Geometry3D::PolyhedronMesh::Face face;
	face.plane = Plane(p_normal, 0.0f);
	for (const int32_t index : p_indices) {
		face.indices.push_back(index);
	}
	return face;
}

TEST(RenderingServerMeshDataTest, FacesAreFannedIntoFlatTriangles) {
	MeshDataCaptureServer server;
	Geometry3D::PolyhedronMesh data;
	for (int i = 0; i < 6; i++) {
		data.vertices.push_back(Vector3(i, i * 2, i * 3));
	}
	const Vector3 up(0, 1, 0), side(1, 0, 0);
	data.faces.push_back(polygon_face(up, { 0, 1, 2, 3, 4 }));
	data.faces.push_back(polygon_face(side, { 5, 0 })); // too few corners: nothing
	data.faces.push_back(polygon_face(side, { 5, 4, 3 }));

	const RID mesh = RID::from_uint64(12);
	server.mesh_add_surface_from_mesh_data(mesh, data);
	ASSERT_EQ(server.added.size(), 1u);
	const MeshDataCaptureServer::Added &added = server.added[0];
	EXPECT_EQ(added.mesh, mesh);
	EXPECT_EQ(added.primitive, RenderingServer::PRIMITIVE_TRIANGLES);
	EXPECT_TRUE(added.blend_shapes.is_empty());
	EXPECT_TRUE(added.lods.is_empty());
	EXPECT_EQ(added.flags, 0u);

	ASSERT_EQ(added.arrays.size(), RenderingServer::ARRAY_MAX);
	for (int slot = RenderingServer::ARRAY_TANGENT; slot < (int)RenderingServer::ARRAY_MAX; slot++) {
		EXPECT_EQ(added.arrays[slot].get_type(), Variant::NIL) << slot;
	}
	ASSERT_EQ(added.arrays[RenderingServer::ARRAY_VERTEX].get_type(), Variant::PACKED_VECTOR3_ARRAY);
	ASSERT_EQ(added.arrays[RenderingServer::ARRAY_NORMAL].get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const Vector<Vector3> vertices = added.arrays[RenderingServer::ARRAY_VERTEX];
	const Vector<Vector3> normals = added.arrays[RenderingServer::ARRAY_NORMAL];

	// (0,1,2), (0,2,3), (0,3,4) from the first face, (5,4,3) from the last.
	const int corners[] = { 0, 1, 2, 0, 2, 3, 0, 3, 4, 5, 4, 3 };
	ASSERT_EQ(vertices.size(), 12);
	ASSERT_EQ(normals.size(), 12);
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(vertices[i], data.vertices[corners[i]]) << i;
		EXPECT_EQ(normals[i], i < 9 ? up : side) << i;
	}

	// Polygon data without faces still adds one, empty, surface.
	server.mesh_add_surface_from_mesh_data(mesh, Geometry3D::PolyhedronMesh());
	ASSERT_EQ(server.added.size(), 2u);
	EXPECT_TRUE(Vector<Vector3>(server.added[1].arrays[RenderingServer::ARRAY_VERTEX]).is_empty());
	EXPECT_EQ(server.added[1].arrays[RenderingServer::ARRAY_VERTEX].get_type(), Variant::PACKED_VECTOR3_ARRAY);
}

TEST(RenderingServerMeshDataTest, FaceNamingAMissingVertexAddsNothing) {
	MeshDataCaptureServer server;
	ErrorCapture capture;
	for (const int32_t bad : { 3, -1 }) {
		Geometry3D::PolyhedronMesh data;
		data.vertices.push_back(Vector3());
		data.vertices.push_back(Vector3(1, 0, 0));
		data.vertices.push_back(Vector3(0, 1, 0));
		data.faces.push_back(polygon_face(Vector3(0, 0, 1), { 0, 1, 2 }));
		data.faces.push_back(polygon_face(Vector3(0, 0, 1), { 0, 2, bad }));
		server.mesh_add_surface_from_mesh_data(RID::from_uint64(3), data);
	}
	EXPECT_TRUE(server.added.empty());
	EXPECT_EQ(capture.errors.size(), 2u);
}

TEST(RenderingServerMeshDataTest, PlanesBuildTheConvexSolidThroughTheInterface) {
	MeshDataCaptureServer server;
	server.pass_polygon_data_on = false;
	const RID mesh = RID::from_uint64(4);
	server.mesh_add_surface_from_planes(mesh, Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	ASSERT_EQ(server.polygon_data.size(), 1u);
	EXPECT_EQ(server.polygon_data[0].faces.size(), 6u);
	EXPECT_EQ(server.polygon_data[0].vertices.size(), 8u);
	EXPECT_TRUE(server.added.empty());

	// Passed on, the box gives 6 faces of 2 triangles.
	server.pass_polygon_data_on = true;
	server.mesh_add_surface_from_planes(mesh, Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	ASSERT_EQ(server.added.size(), 1u);
	const Vector<Vector3> vertices = server.added[0].arrays[RenderingServer::ARRAY_VERTEX];
	EXPECT_EQ(vertices.size(), 36);
	for (const Vector3 &vertex : vertices) {
		EXPECT_FLOAT_EQ(Math::abs(vertex.x), 1.0f);
		EXPECT_FLOAT_EQ(Math::abs(vertex.z), 3.0f);
	}
}

} // namespace
