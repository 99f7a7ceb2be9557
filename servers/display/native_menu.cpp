#include "servers/display/native_menu.h"

#include "servers/server_op_bind.h"

NativeMenu *NativeMenu::singleton = nullptr;

NativeMenu::NativeMenu() {
	// The display server makes the engine's native menu first; another one,
	// made by a script, neither replaces it nor, when freed, clears it.
	if (singleton == nullptr) {
		singleton = this;
	}
}

NativeMenu::~NativeMenu() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// The bodies are expanded where the table lists them, so the warning takes
// its place here: every report names this source file and the operation.
static void _warn_not_supported(const char *p_function) {
	_err_print_error(p_function, __FILE__, __LINE__, "Global menus are not supported on this platform.", "", false, ERROR_TYPE_WARNING);
}

#define NM_DEF_HAND(...)
#define NM_DEF_RET(m_ret, m_name, m_const, m_params, m_value) \
	auto NativeMenu::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret { return m_value; }
#define NM_DEF_WARN(m_ret, m_name, m_const, m_params) \
	auto NativeMenu::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret { _warn_not_supported(FUNCTION_STR); }
#define NM_DEF_WARN_RET(m_ret, m_name, m_const, m_params, m_value) \
	auto NativeMenu::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret { \
		_warn_not_supported(FUNCTION_STR);                                              \
		return m_value;                                                            \
	}
#define NM_OP(m_ret, m_name, m_const, m_params, m_base) OP_INVOKE(NM_DEF_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/native_menu_ops.inc"
#undef NM_OP

String NativeMenu::get_system_menu_name(SystemMenus p_menu_id) const {
	switch (p_menu_id) {
		case MAIN_MENU_ID:
			return "Main menu";
		case APPLICATION_MENU_ID:
			return "Application menu";
		case WINDOW_MENU_ID:
			return "Window menu";
		case HELP_MENU_ID:
			return "Help menu";
		case DOCK_MENU_ID:
			return "Dock menu";
		default:
			return "Invalid";
	}
}

int NativeMenu::find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const {
	// Through the current class's overrides, so that a platform that has
	// menus and items gets the search for free.
	if (!has_menu(p_rid) || !has_menu(p_submenu_rid)) {
		return -1;
	}
	const int count = get_item_count(p_rid);
	for (int i = 0; i < count; i++) {
		if (get_item_submenu(p_rid, i) == p_submenu_rid) {
			return i;
		}
	}
	return -1;
}

void NativeMenu::_bind_methods() {
#define NM_BIND(m_ret, m_name, m_const, m_params, m_base) \
	_op_bind_method(#m_name, &NativeMenu::m_name, { OP_MAP_PARAMS(OP_PARAM_BIND_DEFAULT, m_params) });
#define NM_OP NM_BIND
#include "servers/display/native_menu_ops.inc"
#undef NM_OP
#undef NM_BIND

	BIND_ENUM_CONSTANT(FEATURE_GLOBAL_MENU);
	BIND_ENUM_CONSTANT(FEATURE_POPUP_MENU);
	BIND_ENUM_CONSTANT(FEATURE_OPEN_CLOSE_CALLBACK);
	BIND_ENUM_CONSTANT(FEATURE_HOVER_CALLBACK);
	BIND_ENUM_CONSTANT(FEATURE_KEY_CALLBACK);

	BIND_ENUM_CONSTANT(INVALID_MENU_ID);
	BIND_ENUM_CONSTANT(MAIN_MENU_ID);
	BIND_ENUM_CONSTANT(APPLICATION_MENU_ID);
	BIND_ENUM_CONSTANT(WINDOW_MENU_ID);
	BIND_ENUM_CONSTANT(HELP_MENU_ID);
	BIND_ENUM_CONSTANT(DOCK_MENU_ID);
}
