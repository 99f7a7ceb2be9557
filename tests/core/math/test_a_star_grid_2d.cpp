#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/test_script_language.h"
#include "tests/core/math/math_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<Vector2i> ids(const TypedArray<Vector2i> &p_path) {
	std::vector<Vector2i> out;
	for (int i = 0; i < p_path.size(); i++) {
		out.push_back(p_path[i]);
	}
	return out;
}

std::string text(const std::vector<Vector2i> &p_path) {
	std::string s;
	for (const Vector2i &v : p_path) {
		s += to_std(String(v)) + " ";
	}
	return s;
}

class AStarGridTest : public ::testing::Test {
protected:
	Ref<AStarGrid2D> grid;

	void SetUp() override {
		ClassDB::register_class<AStarGrid2D>();
		grid.instantiate();
	}

	void make(const Rect2i &p_region) {
		grid->set_region(p_region);
		grid->update();
	}
};

} // namespace

/*************************************************************************/
/*  Grid model                                                           */
/*************************************************************************/

TEST_F(AStarGridTest, NewGridIsCleanAndEmpty) {
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	EXPECT_EQ(grid->get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid->get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid->get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_FALSE(grid->is_jumping_enabled());

	ErrorCapture capture;
	EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
	expect_report(capture, "is_point_solid", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST_F(AStarGridTest, GeometrySettersMarkDirtyOnlyOnChange) {
	ErrorCapture capture;
	grid->set_region(Rect2i());
	EXPECT_FALSE(grid->is_dirty());
	grid->set_offset(Vector2(0.000001f, 0));
	EXPECT_FALSE(grid->is_dirty());
	grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	EXPECT_FALSE(grid->is_dirty());

	grid->set_region(Rect2i(0, 0, -1, 3));
	expect_report(capture, "set_region", "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "");
	grid->set_cell_shape((AStarGrid2D::CellShape)3);
	EXPECT_EQ(capture.errors.back().error, "Index p_cell_shape = 3 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).");
	grid->set_diagonal_mode((AStarGrid2D::DiagonalMode)-1);
	EXPECT_EQ(capture.errors.back().error, "Index (int)p_diagonal_mode = -1 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).");
	grid->set_default_estimate_heuristic((AStarGrid2D::Heuristic)4);
	EXPECT_EQ(capture.errors.back().error, "Index (int)p_heuristic = 4 is out of bounds ((int)HEURISTIC_MAX = 4).");
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);

	// set_size keeps the position and warns at most once per process.
	grid->set_region(Rect2i(2, 3, 1, 1));
	capture.clear();
	grid->set_size(Vector2i(4, 5));
	grid->set_size(Vector2i(6, 5));
	EXPECT_EQ(grid->get_region(), Rect2i(2, 3, 6, 5));
	EXPECT_LE(capture.errors.size(), 1u);
	if (!capture.errors.empty()) {
		EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
		EXPECT_EQ(capture.errors[0].message, "The \"size\" property is deprecated, use \"region\" instead.");
	}
	EXPECT_TRUE(grid->is_dirty());

	// Dirty: point queries refuse; bounds tests use the new region.
	capture.clear();
	EXPECT_EQ(grid->get_point_position(Vector2i(2, 3)), Vector2());
	expect_report(capture, "get_point_position", "Condition \"dirty\" is true. Returning: Vector2()", "Grid is not initialized. Call the update method.");
	EXPECT_TRUE(grid->get_id_path(Vector2i(2, 3), Vector2i(3, 3)).is_empty());
	expect_report(capture, "get_id_path", "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()", "Grid is not initialized. Call the update method.");
	EXPECT_TRUE(grid->is_in_bounds(7, 7));
	EXPECT_FALSE(grid->is_in_bounds(8, 7));
	grid->update();
	EXPECT_FALSE(grid->is_dirty());
}

TEST_F(AStarGridTest, PointPositionsFollowTheCellShape) {
	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2 p10, p01, p00;
	} cases[] = {
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2(2, 0), Vector2(0, 2), Vector2(0, 0) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(2, 0), Vector2(2, 2), Vector2(1, 1) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(2, 2), Vector2(0, 2), Vector2(1, 1) },
	};
	grid->set_region(Rect2i(0, 0, 2, 2));
	grid->set_cell_size(Vector2(2, 2));
	for (const Case &c : cases) {
		grid->set_cell_shape(c.shape);
		grid->update();
		EXPECT_EQ(grid->get_point_position(Vector2i(1, 0)), c.p10) << c.shape;
		EXPECT_EQ(grid->get_point_position(Vector2i(0, 1)), c.p01) << c.shape;
		EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), c.p00) << c.shape;
	}
	grid->set_offset(Vector2(10, 20));
	grid->update();
	EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), Vector2(11, 21));
}

