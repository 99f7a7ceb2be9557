#include "core/math/a_star_grid_2d.h"

#include "core/math/a_star_open_list.h"
#include "core/math/a_star_path.h"
#include "core/object/class_db_binding.h"
#include "core/variant/dictionary.h"

/*************************************************************************/
/*  Heuristics                                                           */
/*************************************************************************/

// |p_a - p_b| of two 32-bit integers, as an unsigned 32-bit value converted to float.
static _FORCE_INLINE_ real_t _abs_diff(int32_t p_a, int32_t p_b) {
	const uint32_t d = p_a > p_b ? (uint32_t)p_a - (uint32_t)p_b : (uint32_t)p_b - (uint32_t)p_a;
	return (real_t)d;
}

real_t AStarGrid2D::euclidean_distance(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	const real_t dx = _abs_diff(p_to_id.x, p_from_id.x);
	const real_t dy = _abs_diff(p_to_id.y, p_from_id.y);
	return Math::sqrt(dx * dx + dy * dy);
}

real_t AStarGrid2D::manhattan_distance(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	const real_t dx = _abs_diff(p_to_id.x, p_from_id.x);
	const real_t dy = _abs_diff(p_to_id.y, p_from_id.y);
	return dx + dy;
}

real_t AStarGrid2D::octile_distance(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	const real_t dx = _abs_diff(p_to_id.x, p_from_id.x);
	const real_t dy = _abs_diff(p_to_id.y, p_from_id.y);
	constexpr real_t F = (real_t)(1.4142135623730951 - 1.0); // The extra length of a diagonal step.
	return (dx < dy) ? F * dx + dy : F * dy + dx;
}

real_t AStarGrid2D::chebyshev_distance(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	const real_t dx = _abs_diff(p_to_id.x, p_from_id.x);
	const real_t dy = _abs_diff(p_to_id.y, p_from_id.y);
	return dx > dy ? dx : dy;
}

static real_t (*const heuristic_table[AStarGrid2D::HEURISTIC_MAX])(const Vector2i &, const Vector2i &) = {
	AStarGrid2D::euclidean_distance,
	AStarGrid2D::manhattan_distance,
	AStarGrid2D::octile_distance,
	AStarGrid2D::chebyshev_distance,
};

/*************************************************************************/
/*  Geometry                                                             */
/*************************************************************************/

bool AStarGrid2D::_is_region_supported(const Rect2i &p_region) {
	// Every id of the region, and its end, are 32-bit integers.
	if ((int64_t)p_region.position.x + p_region.size.x > INT32_MAX || (int64_t)p_region.position.y + p_region.size.y > INT32_MAX) {
		return false;
	}
	// The solid flags of the region and its frame, and every index into them.
	return ((int64_t)p_region.size.x + 2) * ((int64_t)p_region.size.y + 2) <= INT32_MAX;
}

bool AStarGrid2D::_clip_to_region(const Rect2i &p_rect, int32_t &r_x0, int32_t &r_y0, int32_t &r_x1, int32_t &r_y1) const {
	const int64_t x0 = MAX((int64_t)p_rect.position.x, (int64_t)region.position.x);
	const int64_t y0 = MAX((int64_t)p_rect.position.y, (int64_t)region.position.y);
	const int64_t x1 = MIN((int64_t)p_rect.position.x + p_rect.size.x, (int64_t)region.position.x + region.size.x);
	const int64_t y1 = MIN((int64_t)p_rect.position.y + p_rect.size.y, (int64_t)region.position.y + region.size.y);
	if (x0 >= x1 || y0 >= y1) {
		return false;
	}
	// Inside the region, whose end fits 32 bits.
	r_x0 = (int32_t)x0;
	r_y0 = (int32_t)y0;
	r_x1 = (int32_t)x1;
	r_y1 = (int32_t)y1;
	return true;
}

