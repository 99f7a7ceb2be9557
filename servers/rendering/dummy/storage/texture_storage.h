#pragma once

// The texture storage of the dummy renderer. No pixels reach a GPU, but
// textures stay readable: each keeps its kind, size, format, path and the
// images it was given, so later queries (sizes, formats, texture_2d_get) read
// them back. Canvas textures and render targets are real records too, so
// canvas items, viewports and their textures work headless; decals keep
// nothing.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/texture_storage.h"

namespace RendererDummy {

class TextureStorage : public RendererTextureStorage {
	static TextureStorage *singleton;

	struct DummyTexture {
		RenderingServer::TextureType type = RenderingServer::TEXTURE_TYPE_2D;
		RenderingServer::TextureLayeredType layered_type = RenderingServer::TEXTURE_LAYERED_2D_ARRAY;
		int width = 0;
		int height = 0;
		int depth = 1;
		int layers = 1;
		bool mipmaps = false;
		Image::Format format = Image::FORMAT_L8;
		bool is_placeholder = false;
		// The texture a proxy shows; null for any other texture.
		RID proxy_to;
		Vector<RID> proxies;
		int width_override = 0;
		int height_override = 0;
		String path;
		// The images as given: one per layer for layered textures, one per
		// depth slice and mipmap for 3D textures.
		Vector<Ref<Image>> images;
		// The render target that draws into this texture, if any.
		RID render_target;
	};

	mutable RID_Owner<DummyTexture, true> texture_owner;

	struct DummyCanvasTexture {
	};

	mutable RID_Owner<DummyCanvasTexture, true> canvas_texture_owner;

	struct DummyRenderTarget {
		Point2i position;
		Size2i size;
		uint32_t view_count = 1;
		bool transparent = false;
		bool direct_to_screen = false;
		bool used = false;
		RenderingServer::ViewportMSAA msaa = RenderingServer::VIEWPORT_MSAA_DISABLED;
		bool msaa_needs_resolve = false;
		bool use_hdr = false;
		bool use_debanding = false;
		bool clear_requested = false;
		Color clear_color;
		RenderingServer::ViewportSDFOversize sdf_oversize = RenderingServer::VIEWPORT_SDF_OVERSIZE_120_PERCENT;
		RenderingServer::ViewportSDFScale sdf_scale = RenderingServer::VIEWPORT_SDF_SCALE_50_PERCENT;
		bool sdf_enabled = false;
		RenderingServer::ViewportVRSMode vrs_mode = RenderingServer::VIEWPORT_VRS_DISABLED;
		RenderingServer::ViewportVRSUpdateMode vrs_update_mode = RenderingServer::VIEWPORT_VRS_UPDATE_ONCE;
		RID vrs_texture;
		RID override_color;
		RID override_depth;
		RID override_velocity;
		RID override_velocity_depth;
		Rect2i render_region;
		Size2i velocity_target_size;
		// The texture that shows what the render target drew.
		RID texture;
	};

	mutable RID_Owner<DummyRenderTarget> render_target_owner;

	// The texture whose data a query reads: a proxy's base, or itself.
	DummyTexture *_get_texture_data(RID p_texture) const;
	void _texture_init(RID p_texture, const DummyTexture &p_texture_data);
	void _clear_proxies(DummyTexture *p_texture);

public:
	static TextureStorage *get_singleton() { return singleton; }

	TextureStorage();
	virtual ~TextureStorage();

	bool owns_texture(RID p_rid) const { return texture_owner.owns(p_rid); }
	bool owns_canvas_texture(RID p_rid) const { return canvas_texture_owner.owns(p_rid); }
	bool owns_render_target(RID p_rid) const { return render_target_owner.owns(p_rid); }

	// Frees a texture, canvas texture or render target; false when the
	// storage owns none of them under this RID.
	bool free(RID p_rid);

	// Canvas textures.
	virtual RID canvas_texture_allocate() override;
	virtual void canvas_texture_initialize(RID p_rid) override;
	virtual void canvas_texture_free(RID p_rid) override;

	virtual void canvas_texture_set_channel(RID p_canvas_texture, RenderingServer::CanvasTextureChannel p_channel, RID p_texture) override {}
	virtual void canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess) override {}
	virtual void canvas_texture_set_texture_filter(RID p_canvas_texture, RenderingServer::CanvasItemTextureFilter p_filter) override {}
	virtual void canvas_texture_set_texture_repeat(RID p_canvas_texture, RenderingServer::CanvasItemTextureRepeat p_repeat) override {}

