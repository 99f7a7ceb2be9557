#include "servers/rendering/renderer_scene_occlusion_cull.h"

#include "core/math/random_pcg.h"
#include "tests/support/recording_rendering_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests the frame stamp that the pyramid build takes from the engine.
struct OcclusionTestBuffer : RendererSceneOcclusionCull::HZBuffer {
	void set_depth_frame(uint64_t p_frame) { depth_frame = p_frame; }
	void fill_level0(float p_depth) {
		const Size2i size = get_level_size(0);
		for (int i = 0; i < size.x * size.y; i++) {
			get_level(0)[i] = p_depth;
		}
	}
};

// A camera at the origin looking down -Z.
struct OcclusionView {
	Transform3D inverse;
	Projection projection;
	Vector3 position;
	OcclusionView() { projection.set_perspective(90.0f, 1.0f, 0.1f, 100.0f); }
};

void occlusion_box(float *r_bounds, const Vector3 &p_min, const Vector3 &p_max) {
	r_bounds[0] = p_min.x;
	r_bounds[1] = p_min.y;
	r_bounds[2] = p_min.z;
	r_bounds[3] = p_max.x;
	r_bounds[4] = p_max.y;
	r_bounds[5] = p_max.z;
}

struct OcclusionJitterScope {
	bool old = RendererSceneOcclusionCull::jitter_projection_enabled;
	explicit OcclusionJitterScope(bool p_on) { RendererSceneOcclusionCull::jitter_projection_enabled = p_on; }
	~OcclusionJitterScope() { RendererSceneOcclusionCull::jitter_projection_enabled = old; }
};

} // namespace

TEST(HZBuffer, ResizeBuildsTheLevelChain) {
	struct Case {
		Size2i size;
		std::vector<Size2i> levels;
		uint32_t floats;
	};
	const Case cases[] = {
		{ Size2i(4, 4), { Size2i(4, 4), Size2i(2, 2), Size2i(1, 1) }, 21 },
		{ Size2i(3, 3), { Size2i(3, 3), Size2i(1, 1) }, 10 },
		{ Size2i(5, 2), { Size2i(5, 2), Size2i(2, 1), Size2i(1, 1) }, 13 },
		{ Size2i(1, 1), { Size2i(1, 1) }, 1 },
		{ Size2i(0, 0), {}, 0 },
		{ Size2i(0, 7), {}, 0 },
		{ Size2i(-4, 4), {}, 0 },
	};
	for (const Case &c : cases) {
		OcclusionTestBuffer buffer;
		buffer.resize(c.size);
		EXPECT_EQ(buffer.get_requested_size(), c.size);
		ASSERT_EQ(buffer.get_level_count(), c.levels.size()) << c.size.x << "x" << c.size.y;
		for (uint32_t i = 0; i < c.levels.size(); i++) {
			EXPECT_EQ(buffer.get_level_size(i), c.levels[i]);
		}
		EXPECT_EQ(buffer.get_depth_count(), c.floats);
		for (uint32_t i = 0; i < c.levels.size(); i++) {
			EXPECT_EQ(buffer.get_level(i)[0], 3.4028235e38f);
		}
	}
}

// Each coarser texel holds the largest depth of the finer texels it covers
// (with odd sizes the last column or row is shared by two texels).
TEST(HZBuffer, PyramidLevelsHoldTheFarthestDepthOfTheirArea) {
	RandomPCG rng(3);
	const Size2i sizes[] = { Size2i(8, 8), Size2i(7, 5), Size2i(85, 48), Size2i(1, 9), Size2i(2, 3) };
	for (const Size2i &size : sizes) {
		OcclusionTestBuffer buffer;
		buffer.resize(size);
		for (int i = 0; i < size.x * size.y; i++) {
			buffer.get_level(0)[i] = rng.random(0.0f, 100.0f);
		}
		buffer.build_pyramid();
		for (uint32_t level = 1; level < buffer.get_level_count(); level++) {
			const Size2i src = buffer.get_level_size(level - 1);
			const Size2i dst = buffer.get_level_size(level);
			for (int y = 0; y < dst.y; y++) {
				for (int x = 0; x < dst.x; x++) {
					// Source area: [x * src / dst, (x + 1) * src / dst) widened by
					// the shared odd column or row.
					const int x_end = (x == dst.x - 1) ? src.x : MIN(2 * x + 2 + (src.x & 1), src.x);
					const int y_end = (y == dst.y - 1) ? src.y : MIN(2 * y + 2 + (src.y & 1), src.y);
					float expected = 0;
					for (int sy = 2 * y; sy < MAX(y_end, 2 * y + 1); sy++) {
						for (int sx = 2 * x; sx < MAX(x_end, 2 * x + 1); sx++) {
							expected = MAX(expected, buffer.get_level(level - 1)[MIN(sy, src.y - 1) * src.x + MIN(sx, src.x - 1)]);
						}
					}
					ASSERT_EQ(buffer.get_level(level)[y * dst.x + x], expected) << size.x << "x" << size.y << " level " << level << " (" << x << ", " << y << ")";
				}
			}
		}
	}
}

