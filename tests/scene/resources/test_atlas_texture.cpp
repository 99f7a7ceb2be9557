// The atlas texture: its region, margin and change forwarding, and how its
// answers and drawing map onto the atlas.

#include "core/object/callable_method_pointer.h"
#include "scene/resources/atlas_texture.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// An atlas of a set size and handle whose image is opaque only in its left half.
class AtlasTestTexture : public Texture2D {
	OVCLASS(AtlasTestTexture, Texture2D);

public:
	int width = 128;
	int height = 64;

	int get_width() const override { return width; }
	int get_height() const override { return height; }
	RID get_rid() const override { return RID::from_uint64(900); }
	bool is_pixel_opaque(int p_x, int p_y) const override { return p_x < width / 2; }
	Ref<Image> get_image() const override {
		Ref<Image> image = Image::create_empty(width, height, false, Image::FORMAT_RGBA8);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				image->set_pixel(x, y, Color(x / 255.0f, y / 255.0f, 0, 1));
			}
		}
		return image;
	}
};

class AtlasChangeCounter : public Object {
	OVCLASS(AtlasChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

class AtlasTextureTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	Ref<AtlasTestTexture> atlas;
	Ref<AtlasTexture> texture;
	const RID item = RID::from_uint64(7);

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		atlas.instantiate();
		texture.instantiate();
	}
	void TearDown() override {
		texture.unref();
		atlas.unref();
		memdelete(rs);
	}

	// The destination and source of every region draw the atlas received.
	std::vector<std::pair<Rect2, Rect2>> region_draws() {
		std::vector<std::pair<Rect2, Rect2>> out;
		for (const Array &args : rs->calls_of("canvas_item_add_texture_rect_region")) {
			EXPECT_EQ(RID(args[2]), RID::from_uint64(900));
			out.push_back({ Rect2(args[1]), Rect2(args[3]) });
		}
		rs->op_calls.clear();
		return out;
	}
};

TEST_F(AtlasTextureTest, SettersEmitChangedOnlyOnChangeExceptTheFilterClip) {
	AtlasChangeCounter counter;
	texture->connect_changed(callable_mp(&counter, &AtlasChangeCounter::on_changed));

	texture->set_region(Rect2(1, 2, 3, 4));
	texture->set_region(Rect2(1, 2, 3, 4));
	EXPECT_EQ(counter.count, 1);
	texture->set_margin(Rect2(0, 0, 2, 2));
	texture->set_margin(Rect2(0, 0, 2, 2));
	EXPECT_EQ(counter.count, 2);
	texture->set_filter_clip(true);
	texture->set_filter_clip(true);
	EXPECT_EQ(counter.count, 4);
	texture->set_atlas(atlas);
	texture->set_atlas(atlas);
	EXPECT_EQ(counter.count, 5);

	// The texture itself is refused as its own atlas.
	texture->set_atlas(texture);
	EXPECT_EQ(texture->get_atlas(), Ref<Texture2D>(atlas));
	EXPECT_EQ(counter.count, 5);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_atlas == this\" is true.");
}

TEST_F(AtlasTextureTest, ChangesOfAnAtlasThatIsAnAtlasTextureAreForwarded) {
	Ref<AtlasTexture> outer;
	outer.instantiate();
	outer->set_atlas(texture);
	AtlasChangeCounter counter;
	outer->connect_changed(callable_mp(&counter, &AtlasChangeCounter::on_changed));

	texture->set_region(Rect2(0, 0, 8, 8));
	EXPECT_EQ(counter.count, 1);
	// Once replaced, the old atlas is no longer watched.
	outer->set_atlas(atlas);
	EXPECT_EQ(counter.count, 2);
	texture->set_region(Rect2(0, 0, 4, 4));
	EXPECT_EQ(counter.count, 2);
}

