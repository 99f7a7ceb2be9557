#include "servers/rendering/rendering_server.h"

#include "core/error/error_macros.h"

// One flat-shaded surface of triangles from polygon data: each face of n
// indices is fanned from its first index into n - 2 triangles, every corner
// carrying the face's normal. Faces of fewer than three indices add nothing.
void RenderingServer::mesh_add_surface_from_mesh_data(RID p_mesh, const Geometry3D::PolyhedronMesh &p_mesh_data) {
	const int64_t vertex_count = (int64_t)p_mesh_data.vertices.size();
	Vector<Vector3> vertices;
	Vector<Vector3> normals;

	for (const Geometry3D::PolyhedronMesh::Face &face : p_mesh_data.faces) {
		if (face.indices.size() < 3) {
			continue;
		}
		// An index outside the vertex list would read past it: refuse the
		// whole surface instead.
		for (const int32_t index : face.indices) {
			ERR_FAIL_INDEX_MSG(index, vertex_count, "A face of the polygon data names a vertex it does not have; no surface is added.");
		}
		for (uint32_t k = 2; k < face.indices.size(); k++) {
			const int32_t corners[3] = { face.indices[0], face.indices[k - 1], face.indices[k] };
			for (const int32_t corner : corners) {
				vertices.push_back(p_mesh_data.vertices[corner]);
				normals.push_back(face.plane.normal);
			}
		}
	}

	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;
	mesh_add_surface_from_arrays(p_mesh, PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), 0);
}

// One surface for the convex solid that the planes bound.
void RenderingServer::mesh_add_surface_from_planes(RID p_mesh, const Vector<Plane> &p_planes) {
	const Geometry3D::PolyhedronMesh mesh_data = Geometry3D::build_convex_mesh(p_planes);
	mesh_add_surface_from_mesh_data(p_mesh, mesh_data);
}