Vector2 AStarGrid2D::_get_point_position(int32_t p_x, int32_t p_y) const {
	const real_t x = (real_t)p_x;
	const real_t y = (real_t)p_y;
	switch (cell_shape) {
		case CELL_SHAPE_ISOMETRIC_RIGHT: {
			const Vector2 h = cell_size * 0.5;
			return (h + h * Vector2(x + y, y - x)) + offset;
		}
		case CELL_SHAPE_ISOMETRIC_DOWN: {
			const Vector2 h = cell_size * 0.5;
			return (h + h * Vector2(x - y, x + y)) + offset;
		}
		default:
			return offset + cell_size * Vector2(x, y);
	}
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	ERR_FAIL_COND_MSG(!_is_region_supported(p_region), vformat("Region %s does not fit the grid's 32-bit storage.", p_region));
	if (p_region == region) {
		return;
	}
	// The running search walks the storage by the region's position and width.
	ERR_FAIL_COND_MSG(searching, "Can't change the region while a path search is running.");
	region = p_region;
	dirty = true;
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	WARN_DEPRECATED_MSG(R"(The "size" property is deprecated, use "region" instead.)");
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	ERR_FAIL_COND_MSG(!_is_region_supported(Rect2i(region.position, p_size)), vformat("Region %s does not fit the grid's 32-bit storage.", Rect2i(region.position, p_size)));
	if (p_size == region.size) {
		return;
	}
	ERR_FAIL_COND_MSG(searching, "Can't change the region while a path search is running.");
	region.size = p_size;
	dirty = true;
}

Vector2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	// In 64 bits: the region's end must not wrap.
	return p_x >= region.position.x && (int64_t)p_x < (int64_t)region.position.x + region.size.x &&
			p_y >= region.position.y && (int64_t)p_y < (int64_t)region.position.y + region.size.y;
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return is_in_bounds(p_id.x, p_id.y);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}
	// The running search holds pointers into the storage.
	ERR_FAIL_COND_MSG(searching, "Can't update the grid while a path search is running.");

	point_rows.clear();
	solid_flags.clear();

	const int32_t width = region.size.x + 2;
	solid_flags.reserve((uint32_t)width * (uint32_t)(region.size.y + 2));
	point_rows.reserve((uint32_t)region.size.y);

	for (int32_t i = 0; i < width; i++) {
		solid_flags.push_back(1);
	}
	for (int32_t ry = 0; ry < region.size.y; ry++) {
		const int32_t y = region.position.y + ry;
		LocalVector<GridPoint> line;
		line.reserve((uint32_t)region.size.x);
		solid_flags.push_back(1);
		for (int32_t rx = 0; rx < region.size.x; rx++) {
			const int32_t x = region.position.x + rx;
			GridPoint pt;
			pt.id = Vector2i(x, y);
			pt.position = _get_point_position(x, y);
			line.push_back(pt);
			solid_flags.push_back(0);
		}
		solid_flags.push_back(1);
		point_rows.push_back(std::move(line));
	}
	for (int32_t i = 0; i < width; i++) {
		solid_flags.push_back(1);
	}

	dirty = false;
}

/*************************************************************************/
/*  Settings                                                             */
/*************************************************************************/

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

/*************************************************************************/
/*  Points                                                               */
/*************************************************************************/

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_flags[solid_index(p_id)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return solid_flags[solid_index(p_id)] != 0;
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point_by_id(p_id)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return _get_point_by_id(p_id)->weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");

	int32_t x0, y0, x1, y1;
	if (!_clip_to_region(p_region, x0, y0, x1, y1)) {
		return;
	}
	for (int32_t y = y0; y < y1; y++) {
		for (int32_t x = x0; x < x1; x++) {
			solid_flags[solid_index(Vector2i(x, y))] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));

	int32_t x0, y0, x1, y1;
	if (!_clip_to_region(p_region, x0, y0, x1, y1)) {
		return;
	}
	for (int32_t y = y0; y < y1; y++) {
		for (int32_t x = x0; x < x1; x++) {
			_get_point_by_id(Vector2i(x, y))->weight_scale = p_weight_scale;
		}
	}
}