TEST_F(AStarGridTest, UpdateRebuildsAndClearEmpties) {
	make(Rect2i(0, 0, 3, 3));
	grid->set_point_solid(Vector2i(1, 1));
	grid->set_point_weight_scale(Vector2i(2, 2), 4);
	EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 4.0f);

	make(Rect2i(0, 0, 4, 3));
	EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 1.0f);

	// A region of width 0: rows without points.
	ErrorCapture capture;
	make(Rect2i(0, 0, 0, 3));
	EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_TRUE(grid->get_point_data_in_region(Rect2i(-5, -5, 10, 10)).is_empty());

	make(Rect2i(0, 0, 2, 2));
	capture.clear();
	grid->clear();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), Vector2());
	expect_report(capture, "get_point_position", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", "Can't get point's position. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST_F(AStarGridTest, FillsAndRegionDataCoverTheOverlapOnly) {
	make(Rect2i(1, 1, 3, 3));
	ErrorCapture capture;
	grid->fill_solid_region(Rect2i(4, 1, 2, 2)); // Touches the right edge only.
	grid->fill_solid_region(Rect2i(1, 1, 0, 5));
	for (int y = 1; y < 4; y++) {
		for (int x = 1; x < 4; x++) {
			EXPECT_FALSE(grid->is_point_solid(Vector2i(x, y)));
		}
	}
	grid->fill_solid_region(Rect2i(-10, -10, 100, 100));
	for (int y = 1; y < 4; y++) {
		for (int x = 1; x < 4; x++) {
			EXPECT_TRUE(grid->is_point_solid(Vector2i(x, y)));
		}
	}
	// A rectangle whose end would wrap around the 32-bit range still overlaps.
	grid->fill_solid_region(Rect2i(2, 2, INT32_MAX, INT32_MAX), false);
	EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_FALSE(grid->is_point_solid(Vector2i(3, 3)));
	EXPECT_TRUE(capture.errors.empty());

	grid->fill_weight_scale_region(Rect2i(0, 0, 3, 3), -1);
	expect_report(capture, "fill_weight_scale_region", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -1.000000.");
	grid->fill_weight_scale_region(Rect2i(0, 0, 3, 3), 0);
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 0.0f);
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(3, 2)), 1.0f);

	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(2, 2, 2, 2));
	ASSERT_EQ(data.size(), 4);
	const Vector2i order[] = { Vector2i(2, 2), Vector2i(3, 2), Vector2i(2, 3), Vector2i(3, 3) };
	for (int i = 0; i < 4; i++) {
		const Dictionary d = data[i];
		EXPECT_EQ(Vector2i(d["id"]), order[i]);
		EXPECT_EQ(Vector2(d["position"]), Vector2(order[i].x, order[i].y));
		EXPECT_FALSE(bool(d["solid"]));
		EXPECT_EQ(double(d["weight_scale"]), order[i] == Vector2i(2, 2) ? 0.0 : 1.0);
		const Array keys = d.keys();
		ASSERT_EQ(keys.size(), 4);
		EXPECT_EQ(to_std(keys[0]), "id");
		EXPECT_EQ(to_std(keys[1]), "position");
		EXPECT_EQ(to_std(keys[2]), "solid");
		EXPECT_EQ(to_std(keys[3]), "weight_scale");
	}
}

