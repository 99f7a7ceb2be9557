#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/templates/hashfuncs.h"

#include <cstring>

PackedData *PackedData::singleton = nullptr;

// The simplified path without one leading "res://".
static String _relative_pack_path(const String &p_path) {
	String path = p_path.simplify_path();
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	return path;
}

PackedData::PathDigest::PathDigest(const String &p_path) {
	const CharString cs = _relative_pack_path(p_path).utf8();
	uint8_t digest[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), (uint64_t)cs.length(), digest);
	memcpy(&a, digest, sizeof(uint64_t));
	memcpy(&b, digest + 8, sizeof(uint64_t));
}

PackedData::PathDigest PackedData::_digest(const String &p_path) const {
	{
		MutexLock cache_lock(digest_cache_mutex);
		for (const CachedDigest &cached : digest_cache) {
			if (!cached.path.is_empty() && cached.path == p_path) {
				return cached.digest;
			}
		}
	}
	const PathDigest digest(p_path);
	MutexLock cache_lock(digest_cache_mutex);
	CachedDigest &slot = digest_cache[digest_cache_next];
	slot.path = p_path;
	slot.digest = digest;
	digest_cache_next = (digest_cache_next + 1) % DIGEST_CACHE_SIZE;
	return digest;
}

uint32_t PackedData::PathDigest::hash() const {
	uint32_t h = hash_murmur3_one_32((uint32_t)a);
	h = hash_murmur3_one_32((uint32_t)b, h);
	h = hash_fmix32(h);
	return h == 0 ? 1 : h;
}

void PackedData::add_pack_source(PackSource *p_source) {
	if (p_source != nullptr) {
		RWLockWrite write(lock);
		sources.push_back(p_source);
	}
}

Error PackedData::add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	// The sources open files, which looks in the registry again: ask them
	// without holding the lock. Sources are only removed with the registry.
	Vector<PackSource *> sources_now;
	{
		RWLockRead read(lock);
		sources_now = sources;
	}
	for (PackSource *source : sources_now) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

bool PackedData::is_pack_path(const String &p_path) {
	String path = p_path.replace_char('\\', '/');
	if (path.begins_with("res://")) {
		path = path.substr(6);
	}
	// "/x", "C:/x", "user://x" and "res:///x" all leave "res://".
	if (path.is_absolute_path()) {
		return false;
	}
	return FileAccess::path_stays_inside_root(path, "");
}

// The tree node of the directory that holds p_relative (a path below the
// pack root); missing directories are made when p_create, else null.
static PackedData::PackedDirNode *_pack_dir_of(PackedData::PackedDirNode *p_root, const String &p_relative, bool p_create) {
	PackedData::PackedDirNode *cd = p_root;
	if (!p_relative.contains("/")) {
		return cd;
	}
	const Vector<String> ds = p_relative.get_base_dir().split("/");
	for (const String &part : ds) {
		PackedData::PackedDirNode **child = cd->subdirs.getptr(part);
		if (child) {
			cd = *child;
		} else if (p_create) {
			PackedData::PackedDirNode *pd = memnew(PackedData::PackedDirNode);
			pd->name = part;
			pd->parent = cd;
			cd->subdirs.insert(part, pd);
			cd = pd;
		} else {
			return nullptr;
		}
	}
	return cd;
}
void PackedData::add_path(const String &p_pack_path, const String &p_path, uint64_t p_ofs, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_delta) {
	ERR_FAIL_COND_MSG(!is_pack_path(p_path), vformat("Refusing entry '%s' of pack '%s': packs serve only paths inside \"res://\".", p_path, p_pack_path));
	const String relative = _relative_pack_path(p_path);
	const PathDigest key(relative);

	PackedFileEntry entry;
	entry.pack = p_pack_path;
	entry.offset = p_ofs;
	entry.size = p_size;
	if (p_md5) {
		memcpy(entry.md5, p_md5, sizeof(entry.md5));
	}
	entry.src = p_src;
	entry.encrypted = p_encrypted;
	entry.bundle = p_bundle;
	entry.delta = p_delta;

	RWLockWrite write(lock);
	const bool exists = files.has(key);

	if (p_delta) {
		// A patch never creates or replaces a file entry.
		if (!delta_patches.has(key)) {
			delta_patches.insert(key, Vector<PackedFileEntry>());
		}
		delta_patches[key].push_back(entry);
	} else if (p_replace_files || !exists) {
		files.insert(key, entry);
		// Patches registered before this file no longer apply to it.
		delta_patches.erase(key);
	}

	if (exists) {
		return;
	}
	// A new path: add its directories and its name to the tree.
	PackedDirNode *cd = _pack_dir_of(root, relative, true);
	const String filename = relative.get_file();
	if (!filename.is_empty()) {
		cd->files.insert(filename);
	}
}

