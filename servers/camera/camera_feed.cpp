#include "servers/camera/camera_feed.h"

#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "servers/rendering/rendering_server.h"

void CameraFeed::_bind_methods() {
	ClassDB::bind_method("get_id", &CameraFeed::get_id);

	ClassDB::bind_method("is_active", &CameraFeed::is_active);
	ClassDB::bind_method("set_active", &CameraFeed::set_active);

	ClassDB::bind_method("get_name", &CameraFeed::get_name);
	ClassDB::bind_method("set_name", &CameraFeed::set_name);

	ClassDB::bind_method("get_position", &CameraFeed::get_position);
	ClassDB::bind_method("set_position", &CameraFeed::set_position);

	ClassDB::bind_method("get_transform", &CameraFeed::get_transform);
	ClassDB::bind_method("set_transform", &CameraFeed::set_transform);

	ClassDB::bind_method("set_rgb_image", &CameraFeed::set_rgb_image);
	ClassDB::bind_method("set_ycbcr_image", &CameraFeed::set_ycbcr_image);
	ClassDB::bind_method("set_ycbcr_images", &CameraFeed::set_ycbcr_images);
	ClassDB::bind_method("set_external", &CameraFeed::set_external);
	ClassDB::bind_method("get_texture_tex_id", &CameraFeed::get_texture_tex_id);

	ClassDB::bind_method("get_datatype", &CameraFeed::get_datatype);

	ClassDB::bind_method("get_formats", &CameraFeed::get_formats);
	ClassDB::bind_method("set_format", &CameraFeed::set_format);

	OVVIRTUAL_BIND(_activate_feed);
	OVVIRTUAL_BIND(_deactivate_feed);

	ADD_SIGNAL(MethodInfo("frame_changed"));
	ADD_SIGNAL(MethodInfo("format_changed"));

	ADD_GROUP("Feed", "feed_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "feed_is_active"), "set_active", "is_active");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM2D, "feed_transform"), "set_transform", "get_transform");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "formats"), "", "get_formats");

	BIND_ENUM_CONSTANT(FEED_NOIMAGE);
	BIND_ENUM_CONSTANT(FEED_RGB);
	BIND_ENUM_CONSTANT(FEED_YCBCR);
	BIND_ENUM_CONSTANT(FEED_YCBCR_SEP);
	BIND_ENUM_CONSTANT(FEED_EXTERNAL);

	BIND_ENUM_CONSTANT(FEED_UNSPECIFIED);
	BIND_ENUM_CONSTANT(FEED_FRONT);
	BIND_ENUM_CONSTANT(FEED_BACK);
}

void CameraFeed::_queue_signal(const StringName &p_name) {
	// The calling thread's own queue when it has one, else the main queue:
	// connections never run on a capture thread.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	static const StringName emit_signal_name("emit_signal", true);
	queue->push_call(this, emit_signal_name, p_name);
}

void CameraFeed::set_active(bool p_is_active) {
	if (p_is_active == active) {
		return;
	}
	if (p_is_active) {
		if (activate_feed()) {
			active = true;
		}
	} else {
		deactivate_feed();
		active = false;
	}
}

RID CameraFeed::get_texture(CameraServer::FeedImage p_which) {
	ERR_FAIL_INDEX_V(int(p_which), int(CameraServer::FEED_IMAGES), RID());
	return texture[p_which];
}

uint64_t CameraFeed::get_texture_tex_id(CameraServer::FeedImage p_which) {
	ERR_FAIL_INDEX_V(int(p_which), int(CameraServer::FEED_IMAGES), 0);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(rs, 0);
	return rs->texture_get_native_handle(texture[p_which], false);
}

void CameraFeed::set_rgb_image(const Ref<Image> &p_rgb_img) {
	ERR_FAIL_COND(p_rgb_img.is_null());
	if (!active) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const int w = p_rgb_img->get_width();
	const int h = p_rgb_img->get_height();
	const bool resized = w != image_width || h != image_height;
	if (datatype != FEED_RGB || resized) {
		_queue_signal(format_changed_signal_name);
	}
	if (resized) {
		image_width = w;
		image_height = h;
		rs->texture_replace(texture[CameraServer::FEED_RGBA_IMAGE], rs->texture_2d_create(p_rgb_img));
	} else {
		rs->texture_2d_update(texture[CameraServer::FEED_RGBA_IMAGE], p_rgb_img, 0);
	}
	datatype = FEED_RGB;
	_queue_signal(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_image(const Ref<Image> &p_ycbcr_img) {
	ERR_FAIL_COND(p_ycbcr_img.is_null());
	if (!active) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const int w = p_ycbcr_img->get_width();
	const int h = p_ycbcr_img->get_height();
	const bool resized = w != image_width || h != image_height;
	if (datatype != FEED_YCBCR || resized) {
		_queue_signal(format_changed_signal_name);
	}
	if (resized) {
		image_width = w;
		image_height = h;
		rs->texture_replace(texture[CameraServer::FEED_YCBCR_IMAGE], rs->texture_2d_create(p_ycbcr_img));
	} else {
		rs->texture_2d_update(texture[CameraServer::FEED_YCBCR_IMAGE], p_ycbcr_img, 0);
	}
	datatype = FEED_YCBCR;
	_queue_signal(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img) {
	ERR_FAIL_COND(p_y_img.is_null());
	ERR_FAIL_COND(p_cbcr_img.is_null());
	if (!active) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	// The size of the chroma plane is not compared: it follows the luma plane.
	const int w = p_y_img->get_width();
	const int h = p_y_img->get_height();
	const bool resized = w != image_width || h != image_height;
	if (datatype != FEED_YCBCR_SEP || resized) {
		_queue_signal(format_changed_signal_name);
	}
	if (resized) {
		image_width = w;
		image_height = h;
		rs->texture_replace(texture[CameraServer::FEED_Y_IMAGE], rs->texture_2d_create(p_y_img));
		rs->texture_replace(texture[CameraServer::FEED_CBCR_IMAGE], rs->texture_2d_create(p_cbcr_img));
	} else {
		rs->texture_2d_update(texture[CameraServer::FEED_Y_IMAGE], p_y_img, 0);
		rs->texture_2d_update(texture[CameraServer::FEED_CBCR_IMAGE], p_cbcr_img, 0);
	}
	datatype = FEED_YCBCR_SEP;
	_queue_signal(frame_changed_signal_name);
}

void CameraFeed::set_external(int p_width, int p_height) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const bool resized = p_width != image_width || p_height != image_height;
	if (datatype != FEED_EXTERNAL || resized) {
		_queue_signal(format_changed_signal_name);
	}
	if (resized) {
		image_width = p_width;
		image_height = p_height;
		rs->texture_replace(texture[CameraServer::FEED_RGBA_IMAGE], rs->texture_external_create(p_width, p_height, 0));
	}
	datatype = FEED_EXTERNAL;
	_queue_signal(frame_changed_signal_name);
}

bool CameraFeed::set_format(int p_index, const Dictionary &p_parameters) {
	return false;
}

Array CameraFeed::get_formats() const {
	return Array();
}

CameraFeed::FeedFormat CameraFeed::get_format() const {
	return FeedFormat();
}

bool CameraFeed::activate_feed() {
	bool ret = true;
	if (_ovvirtual__activate_feed_call(ret)) {
		return ret;
	}
	return true;
}

void CameraFeed::deactivate_feed() {
	_ovvirtual__deactivate_feed_call();
}

CameraFeed::CameraFeed() :
		format_changed_signal_name("format_changed"),
		frame_changed_signal_name("frame_changed") {
	id = CameraServer::reserve_feed_id();
	image_width = 0;
	image_height = 0;
	name = "???";
	active = false;
	datatype = FEED_RGB;
	position = FEED_UNSPECIFIED;
	transform = Transform2D(1.0, 0.0, 0.0, -1.0, 0.0, 1.0);
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs) {
		texture[0] = rs->texture_2d_placeholder_create();
		texture[1] = rs->texture_2d_placeholder_create();
	}
}

CameraFeed::~CameraFeed() {
	CameraServer::release_feed_id(id);
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free_rid(texture[0]);
	RenderingServer::get_singleton()->free_rid(texture[1]);
}
