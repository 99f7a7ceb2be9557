#include "scene/theme/theme_owner.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "scene/theme/theme_db.h"

// The "changed" signal of themes and contexts.
static const StringName &_theme_changed_name() {
	static const StringName name("changed", true);
	return name;
}

// Owner chains only climb the tree; the cap stops a chain that stale owner
// links turned into a loop.
static constexpr int THEME_OWNER_CHAIN_LIMIT = 1 << 16;

/* What the owner asks of its hosts. A node is tested for Control first. */

static Node *_host_owner_node(Node *p_node) {
	if (const Control *c = Object::cast_to<Control>(p_node)) {
		return c->get_theme_owner_node();
	}
	if (const Window *w = Object::cast_to<Window>(p_node)) {
		return w->get_theme_owner_node();
	}
	return nullptr;
}

static void _host_set_owner_node(Node *p_node, Node *p_owner) {
	if (Control *c = Object::cast_to<Control>(p_node)) {
		c->set_theme_owner_node(p_owner);
	} else if (Window *w = Object::cast_to<Window>(p_node)) {
		w->set_theme_owner_node(p_owner);
	}
}

Ref<Theme> ThemeOwner::get_node_theme(Node *p_node) {
	if (const Control *c = Object::cast_to<Control>(p_node)) {
		return c->get_theme();
	}
	if (const Window *w = Object::cast_to<Window>(p_node)) {
		return w->get_theme();
	}
	return Ref<Theme>();
}

Node *ThemeOwner::get_next_owner(Node *p_from) {
	Node *parent = p_from->get_parent();
	return parent ? _host_owner_node(parent) : nullptr;
}

void ThemeOwner::send_theme_changed(Node *p_node) {
	if (Object::cast_to<Control>(p_node)) {
		p_node->notification(Control::NOTIFICATION_THEME_CHANGED);
	} else if (Object::cast_to<Window>(p_node)) {
		p_node->notification(Window::NOTIFICATION_THEME_CHANGED);
	}
}

/* Owner node and context. */

void ThemeOwner::set_owner_node(Node *p_node) {
	ERR_FAIL_COND(p_node && !Object::cast_to<Control>(p_node) && !Object::cast_to<Window>(p_node));
	owner_node_id = p_node ? p_node->get_instance_id() : ObjectID();
}

Node *ThemeOwner::get_owner_node() const {
	return owner_node_id.is_null() ? nullptr : ObjectDB::get_instance<Node>(owner_node_id);
}

ThemeContext *ThemeOwner::get_theme_context() const {
	return context_id.is_null() ? nullptr : ObjectDB::get_instance<ThemeContext>(context_id);
}

ThemeContext *ThemeOwner::get_active_context() const {
	ThemeContext *context = get_theme_context();
	if (context) {
		return context;
	}
	ThemeDB *db = ThemeDB::get_singleton();
	return db ? db->get_global_theme_context() : nullptr;
}

Vector<Ref<Theme>> ThemeOwner::get_context_themes() const {
	ThemeContext *context = get_active_context();
	return context ? context->get_stacked_themes() : Vector<Ref<Theme>>();
}

void ThemeOwner::set_theme_context(ThemeContext *p_context, bool p_propagate) {
	const Callable callable = callable_mp(this, &ThemeOwner::on_theme_context_changed);

	// The connection is kept by the id of the context it was made to, so that
	// it is removed exactly once, also when the context was freed meanwhile.
	ThemeContext *connected = connected_context_id.is_null() ? nullptr : ObjectDB::get_instance<ThemeContext>(connected_context_id);
	if (connected && connected->is_connected(_theme_changed_name(), callable)) {
		connected->disconnect(_theme_changed_name(), callable);
	}
	connected_context_id = ObjectID();

	context_id = p_context ? p_context->get_instance_id() : ObjectID();

	ThemeContext *listen_to = get_active_context();
	if (listen_to) {
		listen_to->connect(_theme_changed_name(), callable);
		connected_context_id = listen_to->get_instance_id();
	}

	if (p_propagate) {
		on_theme_context_changed();
	}
}

void ThemeOwner::on_theme_context_changed() {
	if (host_node && host_node->is_inside_tree()) {
		send_theme_changed(host_node);
	}
}

/* Spreading owner nodes and notifications. */

