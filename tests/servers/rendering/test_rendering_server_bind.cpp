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

	// Operations still declared outside the table, recorded the same way.
	double get_frame_setup_time_cpu() const override { return _record<double>("get_frame_setup_time_cpu", {}); }
	void set_frame_timing_enabled(bool p_enable) override { _record<void>("set_frame_timing_enabled", { p_enable }); }
	Vector<FrameTimingArea> get_frame_timing() const override { return _record<Vector<FrameTimingArea>>("get_frame_timing", {}); }
	uint64_t get_frame_timing_frame() const override { return _record<uint64_t>("get_frame_timing_frame", {}); }
	void free_rid(RID p_rid) override { _record<void>("free_rid", { p_rid }); }
	void force_sync() override { _record<void>("force_sync", {}); }
	bool has_changed() const override { return _record<bool>("has_changed", {}); }
	void force_draw(bool p_swap_buffers, double p_frame_step) override { _record<void>("force_draw", { p_swap_buffers, p_frame_step }); }
	String get_video_adapter_name() const override { return _record<String>("get_video_adapter_name", {}); }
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

	// Operations scripts never see are not bound.
	for (const char *hidden : { "texture_external_create", "texture_usage_list", "mesh_usage_list", "shader_get_parameter_list", "_texture_3d_get" }) {
		EXPECT_EQ(method(hidden), nullptr) << hidden;
	}
	EXPECT_TRUE(capture.errors.empty());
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

	// Reading back: the vector of references becomes an array typed to Image.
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
