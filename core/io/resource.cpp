#include "core/io/resource.h"

#include "core/extension/ov_extension_class.h"
#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

void (*Resource::configuration_warning_hook)() = nullptr;
Node *(*Resource::local_scene_provider)() = nullptr;

thread_local Resource::DuplicateRemapCacheT *Resource::thread_duplicate_remap_cache = nullptr;
thread_local bool Resource::thread_duplicate_remap_cache_needs_deallocation = false;

namespace {

// The scene-id generator of each thread: seed 0 until first use.
thread_local RandomPCG scene_id_generator(0, RandomPCG::DEFAULT_INC);

const StringName &_changed_name() {
	static const StringName name("changed", true);
	return name;
}

constexpr char scene_id_characters[] = "abcdefghijklmnopqrstuvwxy012345678";
constexpr uint32_t scene_id_base = 34;

// Whether the caller is a loading thread other than the main thread, whose
// "changed" traffic goes through the resource loader.
bool _changed_goes_through_loader() {
	return ResourceLoader::is_within_load() && !Thread::is_main_thread();
}

} // namespace

/* Resource: text form, path and identity */

String Resource::_class_to_string() const {
	String text;
	if (!name.is_empty()) {
		text = name + " ";
	}
	return text + "(" + path_cache + "):" + RefCounted::_class_to_string();
}

String Resource::get_base_extension() const {
	return "res";
}

void Resource::_register_custom_data_to_classdb() {
	_add_base_extension("res", get_class_static());
}

void Resource::_add_base_extension(const char *p_extension, const StringName &p_class) {
	ClassDB::add_resource_base_extension(StringName(p_extension), p_class);
}

void Resource::_resource_path_changed() {
}

void Resource::_on_local_scene_reset() {
}

bool Resource::editor_can_reload_from_file() {
	return true;
}

