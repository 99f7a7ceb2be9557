// The mesh surface array format: offsets and strides, building records from
// arrays, reading them back, the surface dictionary and the version upgrade.

#include "servers/rendering/rendering_server.h"

#include "core/object/class_db.h"
#include "support/recording_rendering_server.h"

#include "core/math/color.h"
#include "core/variant/variant.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstring>

using RS = RenderingServer;

namespace {

Array surf_empty_arrays() {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	return arrays;
}

uint16_t surf_u16(const Vector<uint8_t> &p_data, int64_t p_byte) {
	uint16_t v;
	memcpy(&v, p_data.ptr() + p_byte, 2);
	return v;
}

// Answers the surface queries from a stored record and keeps the records it is given.
class SurfaceTestServer : public RecordingRenderingServer {
public:
	SurfaceData stored;
	int blend_shape_count = 0;
	std::vector<SurfaceData> added;
	std::vector<SurfaceData> created;
	int created_blend_shape_count = -1;

	SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override {
		RecordingRenderingServer::mesh_get_surface(p_mesh, p_surface);
		return stored;
	}
	int mesh_get_blend_shape_count(RID p_mesh) const override {
		RecordingRenderingServer::mesh_get_blend_shape_count(p_mesh);
		return blend_shape_count;
	}
	void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) override {
		RecordingRenderingServer::mesh_add_surface(p_mesh, p_surface);
		added.push_back(p_surface);
	}
	RID mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count) override {
		RecordingRenderingServer::mesh_create_from_surfaces(p_surfaces, p_blend_shape_count);
		for (const SurfaceData &surface : p_surfaces) {
			created.push_back(surface);
		}
		created_blend_shape_count = p_blend_shape_count;
		return RID();
	}

	// The record and dictionary forms, through the server's wrappers.
	Dictionary to_dict(const SurfaceData &p_surface) {
		stored = p_surface;
		return _mesh_get_surface(RID(), 0);
	}
	SurfaceData from_dict(const Dictionary &p_surface) {
		_mesh_add_surface(RID(), p_surface);
		return added.back();
	}
	TypedArray<Array> blend_shapes_of(const SurfaceData &p_surface, int p_count) {
		stored = p_surface;
		blend_shape_count = p_count;
		return mesh_surface_get_blend_shape_arrays(RID(), 0);
	}
	Dictionary lods_of(const SurfaceData &p_surface) {
		stored = p_surface;
		return mesh_surface_get_lods(RID(), 0);
	}
};

class RenderingSurfaceTest : public ::testing::Test {
protected:
	SurfaceTestServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
		server = memnew(SurfaceTestServer);
	}
	void TearDown() override {
		memdelete(server);
	}
};

using RenderingSurfaceFormat = RenderingSurfaceTest;
using RenderingSurfaceBuilder = RenderingSurfaceTest;
using RenderingSurfaceRoundTrip = RenderingSurfaceTest;
using RenderingSurfaceBlendShapes = RenderingSurfaceTest;
using RenderingSurfaceLods = RenderingSurfaceTest;
using RenderingSurfaceDecoder = RenderingSurfaceTest;
using RenderingSurfaceDictionary = RenderingSurfaceTest;
using RenderingSurfaceUpgrade = RenderingSurfaceTest;

struct SurfaceLayout {
	uint32_t offsets[RS::ARRAY_MAX];
	uint32_t vertex = 0, normal = 0, attrib = 0, skin = 0;
};

SurfaceLayout surf_layout(const RenderingServer *p_server, uint64_t p_format, int p_vertex_len, int p_index_len) {
	SurfaceLayout l;
	p_server->mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, l.offsets, l.vertex, l.normal, l.attrib, l.skin);
	return l;
}

} // namespace

TEST_F(RenderingSurfaceFormat, ConstantsHaveTheirValues) {
	EXPECT_EQ((uint64_t)RS::ARRAY_FLAG_USE_2D_VERTICES, 33554432u);
	EXPECT_EQ((uint64_t)RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 536870912u);
	EXPECT_EQ((uint64_t)RS::ARRAY_FLAG_FORMAT_VERSION_2, 34359738368ull);
	EXPECT_EQ((uint64_t)RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION, 34359738368ull);
	EXPECT_EQ((int)RS::ARRAY_FORMAT_CUSTOM3_SHIFT, 22);
	EXPECT_EQ((int)RS::ARRAY_COMPRESS_FLAGS_BASE, 25);
	EXPECT_EQ((int)RS::NO_INDEX_ARRAY, -1);
	EXPECT_EQ((int)RS::MAX_MESH_SURFACES, 256);
}