	// Textures.
	virtual bool can_create_resources_async() const override { return false; }

	virtual RID texture_allocate() override;
	virtual void texture_free(RID p_rid) override;

	virtual void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) override;
	virtual void texture_2d_layered_initialize(RID p_texture, const Vector<Ref<Image>> &p_layers, RenderingServer::TextureLayeredType p_layered_type) override;
	virtual void texture_3d_initialize(RID p_texture, Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data) override;
	virtual void texture_external_initialize(RID p_texture, int p_width, int p_height, uint64_t p_external_buffer) override;
	virtual void texture_proxy_initialize(RID p_texture, RID p_base) override;
	virtual RID texture_create_from_native_handle(RenderingServer::TextureType p_type, Image::Format p_format, uint64_t p_native_handle, int p_width, int p_height, int p_depth, int p_layers, RenderingServer::TextureLayeredType p_layered_type) override;

	virtual void texture_2d_update(RID p_texture, const Ref<Image> &p_image, int p_layer) override;
	virtual void texture_3d_update(RID p_texture, const Vector<Ref<Image>> &p_data) override;
	virtual void texture_external_update(RID p_texture, int p_width, int p_height, uint64_t p_external_buffer) override;
	virtual void texture_proxy_update(RID p_texture, RID p_proxy_to) override;

	virtual void texture_2d_placeholder_initialize(RID p_texture) override;
	virtual void texture_2d_layered_placeholder_initialize(RID p_texture, RenderingServer::TextureLayeredType p_layered_type) override;
	virtual void texture_3d_placeholder_initialize(RID p_texture) override;

	virtual Ref<Image> texture_2d_get(RID p_texture) const override;
	virtual Ref<Image> texture_2d_layer_get(RID p_texture, int p_layer) const override;
	virtual Vector<Ref<Image>> texture_3d_get(RID p_texture) const override;

	virtual void texture_replace(RID p_texture, RID p_by_texture) override;
	virtual void texture_set_size_override(RID p_texture, int p_width, int p_height) override;

	virtual void texture_set_path(RID p_texture, const String &p_path) override;
	virtual String texture_get_path(RID p_texture) const override;

	virtual Image::Format texture_get_format(RID p_texture) const override;

	virtual void texture_debug_usage(List<RenderingServer::TextureInfo> *r_info) override;

	virtual void texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) override {}

	virtual void texture_rd_initialize(RID p_texture, const RID &p_rd_texture, RenderingServer::TextureLayeredType p_layer_type) override;
	virtual RID texture_get_rd_texture(RID p_texture, bool p_srgb) const override { return RID(); }
	virtual uint64_t texture_get_native_handle(RID p_texture, bool p_srgb) const override { return 0; }

	virtual Vector2 texture_get_size(RID p_texture) const override;

	// Decals: none are kept.
	virtual RID decal_allocate() override { return RID(); }
	virtual void decal_initialize(RID p_rid) override {}
	virtual void decal_free(RID p_rid) override {}

	virtual void decal_set_size(RID p_decal, const Vector3 &p_size) override {}
	virtual void decal_set_texture(RID p_decal, RenderingServer::DecalTexture p_type, RID p_texture) override {}
	virtual void decal_set_emission_energy(RID p_decal, float p_energy) override {}
	virtual void decal_set_albedo_mix(RID p_decal, float p_mix) override {}
	virtual void decal_set_modulate(RID p_decal, const Color &p_modulate) override {}
	virtual void decal_set_cull_mask(RID p_decal, uint32_t p_layers) override {}
	virtual void decal_set_distance_fade(RID p_decal, bool p_enabled, float p_begin, float p_length) override {}
	virtual void decal_set_fade(RID p_decal, float p_above, float p_below) override {}
	virtual void decal_set_normal_fade(RID p_decal, float p_fade) override {}

	virtual AABB decal_get_aabb(RID p_decal) const override { return AABB(); }
	virtual uint32_t decal_get_cull_mask(RID p_decal) const override { return 0; }

	virtual RID decal_instance_create(RID p_decal) override { return RID(); }
	virtual void decal_instance_free(RID p_decal_instance) override {}
	virtual void decal_instance_set_transform(RID p_decal_instance, const Transform3D &p_transform) override {}
	virtual void decal_instance_set_sorting_offset(RID p_decal_instance, float p_sorting_offset) override {}

	// Render targets: records that keep their settings; nothing is drawn.
	virtual RID render_target_create() override;
	virtual void render_target_free(RID p_rid) override;
	virtual void render_target_set_position(RID p_render_target, int p_x, int p_y) override;
	virtual Point2i render_target_get_position(RID p_render_target) const override;
	virtual void render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) override;
	virtual Size2i render_target_get_size(RID p_render_target) const override;
	virtual void render_target_set_transparent(RID p_render_target, bool p_is_transparent) override;
	virtual bool render_target_get_transparent(RID p_render_target) const override;
	virtual void render_target_set_direct_to_screen(RID p_render_target, bool p_direct_to_screen) override;
	virtual bool render_target_get_direct_to_screen(RID p_render_target) const override;
	virtual bool render_target_was_used(RID p_render_target) const override;
	virtual void render_target_set_as_unused(RID p_render_target) override;
	virtual void render_target_set_msaa(RID p_render_target, RenderingServer::ViewportMSAA p_msaa) override;
	virtual RenderingServer::ViewportMSAA render_target_get_msaa(RID p_render_target) const override;
	virtual void render_target_set_msaa_needs_resolve(RID p_render_target, bool p_needs_resolve) override;
	virtual bool render_target_get_msaa_needs_resolve(RID p_render_target) const override;
	virtual void render_target_do_msaa_resolve(RID p_render_target) override;
	virtual void render_target_set_use_hdr(RID p_render_target, bool p_use_hdr) override;
	virtual bool render_target_is_using_hdr(RID p_render_target) const override;
	virtual void render_target_set_use_debanding(RID p_render_target, bool p_use_debanding) override;
	virtual bool render_target_is_using_debanding(RID p_render_target) const override;

	virtual void render_target_request_clear(RID p_render_target, const Color &p_clear_color) override;
	virtual bool render_target_is_clear_requested(RID p_render_target) override;
	virtual Color render_target_get_clear_request_color(RID p_render_target) override;
	virtual void render_target_disable_clear_request(RID p_render_target) override;
	virtual void render_target_do_clear_request(RID p_render_target) override;

	virtual void render_target_set_sdf_size_and_scale(RID p_render_target, RenderingServer::ViewportSDFOversize p_size, RenderingServer::ViewportSDFScale p_scale) override;
	virtual Rect2i render_target_get_sdf_rect(RID p_render_target) const override;
	virtual void render_target_mark_sdf_enabled(RID p_render_target, bool p_enabled) override;

	virtual void render_target_set_vrs_mode(RID p_render_target, RenderingServer::ViewportVRSMode p_mode) override;
	virtual RenderingServer::ViewportVRSMode render_target_get_vrs_mode(RID p_render_target) const override;
	virtual void render_target_set_vrs_update_mode(RID p_render_target, RenderingServer::ViewportVRSUpdateMode p_mode) override;
	virtual RenderingServer::ViewportVRSUpdateMode render_target_get_vrs_update_mode(RID p_render_target) const override;
	virtual void render_target_set_vrs_texture(RID p_render_target, RID p_texture) override;
	virtual RID render_target_get_vrs_texture(RID p_render_target) const override;

	virtual void render_target_set_override(RID p_render_target, RID p_color_texture, RID p_depth_texture, RID p_velocity_texture, RID p_velocity_depth_texture) override;
	virtual RID render_target_get_override_color(RID p_render_target) const override;
	virtual RID render_target_get_override_depth(RID p_render_target) const override;
	virtual RID render_target_get_override_velocity(RID p_render_target) const override;
	virtual RID render_target_get_override_velocity_depth(RID p_render_target) const override;

	virtual void render_target_set_render_region(RID p_render_target, const Rect2i &p_render_region) override;
	virtual Rect2i render_target_get_render_region(RID p_render_target) const override;

	virtual void render_target_set_velocity_target_size(RID p_render_target, const Size2i &p_target_size) override;
	virtual Size2i render_target_get_velocity_target_size(RID p_render_target) const override;

	virtual RID render_target_get_texture(RID p_render_target) override;
};

} // namespace RendererDummy
