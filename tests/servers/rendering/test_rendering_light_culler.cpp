#include "servers/rendering/rendering_light_culler.h"

#include "core/math/random_pcg.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

using LightSource = RenderingLightCuller::LightCullSource;

// A camera at the origin looking down -Z: 60 degrees, aspect 1.5, 1 to 50.
struct LightCullerFixture : ::testing::Test {
	RenderingLightCuller culler;
	Transform3D camera;
	Projection projection;

	void SetUp() override {
		projection.set_perspective(60.0f, 1.5f, 1.0f, 50.0f);
		ASSERT_TRUE(culler.prepare_camera(camera, projection));
	}

	// A random point inside the frustum.
	Vector3 point_in_frustum(RandomPCG &p_rng) const {
		const Vector<Plane> planes = projection.get_projection_planes(camera);
		while (true) {
			const Vector3 p(p_rng.random(-45.0f, 45.0f), p_rng.random(-30.0f, 30.0f), p_rng.random(-50.0f, -1.0f));
			bool inside = true;
			for (int i = 0; i < planes.size(); i++) {
				inside = inside && planes[i].distance_to(p) < -0.01f;
			}
			if (inside) {
				return p;
			}
		}
	}

	static float bounds_of(const Vector3 &p_point, float *r_bounds) {
		const float h = 0.001f;
		r_bounds[0] = p_point.x - h;
		r_bounds[1] = p_point.y - h;
		r_bounds[2] = p_point.z - h;
		r_bounds[3] = p_point.x + h;
		r_bounds[4] = p_point.y + h;
		r_bounds[5] = p_point.z + h;
		return h;
	}
};

LightSource light_culler_omni(const Vector3 &p_position, float p_range) {
	LightSource source;
	source.kind = LightSource::KIND_OMNI;
	source.position = p_position;
	source.range = p_range;
	return source;
}

} // namespace

// Every point between a positional light and a point of the frustum may
// throw a shadow into the view, wherever the light stands: the planes built
// from the silhouette table must keep all of them. Points behind the frustum
// as the light sees it are dropped for some lights, so the planes do cull.
TEST_F(LightCullerFixture, PositionalPlanesKeepEveryCasterBetweenLightAndFrustum) {
	RandomPCG rng(7);
	int rejected_beyond = 0;
	for (int light = 0; light < 300; light++) {
		const Vector3 position(rng.random(-120.0f, 120.0f), rng.random(-120.0f, 120.0f), rng.random(-150.0f, 100.0f));
		ASSERT_TRUE(culler.prepare_light_planes(light_culler_omni(position, 1e6f), -1)) << light;
		for (int k = 0; k < 40; k++) {
			const Vector3 f = point_in_frustum(rng);
			const Vector3 q = position.lerp(f, rng.random(0.0f, 1.0f));
			EXPECT_TRUE(culler.is_caster_visible(AABB(q - Vector3(0.01f, 0.01f, 0.01f), Vector3(0.02f, 0.02f, 0.02f)))) << light << " " << k;
			// Far beyond the frustum, on the far side from the light.
			const Vector3 beyond = f + (f - position).normalized() * 500.0f;
			rejected_beyond += culler.is_caster_visible(AABB(beyond, Vector3(0.01f, 0.01f, 0.01f))) ? 0 : 1;
		}
	}
	EXPECT_GT(rejected_beyond, 1000);
}

// For a directional light the casters lie upstream of the frustum along the
// light's direction; every light index keeps its own planes.
TEST_F(LightCullerFixture, DirectionalPlanesKeepEveryUpstreamCaster) {
	RandomPCG rng(11);
	int rejected_downstream = 0;
	for (int light = 0; light < 200; light++) {
		LightSource source;
		source.kind = LightSource::KIND_DIRECTIONAL;
		source.direction = Vector3(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f)).normalized();
		if (source.direction == Vector3()) {
			continue;
		}
		const int index = light % 3;
		culler.prepare_directional_light(source, index);
		for (int k = 0; k < 40; k++) {
			const Vector3 f = point_in_frustum(rng);
			float bounds[6];
			bounds_of(f - source.direction * rng.random(0.0f, 300.0f), bounds);
			EXPECT_TRUE(culler.cull_directional_light(bounds, index)) << light << " " << k;
			bounds_of(f + source.direction * 500.0f, bounds);
			rejected_downstream += culler.cull_directional_light(bounds, index) ? 0 : 1;
		}
	}
	EXPECT_GT(rejected_downstream, 1000);
}

TEST_F(LightCullerFixture, LightInsideFrustumUsesTheSixFrustumPlanes) {
	ASSERT_TRUE(culler.prepare_light_planes(light_culler_omni(Vector3(0, 0, -10), 5.0f), -1));
	const RenderingLightCuller::LightPlaneSet &set = culler.get_data().regular_planes;
	ASSERT_EQ(set.num_cull_planes, 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(set.planes[i], culler.get_data().frustum_planes[i]);
	}
	// A box touching the far plane from outside, exactly: it passes.
	const float far_d = culler.get_data().frustum_planes[Projection::PLANE_FAR].d;
	EXPECT_TRUE(culler.is_caster_visible(AABB(Vector3(-1, -1, -far_d - 2.0f), Vector3(2, 2, 2))));
	EXPECT_FALSE(culler.is_caster_visible(AABB(Vector3(-1, -1, -far_d - 2.5f), Vector3(2, 2, 2))));
}