TEST_F(RenderingSurfaceFormat, OffsetsAndStrides) {
	const uint64_t vnt = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT;
	const uint64_t attribs = RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_CUSTOM0 | ((uint64_t)RS::ARRAY_CUSTOM_RGB_FLOAT << RS::ARRAY_FORMAT_CUSTOM0_SHIFT);
	struct Case {
		uint64_t format;
		uint32_t vertex, normal, attrib;
		uint32_t normal_offset, tangent_offset, uv_offset, custom_offset;
	} cases[] = {
		{ vnt, 12, 8, 0, 120, 124, 0, 0 },
		{ vnt | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 8, 4, 0, 80, 84, 0, 0 },
		{ attribs, 0, 0, 24, 0, 0, 4, 12 },
		{ attribs | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 0, 0, 20, 0, 0, 4, 8 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format);
		const SurfaceLayout l = surf_layout(server, c.format, 10, 0);
		EXPECT_EQ(l.vertex, c.vertex);
		EXPECT_EQ(l.normal, c.normal);
		EXPECT_EQ(l.attrib, c.attrib);
		EXPECT_EQ(l.offsets[RS::ARRAY_NORMAL], c.normal_offset);
		EXPECT_EQ(l.offsets[RS::ARRAY_TANGENT], c.tangent_offset);
		EXPECT_EQ(l.offsets[RS::ARRAY_TEX_UV], c.uv_offset);
		EXPECT_EQ(l.offsets[RS::ARRAY_CUSTOM0], c.custom_offset);
		EXPECT_EQ(server->mesh_surface_get_format_attribute_stride(c.format, 10), c.attrib);
		EXPECT_EQ(server->mesh_surface_get_format_normal_tangent_stride(c.format, 10), c.normal);
	}

	// Vertex buffer sizes of 200 and 120 bytes for the two position layouts.
	Array arrays = surf_empty_arrays();
	PackedVector3Array positions, normals;
	for (int i = 0; i < 10; i++) {
		positions.push_back(Vector3(i, -i, 0.5f * i));
		normals.push_back(Vector3(0, 0, 1));
	}
	arrays[RS::ARRAY_VERTEX] = positions;
	arrays[RS::ARRAY_NORMAL] = normals;
	RS::SurfaceData plain, compressed;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&plain, RS::PRIMITIVE_POINTS, arrays), OK);
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&compressed, RS::PRIMITIVE_POINTS, arrays, Array(), Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
	EXPECT_EQ(plain.vertex_data.size(), 200);
	EXPECT_EQ(compressed.vertex_data.size(), 120);
}

TEST_F(RenderingSurfaceFormat, IndexStrideAndOffsetQueries) {
	struct Case {
		uint64_t format;
		int vertex_len;
		uint32_t stride;
	} cases[] = {
		{ RS::ARRAY_FORMAT_INDEX, 65536, 2 },
		{ RS::ARRAY_FORMAT_INDEX, 65537, 4 },
		{ RS::ARRAY_FORMAT_INDEX, 0, 4 },
		{ RS::ARRAY_FORMAT_VERTEX, 100, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->mesh_surface_get_format_index_stride(c.format, c.vertex_len), c.stride) << c.vertex_len;
	}

	ErrorCapture capture;
	EXPECT_EQ(server->mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 10, 13), 0u);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("p_array_index"), std::string::npos);
	EXPECT_EQ(server->mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 10, 12), 0u);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(RenderingSurfaceBuilder, RefusesBadArrays) {
	PackedVector3Array tri = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) };
	PackedFloat32Array tangents = { 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1 };

	struct Case {
		const char *name;
		int primitive;
		int array_count;
		Variant vertex, normal, tangent, color, bones;
		uint64_t flags;
		Error expected;
		const char *report;
	} cases[] = {
		{ "12 arrays", RS::PRIMITIVE_TRIANGLES, 12, tri, Variant(), Variant(), Variant(), Variant(), 0, ERR_INVALID_PARAMETER, "Condition \"p_arrays.size() != RenderingServer::ARRAY_MAX\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "primitive 5", 5, 13, tri, Variant(), Variant(), Variant(), Variant(), 0, ERR_INVALID_PARAMETER, nullptr },
		{ "3D with 2D flag", RS::PRIMITIVE_TRIANGLES, 13, tri, Variant(), Variant(), Variant(), Variant(), RS::ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER, "Condition \"p_compress_format & ARRAY_FLAG_USE_2D_VERTICES\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "vertex of ints", RS::PRIMITIVE_TRIANGLES, 13, PackedInt32Array({ 1, 2 }), Variant(), Variant(), Variant(), Variant(), 0, ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array." },
		{ "no vertices", RS::PRIMITIVE_TRIANGLES, 13, PackedVector3Array(), Variant(), Variant(), Variant(), Variant(), 0, ERR_INVALID_DATA, "Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA" },
		{ "float bones", RS::PRIMITIVE_TRIANGLES, 13, tri, Variant(), Variant(), Variant(), PackedFloat32Array({ 0, 0, 0, 0 }), 0, ERR_INVALID_DATA, "Bones array must be a PackedInt32Array." },
		{ "compressed tangents without normals", RS::PRIMITIVE_TRIANGLES, 13, tri, Variant(), tangents, Variant(), Variant(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array." },
		{ "compressed normals without vertices", RS::PRIMITIVE_TRIANGLES, 13, Variant(), tri, Variant(), Variant(), Variant(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array." },
		{ "short colors", RS::PRIMITIVE_TRIANGLES, 13, tri, Variant(), Variant(), PackedColorArray({ Color(1, 0, 0) }), Variant(), 0, ERR_INVALID_DATA, "Invalid array format for surface." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Array arrays;
		arrays.resize(c.array_count);
		arrays[RS::ARRAY_VERTEX] = c.vertex;
		arrays[RS::ARRAY_NORMAL] = c.normal;
		arrays[RS::ARRAY_TANGENT] = c.tangent;
		arrays[RS::ARRAY_COLOR] = c.color;
		arrays[RS::ARRAY_BONES] = c.bones;
		RS::SurfaceData sd;
		sd.vertex_count = 77; // A failure leaves the record alone.
		ErrorCapture capture;
		EXPECT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PrimitiveType(c.primitive), arrays, Array(), Dictionary(), c.flags), c.expected);
		EXPECT_EQ(sd.vertex_count, 77u);
		EXPECT_FALSE(capture.errors.empty());
		if (c.report) {
			EXPECT_EQ(count_text(capture, c.report), 1);
		}
	}
}

TEST_F(RenderingSurfaceBuilder, EmptyIndexArrayReportsEachStep) {
	Array arrays = surf_empty_arrays();
	arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	arrays[RS::ARRAY_INDEX] = PackedInt32Array();
	RS::SurfaceData sd;
	ErrorCapture capture;
	EXPECT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays), ERR_INVALID_DATA);
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), 3u);
	EXPECT_EQ(shown[0], "index_array_len==NO_INDEX_ARRAY");
	EXPECT_EQ(shown[1], "Parameter \"iw\" is null.");
	EXPECT_EQ(shown[2], "Invalid array format for surface.");
}