void PackedData::remove_path(const String &p_path) {
	ERR_FAIL_COND_MSG(!is_pack_path(p_path), vformat("Refusing removal of '%s' by a pack: packs serve only paths inside \"res://\".", p_path));
	const String relative = _relative_pack_path(p_path);
	const PathDigest key(relative);

	RWLockWrite write(lock);
	if (!files.has(key)) {
		return;
	}
	PackedDirNode *cd = _pack_dir_of(root, relative, false);
	if (!cd) {
		return;
	}
	cd->files.erase(relative.get_file());
	// Directories stay, and so do the patches of the path.
	files.erase(key);
}

bool PackedData::has_path(const String &p_path) const {
	const PathDigest key = _digest(p_path);
	RWLockRead read(lock);
	return files.has(key);
}

bool PackedData::get_file_entry(const String &p_path, PackedFileEntry *r_entry) const {
	const PathDigest key = _digest(p_path);
	RWLockRead read(lock);
	const PackedFileEntry *entry = files.getptr(key);
	if (!entry) {
		return false;
	}
	if (r_entry) {
		*r_entry = *entry;
	}
	return true;
}

Ref<FileAccess> PackedData::try_open_path(const String &p_path) {
	// The source opens the pack file, which may itself be packed: call it
	// with a copy of the entry and without the lock.
	PackedFileEntry entry;
	if (!get_file_entry(p_path, &entry)) {
		return Ref<FileAccess>();
	}
	return entry.src->get_file(p_path, &entry);
}

Ref<DirAccess> PackedData::try_open_directory(const String &p_path) {
	Ref<DirAccess> da = memnew(DirAccessPack);
	if (da->change_dir(p_path) != OK) {
		da = Ref<DirAccess>();
	}
	return da;
}

bool PackedData::has_directory(const String &p_path) {
	return try_open_directory(p_path).is_valid();
}

// Most packs carry no patches: then no path needs hashing to know it has none.

Vector<PackedData::PackedFileEntry> PackedData::get_delta_patches(const String &p_path) const {
	{
		RWLockRead read(lock);
		if (delta_patches.is_empty()) {
			return Vector<PackedFileEntry>();
		}
	}
	const PathDigest key = _digest(p_path);
	RWLockRead read(lock);
	const Vector<PackedFileEntry> *patches = delta_patches.getptr(key);
	return patches ? *patches : Vector<PackedFileEntry>();
}

bool PackedData::has_delta_patches(const String &p_path) const {
	{
		RWLockRead read(lock);
		if (delta_patches.is_empty()) {
			return false;
		}
	}
	const PathDigest key = _digest(p_path);
	RWLockRead read(lock);
	const Vector<PackedFileEntry> *patches = delta_patches.getptr(key);
	return patches && !patches->is_empty();
}

void PackedData::_free_tree() {
	// Children before their parent, with an explicit stack: a pack decides
	// how deep the tree goes.
	Vector<PackedDirNode *> stack;
	Vector<PackedDirNode *> order;
	if (root) {
		stack.push_back(root);
	}
	while (!stack.is_empty()) {
		PackedDirNode *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		order.push_back(node);
		for (const KeyValue<String, PackedDirNode *> &E : node->subdirs) {
			stack.push_back(E.value);
		}
	}
	for (int64_t i = order.size() - 1; i >= 0; i--) {
		memdelete(order[i]);
	}
	root = nullptr;
}

PackedData::PackedData() {
	root = memnew(PackedDirNode);
	if (singleton == nullptr) {
		singleton = this;
	}
	add_pack_source(memnew(PackedSourcePCK));
}

PackedData::~PackedData() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	sources.clear();
	_free_tree();
}

/* PackedSourceDirectory */

