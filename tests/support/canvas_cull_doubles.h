#pragma once

// Doubles for driving the canvas culling server without a renderer: a
// recording canvas renderer that keeps every drawn item list and polygon,
// and the least of the utilities, material storage and compositor that the
// cull calls, each answering from test-set state. CanvasCullHarness installs
// them in the renderer's global pointers around one RendererCanvasCull.

#include "core/config/project_settings.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A callable that runs a C++ function with no arguments.
class CanvasFunctionCallable : public CallableCustom {
public:
	std::function<void()> function;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 23; }
	String get_as_text() const override { return "CanvasFunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		function();
	}

	static Callable make(std::function<void()> p_function) {
		CanvasFunctionCallable *custom = memnew(CanvasFunctionCallable);
		custom->function = std::move(p_function);
		return Callable(custom);
	}
};

class RecordingCanvasRender : public RendererCanvasRender {
public:
	struct PolygonData {
		Vector<int> indices;
		Vector<Vector2> points;
		Vector<Color> colors;
		Vector<Vector2> uvs;
		Vector<int> bones;
		Vector<float> weights;
		int count = 0;
	};
	HashMap<PolygonID, PolygonData> polygons;
	PolygonID next_polygon = 1;
	int polygons_freed = 0;

	// One entry per canvas_render_items call: the list as handed over.
	struct Draw {
		RID render_target;
		std::vector<Item *> items;
		Color modulate;
		Transform2D canvas_transform;
	};
	std::vector<Draw> draws;
	bool report_sdf = false;

	std::vector<std::string> calls; // Light, occluder and setting calls, in order.
	uint64_t next_rid = 1000;

	PolygonID request_polygon(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, int p_count) override {
		PolygonData data;
		data.indices = p_indices;
		data.points = p_points;
		data.colors = p_colors;
		data.uvs = p_uvs;
		data.bones = p_bones;
		data.weights = p_weights;
		data.count = p_count;
		polygons.insert(next_polygon, data);
		return next_polygon++;
	}
	void free_polygon(PolygonID p_polygon) override {
		polygons.erase(p_polygon);
		polygons_freed++;
	}
	const PolygonData *polygon(const Item::CommandPolygon *p_command) const { return polygons.getptr(p_command->polygon.polygon_id); }

	void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, RenderInfoCounters *r_render_info) override {
		Draw draw;
		draw.render_target = p_to_render_target;
		draw.modulate = p_modulate;
		draw.canvas_transform = p_canvas_transform;
		for (Item *item = p_item_list; item; item = item->next) {
			draw.items.push_back(item);
		}
		draws.push_back(draw);
		r_sdf_used = report_sdf;
	}

	RID light_create() override {
		calls.push_back("light_create");
		return RID::from_uint64(next_rid++);
	}
	void light_set_texture(RID p_rid, RID p_texture) override { calls.push_back("light_set_texture"); }
	void light_set_use_shadow(RID p_rid, bool p_enable) override { calls.push_back(p_enable ? "light_set_use_shadow true" : "light_set_use_shadow false"); }
	void render_light_shadow(RID, int, const Transform2D &, int, float, float, LightOccluderInstance *, const Rect2 &) override {}
	void render_directional_light_shadow(RID, int, const Transform2D &, int, float, const Rect2 &, LightOccluderInstance *) override {}
	void render_sdf(RID, LightOccluderInstance *) override {}
	RID occluder_polygon_create() override {
		calls.push_back("occluder_polygon_create");
		return RID::from_uint64(next_rid++);
	}
	void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) override { calls.push_back("occluder_polygon_set_shape"); }
	void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) override { calls.push_back("occluder_polygon_set_cull_mode"); }
	void set_shadow_texture_size(int p_size) override { calls.push_back("set_shadow_texture_size"); }
	bool free(RID p_rid) override {
		calls.push_back("free");
		return true;
	}
	void update() override {}
	void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) override { calls.push_back("set_debug_redraw"); }
	uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) override { return 0; }
};

class CanvasTestUtilities : public RendererUtilities {
public:
	std::vector<std::string> timestamps;
	int dirty_resource_updates = 0;