TEST_F(RenderingSurfaceBuilder, DerivedFlagsAndBounds) {
	// A single vertex: the AABB sits at it with the minimum size.
	{
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(1, 2, 3) });
		arrays[RS::ARRAY_NORMAL] = PackedVector3Array({ Vector3(0, 1, 0) });
		RS::SurfaceData sd;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, arrays), OK);
		EXPECT_EQ(sd.aabb.position, Vector3(1, 2, 3));
		EXPECT_EQ(sd.aabb.size, Vector3(0.00001f, 0.00001f, 0.00001f));
		// Normals without tangents get generated tangents with sign +1.
		EXPECT_TRUE(sd.format & RS::ARRAY_FORMAT_TANGENT);
		const Array back = server->mesh_create_arrays_from_surface_data(sd);
		const PackedFloat32Array tangents = back[RS::ARRAY_TANGENT];
		ASSERT_EQ(tangents.size(), 4);
		EXPECT_EQ(tangents[3], 1.0f);
		EXPECT_EQ((sd.format & (0xFFull << 35)), (uint64_t)RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
	}
	// 8 x V bone indices set the 8-weight flag by themselves.
	{
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 1, 1) });
		PackedInt32Array bones;
		PackedFloat32Array weights;
		for (int i = 0; i < 16; i++) {
			bones.push_back(i % 3);
			weights.push_back(i % 8 == 0 ? 1.0f : 0.0f);
		}
		arrays[RS::ARRAY_BONES] = bones;
		arrays[RS::ARRAY_WEIGHTS] = weights;
		RS::SurfaceData sd;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, arrays), OK);
		EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
		EXPECT_EQ(sd.skin_data.size(), 64);
		// Bones 0 (weighted by both vertices), 1 and 2 (never weighted).
		ASSERT_EQ(sd.bone_aabbs.size(), 3);
		EXPECT_EQ(sd.bone_aabbs[0].position, Vector3());
		EXPECT_LT(sd.bone_aabbs[1].size.x, 0);
	}
	// No vertex array: reported, and built with the empty-vertex flag.
	{
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_COLOR] = PackedColorArray();
		RS::SurfaceData sd;
		ErrorCapture capture;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, arrays), OK);
		EXPECT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.shown()[0].rfind("Mesh created without vertex array.", 0), 0u);
		EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	}
}

TEST_F(RenderingSurfaceBuilder, BoneIndexOutsideTheStoredRange) {
	for (float weight : { 1.0f, 0.0f }) {
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(1, 2, 3) });
		arrays[RS::ARRAY_BONES] = PackedInt32Array({ 70000, 0, 0, 0 });
		arrays[RS::ARRAY_WEIGHTS] = PackedFloat32Array({ weight, 0, 0, 0 });
		RS::SurfaceData sd;
		ErrorCapture capture;
		const Error err = server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, arrays);
		if (weight != 0.0f) {
			EXPECT_EQ(err, ERR_INVALID_DATA);
			ASSERT_EQ(capture.errors.size(), 2u);
			EXPECT_NE(capture.errors[0].error.find("total_bones"), std::string::npos);
			EXPECT_EQ(capture.shown()[1], "Invalid array format for surface.");
		} else {
			ASSERT_EQ(err, OK);
			EXPECT_EQ(surf_u16(sd.skin_data, 0), 4464);
		}
	}
}

