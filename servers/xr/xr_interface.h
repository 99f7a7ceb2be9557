#pragma once

// An XR interface (a headset runtime), as far as the renderer reaches it:
// its views and their placement, and, for a viewport drawn in XR, the render
// target size, the textures it supplies and the blits that show the result.
// No interface exists on this build; the renderer's XR paths are taken only
// when the XR server has a primary interface.

#include "core/math/projection.h"
#include "core/math/rect2i.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

struct ScreenBlit;

class XRInterface : public RefCounted {
	OVCLASS(XRInterface, RefCounted);

public:
	virtual uint32_t get_view_count() = 0;
	virtual Transform3D get_camera_transform() = 0;
	virtual Transform3D get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) = 0;
	virtual Projection get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) = 0;

	virtual Vector2 get_render_target_size() = 0;
	virtual bool pre_draw_viewport(RID p_render_target) = 0;
	virtual RID get_color_texture() = 0;
	virtual RID get_depth_texture() = 0;
	virtual RID get_velocity_texture() = 0;
	virtual RID get_velocity_depth_texture() = 0;
	virtual Vector2i get_velocity_target_size() = 0;
	virtual Rect2i get_render_region() = 0;
	virtual Vector<ScreenBlit> post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) = 0;
};
