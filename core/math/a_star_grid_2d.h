#pragma once

// A* path finding on a rectangular grid of integer points. The region gives
// the point ids; offset, cell size and cell shape give their positions. Each
// point can be solid and can scale the cost of the steps onto it. Changing the
// geometry marks the grid dirty until update() rebuilds the storage; point
// queries refuse to work on a dirty grid. With jumping enabled the search
// uses jump-point search.
//
// Solid flags cover the region and a one-cell solid frame around it, so that
// neighbour tests and the straight scans walk the flag array by index
// arithmetic without coordinate tests. Region sizes are limited so that the
// framed area and every index fit 32 bits.
//
// While a search runs, the callbacks may not change the region, clear the
// grid, rebuild it or start another search: those calls are refused with an
// error, so the search never follows a freed point.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

class AStarGrid2D : public RefCounted {
	OVCLASS(AStarGrid2D, RefCounted);

public:
	// A fixed underlying type: values from outside (scripts, files, the wire) may lie
	// outside the enumerators; range checks then read a defined value and refuse it.
	enum DiagonalMode : unsigned int {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic : unsigned int {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum CellShape : unsigned int {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

private:
	struct GridPoint {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;

		// Search state, valid only when its pass stamp is the current pass.
		GridPoint *came_from = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t partial_g = 0;
		real_t partial_h = 0;
	};

	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;

	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// The region and a solid frame one cell wide, row by row.
	LocalVector<uint8_t> solid_flags;
	LocalVector<LocalVector<GridPoint>> point_rows;
	GridPoint *target_point = nullptr;
	GridPoint *closest_point = nullptr;
	uint64_t search_pass = 1;
	// True while a search runs.
	bool searching = false;

	// Target of the running search in storage coordinates.
	int32_t target_x = 0;
	int32_t target_y = 0;

	// Cells in storage coordinates: x and y relative to the region's position,
	// -1 and size being the frame.
	_FORCE_INLINE_ bool _is_solid(int32_t p_x, int32_t p_y) const { return solid_flags[(uint32_t)((p_x + 1) + (p_y + 1) * (region.size.x + 2))] != 0; }
	_FORCE_INLINE_ bool _is_walkable(int32_t p_x, int32_t p_y) const { return !_is_solid(p_x, p_y); }
	_FORCE_INLINE_ bool _is_target(int32_t p_x, int32_t p_y) const { return p_x == target_x && p_y == target_y; }
	_FORCE_INLINE_ GridPoint *_get_point(int32_t p_x, int32_t p_y) { return &point_rows[(uint32_t)p_y][(uint32_t)p_x]; }
	_FORCE_INLINE_ int32_t _local_x(const GridPoint *p_point) const { return p_point->id.x - region.position.x; }
	_FORCE_INLINE_ int32_t _local_y(const GridPoint *p_point) const { return p_point->id.y - region.position.y; }
	// The point of an id that lies in the region (clean grid).
	_FORCE_INLINE_ GridPoint *_get_point_by_id(const Vector2i &p_id) { return _get_point(p_id.x - region.position.x, p_id.y - region.position.y); }
	_FORCE_INLINE_ const GridPoint *_get_point_by_id(const Vector2i &p_id) const { return &point_rows[(uint32_t)(p_id.y - region.position.y)][(uint32_t)(p_id.x - region.position.x)]; }
	_FORCE_INLINE_ uint32_t solid_index(const Vector2i &p_id) const { return (uint32_t)((p_id.x - region.position.x + 1) + (p_id.y - region.position.y + 1) * (region.size.x + 2)); }

	// Whether a region can be stored: its end fits 32 bits, and the framed
	// area (size x + 2) * (size y + 2) fits a signed 32-bit count.
	static bool _is_region_supported(const Rect2i &p_region);
	// The overlap of p_rect with the region, in 64-bit arithmetic; false when they do not overlap.
	bool _clip_to_region(const Rect2i &p_rect, int32_t &r_x0, int32_t &r_y0, int32_t &r_x1, int32_t &r_y1) const;
	Vector2 _get_point_position(int32_t p_x, int32_t p_y) const;

	bool run_search(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path);
	void collect_neighbors(const GridPoint *p_point, LocalVector<GridPoint *> &r_nbors);
	GridPoint *jump(const GridPoint *p_from, const GridPoint *p_to);
	GridPoint *scan_straight(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_behind);

	TypedArray<Vector2i> _get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);
	Vector<Vector2> _get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(real_t, _estimate_cost, Vector2i, Vector2i)
	OVVIRTUAL_RC(real_t, _compute_cost, Vector2i, Vector2i)

	// The estimate from a point to the target, and the cost of one step before
	// the weight scale: the script's or the extension's answer, else the
	// default heuristic.
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const;
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const;

public:
	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;

	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;

	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const;

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;
	void update();

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;

	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;

	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;
	Vector<Vector2> get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);

	// The built-in heuristics, indexed by Heuristic.
	static real_t euclidean_distance(const Vector2i &p_from_id, const Vector2i &p_to_id);
	static real_t manhattan_distance(const Vector2i &p_from_id, const Vector2i &p_to_id);
	static real_t octile_distance(const Vector2i &p_from_id, const Vector2i &p_to_id);
	static real_t chebyshev_distance(const Vector2i &p_from_id, const Vector2i &p_to_id);

	AStarGrid2D() {}
	~AStarGrid2D() override {}
};

VARIANT_ENUM_CAST(AStarGrid2D::DiagonalMode)
VARIANT_ENUM_CAST(AStarGrid2D::Heuristic)
VARIANT_ENUM_CAST(AStarGrid2D::CellShape)