TEST_F(RenderingSurfaceRoundTrip, PlainSurfaceEverySlot) {
	const int n = 4;
	Array arrays = surf_empty_arrays();
	PackedVector3Array positions = { Vector3(-1, 0, 2), Vector3(3, 1, 0.25f), Vector3(0, -2, 1), Vector3(0.5f, 0.5f, -0.5f) };
	PackedVector3Array normals = { Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0.6f, 0, -0.8f) };
	PackedFloat32Array tangents = { 1, 0, 0, 1, 1, 0, 0, -1, 0, 0, 1, 1, 0, 1, 0, -1 };
	PackedColorArray colors = { Color(1, 0, 0, 1), Color(0, 1, 0, 0.5f), Color(0.2f, 0.4f, 0.6f, 0.8f), Color(0, 0, 0, 0) };
	PackedVector2Array uvs = { Vector2(0, 0), Vector2(1, 0), Vector2(-3, 7), Vector2(0.5f, 0.25f) };
	PackedVector2Array uv2s = { Vector2(9, 9), Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) };
	PackedByteArray custom0;
	for (int i = 0; i < n * 4; i++) {
		custom0.push_back((uint8_t)(i * 13));
	}
	PackedFloat32Array custom1 = { 1.5f, -2, 3, 4, 5, 6, 7, 8 };
	PackedInt32Array bones = { 0, 1, 2, 3, 3, 2, 1, 0, 5, 0, 0, 0, 65535, 0, 0, 0 };
	PackedFloat32Array weights = { 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.25f, 0.75f, 0, 0, 0, 0, 0, 1 };
	PackedInt32Array indices = { 0, 1, 2, 2, 3, 0 };
	arrays[RS::ARRAY_VERTEX] = positions;
	arrays[RS::ARRAY_NORMAL] = normals;
	arrays[RS::ARRAY_TANGENT] = tangents;
	arrays[RS::ARRAY_COLOR] = colors;
	arrays[RS::ARRAY_TEX_UV] = uvs;
	arrays[RS::ARRAY_TEX_UV2] = uv2s;
	arrays[RS::ARRAY_CUSTOM0] = custom0;
	arrays[RS::ARRAY_CUSTOM1] = custom1;
	arrays[RS::ARRAY_BONES] = bones;
	arrays[RS::ARRAY_WEIGHTS] = weights;
	arrays[RS::ARRAY_INDEX] = indices;
	const uint64_t flags = ((uint64_t)RS::ARRAY_CUSTOM_RG_FLOAT << RS::ARRAY_FORMAT_CUSTOM1_SHIFT);

	RS::SurfaceData sd;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), flags), OK);
	EXPECT_EQ(sd.vertex_count, (uint32_t)n);
	EXPECT_EQ(sd.index_count, 6u);
	EXPECT_EQ(sd.index_data.size(), 12);
	// Color 4, UV 8, UV2 8, custom0 4 and custom1 8 bytes; colors are
	// truncated: an alpha of 0.5 x 255 = 127.5 stores 127.
	ASSERT_EQ(server->mesh_surface_get_format_attribute_stride(sd.format, n), 32u);
	EXPECT_EQ(sd.attribute_data[32 + 3], 127);

	ErrorCapture capture; // The bone AABB of 65535 is never reported: its weight is 1 and it is the highest bone.
	const Array back = server->mesh_create_arrays_from_surface_data(sd);
	ASSERT_EQ(back.size(), RS::ARRAY_MAX);
	EXPECT_EQ(PackedVector3Array(back[RS::ARRAY_VERTEX]), positions);
	EXPECT_EQ(PackedVector2Array(back[RS::ARRAY_TEX_UV]), uvs);
	EXPECT_EQ(PackedVector2Array(back[RS::ARRAY_TEX_UV2]), uv2s);
	EXPECT_EQ(PackedByteArray(back[RS::ARRAY_CUSTOM0]), custom0);
	EXPECT_EQ(PackedFloat32Array(back[RS::ARRAY_CUSTOM1]), custom1);
	EXPECT_EQ(PackedInt32Array(back[RS::ARRAY_BONES]), bones);
	EXPECT_EQ(PackedInt32Array(back[RS::ARRAY_INDEX]), indices);
	EXPECT_EQ(back[RS::ARRAY_CUSTOM2].get_type(), Variant::NIL);

	const PackedVector3Array normals_back = back[RS::ARRAY_NORMAL];
	const PackedFloat32Array tangents_back = back[RS::ARRAY_TANGENT];
	const PackedColorArray colors_back = back[RS::ARRAY_COLOR];
	const PackedFloat32Array weights_back = back[RS::ARRAY_WEIGHTS];
	for (int i = 0; i < n; i++) {
		EXPECT_LT(normals_back[i].distance_to(normals[i].normalized()), 1e-3f) << i;
		const Vector3 t(tangents_back[i * 4], tangents_back[i * 4 + 1], tangents_back[i * 4 + 2]);
		EXPECT_LT(t.distance_to(Vector3(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2])), 1e-3f) << i;
		EXPECT_EQ(tangents_back[i * 4 + 3], tangents[i * 4 + 3]) << i;
		const float got[4] = { colors_back[i].r, colors_back[i].g, colors_back[i].b, colors_back[i].a };
		const float want[4] = { colors[i].r, colors[i].g, colors[i].b, colors[i].a };
		for (int k = 0; k < 4; k++) {
			EXPECT_NEAR(got[k], want[k], 1.0f / 255.0f);
			EXPECT_NEAR(weights_back[i * 4 + k], weights[i * 4 + k], 1.0f / 65535.0f);
		}
	}
}

TEST_F(RenderingSurfaceRoundTrip, TwoDimensionalVertices) {
	Array arrays = surf_empty_arrays();
	PackedVector2Array positions = { Vector2(1, 2), Vector2(-3, 4), Vector2(5, -6) };
	arrays[RS::ARRAY_VERTEX] = positions;
	RS::SurfaceData sd;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_2D_VERTICES);
	EXPECT_EQ(sd.vertex_data.size(), 24);
	EXPECT_EQ(sd.aabb.position, Vector3(-3, -6, 0));
	EXPECT_EQ(sd.aabb.size, Vector3(8, 10, 0));
	const Array back = server->mesh_create_arrays_from_surface_data(sd);
	ASSERT_EQ(back[RS::ARRAY_VERTEX].get_type(), Variant::PACKED_VECTOR2_ARRAY);
	EXPECT_EQ(PackedVector2Array(back[RS::ARRAY_VERTEX]), positions);
}

