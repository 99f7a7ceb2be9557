#include "core/string/node_path.h"

#include "core/os/memory.h"
#include "core/os/spin_lock.h"
#include "core/templates/hashfuncs.h"

#include <atomic>

struct NodePath::Data {
	SafeRefCount refcount;
	Vector<StringName> path;
	Vector<StringName> subpath;
	StringName concatenated_path;
	StringName concatenated_subpath;
	bool absolute = false;
	std::atomic<bool> hash_cache_valid = false;
	uint32_t hash_cache = 0;
	// Guards the lazily filled caches: several threads may read one shared path.
	SpinLock cache_lock;
};

// Returns the cached name, filling the cache with p_compute's result on first use.
// The text is built outside the lock; a racing thread publishes the same name.
template <typename F>
static StringName _cached_name(StringName &r_cache, const SpinLock &p_lock, F p_compute) {
	p_lock.lock();
	StringName cached = r_cache;
	p_lock.unlock();
	if (cached != StringName()) {
		return cached;
	}

	StringName computed = p_compute();
	p_lock.lock();
	if (r_cache == StringName()) {
		r_cache = computed;
	} else {
		computed = r_cache;
	}
	p_lock.unlock();
	return computed;
}

static StringName _join_names(const Vector<StringName> &p_names, const char *p_separator) {
	String joined;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return StringName(joined);
}

void NodePath::unref() {
	if (data && data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_make_unique() {
	if (data == nullptr || data->refcount.get() <= 1) {
		return;
	}
	Data *copy = memnew(Data);
	copy->refcount.init(1);
	copy->path = data->path;
	copy->subpath = data->subpath;
	copy->absolute = data->absolute;
	unref();
	data = copy;
}

bool NodePath::is_absolute() const {
	return data && data->absolute;
}

int NodePath::get_name_count() const {
	return data ? (int)data->path.size() : 0;
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	return data ? (int)data->subpath.size() : 0;
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subpath : Vector<StringName>();
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (data->path.is_empty()) {
		return StringName();
	}
	const Vector<StringName> &names = data->path;
	return _cached_name(data->concatenated_path, data->cache_lock, [&names]() { return _join_names(names, "/"); });
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (data->subpath.is_empty()) {
		return StringName();
	}
	const Vector<StringName> &names = data->subpath;
	return _cached_name(data->concatenated_subpath, data->cache_lock, [&names]() { return _join_names(names, ":"); });
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire)) {
		return data->hash_cache;
	}

	const uint64_t a = get_concatenated_names().hash();
	const uint64_t b = get_concatenated_subnames().hash();
	uint32_t h = hash_one_uint64((a << 32) | b);
	if (!data->absolute) {
		h = h ^ 0xFFFFFFFF;
	}

	data->cache_lock.lock();
	if (!data->hash_cache_valid.load(std::memory_order_relaxed)) {
		data->hash_cache = h;
		data->hash_cache_valid.store(true, std::memory_order_release);
	}
	data->cache_lock.unlock();
	return h;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += String(get_concatenated_names());
	const String subpath = get_concatenated_subnames();
	if (!subpath.is_empty()) {
		ret += ":" + subpath;
	}
	return ret;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire) && p_path.data->hash_cache_valid.load(std::memory_order_acquire)) {
		if (data->hash_cache != p_path.data->hash_cache) {
			return false;
		}
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	const int64_t path_size = data->path.size();
	if (path_size != p_path.data->path.size()) {
		return false;
	}
	const int64_t subpath_size = data->subpath.size();
	if (subpath_size != p_path.data->subpath.size()) {
		return false;
	}
	for (int64_t i = 0; i < path_size; i++) {
		if (data->path[i] != p_path.data->path[i]) {
			return false;
		}
	}
	for (int64_t i = 0; i < subpath_size; i++) {
		if (data->subpath[i] != p_path.data->subpath[i]) {
			return false;
		}
	}
	return true;
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}
	unref();
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
	return *this;
}

