#include "modules/ovscript/ovscript_cache.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/mutex.h"
#include "core/templates/rb_map.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_parser.h"

// The cache lock: one plain mutex, taken through a per-thread count so that
// the cache's operations may call each other (and the parse, analysis and
// compile they start may come back into the cache) on one thread.
namespace {

BinaryMutex cache_mutex;

struct CacheLockRecord {
	MutexLock<BinaryMutex> *lock = nullptr;
	uint32_t count = 0;
};

thread_local CacheLockRecord cache_lock_record;

class CacheLock {
public:
	CacheLock() {
		if (cache_lock_record.count++ == 0) {
			cache_lock_record.lock = memnew(MutexLock<BinaryMutex>(cache_mutex));
		}
	}
	~CacheLock() {
		if (--cache_lock_record.count == 0) {
			memdelete(cache_lock_record.lock);
			cache_lock_record.lock = nullptr;
		}
	}
};

} // namespace

/* OVScriptParserRef */

Error OVScriptParserRef::raise_status(Status p_new_status) {
	ERR_FAIL_COND_V(clearing, ERR_BUG);
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);

	while (last_error == OK && status < p_new_status) {
		switch (status) {
			case EMPTY: {
				// The work of a status starts after the status is recorded, so a
				// request made from inside the step returns at once.
				get_parser()->clear();
				status = PARSED;
				const String remapped_path = ResourceLoader::path_remap(path);
				if (remapped_path.get_extension().to_lower() == "ovc") {
					const Vector<uint8_t> tokens = OVScriptCache::get_binary_tokens(remapped_path);
					source_hash = OVScriptCache::hash_token_buffer(tokens);
					last_error = parser->parse_binary_tokens(tokens, path);
				} else {
					const String source = OVScriptCache::get_source_code(remapped_path);
					source_hash = source.hash();
					last_error = parser->parse(source, path);
				}
			} break;
			case PARSED: {
				status = INHERITANCE_RESOLVED;
				last_error = get_analyzer()->resolve_inheritance();
			} break;
			case INHERITANCE_RESOLVED: {
				status = INTERFACE_RESOLVED;
				last_error = get_analyzer()->resolve_interface();
			} break;
			case INTERFACE_RESOLVED: {
				status = FULLY_RESOLVED;
				last_error = get_analyzer()->resolve_body();
			} break;
			case FULLY_RESOLVED: {
				return OK;
			}
		}
	}
	return last_error;
}

OVScriptParser *OVScriptParserRef::get_parser() {
	if (!parser) {
		parser = memnew(OVScriptParser);
	}
	return parser;
}

OVScriptAnalyzer *OVScriptParserRef::get_analyzer() {
	if (!analyzer) {
		analyzer = memnew(OVScriptAnalyzer(get_parser()));
	}
	return analyzer;
}

void OVScriptParserRef::clear() {
	if (clearing) {
		return;
	}
	clearing = true;
	OVScriptParser *lparser = parser;
	OVScriptAnalyzer *lanalyzer = analyzer;
	parser = nullptr;
	analyzer = nullptr;
	status = EMPTY;
	last_error = OK;
	source_hash = 0;
	clearing = false;
	// The analyzer works over the parser: it goes first.
	if (lanalyzer) {
		memdelete(lanalyzer);
	}
	if (lparser) {
		memdelete(lparser);
	}
}

OVScriptParserRef::~OVScriptParserRef() {
	clear();
	if (!abandoned) {
		CacheLock lock;
		if (OVScriptCache::singleton) {
			OVScriptCache::singleton->parser_refs.erase(path);
		}
	}
}

/* OVScriptCache */

OVScriptCache *OVScriptCache::singleton = nullptr;

Ref<OVScriptParserRef> OVScriptCache::get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	CacheLock lock;
	Ref<OVScriptParserRef> ref;
	if (!singleton) {
		r_error = ERR_UNCONFIGURED;
		return ref;
	}
	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner].insert(p_path);
		singleton->dependents[p_path].insert(p_owner);
	}
	OVScriptParserRef **existing = singleton->parser_refs.getptr(p_path);
	if (existing) {
		if (!*existing || !(*existing)->reference()) {
			r_error = ERR_INVALID_DATA;
			return ref;
		}
		// reference() took the count; hand it over to the Ref.
		ref = Ref<OVScriptParserRef>(*existing);
		(*existing)->unreference();
		r_error = ref->raise_status(p_status);
		return ref;
	}
	const String remapped_path = ResourceLoader::path_remap(p_path);
	if (!FileAccess::exists(remapped_path)) {
		r_error = ERR_FILE_NOT_FOUND;
		return ref;
	}
	ref.instantiate();
	ref->path = p_path;
	singleton->parser_refs[p_path] = ref.ptr();
	r_error = ref->raise_status(p_status);
	return ref;
}

