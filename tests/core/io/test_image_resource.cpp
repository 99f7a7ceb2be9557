// An Image stored in the binary resource format: its dictionary form is the
// one stored property, and loading puts the same pixels back.

#include "core/io/image.h"

#include "image_test_utils.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <gtest/gtest.h>

class ImageResourceTest : public BinaryResourceFixture {
protected:
	void SetUp() override {
		BinaryResourceFixture::SetUp();
		ClassDB::register_class<Image>();
	}
};

TEST_F(ImageResourceTest, ImagesRoundTripThroughBinaryFiles) {
	Ref<Image> image = Image::create_empty(5, 3, false, Image::FORMAT_RGB565);
	image->fill(Color(1, 0.5, 0));
	image->set_pixel(4, 2, Color(0, 0, 1));
	image->generate_mipmaps();

	for (uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		ASSERT_EQ(binary_saver->save(image, "res://picture.res", flags), OK);
		Error err = FAILED;
		Ref<Image> loaded = load_file("res://picture.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		ASSERT_EQ(err, OK);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(loaded->get_format(), Image::FORMAT_RGB565);
		EXPECT_EQ(loaded->get_size(), Vector2i(5, 3));
		EXPECT_TRUE(loaded->has_mipmaps());
		EXPECT_EQ(image_bytes(loaded), image_bytes(image));
	}

	// As a sub-resource of another resource.
	Ref<BinaryBagResource> holder = bag();
	holder->put("v_image", image);
	Ref<BinaryBagResource> back = round_trip(holder);
	ASSERT_TRUE(back.is_valid());
	Ref<Image> inner = res_of(back->take("v_image"));
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(image_bytes(inner), image_bytes(image));
	EXPECT_EQ(inner->get_format(), Image::FORMAT_RGB565);
}