TEST(HZBuffer, BoxHiddenAnswers) {
	OcclusionJitterScope no_jitter(false);
	OcclusionView view;
	OcclusionTestBuffer buffer;
	uint64_t keep = 0;
	float bounds[6];

	// No levels: nothing is hidden.
	occlusion_box(bounds, Vector3(-1, -1, -30), Vector3(1, 1, -29));
	EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));

	buffer.resize(Size2i(64, 64));
	// Freshly resized: every texel is at the largest float.
	EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));

	buffer.fill_level0(20.0f);
	buffer.build_pyramid();
	struct Case {
		const char *name;
		Vector3 min, max;
		bool hidden;
	};
	const Case cases[] = {
		{ "small box behind the wall", Vector3(-1, -1, -30), Vector3(1, 1, -29), true },
		{ "small box in front of the wall", Vector3(-1, -1, -10), Vector3(1, 1, -9), false },
		{ "box reaching in front of the wall", Vector3(-1, -1, -30), Vector3(1, 1, -15), false },
		{ "box around the camera", Vector3(-1, -1, -1), Vector3(1, 1, 1), false },
		{ "box before the near plane", Vector3(-1, -1, -0.05f), Vector3(1, 1, -0.01f), false },
		{ "box spanning the camera plane", Vector3(25, -1, -30), Vector3(26, 1, 5), false },
		{ "screen-filling box behind the wall", Vector3(-500, -500, -60), Vector3(500, 500, -50), true },
	};
	for (const Case &c : cases) {
		occlusion_box(bounds, c.min, c.max);
		EXPECT_EQ(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep), c.hidden) << c.name;
	}

	// One texel farther than the box inside the area it covers: seen.
	buffer.get_level(0)[32 * 64 + 32] = 1000.0f;
	buffer.build_pyramid();
	occlusion_box(bounds, Vector3(-1, -1, -30), Vector3(1, 1, -29));
	EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));
}

// Corners that project to NaN widen the tested rectangle to the whole
// screen: a box is then hidden only when no texel of the screen is farther.
TEST(HZBuffer, NaNCornersTestTheWholeScreen) {
	OcclusionJitterScope no_jitter(false);
	OcclusionView view;
	OcclusionTestBuffer buffer;
	buffer.resize(Size2i(16, 16));
	buffer.fill_level0(0.0f);
	buffer.get_level(0)[15 * 16 + 15] = 1000.0f; // A far texel in a screen corner.
	buffer.build_pyramid();
	uint64_t keep = 0;
	float bounds[6];
	occlusion_box(bounds, Vector3(-1, -1, -30), Vector3(1, 1, -29));
	ASSERT_TRUE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));

	Projection degenerate;
	for (int i = 0; i < 4; i++) {
		degenerate.columns[i] = Vector4();
	}
	EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, degenerate, 0.1f, keep));
	buffer.get_level(0)[15 * 16 + 15] = 0.0f;
	buffer.build_pyramid();
	EXPECT_TRUE(buffer.box_hidden(bounds, view.position, view.inverse, degenerate, 0.1f, keep));
}

