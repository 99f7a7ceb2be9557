// The renderer-independent resources: test and white texture data, the test
// cube, sphere arrays and the boot splash rectangle.

#include "servers/rendering/rendering_server_test_resources.h"

#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

TEST(RenderingServerTestResources, TestTextureDrawsAGradientCrossedByGridLines) {
	const Ref<Image> image = rendering_server_test_texture_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 256);
	EXPECT_EQ(image->get_height(), 256);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	EXPECT_FALSE(image->has_mipmaps());
	const Vector<uint8_t> data = image->get_data();
	ASSERT_EQ(data.size(), 256 * 256 * 3);

	struct Case {
		int x, y;
		uint8_t r, g, b;
	};
	const Case cases[] = {
		{ 0, 0, 0, 255, 0 }, // grid corner
		{ 40, 40, 215, 40, 40 }, // between the lines
		{ 33, 40, 40, 219, 33 }, // on a vertical line (x mod 32 = 1)
		{ 34, 40, 218, 34, 40 }, // just past it
		{ 255, 255, 0, 255, 255 }, // last pixel: c = 0
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		const int at = (c.y * 256 + c.x) * 3;
		EXPECT_EQ(data[at], c.r);
		EXPECT_EQ(data[at + 1], c.g);
		EXPECT_EQ(data[at + 2], c.b);
	}

	const Ref<Image> white = rendering_server_white_texture_image();
	EXPECT_EQ(white->get_width(), 4);
	EXPECT_EQ(white->get_height(), 4);
	EXPECT_EQ(white->get_format(), Image::FORMAT_RGB8);
	const Vector<uint8_t> white_data = white->get_data();
	ASSERT_EQ(white_data.size(), 48);
	for (int i = 0; i < 48; i++) {
		EXPECT_EQ(white_data[i], 255);
	}
}

TEST(RenderingServerTestResources, TestCubeFacesPointOutwardsWithSharedNormalsAndTangents) {
	const RenderingServerTestCube cube = rendering_server_test_cube();
	ASSERT_EQ(cube.vertices.size(), 36);
	ASSERT_EQ(cube.normals.size(), 36);
	ASSERT_EQ(cube.tangents.size(), 36 * 4);
	ASSERT_EQ(cube.uvs.size(), 36);
	ASSERT_EQ(cube.indices.size(), 36);

	// Face 0: corners (1,1,1), (1,1,-1), (1,-1,-1), (1,-1,1) added as 0,1,2,2,3,0.
	const Vector3 face0[6] = { Vector3(1, 1, 1), Vector3(1, 1, -1), Vector3(1, -1, -1), Vector3(1, -1, -1), Vector3(1, -1, 1), Vector3(1, 1, 1) };
	const Vector3 uv0[6] = { Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0) };
	for (int k = 0; k < 6; k++) {
		EXPECT_EQ(cube.vertices[k], face0[k]);
		EXPECT_EQ(cube.uvs[k], uv0[k]);
	}

	const Vector3 normals[6] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1) };
	for (int i = 0; i < 6; i++) {
		SCOPED_TRACE(i);
		const Vector3 n = normals[i];
		for (int k = i * 6; k < i * 6 + 6; k++) {
			EXPECT_EQ(cube.normals[k], n);
			// Every corner lies on the face's plane, one unit out.
			EXPECT_EQ(cube.vertices[k].dot(n), 1);
			EXPECT_EQ(cube.tangents[k * 4 + 0], n.y);
			EXPECT_EQ(cube.tangents[k * 4 + 1], n.z);
			EXPECT_EQ(cube.tangents[k * 4 + 2], n.x);
			EXPECT_EQ(cube.tangents[k * 4 + 3], 1);
			EXPECT_EQ(cube.indices[k], k);
		}
		// Both triangles wind the same way seen from outside.
		for (int t = 0; t < 2; t++) {
			const int k = i * 6 + t * 3;
			const Vector3 winding = (cube.vertices[k + 1] - cube.vertices[k]).cross(cube.vertices[k + 2] - cube.vertices[k]);
			EXPECT_LT(winding.dot(n), 0);
		}
	}
}