// Deeper folders than this are not walked: a link that points up the tree
// would otherwise be followed without end.
static constexpr int MAX_PACKED_DIRECTORY_DEPTH = 64;

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	add_directory(p_path, p_replace_files);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedData::PackedFileEntry *p_file) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_null()) {
		return ret;
	}
	// A file that will not open is no file: the caller falls back to the
	// native file system, which reports the failure.
	if (ret->reopen_path(p_path, FileAccess::READ) != OK) {
		return Ref<FileAccess>();
	}
	return ret;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files, int p_depth) {
	ERR_FAIL_COND_MSG(p_depth > MAX_PACKED_DIRECTORY_DEPTH, vformat("Folder '%s' is nested too deeply to be served as a pack.", p_path));
	PackedData *packs = PackedData::get_singleton();
	ERR_FAIL_NULL(packs);
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	const uint8_t md5[16] = {};
	for (const String &file : da->get_files()) {
		const String file_path = p_path.path_join(file);
		packs->add_path(p_path, file_path, 0, 0, md5, this, p_replace_files, false, false, false);
	}
	for (const String &subdir : da->get_directories()) {
		add_directory(p_path.path_join(subdir), p_replace_files, p_depth + 1);
	}
}

/* DirAccessPack */

DirAccessPack::DirAccessPack() {
	PackedData *packs = PackedData::get_singleton();
	current_dir = packs ? packs->root : nullptr;
}

PackedData::PackedDirNode *DirAccessPack::_find_dir(const String &p_dir) const {
	String nd = p_dir.replace_char('\\', '/');

	if (nd == "..") {
		return current_dir ? current_dir->parent : nullptr;
	}

	const bool absolute = nd.begins_with("res://");
	if (absolute) {
		nd = nd.replace_first("res://", "");
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}

	PackedData::PackedDirNode *pd = nullptr;
	if (nd.begins_with("/")) {
		nd = nd.replace_first("/", "");
		pd = PackedData::get_singleton()->root;
	} else if (absolute) {
		pd = PackedData::get_singleton()->root;
	} else {
		pd = current_dir;
	}
	if (!pd) {
		return nullptr;
	}

	for (const String &p : nd.split("/")) {
		if (p == "." || p.is_empty()) {
			continue;
		}
		if (p == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
			continue;
		}
		PackedData::PackedDirNode **child = pd->subdirs.getptr(p);
		if (!child) {
			return nullptr;
		}
		pd = *child;
	}
	return pd;
}

Error DirAccessPack::list_dir_begin() {
	pending_dirs.clear();
	pending_files.clear();
	PackedData *packs = PackedData::get_singleton();
	if (!packs || !current_dir) {
		return OK;
	}
	RWLockRead read(packs->lock);
	for (const KeyValue<String, PackedData::PackedDirNode *> &E : current_dir->subdirs) {
		pending_dirs.push_back(E.key);
	}
	for (const String &file : current_dir->files) {
		pending_files.push_back(file);
	}
	return OK;
}

String DirAccessPack::get_next() {
	if (pending_dirs.front()) {
		current_is_directory = true;
		const String name = pending_dirs.front()->get();
		pending_dirs.erase(pending_dirs.front());
		return name;
	}
	if (pending_files.front()) {
		current_is_directory = false;
		const String name = pending_files.front()->get();
		pending_files.erase(pending_files.front());
		return name;
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	pending_dirs.clear();
	pending_files.clear();
}

Error DirAccessPack::change_dir(const String &p_dir) {
	PackedData *packs = PackedData::get_singleton();
	if (!packs) {
		return ERR_INVALID_PARAMETER;
	}
	RWLockRead read(packs->lock);
	PackedData::PackedDirNode *pd = _find_dir(p_dir);
	if (!pd) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = pd;
	return OK;
}

String DirAccessPack::get_current_dir(bool p_include_drive) const {
	PackedData *packs = PackedData::get_singleton();
	if (!packs || !current_dir) {
		return "res://";
	}
	RWLockRead read(packs->lock);
	String p = current_dir->name;
	for (const PackedData::PackedDirNode *pd = current_dir->parent; pd; pd = pd->parent) {
		p = pd->name.path_join(p);
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(const String &p_file) {
	PackedData *packs = PackedData::get_singleton();
	if (!packs) {
		return false;
	}
	RWLockRead read(packs->lock);
	const PackedData::PackedDirNode *pd = _find_dir(p_file.get_base_dir());
	if (!pd) {
		return false;
	}
	return pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(const String &p_dir) {
	PackedData *packs = PackedData::get_singleton();
	if (!packs) {
		return false;
	}
	RWLockRead read(packs->lock);
	return _find_dir(p_dir) != nullptr;
}
