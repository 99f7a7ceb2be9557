// Node: the node's own table of groups and its registration in the tree's index.

#include "scene/main/node.h"

void Node::add_to_group(const StringName &p_identifier, bool p_persistent) {
	ERR_FAIL_COND_MSG(p_identifier == StringName(), vformat("Cannot add node '%s' to a group with an empty name.", get_name()));
	if (data.groups.has(p_identifier)) {
		return; // The first persistent flag stays.
	}

	GroupData gd;
	if (data.tree) {
		gd.tree_group = data.tree->add_to_group(p_identifier, this);
	}
	gd.persistent = p_persistent;
	data.groups[p_identifier] = gd;
}

void Node::remove_from_group(const StringName &p_identifier) {
	HashMap<StringName, GroupData>::Iterator E = data.groups.find(p_identifier);
	if (!E) {
		return;
	}
	if (data.tree) {
		data.tree->remove_from_group(E->key, this);
	}
	data.groups.erase(p_identifier);
}

bool Node::is_in_group(const StringName &p_identifier) const {
	return data.groups.has(p_identifier);
}

TypedArray<StringName> Node::_get_groups() const {
	TypedArray<StringName> groups;
	for (const KeyValue<StringName, GroupData> &E : data.groups) {
		groups.push_back(E.key);
	}
	return groups;
}

void Node::get_groups(List<GroupInfo> *p_groups) const {
	for (const KeyValue<StringName, GroupData> &E : data.groups) {
		GroupInfo gi;
		gi.name = E.key;
		gi.persistent = E.value.persistent;
		p_groups->push_back(gi);
	}
}

int Node::get_persistent_group_count() const {
	int count = 0;
	for (const KeyValue<StringName, GroupData> &E : data.groups) {
		if (E.value.persistent) {
			count++;
		}
	}
	return count;
}