TEST_F(RenderingSurfaceRoundTrip, CompressedPositionsNormalsAndTangents) {
	Array arrays = surf_empty_arrays();
	// The z axis is flat: every vertex stores 0 there.
	PackedVector3Array positions = { Vector3(-2, 0, 5), Vector3(6, 1, 5), Vector3(0, 4, 5), Vector3(1, -3, 5) };
	PackedVector3Array normals = { Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0.6f, 0, -0.8f) };
	PackedFloat32Array tangents = { 1, 0, 0, 1, 1, 0, 0, -1, 0, 0, 1, 1, 0, 1, 0, -1 };
	arrays[RS::ARRAY_VERTEX] = positions;
	arrays[RS::ARRAY_NORMAL] = normals;
	arrays[RS::ARRAY_TANGENT] = tangents;
	RS::SurfaceData sd;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
	ASSERT_EQ(sd.vertex_data.size(), 4 * 12);
	// x: vertex 1 is the largest, vertex 0 the smallest; y: vertex 2 and 3.
	EXPECT_EQ(surf_u16(sd.vertex_data, 1 * 8 + 0), 65535);
	EXPECT_EQ(surf_u16(sd.vertex_data, 0 * 8 + 0), 0);
	EXPECT_EQ(surf_u16(sd.vertex_data, 2 * 8 + 2), 65535);
	EXPECT_EQ(surf_u16(sd.vertex_data, 3 * 8 + 2), 0);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(surf_u16(sd.vertex_data, i * 8 + 4), 0) << i;
	}

	const Array back = server->mesh_create_arrays_from_surface_data(sd);
	const PackedVector3Array positions_back = back[RS::ARRAY_VERTEX];
	const PackedVector3Array normals_back = back[RS::ARRAY_NORMAL];
	const PackedFloat32Array tangents_back = back[RS::ARRAY_TANGENT];
	ASSERT_EQ(positions_back.size(), 4);
	ASSERT_EQ(normals_back.size(), 4);
	ASSERT_EQ(tangents_back.size(), 16);
	for (int i = 0; i < 4; i++) {
		EXPECT_LT(positions_back[i].distance_to(positions[i]), 1e-3f) << i;
		EXPECT_LT(normals_back[i].distance_to(normals[i]), 2e-3f) << i;
		const Vector3 t(tangents_back[i * 4], tangents_back[i * 4 + 1], tangents_back[i * 4 + 2]);
		EXPECT_LT(t.distance_to(Vector3(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2])), 2e-3f) << i;
		// The sign comes back exactly.
		EXPECT_EQ(tangents_back[i * 4 + 3], tangents[i * 4 + 3]) << i;
	}
}

TEST_F(RenderingSurfaceRoundTrip, CompressedUvScale) {
	struct Case {
		PackedVector2Array uvs;
		Vector4 scale;
		uint16_t second_u, second_v;
	} cases[] = {
		{ { Vector2(0.25f, 0), Vector2(1, 0.5f) }, Vector4(), 65535, 32767 },
		{ { Vector2(-0.5f, 0), Vector2(0, 2) }, Vector4(1, 4, 0, 0), 32767, 65535 },
	};
	for (const Case &c : cases) {
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 1, 1) });
		arrays[RS::ARRAY_TEX_UV] = c.uvs;
		RS::SurfaceData sd;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_LINES, arrays, Array(), Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
		EXPECT_EQ(sd.uv_scale, c.scale);
		EXPECT_EQ(surf_u16(sd.attribute_data, 4), c.second_u);
		EXPECT_EQ(surf_u16(sd.attribute_data, 6), c.second_v);
		const PackedVector2Array back = server->mesh_create_arrays_from_surface_data(sd)[RS::ARRAY_TEX_UV];
		ASSERT_EQ(back.size(), 2);
		for (int i = 0; i < 2; i++) {
			EXPECT_LT(back[i].distance_to(c.uvs[i]), 1e-3f) << i;
		}
	}
}

