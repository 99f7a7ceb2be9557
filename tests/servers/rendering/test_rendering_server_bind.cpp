#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "servers/display/display_test_utils.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A recording server that also keeps what the script wrappers hand to the
// abstract operations, whose native containers have no script form.
class WrapperCaptureServer : public RecordingRenderingServer {
public:
	Vector<Ref<Image>> images_in;
	Vector<Ref<Image>> images_out;
	List<PropertyInfo> parameters;

	RID texture_2d_layered_create(const Vector<Ref<Image>> &p_layers, TextureLayeredType p_layered_type) override {
		images_in = p_layers;
		return RecordingRenderingServer::texture_2d_layered_create(p_layers, p_layered_type);
	}
	RID texture_3d_create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data) override {
		images_in = p_data;
		return RecordingRenderingServer::texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, p_data);
	}
	void texture_3d_update(RID p_texture, const Vector<Ref<Image>> &p_data) override {
		images_in = p_data;
		RecordingRenderingServer::texture_3d_update(p_texture, p_data);
	}
	Vector<Ref<Image>> texture_3d_get(RID p_texture) const override {
		RecordingRenderingServer::texture_3d_get(p_texture);
		return images_out;
	}
	void shader_get_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override {
		RecordingRenderingServer::shader_get_parameter_list(p_shader, p_param_list);
		*p_param_list = parameters;
	}
};

struct RenderingBoundRow {
	const char *operation;
	const char *script_name;
	bool is_virtual;
	bool is_const;
	std::vector<TableArg> params;
};

#define RS_ROW_KIND_VIRTUAL true
#define RS_ROW_KIND_IMPL false
#define RS_ROW_KIND_WRAP false
#define RS_ROW_CONST_CONST true
#define RS_ROW_CONST_MUT false

// The bound rows of the operation table, collected in the class's scope,
// where the table's type names resolve.
struct RenderingBoundRows : public RenderingServer {
	static std::vector<RenderingBoundRow> collect() {
		std::vector<RenderingBoundRow> rows;
#define RS_ROW_NOBIND(...)
#define RS_ROW_BIND(m_ret, m_name, m_const, m_params, m_kind, m_script_name) \
	rows.push_back({ #m_name, #m_script_name, OP_CAT(RS_ROW_KIND_, OP_HEAD m_kind), RS_ROW_CONST_##m_const, { OP_MAP_PARAMS(TEST_TABLE_ARG, m_params) } });
#define RS_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) OP_INVOKE(RS_ROW_, m_bind, m_ret, m_name, m_const, m_params, m_kind)
#define RS_CONSTANTS(m_group)
#include "servers/rendering/rendering_server_ops.inc"
#undef RS_OP
#undef RS_CONSTANTS
#undef RS_ROW_BIND
#undef RS_ROW_NOBIND
		return rows;
	}
};

class RenderingServerBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	WrapperCaptureServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
		server = memnew(WrapperCaptureServer);
	}
	void TearDown() override {
		memdelete(server);
	}
	MethodBind *method(const char *p_name) {
		return ClassDB::get_method("RenderingServer", p_name);
	}
};

