#pragma once

// The rendering server's interface, as far as the servers built so far reach
// it: textures, forced draws, usage lists, frame timing and the viewport
// attached to a window's screen. The renderer that implements it comes later;
// until one is created get_singleton() is null and its callers report that.

#include "core/io/image.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class RenderingServer : public Object {
	OVCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

public:
	enum TextureType {
		TEXTURE_TYPE_2D,
		TEXTURE_TYPE_LAYERED,
		TEXTURE_TYPE_3D,
	};

	struct TextureInfo {
		RID texture;
		uint32_t width = 0;
		uint32_t height = 0;
		uint32_t depth = 0;
		Image::Format format = Image::FORMAT_L8;
		int64_t bytes = 0;
		String path;
		TextureType type = TEXTURE_TYPE_2D;
	};

	struct MeshInfo {
		RID mesh;
		String path;
		uint32_t vertex_buffer_size = 0;
		uint32_t attribute_buffer_size = 0;
		uint32_t skin_buffer_size = 0;
		uint32_t index_buffer_size = 0;
		uint32_t blend_shape_buffer_size = 0;
		uint32_t lod_index_buffers_size = 0;
		uint64_t vertex_count = 0;
	};

	struct FrameTimingArea {
		String name;
		double gpu_msec = 0.0;
		double cpu_msec = 0.0;
	};

	static RenderingServer *get_singleton() { return singleton; }

	virtual RID texture_2d_create(const Ref<Image> &p_image) = 0;
	virtual void texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer = 0) = 0;
	virtual RID texture_2d_placeholder_create() = 0;
	virtual void texture_replace(RID p_texture, RID p_by_texture) = 0;
	virtual RID texture_external_create(int p_width, int p_height, uint64_t p_external_buffer = 0) = 0;
	virtual uint64_t texture_get_native_handle(RID p_texture, bool p_srgb = false) const = 0;
	virtual Ref<Image> texture_2d_get(RID p_texture) const = 0;
	virtual void texture_usage_list(List<TextureInfo> *r_info) = 0;
	virtual void mesh_usage_list(List<MeshInfo> *r_info) = 0;

	virtual RID viewport_attached_to_screen(int32_t p_window) const = 0;
	virtual RID viewport_get_texture(RID p_viewport) const = 0;
	virtual bool viewport_is_using_hdr_2d(RID p_viewport) const = 0;
	virtual void viewport_set_measure_render_time(RID p_viewport, bool p_enable) = 0;
	virtual double viewport_get_measured_render_time_cpu(RID p_viewport) const = 0;
	virtual double viewport_get_measured_render_time_gpu(RID p_viewport) const = 0;
	virtual double get_frame_setup_time_cpu() const = 0;

	virtual void set_frame_timing_enabled(bool p_enable) = 0;
	virtual Vector<FrameTimingArea> get_frame_timing() const = 0;
	virtual uint64_t get_frame_timing_frame() const = 0;

	virtual void free_rid(RID p_rid) = 0;
	virtual void force_sync() = 0;
	virtual bool has_changed() const = 0;
	virtual void force_draw(bool p_swap_buffers = true, double p_frame_step = 0.0) = 0;
	virtual String get_video_adapter_name() const = 0;

	// The first server made becomes the singleton; it is cleared only by
	// that server's own destruction.
	RenderingServer();
	virtual ~RenderingServer();
};