TEST_F(RenderingSurfaceBlendShapes, BuildAndRead) {
	Array arrays = surf_empty_arrays();
	arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	arrays[RS::ARRAY_NORMAL] = PackedVector3Array({ Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1) });
	Array shape = surf_empty_arrays();
	shape[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 4) });
	shape[RS::ARRAY_NORMAL] = PackedVector3Array({ Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, 1, 0) });
	Array shapes;
	shapes.push_back(shape);
	shapes.push_back(shape);

	for (uint64_t flags : { (uint64_t)0, (uint64_t)RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES }) {
		SCOPED_TRACE(flags);
		RS::SurfaceData sd;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, shapes, Dictionary(), flags), OK);
		// Blocks are uncompressed whatever the surface: 3 x (12 + 8) bytes each.
		EXPECT_EQ(sd.blend_shape_data.size(), 2 * 60);
		// The shapes' bounds are merged into the surface's.
		EXPECT_FLOAT_EQ(sd.aabb.get_end().z, 4.0f);

		const TypedArray<Array> read = server->blend_shapes_of(sd, 2);
		ASSERT_EQ(read.size(), 2);
		const Array first = read[0];
		EXPECT_EQ(PackedVector3Array(first[RS::ARRAY_VERTEX]), PackedVector3Array(shape[RS::ARRAY_VERTEX]));
		EXPECT_EQ(first[RS::ARRAY_COLOR].get_type(), Variant::NIL);

		ErrorCapture capture;
		EXPECT_EQ(server->blend_shapes_of(sd, 3).size(), 0);
		EXPECT_EQ(count_text(capture, "Condition \"blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh)\" is true. Returning: Array()"), 1);
	}

	// Shapes must carry exactly the surface's vertex, normal and tangent arrays.
	for (int slot : { (int)RS::ARRAY_COLOR, (int)RS::ARRAY_NORMAL }) {
		Array bad = shape.duplicate();
		bad[slot] = slot == RS::ARRAY_COLOR ? Variant(PackedColorArray({ Color(), Color(), Color() })) : Variant();
		Array bad_shapes;
		bad_shapes.push_back(bad);
		RS::SurfaceData sd;
		ErrorCapture capture;
		EXPECT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, bad_shapes), ERR_INVALID_PARAMETER);
		EXPECT_EQ(count_text(capture, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays."), 1);
	}

	RS::SurfaceData none;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&none, RS::PRIMITIVE_TRIANGLES, arrays), OK);
	EXPECT_EQ(server->blend_shapes_of(none, 0).size(), 0);
}

TEST_F(RenderingSurfaceLods, BuildAndRead) {
	struct Case {
		int vertex_count;
		int64_t bytes_per_index;
	} cases[] = { { 100, 2 }, { 70000, 4 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.vertex_count);
		PackedVector3Array positions;
		positions.resize(c.vertex_count);
		for (int i = 0; i < c.vertex_count; i++) {
			positions.write[i] = Vector3(i, i % 7, 0);
		}
		PackedInt32Array indices = { 0, 1, 2, 2, 3, 0, 4, 5, 6 };
		Array arrays = surf_empty_arrays();
		arrays[RS::ARRAY_VERTEX] = positions;
		arrays[RS::ARRAY_INDEX] = indices;
		Dictionary lods;
		lods[4.0] = PackedInt32Array({ 0, 1, 2 });
		lods[0.0] = PackedInt32Array({ 0, 1, 2 });
		lods[-1.0] = PackedInt32Array({ 0, 1, 2 });
		lods[1.5] = PackedInt32Array({ 0, 1, 2, 2, 3, 0 });
		lods[9.0] = indices; // As many as the surface: skipped.

		RS::SurfaceData sd;
		ErrorCapture capture;
		ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array(), lods), OK);
		EXPECT_EQ(count_text(capture, "Condition \"distance <= 0.0\" is true. Continuing."), 2);
		EXPECT_EQ(count_text(capture, "Condition \"index_count >= (uint32_t)index_array_len\" is true. Continuing."), 1);
		ASSERT_EQ(sd.lods.size(), 2);
		EXPECT_EQ(sd.lods[0].edge_length, 1.5f);
		EXPECT_EQ(sd.lods[1].edge_length, 4.0f);
		EXPECT_EQ(sd.lods[0].index_data.size(), 6 * c.bytes_per_index);
		EXPECT_EQ(sd.index_data.size(), 9 * c.bytes_per_index);

		const Dictionary read = server->lods_of(sd);
		ASSERT_EQ(read.size(), 2);
		EXPECT_EQ(PackedInt32Array(read[1.5]), PackedInt32Array({ 0, 1, 2, 2, 3, 0 }));
		EXPECT_EQ(PackedInt32Array(read[4.0]), PackedInt32Array({ 0, 1, 2 }));
	}
}

