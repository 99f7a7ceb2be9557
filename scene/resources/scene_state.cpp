#include "scene/resources/scene_state.h"

#include "scene/resources/packed_scene.h"

SceneState::SceneState() {
}

void SceneState::set_path(const String &p_path) {
	path = p_path;
}

String SceneState::get_path() const {
	return path;
}

void SceneState::set_stamp(uint64_t p_stamp) {
	stamp = p_stamp;
}

bool SceneState::can_instantiate() const {
	return !nodes.is_empty();
}

StringName SceneState::_name_at(int32_t p_idx) const {
	return (p_idx >= 0 && p_idx < names.size()) ? names[p_idx] : StringName();
}

Variant SceneState::_variant_at(int32_t p_idx) const {
	return (p_idx >= 0 && p_idx < variants.size()) ? variants[p_idx] : Variant();
}

/* Scene dictionary */

namespace {

// What set_bundled_scene reads, held apart until every index in it has been
// checked, so that refused data leaves the state as it was.
struct BundledScene {
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<SceneState::NodeRecord> nodes;
	Vector<SceneState::ConnectionRecord> connections;
	Vector<int32_t> node_ids;
	Vector<NodePath> node_paths;
	Vector<Vector<int32_t>> id_paths;
	Vector<NodePath> editable_instances;
	int32_t base_scene_idx = -1;
};

// Reads the next word of a record array; false at its end.
struct WordReader {
	const int32_t *words = nullptr;
	int size = 0;
	int pos = 0;