// Regions whose framed storage or ids would not fit 32 bits are refused; the
// bounds tests do not wrap at the ends of the integer range.
TEST_F(AStarGridTest, RegionsAreLimitedTo32BitStorage) {
	ErrorCapture capture;
	const Rect2i refused[] = {
		Rect2i(0, 0, 70000, 70000),
		Rect2i(0, 0, INT32_MAX, 1),
		Rect2i(0, 0, INT32_MAX - 2, 0),
		Rect2i(INT32_MAX - 5, 0, 10, 10),
		Rect2i(0, INT32_MAX, 1, 1),
	};
	for (const Rect2i &r : refused) {
		capture.clear();
		grid->set_region(r);
		EXPECT_EQ(grid->get_region(), Rect2i()) << to_std(String(r));
		ASSERT_EQ(capture.errors.size(), 1u) << to_std(String(r));
		EXPECT_EQ(capture.errors[0].function, "set_region");
		EXPECT_EQ(capture.errors[0].error, "Condition \"!_is_region_supported(p_region)\" is true.");
	}
	grid->set_region(Rect2i(0, 0, 1, 1));
	grid->set_size(Vector2i(70000, 70000));
	EXPECT_EQ(grid->get_size(), Vector2i(1, 1));

	// A region at both ends of the range.
	make(Rect2i(INT32_MAX - 3, INT32_MIN, 3, 3));
	EXPECT_TRUE(grid->is_in_bounds(INT32_MAX - 1, INT32_MIN));
	EXPECT_FALSE(grid->is_in_bounds(INT32_MAX, INT32_MIN));
	EXPECT_FALSE(grid->is_in_bounds(INT32_MAX - 1, INT32_MAX));
	EXPECT_FALSE(grid->is_in_bounds(INT32_MIN, INT32_MIN));
	const Vector2i from(INT32_MAX - 3, INT32_MIN);
	const Vector2i to(INT32_MAX - 1, INT32_MIN + 2);
	EXPECT_EQ(ids(grid->get_id_path(from, to)), std::vector<Vector2i>({ from, Vector2i(INT32_MAX - 2, INT32_MIN + 1), to }));
	grid->set_jumping_enabled(true);
	EXPECT_EQ(ids(grid->get_id_path(from, to)), std::vector<Vector2i>({ from, to }));
	EXPECT_EQ(AStarGrid2D::manhattan_distance(Vector2i(INT32_MIN, INT32_MAX), Vector2i(INT32_MAX, INT32_MIN)), 2.0f * 4294967295.0f);
}

/*************************************************************************/
/*  Search                                                               */
/*************************************************************************/

TEST_F(AStarGridTest, HeuristicsMeasureIntegerDistances) {
	const Vector2i o(0, 0);
	EXPECT_EQ(AStarGrid2D::octile_distance(o, Vector2i(3, 1)), 0.41421357f + 3.0f);
	EXPECT_EQ(AStarGrid2D::octile_distance(o, Vector2i(1, 3)), 0.41421357f + 3.0f);
	EXPECT_EQ(AStarGrid2D::euclidean_distance(o, Vector2i(-3, 4)), 5.0f);
	EXPECT_EQ(AStarGrid2D::manhattan_distance(o, Vector2i(-3, 4)), 7.0f);
	EXPECT_EQ(AStarGrid2D::chebyshev_distance(o, Vector2i(-3, 4)), 4.0f);
}