TEST_F(RenderingSurfaceDecoder, RefusesBuffersShorterThanTheirFormat) {
	Array arrays = surf_empty_arrays();
	arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	arrays[RS::ARRAY_COLOR] = PackedColorArray({ Color(), Color(), Color() });
	arrays[RS::ARRAY_BONES] = PackedInt32Array({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	arrays[RS::ARRAY_WEIGHTS] = PackedFloat32Array({ 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 });
	arrays[RS::ARRAY_INDEX] = PackedInt32Array({ 0, 1, 2 });
	RS::SurfaceData good;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&good, RS::PRIMITIVE_TRIANGLES, arrays), OK);

	struct Case {
		const char *name;
		void (*spoil)(RS::SurfaceData &);
	} cases[] = {
		{ "vertex count", [](RS::SurfaceData &sd) { sd.vertex_count = 1000000; } },
		{ "vertex data", [](RS::SurfaceData &sd) { sd.vertex_data.resize(20); } },
		{ "attribute data", [](RS::SurfaceData &sd) { sd.attribute_data.clear(); } },
		{ "skin data", [](RS::SurfaceData &sd) { sd.skin_data.resize(47); } },
		{ "index count", [](RS::SurfaceData &sd) { sd.index_count = 0x7fffffff; } },
		{ "custom field", [](RS::SurfaceData &sd) { sd.format |= RS::ARRAY_FORMAT_CUSTOM0 | ((uint64_t)RS::ARRAY_CUSTOM_RGBA_FLOAT << RS::ARRAY_FORMAT_CUSTOM0_SHIFT); } },
		{ "no vertex data", [](RS::SurfaceData &sd) { sd.vertex_data.clear(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RS::SurfaceData sd = good;
		c.spoil(sd);
		ErrorCapture capture;
		EXPECT_TRUE(server->mesh_create_arrays_from_surface_data(sd).is_empty());
		EXPECT_EQ(capture.errors.size(), 1u);
	}
}

TEST_F(RenderingSurfaceDictionary, RoundTripAndKeys) {
	Array arrays = surf_empty_arrays();
	arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0) });
	arrays[RS::ARRAY_BONES] = PackedInt32Array({ 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 });
	arrays[RS::ARRAY_WEIGHTS] = PackedFloat32Array({ 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 });
	arrays[RS::ARRAY_INDEX] = PackedInt32Array({ 0, 1, 2, 2, 1, 3 });
	Dictionary lods;
	lods[2.0] = PackedInt32Array({ 0, 1, 2 });
	RS::SurfaceData sd;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array(), lods), OK);
	sd.surface_transform = Transform3D(Basis(), Vector3(1, 2, 3));

	const Dictionary d = server->to_dict(sd);
	EXPECT_TRUE(d.has("uv_scale"));
	EXPECT_TRUE(d.has("index_count"));
	EXPECT_FALSE(d.has("material"));
	EXPECT_FALSE(d.has("attribute_data"));
	const RS::SurfaceData back = server->from_dict(d);
	EXPECT_EQ(back.primitive, sd.primitive);
	EXPECT_EQ(back.format, sd.format);
	EXPECT_EQ(back.vertex_data, sd.vertex_data);
	EXPECT_EQ(back.skin_data, sd.skin_data);
	EXPECT_EQ(back.vertex_count, sd.vertex_count);
	EXPECT_EQ(back.index_data, sd.index_data);
	EXPECT_EQ(back.index_count, sd.index_count);
	EXPECT_EQ(back.aabb, sd.aabb);
	EXPECT_EQ(back.bone_aabbs, sd.bone_aabbs);
	ASSERT_EQ(back.lods.size(), 1);
	EXPECT_EQ(back.lods[0].edge_length, 2.0f);
	EXPECT_EQ(back.lods[0].index_data, sd.lods[0].index_data);
	EXPECT_EQ(back.surface_transform, Transform3D());

	// Without indices: neither index key.
	arrays[RS::ARRAY_INDEX] = Variant();
	RS::SurfaceData unindexed;
	ASSERT_EQ(server->mesh_create_surface_data_from_arrays(&unindexed, RS::PRIMITIVE_POINTS, arrays), OK);
	const Dictionary du = server->to_dict(unindexed);
	EXPECT_FALSE(du.has("index_data"));
	EXPECT_FALSE(du.has("index_count"));
}

