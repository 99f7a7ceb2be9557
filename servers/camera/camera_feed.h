#pragma once

// One camera source: a device found by a platform camera layer, or a source
// that a script or an extension feeds itself. It carries the source's id,
// name and position, a display transform and the newest frame as two
// rendering-server textures whose RIDs never change: a new frame is uploaded
// into them, or swapped into the same handles when its size changes.
//
// Producers push frames from their capture thread, so the feed queues its
// signals as deferred calls instead of emitting them.

#include "core/io/image.h"
#include "core/math/transform_2d.h"
#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "servers/camera/camera_server.h"

#include <atomic>

class CameraFeed : public RefCounted {
	OVCLASS(CameraFeed, RefCounted);

public:
	enum FeedDataType {
		FEED_NOIMAGE,
		FEED_RGB,
		FEED_YCBCR,
		FEED_YCBCR_SEP,
		FEED_EXTERNAL,
	};

	enum FeedPosition {
		FEED_UNSPECIFIED,
		FEED_FRONT,
		FEED_BACK,
	};

	struct FeedFormat {
		int width = 0;
		int height = 0;
		String format;
		int frame_numerator = 0;
		int frame_denominator = 0;
		uint32_t pixel_format = 0;
	};

private:
	int id;
	StringName format_changed_signal_name;
	StringName frame_changed_signal_name;

protected:
	String name;
	// Written by the capture thread while the main thread reads them.
	std::atomic<FeedDataType> datatype;
	uint32_t position;
	Transform2D transform;
	std::atomic<int> image_width;
	std::atomic<int> image_height;

	Vector<FeedFormat> formats;
	Dictionary format_parameters;
	int selected_format = -1;

	// Set on the main thread, read by the capture thread.
	std::atomic<bool> active;
	RID texture[CameraServer::FEED_IMAGES];

	static void _bind_methods();

	OVVIRTUAL_R(bool, _activate_feed)
	OVVIRTUAL(_deactivate_feed)

	void _queue_signal(const StringName &p_name);

public:
	int get_id() const { return id; }

	bool is_active() const { return active.load(std::memory_order_relaxed); }
	void set_active(bool p_is_active);

	String get_name() const { return name; }
	void set_name(const String &p_name) { name = p_name; }

	FeedPosition get_position() const { return FeedPosition(position); }
	void set_position(FeedPosition p_position) { position = uint32_t(p_position); }

	Transform2D get_transform() const { return transform; }
	void set_transform(const Transform2D &p_transform) { transform = p_transform; }

	int get_image_width() const { return image_width.load(std::memory_order_relaxed); }
	int get_image_height() const { return image_height.load(std::memory_order_relaxed); }
	FeedDataType get_datatype() const { return datatype.load(std::memory_order_relaxed); }

	// Slots outside the two that exist are refused with an index report.
	RID get_texture(CameraServer::FeedImage p_which);
	uint64_t get_texture_tex_id(CameraServer::FeedImage p_which);

	void set_rgb_image(const Ref<Image> &p_rgb_img);
	void set_ycbcr_image(const Ref<Image> &p_ycbcr_img);
	void set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img);
	void set_external(int p_width, int p_height);

	virtual bool set_format(int p_index, const Dictionary &p_parameters);
	virtual Array get_formats() const;
	virtual FeedFormat get_format() const;

	virtual bool activate_feed();
	virtual void deactivate_feed();

	CameraFeed();
	~CameraFeed() override;
};

VARIANT_ENUM_CAST(CameraFeed::FeedDataType)
VARIANT_ENUM_CAST(CameraFeed::FeedPosition)