	void capture_timestamp(const String &p_name) override { timestamps.push_back(p_name.utf8().get_data()); }
	void update_dirty_resources() override { dirty_resource_updates++; }
	bool free(RID p_rid) override { return bool(); }
	void base_update_dependency(RID p_base, DependencyTracker *p_instance) override {}
	RenderingServer::InstanceType get_base_type(RID p_rid) const override { return RenderingServer::InstanceType(); }
	RID visibility_notifier_allocate() override { return RID(); }
	void visibility_notifier_initialize(RID p_notifier) override {}
	void visibility_notifier_free(RID p_notifier) override {}
	void visibility_notifier_set_aabb(RID p_notifier, const AABB &p_aabb) override {}
	void visibility_notifier_set_callbacks(RID p_notifier, const Callable &p_enter_callable, const Callable &p_exit_callable) override {}
	AABB visibility_notifier_get_aabb(RID p_notifier) const override { return AABB(); }
	void visibility_notifier_call(RID p_notifier, bool p_enter, bool p_deferred) override {}
	void begin_timestamp_capture() override {}
	uint32_t get_captured_timestamps_count() const override { return uint32_t(); }
	uint64_t get_captured_timestamps_frame() const override { return uint64_t(); }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return uint64_t(); }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return uint64_t(); }
	String get_captured_timestamp_name(uint32_t p_index) const override { return String(); }
	void set_debug_generate_wireframes(bool p_generate) override {}
	bool has_os_feature(const String &p_feature) const override { return bool(); }
	void update_memory_info() override {}
	uint64_t get_rendering_info(RenderingServer::RenderingInfo p_info) override { return uint64_t(); }
	String get_video_adapter_name() const override { return String(); }
	String get_video_adapter_vendor() const override { return String(); }
	RenderingDevice::DeviceType get_video_adapter_type() const override { return RenderingDevice::DeviceType(); }
	String get_video_adapter_api_version() const override { return String(); }
	Vector2i get_maximum_viewport_size() const override { return Vector2i(); }
	uint32_t get_maximum_shader_varyings() const override { return uint32_t(); }
	uint64_t get_maximum_uniform_buffer_size() const override { return uint64_t(); }
};

// Materials are RIDs chosen by the test; each declares the instance
// parameters the test gives it. Slots and writes are logged.
class CanvasTestMaterialStorage : public RendererMaterialStorage {
public:
	HashMap<RID, List<InstanceShaderParameter>> material_parameters;
	std::map<RID, Dependency> material_dependencies; // Stable addresses: trackers point at them.
	HashMap<RID, int32_t> slots;
	int32_t next_slot = 0;
	struct Write {
		RID owner;
		int index = 0;
		Variant value;
		int flags = 0;
	};
	std::vector<Write> writes;
	int slot_frees = 0;

	void declare(RID p_material, const PropertyInfo &p_info, int p_index, const Variant &p_default = Variant()) {
		if (!material_parameters.has(p_material)) {
			material_parameters.insert(p_material, List<InstanceShaderParameter>());
		}
		InstanceShaderParameter parameter;
		parameter.info = p_info;
		parameter.index = p_index;
		parameter.default_value = p_default;
		material_parameters[p_material].push_back(parameter);
	}

