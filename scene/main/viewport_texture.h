#pragma once

// The texture of a viewport's render target. Toward the rendering server it
// is a proxy texture that shows the render target while bound and a
// placeholder while not, so its RID stays the same across rebinding. A
// texture stored in a scene names its viewport by a path from the scene's
// root and binds when that scene is set up.

#include "core/string/node_path.h"
#include "scene/resources/texture.h"

class Viewport;

class ViewportTexture : public Texture2D {
	OVCLASS(ViewportTexture, Texture2D);

	friend class Viewport;

	NodePath viewport_path;
	Viewport *vp = nullptr; // Not owned; the viewport clears it.
	bool awaiting_scene_ready = false;
	bool needs_rebind = false;
	mutable RID placeholder_texture;
	mutable RID proxy;

	void _err_print_viewport_not_set() const;
	// Whether unbound access is reported.
	bool _report_unbound() const { return !awaiting_scene_ready && !needs_rebind; }
	// Leaves the bound viewport's set of textures.
	void _unbind();

protected:
	static void _bind_methods();

public:
	void set_viewport_path_in_scene(const NodePath &p_path);
	NodePath get_viewport_path_in_scene() const { return viewport_path; }

	// Drops the binding to the viewport; the proxy shows a placeholder.
	void reset_local_to_scene();
	void _on_local_scene_reset() override { reset_local_to_scene(); }
	void setup_local_to_scene() override;
	void _setup_local_to_scene(Node *p_loc_scene);

	RID get_rid() const override;

	int get_width() const override;
	int get_height() const override;
	Vector2 get_size() const override;
	bool has_alpha() const override { return false; }
	Ref<Image> get_image() const override;

	// The viewport this texture shows; null while unbound.
	Viewport *get_viewport() const { return vp; }

	ViewportTexture();
	~ViewportTexture() override;
};
