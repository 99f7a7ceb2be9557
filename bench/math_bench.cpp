// The math value types against GLM and Eigen in float, on the same data:
// Transform3D compose / xform / affine_inverse, Basis products,
// Quaternion::slerp, AABB transform and Plane::distance_to, each over arrays
// of about a million floats. And RandomPCG draws against std::mt19937 and
// pcg-cpp's pcg32 (with the standard distributions where the engine has no
// draw of its own).
//
// Every peer gets the equivalent operation: an affine transform is a 3x3
// basis plus an origin (glm::mat3 + vec3, Eigen::AffineCompact3f), not a
// general 4x4 product.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/random_pcg.h"
#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <pcg_random.hpp>

#include <random>
#include <vector>

namespace {

// 65536 transforms of 12 floats, 262144 quaternions or planes of 4 floats.
constexpr int N_TRANSFORMS = 1 << 16;
constexpr int N_SMALL = 1 << 18;

struct GlmAffine {
	glm::mat3 basis;
	glm::vec3 origin;
};

struct GlmAabb {
	glm::vec3 position;
	glm::vec3 size;
};

struct GlmPlane {
	glm::vec3 normal;
	float d;
};

// The shared inputs, built once from a fixed seed, in each library's types.
struct Data {
	std::vector<Transform3D> ta, tb;
	std::vector<Vector3> points; // N_SMALL
	std::vector<Quaternion> qa, qb; // N_SMALL
	std::vector<float> weights; // N_SMALL
	std::vector<AABB> boxes; // N_TRANSFORMS
	std::vector<Plane> planes; // N_SMALL

	std::vector<GlmAffine> g_ta, g_tb;
	std::vector<glm::vec3> g_points;
	std::vector<glm::quat> g_qa, g_qb;
	std::vector<GlmAabb> g_boxes;
	std::vector<GlmPlane> g_planes;

	std::vector<Eigen::AffineCompact3f> e_ta, e_tb;
	std::vector<Eigen::Vector3f> e_points;
	std::vector<Eigen::Quaternionf> e_qa, e_qb;
	std::vector<Eigen::AlignedBox3f> e_boxes;
	std::vector<Eigen::Hyperplane<float, 3>> e_planes;

