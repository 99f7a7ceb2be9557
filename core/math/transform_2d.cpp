#include "core/math/transform_2d.h"

#include "core/math/rect2.h"
#include "core/string/ustring.h"

namespace {

// a + (fmod(2 d, tau) - d) * w with d = fmod(b - a, tau): the short way round.
_FORCE_INLINE_ real_t lerp_angle(real_t p_from, real_t p_to, real_t p_weight) {
	const real_t difference = Math::fmod(p_to - p_from, Math::TAU);
	const real_t distance = Math::fmod(2.0f * difference, Math::TAU) - difference;
	return p_from + distance * p_weight;
}

} // namespace

void Transform2D::invert() {
	// The transpose of the basis.
	SWAP(columns[0].y, columns[1].x);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::invert_affine() {
	const real_t det = determinant();
	// No test for zero: a singular basis gives infinities or NaN.
	const real_t idet = 1.0f / det;

	const Vector2 x(columns[1].y * idet, -columns[0].y * idet);
	const Vector2 y(-columns[1].x * idet, columns[0].x * idet);
	columns[0] = x;
	columns[1] = y;
	columns[2] = x * (-columns[2].x) + y * (-columns[2].y);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.invert_affine();
	return inv;
}

void Transform2D::set_rotation(real_t p_rotation) {
	// Any skew is lost; a mirrored basis keeps its sign through get_scale.
	const Vector2 scale = get_scale();
	const real_t cr = Math::cos(p_rotation);
	const real_t sr = Math::sin(p_rotation);
	columns[0].x = cr;
	columns[0].y = sr;
	columns[1].x = -sr;
	columns[1].y = cr;
	set_scale(scale);
}

real_t Transform2D::get_rotation() const {
	return Math::atan2(columns[0].y, columns[0].x);
}

real_t Transform2D::get_skew() const {
	const real_t det = determinant();
	const real_t c = columns[0].normalized().dot(columns[1].normalized() * Math::sign(det));
	if (c < -1) {
		return Math::HALF_PI;
	}
	if (c > 1) {
		return -Math::HALF_PI;
	}
	return Math::acos(c) - Math::HALF_PI;
}

void Transform2D::set_skew(real_t p_angle) {
	const real_t det = determinant();
	columns[1] = columns[0].rotated(Math::HALF_PI + p_angle).normalized() * Math::sign(det) * columns[1].length();
}

Vector2 Transform2D::get_scale() const {
	const real_t det_sign = Math::sign(determinant());
	return Vector2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::set_scale(const Vector2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::rotate(real_t p_angle) {
	*this = rotated(p_angle);
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	// All three columns turn in the parent frame.
	const real_t c = Math::cos(p_angle);
	const real_t s = Math::sin(p_angle);
	Transform2D t;
	for (int i = 0; i < 3; i++) {
		const Vector2 &v = columns[i];
		t.columns[i] = Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
	}
	return t;
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	const real_t c = Math::cos(p_angle);
	const real_t s = Math::sin(p_angle);
	return Transform2D(columns[0] * c + columns[1] * s, columns[1] * c - columns[0] * s, columns[2]);
}

void Transform2D::scale(const Vector2 &p_scale) {
	scale_axes(p_scale);
	columns[2] *= p_scale;
}

void Transform2D::scale_axes(const Vector2 &p_scale) {
	columns[0] *= p_scale;
	columns[1] *= p_scale;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
	Transform2D copy = *this;
	copy.scale(p_scale);
	return copy;
}

Transform2D Transform2D::scaled_local(const Vector2 &p_scale) const {
	return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

Transform2D Transform2D::translated(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + p_offset);
}

Transform2D Transform2D::translated_local(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
}

void Transform2D::move_local(const Vector2 &p_offset) {
	columns[2] += basis_xform(p_offset);
}

Transform2D Transform2D::without_origin() const {
	return Transform2D(columns[0], columns[1], Vector2());
}

void Transform2D::orthonormalize() {
	// Gram-Schmidt on x then y; zero columns stay zero.
	Vector2 x = columns[0];
	Vector2 y = columns[1];
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D ortho = *this;
	ortho.orthonormalize();
	return ortho;
}

bool Transform2D::is_conformal() const {
	// Rotation with uniform scale.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// Mirrored.
	if (Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0])) {
		return true;
	}
	return false;
}

bool Transform2D::is_equal_approx(const Transform2D &p_transform) const {
	return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
}

bool Transform2D::is_same(const Transform2D &p_transform) const {
	return columns[0].is_same(p_transform.columns[0]) && columns[1].is_same(p_transform.columns[1]) && columns[2].is_same(p_transform.columns[2]);
}

bool Transform2D::is_finite() const {
	return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite();
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D return_trans(get_rotation(), get_origin());
	const Vector2 target_position = affine_inverse().xform(p_target) * get_scale();
	return_trans.set_rotation(return_trans.get_rotation() + target_position.angle());
	return return_trans;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	return Transform2D(
			lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
			get_scale().lerp(p_transform.get_scale(), p_weight),
			lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
			get_origin().lerp(p_transform.get_origin(), p_weight));
}

Rect2 Transform2D::xform(const Rect2 &p_rect) const {
	// The rectangle at the first corner, expanded by the other three.
	const Vector2 x = columns[0] * p_rect.size.x;
	const Vector2 y = columns[1] * p_rect.size.y;
	const Vector2 pos = xform(p_rect.position);

	Rect2 new_rect;
	new_rect.position = pos;
	new_rect = new_rect.expand(pos + x);
	new_rect = new_rect.expand(pos + y);
	new_rect = new_rect.expand(pos + x + y);
	return new_rect;
}

Rect2 Transform2D::xform_inverse(const Rect2 &p_rect) const {
	const Vector2 ends[4] = {
		xform_inverse(p_rect.position),
		xform_inverse(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		xform_inverse(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
		xform_inverse(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y))
	};

	Rect2 new_rect;
	new_rect.position = ends[0];
	new_rect = new_rect.expand(ends[1]);
	new_rect = new_rect.expand(ends[2]);
	new_rect = new_rect.expand(ends[3]);
	return new_rect;
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_position) {
	const real_t cr = Math::cos(p_rotation);
	const real_t sr = Math::sin(p_rotation);
	columns[0] = Vector2(cr, sr);
	columns[1] = Vector2(-sr, cr);
	columns[2] = p_position;
}

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position) {
	columns[0] = Vector2(Math::cos(p_rotation), Math::sin(p_rotation)) * p_scale.x;
	columns[1] = Vector2(-Math::sin(p_rotation + p_skew), Math::cos(p_rotation + p_skew)) * p_scale.y;
	columns[2] = p_position;
}
