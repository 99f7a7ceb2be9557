// The colour palette: an empty start, copy-on-write colours, no "changed"
// signal, and the registered property.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/resources/color_palette.h"
#include "support/bind_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace color_palette_test {

class ChangeCounter : public Object {
	OVCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

TEST(ColorPalette, ColoursAreSharedCopyOnWriteAndSetQuietly) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<ColorPalette>();
	Ref<ColorPalette> palette;
	palette.instantiate();
	EXPECT_TRUE(palette->get_colors().is_empty());

	ChangeCounter counter;
	palette->connect("changed", callable_mp(&counter, &ChangeCounter::on_changed));

	PackedColorArray mine;
	mine.push_back(Color(1, 0, 0));
	mine.push_back(Color(0, 1, 0));
	mine.push_back(Color(1, 0, 0));
	palette->set_colors(mine);
	EXPECT_EQ(counter.count, 0);
	// Changing the caller's array leaves the palette's, and the reverse.
	mine.set(0, Color(0, 0, 1));
	PackedColorArray theirs = palette->get_colors();
	ASSERT_EQ(theirs.size(), 3);
	EXPECT_EQ(theirs[0], Color(1, 0, 0));
	EXPECT_EQ(theirs[2], Color(1, 0, 0));
	theirs.set(1, Color(0, 0, 0));
	EXPECT_EQ(palette->get_colors()[1], Color(0, 1, 0));

	// Through the property as well.
	palette->set("colors", mine);
	EXPECT_EQ(PackedColorArray(palette->get("colors"))[0], Color(0, 0, 1));
	EXPECT_EQ(counter.count, 0);

	using namespace bind_table;
	expect_methods("ColorPalette", {
										   { "set_colors", { Variant::PACKED_COLOR_ARRAY }, NONE, false, {} },
										   { "get_colors", {}, Variant::PACKED_COLOR_ARRAY, true, {} },
								   });
	const PropertyRow properties[] = {
		{ "colors", Variant::PACKED_COLOR_ARRAY, PROPERTY_HINT_NONE, "", "set_colors", "get_colors" },
	};
	expect_properties("ColorPalette", properties);
	EXPECT_TRUE(ClassDB::can_instantiate("ColorPalette"));
}

} // namespace color_palette_test