void AStarGrid2D::clear() {
	// The running search holds pointers into the storage.
	ERR_FAIL_COND_MSG(searching, "Can't clear the grid while a path search is running.");
	point_rows.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return _get_point_by_id(p_id)->position;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), "Grid is not initialized. Call the update method.");

	TypedArray<Dictionary> data;
	int32_t x0, y0, x1, y1;
	if (!_clip_to_region(p_region, x0, y0, x1, y1)) {
		return data;
	}
	for (int32_t y = y0; y < y1; y++) {
		for (int32_t x = x0; x < x1; x++) {
			const Vector2i id(x, y);
			const GridPoint *p = _get_point_by_id(id);
			Dictionary dict;
			dict["id"] = p->id;
			dict["position"] = p->position;
			dict["solid"] = solid_flags[solid_index(id)] != 0;
			dict["weight_scale"] = p->weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

/*************************************************************************/
/*  Search                                                               */
/*************************************************************************/

void AStarGrid2D::collect_neighbors(const GridPoint *p_point, LocalVector<GridPoint *> &r_nbors) {
	const int32_t x = _local_x(p_point);
	const int32_t y = _local_y(p_point);

	bool ts = false, rs = false, bs = false, ls = false;
	if (_is_walkable(x, y - 1)) {
		r_nbors.push_back(_get_point(x, y - 1));
		ts = true;
	}
	if (_is_walkable(x + 1, y)) {
		r_nbors.push_back(_get_point(x + 1, y));
		rs = true;
	}
	if (_is_walkable(x, y + 1)) {
		r_nbors.push_back(_get_point(x, y + 1));
		bs = true;
	}
	if (_is_walkable(x - 1, y)) {
		r_nbors.push_back(_get_point(x - 1, y));
		ls = true;
	}

	bool td = false, rd = false, bd = false, ld = false;
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
			td = rd = bd = ld = true;
			break;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			td = ts || ls;
			rd = ts || rs;
			bd = rs || bs;
			ld = bs || ls;
			break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			td = ts && ls;
			rd = ts && rs;
			bd = rs && bs;
			ld = bs && ls;
			break;
		default:
			break;
	}

	if (td && _is_walkable(x - 1, y - 1)) {
		r_nbors.push_back(_get_point(x - 1, y - 1));
	}
	if (rd && _is_walkable(x + 1, y - 1)) {
		r_nbors.push_back(_get_point(x + 1, y - 1));
	}
	if (bd && _is_walkable(x + 1, y + 1)) {
		r_nbors.push_back(_get_point(x + 1, y + 1));
	}
	if (ld && _is_walkable(x - 1, y + 1)) {
		r_nbors.push_back(_get_point(x - 1, y + 1));
	}
}

bool AStarGrid2D::run_search(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path) {
	closest_point = nullptr;
	search_pass++;

	if (_is_solid(_local_x(p_begin), _local_y(p_begin))) {
		return false;
	}
	if (p_begin == p_end) {
		return true;
	}
	if (!p_allow_partial_path && _is_solid(_local_x(p_end), _local_y(p_end))) {
		return false;
	}

	// From here on the cost methods may run script code.
	searching = true;
	const uint64_t pass = search_pass;
	bool found_route = false;

	LocalVector<GridPoint *> open_list;
	LocalVector<GridPoint *> nbors;

	astar_open_begin(open_list, p_begin, [&]() { return _estimate_cost(p_begin->id, p_end->id); });
	target_point = p_end;
	target_x = _local_x(p_end);
	target_y = _local_y(p_end);

	while (!open_list.is_empty()) {
		GridPoint *p;
		if (astar_close_best(open_list, pass, p_end, closest_point, p)) {
			found_route = true;
			break;
		}

		nbors.clear();
		collect_neighbors(p, nbors);

		for (uint32_t i = 0; i < nbors.size(); i++) {
			GridPoint *e = nbors[i];
			real_t weight_scale = 1.0;

			if (jumping_enabled) {
				// Weight scales play no part in jumps.
				e = jump(p, e);
				if (e == nullptr || e->closed_in_pass == pass) {
					continue;
				}
			} else {
				if (_is_solid(_local_x(e), _local_y(e)) || e->closed_in_pass == pass) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const real_t tentative_g_score = p->g_score + weight_scale * _compute_cost(p->id, e->id);

			astar_reach(open_list, pass, p, e, tentative_g_score, [&]() { return _estimate_cost(e->id, p_end->id); });
		}
	}

	searching = false;
	return found_route;
}

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const {
	real_t scost = 0;
	if (_ovvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}
	return heuristic_table[default_estimate_heuristic](p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const {
	real_t scost = 0;
	if (_ovvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}
	return heuristic_table[default_compute_heuristic](p_from_id, p_to_id);
}

// Opens a path query of the grid: reports a grid that needs its update, an
// end outside the region or a search that runs already, and declares the end
// points a and b. A macro, so that each report names the query.
#define GRID_PATH_ENDS(m_ret, m_what) \
	ERR_FAIL_COND_V_MSG(dirty, m_ret, "Grid is not initialized. Call the update method."); \
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), m_ret, vformat("Can't get " m_what " path. Point %s out of bounds %s.", p_from_id, region)); \
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), m_ret, vformat("Can't get " m_what " path. Point %s out of bounds %s.", p_to_id, region)); \
	/* A search started from a callback would overwrite the running one's state. */ \
	ERR_FAIL_COND_V_MSG(searching, m_ret, "Can't get " m_what " path while a path search is running."); \
	GridPoint *const a = _get_point_by_id(p_from_id); \
	GridPoint *const b = _get_point_by_id(p_to_id)

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	GRID_PATH_ENDS(Vector<Vector2>(), "point");
	const bool found = run_search(a, b, p_allow_partial_path);
	return astar_search_path<Vector<Vector2>>(found, p_allow_partial_path, a, b, closest_point, [](Vector<Vector2> &r_path, int64_t p_index, const GridPoint *p_point) { r_path.ptrw()[p_index] = p_point->position; });
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	GRID_PATH_ENDS(TypedArray<Vector2i>(), "id");
	const bool found = run_search(a, b, p_allow_partial_path);
	return astar_search_path<TypedArray<Vector2i>>(found, p_allow_partial_path, a, b, closest_point, [](TypedArray<Vector2i> &r_path, int64_t p_index, const GridPoint *p_point) { r_path[(int)p_index] = p_point->id; });
}

