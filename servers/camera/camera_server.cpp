#include "servers/camera/camera_server.h"

#include "core/object/class_db_binding.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "servers/camera/camera_feed.h"

CameraServer *CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::create_func = nullptr;

// The signal names, made once (thread-safe function statics) and kept to the end.
static const StringName &_feed_added_name() {
	static const StringName name("camera_feed_added", true);
	return name;
}

static const StringName &_feed_removed_name() {
	static const StringName name("camera_feed_removed", true);
	return name;
}

#define MONITORING_FEEDS_MESSAGE "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first."

// The ids of the feeds alive now. Feeds are made on any thread (a platform
// layer's device notifications), so the set has its own lock.
static BinaryMutex feed_ids_mutex;
static HashSet<int> feed_ids_in_use;

static int _smallest_free_feed_id() {
	int id = 1;
	while (feed_ids_in_use.has(id)) {
		id++;
	}
	return id;
}

int CameraServer::get_free_id() {
	MutexLock lock(feed_ids_mutex);
	return _smallest_free_feed_id();
}

int CameraServer::reserve_feed_id() {
	MutexLock lock(feed_ids_mutex);
	const int id = _smallest_free_feed_id();
	feed_ids_in_use.insert(id);
	return id;
}

void CameraServer::release_feed_id(int p_id) {
	MutexLock lock(feed_ids_mutex);
	feed_ids_in_use.erase(p_id);
}

void CameraServer::_bind_methods() {
	ClassDB::bind_method("set_monitoring_feeds", &CameraServer::set_monitoring_feeds);
	ClassDB::bind_method("is_monitoring_feeds", &CameraServer::is_monitoring_feeds);
	ClassDB::bind_method("get_feed", &CameraServer::get_feed);
	ClassDB::bind_method("get_feed_count", &CameraServer::get_feed_count);
	ClassDB::bind_method("feeds", &CameraServer::get_feeds);
	ClassDB::bind_method("add_feed", &CameraServer::add_feed);
	ClassDB::bind_method("remove_feed", &CameraServer::remove_feed);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "monitoring_feeds"), "set_monitoring_feeds", "is_monitoring_feeds");
	ADD_PROPERTY_DEFAULT("monitoring_feeds", false);

	ADD_SIGNAL(MethodInfo("camera_feed_added", PropertyInfo(Variant::INT, "id")));
	ADD_SIGNAL(MethodInfo("camera_feed_removed", PropertyInfo(Variant::INT, "id")));
	ADD_SIGNAL(MethodInfo("camera_feeds_updated"));

	BIND_ENUM_CONSTANT(FEED_RGBA_IMAGE);
	BIND_ENUM_CONSTANT(FEED_YCBCR_IMAGE);
	BIND_ENUM_CONSTANT(FEED_Y_IMAGE);
	BIND_ENUM_CONSTANT(FEED_CBCR_IMAGE);
}

CameraServer *CameraServer::create() {
	if (create_func) {
		return create_func();
	}
	return memnew(CameraServer);
}

void CameraServer::set_monitoring_feeds(bool p_monitoring_feeds) {
	monitoring_feeds = p_monitoring_feeds;
}

Ref<CameraFeed> CameraServer::get_feed(int p_index) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_FEEDS_MESSAGE);
	MutexLock lock(mutex);
	ERR_FAIL_INDEX_V(p_index, feeds.size(), nullptr);
	return feeds[p_index];
}

int CameraServer::get_feed_count() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, 0, MONITORING_FEEDS_MESSAGE);
	MutexLock lock(mutex);
	return feeds.size();
}

TypedArray<CameraFeed> CameraServer::get_feeds() {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, {}, MONITORING_FEEDS_MESSAGE);
	TypedArray<CameraFeed> result;
	MutexLock lock(mutex);
	result.resize(feeds.size());
	for (int i = 0; i < feeds.size(); i++) {
		result[i] = feeds[i].ptr();
	}
	return result;
}

Ref<CameraFeed> CameraServer::get_feed_by_id(int p_id) {
	ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, MONITORING_FEEDS_MESSAGE);
	MutexLock lock(mutex);
	for (int i = 0; i < feeds.size(); i++) {
		if (feeds[i]->get_id() == p_id) {
			return feeds[i];
		}
	}
	return nullptr;
}

void CameraServer::add_feed(const Ref<CameraFeed> &p_feed) {
	ERR_FAIL_COND(p_feed.is_null());
	const int id = p_feed->get_id();
	{
		MutexLock lock(mutex);
		feeds.push_back(p_feed);
		print_verbose("CameraServer: Registered camera " + p_feed->get_name() + " with ID " + String::num_int64(id) + " and position " + String::num_int64(uint32_t(p_feed->get_position())) + " at index " + String::num_int64(feeds.size() - 1));
	}
	// Connections run outside the lock: one may query the server from
	// another thread that waits for it.
	emit_signal(_feed_added_name(), id);
}

void CameraServer::remove_feed(const Ref<CameraFeed> &p_feed) {
	Ref<CameraFeed> removed;
	{
		MutexLock lock(mutex);
		for (int i = 0; i < feeds.size(); i++) {
			if (feeds[i] == p_feed) {
				removed = feeds[i];
				print_verbose("CameraServer: Removed camera " + removed->get_name() + " with ID " + String::num_int64(removed->get_id()) + " and position " + String::num_int64(uint32_t(removed->get_position())));
				feeds.remove_at(i);
				break;
			}
		}
	}
	if (removed.is_null()) {
		return;
	}
	const int id = removed->get_id();
	// The server's reference goes with the entry; the feed is freed here when
	// nobody else holds it.
	removed.unref();
	emit_signal(_feed_removed_name(), id);
}

CameraServer::CameraServer() {
	if (singleton == nullptr) {
		singleton = this;
	}
}

CameraServer::~CameraServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
	MutexLock lock(mutex);
	feeds.clear();
}
