#include "core/variant/math_type_layout.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

namespace {

void _put_basis_rows(const Basis &p_basis, real_t *r_reals) {
	for (int i = 0; i < 3; i++) {
		r_reals[i * 3] = p_basis.rows[i].x;
		r_reals[i * 3 + 1] = p_basis.rows[i].y;
		r_reals[i * 3 + 2] = p_basis.rows[i].z;
	}
}

Basis _basis_from_rows(const real_t *p) {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = Vector3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
	}
	return b;
}

void _put(real_t *r_reals, std::initializer_list<real_t> p_values) {
	int i = 0;
	for (real_t v : p_values) {
		r_reals[i++] = v;
	}
}

} // namespace

int get_math_reals(const Variant &p_value, real_t *r_reals) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2: {
			const Vector2 v = p_value;
			_put(r_reals, { v.x, v.y });
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_value;
			_put(r_reals, { r.position.x, r.position.y, r.size.x, r.size.y });
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_value;
			_put(r_reals, { v.x, v.y, v.z });
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_value;
			_put(r_reals, { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y });
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_value;
			_put(r_reals, { v.x, v.y, v.z, v.w });
		} break;
		case Variant::PLANE: {
			const Plane p = p_value;
			_put(r_reals, { p.normal.x, p.normal.y, p.normal.z, p.d });
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_value;
			_put(r_reals, { q.x, q.y, q.z, q.w });
		} break;
		case Variant::AABB: {
			const ::AABB b = p_value;
			_put(r_reals, { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
		} break;
		case Variant::BASIS: {
			_put_basis_rows(p_value.operator Basis(), r_reals);
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_value;
			_put_basis_rows(t.basis, r_reals);
			_put(r_reals + 9, { t.origin.x, t.origin.y, t.origin.z });
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_value;
			for (int i = 0; i < 4; i++) {
				_put(r_reals + i * 4, { p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w });
			}
		} break;
		default:
			return 0;
	}
	return math_real_count(p_value.get_type());
}

Variant make_math_value(Variant::Type p_type, const real_t *p) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(p[0], p[1]);
		case Variant::RECT2:
			return Rect2(p[0], p[1], p[2], p[3]);
		case Variant::VECTOR3:
			return Vector3(p[0], p[1], p[2]);
		case Variant::TRANSFORM2D: {
			Transform2D t;
			for (int i = 0; i < 3; i++) {
				t.columns[i] = Vector2(p[i * 2], p[i * 2 + 1]);
			}
			return t;
		}
		case Variant::VECTOR4:
			return Vector4(p[0], p[1], p[2], p[3]);
		case Variant::PLANE:
			return Plane(Vector3(p[0], p[1], p[2]), p[3]);
		case Variant::QUATERNION: {
			Quaternion q;
			q.x = p[0];
			q.y = p[1];
			q.z = p[2];
			q.w = p[3];
			return q;
		}
		case Variant::AABB:
			return ::AABB(Vector3(p[0], p[1], p[2]), Vector3(p[3], p[4], p[5]));
		case Variant::BASIS:
			return _basis_from_rows(p);
		case Variant::TRANSFORM3D:
			return Transform3D(_basis_from_rows(p), Vector3(p[9], p[10], p[11]));
		case Variant::PROJECTION: {
			Projection m;
			for (int i = 0; i < 4; i++) {
				m.columns[i] = Vector4(p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]);
			}
			return m;
		}
		default:
			return Variant();
	}
}

int get_math_ints(const Variant &p_value, int32_t *r_ints) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2I: {
			const Vector2i v = p_value;
			r_ints[0] = v.x;
			r_ints[1] = v.y;
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_value;
			r_ints[0] = r.position.x;
			r_ints[1] = r.position.y;
			r_ints[2] = r.size.x;
			r_ints[3] = r.size.y;
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_value;
			r_ints[0] = v.x;
			r_ints[1] = v.y;
			r_ints[2] = v.z;
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_value;
			r_ints[0] = v.x;
			r_ints[1] = v.y;
			r_ints[2] = v.z;
			r_ints[3] = v.w;
		} break;
		default:
			return 0;
	}
	return math_int_count(p_value.get_type());
}

Variant make_math_value(Variant::Type p_type, const int32_t *p) {
	switch (p_type) {
		case Variant::VECTOR2I:
			return Vector2i(p[0], p[1]);
		case Variant::RECT2I:
			return Rect2i(p[0], p[1], p[2], p[3]);
		case Variant::VECTOR3I:
			return Vector3i(p[0], p[1], p[2]);
		case Variant::VECTOR4I:
			return Vector4i(p[0], p[1], p[2], p[3]);
		default:
			return Variant();
	}
}
