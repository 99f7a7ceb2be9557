#pragma once

// The canvas renderer's interface and the records it draws: canvas items with
// their command lists, canvas lights and light occluders. The canvas cull
// (RendererCanvasCull) owns and fills the records; a concrete canvas renderer
// (the device one, or the dummy) implements the interface and reads them.

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/os/memory.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

#include <cstdint>
#include <new>
#include <type_traits>

class RendererCanvasRender {
public:
	// The one concrete canvas renderer; set by its constructor.
	static RendererCanvasRender *singleton;

	typedef uint64_t PolygonID;

	// Bits of CommandRect::flags.
	enum CanvasRectFlags : uint16_t {
		RECT_FLAG_REGION = 1,
		RECT_FLAG_TILE = 2,
		RECT_FLAG_FLIP_H = 4,
		RECT_FLAG_FLIP_V = 8,
		RECT_FLAG_TRANSPOSE = 16,
		RECT_FLAG_CLIP_UV = 32,
		RECT_FLAG_GROUP = 64, // Set only by the cull on a canvas group's own rectangle.
		RECT_FLAG_MSDF = 128,
		RECT_FLAG_LCD = 256,
	};

	struct Light {
		bool enabled : 1;
		bool on_transform_update_list : 1;
		bool interpolated : 1;
		Color color = Color(1, 1, 1, 1);
		Transform2D transform;
		Transform2D previous_transform;
		float height = 0.0f;
		float energy = 1.0f;
		float texture_scale = 1.0f;
		int32_t z_min = -1024;
		int32_t z_max = 1024;
		int32_t layer_min = 0;
		int32_t layer_max = 0;
		int32_t item_cull_mask = 1;
		int32_t item_shadow_cull_mask = 1;
		float directional_distance = 10000.0f;
		RenderingServer::CanvasLightMode mode = RenderingServer::CANVAS_LIGHT_MODE_POINT;
		RenderingServer::CanvasLightBlendMode blend_mode = RenderingServer::CANVAS_LIGHT_BLEND_MODE_ADD;
		RID texture;
		Vector2 texture_offset;
		RID canvas;
		bool shadow_enabled = false;
		int32_t shadow_buffer_size = 2048;
		RenderingServer::CanvasLightShadowFilter shadow_filter = RenderingServer::CANVAS_LIGHT_FILTER_NONE;
		Color shadow_color = Color(0, 0, 0, 0);
		float shadow_smooth = 0.0f;

		// Working values of the viewport manager and the renderer.
		Rect2 rect_cache;
		Transform2D transform_cache;
		float radius_cache = 0.0f;
		Transform2D light_shader_transform;
		Light *shadows_next = nullptr;
		Light *filter_next = nullptr;
		Light *next = nullptr;
		Light *directional_next = nullptr;

		RID render_light; // The renderer's twin.
		uint64_t version = 0;
		int32_t render_index_cache = -1;

		Light() :
				enabled(true), on_transform_update_list(false), interpolated(true) {}
	};

	struct LightOccluderInstance {
		bool enabled : 1;
		bool on_transform_update_list : 1;
		bool interpolated : 1;
		RID canvas;
		RID polygon;
		RID render_polygon;
		Rect2 bounds;
		Transform2D transform;
		Transform2D previous_transform;
		Transform2D transform_cache;
		int32_t light_mask = 1;
		bool sdf_collision = false;
		RenderingServer::CanvasOccluderPolygonCullMode cull_mode = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		LightOccluderInstance *next = nullptr;

		LightOccluderInstance() :
				enabled(true), on_transform_update_list(false), interpolated(false) {}
	};

	struct Item {
		struct CommandBlock {
			static constexpr uint32_t MAX_SIZE = 4096;
			uint32_t usage = 0;
			uint8_t *memory = nullptr;
		};

		struct Command {
			enum Type : uint32_t {
				TYPE_RECT,
				TYPE_NINE_PATCH,
				TYPE_POLYGON,
				TYPE_PRIMITIVE,
				TYPE_MESH,
				TYPE_MULTIMESH,
				TYPE_PARTICLES,
				TYPE_TRANSFORM,
				TYPE_CLIP_IGNORE,
				TYPE_ANIMATION_SLICE,
			};

			Command *next = nullptr;
			Type type = TYPE_RECT;
			virtual ~Command() {}
		};

