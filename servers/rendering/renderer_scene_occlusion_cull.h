#pragma once

// The interface through which the scene culling server registers occluders,
// scenarios and per-viewport depth buffers with an occlusion culler, and the
// hierarchical depth buffer that answers whether a box is hidden. This base
// class is what runs when no occlusion culler module is present: it does
// nothing and warns once. A module derives from it and installs itself as the
// singleton.

#include "core/io/image.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/geometry_2d.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class RendererSceneOcclusionCull {
protected:
	static RendererSceneOcclusionCull *singleton;

public:
	// Whether an occluded outcome is kept visible for a few frames after the
	// box was last seen, set from "rendering/occlusion_culling/jitter_projection".
	static bool jitter_projection_enabled;

	class HZBuffer {
	protected:
		static constexpr float MAX_DEPTH = 3.4028235e38f;

		LocalVector<float> depths;
		LocalVector<Size2i> level_sizes;
		LocalVector<float *> level_starts;

		RID debug_texture_rid;
		Ref<Image> debug_picture;
		Vector<uint8_t> debug_bytes;
		float debug_depth_range = 0.0f;

		uint64_t depth_frame = 0;
		Size2i requested_size;

	public:
		// Texels sampled per box over every level tried before giving up.
		static constexpr int SAMPLE_BUDGET = 512;

		virtual void clear();
		virtual void resize(const Size2i &p_size);

		void build_pyramid();
		RID make_debug_texture();

		// Whether the box (six floats: minimum then maximum corner) lies behind
		// the stored depths. r_keep_until is the caller's keep-alive frame.
		bool box_hidden(const float *p_bounds, const Vector3 &p_camera_position, const Transform3D &p_inverse_camera_transform, const Projection &p_projection, float p_near, uint64_t &r_keep_until) const;

		uint32_t get_level_count() const { return level_sizes.size(); }
		Size2i get_level_size(uint32_t p_level) const { return p_level < level_sizes.size() ? level_sizes[p_level] : Size2i(); }
		float *get_level(uint32_t p_level) { return p_level < level_starts.size() ? level_starts[p_level] : nullptr; }
		uint32_t get_depth_count() const { return depths.size(); }
		uint64_t get_depth_frame() const { return depth_frame; }
		Size2i get_requested_size() const { return requested_size; }
		void set_debug_depth_range(float p_range) { debug_depth_range = p_range; }

		virtual ~HZBuffer();
	};

	static RendererSceneOcclusionCull *get_singleton() { return singleton; }

	void _print_warning();

	virtual bool is_occluder(RID p_rid);
	virtual RID occluder_allocate();
	virtual void occluder_initialize(RID p_occluder);
	virtual void free_occluder(RID p_occluder);
	virtual void occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices);

	virtual void add_scenario(RID p_scenario);
	virtual void remove_scenario(RID p_scenario);
	virtual void scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_xform, bool p_enabled);
	virtual void scenario_remove_instance(RID p_scenario, RID p_instance);

	virtual void add_buffer(RID p_buffer);
	virtual void remove_buffer(RID p_buffer);
	virtual HZBuffer *buffer_get_hz_buffer(RID p_buffer);
	virtual void buffer_set_scenario(RID p_buffer, RID p_scenario);
	virtual void buffer_set_size(RID p_buffer, const Vector2i &p_size);
	virtual void buffer_refresh(RID p_buffer, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal);
	virtual RID buffer_get_debug_texture(RID p_buffer);

	virtual void set_build_quality(RenderingServer::ViewportOcclusionCullingBuildQuality p_quality);

	RendererSceneOcclusionCull();
	virtual ~RendererSceneOcclusionCull();
};
