#pragma once

// A* path finding on a graph of points that scripts build: AStar3D with 3D
// positions, and AStar2D, which keeps its graph in an embedded AStar3D with
// the third coordinate 0. Points carry a non-negative 64-bit id, a weight
// scale and an enabled flag; connections are one-way or two-way. The step
// cost and the remaining estimate are position distances unless the script
// or the native extension of the object overrides _compute_cost and
// _estimate_cost; _filter_neighbor lets it veto single neighbours.
//
// While a search runs, the callbacks may not remove points, clear the graph
// or start another search on it: those calls are refused with an error, so
// the search never follows a freed point.

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class AStar2D;

class AStar3D : public RefCounted {
	OVCLASS(AStar3D, RefCounted);
	friend class AStar2D;

	struct Point {
		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		// Points linked from this one, and points that link to it while it has
		// no link back; neither owns its points.
		AHashMap<int64_t, Point *> neighbors;
		AHashMap<int64_t, Point *> incoming_neighbors;

		// Search state, valid only when its pass stamp is the current pass.
		Point *came_from = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t partial_g = 0;
		real_t partial_h = 0;

		Point() {
			neighbors.reserve(4);
			incoming_neighbors.reserve(4);
		}
	};

	struct Segment {
		enum {
			DIRECTION_NONE = 0,
			DIRECTION_FORWARD = 1,
			DIRECTION_BACKWARD = 2,
			DIRECTION_BIDIRECTIONAL = DIRECTION_FORWARD | DIRECTION_BACKWARD,
		};

		int64_t first_id = 0;
		int64_t second_id = 0;
		uint8_t direction = DIRECTION_NONE;

		uint32_t hash() const {
			const uint64_t combined = ((uint64_t)hash_one_uint64((uint64_t)first_id) << 32) | (uint64_t)hash_one_uint64((uint64_t)second_id);
			return hash_one_uint64(combined);
		}
		bool operator==(const Segment &p_other) const { return first_id == p_other.first_id && second_id == p_other.second_id; }

		Segment() {}
		// The pair in ascending order.
		Segment(int64_t p_a, int64_t p_b) {
			if (p_a > p_b) {
				first_id = p_b;
				second_id = p_a;
			} else {
				first_id = p_a;
				second_id = p_b;
			}
		}
		// The direction flag of the single link from p_a to p_b.
		static uint8_t link_direction(int64_t p_a, int64_t p_b) { return p_a < p_b ? DIRECTION_FORWARD : DIRECTION_BACKWARD; }
	};

	// Moved on by get_available_point_id, which scripts see as const.
	mutable int64_t free_id_hint = 0;
	uint64_t search_pass = 1;
	AHashMap<int64_t, Point *> points;
	HashSet<Segment> segments;
	Point *closest_point = nullptr;
	bool neighbor_filter_enabled = false;
	// True while a search runs on this graph (for this object or its AStar2D).
	bool searching = false;

	// The search of both classes; the overridable methods are those of p_owner.
	template <typename Owner>
	bool run_search(const Owner *p_owner, Point *p_begin, Point *p_end, bool p_allow_partial_path);

	// Search hooks for the owner parameter of run_search.
	bool _filter_neighbor_of(int64_t p_from_id, int64_t p_neighbor_id) const;
	real_t _estimate_cost_of(int64_t p_from_id, int64_t p_end_id) const { return _estimate_cost(p_from_id, p_end_id); }
	real_t _compute_cost_of(int64_t p_from_id, int64_t p_to_id) const { return _compute_cost(p_from_id, p_to_id); }

	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector3> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(bool, _filter_neighbor, int64_t, int64_t)
	OVVIRTUAL_RC(real_t, _estimate_cost, int64_t, int64_t)
	OVVIRTUAL_RC(real_t, _compute_cost, int64_t, int64_t)

	// The estimate from a point to the target, and the cost of one step
	// before the weight scale: the script's or the extension's answer, else
	// the distance between the two positions.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() {}
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	OVCLASS(AStar2D, RefCounted);
	friend class AStar3D;

	AStar3D astar;

	bool _filter_neighbor_of(int64_t p_from_id, int64_t p_neighbor_id) const;
	real_t _estimate_cost_of(int64_t p_from_id, int64_t p_end_id) const { return _estimate_cost(p_from_id, p_end_id); }
	real_t _compute_cost_of(int64_t p_from_id, int64_t p_to_id) const { return _compute_cost(p_from_id, p_to_id); }

	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector2> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(bool, _filter_neighbor, int64_t, int64_t)
	OVVIRTUAL_RC(real_t, _estimate_cost, int64_t, int64_t)
	OVVIRTUAL_RC(real_t, _compute_cost, int64_t, int64_t)

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale = 1);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() {}
	~AStar2D() override {}
};