bool OVScriptCache::has_parser(const String &p_path) {
	CacheLock lock;
	return singleton && singleton->parser_refs.has(p_path);
}

void OVScriptCache::remove_parser(const String &p_path) {
	CacheLock lock;
	if (!singleton) {
		return;
	}
	OVScriptParserRef **existing = singleton->parser_refs.getptr(p_path);
	if (existing) {
		if (*existing) {
			(*existing)->abandoned = true;
			singleton->abandoned_parser_refs[p_path].push_back((*existing)->get_instance_id());
		}
	}
	singleton->parser_refs.erase(p_path);
	const HashSet<String> owners = singleton->dependents[p_path];
	singleton->dependents.erase(p_path);
	for (const String &owner : owners) {
		remove_parser(owner);
	}
}

void OVScriptCache::rename_script(const String &p_from, const String &p_to) {
	if (!singleton || p_from == p_to || p_from.is_empty()) {
		return;
	}
	CacheLock lock;
	if (singleton->cleared) {
		return;
	}
	remove_parser(p_from);
	if (singleton->outline_scripts.has(p_from)) {
		singleton->outline_scripts[p_to] = singleton->outline_scripts[p_from];
	}
	singleton->outline_scripts.erase(p_from);
	if (singleton->compiled_scripts.has(p_from)) {
		singleton->compiled_scripts[p_to] = singleton->compiled_scripts[p_from];
	}
	singleton->compiled_scripts.erase(p_from);
}

bool OVScriptCache::begin_script_request(const String &p_path, const String &p_owner, Error &r_error) {
	r_error = OK;
	if (!singleton) {
		r_error = ERR_UNCONFIGURED;
		return false;
	}
	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner].insert(p_path);
	}
	return true;
}

Ref<OVScript> OVScriptCache::get_outline_script(const String &p_path, Error &r_error, const String &p_owner) {
	CacheLock lock;
	if (!begin_script_request(p_path, p_owner, r_error)) {
		return Ref<OVScript>();
	}
	if (singleton->compiled_scripts.has(p_path)) {
		return singleton->compiled_scripts[p_path];
	}
	if (singleton->outline_scripts.has(p_path)) {
		return singleton->outline_scripts[p_path];
	}

	const String remapped_path = ResourceLoader::path_remap(p_path);
	Ref<OVScript> script;
	script.instantiate();
	script->set_path_cache(p_path);
	if (remapped_path.get_extension().to_lower() == "ovc") {
		const Vector<uint8_t> tokens = get_binary_tokens(remapped_path);
		if (tokens.is_empty()) {
			r_error = ERR_FILE_CANT_READ;
		}
		script->set_token_stream(tokens);
	} else {
		r_error = script->load_source_code(remapped_path);
	}
	if (r_error != OK) {
		return Ref<OVScript>();
	}

	Ref<OVScriptParserRef> parser_ref = get_parser(p_path, OVScriptParserRef::PARSED, r_error);
	if (r_error == OK && parser_ref.is_valid()) {
		OVScriptCompiler::create_subclass_scripts(script.ptr(), parser_ref->get_parser()->get_root_class(), true);
	}
	singleton->outline_scripts[p_path] = script;
	return script;
}

Ref<OVScript> OVScriptCache::get_compiled_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	CacheLock lock;
	if (!begin_script_request(p_path, p_owner, r_error)) {
		return Ref<OVScript>();
	}
	Ref<OVScript> script;
	if (singleton->compiled_scripts.has(p_path)) {
		script = singleton->compiled_scripts[p_path];
		if (!p_update_from_disk) {
			return script;
		}
	}
	if (script.is_null()) {
		script = get_outline_script(p_path, r_error);
		if (script.is_null()) {
			return script;
		}
	}

	const String remapped_path = ResourceLoader::path_remap(p_path);
	if (p_update_from_disk) {
		if (remapped_path.get_extension().to_lower() == "ovc") {
			const Vector<uint8_t> tokens = get_binary_tokens(remapped_path);
			if (tokens.is_empty()) {
				r_error = ERR_FILE_CANT_READ;
			} else {
				script->set_token_stream(tokens);
			}
		} else {
			r_error = script->load_source_code(remapped_path);
		}
	}
	if (r_error == OK) {
		// While this thread sleeps in the worker pool during the reload, other
		// threads may use the cache.
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(*cache_lock_record.lock);
		r_error = script->reload(true);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	}
	singleton->compiled_scripts[p_path] = script;
	singleton->outline_scripts.erase(p_path);
	script->set_path_cache(String());
	script->set_path(p_path, true);
	return script;
}