TEST_F(RenderingServerBindTest, EveryBoundRowHasOneBindingWithItsShapeAndDefaults) {
	const std::vector<RenderingBoundRow> rows = RenderingBoundRows::collect();
	List<MethodInfo> methods;
	ClassDB::get_method_list("RenderingServer", &methods, true);
	std::set<std::string> bound;
	for (const MethodInfo &info : methods) {
		bound.insert(to_std(info.name));
	}
	ASSERT_EQ(bound.size(), rows.size());

	for (const RenderingBoundRow &row : rows) {
		SCOPED_TRACE(row.script_name);
		EXPECT_EQ(bound.count(row.script_name), 1u);
		MethodBind *bind = method(row.script_name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), (int)row.params.size());
		EXPECT_EQ(bind->is_const(), row.is_const);
		EXPECT_EQ(bind->get_hint_flags(), METHOD_FLAGS_DEFAULT | (row.is_const ? METHOD_FLAG_CONST : 0));
		int defaulted = 0;
		for (const TableArg &param : row.params) {
			defaulted += param.has_default ? 1 : 0;
		}
		EXPECT_EQ(bind->get_default_argument_count(), defaulted);
	}

	// The defaults scripts see, as values of their script types.
	struct Defaults {
		const char *name;
		std::vector<Variant> values;
	};
	const Defaults cases[] = {
		{ "texture_create_from_native_handle", { 1, 0 } },
		{ "texture_rd_create", { 0 } },
		{ "texture_get_rd_texture", { false } },
		{ "texture_get_native_handle", { false } },
		{ "shader_set_default_texture_parameter", { 0 } },
		{ "shader_get_default_texture_parameter", { 0 } },
		{ "multimesh_allocate_data", { false, false, false } },
		{ "skeleton_allocate_data", { false } },
		{ "texture_2d_update", {} },
		{ "texture_3d_create", {} },
		{ "mesh_create_from_surfaces", { 0 } },
		{ "mesh_add_surface_from_arrays", { Array(), Dictionary(), 0 } },
		{ "mesh_get_surface", {} },
	};
	for (const Defaults &expected : cases) {
		SCOPED_TRACE(expected.name);
		const Vector<Variant> &values = method(expected.name)->get_default_arguments();
		ASSERT_EQ(values.size(), (int64_t)expected.values.size());
		for (int64_t i = 0; i < values.size(); i++) {
			EXPECT_EQ(values[i].get_type(), expected.values[i].get_type()) << "default " << i;
			EXPECT_EQ(values[i], expected.values[i]) << "default " << i;
		}
	}

	// Of the surface readers only mesh_get_surface is not const.
	const std::pair<const char *, bool> constness[] = {
		{ "mesh_get_surface", false }, { "mesh_surface_get_arrays", true }, { "mesh_surface_get_blend_shape_arrays", true },
		{ "mesh_surface_get_format_offset", true }, { "texture_2d_get", true }, { "texture_3d_get", true },
		{ "material_get_param", true }, { "material_set_use_debanding", false },
	};
	for (const auto &[name, is_const] : constness) {
		EXPECT_EQ(method(name)->is_const(), is_const) << name;
	}
	EXPECT_EQ(method("material_set_use_debanding")->get_argument_count(), 1);

	// Operations scripts never see are not bound.
	for (const char *hidden : { "texture_external_create", "texture_usage_list", "mesh_usage_list", "shader_get_parameter_list", "_texture_3d_get" }) {
		EXPECT_EQ(method(hidden), nullptr) << hidden;
	}
	EXPECT_TRUE(capture.errors.empty());
}

