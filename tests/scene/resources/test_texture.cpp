// The texture bases: the size queries, the default drawing, and the drawing
// resources built so far (style box, font, multimesh) that canvas items call.

#include "scene/resources/font.h"
#include "scene/resources/multimesh.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

Array texture_test_args(std::initializer_list<Variant> p_args) {
	Array out;
	for (const Variant &arg : p_args) {
		out.push_back(arg);
	}
	return out;
}

class SizedTestTexture : public Texture2D {
	OVCLASS(SizedTestTexture, Texture2D);

public:
	int get_width() const override { return 30; }
	int get_height() const override { return 20; }
	RID get_rid() const override { return RID::from_uint64(33); }
};

class TextureBaseTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	const RID item = RID::from_uint64(7);

	void SetUp() override { rs = memnew(RecordingRenderingServer); }
	void TearDown() override { memdelete(rs); }
};

TEST_F(TextureBaseTest, DefaultDrawingSendsOneTextureCommandWithTheVirtualSize) {
	Ref<SizedTestTexture> texture;
	texture.instantiate();
	EXPECT_EQ(texture->get_size(), Vector2(30, 20));
	EXPECT_TRUE(texture->has_alpha());
	EXPECT_TRUE(texture->is_pixel_opaque(1, 1));
	EXPECT_TRUE(texture->get_image().is_null());
	Rect2 rect;
	Rect2 src;
	EXPECT_TRUE(texture->resolve_draw_region(Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8), rect, src));
	EXPECT_EQ(rect, Rect2(1, 2, 3, 4));
	EXPECT_EQ(src, Rect2(5, 6, 7, 8));

	const Color tint(0.5, 0.5, 0.5, 1);
	texture->draw(item, Vector2(4, 5), tint, true);
	texture->draw_rect(item, Rect2(1, 2, 3, 4), true);
	texture->draw_rect_region(item, Rect2(1, 2, 3, 4), Rect2(0, 0, 8, 8));
	ASSERT_EQ(rs->op_calls.size(), 3u);
	EXPECT_EQ(rs->op_calls[0].name, "canvas_item_add_texture_rect");
	EXPECT_EQ(Variant(rs->op_calls[0].args), Variant(texture_test_args({ item, Rect2(4, 5, 30, 20), RID::from_uint64(33), false, tint, true })));
	EXPECT_EQ(Variant(rs->op_calls[1].args), Variant(texture_test_args({ item, Rect2(1, 2, 3, 4), RID::from_uint64(33), true, Color(1, 1, 1, 1), false })));
	EXPECT_EQ(rs->op_calls[2].name, "canvas_item_add_texture_rect_region");
	EXPECT_EQ(Variant(rs->op_calls[2].args), Variant(texture_test_args({ item, Rect2(1, 2, 3, 4), RID::from_uint64(33), Rect2(0, 0, 8, 8), Color(1, 1, 1, 1), false, true })));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TextureBaseTest, PlainBasesReportWhatNobodyAnswers) {
	// A texture without a script or subclass has no size, and says so at
	// most once per process.
	Ref<Texture2D> plain;
	plain.instantiate();
	EXPECT_EQ(plain->get_size(), Vector2());
	EXPECT_EQ(plain->get_width(), 0);
	EXPECT_LE(count_text(capture, "Required virtual method Texture2D::_get_width must be overridden before calling."), 1);
	EXPECT_LE(count_text(capture, "Required virtual method Texture2D::_get_height must be overridden before calling."), 1);
	plain->draw(item, Vector2(1, 1));
	ASSERT_EQ(rs->op_calls.size(), 1u);
	EXPECT_EQ(Variant(rs->op_calls[0].args), Variant(texture_test_args({ item, Rect2(1, 1, 0, 0), RID(), false, Color(1, 1, 1, 1), false })));

	// A style box and a font of the base classes draw nothing; the font
	// reports that it cannot draw.
	rs->op_calls.clear();
	capture.clear();
	Ref<StyleBox> style_box;
	style_box.instantiate();
	style_box->draw(item, Rect2(0, 0, 4, 4));
	Ref<Font> font;
	font.instantiate();
	font->draw_string(item, Vector2(), "text");
	font->draw_char(item, Vector2(), 'a', 16);
	EXPECT_TRUE(rs->op_calls.empty());
	EXPECT_LE(count_text(capture, "Required virtual method StyleBox::_draw must be overridden before calling."), 1);
	EXPECT_EQ(count_text(capture, "This font cannot draw: text drawing of the font classes is not built yet."), 2);
}

TEST_F(TextureBaseTest, MultimeshOwnsItsServerMultimesh) {
	rs->reply("multimesh_create", RID::from_uint64(55));
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	EXPECT_EQ(multimesh->get_rid(), RID::from_uint64(55));
	multimesh.unref();
	const std::vector<Array> frees = rs->calls_of("free_rid");
	ASSERT_EQ(frees.size(), 1u);
	EXPECT_EQ(RID(frees[0][0]), RID::from_uint64(55));
}

} // namespace
