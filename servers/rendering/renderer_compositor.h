#pragma once

// The abstract rasterizer. One object of a subclass exists per run (the dummy
// compositor here, the device-backed one where a rendering device exists):
// it hands out the storages and the canvas and scene renderers and runs the
// frame. The base class keeps the singleton, the process-wide factory and the
// decision whether shaders are built with XR (multiview) support.

#include "core/io/image.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/templates/rid.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;
class RendererSceneRender;

// One render target shown in a window: where it comes from in the target
// (normalised coordinates) and where it goes on the screen.
struct ScreenBlit {
	RID render_target;
	Rect2 source_rect = Rect2(0.0, 0.0, 1.0, 1.0);
	Rect2i target_rect;

	bool use_view_layer = false;
	uint32_t view_layer = 0;

	bool lens_distortion = false;
	Vector2 lens_center;
	float lens_k1 = 0.0;
	float lens_k2 = 0.0;
	float lens_upscale = 1.0;
	float lens_aspect_ratio = 1.0;
};

class RendererCompositor {
	static RendererCompositor *singleton;

	bool xr_enabled = false;

protected:
	// The registered factory; set by the display server at start-up.
	static RendererCompositor *(*_create_func)();

public:
	// Low-end mode; every factory registration stores false in it.
	static bool low_end;

	// Returns a new compositor from the registered factory, or null (with a
	// report) when none was registered.
	static RendererCompositor *create();

	virtual RendererUtilities *get_utilities() = 0;
	virtual RendererLightStorage *get_light_storage() = 0;
	virtual RendererMaterialStorage *get_material_storage() = 0;
	virtual RendererMeshStorage *get_mesh_storage() = 0;
	virtual RendererParticlesStorage *get_particles_storage() = 0;
	virtual RendererTextureStorage *get_texture_storage() = 0;
	virtual RendererGI *get_gi() = 0;
	virtual RendererFog *get_fog() = 0;
	virtual RendererCanvasRender *get_canvas() = 0;
	virtual RendererSceneRender *get_scene() = 0;

	virtual void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter = true) = 0;
	// The scale flag chooses between keeping the aspect and no stretch.
	void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true);

	virtual void initialize() = 0;
	virtual void begin_frame(double p_frame_step) = 0;

	virtual void blit_render_targets_to_screen(DisplayServer::WindowID p_screen, const ScreenBlit *p_render_targets, int p_amount) = 0;

	virtual bool is_opengl() = 0;
	virtual void gl_end_frame(bool p_swap_buffers) = 0;

	virtual void end_frame(bool p_present) = 0;
	virtual void finalize() = 0;
	virtual uint64_t get_frame_number() const = 0;
	virtual double get_frame_delta_time() const = 0;
	virtual double get_total_time() const = 0;
	// Whether resources may be created and initialised on threads other than
	// the one that runs the rendering server's commands.
	virtual bool can_create_resources_async() const = 0;

	static bool is_low_end() { return low_end; }
	virtual bool is_xr_enabled() const;

	static RendererCompositor *get_singleton() { return singleton; }

	RendererCompositor();
	virtual ~RendererCompositor();
};
