#include "scene/theme/theme_db.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/templates/hash_set.h"
#include "scene/main/node.h"
#include "scene/theme/default_theme.h"
#include "servers/rendering/rendering_server.h"

// The "changed" signal of themes and contexts.
static const StringName &_theme_changed_name() {
	static const StringName name("changed", true);
	return name;
}

/* ThemeContext. */

void ThemeContext::_on_theme_changed() {
	emit_signal(_theme_changed_name());
}

void ThemeContext::assign_themes(const Vector<Ref<Theme>> &p_themes) {
	const Callable callable = callable_mp(this, &ThemeContext::_on_theme_changed);
	for (const Ref<Theme> &theme : themes) {
		// A theme stacked twice holds one connection.
		if (theme->is_connected(_theme_changed_name(), callable)) {
			theme->disconnect(_theme_changed_name(), callable);
		}
	}
	themes.clear();
	for (const Ref<Theme> &theme : p_themes) {
		if (theme.is_null()) {
			continue;
		}
		themes.push_back(theme);
		if (!theme->is_connected(_theme_changed_name(), callable)) {
			theme->connect(_theme_changed_name(), callable);
		}
	}
	emit_signal(_theme_changed_name());
}

Ref<Theme> ThemeContext::get_final_theme() const {
	if (!themes.is_empty()) {
		return themes[themes.size() - 1];
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_default_theme() : Ref<Theme>();
}

void ThemeContext::_bind_methods() {
	ADD_SIGNAL(MethodInfo("changed"));
}

ThemeContext::ThemeContext() {}

ThemeContext::~ThemeContext() {
	const Callable callable = callable_mp(this, &ThemeContext::_on_theme_changed);
	for (const Ref<Theme> &theme : themes) {
		if (theme->is_connected(_theme_changed_name(), callable)) {
			theme->disconnect(_theme_changed_name(), callable);
		}
	}
}

/* ThemeDB. */

static const StringName &_fallback_changed_name() {
	static const StringName name("fallback_changed", true);
	return name;
}

ThemeDB *ThemeDB::singleton = nullptr;

void ThemeDB::initialize_theme() {
	ERR_FAIL_COND_MSG(global_theme_context != nullptr, "The theme database is already initialized.");

	const float default_theme_scale = _GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "gui/theme/default_theme_scale", PROPERTY_HINT_RANGE, "0.5,8,0.01", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1.0);
	const String project_theme_path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "gui/theme/custom", PROPERTY_HINT_FILE, "*.ovres,*.res,*.theme", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), "", true, false, true);
	const String project_font_path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "gui/theme/custom_font", PROPERTY_HINT_FILE, "*.ovres,*.res,*.otf,*.ttf,*.woff,*.woff2,*.fnt,*.font,*.pfb,*.pfm", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), "", true, false, true);

	const int font_antialiasing = GLOBAL_GET("gui/theme/default_font_antialiasing");
	const int font_hinting = GLOBAL_GET("gui/theme/default_font_hinting");
	const int font_subpixel_positioning = GLOBAL_GET("gui/theme/default_font_subpixel_positioning");
	const bool font_msdf = GLOBAL_GET("gui/theme/default_font_multichannel_signed_distance_field");
	const bool font_generate_mipmaps = GLOBAL_GET("gui/theme/default_font_generate_mipmaps");

	if (!project_theme_path.is_empty()) {
		const Ref<Resource> loaded = ResourceLoader::load(project_theme_path);
		const Ref<Theme> theme = loaded;
		if (theme.is_valid()) {
			set_project_theme(theme);
		} else {
			ERR_PRINT("Error loading custom project theme '" + project_theme_path + "'");
		}
	}

	Ref<Font> project_font;
	if (!project_font_path.is_empty()) {
		const Ref<Resource> loaded = ResourceLoader::load(project_font_path);
		project_font = loaded;
		if (project_font.is_valid()) {
			set_fallback_font(project_font);
		} else {
			ERR_PRINT("Error loading custom project font '" + project_font_path + "'");
		}
	}

	if (RenderingServer::get_singleton()) {
		create_default_theme(project_font, font_subpixel_positioning, font_hinting, font_antialiasing, font_msdf, font_generate_mipmaps, default_theme_scale);
	}

	_create_global_theme_context();
}