	bool read(int32_t &r_word) {
		if (pos >= size) {
			return false;
		}
		r_word = words[pos++];
		return true;
	}
	// A count of entries that each take p_width more words.
	bool read_count(int32_t &r_count, int p_width) {
		if (!read(r_count) || r_count < 0) {
			return false;
		}
		return int64_t(r_count) * p_width <= int64_t(size - pos);
	}
};

bool is_no_node_ref(int32_t p_ref) {
	return uint32_t(p_ref) >= uint32_t(SceneState::PARENT_NOT_SAVED);
}

// A node reference: no node, a record index or a node_paths entry.
bool is_valid_node_ref(int32_t p_ref, int p_node_count, int p_path_count, bool p_may_be_none) {
	if (is_no_node_ref(p_ref)) {
		return p_may_be_none;
	}
	if (p_ref & SceneState::FLAG_REF_IS_PATH) {
		return (p_ref & SceneState::FLAG_MASK) < p_path_count;
	}
	return p_ref < p_node_count;
}

// Reads the records and checks every index in them against its table (the
// names and values already read). Returns an empty text, or what is wrong.
String read_bundled_records(const PackedInt32Array &p_nodes, int p_node_count, const PackedInt32Array &p_conns, int p_conn_count, int p_version, BundledScene &r_scene) {
	const int name_count = r_scene.names.size();
	const int value_count = r_scene.variants.size();
	const int path_count = r_scene.node_paths.size();
	auto is_name = [&](int32_t p_idx) { return p_idx >= 0 && p_idx < name_count; };
	auto is_value = [&](int32_t p_idx) { return p_idx >= 0 && p_idx < value_count; };

	WordReader r{ p_nodes.ptr(), int(p_nodes.size()), 0 };
	r_scene.nodes.resize(p_node_count);
	for (int i = 0; i < p_node_count; i++) {
		SceneState::NodeRecord &nd = r_scene.nodes.write[i];
		int32_t name_word = 0;
		if (!r.read(nd.parent) || !r.read(nd.owner) || !r.read(nd.type) || !r.read(name_word) || !r.read(nd.instance)) {
			return vformat("Node record %d runs past the end of the node data.", i);
		}
		nd.name = name_word & ((1 << SceneState::NAME_FIELD_BITS) - 1);
		nd.index = int32_t(uint32_t(name_word) >> SceneState::NAME_FIELD_BITS) - 1;
		if (!is_valid_node_ref(nd.parent, p_node_count, path_count, true)) {
			return vformat("Node record %d has a parent reference (%d) outside the scene's nodes and node paths.", i, nd.parent);
		}
		if (!is_valid_node_ref(nd.owner, p_node_count, path_count, true)) {
			return vformat("Node record %d has an owner reference (%d) outside the scene's nodes and node paths.", i, nd.owner);
		}
		if (nd.type != SceneState::TYPE_INSTANTIATED && !is_name(nd.type)) {
			return vformat("Node record %d has a type index (%d) outside the %d names.", i, nd.type, name_count);
		}
		if (!is_name(nd.name)) {
			return vformat("Node record %d has a name index (%d) outside the %d names.", i, nd.name, name_count);
		}
		if (nd.instance >= 0 && !is_value(nd.instance & SceneState::FLAG_MASK)) {
			return vformat("Node record %d has an instance index (%d) outside the %d values.", i, nd.instance & SceneState::FLAG_MASK, value_count);
		}
		int32_t count = 0;
		if (!r.read_count(count, 2)) {
			return vformat("Node record %d has a property count that runs past the end of the node data.", i);
		}
		nd.properties.resize(count);
		for (int j = 0; j < count; j++) {
			SceneState::PropertyRecord &prop = nd.properties.write[j];
			r.read(prop.name);
			r.read(prop.value);
			if (!is_name(prop.name & SceneState::PROP_NAME_MASK)) {
				return vformat("Node record %d has a property name index (%d) outside the %d names.", i, prop.name & SceneState::PROP_NAME_MASK, name_count);
			}
			if (!is_value(prop.value)) {
				return vformat("Node record %d has a property value index (%d) outside the %d values.", i, prop.value, value_count);
			}
		}
		if (!r.read_count(count, 1)) {
			return vformat("Node record %d has a group count that runs past the end of the node data.", i);
		}
		nd.groups.resize(count);
		for (int j = 0; j < count; j++) {
			r.read(nd.groups.write[j]);
			if (!is_name(nd.groups[j])) {
				return vformat("Node record %d has a group name index (%d) outside the %d names.", i, nd.groups[j], name_count);
			}
		}
	}

	r = WordReader{ p_conns.ptr(), int(p_conns.size()), 0 };
	r_scene.connections.resize(p_conn_count);
	for (int i = 0; i < p_conn_count; i++) {
		SceneState::ConnectionRecord &c = r_scene.connections.write[i];
		if (!r.read(c.from) || !r.read(c.to) || !r.read(c.signal) || !r.read(c.method) || !r.read(c.flags)) {
			return vformat("Connection record %d runs past the end of the connection data.", i);
		}
		if (!is_valid_node_ref(c.from, p_node_count, path_count, false)) {
			return vformat("Connection record %d has a source reference (%d) outside the scene's nodes and node paths.", i, c.from);
		}
		if (!is_valid_node_ref(c.to, p_node_count, path_count, false)) {
			return vformat("Connection record %d has a target reference (%d) outside the scene's nodes and node paths.", i, c.to);
		}
		if (!is_name(c.signal)) {
			return vformat("Connection record %d has a signal name index (%d) outside the %d names.", i, c.signal, name_count);
		}
		if (!is_name(c.method)) {
			return vformat("Connection record %d has a method name index (%d) outside the %d names.", i, c.method, name_count);
		}
		int32_t count = 0;
		if (!r.read_count(count, 1)) {
			return vformat("Connection record %d has a bind count that runs past the end of the connection data.", i);
		}
		c.binds.resize(count);
		for (int j = 0; j < count; j++) {
			r.read(c.binds.write[j]);
			if (!is_value(c.binds[j])) {
				return vformat("Connection record %d has a bind index (%d) outside the %d values.", i, c.binds[j], value_count);
			}
		}
		c.unbinds = 0;
		if (p_version >= 3) {
			if (!r.read(c.unbinds)) {
				return vformat("Connection record %d runs past the end of the connection data.", i);
			}
			if (c.unbinds < 0) {
				return vformat("Connection record %d has a negative unbind count (%d).", i, c.unbinds);
			}
		}
	}

	if (r_scene.base_scene_idx != -1 && !is_value(r_scene.base_scene_idx)) {
		return vformat("The base scene index (%d) is outside the %d values.", r_scene.base_scene_idx, value_count);
	}
	return String();
}

} // namespace

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > 3, "Save format version too new.");

	const int node_count = p_dictionary["node_count"];
	const PackedInt32Array snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);

	const int conn_count = p_dictionary["conn_count"];
	const PackedInt32Array sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);

	ERR_FAIL_COND_MSG(node_count < 0 || conn_count < 0, vformat("Corrupt scene data: negative node count (%d) or connection count (%d).", node_count, conn_count));

	// Everything is read into a separate copy and checked before the state
	// takes it: a refused dictionary changes nothing.
	BundledScene scene;

	const PackedStringArray snames = p_dictionary["names"];
	if (snames.is_empty()) {
		scene.names = names;
	} else {
		scene.names.resize(snames.size());
		for (int i = 0; i < snames.size(); i++) {
			scene.names.write[i] = StringName(snames[i]);
		}
	}

	const Array svariants = p_dictionary["variants"];
	scene.variants.resize(svariants.size());
	for (int i = 0; i < svariants.size(); i++) {
		scene.variants.write[i] = svariants[i];
	}

	scene.node_ids = node_ids;
	if (p_dictionary.has("node_ids")) {
		scene.node_ids = PackedInt32Array(p_dictionary["node_ids"]);
	}

	const Array snode_paths = p_dictionary.get("node_paths", Array());
	scene.node_paths.resize(snode_paths.size());
	for (int i = 0; i < snode_paths.size(); i++) {
		scene.node_paths.write[i] = snode_paths[i];
	}

	if (p_dictionary.has("id_paths") && !scene.node_ids.is_empty()) {
		const Array sid_paths = p_dictionary["id_paths"];
		scene.id_paths.resize(sid_paths.size());
		for (int i = 0; i < sid_paths.size(); i++) {
			scene.id_paths.write[i] = PackedInt32Array(sid_paths[i]);
		}
	}

	const Array seditable = p_dictionary.get("editable_instances", Array());
	scene.base_scene_idx = base_scene_idx;
	if (p_dictionary.has("base_scene")) {
		scene.base_scene_idx = p_dictionary["base_scene"];
	}
	scene.editable_instances.resize(seditable.size());
	for (int i = 0; i < seditable.size(); i++) {
		scene.editable_instances.write[i] = seditable[i];
	}

	const String problem = read_bundled_records(snodes, node_count, sconns, conn_count, version, scene);
	ERR_FAIL_COND_MSG(!problem.is_empty(), "Corrupt scene data: " + problem);

	names = scene.names;
	variants = scene.variants;
	nodes = scene.nodes;
	connections = scene.connections;
	node_ids = scene.node_ids;
	node_paths = scene.node_paths;
	id_paths = scene.id_paths;
	base_scene_idx = scene.base_scene_idx;
	editable_instances = scene.editable_instances;
}