TEST_F(AStarGridTest, PathsFollowDiagonalModesSolidsAndWeights) {
	typedef std::vector<Vector2i> Path;
	struct Case {
		const char *name;
		AStarGrid2D::DiagonalMode mode;
		std::vector<Vector2i> solid;
		Vector2i from, to;
		bool partial;
		Path expected;
	} cases[] = {
		{ "open diagonal", AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, { 0, 0 }, { 2, 2 }, false, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
		{ "start is target", AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, { 1, 1 }, { 1, 1 }, false, { { 1, 1 } } },
		{ "solid start is target", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 1, 1 } }, { 1, 1 }, { 1, 1 }, true, {} },
		{ "solid start", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 0, 0 } }, { 0, 0 }, { 2, 2 }, true, {} },
		{ "solid target", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 2, 2 } }, { 0, 0 }, { 2, 2 }, false, {} },
		// Partial: the nearest reached point to the target, the cheaper one of equally near points.
		{ "solid target partial", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 2, 1 } }, { 0, 1 }, { 2, 1 }, true, { { 0, 1 }, { 1, 1 } } },
		// Through the corner between two solid side cells.
		{ "corner always", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 1, 0 }, { 0, 1 } }, { 0, 0 }, { 1, 1 }, false, { { 0, 0 }, { 1, 1 } } },
		{ "corner at least one", AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, { { 1, 0 }, { 0, 1 } }, { 0, 0 }, { 1, 1 }, false, {} },
		{ "half corner at least one", AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, { { 1, 0 } }, { 0, 0 }, { 1, 1 }, false, { { 0, 0 }, { 1, 1 } } },
		{ "half corner no obstacles", AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, { { 1, 0 } }, { 0, 0 }, { 1, 1 }, false, { { 0, 0 }, { 0, 1 }, { 1, 1 } } },
		// Walled off: the partial path ends next to the wall, nearest the target.
		{ "walled partial", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 0, 2 } }, { 0, 0 }, { 2, 2 }, true, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
		{ "walled", AStarGrid2D::DIAGONAL_MODE_ALWAYS, { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 0, 2 } }, { 0, 0 }, { 2, 2 }, false, {} },
	};
	make(Rect2i(0, 0, 3, 3));
	ErrorCapture capture;
	for (const Case &c : cases) {
		grid->fill_solid_region(Rect2i(0, 0, 3, 3), false);
		for (const Vector2i &s : c.solid) {
			grid->set_point_solid(s);
		}
		grid->set_diagonal_mode(c.mode);
		EXPECT_EQ(text(ids(grid->get_id_path(c.from, c.to, c.partial))), text(c.expected)) << c.name;
		// The point path is the same walk, as positions.
		const Vector<Vector2> points = grid->get_point_path(c.from, c.to, c.partial);
		ASSERT_EQ(points.size(), (int64_t)c.expected.size()) << c.name;
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(points[i], grid->get_point_position(c.expected[i])) << c.name << " " << i;
		}
	}
	EXPECT_TRUE(capture.errors.empty());

	grid->fill_solid_region(Rect2i(0, 0, 3, 3), false);
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2)).size(), 5);

	// A weighted middle cell: the route bends around it, unless jumping.
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	grid->set_point_weight_scale(Vector2i(1, 1), 3);
	const Path bent = ids(grid->get_id_path(Vector2i(0, 1), Vector2i(2, 1)));
	ASSERT_EQ(bent.size(), 3u);
	EXPECT_TRUE(bent[1] == Vector2i(1, 0) || bent[1] == Vector2i(1, 2)) << text(bent);
	grid->set_jumping_enabled(true);
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 1), Vector2i(2, 1)))), text({ { 0, 1 }, { 2, 1 } }));

	// Out of bounds.
	capture.clear();
	EXPECT_TRUE(grid->get_id_path(Vector2i(0, 0), Vector2i(3, 0)).is_empty());
	expect_report(capture, "get_id_path", "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (3, 0) out of bounds [P: (0, 0), S: (3, 3)].");
	EXPECT_TRUE(grid->get_point_path(Vector2i(-1, 0), Vector2i(0, 0)).is_empty());
	EXPECT_EQ(capture.errors.back().error, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()");
}