	int32_t global_shader_parameters_instance_allocate(RID p_instance) override {
		const int32_t slot = next_slot++;
		slots.insert(p_instance, slot);
		return slot;
	}
	void global_shader_parameters_instance_free(RID p_instance) override {
		slots.erase(p_instance);
		slot_frees++;
	}
	void global_shader_parameters_instance_update(RID p_instance, int p_index, const Variant &p_value, int p_flags_count) override {
		writes.push_back({ p_instance, p_index, p_value, p_flags_count });
	}
	void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParameter> *r_parameters) override {
		const List<InstanceShaderParameter> *list = material_parameters.getptr(p_material);
		if (list) {
			for (const InstanceShaderParameter &p : *list) {
				r_parameters->push_back(p);
			}
		}
	}
	void material_update_dependency(RID p_material, DependencyTracker *p_instance) override {
		p_instance->update_dependency(&material_dependencies[p_material]);
	}
	void global_shader_parameter_add(const StringName &p_name, RenderingServer::GlobalShaderParameterType p_type, const Variant &p_value) override {}
	void global_shader_parameter_remove(const StringName &p_name) override {}
	Vector<StringName> global_shader_parameter_get_list() const override { return Vector<StringName>(); }
	void global_shader_parameter_set(const StringName &p_name, const Variant &p_value) override {}
	void global_shader_parameter_set_override(const StringName &p_name, const Variant &p_value) override {}
	Variant global_shader_parameter_get(const StringName &p_name) const override { return Variant(); }
	RenderingServer::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) const override { return RenderingServer::GlobalShaderParameterType(); }
	void global_shader_parameters_load_settings(bool p_load_textures) override {}
	void global_shader_parameters_clear() override {}
	RID shader_allocate() override { return RID(); }
	void shader_initialize(RID p_rid, bool p_embedded) override {}
	void shader_free(RID p_rid) override {}
	void shader_set_code(RID p_shader, const String &p_code) override {}
	void shader_set_path_hint(RID p_shader, const String &p_path) override {}
	String shader_get_code(RID p_shader) const override { return String(); }
	void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override {}
	void shader_set_default_texture_parameter(RID p_shader, const StringName &p_name, RID p_texture, int p_index) override {}
	RID shader_get_default_texture_parameter(RID p_shader, const StringName &p_name, int p_index) const override { return RID(); }
	RenderingServer::ShaderNativeSourceCode shader_get_native_source_code(RID p_shader) const override { return RenderingServer::ShaderNativeSourceCode(); }
	Variant shader_get_parameter_default(RID p_shader, const StringName &p_param) const override { return Variant(); }
	RID material_allocate() override { return RID(); }
	void material_initialize(RID p_rid) override {}
	void material_free(RID p_rid) override {}
	void material_set_render_priority(RID p_material, int p_priority) override {}
	void material_set_shader(RID p_shader_material, RID p_shader) override {}
	void material_set_param(RID p_material, const StringName &p_param, const Variant &p_value) override {}
	Variant material_get_param(RID p_material, const StringName &p_param) const override { return Variant(); }
	void material_set_next_pass(RID p_material, RID p_next_material) override {}
	bool material_is_animated(RID p_material) override { return bool(); }
	bool material_casts_shadows(RID p_material) override { return bool(); }
};

// Logs the mesh instance calls that skeletons on canvas items make.
class CanvasTestMeshStorage : public RendererMeshStorage {
public:
	std::vector<std::string> calls;
	uint64_t next_instance = 5000;