void Resource::reset_state() {
	_ovvirtual__reset_state_call();
}

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (path_cache == p_path) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}

	{
		MutexLock lock(ResourceCache::mutex);

		// A refused path leaves the resource with its old path and cache entry.
		Ref<Resource> existing = ResourceCache::get_ref(p_path);
		if (existing.is_valid() && !p_take_over) {
			ERR_FAIL_MSG(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
		}

		if (!path_cache.is_empty()) {
			// A resource loaded past the cache may share the path of the cached
			// one: only this resource's own entry goes.
			Resource **entry = ResourceCache::entries.getptr(path_cache);
			if (entry && *entry == this) {
				ResourceCache::entries.erase(path_cache);
			}
		}
		path_cache = String();

		if (existing.is_valid()) {
			existing->path_cache = String();
			ResourceCache::entries.erase(p_path);
		}

		path_cache = p_path;
		if (!path_cache.is_empty()) {
			ResourceCache::entries[path_cache] = this;
		}
	}

	_resource_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	_ovvirtual__set_path_cache_call(p_path);
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

String Resource::generate_scene_unique_id() {
	RandomPCG &generator = scene_id_generator;
	if (generator.get_seed() == 0) {
		// Seed from the moment: MurmurHash3 block steps over the clock, the
		// date and one value of the global generator.
		uint64_t ticks = 0;
		OS::DateTime date;
		if (OS *os = OS::get_singleton()) {
			ticks = os->get_ticks_usec();
			date = os->get_datetime();
		}
		uint32_t hash = 0x7F07C65;
		hash = hash_murmur3_one_32((uint32_t)ticks, hash);
		hash = hash_murmur3_one_32((uint32_t)date.year, hash);
		hash = hash_murmur3_one_32(date.month, hash);
		hash = hash_murmur3_one_32(date.day, hash);
		hash = hash_murmur3_one_32(date.hour, hash);
		hash = hash_murmur3_one_32(date.minute, hash);
		hash = hash_murmur3_one_32(date.second, hash);
		hash = hash_murmur3_one_32(Math::rand(), hash);
		generator.seed(hash);
	}

	uint32_t random = generator.rand();
	char32_t characters[6];
	for (int i = 0; i < 5; i++) {
		characters[i] = (char32_t)scene_id_characters[random % scene_id_base];
		random /= scene_id_base;
	}
	characters[5] = 0;
	return String(characters);
}

void Resource::seed_scene_unique_ids(uint32_t p_seed) {
	scene_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = p_id[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
			is_valid = false;
			scene_unique_id = generate_scene_unique_id();
			break;
		}
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

void Resource::set_id_for_path(const String &p_referrer_path, const String &p_id) {
}

String Resource::get_id_for_path(const String &p_referrer_path) const {
	return String();
}

void Resource::set_translation_remapped(bool p_remapped) {
	MutexLock lock(ResourceCache::mutex);
	if (remapped_list.in_list() == p_remapped) {
		return;
	}
	if (p_remapped) {
		ResourceCache::translation_remapped_list.add(&remapped_list);
	} else {
		ResourceCache::translation_remapped_list.remove(&remapped_list);
	}
}

/* Local to scene */

void Resource::set_local_to_scene(bool p_enable) {
	local_to_scene = p_enable;
}

Node *Resource::get_local_scene() const {
	// The scene may have been freed since: only a live one is handed out.
	if (local_scene && ObjectDB::get_instance(local_scene_id)) {
		return local_scene;
	}
	if (local_scene_provider) {
		return local_scene_provider();
	}
	return nullptr;
}

void Resource::setup_local_to_scene() {
	static const StringName requested_name("setup_local_to_scene_requested", true);
	emit_signal(requested_name);
	_ovvirtual__setup_local_to_scene_call();
}

void Resource::notify_configuration_warning() {
	if (configuration_warning_hook) {
		configuration_warning_hook();
	}
}

/* The "changed" signal */

void Resource::_emit_changed_now() {
	if (_changed_goes_through_loader()) {
		ResourceLoader::resource_changed_emit(this);
		return;
	}
	emit_signal(_changed_name());
}

void Resource::emit_changed() {
	if (changed_signal_state != CHANGED_SIGNAL_FREE) {
		changed_signal_state = CHANGED_SIGNAL_PENDING;
		return;
	}
	_emit_changed_now();
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (_changed_goes_through_loader()) {
		ResourceLoader::resource_changed_connect(this, p_callable, p_flags);
		return;
	}
	if (!is_connected(_changed_name(), p_callable) || (p_flags & CONNECT_REFERENCE_COUNTED)) {
		connect(_changed_name(), p_callable, p_flags);
	}
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (_changed_goes_through_loader()) {
		ResourceLoader::resource_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected(_changed_name(), p_callable)) {
		disconnect(_changed_name(), p_callable);
	}
}

void Resource::hold_changed_signal() {
	if (changed_signal_state == CHANGED_SIGNAL_FREE) {
		changed_signal_state = CHANGED_SIGNAL_HELD;
	}
}

void Resource::release_changed_signal() {
	const ChangedSignalState state = changed_signal_state;
	changed_signal_state = CHANGED_SIGNAL_FREE;
	if (state == CHANGED_SIGNAL_PENDING) {
		_emit_changed_now();
	}
}

/* Data */

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}

	hold_changed_signal();
	reset_state();

	List<PropertyInfo> plist;
	p_resource->get_property_list(&plist);
	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
			continue;
		}
		set(E.name, p_resource->get(E.name));
	}

	release_changed_signal();
	return OK;
}

void Resource::reload_from_file() {
	const String path = get_path();
	if (!path.is_resource_file()) {
		return;
	}
	Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_null()) {
		return;
	}
	copy_from(loaded);
}

RID Resource::get_rid() const {
	RID ret;
	if (_ovvirtual__get_rid_call(ret)) {
		return ret;
	}
	if (_get_extension() && _get_extension()->get_rid) {
		return RID::from_uint64(_get_extension()->get_rid(_get_extension_instance()));
	}
	return RID();
}

/* Duplication */

namespace {

// Hides the calling thread's duplication scope from the code run while it
// lives (construction, getters, setters, script assignment), so that a
// duplicate called there starts a scope of its own; restores it afterwards.
class DuplicationScopeHider {
	Resource::DuplicateRemapCacheT *&scope;
	bool &needs_deallocation;
	Resource::DuplicateRemapCacheT *saved_scope;
	bool saved_needs_deallocation;

public:
	DuplicationScopeHider(Resource::DuplicateRemapCacheT *&r_scope, bool &r_needs_deallocation) :
			scope(r_scope), needs_deallocation(r_needs_deallocation), saved_scope(r_scope), saved_needs_deallocation(r_needs_deallocation) {
		scope = nullptr;
		needs_deallocation = false;
	}
	~DuplicationScopeHider() {
		scope = saved_scope;
		needs_deallocation = saved_needs_deallocation;
	}
};

#define HIDE_DUPLICATION_SCOPE DuplicationScopeHider scope_hider(thread_duplicate_remap_cache, thread_duplicate_remap_cache_needs_deallocation)

// Opens a duplication scope on the calling thread for its lifetime, unless
// one is open already (then the copy joins the outer one).
class DuplicationScope {
	Resource::DuplicateRemapCacheT remap_cache;
	Resource::DuplicateRemapCacheT *&scope;
	const bool starts_scope;

public:
	DuplicationScope(Resource::DuplicateRemapCacheT *&r_scope, bool &r_needs_deallocation) :
			scope(r_scope), starts_scope(r_scope == nullptr) {
		if (starts_scope) {
			scope = &remap_cache;
			r_needs_deallocation = false;
		}
	}
	~DuplicationScope() {
		if (starts_scope) {
			scope = nullptr;
		}
	}
};

// Node derives from Object first, so both share the address.
Object *_node_as_object(Node *p_node) {
	return reinterpret_cast<Object *>(p_node);
}

} // namespace

