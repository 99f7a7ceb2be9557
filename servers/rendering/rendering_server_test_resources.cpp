#include "servers/rendering/rendering_server_test_resources.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstdint>

Ref<Image> rendering_server_test_texture_image() {
	constexpr int SIZE = 256;
	Vector<uint8_t> data;
	data.resize(SIZE * SIZE * 3);
	uint8_t *w = data.ptrw();
	for (int y = 0; y < SIZE; y++) {
		for (int x = 0; x < SIZE; x++) {
			const int c = 255 - (x + y) / 2;
			const bool grid = x % 32 < 2 || y % 32 < 2;
			uint8_t *pixel = &w[(y * SIZE + x) * 3];
			const int r = grid ? y : c;
			const int g = grid ? c : x;
			const int b = grid ? x : y;
			pixel[0] = uint8_t(MIN(r, 255));
			pixel[1] = uint8_t(MIN(g, 255));
			pixel[2] = uint8_t(MIN(b, 255));
		}
	}
	return memnew(Image(SIZE, SIZE, false, Image::FORMAT_RGB8, data));
}

Ref<Image> rendering_server_white_texture_image() {
	Vector<uint8_t> data;
	data.resize(4 * 4 * 3);
	uint8_t *w = data.ptrw();
	for (int i = 0; i < data.size(); i++) {
		w[i] = 255;
	}
	return memnew(Image(4, 4, false, Image::FORMAT_RGB8, data));
}

RenderingServerTestCube rendering_server_test_cube() {
	RenderingServerTestCube cube;
	static const Vector3 corner_uvs[4] = { Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0) };
	static const int face_order[6] = { 0, 1, 2, 2, 3, 0 };

	for (int i = 0; i < 6; i++) {
		Vector3 face[4];
		for (int j = 0; j < 4; j++) {
			Vector3 v;
			v.x = 1;
			v.y = 1 - 2 * ((j >> 1) & 1);
			v.z = v.y * (1 - 2 * (j & 1));
			for (int k = 0; k < 3; k++) {
				if (i < 3) {
					face[j][(i + k) % 3] = v[k];
				} else {
					face[3 - j][(i + k) % 3] = -v[k];
				}
			}
		}
		Vector3 normal;
		normal[i % 3] = i < 3 ? 1 : -1;

		for (int corner : face_order) {
			cube.vertices.push_back(face[corner]);
			cube.normals.push_back(normal);
			cube.tangents.push_back(normal.y);
			cube.tangents.push_back(normal.z);
			cube.tangents.push_back(normal.x);
			cube.tangents.push_back(1);
			cube.uvs.push_back(corner_uvs[corner]);
		}
	}
	for (int i = 0; i < cube.vertices.size(); i++) {
		cube.indices.push_back(i);
	}
	return cube;
}

void rendering_server_sphere_arrays(int p_latitudes, int p_longitudes, float p_radius, Vector<Vector3> &r_vertices, Vector<Vector3> &r_normals) {
	r_vertices.clear();
	r_normals.clear();
	if (p_latitudes <= 0 || p_longitudes <= 0) {
		return;
	}
	// Counted in 64 bits: a script may ask for more vertices than an array
	// can index.
	const int64_t count = int64_t(p_latitudes) * int64_t(p_longitudes) * 6;
	ERR_FAIL_COND_MSG(count > INT32_MAX, vformat("A sphere of %d latitudes and %d longitudes has too many vertices.", p_latitudes, p_longitudes));
	r_vertices.resize(count);
	r_normals.resize(count);
	Vector3 *vw = r_vertices.ptrw();
	Vector3 *nw = r_normals.ptrw();
	int64_t at = 0;

	const double lat_step = Math::TAU_64 / p_latitudes;
	const double lon_step = Math::TAU_64 / p_longitudes;
	for (int i = 1; i <= p_latitudes; i++) {
		const double lat0 = lat_step * (i - 1) - Math::PI_64 / 2;
		const double z0 = std::sin(lat0);
		const double r0 = std::cos(lat0);
		const double lat1 = lat_step * i - Math::PI_64 / 2;
		const double z1 = std::sin(lat1);
		const double r1 = std::cos(lat1);

		for (int j = p_longitudes; j >= 1; j--) {
			const double lng0 = lon_step * (j - 1);
			const double x0 = std::cos(lng0);
			const double y0 = std::sin(lng0);
			const double lng1 = lon_step * j;
			const double x1 = std::cos(lng1);
			const double y1 = std::sin(lng1);

			const Vector3 a(float(x1 * r0), float(z0), float(y1 * r0));
			const Vector3 b(float(x1 * r1), float(z1), float(y1 * r1));
			const Vector3 c(float(x0 * r1), float(z1), float(y0 * r1));
			const Vector3 d(float(x0 * r0), float(z0), float(y0 * r0));
			for (const Vector3 &n : { a, b, c, c, d, a }) {
				nw[at] = n;
				vw[at] = n * p_radius;
				at++;
			}
		}
	}
}

