#pragma once

// The interface to menus that the operating system draws itself: the global
// menu bar with its system menus and native pop-up menus. The base class
// answers every operation with a warning that global menus are not supported
// and a neutral value; a platform with native menus derives from it. The
// operations are listed once, in native_menu_ops.inc.

#include "core/math/geometry_2d.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "scene/resources/texture.h"
#include "servers/server_op_table.h"

class NativeMenu : public Object {
	OVCLASS(NativeMenu, Object);

	static NativeMenu *singleton;

protected:
	static void _bind_methods();

public:
	enum Feature {
		FEATURE_GLOBAL_MENU,
		FEATURE_POPUP_MENU,
		FEATURE_OPEN_CLOSE_CALLBACK,
		FEATURE_HOVER_CALLBACK,
		FEATURE_KEY_CALLBACK,
	};

	enum SystemMenus {
		INVALID_MENU_ID,
		MAIN_MENU_ID,
		APPLICATION_MENU_ID,
		WINDOW_MENU_ID,
		HELP_MENU_ID,
		DOCK_MENU_ID,
	};

	// The current instance: the first native menu made while none was current.
	static NativeMenu *get_singleton() { return singleton; }

#define NM_OP(m_ret, m_name, m_const, m_params, m_base) \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const;
#include "servers/display/native_menu_ops.inc"
#undef NM_OP

	NativeMenu();
	~NativeMenu();
};

VARIANT_ENUM_CAST(NativeMenu::Feature)
VARIANT_ENUM_CAST(NativeMenu::SystemMenus)