	Data() {
		std::mt19937 gen(12345);
		std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
		std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
		std::uniform_real_distribution<float> scale(0.5f, 2.0f);
		std::uniform_real_distribution<float> fraction(0.0f, 1.0f);

		auto rotation = [&]() {
			Quaternion q(unit(gen), unit(gen), unit(gen), unit(gen));
			return q.normalized();
		};
		auto transform = [&]() {
			Basis b(rotation());
			b.scale_local(Vector3(scale(gen), scale(gen), scale(gen)));
			return Transform3D(b, Vector3(coord(gen), coord(gen), coord(gen)));
		};
		for (int i = 0; i < N_TRANSFORMS; i++) {
			ta.push_back(transform());
			tb.push_back(transform());
			boxes.push_back(AABB(Vector3(coord(gen), coord(gen), coord(gen)), Vector3(scale(gen), scale(gen), scale(gen))));
		}
		for (int i = 0; i < N_SMALL; i++) {
			points.push_back(Vector3(coord(gen), coord(gen), coord(gen)));
			qa.push_back(rotation());
			qb.push_back(rotation());
			weights.push_back(fraction(gen));
			const Vector3 n = Vector3(unit(gen), unit(gen), unit(gen)).normalized();
			planes.push_back(Plane(n, coord(gen)));
		}

		for (const std::vector<Transform3D> *src : { &ta, &tb }) {
			std::vector<GlmAffine> &g = src == &ta ? g_ta : g_tb;
			std::vector<Eigen::AffineCompact3f> &e = src == &ta ? e_ta : e_tb;
			for (const Transform3D &t : *src) {
				GlmAffine ga;
				Eigen::AffineCompact3f ea;
				for (int r = 0; r < 3; r++) {
					for (int c = 0; c < 3; c++) {
						ga.basis[c][r] = t.basis.rows[r][c]; // GLM is column-major.
						ea.linear()(r, c) = t.basis.rows[r][c];
					}
				}
				ga.origin = glm::vec3(t.origin.x, t.origin.y, t.origin.z);
				ea.translation() = Eigen::Vector3f(t.origin.x, t.origin.y, t.origin.z);
				g.push_back(ga);
				e.push_back(ea);
			}
		}
		for (int i = 0; i < N_SMALL; i++) {
			const Vector3 &p = points[i];
			g_points.push_back(glm::vec3(p.x, p.y, p.z));
			e_points.push_back(Eigen::Vector3f(p.x, p.y, p.z));
			for (int k = 0; k < 2; k++) {
				const Quaternion &q = k == 0 ? qa[i] : qb[i];
				(k == 0 ? g_qa : g_qb).push_back(glm::quat(q.w, q.x, q.y, q.z));
				(k == 0 ? e_qa : e_qb).push_back(Eigen::Quaternionf(q.w, q.x, q.y, q.z));
			}
			const Plane &pl = planes[i];
			g_planes.push_back(GlmPlane{ glm::vec3(pl.normal.x, pl.normal.y, pl.normal.z), pl.d });
			// Eigen's plane is n . p + offset = 0.
			e_planes.push_back(Eigen::Hyperplane<float, 3>(Eigen::Vector3f(pl.normal.x, pl.normal.y, pl.normal.z), -pl.d));
		}
		for (const AABB &b : boxes) {
			g_boxes.push_back(GlmAabb{ glm::vec3(b.position.x, b.position.y, b.position.z), glm::vec3(b.size.x, b.size.y, b.size.z) });
			const Vector3 end = b.position + b.size;
			e_boxes.push_back(Eigen::AlignedBox3f(Eigen::Vector3f(b.position.x, b.position.y, b.position.z), Eigen::Vector3f(end.x, end.y, end.z)));
		}
	}
};

const Data &data() {
	static const Data d;
	return d;
}

// Runs p_op(i) for every index per iteration, writing into p_out.
template <typename Out, typename Op>
void run(benchmark::State &p_state, std::vector<Out> &p_out, int p_count, Op p_op) {
	p_out.resize(p_count);
	for (auto _ : p_state) {
		Out *out = p_out.data();
		for (int i = 0; i < p_count; i++) {
			out[i] = p_op(i);
		}
		benchmark::DoNotOptimize(out);
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_count);
}

/* Transform3D compose */

void BM_Transform3D_Compose_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Transform3D> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.ta[i] * d.tb[i]; });
}

void BM_Transform3D_Compose_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<GlmAffine> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) {
		const GlmAffine &a = d.g_ta[i];
		const GlmAffine &b = d.g_tb[i];
		return GlmAffine{ a.basis * b.basis, a.basis * b.origin + a.origin };
	});
}

void BM_Transform3D_Compose_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::AffineCompact3f> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.e_ta[i] * d.e_tb[i]; });
}

/* Transform3D xform of a point */

void BM_Transform3D_Xform_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Vector3> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.ta[i].xform(d.points[i]); });
}

void BM_Transform3D_Xform_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<glm::vec3> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.g_ta[i].basis * d.g_points[i] + d.g_ta[i].origin; });
}

void BM_Transform3D_Xform_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::Vector3f> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) -> Eigen::Vector3f { return d.e_ta[i] * d.e_points[i]; });
}

/* Transform3D affine_inverse */

void BM_Transform3D_AffineInverse_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Transform3D> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.ta[i].affine_inverse(); });
}

void BM_Transform3D_AffineInverse_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<GlmAffine> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) {
		const glm::mat3 inv = glm::inverse(d.g_ta[i].basis);
		return GlmAffine{ inv, -(inv * d.g_ta[i].origin) };
	});
}

void BM_Transform3D_AffineInverse_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::AffineCompact3f> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.e_ta[i].inverse(Eigen::Affine); });
}

/* Basis products */

void BM_Basis_Product_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Basis> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.ta[i].basis * d.tb[i].basis; });
}

void BM_Basis_Product_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<glm::mat3> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.g_ta[i].basis * d.g_tb[i].basis; });
}

