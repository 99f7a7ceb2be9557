#pragma once

// The camera and view data of the 3D view being rendered, as compositor
// effects and other script callbacks see it. Owned by whoever made it; a
// callback only borrows it.

#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "core/templates/rid.h"

class RenderSceneData : public Object {
	OVCLASS(RenderSceneData, Object);

protected:
	static void _bind_methods();

public:
	virtual Transform3D get_cam_transform() const = 0;
	virtual Projection get_cam_projection() const = 0;

	virtual uint32_t get_view_count() const = 0;
	virtual Vector3 get_view_eye_offset(uint32_t p_view) const = 0;
	virtual Projection get_view_projection(uint32_t p_view) const = 0;

	virtual RID get_uniform_buffer() const = 0;
};

class RenderSceneDataExtension : public RenderSceneData {
	OVCLASS(RenderSceneDataExtension, RenderSceneData);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(Transform3D, _get_cam_transform)
	OVVIRTUAL_RC(Projection, _get_cam_projection)
	OVVIRTUAL_RC(uint32_t, _get_view_count)
	OVVIRTUAL_RC(Vector3, _get_view_eye_offset, uint32_t)
	OVVIRTUAL_RC(Projection, _get_view_projection, uint32_t)
	OVVIRTUAL_RC(RID, _get_uniform_buffer)

public:
	virtual Transform3D get_cam_transform() const override;
	virtual Projection get_cam_projection() const override;

	virtual uint32_t get_view_count() const override;
	virtual Vector3 get_view_eye_offset(uint32_t p_view) const override;
	virtual Projection get_view_projection(uint32_t p_view) const override;

	virtual RID get_uniform_buffer() const override;
};
