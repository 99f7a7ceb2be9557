#pragma once

// The data of the resources that the rendering server builds without a
// renderer: the test and white textures, the test cube, sphere meshes, and
// the rectangle that the boot splash image is drawn in. The server turns
// them into textures and meshes through its own creation methods.

#include "core/io/image.h"
#include "core/math/rect2.h"
#include "core/math/vector3.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/shader_language.h"

// A 256 x 256 RGB8 image: a colour gradient crossed every 32 pixels by grid
// lines two pixels wide.
Ref<Image> rendering_server_test_texture_image();

// A 4 x 4 RGB8 image, all white.
Ref<Image> rendering_server_white_texture_image();

// The vertex data of the test cube: 36 corners of 12 triangles, the 2D UVs
// given as 3D vectors with z 0 and the tangents as four floats per corner.
struct RenderingServerTestCube {
	Vector<Vector3> vertices;
	Vector<Vector3> normals;
	Vector<float> tangents;
	Vector<Vector3> uvs;
	Vector<int32_t> indices;
};
RenderingServerTestCube rendering_server_test_cube();

// The vertices and normals of a sphere of triangles (no indices). The
// latitude step covers a full turn, so the surface is generated twice over.
// Zero or negative counts give empty arrays; a vertex count beyond what an
// array holds is reported and gives empty arrays too.
void rendering_server_sphere_arrays(int p_latitudes, int p_longitudes, float p_radius, Vector<Vector3> &r_vertices, Vector<Vector3> &r_normals);

// The rectangle that an image of p_image_size takes in a window of
// p_window_size under a splash stretch mode; a value outside the enumeration
// gives the zero rectangle.
Rect2 splash_rect_for_stretch_mode(const Vector2 &p_image_size, const Vector2 &p_window_size, RenderingServer::SplashStretchMode p_mode);

// The shading-language type that holds a global shader parameter of a type;
// TYPE_MAX (the language's invalid type) for GLOBAL_VAR_TYPE_MAX and any
// value outside the enumeration.
ShaderLanguage::DataType global_parameter_shader_type(RenderingServer::GlobalShaderParameterType p_type);