TEST_F(AtlasTextureTest, SizeComesFromTheFlooredRegionAndMargin) {
	EXPECT_EQ(texture->get_width(), 1); // No region, no atlas.
	EXPECT_EQ(texture->get_height(), 1);
	EXPECT_EQ(texture->get_rid(), RID());
	EXPECT_FALSE(texture->has_alpha());

	texture->set_atlas(atlas);
	EXPECT_EQ(texture->get_size(), Vector2(128, 64)); // No region: the whole atlas.
	EXPECT_EQ(texture->get_rid(), RID::from_uint64(900));

	texture->set_region(Rect2(10, 20, 32.7f, 16.2f));
	EXPECT_EQ(texture->get_region(), Rect2(10, 20, 32.7f, 16.2f));
	EXPECT_EQ(texture->get_width(), 32);
	EXPECT_EQ(texture->get_height(), 16);
	texture->set_margin(Rect2(0, 0, 2, 2));
	EXPECT_EQ(texture->get_size(), Vector2(34, 18));
}

TEST_F(AtlasTextureTest, DrawingMapsOntoTheAtlasAndClipsToTheRegion) {
	texture->set_atlas(atlas);
	// Without a region the whole atlas is drawn.
	texture->draw(item, Vector2(5, 6));
	EXPECT_EQ(region_draws(), (std::vector<std::pair<Rect2, Rect2>>{ { Rect2(5, 6, 128, 64), Rect2(0, 0, 128, 64) } }));

	texture->set_region(Rect2(0, 0, 16, 16));
	texture->set_margin(Rect2(4, 4, 8, 8));
	texture->set_filter_clip(true);
	texture->draw_rect_region(item, Rect2(0, 0, 24, 24), Rect2(0, 0, 24, 24), Color(1, 1, 1, 1), false, false);
	texture->draw_rect(item, Rect2(0, 0, 24, 24), true);
	// A mirrored destination measures the offset from the far end.
	texture->draw_rect_region(item, Rect2(0, 0, -24, 24), Rect2(0, 0, 24, 24));
	// A source that lies wholly in the margin draws nothing.
	texture->draw_rect_region(item, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4));
	EXPECT_EQ(region_draws(), (std::vector<std::pair<Rect2, Rect2>>{
									  { Rect2(4, 4, 16, 16), Rect2(0, 0, 16, 16) },
									  { Rect2(4, 4, 16, 16), Rect2(0, 0, 16, 16) },
									  { Rect2(4, 4, -16, 16), Rect2(0, 0, 16, 16) },
							  }));
	// The clip flag sent is always the texture's filter clip.
	for (const Array &args : rs->calls_of("canvas_item_add_texture_rect_region")) {
		EXPECT_TRUE(bool(args[6]));
	}

	// Without an atlas nothing is drawn.
	Ref<AtlasTexture> empty;
	empty.instantiate();
	empty->draw(item, Vector2());
	empty->draw_rect(item, Rect2(0, 0, 4, 4), false);
	EXPECT_TRUE(rs->op_calls.empty());
}

TEST_F(AtlasTextureTest, PixelsAndImageComeFromTheAtlas) {
	EXPECT_TRUE(texture->is_pixel_opaque(0, 0)); // No atlas.
	EXPECT_TRUE(texture->get_image().is_null());

	texture->set_atlas(atlas);
	texture->set_region(Rect2(60, 10, 8, 4));
	texture->set_margin(Rect2(2, 2, 4, 4));
	EXPECT_TRUE(texture->is_pixel_opaque(5, 2)); // Atlas x 63.
	EXPECT_FALSE(texture->is_pixel_opaque(6, 2)); // Atlas x 64.
	EXPECT_TRUE(texture->is_pixel_opaque(-40, 2)); // Outside the region, inside the atlas.
	EXPECT_FALSE(texture->is_pixel_opaque(-60, 2)); // Outside the atlas.
	EXPECT_FALSE(texture->is_pixel_opaque(2, 100));

	const Ref<Image> image = texture->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 8); // The margin is not applied.
	EXPECT_EQ(image->get_height(), 4);
	EXPECT_EQ(image->get_pixel(0, 0), atlas->get_image()->get_pixel(60, 10));
	EXPECT_EQ(image->get_pixel(7, 3), atlas->get_image()->get_pixel(67, 13));
}

} // namespace