void Resource::_set_local_scene(Node *p_scene) {
	local_scene = p_scene;
	local_scene_id = p_scene ? _node_as_object(p_scene)->get_instance_id() : ObjectID();
}

Object *Resource::_get_local_scene_bind() const {
	Node *scene = get_local_scene();
	return scene ? _node_as_object(scene) : nullptr;
}

Ref<Resource> Resource::_duplicate(const DuplicationParams &p_params) const {
	ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(), "Duplication for local-to-scene can't specify a deep duplicate mode.");

	List<PropertyInfo> plist;
	get_property_list(&plist);

	Ref<Resource> r;
	{
		HIDE_DUPLICATION_SCOPE;
		Object *object = ClassDB::instantiate(get_class_name());
		r = Ref<Resource>(Object::cast_to<Resource>(object));
		if (object && r.is_null()) {
			// Not a resource: release what was made.
			if (object->is_ref_counted()) {
				Ref<RefCounted> release(static_cast<RefCounted *>(object));
			} else {
				memdelete(object);
			}
		}
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	if (thread_duplicate_remap_cache) {
		(*thread_duplicate_remap_cache)[Ref<Resource>(const_cast<Resource *>(this))] = r;
	}
	if (p_params.local_scene) {
		r->_set_local_scene(p_params.local_scene);
	}

	{
		// The script first, so that the properties it defines exist on the copy.
		HIDE_DUPLICATION_SCOPE;
		const Variant script = get_script();
		if (script.get_type() != Variant::NIL) {
			r->set_script(script);
		}
	}

	static const StringName script_name("script", true);
	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == script_name) {
			continue;
		}
		Variant value;
		{
			HIDE_DUPLICATION_SCOPE;
			value = get(E.name);
		}
		value = _duplicate_value(value, p_params, E.usage);
		{
			HIDE_DUPLICATION_SCOPE;
			r->set(E.name, value);
		}
	}

	return r;
}