// The texture, shader, material, mesh, multimesh and skeleton operations
// open the registration, in this order.
TEST_F(RenderingServerBindTest, FirstAreasAreBoundInOrder) {
	const std::vector<std::string> expected = {
		"texture_2d_create", "texture_2d_layered_create", "texture_3d_create", "texture_proxy_create",
		"texture_create_from_native_handle", "texture_2d_update", "texture_3d_update", "texture_proxy_update",
		"texture_2d_placeholder_create", "texture_2d_layered_placeholder_create", "texture_3d_placeholder_create",
		"texture_2d_get", "texture_2d_layer_get", "texture_3d_get", "texture_replace", "texture_set_size_override",
		"texture_set_path", "texture_get_path", "texture_get_format", "texture_set_force_redraw_if_visible",
		"texture_rd_create", "texture_get_rd_texture", "texture_get_native_handle", "shader_create",
		"shader_set_code", "shader_set_path_hint", "shader_get_code", "get_shader_parameter_list",
		"shader_get_parameter_default", "shader_set_default_texture_parameter",
		"shader_get_default_texture_parameter", "material_create", "material_set_shader", "material_set_param",
		"material_get_param", "material_set_render_priority", "material_set_next_pass", "material_set_use_debanding",
		"mesh_create_from_surfaces", "mesh_create", "mesh_surface_get_format_offset",
		"mesh_surface_get_format_vertex_stride", "mesh_surface_get_format_normal_tangent_stride",
		"mesh_surface_get_format_attribute_stride", "mesh_surface_get_format_skin_stride",
		"mesh_surface_get_format_index_stride", "mesh_add_surface", "mesh_add_surface_from_arrays",
		"mesh_get_blend_shape_count", "mesh_set_blend_shape_mode", "mesh_get_blend_shape_mode",
		"mesh_surface_set_material", "mesh_surface_get_material", "mesh_get_surface", "mesh_surface_get_arrays",
		"mesh_surface_get_blend_shape_arrays", "mesh_get_surface_count", "mesh_set_custom_aabb",
		"mesh_get_custom_aabb", "mesh_surface_remove", "mesh_clear", "mesh_surface_update_vertex_region",
		"mesh_surface_update_attribute_region", "mesh_surface_update_skin_region", "mesh_surface_update_index_region",
		"mesh_set_shadow_mesh", "multimesh_create", "multimesh_allocate_data", "multimesh_get_instance_count",
		"multimesh_set_mesh", "multimesh_instance_set_transform", "multimesh_instance_set_transform_2d",
		"multimesh_instance_set_color", "multimesh_instance_set_custom_data", "multimesh_get_mesh",
		"multimesh_get_aabb", "multimesh_set_custom_aabb", "multimesh_get_custom_aabb",
		"multimesh_instance_get_transform", "multimesh_instance_get_transform_2d", "multimesh_instance_get_color",
		"multimesh_instance_get_custom_data", "multimesh_set_visible_instances", "multimesh_get_visible_instances",
		"multimesh_set_buffer", "multimesh_get_command_buffer_rd_rid", "multimesh_get_buffer_rd_rid",
		"multimesh_get_buffer", "multimesh_set_buffer_interpolated", "multimesh_set_physics_interpolated",
		"multimesh_set_physics_interpolation_quality", "multimesh_instance_reset_physics_interpolation",
		"multimesh_instances_reset_physics_interpolation", "skeleton_create", "skeleton_allocate_data",
		"skeleton_get_bone_count", "skeleton_bone_set_transform", "skeleton_bone_get_transform",
		"skeleton_bone_set_transform_2d", "skeleton_bone_get_transform_2d", "skeleton_set_base_transform_2d"
	};
	const std::vector<RenderingBoundRow> rows = RenderingBoundRows::collect();
	ASSERT_GE(rows.size(), expected.size());
	std::vector<std::string> bound;
	for (size_t i = 0; i < expected.size(); i++) {
		bound.push_back(rows[i].script_name);
	}
	EXPECT_EQ(bound, expected);
}

// Each bound abstract operation, called with its required arguments only,
// reaches the operation of its row with the defaults filled in.
TEST_F(RenderingServerBindTest, EveryBoundOperationReceivesItsDefaults) {
	for (const RenderingBoundRow &row : RenderingBoundRows::collect()) {
		if (!row.is_virtual) {
			continue;
		}
		SCOPED_TRACE(row.script_name);
		std::vector<Variant> required;
		for (const TableArg &param : row.params) {
			if (!param.has_default) {
				required.push_back(param.value);
			}
		}
		server->op_calls.clear();
		const BoundCallResult result = call_method("RenderingServer", server, row.script_name, required);
		ASSERT_EQ(result.error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server->op_calls.size(), 1u);
		EXPECT_EQ(server->op_calls[0].name, row.operation);
		Array expected = array_of(required);
		for (const Variant &value : method(row.script_name)->get_default_arguments()) {
			expected.push_back(value);
		}
		EXPECT_EQ(server->op_calls[0].args, expected);
	}
}

