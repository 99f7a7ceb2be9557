#include "core/math/a_star.h"

#include "core/math/a_star_open_list.h"
#include "core/math/a_star_path.h"
#include "core/object/class_db_binding.h"

// Opens a path query of a point graph (the points and search flag of an
// AStar3D, or of the one inside an AStar2D): reports a missing point or a
// search that runs already, and declares the end points a and b. A macro, so
// that each report names the query and states its condition as written here.
#define GRAPH_PATH_ENDS(m_points, m_searching, m_ret, m_what, m_b_entry) \
	AStar3D::Point **a_entry = m_points.getptr(p_from_id); \
	ERR_FAIL_COND_V_MSG(!a_entry, m_ret, vformat("Can't get " m_what " path. Point with id: %d doesn't exist.", p_from_id)); \
	AStar3D::Point **m_b_entry = m_points.getptr(p_to_id); \
	ERR_FAIL_COND_V_MSG(!m_b_entry, m_ret, vformat("Can't get " m_what " path. Point with id: %d doesn't exist.", p_to_id)); \
	/* A search started from a callback would overwrite the running one's state. */ \
	ERR_FAIL_COND_V_MSG(m_searching, m_ret, "Can't get " m_what " path while a path search is running."); \
	/* Copied now: a callback may add points, which moves the entries. */ \
	AStar3D::Point *const a = *a_entry; \
	AStar3D::Point *const b = *m_b_entry

/*************************************************************************/
/*  AStar3D: points                                                      */
/*************************************************************************/

