#pragma once

// A saved scene: a resource that holds one SceneState, keeps the state's path
// in step with its own, stores the state through the "_bundled" property and
// turns it into nodes.

#include "core/io/resource.h"
#include "scene/resources/scene_state.h"

class Node;

class PackedScene : public Resource {
	OVCLASS(PackedScene, Resource);

	// Never null: made by the constructor and kept for the object's life.
	Ref<SceneState> state;

	// Gives this object a new, empty state with the resource's path.
	void renew_state();

protected:
	static void _bind_methods();

public:
	enum GenEditState : int32_t {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	void _set_bundled_scene(const Dictionary &p_scene);
	Dictionary _get_bundled_scene() const;

	// Packs the tree under p_scene into the held state.
	Error pack(Node *p_scene);
	bool can_instantiate() const;
	// The scene's nodes as a new tree outside any scene tree, owned by the
	// caller; null with a report when the scene cannot be instantiated.
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	Ref<SceneState> get_state() const;

	virtual String get_base_extension() const override;
	virtual bool editor_can_reload_from_file() override;
	virtual void reset_state() override;
	virtual void reload_from_file() override;
	virtual void set_path(const String &p_path, bool p_take_over = false) override;
	virtual void set_path_cache(const String &p_path) override;

	PackedScene();
};

VARIANT_ENUM_CAST(PackedScene::GenEditState);