TEST_F(RenderingServerBindTest, ScriptArgumentsAreConvertedOrRefused) {
	const RID mesh = RID::from_uint64(42);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		std::vector<Variant> received; // empty: the operation is not reached
	};
	const Case cases[] = {
		// Too few arguments never reach the operation.
		{ "texture_2d_update", { RID(), Variant() }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, {} },
		{ "multimesh_allocate_data", { mesh, 3 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, {} },
		{ "mesh_surface_update_vertex_region", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, {} },
		// Extra arguments are ignored.
		{ "skeleton_allocate_data", { mesh, 1, true, false }, Callable::CallError::CALL_OK, { mesh, 1, true } },
		// Floats to integers and enumerations truncate and saturate; text parses.
		{ "texture_set_size_override", { mesh, 2.7, 1e20 }, Callable::CallError::CALL_OK, { mesh, 2, 2147483647 } },
		{ "texture_set_size_override", { mesh, -1e20, "3" }, Callable::CallError::CALL_OK, { mesh, -2147483647 - 1, 3 } },
		{ "mesh_set_blend_shape_mode", { mesh, 1.9 }, Callable::CallError::CALL_OK, { mesh, 1 } },
		// Out-of-range enumerations pass on unchanged for the server to check.
		{ "multimesh_set_physics_interpolation_quality", { mesh, 7 }, Callable::CallError::CALL_OK, { mesh, 7 } },
		{ "multimesh_allocate_data", { mesh, 3, 1, true }, Callable::CallError::CALL_OK, { mesh, 3, 1, true, false, false } },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method);
		server->op_calls.clear();
		const BoundCallResult result = call_method("RenderingServer", server, test.method, test.args);
		EXPECT_EQ(result.error.error, test.error);
		if (test.received.empty()) {
			EXPECT_TRUE(server->op_calls.empty());
			EXPECT_EQ(result.value.get_type(), Variant::NIL);
		} else {
			ASSERT_EQ(server->op_calls.size(), 1u);
			EXPECT_EQ(server->op_calls[0].args, array_of(test.received));
		}
	}
}

// The validated and pointer forms reach the same operations with the same
// values as the Variant form.
TEST_F(RenderingServerBindTest, ValidatedAndPointerCallsReachTheOperations) {
	const RID texture = RID::from_uint64(31);
	server->reply("texture_get_native_handle", 77);

	MethodBind *size_override = method("texture_set_size_override");
	const Variant v_texture = texture, v_width = 3, v_height = 4;
	const Variant *v_args[] = { &v_texture, &v_width, &v_height };
	Variant ignored;
	size_override->validated_call(server, v_args, &ignored);

	const int64_t width = 5, height = -6;
	const void *p_args[] = { &texture, &width, &height };
	size_override->ptrcall(server, p_args, nullptr);
	const std::vector<Array> calls = server->calls_of("texture_set_size_override");
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0], array_of({ texture, 3, 4 }));
	EXPECT_EQ(calls[1], array_of({ texture, 5, -6 }));

	MethodBind *handle = method("texture_get_native_handle");
	const Variant v_srgb = true;
	const Variant *h_args[] = { &v_texture, &v_srgb };
	Variant result = int64_t(0);
	handle->validated_call(server, h_args, &result);
	EXPECT_EQ(result, Variant(77));

	const bool srgb = false;
	const void *hp_args[] = { &texture, &srgb };
	int64_t native = 0;
	handle->ptrcall(server, hp_args, &native);
	EXPECT_EQ(native, 77);
	EXPECT_EQ(server->calls_of("texture_get_native_handle").back(), array_of({ texture, false }));
}