		struct CommandRect : public Command {
			Rect2 rect;
			Color modulate = Color(0, 0, 0, 1);
			Rect2 source;
			uint16_t flags = 0;
			float outline = 0.0f;
			float px_range = 1.0f;
			RID texture;
			CommandRect() { type = TYPE_RECT; }
		};

		struct CommandNinePatch : public Command {
			Rect2 rect;
			Rect2 source;
			float margin[4] = {}; // Left, top, right, bottom.
			bool draw_center = true;
			Color color = Color(0, 0, 0, 1);
			RenderingServer::NinePatchAxisMode axis_x = RenderingServer::NINE_PATCH_STRETCH;
			RenderingServer::NinePatchAxisMode axis_y = RenderingServer::NINE_PATCH_STRETCH;
			RID texture;
			CommandNinePatch() { type = TYPE_NINE_PATCH; }
		};

		// The renderer's handle of one polygon's vertex data.
		struct Polygon {
			PolygonID polygon_id = 0;
			Rect2 rect_cache;

			// Hands the vertex data to the canvas renderer. A negative count
			// uses every index; otherwise `p_count` triangles.
			void create(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1);

			Polygon() {}
			Polygon(const Polygon &) = delete;
			Polygon &operator=(const Polygon &) = delete;
			~Polygon();
		};

		struct CommandPolygon : public Command {
			RenderingServer::PrimitiveType primitive = RenderingServer::PRIMITIVE_TRIANGLES;
			Polygon polygon;
			RID texture;
			CommandPolygon() { type = TYPE_POLYGON; }
		};

		struct CommandPrimitive : public Command {
			uint32_t point_count = 0;
			Vector2 points[4];
			Vector2 uvs[4];
			Color colors[4] = { Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1) };
			RID texture;
			CommandPrimitive() { type = TYPE_PRIMITIVE; }
		};

		struct CommandMesh : public Command {
			RID mesh;
			Transform2D transform;
			Color modulate = Color(0, 0, 0, 1);
			RID mesh_instance;
			RID texture;
			CommandMesh() { type = TYPE_MESH; }
			~CommandMesh() override; // Frees the mesh instance.
		};

		struct CommandMultiMesh : public Command {
			RID multimesh;
			RID texture;
			CommandMultiMesh() { type = TYPE_MULTIMESH; }
		};

		struct CommandParticles : public Command {
			RID particles;
			RID texture;
			CommandParticles() { type = TYPE_PARTICLES; }
		};

		struct CommandTransform : public Command {
			Transform2D xform;
			CommandTransform() { type = TYPE_TRANSFORM; }
		};

		struct CommandClipIgnore : public Command {
			bool ignore = false;
			CommandClipIgnore() { type = TYPE_CLIP_IGNORE; }
		};

		struct CommandAnimationSlice : public Command {
			double animation_length = 0.0;
			double slice_begin = 0.0;
			double slice_end = 0.0;
			double offset = 0.0;
			CommandAnimationSlice() { type = TYPE_ANIMATION_SLICE; }
		};

		struct ViewportRender; // Filled by nothing yet; while set the item counts as on screen.

		struct CopyBackBuffer {
			Rect2 rect;
			Rect2 screen_rect;
			bool full = false;
		};

		struct CanvasGroupData {
			RenderingServer::CanvasGroupMode mode = RenderingServer::CANVAS_GROUP_MODE_DISABLED;
			bool fit_empty = false;
			float fit_margin = 0.0f;
			bool blur_mipmaps = false;
			float clear_margin = 0.0f;
		};

		Transform2D transform;
		Transform2D previous_transform;
		bool clip : 1;
		bool visible : 1;
		bool draw_behind_parent : 1;
		bool update_when_visible : 1;
		bool on_transform_update_list : 1;
		bool interpolated : 1;
		bool use_identity_transform : 1;
		CanvasGroupData *canvas_group = nullptr;
		int32_t light_mask = 1;
		int32_t final_z = 0;
		mutable bool custom_rect = false;
		mutable bool rect_dirty = true;
		mutable Rect2 rect;
		RID material;
		RID skeleton;
		int32_t instance_uniform_offset = -1;
		Item *next = nullptr;
		CopyBackBuffer *copy_back_buffer = nullptr;
		Color final_modulate = Color(1, 1, 1, 1);
		Transform2D final_transform;
		Rect2 final_clip_rect;
		Item *final_clip_owner = nullptr;
		Item *material_owner = nullptr;
		Item *canvas_group_owner = nullptr;
		ViewportRender *viewport_render = nullptr;
		bool distance_field_mode = false;
		bool light_masked = false;
		bool is_repeat_source = false;
		Vector2 repeat_size;
		int32_t repeat_times = 1;
		Item *repeat_source_item = nullptr;
		Rect2 global_rect;
		Command *commands = nullptr;
		Command *last_command = nullptr;
		Vector<CommandBlock> blocks;
		uint32_t current_block = 0;
		RenderingServer::CanvasItemTextureFilter default_texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT;
		RenderingServer::CanvasItemTextureRepeat default_texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT;