	RID mesh_instance_create(RID p_base) override {
		calls.push_back("create");
		return RID::from_uint64(next_instance++);
	}
	void mesh_instance_free(RID p_rid) override { calls.push_back("free"); }
	void mesh_instance_set_skeleton(RID p_mesh_instance, RID p_skeleton) override { calls.push_back("set_skeleton"); }
	RID mesh_allocate() override { return RID(); }
	void mesh_initialize(RID p_rid) override {}
	void mesh_free(RID p_rid) override {}
	void mesh_set_blend_shape_count(RID p_mesh, int p_blend_shape_count) override {}
	void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override {}
	int mesh_get_blend_shape_count(RID p_mesh) const override { return int(); }
	void mesh_set_blend_shape_mode(RID p_mesh, RenderingServer::BlendShapeMode p_mode) override {}
	RenderingServer::BlendShapeMode mesh_get_blend_shape_mode(RID p_mesh) const override { return RenderingServer::BlendShapeMode(); }
	void mesh_surface_update_vertex_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override {}
	void mesh_surface_update_attribute_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override {}
	void mesh_surface_update_skin_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override {}
	void mesh_surface_update_index_region(RID p_mesh, int p_surface, int p_offset, const Vector<uint8_t> &p_data) override {}
	void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override {}
	RID mesh_surface_get_material(RID p_mesh, int p_surface) const override { return RID(); }
	RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override { return RenderingServer::SurfaceData(); }
	int mesh_get_surface_count(RID p_mesh) const override { return int(); }
	void mesh_set_custom_aabb(RID p_mesh, const AABB &p_aabb) override {}
	AABB mesh_get_custom_aabb(RID p_mesh) const override { return AABB(); }
	void mesh_set_shadow_mesh(RID p_mesh, RID p_shadow_mesh) override {}
	void mesh_surface_remove(RID p_mesh, int p_surface) override {}
	void mesh_clear(RID p_mesh) override {}
	AABB mesh_get_aabb(RID p_mesh, RID p_skeleton) override { return AABB(); }
	void mesh_set_path(RID p_mesh, const String &p_path) override {}
	String mesh_get_path(RID p_mesh) const override { return String(); }
	void mesh_debug_usage(List<RenderingServer::MeshInfo> *r_info) override {}
	bool mesh_needs_instance(RID p_mesh, bool p_has_skeleton) override { return bool(); }
	void mesh_instance_set_blend_shape_weight(RID p_mesh_instance, int p_shape, float p_weight) override {}
	void mesh_instance_mark_for_update(RID p_mesh_instance) override {}
	void mesh_instance_set_canvas_item_transform(RID p_mesh_instance, const Transform2D &p_transform) override {}
	void update_dirty_mesh_instances() override {}
	RID _multimesh_allocate() override { return RID(); }
	void _multimesh_initialize(RID p_rid) override {}
	void _multimesh_free(RID p_rid) override {}
	void _multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect) override {}
	int _multimesh_get_instance_count(RID p_multimesh) const override { return int(); }
	void _multimesh_set_mesh(RID p_multimesh, RID p_mesh) override {}
	void _multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) override {}
	void _multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform) override {}
	void _multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color) override {}
	void _multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_color) override {}
	void _multimesh_set_custom_aabb(RID p_multimesh, const AABB &p_aabb) override {}
	AABB _multimesh_get_custom_aabb(RID p_multimesh) const override { return AABB(); }
	RID _multimesh_get_mesh(RID p_multimesh) const override { return RID(); }
	Transform3D _multimesh_instance_get_transform(RID p_multimesh, int p_index) const override { return Transform3D(); }
	Transform2D _multimesh_instance_get_transform_2d(RID p_multimesh, int p_index) const override { return Transform2D(); }
	Color _multimesh_instance_get_color(RID p_multimesh, int p_index) const override { return Color(); }
	Color _multimesh_instance_get_custom_data(RID p_multimesh, int p_index) const override { return Color(); }
	void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) override {}
	RID _multimesh_get_command_buffer_rd_rid(RID p_multimesh) const override { return RID(); }
	RID _multimesh_get_buffer_rd_rid(RID p_multimesh) const override { return RID(); }
	Vector<float> _multimesh_get_buffer(RID p_multimesh) const override { return Vector<float>(); }
	void _multimesh_set_visible_instances(RID p_multimesh, int p_visible) override {}
	int _multimesh_get_visible_instances(RID p_multimesh) const override { return int(); }
	AABB _multimesh_get_aabb(RID p_multimesh) override { return AABB(); }
	MultiMeshInterpolator * _multimesh_get_interpolator(RID p_multimesh) const override { return nullptr; }
	RID skeleton_allocate() override { return RID(); }
	void skeleton_initialize(RID p_rid) override {}
	void skeleton_free(RID p_rid) override {}
	void skeleton_allocate_data(RID p_skeleton, int p_bones, bool p_is_2d_skeleton) override {}
	int skeleton_get_bone_count(RID p_skeleton) const override { return int(); }
	void skeleton_bone_set_transform(RID p_skeleton, int p_bone, const Transform3D &p_transform) override {}
	Transform3D skeleton_bone_get_transform(RID p_skeleton, int p_bone) const override { return Transform3D(); }
	void skeleton_bone_set_transform_2d(RID p_skeleton, int p_bone, const Transform2D &p_transform) override {}
	Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const override { return Transform2D(); }
	void skeleton_set_base_transform_2d(RID p_skeleton, const Transform2D &p_base_transform) override {}
	void skeleton_update_dependency(RID p_base, DependencyTracker *p_instance) override {}

};