void ThemeDB::set_default_theme(const Ref<Theme> &p_default) {
	MutexLock lock(data_mutex);
	default_theme = p_default;
}

Ref<Theme> ThemeDB::get_default_theme() {
	MutexLock lock(data_mutex);
	return default_theme;
}

void ThemeDB::set_project_theme(const Ref<Theme> &p_project_default) {
	MutexLock lock(data_mutex);
	project_theme = p_project_default;
}

Ref<Theme> ThemeDB::get_project_theme() {
	MutexLock lock(data_mutex);
	return project_theme;
}

// Each fallback setter stores a different value and then announces it,
// outside the lock.
#define THEME_DB_FALLBACK_SETTER(m_field, m_value)    \
	{                                                 \
		MutexLock lock(data_mutex);                   \
		if (m_field == m_value) {                     \
			return;                                   \
		}                                             \
		m_field = m_value;                            \
	}                                                 \
	emit_signal(_fallback_changed_name());

void ThemeDB::set_fallback_base_scale(float p_base_scale) {
	THEME_DB_FALLBACK_SETTER(fallback_base_scale, p_base_scale)
}

float ThemeDB::get_fallback_base_scale() {
	MutexLock lock(data_mutex);
	return fallback_base_scale;
}

void ThemeDB::set_fallback_font(const Ref<Font> &p_font) {
	THEME_DB_FALLBACK_SETTER(fallback_font, p_font)
}

Ref<Font> ThemeDB::get_fallback_font() {
	MutexLock lock(data_mutex);
	return fallback_font;
}

void ThemeDB::set_fallback_font_size(int p_font_size) {
	THEME_DB_FALLBACK_SETTER(fallback_font_size, p_font_size)
}

int ThemeDB::get_fallback_font_size() {
	MutexLock lock(data_mutex);
	return fallback_font_size;
}

void ThemeDB::set_fallback_icon(const Ref<Texture2D> &p_icon) {
	THEME_DB_FALLBACK_SETTER(fallback_icon, p_icon)
}

Ref<Texture2D> ThemeDB::get_fallback_icon() {
	MutexLock lock(data_mutex);
	return fallback_icon;
}

void ThemeDB::set_fallback_stylebox(const Ref<StyleBox> &p_stylebox) {
	THEME_DB_FALLBACK_SETTER(fallback_stylebox, p_stylebox)
}

Ref<StyleBox> ThemeDB::get_fallback_stylebox() {
	MutexLock lock(data_mutex);
	return fallback_stylebox;
}

#undef THEME_DB_FALLBACK_SETTER

void ThemeDB::_create_global_theme_context() {
	ThemeContext *context = memnew(ThemeContext);
	{
		MutexLock lock(data_mutex);
		global_theme_context = context;
	}
	Vector<Ref<Theme>> themes;
	themes.push_back(get_project_theme());
	themes.push_back(get_default_theme());
	context->assign_themes(themes);
}

void ThemeDB::_free_theme_contexts() {
	ThemeContext *context = nullptr;
	{
		MutexLock lock(data_mutex);
		context = global_theme_context;
		global_theme_context = nullptr;
	}
	if (context) {
		memdelete(context);
	}
	while (!node_theme_contexts.is_empty()) {
		auto E = node_theme_contexts.begin();
		Node *node = E->key;
		ThemeContext *node_context = E->value;
		node_theme_contexts.erase(node);
		memdelete(node_context);
	}
}

ThemeContext *ThemeDB::get_global_theme_context() const {
	MutexLock lock(data_mutex);
	return global_theme_context;
}