TEST_F(RenderingServerBindTest, DescriptionsNameTheEnumerations) {
	struct Case {
		const char *method;
		int argument; // -1: the result
		Variant::Type type;
		const char *class_name;
		uint32_t usage;
	};
	const Case cases[] = {
		{ "texture_rd_create", 1, Variant::INT, "RenderingServer.TextureLayeredType", 65542 },
		{ "texture_create_from_native_handle", 0, Variant::INT, "RenderingServer.TextureType", 65542 },
		{ "texture_create_from_native_handle", 1, Variant::INT, "Image.Format", 65542 },
		{ "texture_get_format", -1, Variant::INT, "Image.Format", 65542 },
		{ "mesh_get_blend_shape_mode", -1, Variant::INT, "RenderingServer.BlendShapeMode", 65542 },
		{ "multimesh_allocate_data", 2, Variant::INT, "RenderingServer.MultimeshTransformFormat", 65542 },
		{ "texture_2d_layered_create", 0, Variant::ARRAY, "", 6 },
		{ "multimesh_get_buffer", -1, Variant::PACKED_FLOAT32_ARRAY, "", 6 },
		{ "mesh_surface_update_index_region", 3, Variant::PACKED_BYTE_ARRAY, "", 6 },
		{ "texture_get_native_handle", -1, Variant::INT, "", 6 },
		{ "mesh_surface_get_format_offset", 0, Variant::INT, "RenderingServer.ArrayFormat", 518 },
		{ "mesh_add_surface_from_arrays", 5, Variant::INT, "RenderingServer.ArrayFormat", 518 },
		{ "mesh_add_surface_from_arrays", 1, Variant::INT, "RenderingServer.PrimitiveType", 65542 },
		{ "mesh_surface_get_blend_shape_arrays", -1, Variant::ARRAY, "", 6 },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(std::string(test.method) + " " + std::to_string(test.argument));
		MethodBind *bind = method(test.method);
		const PropertyInfo info = test.argument < 0 ? bind->get_return_info() : bind->get_argument_info(test.argument);
		EXPECT_EQ(info.type, test.type);
		EXPECT_EQ(to_std(info.class_name), test.class_name);
		EXPECT_EQ(info.usage, test.usage);
	}
	const PropertyInfo images = method("texture_3d_get")->get_return_info();
	EXPECT_EQ(images.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(to_std(images.hint_string), "Image");
}

TEST_F(RenderingServerBindTest, ConstantsInOrderUnderTheirEnumerations) {
	List<String> constants;
	ClassDB::get_integer_constant_list("RenderingServer", &constants, true);
	std::vector<std::string> names;
	for (const String &name : constants) {
		names.push_back(to_std(name));
	}
	// The plain constants open the table.
	const std::vector<std::string> opening = { "NO_INDEX_ARRAY", "ARRAY_WEIGHTS_SIZE", "CANVAS_ITEM_Z_MIN", "CANVAS_ITEM_Z_MAX", "CANVAS_LAYER_MIN", "CANVAS_LAYER_MAX", "MAX_GLOW_LEVELS", "MAX_CURSORS", "MAX_2D_DIRECTIONAL_LIGHTS", "MAX_MESH_SURFACES" };
	ASSERT_GE(names.size(), opening.size());
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + opening.size()), opening);

	struct Value {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Value values[] = {
		{ "NO_INDEX_ARRAY", -1, "" },
		{ "CANVAS_LAYER_MIN", -2147483648LL, "" },
		{ "CANVAS_LAYER_MAX", 2147483647LL, "" },
		{ "MAX_MESH_SURFACES", 256, "" },
		{ "MATERIAL_RENDER_PRIORITY_MIN", -128, "" },
		{ "MATERIAL_RENDER_PRIORITY_MAX", 127, "" },
		{ "ARRAY_CUSTOM_COUNT", 4, "" },
		{ "TEXTURE_LAYERED_CUBEMAP", 1, "TextureLayeredType" },
		{ "CUBEMAP_LAYER_BACK", 5, "CubeMapLayer" },
		{ "SHADER_MAX", 5, "ShaderMode" },
		{ "ARRAY_INDEX", 12, "ArrayType" },
		{ "ARRAY_CUSTOM_RGBA_FLOAT", 7, "ArrayCustomFormat" },
		{ "ARRAY_FLAG_USE_2D_VERTICES", 33554432, "ArrayFormat" },
		{ "ARRAY_FLAG_COMPRESS_ATTRIBUTES", 536870912, "ArrayFormat" },
		{ "ARRAY_FLAG_FORMAT_VERSION_2", 34359738368LL, "ArrayFormat" },
		{ "ARRAY_FLAG_FORMAT_VERSION_MASK", 255, "ArrayFormat" },
		{ "PRIMITIVE_TRIANGLE_STRIP", 4, "PrimitiveType" },
		{ "BLEND_SHAPE_MODE_RELATIVE", 1, "BlendShapeMode" },
		{ "MULTIMESH_TRANSFORM_3D", 1, "MultimeshTransformFormat" },
		{ "MULTIMESH_INTERP_QUALITY_HIGH", 1, "MultimeshPhysicsInterpolationQuality" },
	};
	for (const Value &expected : values) {
		SCOPED_TRACE(expected.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", expected.name, &found), expected.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("RenderingServer", expected.name, true)), expected.enumeration);
	}

	// Only ArrayFormat is a bit field.
	const std::pair<const char *, int> enums[] = {
		{ "TextureType", 3 }, { "TextureLayeredType", 3 }, { "CubeMapLayer", 6 }, { "ShaderMode", 6 }, { "ArrayType", 14 },
		{ "ArrayCustomFormat", 9 }, { "ArrayFormat", 33 }, { "PrimitiveType", 6 }, { "BlendShapeMode", 2 },
		{ "MultimeshTransformFormat", 2 }, { "MultimeshPhysicsInterpolationQuality", 2 },
	};
	for (const auto &[name, count] : enums) {
		SCOPED_TRACE(name);
		List<StringName> members;
		ClassDB::get_enum_constants("RenderingServer", name, &members, true);
		EXPECT_EQ(members.size(), count);
		EXPECT_EQ(ClassDB::is_enum_bitfield("RenderingServer", name, true), std::string(name) == "ArrayFormat");
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerBindTest, TextureWrappersConvertImageArrays) {
	Ref<Image> first = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	Ref<Image> second = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	TypedArray<Image> layers;
	layers.push_back(Variant(first.ptr()));
	layers.push_back(Variant());
	layers.push_back(Variant(second.ptr()));

	const RID texture = RID::from_uint64(9);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		const char *operation;
	};
	const Case cases[] = {
		{ "texture_2d_layered_create", { layers, 1 }, "texture_2d_layered_create" },
		{ "texture_3d_create", { Image::FORMAT_RGBA8, 2, 2, 3, false, layers }, "texture_3d_create" },
		{ "texture_3d_update", { texture, layers }, "texture_3d_update" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.method);
		server->images_in.clear();
		server->op_calls.clear();
		ASSERT_EQ(call_method("RenderingServer", server, test.method, test.args).error.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server->op_calls.size(), 1u);
		EXPECT_EQ(server->op_calls[0].name, test.operation);
		// The references are shared, the empty element stays empty.
		ASSERT_EQ(server->images_in.size(), 3);
		EXPECT_EQ(server->images_in[0].ptr(), first.ptr());
		EXPECT_TRUE(server->images_in[1].is_null());
		EXPECT_EQ(server->images_in[2].ptr(), second.ptr());
	}

	// An untyped array of images is converted; one holding anything else, or
	// no array at all, reaches the operation as no images.
	Array untyped;
	untyped.push_back(Variant(second.ptr()));
	Array mixed = untyped.duplicate();
	mixed.push_back(5);
	struct Conversion {
		Variant argument;
		int64_t images;
	};
	const Conversion conversions[] = { { untyped, 1 }, { mixed, 0 }, { Array(), 0 }, { 12, 0 } };
	for (const Conversion &conversion : conversions) {
		SCOPED_TRACE(to_std(conversion.argument.stringify()));
		server->images_in.push_back(Ref<Image>());
		server->op_calls.clear();
		call_method("RenderingServer", server, "texture_3d_update", { texture, conversion.argument });
		ASSERT_EQ(server->op_calls.size(), 1u);
		ASSERT_EQ(server->images_in.size(), conversion.images);
		if (conversion.images == 1) {
			EXPECT_EQ(server->images_in[0].ptr(), second.ptr());
		}
	}
	capture.errors.clear();

	// Reading back: the vector of references becomes an array typed to Image.
	const Array none = call_method("RenderingServer", server, "texture_3d_get", { texture }).value;
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(to_std(none.get_typed_class_name()), "Image");
	server->images_out.push_back(second);
	server->images_out.push_back(Ref<Image>());
	const Variant read = call_method("RenderingServer", server, "texture_3d_get", { texture }).value;
	ASSERT_EQ(read.get_type(), Variant::ARRAY);
	const Array images = read;
	EXPECT_EQ(to_std(images.get_typed_class_name()), "Image");
	ASSERT_EQ(images.size(), 2);
	EXPECT_EQ(images[0].operator Object *(), second.ptr());
	EXPECT_EQ(images[1].operator Object *(), nullptr);
	EXPECT_EQ(server->calls_of("texture_3d_get").back(), array_of({ texture }));
}

TEST_F(RenderingServerBindTest, ShaderParameterListBecomesDictionaries) {
	server->parameters.push_back(PropertyInfo(Variant::FLOAT, "shader_parameter/roughness", PROPERTY_HINT_RANGE, "0,1"));
	server->parameters.push_back(PropertyInfo(Variant::OBJECT, "shader_parameter/albedo_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"));
	const RID shader = RID::from_uint64(5);
	const Variant result = call_method("RenderingServer", server, "get_shader_parameter_list", { shader }).value;
	ASSERT_EQ(result.get_type(), Variant::ARRAY);
	const Array list = result;
	EXPECT_EQ(list.get_typed_builtin(), Variant::DICTIONARY);
	ASSERT_EQ(list.size(), 2);
	const Dictionary roughness = list[0];
	EXPECT_EQ(roughness["name"], Variant("shader_parameter/roughness"));
	EXPECT_EQ(roughness["type"], Variant(Variant::FLOAT));
	EXPECT_EQ(roughness["hint_string"], Variant("0,1"));
	const Dictionary albedo = list[1];
	EXPECT_EQ(albedo["hint"], Variant(PROPERTY_HINT_RESOURCE_TYPE));
	EXPECT_EQ(server->calls_of("shader_get_parameter_list").size(), 1u);

	// An empty list gives an empty typed array.
	server->parameters.clear();
	const Array empty = call_method("RenderingServer", server, "get_shader_parameter_list", { shader }).value;
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.get_typed_builtin(), Variant::DICTIONARY);
}

} // namespace

namespace {

TEST(RenderingServerObjectTest, SingletonAndRenderLoopFlag) {
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
	RecordingRenderingServer *first = memnew(RecordingRenderingServer);
	EXPECT_EQ(RenderingServer::get_singleton(), first);
	EXPECT_TRUE(first->is_render_loop_enabled());
	first->set_render_loop_enabled(false);
	EXPECT_FALSE(first->is_render_loop_enabled());

	// A second server neither replaces nor clears the first.
	RecordingRenderingServer *second = memnew(RecordingRenderingServer);
	EXPECT_EQ(RenderingServer::get_singleton(), first);
	memdelete(second);
	EXPECT_EQ(RenderingServer::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
}

} // namespace
