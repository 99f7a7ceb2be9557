#pragma once

// The dummy renderer: the compositor that runs the whole rendering server
// without a GPU (the headless display server, or the "dummy" rendering
// driver). It hands out storages that answer every operation and keep what
// later queries read back, and canvas and scene renderers that draw nothing.
// It never pretends to draw: frames only advance its counters.

#include "servers/rendering/dummy/environment/fog.h"
#include "servers/rendering/dummy/environment/gi.h"
#include "servers/rendering/dummy/rasterizer_canvas_dummy.h"
#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/particles_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "servers/rendering/renderer_compositor.h"

class RasterizerDummy : public RendererCompositor {
	uint64_t frame = 1;
	double delta = 0;
	double time = 0.0;

protected:
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage light_storage;
	RendererDummy::MaterialStorage material_storage;
	RendererDummy::MeshStorage mesh_storage;
	RendererDummy::ParticlesStorage particles_storage;
	RendererDummy::TextureStorage texture_storage;
	RendererDummy::GI gi;
	RendererDummy::Fog fog;
	RasterizerCanvasDummy canvas;
	RasterizerSceneDummy scene;

public:
	RendererUtilities *get_utilities() override { return &utilities; }
	RendererLightStorage *get_light_storage() override { return &light_storage; }
	RendererMaterialStorage *get_material_storage() override { return &material_storage; }
	RendererMeshStorage *get_mesh_storage() override { return &mesh_storage; }
	RendererParticlesStorage *get_particles_storage() override { return &particles_storage; }
	RendererTextureStorage *get_texture_storage() override { return &texture_storage; }
	RendererGI *get_gi() override { return &gi; }
	RendererFog *get_fog() override { return &fog; }
	RendererCanvasRender *get_canvas() override { return &canvas; }
	RendererSceneRender *get_scene() override { return &scene; }

	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter = true) override {}

	void initialize() override {}
	void begin_frame(double p_frame_step) override;

	void blit_render_targets_to_screen(DisplayServer::WindowID p_screen, const ScreenBlit *p_render_targets, int p_amount) override {}

	bool is_opengl() override { return false; }
	void gl_end_frame(bool p_swap_buffers) override {}

	void end_frame(bool p_present) override {}
	void finalize() override {}

	uint64_t get_frame_number() const override { return frame; }
	double get_frame_delta_time() const override { return delta; }
	double get_total_time() const override { return time; }
	bool can_create_resources_async() const override { return false; }

	static RendererCompositor *_create_current() { return memnew(RasterizerDummy); }

	// Registers the dummy as the compositor the rendering server creates.
	static void make_current() {
		_create_func = _create_current;
		low_end = false;
	}

	RasterizerDummy();
	~RasterizerDummy();
};