ThemeContext *ThemeDB::get_nearest_theme_context(Node *p_for_node) const {
	ERR_FAIL_NULL_V(p_for_node, nullptr);
	ERR_FAIL_COND_V(!p_for_node->is_inside_tree(), nullptr);
	if (node_theme_contexts.is_empty()) {
		return nullptr;
	}
	for (Node *parent = p_for_node->get_parent(); parent; parent = parent->get_parent()) {
		ThemeContext *const *context = node_theme_contexts.getptr(parent);
		if (context) {
			return *context;
		}
	}
	return nullptr;
}

void ThemeDB::collect_native_type_chain(const StringName &p_base_type, Vector<StringName> &r_result) const {
	if (p_base_type == StringName()) {
		return;
	}
	if (!ClassDB::class_exists(p_base_type)) {
		r_result.push_back(p_base_type);
		return;
	}
	for (StringName class_name = p_base_type; class_name != StringName(); class_name = ClassDB::get_parent_class_or_empty(class_name)) {
		r_result.push_back(class_name);
	}
}

void ThemeDB::collect_native_type_chain(const StringName &p_base_type, List<StringName> *p_list) const {
	ERR_FAIL_NULL(p_list);
	Vector<StringName> chain;
	collect_native_type_chain(p_base_type, chain);
	for (const StringName &name : chain) {
		p_list->push_back(name);
	}
}

/* Class theme-item bindings. */

void ThemeDB::bind_class_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, ThemeItemSetCallback p_callback) {
	ERR_FAIL_COND_MSG(theme_item_binds[p_class_name].has(p_prop_name), vformat("Failed to bind theme item '%s' in class '%s': already bound", p_prop_name, p_class_name));

	ThemeItemBinding binding;
	binding.data_type = p_data_type;
	binding.class_name = p_class_name;
	binding.item_name = p_item_name;
	binding.setter = p_callback;

	theme_item_binds[p_class_name][p_prop_name] = binding;
	theme_item_bind_lists[p_class_name].push_back(binding);
}

void ThemeDB::bind_class_external_item(Theme::DataType p_data_type, const StringName &p_class_name, const StringName &p_prop_name, const StringName &p_item_name, const StringName &p_type_name, ThemeItemSetCallback p_callback) {
	ERR_FAIL_COND_MSG(theme_item_binds[p_class_name].has(p_prop_name), vformat("Failed to bind theme item '%s' in class '%s': already bound", p_prop_name, p_class_name));

	ThemeItemBinding binding;
	binding.data_type = p_data_type;
	binding.class_name = p_class_name;
	binding.item_name = p_item_name;
	binding.type_name = p_type_name;
	binding.external = true;
	binding.setter = p_callback;

	theme_item_binds[p_class_name][p_prop_name] = binding;
	theme_item_bind_lists[p_class_name].push_back(binding);
}

void ThemeDB::update_class_instance_items(Node *p_instance) {
	ERR_FAIL_NULL(p_instance);
	for (StringName class_name = p_instance->get_class_name(); class_name != StringName(); class_name = ClassDB::get_parent_class_or_empty(class_name)) {
		const HashMap<StringName, ThemeItemBinding> *binds = theme_item_binds.getptr(class_name);
		if (binds == nullptr) {
			continue;
		}
		for (const auto &E : *binds) {
			if (E.value.setter) {
				E.value.setter(p_instance, E.value.item_name, E.value.type_name);
			}
		}
	}
}

void ThemeDB::list_class_theme_items(const StringName &p_class_name, List<ThemeItemBinding> *p_list, bool p_include_inherited, Theme::DataType p_filter_type) {
	ERR_FAIL_NULL(p_list);

	Vector<StringName> chain;
	for (StringName class_name = p_class_name; class_name != StringName(); class_name = ClassDB::get_parent_class_or_empty(class_name)) {
		chain.push_back(class_name);
	}

	HashSet<StringName> inherited;
	for (int i = chain.size() - 1; i >= 0; i--) {
		const List<ThemeItemBinding> *bindings = theme_item_bind_lists.getptr(chain[i]);
		if (bindings == nullptr) {
			continue;
		}
		for (const ThemeItemBinding &binding : *bindings) {
			if (p_filter_type != Theme::DATA_TYPE_MAX && binding.data_type != p_filter_type) {
				continue;
			}
			if (inherited.has(binding.item_name)) {
				continue;
			}
			if (binding.external || binding.class_name != p_class_name) {
				inherited.insert(binding.item_name);
				if (!p_include_inherited) {
					continue;
				}
			}
			p_list->push_back(binding);
		}
	}
}