void ThemeOwner::spread_theme_change(Node *p_target, Node *p_owner, bool p_notify, bool p_assign) {
	// Notifications run script code that may free nodes of the subtree, the
	// owner included: every node is held by id and looked up again after each
	// step. The walk keeps its own stack, so deep trees cannot overflow it.
	const ObjectID owner_id = p_owner ? p_owner->get_instance_id() : ObjectID();
	struct Frame {
		ObjectID node;
		int next_child = 0;
		bool assign = false;
	};
	LocalVector<Frame> stack;

	auto visit = [&](Node *p_node, bool p_assign_in) {
		if (p_node == nullptr || (!Object::cast_to<Control>(p_node) && !Object::cast_to<Window>(p_node))) {
			return;
		}
		Node *owner = owner_id.is_null() ? nullptr : ObjectDB::get_instance<Node>(owner_id);
		bool assign = p_assign_in;
		if (p_node != owner && get_node_theme(p_node).is_valid()) {
			// Such a node owns its subtree's theme; its subtree is still notified.
			assign = false;
		}
		if (assign) {
			_host_set_owner_node(p_node, owner);
		}
		const ObjectID node_id = p_node->get_instance_id();
		if (p_notify) {
			send_theme_changed(p_node);
			if (ObjectDB::get_instance(node_id) == nullptr) {
				return;
			}
		}
		stack.push_back({ node_id, 0, assign });
	};

	visit(p_target, p_assign);
	while (!stack.is_empty()) {
		Frame &frame = stack[stack.size() - 1];
		Node *node = ObjectDB::get_instance<Node>(frame.node);
		if (node == nullptr || frame.next_child >= node->get_child_count(true)) {
			stack.remove_at(stack.size() - 1);
			continue;
		}
		const int index = frame.next_child++;
		const bool assign = frame.assign;
		// visit may grow the stack, which moves the frames: frame is not used after it.
		visit(node->get_child(index, true), assign);
	}
}

void ThemeOwner::adopt_parent_owner(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	Node *parent = p_node->get_parent();
	if (const Control *c = Object::cast_to<Control>(parent)) {
		if (c->has_theme_owner_node()) {
			spread_theme_change(p_node, c->get_theme_owner_node(), false, true);
		}
	} else if (const Window *w = Object::cast_to<Window>(parent)) {
		if (w->has_theme_owner_node()) {
			spread_theme_change(p_node, w->get_theme_owner_node(), false, true);
		}
	}
}

void ThemeOwner::release_parent_owner(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	Node *parent = p_node->get_parent();
	if (const Control *c = Object::cast_to<Control>(parent)) {
		if (c->has_theme_owner_node()) {
			spread_theme_change(p_node, nullptr, false, true);
		}
	} else if (const Window *w = Object::cast_to<Window>(parent)) {
		if (w->has_theme_owner_node()) {
			spread_theme_change(p_node, nullptr, false, true);
		}
	}
}

/* Lookups. */

void ThemeOwner::get_theme_type_dependencies(const Node *p_for_node, const StringName &p_theme_type, Vector<StringName> &r_result) const {
	const Control *for_c = Object::cast_to<Control>(p_for_node);
	const Window *for_w = for_c ? nullptr : Object::cast_to<Window>(p_for_node);
	ERR_FAIL_COND_MSG(!for_c && !for_w, "Only Control and Window nodes and derivatives can be polled for theming.");

	ThemeDB *db = ThemeDB::get_singleton();
	ERR_FAIL_NULL(db);

	const StringName type_name = p_for_node->get_class_name();
	const StringName type_variation = for_c ? for_c->get_theme_type_variation() : for_w->get_theme_type_variation();

	if (p_theme_type != StringName() && p_theme_type != type_name && p_theme_type != type_variation) {
		db->collect_native_type_chain(p_theme_type, r_result);
		return;
	}

	// The first theme in lookup order that defines the variation decides its chain.
	if (type_variation != StringName()) {
		int steps = 0;
		for (Node *owner = get_owner_node(); owner; owner = get_next_owner(owner)) {
			ERR_BREAK_MSG(++steps > THEME_OWNER_CHAIN_LIMIT, "The chain of theme owner nodes does not end.");
			const Ref<Theme> theme = get_node_theme(owner);
			if (theme.is_valid() && theme->get_type_variation_base(type_variation) != StringName()) {
				theme->collect_type_dependencies(type_name, type_variation, r_result);
				return;
			}
		}
		for (const Ref<Theme> &theme : get_context_themes()) {
			if (theme.is_valid() && theme->get_type_variation_base(type_variation) != StringName()) {
				theme->collect_type_dependencies(type_name, type_variation, r_result);
				return;
			}
		}
	}
	db->collect_native_type_chain(type_name, r_result);
}

// What a lookup answers when not even a final theme exists (before the theme
// database is initialised, or without a default theme).
static Variant _theme_owner_fallback_item(Theme::DataType p_data_type) {
	ThemeDB *db = ThemeDB::get_singleton();
	switch (p_data_type) {
		case Theme::DATA_TYPE_COLOR:
			return Color(0, 0, 0, 1);
		case Theme::DATA_TYPE_CONSTANT:
			return 0;
		case Theme::DATA_TYPE_FONT:
			return Variant(db ? db->get_fallback_font().ptr() : nullptr);
		case Theme::DATA_TYPE_FONT_SIZE:
			return db ? db->get_fallback_font_size() : 16;
		case Theme::DATA_TYPE_ICON:
			return Variant(db ? db->get_fallback_icon().ptr() : nullptr);
		case Theme::DATA_TYPE_STYLEBOX:
			return Variant(db ? db->get_fallback_stylebox().ptr() : nullptr);
		default:
			return Variant();
	}
}