Dictionary SceneState::get_bundled_scene() const {
	// Name indices share a word with the child index; more names than the
	// field holds would come back as other names.
	ERR_FAIL_COND_V_MSG(names.size() > (1 << NAME_FIELD_BITS), Dictionary(), vformat("The scene has %d names; the scene dictionary holds at most %d.", names.size(), 1 << NAME_FIELD_BITS));

	PackedStringArray rnames;
	rnames.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		rnames.write[i] = names[i];
	}

	Dictionary d;
	d["names"] = rnames;

	Array rvariants;
	rvariants.resize(variants.size());
	for (int i = 0; i < variants.size(); i++) {
		rvariants[i] = variants[i];
	}
	d["variants"] = rvariants;

	Vector<int32_t> rnodes;
	d["node_count"] = nodes.size();
	for (const NodeRecord &nd : nodes) {
		rnodes.push_back(nd.parent);
		rnodes.push_back(nd.owner);
		rnodes.push_back(nd.type);
		uint32_t name_word = uint32_t(nd.name);
		if (nd.index >= 0 && nd.index < NO_INDEX_LIMIT) {
			name_word |= uint32_t(nd.index + 1) << NAME_FIELD_BITS;
		}
		rnodes.push_back(int32_t(name_word));
		rnodes.push_back(nd.instance);
		rnodes.push_back(nd.properties.size());
		for (const PropertyRecord &prop : nd.properties) {
			rnodes.push_back(prop.name);
			rnodes.push_back(prop.value);
		}
		rnodes.push_back(nd.groups.size());
		for (const int32_t group : nd.groups) {
			rnodes.push_back(group);
		}
	}
	d["nodes"] = rnodes;
	d["node_ids"] = node_ids;

	Vector<int32_t> rconns;
	d["conn_count"] = connections.size();
	for (const ConnectionRecord &c : connections) {
		rconns.push_back(c.from);
		rconns.push_back(c.to);
		rconns.push_back(c.signal);
		rconns.push_back(c.method);
		rconns.push_back(c.flags);
		rconns.push_back(c.binds.size());
		for (const int32_t bind : c.binds) {
			rconns.push_back(bind);
		}
		rconns.push_back(c.unbinds);
	}
	d["conns"] = rconns;

	Array rnode_paths;
	rnode_paths.resize(node_paths.size());
	for (int i = 0; i < node_paths.size(); i++) {
		rnode_paths[i] = node_paths[i];
	}
	d["node_paths"] = rnode_paths;

	Array rid_paths;
	rid_paths.resize(id_paths.size());
	for (int i = 0; i < id_paths.size(); i++) {
		rid_paths[i] = PackedInt32Array(id_paths[i]);
	}
	d["id_paths"] = rid_paths;

	Array reditable;
	reditable.resize(editable_instances.size());
	for (int i = 0; i < editable_instances.size(); i++) {
		reditable[i] = editable_instances[i];
	}
	d["editable_instances"] = reditable;

	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = PACKED_SCENE_VERSION;
	return d;
}

