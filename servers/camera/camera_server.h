#pragma once

// The engine-wide registry of camera feeds: the feeds in the order they were
// added, the ids handed to new feeds, lookups by index and by id, and the
// signals that tell listeners when a feed comes or goes. Queries are refused
// until feed monitoring is switched on; registering and removing are not.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class CameraFeed;

class CameraServer : public Object {
	OVCLASS(CameraServer, Object);

public:
	enum FeedImage {
		FEED_RGBA_IMAGE = 0,
		FEED_YCBCR_IMAGE = 0,
		FEED_Y_IMAGE = 0,
		FEED_CBCR_IMAGE = 1,
		FEED_IMAGES = 2
	};

	typedef CameraServer *(*CreateFunc)();

private:
	static CameraServer *singleton;
	static CreateFunc create_func;

protected:
	// Guards `feeds`: a platform server adds and removes feeds from its device
	// notifications while scripts query the list.
	mutable Mutex mutex;
	bool monitoring_feeds = false;
	Vector<Ref<CameraFeed>> feeds;

	static void _bind_methods();

	template <typename T>
	static CameraServer *_create_builtin() {
		return memnew(T);
	}

public:
	static CameraServer *get_singleton() { return singleton; }

	template <typename T>
	static void make_default() {
		create_func = _create_builtin<T>;
	}

	static CameraServer *create();

	virtual void set_monitoring_feeds(bool p_monitoring_feeds);
	bool is_monitoring_feeds() const { return monitoring_feeds; }

	// The smallest positive id that no live feed holds.
	int get_free_id();
	// Hands a new feed the smallest free id and holds it until the feed
	// releases it, so that feeds made one after the other never share an id,
	// whether or not a camera server exists yet.
	static int reserve_feed_id();
	static void release_feed_id(int p_id);

	Ref<CameraFeed> get_feed(int p_index);
	int get_feed_count();
	TypedArray<CameraFeed> get_feeds();
	Ref<CameraFeed> get_feed_by_id(int p_id);

	void add_feed(const Ref<CameraFeed> &p_feed);
	void remove_feed(const Ref<CameraFeed> &p_feed);

	// The first server made becomes the engine's singleton; another one (a
	// script's) never replaces it, and only the singleton's own destruction
	// clears it.
	CameraServer();
	~CameraServer() override;
};

VARIANT_ENUM_CAST(CameraServer::FeedImage)