void BM_Basis_Product_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::Matrix3f> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) -> Eigen::Matrix3f { return d.e_ta[i].linear() * d.e_tb[i].linear(); });
}

/* Quaternion slerp */

void BM_Quaternion_Slerp_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Quaternion> out;
	run(p_state, out, N_SMALL, [&](int i) { return d.qa[i].slerp(d.qb[i], d.weights[i]); });
}

void BM_Quaternion_Slerp_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<glm::quat> out;
	run(p_state, out, N_SMALL, [&](int i) { return glm::slerp(d.g_qa[i], d.g_qb[i], d.weights[i]); });
}

void BM_Quaternion_Slerp_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::Quaternionf> out;
	run(p_state, out, N_SMALL, [&](int i) { return d.e_qa[i].slerp(d.weights[i], d.e_qb[i]); });
}

/* AABB transform */

// ratio: BM_AABB_Xform_Orvex BM_AABB_Xform_Eigen
// ratio: BM_AABB_Xform_Orvex BM_AABB_Xform_GLM
void BM_AABB_Xform_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<AABB> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.ta[i].xform(d.boxes[i]); });
}

void BM_AABB_Xform_GLM(benchmark::State &p_state) {
	// GLM has no box type: centre and half extents through the absolute basis.
	const Data &d = data();
	std::vector<GlmAabb> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) {
		const GlmAffine &t = d.g_ta[i];
		const glm::vec3 half = d.g_boxes[i].size * 0.5f;
		const glm::vec3 center = t.basis * (d.g_boxes[i].position + half) + t.origin;
		const glm::mat3 abs_basis(glm::abs(t.basis[0]), glm::abs(t.basis[1]), glm::abs(t.basis[2]));
		const glm::vec3 extent = abs_basis * half;
		return GlmAabb{ center - extent, extent * 2.0f };
	});
}

void BM_AABB_Xform_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<Eigen::AlignedBox3f> out;
	run(p_state, out, N_TRANSFORMS, [&](int i) { return d.e_boxes[i].transformed(d.e_ta[i]); });
}

/* Plane distance */

void BM_Plane_DistanceTo_Orvex(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<float> out;
	run(p_state, out, N_SMALL, [&](int i) { return d.planes[i].distance_to(d.points[i]); });
}

void BM_Plane_DistanceTo_GLM(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<float> out;
	run(p_state, out, N_SMALL, [&](int i) { return glm::dot(d.g_planes[i].normal, d.g_points[i]) - d.g_planes[i].d; });
}

void BM_Plane_DistanceTo_Eigen(benchmark::State &p_state) {
	const Data &d = data();
	std::vector<float> out;
	run(p_state, out, N_SMALL, [&](int i) { return d.e_planes[i].signedDistance(d.e_points[i]); });
}

BENCHMARK(BM_Transform3D_Compose_Orvex);
BENCHMARK(BM_Transform3D_Compose_GLM);
BENCHMARK(BM_Transform3D_Compose_Eigen);
BENCHMARK(BM_Transform3D_Xform_Orvex);
BENCHMARK(BM_Transform3D_Xform_GLM);
BENCHMARK(BM_Transform3D_Xform_Eigen);
BENCHMARK(BM_Transform3D_AffineInverse_Orvex);
BENCHMARK(BM_Transform3D_AffineInverse_GLM);
BENCHMARK(BM_Transform3D_AffineInverse_Eigen);
BENCHMARK(BM_Basis_Product_Orvex);
BENCHMARK(BM_Basis_Product_GLM);
BENCHMARK(BM_Basis_Product_Eigen);
BENCHMARK(BM_Quaternion_Slerp_Orvex);
BENCHMARK(BM_Quaternion_Slerp_GLM);
BENCHMARK(BM_Quaternion_Slerp_Eigen);
BENCHMARK(BM_AABB_Xform_Orvex);
BENCHMARK(BM_AABB_Xform_GLM);
BENCHMARK(BM_AABB_Xform_Eigen);
BENCHMARK(BM_Plane_DistanceTo_Orvex);
BENCHMARK(BM_Plane_DistanceTo_GLM);
BENCHMARK(BM_Plane_DistanceTo_Eigen);