Variant Resource::_duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage, int p_depth) const {
	if (!p_params.deep && p_value.get_type() != Variant::OBJECT) {
		return p_value;
	}
	if (p_depth > Variant::MAX_CONTAINER_RECURSION) {
		// A container that holds itself would recurse without end.
		ERR_PRINT("Max recursion reached");
		return p_value;
	}

	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> sub = Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
			if (sub.is_null()) {
				return p_value;
			}

			bool should_copy = false;
			if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
				should_copy = true;
			} else if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
				should_copy = false;
			} else if (p_params.local_scene) {
				should_copy = sub->is_local_to_scene();
			} else {
				switch (p_params.subres_mode) {
					case DEEP_DUPLICATE_INTERNAL:
						should_copy = p_params.deep && sub->is_built_in();
						break;
					case DEEP_DUPLICATE_ALL:
						should_copy = p_params.deep;
						break;
					default:
						should_copy = false;
						break;
				}
				// Scripts are shared.
				if (should_copy && (sub->get_known_bases() & KNOWN_BASE_SCRIPT)) {
					should_copy = false;
				}
			}
			if (!should_copy) {
				return p_value;
			}

			if (thread_duplicate_remap_cache) {
				const Ref<Resource> *recorded = thread_duplicate_remap_cache->getptr(sub);
				if (recorded) {
					return Variant(recorded->ptr());
				}
			}

			Ref<Resource> copy;
			if (p_params.local_scene && thread_duplicate_remap_cache) {
				copy = sub->duplicate_for_scene(p_params.local_scene, *thread_duplicate_remap_cache);
			} else {
				copy = sub->_duplicate(p_params);
			}
			if (copy.is_null()) {
				ERR_PRINT(vformat("Could not duplicate the sub-resource %s; the copy holds null in its place.", sub->to_string()));
			}
			if (thread_duplicate_remap_cache) {
				(*thread_duplicate_remap_cache)[sub] = copy;
			}
			return Variant(copy.ptr());
		}

		case Variant::ARRAY: {
			const Array source = p_value;
			Array copy;
			if (source.is_typed()) {
				copy.set_typed(source.get_element_type());
			}
			const int size = source.size();
			copy.resize(size);
			for (int i = 0; i < size; i++) {
				copy[i] = _duplicate_value(source[i], p_params, 0, p_depth + 1);
			}
			return copy;
		}

		case Variant::DICTIONARY: {
			const Dictionary source = p_value;
			Dictionary copy;
			if (source.is_typed()) {
				copy.set_typed(source.get_key_type(), source.get_value_type());
			}
			for (const Variant &key : source.get_key_list()) {
				copy[_duplicate_value(key, p_params, 0, p_depth + 1)] = _duplicate_value(source[key], p_params, 0, p_depth + 1);
			}
			return copy;
		}

		ORVEX_VARIANT_PACKED_TYPES(VARIANT_PACKED_CASE)
			return p_value.duplicate();

		default:
			return p_value;
	}
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
	DuplicationScope duplication_scope(thread_duplicate_remap_cache, thread_duplicate_remap_cache_needs_deallocation);
	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = DEEP_DUPLICATE_INTERNAL;
	return _duplicate(params);
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
	DuplicationScope duplication_scope(thread_duplicate_remap_cache, thread_duplicate_remap_cache_needs_deallocation);
	DuplicationParams params;
	params.deep = true;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate(params);
}

Ref<Resource> Resource::duplicate_from_value(bool p_deep, DeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const {
	if (p_recursion_count == 0) {
		return p_deep ? duplicate_deep(p_deep_subresources_mode) : duplicate(false);
	}

	if (thread_duplicate_remap_cache) {
		const Ref<Resource> *recorded = thread_duplicate_remap_cache->getptr(Ref<Resource>(const_cast<Resource *>(this)));
		if (recorded) {
			return *recorded;
		}
	} else {
		// Lives across the calls of one value duplication, until end_value_duplication.
		thread_duplicate_remap_cache = memnew(DuplicateRemapCacheT);
		thread_duplicate_remap_cache_needs_deallocation = true;
	}

	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate(params);
}

void Resource::end_value_duplication() {
	if (thread_duplicate_remap_cache && thread_duplicate_remap_cache_needs_deallocation) {
		memdelete(thread_duplicate_remap_cache);
		thread_duplicate_remap_cache = nullptr;
		thread_duplicate_remap_cache_needs_deallocation = false;
	}
}

Ref<Resource> Resource::duplicate_for_scene(Node *p_for_scene, DuplicateRemapCacheT &p_remap_cache) const {
	DuplicateRemapCacheT *saved_scope = thread_duplicate_remap_cache;
	const bool saved_needs_deallocation = thread_duplicate_remap_cache_needs_deallocation;
	thread_duplicate_remap_cache = &p_remap_cache;
	thread_duplicate_remap_cache_needs_deallocation = false;

	DuplicationParams params;
	params.deep = true;
	params.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
	params.local_scene = p_for_scene;
	Ref<Resource> copy = _duplicate(params);

	thread_duplicate_remap_cache = saved_scope;
	thread_duplicate_remap_cache_needs_deallocation = saved_needs_deallocation;
	return copy;
}

namespace {

// Collects the distinct resources a value holds, looking into arrays and
// dictionaries; each container is visited once.
void _collect_resources(const Variant &p_value, HashSet<Resource *> &r_resources, LocalVector<Resource *> &r_order, HashSet<const void *> &r_visited) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Resource *res = Object::cast_to<Resource>(p_value.get_validated_object());
			if (res && !r_resources.has(res)) {
				r_resources.insert(res);
				r_order.push_back(res);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			if (r_visited.has(array.id())) {
				return;
			}
			r_visited.insert(array.id());
			for (int i = 0; i < array.size(); i++) {
				_collect_resources(array[i], r_resources, r_order, r_visited);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			if (r_visited.has(dict.id())) {
				return;
			}
			r_visited.insert(dict.id());
			for (const Variant &key : dict.get_key_list()) {
				_collect_resources(key, r_resources, r_order, r_visited);
				_collect_resources(dict[key], r_resources, r_order, r_visited);
			}
		} break;
		default:
			break;
	}
}

} // namespace