TEST(RenderingServerTestResources, SphereVerticesLieOnTheRadius) {
	Vector<Vector3> vertices;
	Vector<Vector3> normals;
	rendering_server_sphere_arrays(2, 4, 1.0f, vertices, normals);
	ASSERT_EQ(vertices.size(), 48);
	ASSERT_EQ(normals.size(), 48);
	for (int i = 0; i < 48; i++) {
		EXPECT_NEAR(normals[i].length(), 1.0, 1e-6);
		EXPECT_EQ(vertices[i], normals[i]);
	}
	// The first quad starts at the south pole: A, B, C, C, D, A.
	EXPECT_EQ(normals[0], normals[5]);
	EXPECT_EQ(normals[2], normals[3]);
	EXPECT_NEAR(normals[0].y, -1.0, 1e-6);

	rendering_server_sphere_arrays(3, 5, 2.5f, vertices, normals);
	ASSERT_EQ(vertices.size(), 90);
	for (int i = 0; i < 90; i++) {
		EXPECT_EQ(vertices[i], normals[i] * 2.5f);
	}

	// No latitudes or longitudes: nothing (the surface builder reports the
	// empty arrays); a count beyond an array's reach is refused.
	ErrorCapture errors;
	const int counts[][2] = { { 0, 4 }, { 4, 0 }, { -1, 4 }, { 1 << 20, 1 << 20 } };
	for (const auto &c : counts) {
		rendering_server_sphere_arrays(c[0], c[1], 1.0f, vertices, normals);
		EXPECT_TRUE(vertices.is_empty());
		EXPECT_TRUE(normals.is_empty());
	}
	EXPECT_EQ(errors.errors.size(), 1u);
}

TEST(RenderingServerTestResources, SplashRectanglePerStretchMode) {
	struct Case {
		int mode;
		Vector2 image;
		Vector2 window;
		Rect2 rect;
	};
	const Case cases[] = {
		{ 0, Vector2(100, 50), Vector2(400, 300), Rect2(150, 125, 100, 50) },
		{ 0, Vector2(101, 51), Vector2(400, 300), Rect2(149, 124, 101, 51) }, // position floored
		{ 1, Vector2(100, 50), Vector2(400, 300), Rect2(-100, 0, 600, 300) }, // wider than high
		{ 1, Vector2(100, 50), Vector2(300, 400), Rect2(0, 125, 300, 150) }, // higher than wide
		{ 2, Vector2(100, 50), Vector2(400, 300), Rect2(0, 50, 400, 200) },
		{ 3, Vector2(100, 50), Vector2(400, 300), Rect2(-100, 0, 600, 300) },
		{ 4, Vector2(100, 50), Vector2(400, 300), Rect2(-100, 0, 600, 300) },
		{ 4, Vector2(50, 100), Vector2(400, 300), Rect2(0, -250, 400, 800) },
		{ 5, Vector2(100, 50), Vector2(400, 300), Rect2(0, 0, 400, 300) },
		{ 6, Vector2(100, 50), Vector2(400, 300), Rect2() },
		{ 7, Vector2(100, 50), Vector2(400, 300), Rect2() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " window " << c.window.x << "x" << c.window.y);
		EXPECT_EQ(splash_rect_for_stretch_mode(c.image, c.window, RenderingServer::SplashStretchMode(c.mode)), c.rect);
	}
}