TypedArray<Vector2i> AStarGrid2D::_get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

/*************************************************************************/
/*  Jump-point search                                                    */
/*************************************************************************/

// Walks from the cell (p_x, p_y) along a row or a column. Look-ahead visits
// the start cell first; look-behind starts one step on. A cell with a forced
// neighbour on either side, or the target, ends the walk; a solid cell ends it
// with none.
AStarGrid2D::GridPoint *AStarGrid2D::scan_straight(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_behind) {
	int32_t x = p_x;
	int32_t y = p_y;
	if (p_behind) {
		x += p_dx;
		y += p_dy;
	}
	// One perpendicular offset; the other is its negation.
	const int32_t qx = p_dy;
	const int32_t qy = p_dx;

	while (true) {
		if (_is_solid(x, y)) {
			return nullptr;
		}
		if (_is_target(x, y)) {
			return target_point;
		}
		if (p_behind) {
			if ((_is_solid(x - p_dx + qx, y - p_dy + qy) && _is_walkable(x + qx, y + qy)) ||
					(_is_solid(x - p_dx - qx, y - p_dy - qy) && _is_walkable(x - qx, y - qy))) {
				return _get_point(x, y);
			}
		} else {
			if ((_is_solid(x + qx, y + qy) && _is_walkable(x + p_dx + qx, y + p_dy + qy)) ||
					(_is_solid(x - qx, y - qy) && _is_walkable(x + p_dx - qx, y + p_dy - qy))) {
				return _get_point(x, y);
			}
		}
		x += p_dx;
		y += p_dy;
	}
}