NodePath NodePath::get_as_property_path() const {
	if (!data) {
		return NodePath();
	}
	if (data->path.is_empty()) {
		return *this;
	}
	Vector<StringName> new_subpath;
	new_subpath.push_back(get_concatenated_names());
	new_subpath.append_array(data->subpath);
	return NodePath(Vector<StringName>(), new_subpath, false);
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total_count = name_count + get_subname_count();

	if (p_begin < 0) {
		p_begin = MAX(p_begin, -total_count) + total_count;
	} else {
		p_begin = MIN(p_begin, total_count);
	}
	if (p_end < 0) {
		p_end = MAX(p_end, -total_count) + total_count;
	} else {
		p_end = MIN(p_end, total_count);
	}

	const Vector<StringName> names = get_names().slice(p_begin, p_end);
	const Vector<StringName> subnames = get_subnames().slice(MAX(p_begin - name_count, 0), MAX(p_end - name_count, 0));
	return NodePath(names, subnames, is_absolute() && p_begin == 0);
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> &src_names = data->path;
	const Vector<StringName> &dst_names = p_np.data->path;

	int64_t common = 0;
	while (common < src_names.size() && common < dst_names.size() && src_names[common] == dst_names[common]) {
		common++;
	}

	Vector<StringName> rel_names;
	const StringName up("..");
	for (int64_t i = common; i < src_names.size(); i++) {
		rel_names.push_back(up);
	}
	for (int64_t i = common; i < dst_names.size(); i++) {
		rel_names.push_back(dst_names[i]);
	}
	if (rel_names.is_empty()) {
		rel_names.push_back(StringName("."));
	}
	return NodePath(rel_names, p_np.get_subnames(), false);
}

NodePath NodePath::simplified() const {
	NodePath np = *this;
	np.simplify();
	return np;
}

void NodePath::prepend_period() {
	if (!data || data->path.is_empty() || data->path[0] == ".") {
		return;
	}
	_make_unique();
	data->path.insert(0, StringName("."));
	data->cache_lock.lock();
	data->concatenated_path = StringName();
	data->hash_cache_valid.store(false, std::memory_order_release);
	data->cache_lock.unlock();
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	_make_unique();
	Vector<StringName> &names = data->path;
	for (int64_t i = 0; i < names.size(); i++) {
		if (names.size() == 1) {
			break;
		}
		if (names[i] == ".") {
			names.remove_at(i);
			i--;
		} else if (i > 0 && names[i] == ".." && names[i - 1] != "." && names[i - 1] != "..") {
			// Drop the name and the one it climbs out of.
			names.remove_at(i - 1);
			names.remove_at(i - 1);
			i -= 2;
			if (names.is_empty()) {
				names.push_back(StringName("."));
				break;
			}
		}
	}
	data->cache_lock.lock();
	data->concatenated_path = StringName();
	data->hash_cache_valid.store(false, std::memory_order_release);
	data->cache_lock.unlock();
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init(1);
	data->path = p_path;
	data->absolute = p_absolute;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init(1);
	data->path = p_path;
	data->subpath = p_subpath;
	data->absolute = p_absolute;
}

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}
	const char32_t *src = p_path.get_data();
	const int len = p_path.length();
	const bool absolute = src[0] == '/';

	// Sub-names: everything after the first ":", separated by ":".
	Vector<StringName> subpath;
	int names_end = p_path.find_char(':');
	if (names_end >= 0) {
		int from = names_end + 1;
		for (int i = from; i <= len; i++) {
			if (i < len && src[i] != ':') {
				continue;
			}
			if (i == from) {
				if (i == len) {
					break; // One trailing ":" is allowed.
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			subpath.push_back(StringName(p_path.substr(from, i - from)));
			from = i + 1;
		}
	} else {
		names_end = len;
	}

	// Names: the runs between "/" before the first ":".
	Vector<StringName> path;
	int from = absolute ? 1 : 0;
	for (int i = from; i <= names_end; i++) {
		if (i < names_end && src[i] != '/') {
			continue;
		}
		if (i > from) {
			path.push_back(StringName(p_path.substr(from, i - from)));
		}
		from = i + 1;
	}

	if (path.is_empty() && subpath.is_empty() && !absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init(1);
	data->path = path;
	data->subpath = subpath;
	data->absolute = absolute;
}

NodePath::~NodePath() {
	unref();
}