// Lights that cannot reach the frustum are rejected, and the casters of a
// rejected light are left alone.
TEST_F(LightCullerFixture, OutOfRangeLightsAreRejected) {
	struct Case {
		const char *name;
		LightSource source;
		bool reaches;
	};
	LightSource spot_away;
	spot_away.kind = LightSource::KIND_SPOT;
	spot_away.position = Vector3(0, 0, 5); // 4 units behind the near plane.
	spot_away.direction = Vector3(0, 0, 1);
	spot_away.range = 10.0f;
	spot_away.angle = 20.0f;
	LightSource spot_towards = spot_away;
	spot_towards.direction = Vector3(0, 0, -1);
	const Case cases[] = {
		{ "omni 10 beyond the far plane, range 5", light_culler_omni(Vector3(0, 0, -60), 5.0f), false },
		{ "omni 10 beyond the far plane, range 11", light_culler_omni(Vector3(0, 0, -60), 11.0f), true },
		{ "spot pointing away", spot_away, false },
		{ "spot pointing towards", spot_towards, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(culler.prepare_light_planes(c.source, -1), c.reaches) << c.name;
		EXPECT_EQ(culler.get_data().light_out_of_range, !c.reaches) << c.name;
	}

	PagedArrayPool<AABB> pool;
	PagedArray<AABB> casters;
	casters.set_page_pool(&pool);
	casters.push_back(AABB(Vector3(100, 100, 100), Vector3(1, 1, 1)));
	ASSERT_FALSE(culler.prepare_light_planes(light_culler_omni(Vector3(0, 0, -60), 5.0f), -1));
	culler.cull_regular_casters(casters, [](const AABB &p_aabb) { return p_aabb; });
	EXPECT_EQ(casters.size(), 1u);

	// Once a light reaches, the far-away caster is dropped and the near one kept.
	casters.push_back(AABB(Vector3(0, 0, -20), Vector3(1, 1, 1)));
	ASSERT_TRUE(culler.prepare_light_planes(light_culler_omni(Vector3(0, 0, -60), 30.0f), -1));
	culler.cull_regular_casters(casters, [](const AABB &p_aabb) { return p_aabb; });
	ASSERT_EQ(casters.size(), 1u);
	EXPECT_EQ(casters[0].position, Vector3(0, 0, -20));
	casters.reset();
}

TEST_F(LightCullerFixture, BadDirectionalIndicesAreReportedAndAcceptEveryBox) {
	ErrorCapture capture;
	float bounds[6] = { 1000, 1000, 1000, 1001, 1001, 1001 };
	EXPECT_TRUE(culler.cull_directional_light(bounds, 0));
	EXPECT_TRUE(culler.cull_directional_light(bounds, -1));

	LightSource source;
	source.kind = LightSource::KIND_DIRECTIONAL;
	source.direction = Vector3(0, -1, 0);
	culler.prepare_directional_light(source, 513);
	EXPECT_EQ(culler.get_data().directional_cull_planes.size(), 0u);
	EXPECT_EQ(count_text(capture, "Condition \"p_directional_light_id > 512\" is true."), 1);
	EXPECT_EQ(capture.errors.size(), 3u);

	// With caster culling off every box passes.
	culler.prepare_directional_light(source, 0);
	EXPECT_FALSE(culler.cull_directional_light(bounds, 0));
	culler.set_caster_culling_active(false);
	EXPECT_TRUE(culler.cull_directional_light(bounds, 0));
}

TEST(LightCullerSilhouette, EveryNonEmptyLoopIsClosedOverDistinctCorners) {
	for (int mask = 0; mask < RenderingLightCuller::LUT_SIZE; mask++) {
		const int size = RenderingLightCuller::silhouette_lut_sizes[mask];
		// Masks made only of whole opposite pairs (near/far, left/right,
		// top/bottom) have no silhouette.
		const bool whole_pairs = ((mask & 3) == 0 || (mask & 3) == 3) && ((mask & 20) == 0 || (mask & 20) == 20) && ((mask & 40) == 0 || (mask & 40) == 40);
		EXPECT_EQ(size == 0, whole_pairs) << mask;
		EXPECT_NE(size, 2) << mask;
		uint32_t seen = 0;
		for (int i = 0; i < size; i++) {
			const uint8_t corner = RenderingLightCuller::silhouette_lut[mask][i];
			ASSERT_LT(corner, 8) << mask;
			EXPECT_FALSE(seen & (1u << corner)) << mask;
			seen |= 1u << corner;
		}
	}
}