Variant ThemeOwner::get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), Variant(), "At least one theme type must be specified.");

	int steps = 0;
	for (Node *owner = get_owner_node(); owner; owner = get_next_owner(owner)) {
		ERR_BREAK_MSG(++steps > THEME_OWNER_CHAIN_LIMIT, "The chain of theme owner nodes does not end.");
		const Ref<Theme> theme = get_node_theme(owner);
		if (theme.is_null()) {
			continue;
		}
		for (const StringName &type : p_theme_types) {
			if (theme->has_theme_item(p_data_type, p_name, type)) {
				return theme->get_theme_item(p_data_type, p_name, type);
			}
		}
	}

	ThemeContext *context = get_active_context();
	if (context == nullptr) {
		return _theme_owner_fallback_item(p_data_type);
	}
	for (const Ref<Theme> &theme : context->get_stacked_themes()) {
		if (theme.is_null()) {
			continue;
		}
		for (const StringName &type : p_theme_types) {
			if (theme->has_theme_item(p_data_type, p_name, type)) {
				return theme->get_theme_item(p_data_type, p_name, type);
			}
		}
	}

	const Ref<Theme> final_theme = context->get_final_theme();
	if (final_theme.is_null()) {
		return _theme_owner_fallback_item(p_data_type);
	}
	return final_theme->get_theme_item(p_data_type, p_name, StringName());
}

bool ThemeOwner::has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) {
	ERR_FAIL_COND_V_MSG(p_theme_types.is_empty(), false, "At least one theme type must be specified.");

	int steps = 0;
	for (Node *owner = get_owner_node(); owner; owner = get_next_owner(owner)) {
		ERR_BREAK_MSG(++steps > THEME_OWNER_CHAIN_LIMIT, "The chain of theme owner nodes does not end.");
		const Ref<Theme> theme = get_node_theme(owner);
		if (theme.is_null()) {
			continue;
		}
		for (const StringName &type : p_theme_types) {
			if (theme->has_theme_item(p_data_type, p_name, type)) {
				return true;
			}
		}
	}
	for (const Ref<Theme> &theme : get_context_themes()) {
		if (theme.is_null()) {
			continue;
		}
		for (const StringName &type : p_theme_types) {
			if (theme->has_theme_item(p_data_type, p_name, type)) {
				return true;
			}
		}
	}
	return false;
}

// The first theme along the owner chain and then the context that has the
// default, else the ThemeDB fallback.
#define THEME_OWNER_FIND_DEFAULT(m_has, m_get, m_fallback, m_none)                                      \
	int steps = 0;                                                                                      \
	for (Node *owner = get_owner_node(); owner; owner = get_next_owner(owner)) {                        \
		ERR_BREAK_MSG(++steps > THEME_OWNER_CHAIN_LIMIT, "The chain of theme owner nodes does not end."); \
		const Ref<Theme> theme = get_node_theme(owner);                                                 \
		if (theme.is_valid() && theme->m_has()) {                                                       \
			return theme->m_get();                                                                      \
		}                                                                                               \
	}                                                                                                   \
	for (const Ref<Theme> &theme : get_context_themes()) {                                              \
		if (theme.is_valid() && theme->m_has()) {                                                       \
			return theme->m_get();                                                                      \
		}                                                                                               \
	}                                                                                                   \
	ThemeDB *db = ThemeDB::get_singleton();                                                             \
	return db ? db->m_fallback() : m_none;

float ThemeOwner::find_default_base_scale() {
	THEME_OWNER_FIND_DEFAULT(has_default_base_scale, get_default_base_scale, get_fallback_base_scale, 1.0f)
}

Ref<Font> ThemeOwner::find_default_font() {
	THEME_OWNER_FIND_DEFAULT(has_default_font, get_default_font, get_fallback_font, Ref<Font>())
}

int ThemeOwner::find_default_font_size() {
	THEME_OWNER_FIND_DEFAULT(has_default_font_size, get_default_font_size, get_fallback_font_size, 16)
}

#undef THEME_OWNER_FIND_DEFAULT

ThemeOwner::ThemeOwner(Node *p_host) :
		host_node(p_host) {}

ThemeOwner::~ThemeOwner() {
	ThemeContext *connected = connected_context_id.is_null() ? nullptr : ObjectDB::get_instance<ThemeContext>(connected_context_id);
	const Callable callable = callable_mp(this, &ThemeOwner::on_theme_context_changed);
	if (connected && connected->is_connected(_theme_changed_name(), callable)) {
		connected->disconnect(_theme_changed_name(), callable);
	}
}