		// The item's local bounds: the custom rectangle, or the bounds of its
		// commands, recomputed when they may have changed.
		const Rect2 &get_rect() const;

		// Appends a new record of type T to the command list. The first record
		// has an allocation of its own; later ones are carved from 4096-byte
		// blocks that survive `clear`.
		template <typename T>
		T *alloc_command() {
			static_assert(std::is_base_of_v<Command, T>);
			static_assert(alignof(T) <= RECORD_ALIGN);
			constexpr uint32_t size = (sizeof(T) + RECORD_ALIGN - 1) & ~(RECORD_ALIGN - 1);
			static_assert(size <= CommandBlock::MAX_SIZE);
			T *command = nullptr;
			if (commands == nullptr) {
				command = memnew(T);
				command->next = nullptr;
				commands = command;
				last_command = command;
			} else {
				while (true) {
					if (current_block == (uint32_t)blocks.size()) {
						_add_block();
					}
					CommandBlock &block = blocks.write[current_block];
					if (CommandBlock::MAX_SIZE - block.usage < size) {
						current_block++;
						continue;
					}
					command = new (block.memory + block.usage) T;
					block.usage += size;
					break;
				}
				command->next = nullptr;
				last_command->next = command;
				last_command = command;
			}
			rect_dirty = true;
			return command;
		}

		// Destroys every command record; keeps the blocks for reuse.
		void clear();

		Item() :
				clip(false), visible(true), draw_behind_parent(false), update_when_visible(false), on_transform_update_list(false), interpolated(true), use_identity_transform(false) {}
		Item(const Item &) = delete;
		Item &operator=(const Item &) = delete;
		virtual ~Item();

	private:
		static constexpr uint32_t RECORD_ALIGN = 16;
		void _add_block();
	};

	// Render-info counters of the viewport being drawn, indexed
	// [ViewportRenderInfoType][ViewportRenderInfo].
	typedef int RenderInfoCounters[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX][RenderingServer::VIEWPORT_RENDER_INFO_MAX];

	// Polygon storage.
	virtual PolygonID request_polygon(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1) = 0;
	virtual void free_polygon(PolygonID p_polygon) = 0;

	// Draws an item list (chained through `Item::next`) into a render target.
	virtual void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, RenderInfoCounters *r_render_info = nullptr) = 0;

	// Lights and their shadows.
	virtual RID light_create() = 0;
	virtual void light_set_texture(RID p_rid, RID p_texture) = 0;
	virtual void light_set_use_shadow(RID p_rid, bool p_enable) = 0;
	virtual void render_light_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_near, float p_far, LightOccluderInstance *p_occluders, const Rect2 &p_light_rect) = 0;
	virtual void render_directional_light_shadow(RID p_rid, int p_shadow_index, const Transform2D &p_light_xform, int p_light_mask, float p_cull_distance, const Rect2 &p_clip_rect, LightOccluderInstance *p_occluders) = 0;
	virtual void render_sdf(RID p_render_target, LightOccluderInstance *p_occluders) = 0;

	// Occluder polygons.
	virtual RID occluder_polygon_create() = 0;
	virtual void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) = 0;
	virtual void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) = 0;
	virtual void set_shadow_texture_size(int p_size) = 0;

	// Frees a light or occluder-polygon twin; false when the RID is not the renderer's.
	virtual bool free(RID p_rid) = 0;
	virtual void update() = 0;
	virtual void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) = 0;
	virtual uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) = 0;

	// The first instance becomes the singleton; a second is refused with a report.
	RendererCanvasRender();
	virtual ~RendererCanvasRender();
};
