#include "core/extension/ovextension_special_compat_hashes.h"

HashMap<StringName, LocalVector<OVExtensionSpecialCompatHashes::HashMapping>> OVExtensionSpecialCompatHashes::mappings;

namespace {

struct CompatHashRow {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// The rows whose former hashes are known, grouped by class in table order.
// A row pairs the method hash that a former signature of the method had with
// the hash of its present binding. The former signatures of the table's other
// methods are not known here, so their rows cannot be derived; a class's rows
// join its group when they are.
const CompatHashRow compat_hash_rows[] = {
	{ "AESContext", "start", 0xBCCD5B87, 0xBA1C379F },
	{ "AStar2D", "set_point_disabled", 0xEFCDD342, 0x39F4FEE8 },
	{ "AStar2D", "connect_points", 0xE1A02BE7, 0xDD29A610 },
	{ "AStar2D", "disconnect_points", 0xE1A02BE7, 0xDD29A610 },
	{ "AnimationPlayer", "play", 0xDC6A3489, 0xB9DCE17F },
	{ "AnimationPlayer", "play", 0x846788DD, 0xB9DCE17F },
	{ "DirAccess", "list_dir_begin", 0x7848FD83, 0x09E93E29 },
	{ "DirAccess", "list_dir_begin", 0x9BA057C9, 0x09E93E29 },
	{ "DirAccess", "copy", 0x0BD3E089, 0x3F5F2061 },
	{ "DirAccess", "copy_absolute", 0x0BD3E089, 0x3F5F2061 },
	{ "DisplayServer", "is_touchscreen_available", 0xF82083FB, 0x0232A5E1 },
	{ "DisplayServer", "is_touchscreen_available", 0xC61B3FB1, 0x0232A5E1 },
	{ "Node", "set_multiplayer_authority", 0xEFCDD342, 0x39F4FEE8 },
	{ "Object", "connect", 0x5795F8D5, 0x5A894707 },
	{ "PopupMenu", "add_shortcut", 0x93F38A8B, 0xCDBF0D7B },
	{ "PopupMenu", "add_shortcut", 0x813D360A, 0x61E1E1EA },
};

} // namespace

void OVExtensionSpecialCompatHashes::initialize() {
	const uint32_t row_count = sizeof(compat_hash_rows) / sizeof(compat_hash_rows[0]);
	uint32_t i = 0;
	while (i < row_count) {
		// One class's group: its list is allocated once at its final size.
		const char *class_name = compat_hash_rows[i].class_name;
		uint32_t end = i;
		while (end < row_count && strcmp(compat_hash_rows[end].class_name, class_name) == 0) {
			end++;
		}
		LocalVector<HashMapping> &list = mappings.insert(StringName(class_name), LocalVector<HashMapping>())->value;
		list.reserve(end - i);
		for (; i < end; i++) {
			HashMapping mapping;
			mapping.method = StringName(compat_hash_rows[i].method);
			mapping.legacy_hash = compat_hash_rows[i].legacy_hash;
			mapping.current_hash = compat_hash_rows[i].current_hash;
			list.push_back(mapping);
		}
	}
}

void OVExtensionSpecialCompatHashes::finalize() {
	mappings.clear();
}

bool OVExtensionSpecialCompatHashes::find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	if (mappings.is_empty()) {
		return false;
	}
	const LocalVector<HashMapping> *list = mappings.getptr(p_class);
	if (list == nullptr) {
		return false;
	}
	for (const HashMapping &mapping : *list) {
		if (mapping.method == p_method && mapping.legacy_hash == p_legacy_hash) {
			*r_current_hash = mapping.current_hash;
			return true;
		}
	}
	return false;
}