void ThemeDB::_sort_class_item_lists() {
	for (auto &E : theme_item_bind_lists) {
		List<ThemeItemBinding> &bindings = E.value;
		if (bindings.size() < 2) {
			continue;
		}
		// A stable sort by data type: gather per data type, in order.
		List<ThemeItemBinding> sorted;
		for (int data_type = 0; data_type < Theme::DATA_TYPE_MAX; data_type++) {
			for (const ThemeItemBinding &binding : bindings) {
				if (binding.data_type == data_type) {
					sorted.push_back(binding);
				}
			}
		}
		// Records with a data type outside the enumeration keep their place at the end.
		for (const ThemeItemBinding &binding : bindings) {
			if (binding.data_type < 0 || binding.data_type >= Theme::DATA_TYPE_MAX) {
				sorted.push_back(binding);
			}
		}
		bindings = sorted;
	}
}

void ThemeDB::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_default_theme"), &ThemeDB::get_default_theme);
	ClassDB::bind_method(D_METHOD("get_project_theme"), &ThemeDB::get_project_theme);

	ClassDB::bind_method(D_METHOD("set_fallback_base_scale"), &ThemeDB::set_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("get_fallback_base_scale"), &ThemeDB::get_fallback_base_scale);
	ClassDB::bind_method(D_METHOD("set_fallback_font"), &ThemeDB::set_fallback_font);
	ClassDB::bind_method(D_METHOD("get_fallback_font"), &ThemeDB::get_fallback_font);
	ClassDB::bind_method(D_METHOD("set_fallback_font_size"), &ThemeDB::set_fallback_font_size);
	ClassDB::bind_method(D_METHOD("get_fallback_font_size"), &ThemeDB::get_fallback_font_size);
	ClassDB::bind_method(D_METHOD("set_fallback_icon"), &ThemeDB::set_fallback_icon);
	ClassDB::bind_method(D_METHOD("get_fallback_icon"), &ThemeDB::get_fallback_icon);
	ClassDB::bind_method(D_METHOD("set_fallback_stylebox"), &ThemeDB::set_fallback_stylebox);
	ClassDB::bind_method(D_METHOD("get_fallback_stylebox"), &ThemeDB::get_fallback_stylebox);

	ADD_GROUP("Fallback values", "fallback_");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fallback_base_scale", PROPERTY_HINT_RANGE, "0.0,2.0,0.01,or_greater"), "set_fallback_base_scale", "get_fallback_base_scale");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "fallback_font", PROPERTY_HINT_RESOURCE_TYPE, "Font", PROPERTY_USAGE_NONE), "set_fallback_font", "get_fallback_font");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fallback_font_size", PROPERTY_HINT_RANGE, "0,256,1,or_greater,suffix:px"), "set_fallback_font_size", "get_fallback_font_size");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "fallback_icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_NONE), "set_fallback_icon", "get_fallback_icon");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "fallback_stylebox", PROPERTY_HINT_RESOURCE_TYPE, "StyleBox", PROPERTY_USAGE_NONE), "set_fallback_stylebox", "get_fallback_stylebox");

	ADD_SIGNAL(MethodInfo("fallback_changed"));
}

ThemeDB::ThemeDB() {
	// The engine's instance stays the singleton: an extra instance that a
	// script creates never replaces it.
	if (singleton == nullptr) {
		singleton = this;
	}
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->push_callable(callable_mp(this, &ThemeDB::_sort_class_item_lists));
	}
}

ThemeDB::~ThemeDB() {
	_free_theme_contexts();
	{
		MutexLock lock(data_mutex);
		default_theme.unref();
		project_theme.unref();
		fallback_font.unref();
		fallback_icon.unref();
		fallback_stylebox.unref();
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
