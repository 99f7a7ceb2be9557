#pragma once

// A saved scene and its recorded state. Only what the scene tree calls exists
// so far: a packed scene holds one state, and instantiating it asks the state
// for its nodes. States are not filled yet (no packing, no loading), so every
// state is empty and instantiation fails with the state's report.

#include "core/io/resource.h"
#include "core/object/ref_counted.h"

class Node;

class SceneState : public RefCounted {
	OVCLASS(SceneState, RefCounted);

	String path;

public:
	enum GenEditState : int32_t {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }

	int get_node_count() const { return 0; }
	bool can_instantiate() const { return get_node_count() > 0; }
	// The state's nodes as a new tree, or null with a report.
	Node *instantiate(GenEditState p_edit_state) const;
};

class PackedScene : public Resource {
	OVCLASS(PackedScene, Resource);

	Ref<SceneState> state;

protected:
	static void _bind_methods();

public:
	enum GenEditState : int32_t {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	bool can_instantiate() const;
	// The scene's nodes as a new tree outside any scene tree, owned by the
	// caller; null with a report when the scene cannot be instantiated.
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	Ref<SceneState> get_state() const;

	PackedScene();
};

VARIANT_ENUM_CAST(SceneState::GenEditState);
VARIANT_ENUM_CAST(PackedScene::GenEditState);