Ref<OVScript> OVScriptCache::find_cached_script(const String &p_path) {
	CacheLock lock;
	if (!singleton) {
		return Ref<OVScript>();
	}
	if (singleton->compiled_scripts.has(p_path)) {
		return singleton->compiled_scripts[p_path];
	}
	if (singleton->outline_scripts.has(p_path)) {
		return singleton->outline_scripts[p_path];
	}
	return Ref<OVScript>();
}

Error OVScriptCache::complete_dependencies(const String &p_owner) {
	CacheLock lock;
	if (!singleton) {
		return ERR_UNCONFIGURED;
	}
	const Ref<OVScript> owner_script = find_cached_script(p_owner);
	singleton->compiled_scripts[p_owner] = owner_script;
	singleton->outline_scripts.erase(p_owner);

	Error result = OK;
	const HashSet<String> paths = singleton->dependencies[p_owner];
	for (const String &path : paths) {
		Error err = OK;
		get_compiled_script(path, err);
		if (err != OK) {
			result = err;
		}
	}
	singleton->dependencies.erase(p_owner);
	return result;
}

void OVScriptCache::add_static_script(const Ref<OVScript> &p_script) {
	ERR_FAIL_COND_MSG(p_script.is_null(), "Trying to cache empty script as static.");
	ERR_FAIL_COND_MSG(!p_script->is_valid(), "Trying to cache non-compiled script as static.");
	CacheLock lock;
	if (singleton) {
		singleton->static_scripts[p_script->qualified_name] = p_script;
	}
}

String OVScriptCache::get_source_code(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V(err, "");
	const uint64_t len = f->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(len + 1);
	uint8_t *w = buffer.ptrw();
	const uint64_t r = f->get_buffer(w, len);
	ERR_FAIL_COND_V(r != len, "");
	w[len] = 0;
	String source;
	if (source.append_utf8((const char *)w, len) != OK) {
		ERR_FAIL_V_MSG("", "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	return source;
}

Vector<uint8_t> OVScriptCache::get_binary_tokens(const String &p_path) {
	Vector<uint8_t> buffer;
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, buffer, "Failed to open binary OVScript file '" + p_path + "'.");
	const uint64_t len = f->get_length();
	buffer.resize(len);
	const uint64_t read = f->get_buffer(buffer.ptrw(), buffer.size());
	ERR_FAIL_COND_V_MSG(read != len, Vector<uint8_t>(), "Failed to read binary OVScript file '" + p_path + "'.");
	return buffer;
}

void OVScriptCache::register_outline_script(const String &p_path, const Ref<OVScript> &p_script) {
	CacheLock lock;
	if (singleton && find_cached_script(p_path).is_null()) {
		singleton->outline_scripts[p_path] = p_script;
	}
}

uint32_t OVScriptCache::hash_token_buffer(const Vector<uint8_t> &p_buffer) {
	uint32_t h = 5381;
	for (uint8_t b : p_buffer) {
		h = (h * 33) ^ b;
	}
	return h;
}

void OVScriptCache::clear() {
	if (!singleton) {
		return;
	}
	CacheLock lock;
	if (singleton->cleared) {
		return;
	}
	singleton->cleared = true;
	singleton->dependents.clear();

	for (const KeyValue<String, Vector<ObjectID>> &E : singleton->abandoned_parser_refs) {
		for (const ObjectID &id : E.value) {
			Ref<OVScriptParserRef> ref(Object::cast_to<OVScriptParserRef>(ObjectDB::get_instance(id)));
			if (ref.is_valid()) {
				ref->clear();
			}
		}
	}
	singleton->abandoned_parser_refs.clear();

	// Cleared in address order, each held while it is cleared.
	RBMap<OVScriptParserRef *, Ref<OVScriptParserRef>> refs;
	for (const KeyValue<String, OVScriptParserRef *> &E : singleton->parser_refs) {
		if (E.value && E.value->reference()) {
			Ref<OVScriptParserRef> ref(E.value);
			E.value->unreference();
			refs.insert(E.value, ref);
		}
	}
	singleton->parser_refs.clear();
	for (const KeyValue<OVScriptParserRef *, Ref<OVScriptParserRef>> &E : refs) {
		E.value->clear();
	}
	refs.clear();

	singleton->outline_scripts.clear();
	singleton->compiled_scripts.clear();
	singleton->static_scripts.clear();
}

OVScriptCache::OVScriptCache() {
	singleton = this;
}

OVScriptCache::~OVScriptCache() {
	if (!cleared) {
		clear();
	}
	singleton = nullptr;
}