/* Paths of records */

NodePath SceneState::_get_node_path_unchecked(int p_idx, bool p_for_parent) const {
	// A plain parent index that does not point to an earlier record reads as
	// no parent: records may come from damaged data, and the walk must end.
	auto has_parent = [&](int p_node) {
		const int32_t parent = nodes[p_node].parent;
		if (_is_no_node(parent)) {
			return false;
		}
		return (parent & FLAG_REF_IS_PATH) || parent < p_node;
	};

	if (!has_parent(p_idx)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}

	Vector<StringName> sub_path;
	NodePath base_path;
	int cur = p_idx;
	while (true) {
		if (!has_parent(cur)) {
			sub_path.insert(0, ".");
			break;
		}
		if (!p_for_parent || cur != p_idx) {
			sub_path.insert(0, _name_at(nodes[cur].name));
		}
		const int32_t parent = nodes[cur].parent;
		if (parent & FLAG_REF_IS_PATH) {
			const int k = parent & FLAG_MASK;
			if (k < node_paths.size()) {
				base_path = node_paths[k];
			}
			break;
		}
		cur = parent & FLAG_MASK;
	}

	for (int i = base_path.get_name_count() - 1; i >= 0; i--) {
		sub_path.insert(0, base_path.get_name(i));
	}
	if (sub_path.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub_path, false);
}

NodePath SceneState::_get_ref_path(int32_t p_ref) const {
	if (p_ref & FLAG_REF_IS_PATH) {
		const int k = p_ref & FLAG_MASK;
		return k < node_paths.size() ? node_paths[k] : NodePath();
	}
	const int idx = p_ref & FLAG_MASK;
	return idx < nodes.size() ? _get_node_path_unchecked(idx, false) : NodePath();
}

Vector<int32_t> SceneState::_get_ref_id_path(int32_t p_ref) const {
	if (!_is_no_node(p_ref) && p_ref >= 0 && (p_ref & FLAG_REF_IS_PATH)) {
		const int k = p_ref & FLAG_MASK;
		if (k < id_paths.size()) {
			return id_paths[k];
		}
	}
	return Vector<int32_t>();
}

/* Reset and copy */

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_path_cache.clear();
	node_paths.clear();
	editable_instances.clear();
	node_ids.clear();
	id_paths.clear();
	base_scene_idx = -1;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	if (p_scene_state.ptr() == this) {
		// Clearing first would lose what is to be copied.
		node_ids.clear();
		return OK;
	}

	clear();
	const SceneState &src = *p_scene_state.ptr();
	names = src.names;
	variants = src.variants;
	nodes = src.nodes;
	connections = src.connections;
	for (const KeyValue<NodePath, int32_t> &E : src.node_path_cache) {
		node_path_cache.insert(E.key, E.value);
	}
	node_paths = src.node_paths;
	id_paths = src.id_paths;
	editable_instances = src.editable_instances;
	base_scene_idx = src.base_scene_idx;
	// Node ids are not copied: the copy's nodes all read as having no id.
	return OK;
}

/* Builder */

int SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int SceneState::add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path) {
	node_paths.push_back(p_path);
	id_paths.push_back(p_id_path);
	return (node_paths.size() - 1) | FLAG_REF_IS_PATH;
}

int SceneState::add_node(int p_parent, int p_owner, int p_type, int p_name, int p_instance, int p_index, int32_t p_unique_id) {
	NodeRecord nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	node_ids.push_back(p_unique_id);
	return nodes.size() - 1;
}

void SceneState::add_node_property(int p_node, int p_name, int p_value, bool p_deferred_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());

	PropertyRecord prop;
	prop.name = p_name;
	if (p_deferred_node_path) {
		prop.name |= FLAG_PROP_IS_NODE_PATH;
	}
	prop.value = p_value;
	nodes.write[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int p_node, int p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.write[p_node].groups.push_back(p_group);
}

void SceneState::set_base_scene(int p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::add_connection(int p_from, int p_to, int p_signal, int p_method, int p_flags, int p_unbinds, const Vector<int32_t> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}

	ConnectionRecord c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds = p_binds;
	connections.push_back(c);
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

Vector<NodePath> SceneState::get_editable_instances() const {
	return editable_instances;
}