class CanvasTestCompositor : public RendererCompositor {
public:
	uint64_t frame = 1;
	uint64_t get_frame_number() const override { return frame; }
	RendererUtilities *get_utilities() override { return nullptr; }
	RendererLightStorage *get_light_storage() override { return nullptr; }
	RendererMaterialStorage *get_material_storage() override { return nullptr; }
	RendererMeshStorage *get_mesh_storage() override { return nullptr; }
	RendererParticlesStorage *get_particles_storage() override { return nullptr; }
	RendererTextureStorage *get_texture_storage() override { return nullptr; }
	RendererGI *get_gi() override { return nullptr; }
	RendererFog *get_fog() override { return nullptr; }
	RendererCanvasRender *get_canvas() override { return nullptr; }
	RendererSceneRender *get_scene() override { return nullptr; }
	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter) override {}
	void initialize() override {}
	void begin_frame(double p_frame_step) override {}
	void blit_render_targets_to_screen(DisplayServer::WindowID p_screen, const ScreenBlit *p_render_targets, int p_amount) override {}
	bool is_opengl() override { return bool(); }
	void gl_end_frame(bool p_swap_buffers) override {}
	void end_frame(bool p_present) override {}
	void finalize() override {}
	double get_frame_delta_time() const override { return double(); }
	double get_total_time() const override { return double(); }
	bool can_create_resources_async() const override { return bool(); }
};

// Installs the doubles and one RendererCanvasCull (with project settings,
// which its constructor registers into) for the lifetime of the object.
struct CanvasCullHarness {
	ProjectSettings *settings = nullptr;
	RecordingCanvasRender canvas_render;
	CanvasTestUtilities utilities;
	CanvasTestMaterialStorage material_storage;
	CanvasTestMeshStorage mesh_storage;
	CanvasTestCompositor compositor;
	RendererCanvasCull *cull = nullptr;

	CanvasCullHarness() {
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		RSG::canvas_render = &canvas_render;
		RSG::utilities = &utilities;
		RSG::material_storage = &material_storage;
		RSG::mesh_storage = &mesh_storage;
		RSG::rasterizer = &compositor;
		RSG::threaded = false;
		cull = memnew(RendererCanvasCull);
		RSG::canvas = cull;
	}
	~CanvasCullHarness() {
		cull->finalize();
		memdelete(cull);
		RSG::canvas = nullptr;
		RSG::canvas_render = nullptr;
		RSG::utilities = nullptr;
		RSG::material_storage = nullptr;
		RSG::mesh_storage = nullptr;
		RSG::rasterizer = nullptr;
		if (settings) {
			memdelete(settings);
		}
	}

	RID canvas() {
		RID rid = cull->canvas_allocate();
		cull->canvas_initialize(rid);
		return rid;
	}
	RID item(RID p_parent = RID()) {
		RID rid = cull->canvas_item_allocate();
		cull->canvas_item_initialize(rid);
		if (p_parent.is_valid()) {
			cull->canvas_item_set_parent(rid, p_parent);
		}
		return rid;
	}
	RendererCanvasCull::Item *get(RID p_item) { return cull->canvas_item_owner.get_or_null(p_item); }

	// Culls the canvas once, as a viewport of the given size does; returns
	// the items drawn, in order.
	std::vector<RendererCanvasRender::Item *> render(RID p_canvas, const Rect2 &p_clip = Rect2(0, 0, 1000, 1000), uint32_t p_cull_mask = 0xffffffff, const Transform2D &p_transform = Transform2D()) {
		RendererCanvasCull::Canvas *canvas = cull->canvas_owner.get_or_null(p_canvas);
		cull->render_canvas(RID(), canvas, p_transform, nullptr, nullptr, p_clip, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED, false, false, p_cull_mask);
		return canvas_render.draws.back().items;
	}
};
