#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/typed_array.h"
#include "tests/core/object/test_script_language.h"
#include "tests/core/math/math_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int64_t> ids(const Vector<int64_t> &p_path) {
	return std::vector<int64_t>(p_path.ptr(), p_path.ptr() + p_path.size());
}

class AStarTest : public ::testing::Test {
protected:
	Ref<AStar3D> a;

	void SetUp() override {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
		a.instantiate();
	}

	// Points 0..p_count-1 on the x axis, chained with two-way links.
	void make_chain(int p_count) {
		for (int i = 0; i < p_count; i++) {
			a->add_point(i, Vector3(i, 0, 0));
		}
		for (int i = 1; i < p_count; i++) {
			a->connect_points(i - 1, i);
		}
	}
};

// The last report's condition and detail texts.

} // namespace

/*************************************************************************/
/*  Graph model                                                          */
/*************************************************************************/

TEST_F(AStarTest, OneWayLinksCombineAndSplit) {
	a->add_point(0, Vector3());
	a->add_point(1, Vector3(1, 0, 0));

	a->connect_points(0, 1, false);
	EXPECT_TRUE(a->are_points_connected(1, 0));
	EXPECT_FALSE(a->are_points_connected(1, 0, false));
	EXPECT_TRUE(a->are_points_connected(0, 1, false));
	EXPECT_EQ(ids(a->get_point_connections(0)), std::vector<int64_t>({ 1 }));
	EXPECT_TRUE(a->get_point_connections(1).is_empty());
	EXPECT_EQ(ids(a->get_id_path(0, 1)), std::vector<int64_t>({ 0, 1 }));
	ErrorCapture capture;
	EXPECT_TRUE(a->get_id_path(1, 0).is_empty());
	EXPECT_TRUE(capture.errors.empty());

	// The link back makes the pair two-way; dropping one direction keeps the other.
	a->connect_points(1, 0, false);
	EXPECT_TRUE(a->are_points_connected(1, 0, false));
	a->disconnect_points(0, 1, false);
	EXPECT_TRUE(a->get_point_connections(0).is_empty());
	EXPECT_EQ(ids(a->get_point_connections(1)), std::vector<int64_t>({ 0 }));
	EXPECT_TRUE(a->are_points_connected(0, 1));
	EXPECT_FALSE(a->are_points_connected(0, 1, false));
	EXPECT_EQ(ids(a->get_id_path(1, 0)), std::vector<int64_t>({ 1, 0 }));

	// Removing the remaining link leaves no segment; removing point 1 then
	// has nothing stale to follow from point 0.
	a->disconnect_points(1, 0, false);
	EXPECT_FALSE(a->are_points_connected(0, 1));
	a->connect_points(0, 1, false);
	a->remove_point(1);
	EXPECT_TRUE(a->get_point_connections(0).is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(AStarTest, RemovePointDropsItsSegmentsAndFreesItsId) {
	make_chain(3);
	a->remove_point(1);
	EXPECT_FALSE(a->are_points_connected(0, 1));
	EXPECT_FALSE(a->are_points_connected(1, 2));
	EXPECT_TRUE(a->get_point_connections(0).is_empty());
	EXPECT_TRUE(a->get_point_connections(2).is_empty());
	EXPECT_EQ(ids(a->get_point_ids()), std::vector<int64_t>({ 0, 2 }));
	EXPECT_EQ(a->get_closest_position_in_segment(Vector3(1, 1, 0)), Vector3());

	Ref<AStar3D> b;
	b.instantiate();
	EXPECT_EQ(b->get_available_point_id(), 0);
	for (int i = 0; i < 10; i++) {
		b->add_point(i, Vector3());
	}
	b->remove_point(5);
	EXPECT_EQ(b->get_available_point_id(), 5);
	EXPECT_EQ(b->get_available_point_id(), 5);
	b->add_point(5, Vector3());
	EXPECT_EQ(b->get_available_point_id(), 10);
	b->clear();
	EXPECT_EQ(b->get_available_point_id(), 0);
	EXPECT_EQ(b->get_point_count(), 0);
	EXPECT_EQ(b->get_point_capacity(), 16); // clear keeps the table's slots.
}

TEST_F(AStarTest, AddPointUpdatesExistingPointsAndRefusesBadInput) {
	make_chain(2);
	a->set_point_disabled(1);
	a->add_point(1, Vector3(0, 7, 0), 2.5);
	EXPECT_EQ(a->get_point_position(1), Vector3(0, 7, 0));
	EXPECT_EQ(a->get_point_weight_scale(1), 2.5f);
	EXPECT_TRUE(a->is_point_disabled(1));
	EXPECT_TRUE(a->are_points_connected(0, 1));

	ErrorCapture capture;
	a->add_point(-1, Vector3());
	expect_report(capture, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1.");
	a->add_point(3, Vector3(), -0.5);
	expect_report(capture, "add_point", "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -0.500000.");
	EXPECT_FALSE(a->has_point(3));
	EXPECT_EQ(capture.errors.size(), 2u);

	a->add_point(3, Vector3(), 0.0);
	EXPECT_TRUE(a->has_point(3));
	a->set_point_weight_scale(3, -1);
	expect_report(capture, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -1.000000.");
	EXPECT_EQ(a->get_point_weight_scale(3), 0.0f);
}

TEST_F(AStarTest, MissingIdsAreReportedWithTheirTexts) {
	a->add_point(3, Vector3());
	ErrorCapture capture;

	struct Case {
		std::function<void()> call;
		const char *function;
		const char *error;
		const char *message;
	} cases[] = {
		{ [&] { (void)a->get_point_position(9); }, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_position(9, Vector3()); }, "set_point_position", "Condition \"!point_entry\" is true.", "Can't set point's position. Point with id: 9 doesn't exist." },
		{ [&] { a->get_point_weight_scale(9); }, "get_point_weight_scale", "Condition \"!point_entry\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 9 doesn't exist." },
		{ [&] { a->remove_point(9); }, "remove_point", "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 9 doesn't exist." },
		{ [&] { a->connect_points(3, 3); }, "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 3 to itself." },
		{ [&] { a->connect_points(4, 4); }, "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 4 to itself." },
		{ [&] { a->connect_points(9, 3); }, "connect_points", "Condition \"!a_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { a->connect_points(3, 9); }, "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { a->disconnect_points(3, 9); }, "disconnect_points", "Condition \"!b_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ [&] { a->get_point_connections(9); }, "get_point_connections", "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 9 doesn't exist." },
		{ [&] { a->set_point_disabled(9); }, "set_point_disabled", "Condition \"!p_entry\" is true.", "Can't set if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { a->is_point_disabled(9); }, "is_point_disabled", "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 9 doesn't exist." },
		{ [&] { a->reserve_space(0); }, "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0." },
		{ [&] { a->get_id_path(9, 3); }, "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { a->get_id_path(3, 9); }, "get_id_path", "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ [&] { a->get_point_path(3, 9); }, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist." },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		expect_report(capture, c.function, c.error, c.message);
	}

	// Silent queries and no-ops.
	capture.clear();
	EXPECT_FALSE(a->has_point(9));
	EXPECT_FALSE(a->are_points_connected(9, 8));
	a->disconnect_points(3, 3);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(AStarTest, ClosestPointAndPositionInSegment) {
	EXPECT_EQ(a->get_closest_point(Vector3()), -1);
	a->add_point(7, Vector3(1, 0, 0));
	a->add_point(4, Vector3(-1, 0, 0));
	a->add_point(2, Vector3(0, 0, 5));
	EXPECT_EQ(a->get_closest_point(Vector3()), 4); // A tie goes to the smaller id.
	a->set_point_disabled(4);
	EXPECT_EQ(a->get_closest_point(Vector3()), 7);
	EXPECT_EQ(a->get_closest_point(Vector3(), true), 4);
	a->set_point_disabled(7);
	a->set_point_disabled(2);
	EXPECT_EQ(a->get_closest_point(Vector3()), -1);

	Ref<AStar3D> s;
	s.instantiate();
	EXPECT_EQ(s->get_closest_position_in_segment(Vector3(1, 1, 1)), Vector3());
	s->add_point(0, Vector3());
	s->add_point(1, Vector3(2, 0, 0));
	s->connect_points(0, 1);
	EXPECT_EQ(s->get_closest_position_in_segment(Vector3(1, 5, 0)), Vector3(1, 0, 0));
	EXPECT_EQ(s->get_closest_position_in_segment(Vector3(3, 1, 0)), Vector3(2, 0, 0));
	EXPECT_EQ(s->get_closest_position_in_segment(Vector3(-3, 1, 0)), Vector3(0, 0, 0));
	s->set_point_disabled(1);
	EXPECT_EQ(s->get_closest_position_in_segment(Vector3(3, 1, 0)), Vector3());
}

TEST_F(AStarTest, CapacityFollowsReserveSpace) {
	EXPECT_EQ(a->get_point_capacity(), 16);
	a->reserve_space(5);
	EXPECT_EQ(a->get_point_capacity(), 8);

	Ref<AStar3D> b;
	b.instantiate();
	b->reserve_space(3);
	EXPECT_EQ(b->get_point_capacity(), 4);

	a->add_point(0, Vector3());
	a->reserve_space(100);
	EXPECT_EQ(a->get_point_capacity(), 128);
	a->reserve_space(10);
	EXPECT_EQ(a->get_point_capacity(), 128);
}

TEST_F(AStarTest, RegistrationMatchesTheScriptInterface) {
	for (const char *cls : { "AStar3D", "AStar2D" }) {
		MethodBind *path = ClassDB::get_method(cls, "get_id_path");
		ASSERT_NE(path, nullptr) << cls;
		EXPECT_FALSE(path->is_const());
		EXPECT_EQ(path->get_argument_count(), 3);
		EXPECT_TRUE(ClassDB::get_method(cls, "get_closest_point")->is_const());
		EXPECT_FALSE(ClassDB::get_method(cls, "get_point_ids")->is_const());
		EXPECT_TRUE(ClassDB::has_property(cls, "neighbor_filter_enabled"));
	}

	// Defaults through the bound methods.
	a->call("add_point", 0, Vector3());
	a->call("add_point", 1, Vector3(1, 0, 0));
	a->call("connect_points", 0, 1);
	EXPECT_TRUE(a->are_points_connected(1, 0, false));
	EXPECT_EQ(a->get_point_weight_scale(0), 1.0f);
	const PackedInt64Array path = a->call("get_id_path", 0, 1);
	EXPECT_EQ(ids(path), std::vector<int64_t>({ 0, 1 }));
}

/*************************************************************************/
/*  Search                                                               */
/*************************************************************************/

TEST_F(AStarTest, PathsFollowCostsWeightsAndDisabledPoints) {
	make_chain(3);
	EXPECT_EQ(ids(a->get_id_path(0, 2)), std::vector<int64_t>({ 0, 1, 2 }));
	const Vector<Vector3> positions = a->get_point_path(0, 2);
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[2], Vector3(2, 0, 0));

	// A weighted detour: 0 (0,0,0), 1 (1,0,0) weight 3, 2 (1,1,0), 3 (2,0,0).
	Ref<AStar3D> w;
	w.instantiate();
	w->add_point(0, Vector3(0, 0, 0));
	w->add_point(1, Vector3(1, 0, 0), 3);
	w->add_point(2, Vector3(1, 1, 0));
	w->add_point(3, Vector3(2, 0, 0));
	w->connect_points(0, 1);
	w->connect_points(1, 3);
	w->connect_points(0, 2);
	w->connect_points(2, 3);
	EXPECT_EQ(ids(w->get_id_path(0, 3)), std::vector<int64_t>({ 0, 2, 3 }));
	w->set_point_weight_scale(1, 1);
	EXPECT_EQ(ids(w->get_id_path(0, 3)), std::vector<int64_t>({ 0, 1, 3 }));

	struct Case {
		int64_t from, to;
		bool partial;
		std::vector<int64_t> disabled;
		std::vector<int64_t> expected;
	} cases[] = {
		{ 1, 1, false, {}, { 1 } },
		{ 1, 1, true, { 1 }, {} },
		{ 0, 2, true, { 0 }, {} },
		{ 0, 2, false, { 2 }, {} },
		// Partial: the reached point nearest to the target.
		{ 0, 2, true, { 2 }, { 0, 1 } },
		{ 0, 2, true, { 1 }, { 0 } },
		{ 0, 2, false, { 1 }, {} },
	};
	// The same chain as a 2D graph: both classes and both path forms agree.
	Ref<AStar2D> b;
	b.instantiate();
	for (int64_t id = 0; id < 3; id++) {
		b->add_point(id, Vector2(id, 0));
	}
	b->connect_points(0, 1);
	b->connect_points(1, 2);
	for (const Case &c : cases) {
		for (int64_t id = 0; id < 3; id++) {
			a->set_point_disabled(id, false);
			b->set_point_disabled(id, false);
		}
		for (int64_t id : c.disabled) {
			a->set_point_disabled(id);
			b->set_point_disabled(id);
		}
		EXPECT_EQ(ids(a->get_id_path(c.from, c.to, c.partial)), c.expected) << c.from << "->" << c.to << " partial " << c.partial;
		EXPECT_EQ(ids(b->get_id_path(c.from, c.to, c.partial)), c.expected) << c.from << "->" << c.to << " partial " << c.partial;
		std::vector<Vector3> points_3d;
		std::vector<Vector2> points_2d;
		for (int64_t id : c.expected) {
			points_3d.push_back(Vector3(id, 0, 0));
			points_2d.push_back(Vector2(id, 0));
		}
		const Vector<Vector3> path_3d = a->get_point_path(c.from, c.to, c.partial);
		const Vector<Vector2> path_2d = b->get_point_path(c.from, c.to, c.partial);
		EXPECT_EQ(std::vector<Vector3>(path_3d.ptr(), path_3d.ptr() + path_3d.size()), points_3d) << c.from << "->" << c.to << " partial " << c.partial;
		EXPECT_EQ(std::vector<Vector2>(path_2d.ptr(), path_2d.ptr() + path_2d.size()), points_2d) << c.from << "->" << c.to << " partial " << c.partial;
	}
}

TEST_F(AStarTest, PartialPathEndsAtTheReachedPointNearestTheTarget) {
	// Two branches from 0; the target 5 is cut off. Point 4 is nearer to it
	// than point 2, though farther from the start.
	a->add_point(0, Vector3(0, 0, 0));
	a->add_point(1, Vector3(1, 0, 0));
	a->add_point(2, Vector3(2, 0, 0));
	a->add_point(3, Vector3(0, 3, 0));
	a->add_point(4, Vector3(4, 3, 0));
	a->add_point(5, Vector3(5, 3, 0));
	a->connect_points(0, 1);
	a->connect_points(1, 2);
	a->connect_points(0, 3);
	a->connect_points(3, 4);
	EXPECT_TRUE(a->get_id_path(0, 5).is_empty());
	EXPECT_EQ(ids(a->get_id_path(0, 5, true)), std::vector<int64_t>({ 0, 3, 4 }));
}

// Random weighted graphs: the path found costs what Dijkstra's algorithm
// says the cheapest route costs (the distance estimate never overestimates).
TEST_F(AStarTest, PathCostsMatchDijkstraOnRandomGraphs) {
	std::mt19937 rng(1234);
	for (int round = 0; round < 20; round++) {
		Ref<AStar3D> g;
		g.instantiate();
		const int n = 60;
		for (int i = 0; i < n; i++) {
			const real_t wscale = 1.0f + (real_t)(rng() % 4);
			g->add_point(i, Vector3((real_t)(rng() % 20), (real_t)(rng() % 20), 0), wscale);
		}
		for (int i = 0; i < n * 3; i++) {
			const int u = rng() % n;
			const int v = rng() % n;
			if (u != v) {
				g->connect_points(u, v, rng() % 3 != 0);
			}
		}

		// Dijkstra over the same links and step costs, in doubles.
		auto step = [&](int64_t u, int64_t v) {
			return (double)g->get_point_position(u).distance_to(g->get_point_position(v)) * g->get_point_weight_scale(v);
		};
		std::vector<double> dist(n, INFINITY);
		dist[0] = 0;
		std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>, std::greater<>> queue;
		queue.push({ 0.0, 0 });
		while (!queue.empty()) {
			auto [d, u] = queue.top();
			queue.pop();
			if (d > dist[u]) {
				continue;
			}
			for (int64_t v : ids(g->get_point_connections(u))) {
				const double nd = d + step(u, v);
				if (nd < dist[v]) {
					dist[v] = nd;
					queue.push({ nd, (int)v });
				}
			}
		}

		for (int target = 1; target < n; target++) {
			const std::vector<int64_t> path = ids(g->get_id_path(0, target));
			if (std::isinf(dist[target])) {
				EXPECT_TRUE(path.empty());
				continue;
			}
			ASSERT_FALSE(path.empty()) << "round " << round << " target " << target;
			EXPECT_EQ(path.front(), 0);
			EXPECT_EQ(path.back(), target);
			double cost = 0;
			for (size_t i = 1; i < path.size(); i++) {
				EXPECT_TRUE(g->are_points_connected(path[i - 1], path[i], false));
				cost += step(path[i - 1], path[i]);
			}
			EXPECT_NEAR(cost, dist[target], 1e-3 * (1 + dist[target])) << "round " << round << " target " << target;
		}
	}
}

/*************************************************************************/
/*  Overrides through an attached script                                 */
/*************************************************************************/

namespace {

class AStarScriptTest : public AStarTest {
protected:
	TestScriptLanguageScope scope;
	Ref<TestScript> script;
	std::vector<std::string> calls;

	void SetUp() override {
		AStarTest::SetUp();
		script = scope.new_script();
	}
	void TearDown() override {
		a.unref();
		script.unref();
	}

	// Records "name(a,b)" and answers with p_answer(a, b).
	void override_method(const char *p_name, std::function<Variant(TestScriptInstance *, int64_t, int64_t)> p_answer) {
		std::string name = p_name;
		script->add_method(p_name, 2, [this, name, p_answer](TestScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
			calls.push_back(name + "(" + std::to_string((int64_t)*p_args[0]) + "," + std::to_string((int64_t)*p_args[1]) + ")");
			return p_answer(p_instance, (int64_t)*p_args[0], (int64_t)*p_args[1]);
		});
	}
};

} // namespace

TEST_F(AStarScriptTest, ScriptCostsAndFilterDriveTheSearch) {
	make_chain(3);
	a->add_point(3, Vector3(1, 1, 0));
	a->connect_points(0, 3);
	a->connect_points(3, 2);
	override_method("_estimate_cost", [](TestScriptInstance *, int64_t, int64_t) { return Variant(0); });
	override_method("_filter_neighbor", [](TestScriptInstance *, int64_t, int64_t p_to) { return Variant(p_to == 1); });
	// Steps onto 3 are cheap.
	override_method("_compute_cost", [](TestScriptInstance *, int64_t, int64_t p_to) { return Variant(p_to == 3 ? 0.25 : 1.0); });
	a->set_script(Variant(script.ptr()));

	EXPECT_EQ(ids(a->get_id_path(0, 2)), std::vector<int64_t>({ 0, 3, 2 }));
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls[0], "_estimate_cost(0,2)");
	EXPECT_EQ(calls[1], "_estimate_cost(0,2)");
	for (const std::string &c : calls) {
		EXPECT_EQ(c.rfind("_filter_neighbor", 0), std::string::npos) << "filter asked while disabled";
	}

	// With the filter on, point 1 is never entered, whatever it costs.
	a->set_neighbor_filter_enabled(true);
	calls.clear();
	EXPECT_EQ(ids(a->get_id_path(0, 1)), std::vector<int64_t>());
	EXPECT_NE(std::find(calls.begin(), calls.end(), "_filter_neighbor(0,1)"), calls.end());
	EXPECT_EQ(std::find(calls.begin(), calls.end(), "_compute_cost(0,1)"), calls.end());
}

TEST_F(AStarScriptTest, AStar2DAsksItsOwnScript) {
	Ref<AStar2D> b;
	b.instantiate();
	b->add_point(0, Vector2(0, 0));
	b->add_point(1, Vector2(3, 4));
	b->connect_points(0, 1);
	EXPECT_EQ(b->get_point_position(1), Vector2(3, 4));
	EXPECT_EQ(b->get_closest_point(Vector2(3, 4)), 1);
	EXPECT_TRUE(b->get_closest_position_in_segment(Vector2(0, 5)).is_equal_approx(Vector2(2.4f, 3.2f)));
	EXPECT_EQ(ids(b->get_id_path(0, 1)), std::vector<int64_t>({ 0, 1 }));
	const Vector<Vector2> positions = b->get_point_path(0, 1);
	ASSERT_EQ(positions.size(), 2);
	EXPECT_EQ(positions[1], Vector2(3, 4));

	override_method("_compute_cost", [](TestScriptInstance *, int64_t, int64_t) { return Variant(5.0); });
	override_method("_filter_neighbor", [](TestScriptInstance *, int64_t, int64_t) { return Variant(false); });
	b->set_script(Variant(script.ptr()));
	b->set_neighbor_filter_enabled(true);
	EXPECT_TRUE(b->is_neighbor_filter_enabled());
	EXPECT_EQ(ids(b->get_id_path(0, 1)), std::vector<int64_t>({ 0, 1 }));
	EXPECT_EQ(calls, std::vector<std::string>({ "_filter_neighbor(0,1)", "_compute_cost(0,1)" }));

	// The 2D object's own report texts.
	ErrorCapture capture;
	EXPECT_EQ(b->get_point_position(9), Vector2());
	expect_report(capture, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist.");
	b->get_id_path(0, 9);
	expect_report(capture, "get_id_path", "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist.");
	b->get_point_path(0, 9);
	expect_report(capture, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 9 doesn't exist.");
	b->set_script(Variant());
	b.unref();
}

// Callbacks that would free points or restart the search while it runs are
// refused; the search goes on over points that stay alive.
TEST_F(AStarScriptTest, CallbacksCannotPullPointsFromARunningSearch) {
	make_chain(6);
	override_method("_compute_cost", [](TestScriptInstance *p_instance, int64_t p_from, int64_t p_to) {
		AStar3D *self = Object::cast_to<AStar3D>(p_instance->owner);
		self->remove_point(p_to);
		self->clear();
		self->get_id_path(0, 1);
		// Changing links while the search walks them is allowed.
		self->disconnect_points(p_from, p_to);
		self->connect_points(p_from, p_to);
		if (p_to < 100) {
			self->add_point(100 + p_to, Vector3());
			self->connect_points(p_from, 100 + p_to);
		}
		return Variant(1.0);
	});
	a->set_script(Variant(script.ptr()));

	ErrorCapture capture;
	EXPECT_EQ(ids(a->get_id_path(0, 5)), std::vector<int64_t>({ 0, 1, 2, 3, 4, 5 }));
	ASSERT_FALSE(capture.errors.empty());
	std::vector<std::string> functions;
	for (const CapturedError &e : capture.errors) {
		functions.push_back(e.function);
		EXPECT_EQ(e.error, std::string("Condition \"searching\" is true.") + (e.function == "get_id_path" ? " Returning: Vector<int64_t>()" : ""));
	}
	EXPECT_EQ(functions[0], "remove_point");
	EXPECT_EQ(functions[1], "clear");
	EXPECT_EQ(functions[2], "get_id_path");
	EXPECT_TRUE(a->has_point(5));

	// After the search, the same calls work again.
	a->set_script(Variant());
	a->remove_point(5);
	EXPECT_FALSE(a->has_point(5));
	a->clear();
	EXPECT_EQ(a->get_point_count(), 0);
}