TEST_F(AStarGridTest, JumpPointSearchReturnsTurningPoints) {
	typedef std::vector<Vector2i> Path;
	make(Rect2i(0, 0, 5, 5));
	grid->set_jumping_enabled(true);
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 4)))), text({ { 0, 0 }, { 4, 4 } }));
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 4)))), text({ { 0, 0 }, { 0, 4 }, { 4, 4 } }));

	// A forced neighbour at (3, 0) makes (2, 1) a jump point.
	make(Rect2i(0, 0, 5, 3));
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 1), Vector2i(4, 1)))), text({ { 0, 1 }, { 4, 1 } }));
	grid->set_point_solid(Vector2i(2, 0));
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 1), Vector2i(4, 1)))), text({ { 0, 1 }, { 2, 1 }, { 4, 1 } }));
	grid->set_cell_size(Vector2(2, 2));
	grid->update();
	grid->set_point_solid(Vector2i(2, 0));
	grid->set_jumping_enabled(true);
	const Vector<Vector2> positions = grid->get_point_path(Vector2i(0, 1), Vector2i(4, 1));
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[1], Vector2(4, 2));

	// A solid target is never a jump point: the partial path ends before it.
	grid->set_point_solid(Vector2i(4, 1));
	EXPECT_TRUE(grid->get_id_path(Vector2i(0, 1), Vector2i(4, 1)).is_empty());
	const Path partial = ids(grid->get_id_path(Vector2i(0, 1), Vector2i(4, 1), true));
	ASSERT_FALSE(partial.empty());
	EXPECT_NE(partial.back(), Vector2i(4, 1));
}

// On random obstacle grids every jump path is a chain of straight or
// diagonal runs over walkable cells that the diagonal mode allows.
TEST_F(AStarGridTest, JumpPathsAreValidRunsOnRandomGrids) {
	std::mt19937 rng(99);
	const AStarGrid2D::DiagonalMode modes[] = { AStarGrid2D::DIAGONAL_MODE_ALWAYS, AStarGrid2D::DIAGONAL_MODE_NEVER, AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES };
	make(Rect2i(-3, 2, 16, 12));
	grid->set_jumping_enabled(true);
	int found = 0;
	for (int round = 0; round < 40; round++) {
		grid->fill_solid_region(grid->get_region(), false);
		for (int i = 0; i < 40; i++) {
			grid->set_point_solid(Vector2i(-3 + rng() % 16, 2 + rng() % 12));
		}
		const Vector2i from(-3 + rng() % 16, 2 + rng() % 12);
		const Vector2i to(-3 + rng() % 16, 2 + rng() % 12);
		for (AStarGrid2D::DiagonalMode mode : modes) {
			grid->set_diagonal_mode(mode);
			const std::vector<Vector2i> path = ids(grid->get_id_path(from, to));
			if (path.empty()) {
				continue;
			}
			found++;
			EXPECT_EQ(path.front(), from);
			EXPECT_EQ(path.back(), to);
			for (size_t i = 1; i < path.size(); i++) {
				const Vector2i d = path[i] - path[i - 1];
				const Vector2i step(d.x > 0 ? 1 : (d.x < 0 ? -1 : 0), d.y > 0 ? 1 : (d.y < 0 ? -1 : 0));
				ASSERT_TRUE(d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y)) << text(path);
				ASSERT_FALSE(mode == AStarGrid2D::DIAGONAL_MODE_NEVER && step.x != 0 && step.y != 0) << text(path);
				for (Vector2i c = path[i - 1] + step;; c += step) {
					EXPECT_FALSE(grid->is_point_solid(c)) << text(path);
					if (step.x != 0 && step.y != 0) {
						const bool side_a = grid->is_point_solid(c - Vector2i(step.x, 0));
						const bool side_b = grid->is_point_solid(c - Vector2i(0, step.y));
						if (mode == AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
							EXPECT_FALSE(side_a || side_b) << text(path);
						} else if (mode == AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE) {
							EXPECT_FALSE(side_a && side_b) << text(path);
						}
					}
					if (c == path[i]) {
						break;
					}
				}
			}
		}
	}
	EXPECT_GT(found, 40);
}