int64_t AStar3D::get_available_point_id() const {
	if (!points.has(free_id_hint)) {
		return free_id_hint;
	}
	int64_t cur_new_id = free_id_hint + 1;
	while (points.has(cur_new_id)) {
		cur_new_id++;
	}
	free_id_hint = cur_new_id;
	return cur_new_id;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point **found_pt = points.getptr(p_id);
	if (found_pt) {
		(*found_pt)->position = p_pos;
		(*found_pt)->weight_scale = p_weight_scale;
		return;
	}
	Point *pt = memnew(Point);
	pt->id = p_id;
	pt->position = p_pos;
	pt->weight_scale = p_weight_scale;
	pt->enabled = true;
	points.insert(p_id, pt);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	(*point_entry)->position = p_pos;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	(*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
	// The running search holds pointers to the points.
	ERR_FAIL_COND_MSG(searching, vformat("Can't remove point with id: %d while a path search is running.", p_id));

	Point *p = *point_entry;
	for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
		segments.erase(Segment(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}
	for (const KeyValue<int64_t, Point *> &kv : p->incoming_neighbors) {
		segments.erase(Segment(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}

	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));

	Vector<int64_t> point_list;
	for (const KeyValue<int64_t, Point *> &kv : (*p_entry)->neighbors) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> point_list;
	point_list.resize(points.size());
	int64_t *w = point_list.ptrw();
	int i = 0;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		w[i++] = kv.key;
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p_entry, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	(*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !(*p_entry)->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

/*************************************************************************/
/*  AStar3D: connections                                                 */
/*************************************************************************/

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));

	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	a->neighbors.insert(b->id, b);
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
	} else {
		b->incoming_neighbors.insert(a->id, a);
	}

	Segment s(p_id, p_with_id);
	s.direction = p_bidirectional ? (uint8_t)Segment::DIRECTION_BIDIRECTIONAL : Segment::link_direction(p_id, p_with_id);

	HashSet<Segment>::Iterator element = segments.find(s);
	if (element != segments.end()) {
		s.direction |= element->direction;
		if (s.direction == Segment::DIRECTION_BIDIRECTIONAL) {
			// Both links exist now: neither point is only an incoming neighbour.
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
		segments.erase(s);
	}
	segments.insert(s);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	Segment s(p_id, p_with_id);
	const uint8_t remove_direction = p_bidirectional ? (uint8_t)Segment::DIRECTION_BIDIRECTIONAL : Segment::link_direction(p_id, p_with_id);

	HashSet<Segment>::Iterator element = segments.find(s);
	if (element == segments.end()) {
		return;
	}
	const uint8_t stored_direction = element->direction;
	s.direction = stored_direction & ~remove_direction;

	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (stored_direction != Segment::DIRECTION_BIDIRECTIONAL) {
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
	} else if (s.direction == Segment::DIRECTION_NONE) {
		b->incoming_neighbors.erase(a->id);
	} else {
		// The link from b to a stays, now without one back.
		a->incoming_neighbors.insert(b->id, b);
	}

	segments.erase(s);
	if (s.direction != Segment::DIRECTION_NONE) {
		segments.insert(s);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	const Segment s(p_id, p_with_id);
	const HashSet<Segment>::Iterator element = segments.find(s);
	if (element == segments.end()) {
		return false;
	}
	if (p_bidirectional) {
		return true;
	}
	const uint8_t link = Segment::link_direction(p_id, p_with_id);
	return (element->direction & link) == link;
}

/*************************************************************************/
/*  AStar3D: table and nearest points                                    */
/*************************************************************************/

int64_t AStar3D::get_point_count() const {
	return points.size();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	points.reserve((uint32_t)p_num_nodes);
}

void AStar3D::clear() {
	// The running search holds pointers to the points.
	ERR_FAIL_COND_MSG(searching, "Can't clear the graph while a path search is running.");

	free_id_hint = 0;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
	// Emptied from the back, so that the table keeps its storage and slot count.
	while (!points.is_empty()) {
		points.erase(points.get_by_index(points.size() - 1).key);
	}
	segments.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20;

	for (const KeyValue<int64_t, Point *> &kv : points) {
		if (!p_include_disabled && !kv.value->enabled) {
			continue;
		}
		const real_t d = p_point.distance_squared_to(kv.value->position);
		if (d <= closest_dist) {
			if (d == closest_dist && closest_id < kv.key) {
				continue; // The smaller id wins a tie.
			}
			closest_dist = d;
			closest_id = kv.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20;
	Vector3 closest;

	for (const Segment &segment : segments) {
		const Point *from_point = points.get(segment.first_id);
		const Point *to_point = points.get(segment.second_id);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}

		const Vector3 a = from_point->position;
		const Vector3 n = to_point->position - a;
		const real_t l2 = n.length_squared();
		Vector3 c;
		if (l2 < 1e-20f) {
			c = a;
		} else {
			const real_t t = n.dot(p_point - a) / l2;
			if (t <= 0.0f) {
				c = a;
			} else if (t >= 1.0f) {
				c = to_point->position;
			} else {
				c = a + n * t;
			}
		}

		const real_t d = p_point.distance_squared_to(c);
		if (d < closest_dist) {
			closest = c;
			closest_dist = d;
		}
	}
	return closest;
}

/*************************************************************************/
/*  AStar3D: search                                                      */
/*************************************************************************/

template <typename Owner>
bool AStar3D::run_search(const Owner *p_owner, Point *p_begin, Point *p_end, bool p_allow_partial_path) {
	closest_point = nullptr;
	search_pass++;

	if (!p_begin->enabled) {
		return false;
	}
	if (p_begin == p_end) {
		return true;
	}
	if (!p_allow_partial_path && !p_end->enabled) {
		return false;
	}

	// From here on the overridable methods may run script code.
	searching = true;
	const uint64_t pass = search_pass;
	bool found_route = false;

	LocalVector<Point *> open_list;
	astar_open_begin(open_list, p_begin, [&]() { return p_owner->_estimate_cost_of(p_begin->id, p_end->id); });

	while (!open_list.is_empty()) {
		Point *p;
		if (astar_close_best(open_list, pass, p_end, closest_point, p)) {
			found_route = true;
			break;
		}

		// Walked by index: a callback may connect or disconnect points, which
		// changes this map while it is walked.
		for (uint32_t i = 0; i < p->neighbors.size(); i++) {
			Point *e = p->neighbors.get_by_index(i).value;

			if (!e->enabled || e->closed_in_pass == pass) {
				continue;
			}
			if (neighbor_filter_enabled && p_owner->_filter_neighbor_of(p->id, e->id)) {
				continue;
			}

			const real_t tentative_g_score = p->g_score + p_owner->_compute_cost_of(p->id, e->id) * e->weight_scale;

			astar_reach(open_list, pass, p, e, tentative_g_score, [&]() { return p_owner->_estimate_cost_of(e->id, p_end->id); });
		}
	}

	searching = false;
	return found_route;
}

bool AStar3D::_filter_neighbor_of(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool ret = false;
	_ovvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, ret);
	return ret;
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scost = 0;
	if (_ovvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}

	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point *const *end_entry = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scost = 0;
	if (_ovvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}

	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point *const *to_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	GRAPH_PATH_ENDS(points, searching, Vector<Vector3>(), "point", b_entry);
	const bool found = run_search(this, a, b, p_allow_partial_path);
	return astar_search_path<Vector<Vector3>>(found, p_allow_partial_path, a, b, closest_point, [](Vector<Vector3> &r_path, int64_t p_index, const Point *p_point) { r_path.ptrw()[p_index] = p_point->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	GRAPH_PATH_ENDS(points, searching, Vector<int64_t>(), "id", b_entry);
	const bool found = run_search(this, a, b, p_allow_partial_path);
	return astar_search_path<Vector<int64_t>>(found, p_allow_partial_path, a, b, closest_point, [](Vector<int64_t> &r_path, int64_t p_index, const Point *p_point) { r_path.ptrw()[p_index] = p_point->id; });
}

Vector<int64_t> AStar3D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector3> AStar3D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

/*************************************************************************/
/*  AStar3D: registration and lifetime                                   */
/*************************************************************************/

void AStar3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar3D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar3D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar3D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar3D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar3D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar3D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar3D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_bind_compat);

	OVVIRTUAL_BIND(_filter_neighbor, "from_id", "neighbor_id");
	OVVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	OVVIRTUAL_BIND(_compute_cost, "from_id", "to_id");
}

AStar3D::~AStar3D() {
	for (const KeyValue<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
}

/*************************************************************************/
/*  AStar2D                                                              */
/*************************************************************************/

int64_t AStar2D::get_available_point_id() const {
	return astar.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale) {
	astar.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = astar.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_pos) {
	astar.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return astar.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	astar.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	astar.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return astar.has_point(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return astar.get_point_connections(p_id);
}

Vector<int64_t> AStar2D::get_point_ids() {
	return astar.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	astar.neighbor_filter_enabled = p_enabled;
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return astar.neighbor_filter_enabled;
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	astar.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return astar.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	astar.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	astar.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return astar.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return astar.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return astar.get_point_capacity();
}

void AStar2D::reserve_space(int p_num_nodes) {
	astar.reserve_space(p_num_nodes);
}

void AStar2D::clear() {
	astar.clear();
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return astar.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = astar.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

bool AStar2D::_filter_neighbor_of(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool ret = false;
	_ovvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, ret);
	return ret;
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scost = 0;
	if (_ovvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}

	AStar3D::Point *const *from_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *const *end_entry = astar.points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scost = 0;
	if (_ovvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}

	AStar3D::Point *const *from_entry = astar.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *const *to_entry = astar.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	GRAPH_PATH_ENDS(astar.points, astar.searching, Vector<Vector2>(), "point", b_entry);
	const bool found = astar.run_search(this, a, b, p_allow_partial_path);
	return astar_search_path<Vector<Vector2>>(found, p_allow_partial_path, a, b, astar.closest_point, [](Vector<Vector2> &r_path, int64_t p_index, const AStar3D::Point *p_point) { r_path.ptrw()[p_index] = Vector2(p_point->position.x, p_point->position.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	GRAPH_PATH_ENDS(astar.points, astar.searching, Vector<int64_t>(), "id", to_entry);
	const bool found = astar.run_search(this, a, b, p_allow_partial_path);
	return astar_search_path<Vector<int64_t>>(found, p_allow_partial_path, a, b, astar.closest_point, [](Vector<int64_t> &r_path, int64_t p_index, const AStar3D::Point *p_point) { r_path.ptrw()[p_index] = p_point->id; });
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStar2D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar2D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar2D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar2D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar2D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar2D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar2D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar2D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, DEFVAL(false));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_bind_compat);

	OVVIRTUAL_BIND(_filter_neighbor, "from_id", "neighbor_id");
	OVVIRTUAL_BIND(_estimate_cost, "from_id", "end_id");
	OVVIRTUAL_BIND(_compute_cost, "from_id", "to_id");
}