TEST(RenderingServerTestResources, GlobalParameterTypesMapToShaderTypes) {
	using RS = RenderingServer;
	using SL = ShaderLanguage;
	const struct {
		int type;
		SL::DataType shader_type;
	} cases[] = {
		{ RS::GLOBAL_VAR_TYPE_BOOL, SL::TYPE_BOOL },
		{ RS::GLOBAL_VAR_TYPE_BVEC2, SL::TYPE_BVEC2 },
		{ RS::GLOBAL_VAR_TYPE_BVEC3, SL::TYPE_BVEC3 },
		{ RS::GLOBAL_VAR_TYPE_BVEC4, SL::TYPE_BVEC4 },
		{ RS::GLOBAL_VAR_TYPE_INT, SL::TYPE_INT },
		{ RS::GLOBAL_VAR_TYPE_IVEC2, SL::TYPE_IVEC2 },
		{ RS::GLOBAL_VAR_TYPE_IVEC3, SL::TYPE_IVEC3 },
		{ RS::GLOBAL_VAR_TYPE_IVEC4, SL::TYPE_IVEC4 },
		{ RS::GLOBAL_VAR_TYPE_RECT2I, SL::TYPE_IVEC4 },
		{ RS::GLOBAL_VAR_TYPE_UINT, SL::TYPE_UINT },
		{ RS::GLOBAL_VAR_TYPE_UVEC2, SL::TYPE_UVEC2 },
		{ RS::GLOBAL_VAR_TYPE_UVEC3, SL::TYPE_UVEC3 },
		{ RS::GLOBAL_VAR_TYPE_UVEC4, SL::TYPE_UVEC4 },
		{ RS::GLOBAL_VAR_TYPE_FLOAT, SL::TYPE_FLOAT },
		{ RS::GLOBAL_VAR_TYPE_VEC2, SL::TYPE_VEC2 },
		{ RS::GLOBAL_VAR_TYPE_VEC3, SL::TYPE_VEC3 },
		{ RS::GLOBAL_VAR_TYPE_VEC4, SL::TYPE_VEC4 },
		{ RS::GLOBAL_VAR_TYPE_COLOR, SL::TYPE_VEC4 },
		{ RS::GLOBAL_VAR_TYPE_RECT2, SL::TYPE_VEC4 },
		{ RS::GLOBAL_VAR_TYPE_MAT2, SL::TYPE_MAT2 },
		{ RS::GLOBAL_VAR_TYPE_MAT3, SL::TYPE_MAT3 },
		{ RS::GLOBAL_VAR_TYPE_MAT4, SL::TYPE_MAT4 },
		{ RS::GLOBAL_VAR_TYPE_TRANSFORM_2D, SL::TYPE_MAT3 },
		{ RS::GLOBAL_VAR_TYPE_TRANSFORM, SL::TYPE_MAT4 },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER2D, SL::TYPE_SAMPLER2D },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER2DARRAY, SL::TYPE_SAMPLER2DARRAY },
		{ RS::GLOBAL_VAR_TYPE_SAMPLER3D, SL::TYPE_SAMPLER3D },
		{ RS::GLOBAL_VAR_TYPE_SAMPLERCUBE, SL::TYPE_SAMPLERCUBE },
		{ RS::GLOBAL_VAR_TYPE_SAMPLEREXT, SL::TYPE_SAMPLEREXT },
		// Outside the enumeration: the invalid type, never a read past the table.
		{ RS::GLOBAL_VAR_TYPE_MAX, SL::TYPE_MAX },
		{ 31, SL::TYPE_MAX },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(global_parameter_shader_type(RS::GlobalShaderParameterType(c.type)), c.shader_type) << c.type;
	}
	// The data types keep the numbers that the language's tables index.
	EXPECT_EQ(SL::TYPE_BOOL, 1);
	EXPECT_EQ(SL::TYPE_SAMPLER2D, 20);
	EXPECT_EQ(SL::TYPE_SAMPLEREXT, 31);
	EXPECT_EQ(SL::TYPE_MAX, 33);
}

namespace {

// Keeps the surface records that reach the server.
class TestResourceCaptureServer : public RecordingRenderingServer {
public:
	std::vector<SurfaceData> surfaces;
	void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) override {
		RecordingRenderingServer::mesh_add_surface(p_mesh, p_surface);
		surfaces.push_back(p_surface);
	}
};

} // namespace