Rect2 splash_rect_for_stretch_mode(const Vector2 &p_image_size, const Vector2 &p_window_size, RenderingServer::SplashStretchMode p_mode) {
	const float w = p_image_size.x;
	const float h = p_image_size.y;
	const float ww = p_window_size.x;
	const float wh = p_window_size.y;
	// Fitted to the window's width or to its height.
	const Rect2 to_width(0, (wh - h * ww / w) / 2, ww, h * ww / w);
	const Rect2 to_height((ww - w * wh / h) / 2, 0, w * wh / h, wh);

	switch (p_mode) {
		case RenderingServer::SPLASH_STRETCH_MODE_DISABLED:
			return Rect2(Vector2((ww - w) / 2, (wh - h) / 2).floor(), Vector2(w, h));
		case RenderingServer::SPLASH_STRETCH_MODE_KEEP:
			// The window's width against its height, not the aspect ratios.
			return ww > wh ? to_height : to_width;
		case RenderingServer::SPLASH_STRETCH_MODE_KEEP_WIDTH:
			return to_width;
		case RenderingServer::SPLASH_STRETCH_MODE_KEEP_HEIGHT:
			return to_height;
		case RenderingServer::SPLASH_STRETCH_MODE_COVER:
			return double(ww) / double(wh) > double(w) / double(h) ? to_width : to_height;
		case RenderingServer::SPLASH_STRETCH_MODE_IGNORE:
			return Rect2(0, 0, ww, wh);
		default:
			return Rect2();
	}
}

ShaderLanguage::DataType global_parameter_shader_type(RenderingServer::GlobalShaderParameterType p_type) {
	// Indexed by RenderingServer::GlobalShaderParameterType.
	static const ShaderLanguage::DataType types[RenderingServer::GLOBAL_VAR_TYPE_MAX] = {
		ShaderLanguage::TYPE_BOOL, // BOOL
		ShaderLanguage::TYPE_BVEC2, // BVEC2
		ShaderLanguage::TYPE_BVEC3, // BVEC3
		ShaderLanguage::TYPE_BVEC4, // BVEC4
		ShaderLanguage::TYPE_INT, // INT
		ShaderLanguage::TYPE_IVEC2, // IVEC2
		ShaderLanguage::TYPE_IVEC3, // IVEC3
		ShaderLanguage::TYPE_IVEC4, // IVEC4
		ShaderLanguage::TYPE_IVEC4, // RECT2I
		ShaderLanguage::TYPE_UINT, // UINT
		ShaderLanguage::TYPE_UVEC2, // UVEC2
		ShaderLanguage::TYPE_UVEC3, // UVEC3
		ShaderLanguage::TYPE_UVEC4, // UVEC4
		ShaderLanguage::TYPE_FLOAT, // FLOAT
		ShaderLanguage::TYPE_VEC2, // VEC2
		ShaderLanguage::TYPE_VEC3, // VEC3
		ShaderLanguage::TYPE_VEC4, // VEC4
		ShaderLanguage::TYPE_VEC4, // COLOR
		ShaderLanguage::TYPE_VEC4, // RECT2
		ShaderLanguage::TYPE_MAT2, // MAT2
		ShaderLanguage::TYPE_MAT3, // MAT3
		ShaderLanguage::TYPE_MAT4, // MAT4
		ShaderLanguage::TYPE_MAT3, // TRANSFORM_2D
		ShaderLanguage::TYPE_MAT4, // TRANSFORM
		ShaderLanguage::TYPE_SAMPLER2D, // SAMPLER2D
		ShaderLanguage::TYPE_SAMPLER2DARRAY, // SAMPLER2DARRAY
		ShaderLanguage::TYPE_SAMPLER3D, // SAMPLER3D
		ShaderLanguage::TYPE_SAMPLERCUBE, // SAMPLERCUBE
		ShaderLanguage::TYPE_SAMPLEREXT, // SAMPLEREXT
	};
	// The value may come from a script as any integer: check it before it
	// indexes the table.
	if (int(p_type) < 0 || int(p_type) >= RenderingServer::GLOBAL_VAR_TYPE_MAX) {
		return ShaderLanguage::TYPE_MAX;
	}
	return types[p_type];
}

// The server's own resources, built from the data above through its creation
// operations.

RID RenderingServer::get_test_texture() {
	if (test_texture.is_null()) {
		test_texture = texture_2d_create(rendering_server_test_texture_image());
	}
	return test_texture;
}

RID RenderingServer::get_white_texture() {
	if (white_texture.is_null()) {
		white_texture = texture_2d_create(rendering_server_white_texture_image());
	}
	return white_texture;
}

RID RenderingServer::_build_test_cube() {
	const RenderingServerTestCube cube = rendering_server_test_cube();
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = cube.vertices;
	arrays[ARRAY_NORMAL] = cube.normals;
	arrays[ARRAY_TANGENT] = cube.tangents;
	arrays[ARRAY_TEX_UV] = cube.uvs;
	arrays[ARRAY_INDEX] = cube.indices;

	const RID mesh = mesh_create();
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays);
	mesh_surface_set_material(mesh, 0, test_material);
	return mesh;
}

RID RenderingServer::make_sphere_mesh(int p_lats, int p_lons, float p_radius) {
	Vector<Vector3> vertices;
	Vector<Vector3> normals;
	rendering_server_sphere_arrays(p_lats, p_lons, p_radius, vertices, normals);
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = vertices;
	arrays[ARRAY_NORMAL] = normals;

	const RID mesh = mesh_create();
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays);
	return mesh;
}