// Every walk tests its current cell for solidity before it looks at the
// cells around it, so it never reads beyond the solid frame.
AStarGrid2D::GridPoint *AStarGrid2D::jump(const GridPoint *p_from, const GridPoint *p_to) {
	const int32_t fx = _local_x(p_from);
	const int32_t fy = _local_y(p_from);
	int32_t cx = _local_x(p_to);
	int32_t cy = _local_y(p_to);
	const int32_t dx = cx - fx;
	const int32_t dy = cy - fy;

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			if (dx == 0 || dy == 0) {
				return scan_straight(cx, cy, dx, dy, false);
			}
			const bool need_one_walkable = diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE;
			while (true) {
				if (_is_solid(cx, cy)) {
					return nullptr;
				}
				if (need_one_walkable && _is_solid(cx, cy - dy) && _is_solid(cx - dx, cy)) {
					return nullptr;
				}
				if (_is_target(cx, cy)) {
					return target_point;
				}
				if ((_is_walkable(cx - dx, cy + dy) && _is_solid(cx - dx, cy)) ||
						(_is_walkable(cx + dx, cy - dy) && _is_solid(cx, cy - dy))) {
					return _get_point(cx, cy);
				}
				if (scan_straight(cx + dx, cy, dx, 0, false) != nullptr || scan_straight(cx, cy + dy, 0, dy, false) != nullptr) {
					return _get_point(cx, cy);
				}
				cx += dx;
				cy += dy;
			}
		}

		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			if (dx == 0 || dy == 0) {
				return scan_straight(fx, fy, dx, dy, true);
			}
			while (true) {
				if (_is_solid(cx, cy) || _is_solid(cx, cy - dy) || _is_solid(cx - dx, cy)) {
					return nullptr;
				}
				if (_is_target(cx, cy)) {
					return target_point;
				}
				if ((_is_walkable(cx + dx, cy + dy) && _is_solid(cx, cy + dy)) || _is_solid(cx + dx, cy)) {
					return _get_point(cx, cy);
				}
				if (scan_straight(cx, cy, dx, 0, false) != nullptr || scan_straight(cx, cy, 0, dy, false) != nullptr) {
					return _get_point(cx, cy);
				}
				cx += dx;
				cy += dy;
			}
		}

		default: { // DIAGONAL_MODE_NEVER: straight moves only.
			if (dy == 0) {
				return scan_straight(fx, fy, dx, 0, true);
			}
			while (true) {
				if (_is_solid(cx, cy)) {
					return nullptr;
				}
				if (_is_target(cx, cy)) {
					return target_point;
				}
				if ((_is_walkable(cx - 1, cy) && _is_solid(cx - 1, cy - dy)) ||
						(_is_walkable(cx + 1, cy) && _is_solid(cx + 1, cy - dy))) {
					return _get_point(cx, cy);
				}
				if (scan_straight(cx, cy, 1, 0, true) != nullptr || scan_straight(cx, cy, -1, 0, true) != nullptr) {
					return _get_point(cx, cy);
				}
				cy += dy;
			}
		}
	}
}

/*************************************************************************/
/*  Registration                                                         */
/*************************************************************************/

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);

	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, DEFVAL(false));

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_bind_compat);

	OVVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	OVVIRTUAL_BIND(_compute_cost, "from_id", "to_id");

	ADD_PROPERTY(PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	BIND_ENUM_CONSTANT(HEURISTIC_EUCLIDEAN);
	BIND_ENUM_CONSTANT(HEURISTIC_MANHATTAN);
	BIND_ENUM_CONSTANT(HEURISTIC_OCTILE);
	BIND_ENUM_CONSTANT(HEURISTIC_CHEBYSHEV);
	BIND_ENUM_CONSTANT(HEURISTIC_MAX);

	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_NEVER);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_MAX);

	BIND_ENUM_CONSTANT(CELL_SHAPE_SQUARE);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_RIGHT);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_DOWN);
	BIND_ENUM_CONSTANT(CELL_SHAPE_MAX);
}