// With projection jitter, a box seen at frame 100 stays seen while occluded
// until the buffer's frame reaches 109; without it keep_until is not touched.
TEST(HZBuffer, KeepAliveAfterLastSeen) {
	OcclusionView view;
	OcclusionTestBuffer buffer;
	buffer.resize(Size2i(16, 16));
	float bounds[6];
	occlusion_box(bounds, Vector3(-1, -1, -30), Vector3(1, 1, -29));

	{
		OcclusionJitterScope jitter(false);
		uint64_t keep = 77;
		buffer.set_depth_frame(100);
		EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));
		EXPECT_EQ(keep, 77u);
	}

	OcclusionJitterScope jitter(true);
	uint64_t keep = 0;
	buffer.set_depth_frame(100);
	EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));
	EXPECT_EQ(keep, 109u);

	buffer.fill_level0(5.0f);
	for (uint64_t frame = 101; frame < 109; frame++) {
		buffer.set_depth_frame(frame);
		EXPECT_FALSE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep)) << frame;
		EXPECT_EQ(keep, 109u);
	}
	buffer.set_depth_frame(109);
	EXPECT_TRUE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));
	EXPECT_EQ(keep, 0u);
	EXPECT_TRUE(buffer.box_hidden(bounds, view.position, view.inverse, view.projection, 0.1f, keep));
}

// The base culler warns once per process over all its operations, and a
// culler that is not the singleton leaves the singleton in place when it goes.
TEST(RendererSceneOcclusionCullBase, WarnsOnceAndClearsOnlyItsOwnSingleton) {
	ErrorCapture capture;
	RendererSceneOcclusionCull *first = memnew(RendererSceneOcclusionCull);
	EXPECT_EQ(RendererSceneOcclusionCull::get_singleton(), first);
	EXPECT_FALSE(first->is_occluder(RID()));
	EXPECT_FALSE(first->occluder_allocate().is_valid());
	EXPECT_EQ(first->buffer_get_hz_buffer(RID()), nullptr);
	first->add_buffer(RID());
	first->buffer_set_size(RID(), Vector2i(4, 4));
	first->free_occluder(RID());
	EXPECT_LE(count_text(capture, "Occlusion culling is disabled at build-time."), 1);

	RendererSceneOcclusionCull *module = memnew(RendererSceneOcclusionCull);
	EXPECT_EQ(RendererSceneOcclusionCull::get_singleton(), module);
	memdelete(first);
	EXPECT_EQ(RendererSceneOcclusionCull::get_singleton(), module);
	memdelete(module);
	EXPECT_EQ(RendererSceneOcclusionCull::get_singleton(), nullptr);
}

// The debug texture shows level 0 on a log scale; it is created once, then
// updated, and freed when the buffer is cleared or takes a new size. Without
// a rendering server, clearing reports it and still empties the buffer.
TEST(HZBuffer, DebugTextureLifecycle) {
	RecordingRenderingServer *server = memnew(RecordingRenderingServer);
	server->reply("texture_2d_create", RID::from_uint64(77));
	OcclusionTestBuffer buffer;
	buffer.resize(Size2i(4, 4));
	buffer.set_debug_depth_range(100.0f);
	buffer.fill_level0(0.0f);
	buffer.get_level(0)[1] = 99.0f;

	EXPECT_EQ(buffer.make_debug_texture(), RID::from_uint64(77));
	ASSERT_EQ(server->calls_of("texture_2d_create").size(), 1u);
	const Ref<Image> image = Object::cast_to<Image>(server->calls_of("texture_2d_create")[0][0].operator Object *());
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 4);
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	const Vector<uint8_t> bytes = image->get_data();
	EXPECT_EQ(bytes[0], 0);
	EXPECT_EQ(bytes[1], 254); // log(100) / log(101) of 255.
	EXPECT_EQ(bytes[2 * 4 + 3], 0);

	EXPECT_EQ(buffer.make_debug_texture(), RID::from_uint64(77));
	EXPECT_EQ(server->calls_of("texture_2d_create").size(), 1u);
	EXPECT_EQ(server->calls_of("texture_2d_update").size(), 1u);

	buffer.resize(Size2i(4, 4)); // Same size: kept.
	EXPECT_TRUE(server->calls_of("free_rid").empty());
	buffer.resize(Size2i(8, 4));
	ASSERT_EQ(server->calls_of("free_rid").size(), 1u);
	EXPECT_EQ(RID(server->calls_of("free_rid")[0][0]), RID::from_uint64(77));

	buffer.make_debug_texture();
	buffer.clear();
	EXPECT_EQ(server->calls_of("free_rid").size(), 2u);
	EXPECT_EQ(buffer.get_level_count(), 0u);
	buffer.clear(); // Already empty: nothing more.
	EXPECT_EQ(server->calls_of("free_rid").size(), 2u);
	memdelete(server);

	ErrorCapture capture;
	buffer.resize(Size2i(2, 2));
	buffer.clear();
	EXPECT_EQ(buffer.get_level_count(), 0u);
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
}
