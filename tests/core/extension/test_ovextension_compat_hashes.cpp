#include "core/extension/ovextension_special_compat_hashes.h"

#include <gtest/gtest.h>

namespace compat_hashes_test {

class CompatHashesTest : public ::testing::Test {
protected:
	void SetUp() override { OVExtensionSpecialCompatHashes::initialize(); }
	void TearDown() override { OVExtensionSpecialCompatHashes::finalize(); }
};

struct Lookup {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	bool found;
	uint32_t current_hash;
};

// Every known row, and near misses: the class must match exactly (no parent
// or subclass), and so must the method and the hash.
const Lookup lookups[] = {
	{ "AESContext", "start", 0xBCCD5B87, true, 0xBA1C379F },
	{ "AStar2D", "set_point_disabled", 0xEFCDD342, true, 0x39F4FEE8 },
	{ "AStar2D", "connect_points", 0xE1A02BE7, true, 0xDD29A610 },
	{ "AStar2D", "disconnect_points", 0xE1A02BE7, true, 0xDD29A610 },
	{ "AnimationPlayer", "play", 0xDC6A3489, true, 0xB9DCE17F },
	{ "AnimationPlayer", "play", 0x846788DD, true, 0xB9DCE17F },
	{ "DirAccess", "list_dir_begin", 0x7848FD83, true, 0x09E93E29 },
	{ "DirAccess", "list_dir_begin", 0x9BA057C9, true, 0x09E93E29 },
	{ "DirAccess", "copy", 0x0BD3E089, true, 0x3F5F2061 },
	{ "DirAccess", "copy_absolute", 0x0BD3E089, true, 0x3F5F2061 },
	{ "DisplayServer", "is_touchscreen_available", 0xF82083FB, true, 0x0232A5E1 },
	{ "DisplayServer", "is_touchscreen_available", 0xC61B3FB1, true, 0x0232A5E1 },
	{ "Node", "set_multiplayer_authority", 0xEFCDD342, true, 0x39F4FEE8 },
	{ "Object", "connect", 0x5795F8D5, true, 0x5A894707 },
	{ "PopupMenu", "add_shortcut", 0x93F38A8B, true, 0xCDBF0D7B },
	{ "PopupMenu", "add_shortcut", 0x813D360A, true, 0x61E1E1EA },

	{ "AStar2D", "add_point", 0xE1A02BE7, false, 0 }, // Same hash, other method.
	{ "AStar3D", "connect_points", 0xE1A02BE7, false, 0 }, // Same method, other class.
	{ "AStar2D", "connect_points", 0xDD29A610, false, 0 }, // The current hash is no legacy hash.
	{ "AESContext", "start", 0xBCCD5B88, false, 0 },
	{ "Node3D", "set_multiplayer_authority", 0xEFCDD342, false, 0 }, // Subclass of the listed class.
	{ "RefCounted", "connect", 0x5795F8D5, false, 0 },
	{ "NoSuchClass", "start", 0xBCCD5B87, false, 0 },
	{ "PopupMenu", "add_icon_shortcut", 0x93F38A8B, false, 0 },
};

TEST_F(CompatHashesTest, FindsOnlyRowsListedUnderTheClass) {
	for (const Lookup &l : lookups) {
		uint32_t current = 0x12345678;
		const bool found = OVExtensionSpecialCompatHashes::find_current_hash(l.class_name, l.method, l.legacy_hash, &current);
		EXPECT_EQ(found, l.found) << l.class_name << "." << l.method << " " << std::hex << l.legacy_hash;
		EXPECT_EQ(current, l.found ? l.current_hash : 0x12345678u) << l.class_name << "." << l.method;
	}
}

TEST(CompatHashesLifecycle, EmptyBeforeInitializeAndAfterFinalize) {
	uint32_t current = 1;
	EXPECT_FALSE(OVExtensionSpecialCompatHashes::find_current_hash("Object", "connect", 0x5795F8D5, &current));
	OVExtensionSpecialCompatHashes::initialize();
	EXPECT_TRUE(OVExtensionSpecialCompatHashes::find_current_hash("Object", "connect", 0x5795F8D5, &current));
	EXPECT_EQ(current, 0x5A894707u);
	OVExtensionSpecialCompatHashes::finalize();
	current = 1;
	EXPECT_FALSE(OVExtensionSpecialCompatHashes::find_current_hash("Object", "connect", 0x5795F8D5, &current));
	EXPECT_EQ(current, 1u);
	// Usable again after a finalize.
	OVExtensionSpecialCompatHashes::initialize();
	EXPECT_TRUE(OVExtensionSpecialCompatHashes::find_current_hash("AStar2D", "disconnect_points", 0xE1A02BE7, &current));
	OVExtensionSpecialCompatHashes::finalize();
}

} // namespace compat_hashes_test
