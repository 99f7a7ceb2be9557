#pragma once

// An off-screen viewport: it renders its part of the tree into a render
// target of a set size, shown through its texture or by a
// SubViewportContainer parent.

#include "scene/main/viewport.h"

class CanvasItem;

class SubViewport : public Viewport {
	OVCLASS(SubViewport, Viewport);

public:
	enum ClearMode : int32_t {
		CLEAR_MODE_ALWAYS,
		CLEAR_MODE_NEVER,
		CLEAR_MODE_ONCE,
	};

	enum UpdateMode : int32_t {
		UPDATE_DISABLED,
		UPDATE_ONCE,
		UPDATE_WHEN_VISIBLE,
		UPDATE_WHEN_PARENT_VISIBLE,
		UPDATE_ALWAYS,
	};

private:
	UpdateMode update_mode = UPDATE_WHEN_VISIBLE;
	ClearMode clear_mode = CLEAR_MODE_ALWAYS;
	bool size_2d_override_stretch = false;

	// The parent node when it is a SubViewportContainer, else null. The
	// container is a control of the GUI library and is reached through its
	// registered methods.
	CanvasItem *_get_container() const;
	static bool _is_container_stretching(CanvasItem *p_container);
	void _internal_set_size(const Vector2i &p_size, bool p_force);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;
	// The size a stretching container gives; applied even though the
	// container stretches.
	void apply_container_size(const Vector2i &p_size);

	void set_size_2d_override(const Vector2i &p_size);
	Vector2i get_size_2d_override() const;
	void set_size_2d_override_stretch(bool p_enable);

	void set_update_mode(UpdateMode p_mode);
	UpdateMode get_update_mode() const { return update_mode; }
	void set_clear_mode(ClearMode p_mode);
	ClearMode get_clear_mode() const { return clear_mode; }

	int32_t get_window_id() const override;
	bool is_size_2d_override_stretch_enabled() const override { return size_2d_override_stretch; }
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Transform2D get_popup_base_transform() const override;
	Viewport *get_section_root_viewport() const override;
	bool is_attached_in_viewport() const override;
	bool is_sub_viewport() const override { return true; }

	SubViewport();
	~SubViewport() override;
};

VARIANT_ENUM_CAST(SubViewport::ClearMode);
VARIANT_ENUM_CAST(SubViewport::UpdateMode);