TEST_F(RenderingSurfaceDictionary, MissingKeys) {
	Dictionary full;
	full["primitive"] = RS::PRIMITIVE_POINTS;
	full["format"] = (int64_t)(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
	full["vertex_data"] = PackedByteArray({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	full["vertex_count"] = 1;
	full["aabb"] = AABB();

	for (const char *key : { "primitive", "format", "vertex_data", "vertex_count", "aabb" }) {
		Dictionary d = full.duplicate();
		d.erase(key);
		ErrorCapture capture;
		const RS::SurfaceData sd = server->from_dict(d);
		EXPECT_EQ(count_text(capture, std::string("Condition \"!p_dictionary.has(\"") + key + "\")\" is true. Returning: RenderingServer::SurfaceData()"), 1) << key;
		EXPECT_EQ(sd.primitive, RS::PRIMITIVE_MAX);
		EXPECT_EQ(sd.vertex_count, 0u);
	}
	{
		Dictionary d = full.duplicate();
		d["index_data"] = PackedByteArray({ 0, 0 });
		ErrorCapture capture;
		EXPECT_EQ(server->from_dict(d).vertex_count, 0u);
		EXPECT_EQ(count_text(capture, "Condition \"!p_dictionary.has(\"index_count\")\" is true. Returning: RenderingServer::SurfaceData()"), 1);
	}
	{
		Dictionary d = full.duplicate();
		Array lods;
		Dictionary no_indices;
		no_indices["edge_length"] = 1.0;
		Dictionary good;
		good["edge_length"] = 2.0;
		good["index_data"] = PackedByteArray({ 1, 0 });
		lods.push_back(no_indices);
		lods.push_back(good);
		d["lods"] = lods;
		ErrorCapture capture;
		const RS::SurfaceData sd = server->from_dict(d);
		EXPECT_EQ(count_text(capture, "Condition \"!lod.has(\"index_data\")\" is true. Continuing."), 1);
		ASSERT_EQ(sd.lods.size(), 1);
		EXPECT_EQ(sd.lods[0].edge_length, 2.0f);
	}
}

namespace {

// A version-1 record of 3 vertices with positions, normals and tangents,
// interleaved at 20 bytes per vertex; byte b of vertex i holds i * 20 + b.
RS::SurfaceData surf_version1_record() {
	RS::SurfaceData sd;
	sd.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT;
	sd.vertex_count = 3;
	for (int i = 0; i < 60; i++) {
		sd.vertex_data.push_back((uint8_t)i);
	}
	return sd;
}

} // namespace

TEST_F(RenderingSurfaceUpgrade, InterleavedVersionOne) {
	RS::SurfaceData sd = surf_version1_record();
	sd.blend_shape_data = sd.vertex_data;
	server->fix_surface_compatibility(sd);
	EXPECT_EQ(sd.format & (0xFFull << 35), (uint64_t)RS::ARRAY_FLAG_FORMAT_VERSION_2);
	ASSERT_EQ(sd.vertex_data.size(), 60);
	for (int i = 0; i < 3; i++) {
		for (int b = 0; b < 12; b++) {
			EXPECT_EQ(sd.vertex_data[i * 12 + b], i * 20 + b);
		}
		for (int b = 0; b < 8; b++) {
			EXPECT_EQ(sd.vertex_data[36 + i * 8 + b], i * 20 + 12 + b);
		}
	}
	EXPECT_EQ(sd.blend_shape_data, sd.vertex_data);

	// Already current: unchanged.
	const RS::SurfaceData current = sd;
	server->fix_surface_compatibility(sd);
	EXPECT_EQ(sd.format, current.format);
	EXPECT_EQ(sd.vertex_data, current.vertex_data);
}

TEST_F(RenderingSurfaceUpgrade, RefusedRecords) {
	{
		RS::SurfaceData sd = surf_version1_record();
		sd.blend_shape_data.resize(70);
		ErrorCapture capture;
		server->fix_surface_compatibility(sd);
		EXPECT_EQ(count_text(capture, "Condition \"(p_surface.blend_shape_data.size() % divisor) != 0\" is true."), 1);
		EXPECT_EQ(sd.format & (0xFFull << 35), 0u);
	}
	{
		RS::SurfaceData sd = surf_version1_record();
		sd.format |= 2ull << 35;
		const RS::SurfaceData before = sd;
		ErrorCapture capture;
		server->fix_surface_compatibility(sd);
		EXPECT_EQ(count_text(capture, "Cannot convert surface with version provided (2) to current version (1)"), 1);
		EXPECT_EQ(sd.format, before.format);
		EXPECT_EQ(sd.vertex_data, before.vertex_data);
	}
	// Vertices narrower than the format (12 bytes for 20 needed): reported,
	// nothing read outside the buffer, the record left as it was.
	{
		RS::SurfaceData sd = surf_version1_record();
		sd.vertex_data.resize(36);
		const RS::SurfaceData before = sd;
		ErrorCapture capture;
		server->fix_surface_compatibility(sd);
		EXPECT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(sd.vertex_data, before.vertex_data);
		EXPECT_EQ(sd.format, before.format);
	}
	// Blend-shape blocks of a record whose vertices are wider than the format
	// (stride 24): refused rather than read past the block.
	{
		RS::SurfaceData sd = surf_version1_record();
		sd.vertex_data.resize(72);
		sd.blend_shape_data.resize(60);
		ErrorCapture capture;
		server->fix_surface_compatibility(sd);
		EXPECT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(sd.format & (0xFFull << 35), 0u);
	}
}

TEST_F(RenderingSurfaceTest, ServerWrappersPassRecordsOn) {
	Array arrays = surf_empty_arrays();
	arrays[RS::ARRAY_VERTEX] = PackedVector3Array({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) });

	// Added only when the build succeeds.
	server->mesh_add_surface_from_arrays(RID(), RS::PRIMITIVE_TRIANGLES, arrays);
	ASSERT_EQ(server->added.size(), 1u);
	EXPECT_EQ(server->added[0].vertex_count, 3u);
	{
		ErrorCapture capture;
		server->mesh_add_surface_from_arrays(RID(), RS::PRIMITIVE_MAX, arrays);
		EXPECT_EQ(server->added.size(), 1u);
	}

	// The arrays of the stored record.
	server->stored = server->added[0];
	EXPECT_EQ(PackedVector3Array(server->mesh_surface_get_arrays(RID(), 0)[RS::ARRAY_VERTEX]), PackedVector3Array(arrays[RS::ARRAY_VERTEX]));

	// Dictionaries become records, in order, with the script's blend-shape count.
	TypedArray<Dictionary> surfaces;
	surfaces.push_back(server->to_dict(server->added[0]));
	surfaces.push_back(Dictionary());
	{
		ErrorCapture capture;
		server->_mesh_create_from_surfaces(surfaces, 2);
	}
	ASSERT_EQ(server->created.size(), 2u);
	EXPECT_EQ(server->created[0].vertex_data, server->added[0].vertex_data);
	EXPECT_EQ(server->created[1].primitive, RS::PRIMITIVE_MAX);
	EXPECT_EQ(server->created_blend_shape_count, 2);

	// A surface the mesh does not have (vertex count 0).
	ErrorCapture capture;
	EXPECT_EQ(server->blend_shapes_of(RS::SurfaceData(), 0).size(), 0);
	EXPECT_EQ(server->lods_of(RS::SurfaceData()).size(), 0);
	EXPECT_EQ(count_text(capture, "Condition \"sd.vertex_count == 0\" is true. Returning: Array()"), 1);
	EXPECT_EQ(count_text(capture, "Condition \"sd.vertex_count == 0\" is true. Returning: Dictionary()"), 1);
}
