// Turning a node tree into a scene state. Only the refusal of a null root
// exists so far.

#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	return ERR_UNAVAILABLE;
}

Error SceneState::_pack_node(Node *p_owner, Node *p_node, int p_parent_idx,
		HashMap<StringName, int> &r_name_map,
		HashMap<Variant, int, VariantHasher, VariantComparator> &r_variant_map,
		HashMap<Node *, int> &r_node_map,
		HashMap<Node *, int> &r_nodepath_map,
		HashSet<int32_t> &r_ids_saved) {
	(void)p_owner;
	(void)p_node;
	(void)p_parent_idx;
	(void)r_name_map;
	(void)r_variant_map;
	(void)r_node_map;
	(void)r_nodepath_map;
	(void)r_ids_saved;
	return ERR_UNAVAILABLE;
}

Error SceneState::_parse_connections(Node *p_owner, Node *p_node,
		HashMap<StringName, int> &r_name_map,
		HashMap<Variant, int, VariantHasher, VariantComparator> &r_variant_map,
		HashMap<Node *, int> &r_node_map,
		HashMap<Node *, int> &r_nodepath_map) {
	(void)p_owner;
	(void)p_node;
	(void)r_name_map;
	(void)r_variant_map;
	(void)r_node_map;
	(void)r_nodepath_map;
	return OK;
}