TEST(RenderingServerTestResources, TheServerMakesEachTextureOnceAndAMeshPerCall) {
	ErrorCapture errors;
	TestResourceCaptureServer *server = memnew(TestResourceCaptureServer);
	server->reply("texture_2d_create", RID::from_uint64(41));
	EXPECT_EQ(server->get_test_texture(), RID::from_uint64(41));
	EXPECT_EQ(server->get_test_texture(), RID::from_uint64(41));
	server->reply("texture_2d_create", RID::from_uint64(42));
	EXPECT_EQ(server->get_white_texture(), RID::from_uint64(42));
	EXPECT_EQ(server->get_white_texture(), RID::from_uint64(42));
	const std::vector<Array> made = server->calls_of("texture_2d_create");
	ASSERT_EQ(made.size(), 2u);
	const Image *test_image = Object::cast_to<Image>(made[0][0].operator Object *());
	const Image *white_image = Object::cast_to<Image>(made[1][0].operator Object *());
	ASSERT_NE(test_image, nullptr);
	ASSERT_NE(white_image, nullptr);
	EXPECT_EQ(test_image->get_width(), 256);
	EXPECT_EQ(white_image->get_width(), 4);

	// Every sphere is a new mesh with one surface of triangles, no indices.
	server->reply("mesh_create", RID::from_uint64(50));
	EXPECT_EQ(server->make_sphere_mesh(2, 4, 1.0f), RID::from_uint64(50));
	EXPECT_EQ(server->make_sphere_mesh(2, 4, 1.0f), RID::from_uint64(50));
	EXPECT_EQ(server->calls_of("mesh_create").size(), 2u);
	ASSERT_EQ(server->surfaces.size(), 2u);
	EXPECT_EQ(server->surfaces[0].primitive, RenderingServer::PRIMITIVE_TRIANGLES);
	EXPECT_EQ(server->surfaces[0].vertex_count, 48u);
	EXPECT_EQ(server->surfaces[0].index_count, 0u);
	EXPECT_TRUE(server->surfaces[0].format & RenderingServer::ARRAY_FORMAT_NORMAL);

	// The test cube: 36 indexed corners with normals, tangents and UVs, and
	// the test material on its surface.
	server->surfaces.clear();
	server->reply("mesh_create", RID::from_uint64(60));
	EXPECT_EQ(server->_build_test_cube(), RID::from_uint64(60));
	ASSERT_EQ(server->surfaces.size(), 1u);
	const RenderingServer::SurfaceData &cube = server->surfaces[0];
	EXPECT_EQ(cube.primitive, RenderingServer::PRIMITIVE_TRIANGLES);
	EXPECT_EQ(cube.vertex_count, 36u);
	EXPECT_EQ(cube.index_count, 36u);
	const uint64_t wanted = RenderingServer::ARRAY_FORMAT_VERTEX | RenderingServer::ARRAY_FORMAT_NORMAL | RenderingServer::ARRAY_FORMAT_TANGENT | RenderingServer::ARRAY_FORMAT_TEX_UV | RenderingServer::ARRAY_FORMAT_INDEX;
	EXPECT_EQ(cube.format & wanted, wanted);
	const std::vector<Array> materials = server->calls_of("mesh_surface_set_material");
	ASSERT_EQ(materials.size(), 1u);
	EXPECT_EQ(RID(materials[0][0]), RID::from_uint64(60));
	EXPECT_EQ(int(materials[0][1]), 0);
	EXPECT_TRUE(errors.errors.empty());

	// No latitudes: the surface builder refuses the empty arrays and the mesh
	// stays without surfaces.
	server->surfaces.clear();
	server->make_sphere_mesh(0, 4, 1.0f);
	EXPECT_TRUE(server->surfaces.empty());
	EXPECT_EQ(count_text(errors, "Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA"), 1);
	memdelete(server);
}