/*************************************************************************/
/*  Overrides through an attached script                                 */
/*************************************************************************/

namespace {

class AStarGridScriptTest : public AStarGridTest {
protected:
	TestScriptLanguageScope scope;
	Ref<TestScript> script;
	std::vector<std::string> calls;

	void SetUp() override {
		AStarGridTest::SetUp();
		script = scope.new_script();
	}
	void TearDown() override {
		grid.unref();
		script.unref();
	}

	void override_method(const char *p_name, std::function<Variant(AStarGrid2D *, Vector2i, Vector2i)> p_answer) {
		std::string name = p_name;
		script->add_method(p_name, 2, [this, name, p_answer](TestScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
			calls.push_back(name + to_std(String(*p_args[0])) + to_std(String(*p_args[1])));
			return p_answer(Object::cast_to<AStarGrid2D>(p_instance->owner), *p_args[0], *p_args[1]);
		});
	}
};

} // namespace

TEST_F(AStarGridScriptTest, ScriptCostsReplaceTheHeuristics) {
	make(Rect2i(0, 0, 3, 1));
	override_method("_estimate_cost", [](AStarGrid2D *, Vector2i, Vector2i) { return Variant(0); });
	// Stepping onto (1, 0) is free.
	override_method("_compute_cost", [](AStarGrid2D *, Vector2i, Vector2i p_to) { return Variant(p_to == Vector2i(1, 0) ? 0.0 : 2.0); });
	grid->set_script(Variant(script.ptr()));
	EXPECT_EQ(grid->get_point_path(Vector2i(0, 0), Vector2i(2, 0)).size(), 3);
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls[0], "_estimate_cost(0, 0)(2, 0)");
	EXPECT_EQ(calls[1], "_estimate_cost(0, 0)(2, 0)");
	EXPECT_NE(std::find(calls.begin(), calls.end(), "_compute_cost(0, 0)(1, 0)"), calls.end());
}

// Callbacks that would rebuild or free the storage, or start another
// search, while a search runs are refused; the search finishes normally.
TEST_F(AStarGridScriptTest, CallbacksCannotPullTheStorageFromARunningSearch) {
	make(Rect2i(0, 0, 4, 4));
	override_method("_compute_cost", [](AStarGrid2D *p_grid, Vector2i p_from, Vector2i p_to) {
		p_grid->clear();
		p_grid->set_region(Rect2i(0, 0, 100, 100));
		p_grid->set_size(Vector2i(100, 100));
		p_grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1));
		p_grid->set_offset(p_grid->get_offset() + Vector2(1, 0)); // Only marks the grid dirty.
		p_grid->update();
		p_grid->set_point_solid(Vector2i(3, 0)); // Allowed.
		return Variant(1.0);
	});
	grid->set_script(Variant(script.ptr()));
	grid->set_jumping_enabled(true);

	ErrorCapture capture;
	EXPECT_EQ(text(ids(grid->get_id_path(Vector2i(0, 0), Vector2i(3, 3)))), text({ { 0, 0 }, { 3, 3 } }));
	std::vector<std::string> refused;
	for (const CapturedError &e : capture.errors) {
		if (e.type == ERROR_TYPE_ERROR) {
			refused.push_back(e.function + ": " + e.error);
		}
	}
	ASSERT_GE(refused.size(), 5u);
	EXPECT_EQ(refused[0], "clear: Condition \"searching\" is true.");
	EXPECT_EQ(refused[1], "set_region: Condition \"searching\" is true.");
	EXPECT_EQ(refused[2], "set_size: Condition \"searching\" is true.");
	EXPECT_EQ(refused[3], "get_id_path: Condition \"searching\" is true. Returning: TypedArray<Vector2i>()");
	EXPECT_EQ(refused[4], "update: Condition \"searching\" is true.");
	EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 4, 4));
	EXPECT_TRUE(grid->is_dirty());

	grid->set_script(Variant());
	grid->update();
	EXPECT_FALSE(grid->is_point_solid(Vector2i(3, 0)));
}