/* Random draws */

// Draws 4096 values per iteration into a sink.
constexpr int DRAWS = 4096;

template <typename T, typename Draw>
void draw(benchmark::State &p_state, Draw p_draw) {
	for (auto _ : p_state) {
		T sum = 0;
		for (int i = 0; i < DRAWS; i++) {
			sum += p_draw();
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * DRAWS);
}

void BM_Rand_Orvex(benchmark::State &p_state) {
	RandomPCG rng;
	draw<uint32_t>(p_state, [&]() { return rng.rand(); });
}

void BM_Rand_Mt19937(benchmark::State &p_state) {
	std::mt19937 rng(RandomPCG::DEFAULT_SEED);
	draw<uint32_t>(p_state, [&]() { return (uint32_t)rng(); });
}

void BM_Rand_Pcg32(benchmark::State &p_state) {
	pcg32 rng(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
	draw<uint32_t>(p_state, [&]() { return rng(); });
}

void BM_Randf_Orvex(benchmark::State &p_state) {
	RandomPCG rng;
	draw<float>(p_state, [&]() { return rng.randf(); });
}

void BM_Randf_Mt19937(benchmark::State &p_state) {
	std::mt19937 rng(RandomPCG::DEFAULT_SEED);
	std::uniform_real_distribution<float> dist(0.0f, 1.0f);
	draw<float>(p_state, [&]() { return dist(rng); });
}

void BM_Randf_Pcg32(benchmark::State &p_state) {
	pcg32 rng(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
	std::uniform_real_distribution<float> dist(0.0f, 1.0f);
	draw<float>(p_state, [&]() { return dist(rng); });
}

void BM_RandomInt_Orvex(benchmark::State &p_state) {
	RandomPCG rng;
	draw<int32_t>(p_state, [&]() { return rng.random(-100, 100); });
}

void BM_RandomInt_Mt19937(benchmark::State &p_state) {
	std::mt19937 rng(RandomPCG::DEFAULT_SEED);
	std::uniform_int_distribution<int32_t> dist(-100, 100);
	draw<int32_t>(p_state, [&]() { return dist(rng); });
}

void BM_RandomInt_Pcg32(benchmark::State &p_state) {
	// pcg32's own unbiased bounded draw, the same rejection as ours.
	pcg32 rng(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
	draw<int32_t>(p_state, [&]() { return (int32_t)rng(201) - 100; });
}

// ratio: BM_Randfn_Orvex BM_Randfn_Pcg32
// ratio: BM_Randfn_Orvex BM_Randfn_Mt19937
void BM_Randfn_Orvex(benchmark::State &p_state) {
	RandomPCG rng;
	draw<float>(p_state, [&]() { return rng.randfn(0.0f, 1.0f); });
}

void BM_Randfn_Mt19937(benchmark::State &p_state) {
	std::mt19937 rng(RandomPCG::DEFAULT_SEED);
	std::normal_distribution<float> dist(0.0f, 1.0f);
	draw<float>(p_state, [&]() { return dist(rng); });
}

void BM_Randfn_Pcg32(benchmark::State &p_state) {
	pcg32 rng(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);
	std::normal_distribution<float> dist(0.0f, 1.0f);
	draw<float>(p_state, [&]() { return dist(rng); });
}

BENCHMARK(BM_Rand_Orvex);
BENCHMARK(BM_Rand_Mt19937);
BENCHMARK(BM_Rand_Pcg32);
BENCHMARK(BM_Randf_Orvex);
BENCHMARK(BM_Randf_Mt19937);
BENCHMARK(BM_Randf_Pcg32);
BENCHMARK(BM_RandomInt_Orvex);
BENCHMARK(BM_RandomInt_Mt19937);
BENCHMARK(BM_RandomInt_Pcg32);
BENCHMARK(BM_Randfn_Orvex);
BENCHMARK(BM_Randfn_Mt19937);
BENCHMARK(BM_Randfn_Pcg32);

} // namespace

BENCHMARK_MAIN();