void Resource::configure_for_scene(Node *p_for_scene, DuplicateRemapCacheT &p_remap_cache) {
	List<PropertyInfo> plist;
	get_property_list(&plist);

	_on_local_scene_reset();
	_set_local_scene(p_for_scene);

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		HashSet<Resource *> found;
		LocalVector<Resource *> order;
		HashSet<const void *> visited;
		_collect_resources(get(E.name), found, order, visited);
		for (Resource *res : order) {
			Ref<Resource> sub(res);
			if (sub.is_null() || !sub->is_local_to_scene() || p_remap_cache.has(sub)) {
				continue;
			}
			// Recorded before it is configured, so that a cycle of local
			// resources ends instead of recursing for ever.
			p_remap_cache[sub] = sub;
			sub->configure_for_scene(p_for_scene, p_remap_cache);
		}
	}
}

/* Registration and life cycle */

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path"), &Resource::_set_path_bind);
	ClassDB::bind_method(D_METHOD("take_over_path"), &Resource::take_over_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_path_cache"), &Resource::set_path_cache);
	ClassDB::bind_method(D_METHOD("set_name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::get_rid);
	ClassDB::bind_method(D_METHOD("set_local_to_scene"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("get_local_scene"), &Resource::_get_local_scene_bind);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::setup_local_to_scene);
	ClassDB::bind_method(D_METHOD("reset_state"), &Resource::reset_state);
	ClassDB::bind_method(D_METHOD("set_id_for_path"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path"), &Resource::get_id_for_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method("Resource", D_METHOD("generate_scene_unique_id"), &Resource::generate_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate"), &Resource::_duplicate_bind, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("duplicate_deep"), &Resource::_duplicate_deep_bind, DEFVAL(DEEP_DUPLICATE_INTERNAL));

	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_NONE);
	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_INTERNAL);
	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_ALL);

	ADD_SIGNAL(MethodInfo("changed"));
	ADD_SIGNAL(MethodInfo("setup_local_to_scene_requested"));

	ADD_GROUP("Resource", "resource_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");
}

Resource::Resource() :
		remapped_list(this) {
	_add_known_base(KNOWN_BASE_RESOURCE);
}

Resource::~Resource() {
	MutexLock lock(ResourceCache::mutex);
	if (!path_cache.is_empty()) {
		// A resource loaded past the cache may carry the cached one's path.
		Resource **entry = ResourceCache::entries.getptr(path_cache);
		if (entry && *entry == this) {
			ResourceCache::entries.erase(path_cache);
		}
	}
	if (remapped_list.in_list()) {
		ResourceCache::translation_remapped_list.remove(&remapped_list);
	}
}

/* ResourceCache */

HashMap<String, Resource *> ResourceCache::entries;
Mutex ResourceCache::mutex;
SelfList<Resource>::List ResourceCache::translation_remapped_list;

void ResourceCache::_drop_entry(const String &p_path, Resource *p_resource) {
	p_resource->path_cache = String();
	entries.erase(p_path);
}

bool ResourceCache::has(const String &p_path) {
	MutexLock lock(mutex);
	Resource **entry = entries.getptr(p_path);
	if (!entry) {
		return false;
	}
	if ((*entry)->get_reference_count() == 0) {
		// Dying: its destructor has not removed it yet.
		_drop_entry(p_path, *entry);
		return false;
	}
	return true;
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	MutexLock lock(mutex);
	Resource **entry = entries.getptr(p_path);
	if (!entry) {
		return Ref<Resource>();
	}
	Ref<Resource> ref(*entry);
	if (ref.is_null()) {
		// The count already reached zero: never hand the resource out again.
		_drop_entry(p_path, *entry);
	}
	return ref;
}

int ResourceCache::get_resource_count() {
	MutexLock lock(mutex);
	return entries.size();
}

void ResourceCache::clear() {
	if (!entries.is_empty()) {
		const OS *os = OS::get_singleton();
		if (os && os->is_stdout_verbose()) {
			ERR_PRINT(vformat("%d resources still in use at exit.", entries.size()));
			for (const KeyValue<String, Resource *> &E : entries) {
				print_line(vformat("Resource still in use: %s (%s)", E.key, E.value->get_class()));
			}
		} else {
			ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", entries.size()));
		}
	}
	entries.clear();
}
