#pragma once

// The engine's one interface to the window system: windows, screens, mouse
// and cursors, clipboard, text input, dialogs, text to speech, status
// indicators, the name-based global menus and the accessibility tree.
//
// A platform derives its server from DisplayServer and registers a create
// function; start-up creates the server through the registry below. The
// operations are listed once, in display_server_ops.inc: the base class
// declares each one there, abstract or with its neutral answer, warning or
// failure, and its bindings, the headless server and the tests' recording
// double are expanded from the same rows.

#include "core/input/input_enums.h"
#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/geometry_2d.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/vector3i.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "scene/resources/texture.h"
#include "servers/server_op_table.h"

class AccessibilityDriver;
class InputEvent;
class NativeMenu;

class DisplayServer : public Object {
	OVCLASS(DisplayServer, Object);

public:
	typedef int WindowID;
	typedef int IndicatorID;

	enum : int {
		INVALID_SCREEN = -1,
		SCREEN_WITH_MOUSE_FOCUS = -4,
		SCREEN_WITH_KEYBOARD_FOCUS = -3,
		SCREEN_PRIMARY = -2,
		SCREEN_OF_MAIN_WINDOW = -1,
	};

	enum : WindowID {
		MAIN_WINDOW_ID = 0,
		INVALID_WINDOW_ID = -1,
	};

	enum : IndicatorID {
		INVALID_INDICATOR_ID = -1,
	};

	enum Feature {
		FEATURE_GLOBAL_MENU = 0,
		FEATURE_SUBWINDOWS = 1,
		FEATURE_TOUCHSCREEN = 2,
		FEATURE_MOUSE = 3,
		FEATURE_MOUSE_WARP = 4,
		FEATURE_CLIPBOARD = 5,
		FEATURE_VIRTUAL_KEYBOARD = 6,
		FEATURE_CURSOR_SHAPE = 7,
		FEATURE_CUSTOM_CURSOR_SHAPE = 8,
		FEATURE_NATIVE_DIALOG = 9,
		FEATURE_IME = 10,
		FEATURE_WINDOW_TRANSPARENCY = 11,
		FEATURE_HIDPI = 12,
		FEATURE_ICON = 13,
		FEATURE_NATIVE_ICON = 14,
		FEATURE_ORIENTATION = 15,
		FEATURE_SWAP_BUFFERS = 16,
		// 17 names no feature.
		FEATURE_CLIPBOARD_PRIMARY = 18,
		FEATURE_TEXT_TO_SPEECH = 19,
		FEATURE_EXTEND_TO_TITLE = 20,
		FEATURE_SCREEN_CAPTURE = 21,
		FEATURE_STATUS_INDICATOR = 22,
		FEATURE_NATIVE_HELP = 23,
		FEATURE_NATIVE_DIALOG_INPUT = 24,
		FEATURE_NATIVE_DIALOG_FILE = 25,
		FEATURE_NATIVE_DIALOG_FILE_EXTRA = 26,
		FEATURE_WINDOW_DRAG = 27,
		FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE = 28,
		FEATURE_WINDOW_EMBEDDING = 29,
		FEATURE_NATIVE_DIALOG_FILE_MIME = 30,
		FEATURE_EMOJI_AND_SYMBOL_PICKER = 31,
		FEATURE_NATIVE_COLOR_PICKER = 32,
		FEATURE_SELF_FITTING_WINDOWS = 33,
		FEATURE_ACCESSIBILITY_SCREEN_READER = 34,
	};

	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum ScreenOrientation {
		SCREEN_LANDSCAPE,
		SCREEN_PORTRAIT,
		SCREEN_REVERSE_LANDSCAPE,
		SCREEN_REVERSE_PORTRAIT,
		SCREEN_SENSOR_LANDSCAPE,
		SCREEN_SENSOR_PORTRAIT,
		SCREEN_SENSOR,
	};

	enum VirtualKeyboardType {
		KEYBOARD_TYPE_DEFAULT,
		KEYBOARD_TYPE_MULTILINE,
		KEYBOARD_TYPE_NUMBER,
		KEYBOARD_TYPE_NUMBER_DECIMAL,
		KEYBOARD_TYPE_PHONE,
		KEYBOARD_TYPE_EMAIL_ADDRESS,
		KEYBOARD_TYPE_PASSWORD,
		KEYBOARD_TYPE_URL,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	enum FileDialogMode {
		FILE_DIALOG_MODE_OPEN_FILE,
		FILE_DIALOG_MODE_OPEN_FILES,
		FILE_DIALOG_MODE_OPEN_DIR,
		FILE_DIALOG_MODE_OPEN_ANY,
		FILE_DIALOG_MODE_SAVE_FILE,
	};

	enum WindowMode {
		WINDOW_MODE_WINDOWED,
		WINDOW_MODE_MINIMIZED,
		WINDOW_MODE_MAXIMIZED,
		WINDOW_MODE_FULLSCREEN,
		WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
	};

	// Indices; where several travel together, flag n is the bit 1 << n.
	enum WindowFlags {
		WINDOW_FLAG_RESIZE_DISABLED,
		WINDOW_FLAG_BORDERLESS,
		WINDOW_FLAG_ALWAYS_ON_TOP,
		WINDOW_FLAG_TRANSPARENT,
		WINDOW_FLAG_NO_FOCUS,
		WINDOW_FLAG_POPUP,
		WINDOW_FLAG_EXTEND_TO_TITLE,
		WINDOW_FLAG_MOUSE_PASSTHROUGH,
		WINDOW_FLAG_SHARP_CORNERS,
		WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
		WINDOW_FLAG_POPUP_WM_HINT,
		WINDOW_FLAG_MINIMIZE_DISABLED,
		WINDOW_FLAG_MAXIMIZE_DISABLED,
		WINDOW_FLAG_MAX,
	};

	enum WindowEvent {
		WINDOW_EVENT_MOUSE_ENTER,
		WINDOW_EVENT_MOUSE_EXIT,
		WINDOW_EVENT_FOCUS_IN,
		WINDOW_EVENT_FOCUS_OUT,
		WINDOW_EVENT_CLOSE_REQUEST,
		WINDOW_EVENT_GO_BACK_REQUEST,
		WINDOW_EVENT_DPI_CHANGE,
		WINDOW_EVENT_TITLEBAR_CHANGE,
		WINDOW_EVENT_FORCE_CLOSE,
	};

	enum WindowResizeEdge {
		WINDOW_EDGE_TOP_LEFT,
		WINDOW_EDGE_TOP,
		WINDOW_EDGE_TOP_RIGHT,
		WINDOW_EDGE_LEFT,
		WINDOW_EDGE_RIGHT,
		WINDOW_EDGE_BOTTOM_LEFT,
		WINDOW_EDGE_BOTTOM,
		WINDOW_EDGE_BOTTOM_RIGHT,
		WINDOW_EDGE_MAX,
	};

	enum VSyncMode {
		VSYNC_DISABLED,
		VSYNC_ENABLED,
		VSYNC_ADAPTIVE,
		VSYNC_MAILBOX,
	};

	enum HandleType {
		DISPLAY_HANDLE,
		WINDOW_HANDLE,
		WINDOW_VIEW,
		OPENGL_CONTEXT,
		EGL_DISPLAY,
		EGL_CONFIG,
	};

	enum TTSUtteranceEvent {
		TTS_UTTERANCE_STARTED,
		TTS_UTTERANCE_ENDED,
		TTS_UTTERANCE_CANCELED,
		TTS_UTTERANCE_BOUNDARY,
		TTS_UTTERANCE_MAX,
	};

	enum AccessibilityRole {
		ROLE_UNKNOWN,
		ROLE_DEFAULT_BUTTON,
		ROLE_AUDIO,
		ROLE_VIDEO,
		ROLE_STATIC_TEXT,
		ROLE_CONTAINER,
		ROLE_PANEL,
		ROLE_BUTTON,
		ROLE_LINK,
		ROLE_CHECK_BOX,
		ROLE_RADIO_BUTTON,
		ROLE_CHECK_BUTTON,
		ROLE_SCROLL_BAR,
		ROLE_SCROLL_VIEW,
		ROLE_SPLITTER,
		ROLE_SLIDER,
		ROLE_SPIN_BUTTON,
		ROLE_PROGRESS_INDICATOR,
		ROLE_TEXT_FIELD,
		ROLE_MULTILINE_TEXT_FIELD,
		ROLE_COLOR_PICKER,
		ROLE_TABLE,
		ROLE_CELL,
		ROLE_ROW,
		ROLE_ROW_GROUP,
		ROLE_ROW_HEADER,
		ROLE_COLUMN_HEADER,
		ROLE_TREE,
		ROLE_TREE_ITEM,
		ROLE_LIST,
		ROLE_LIST_ITEM,
		ROLE_LIST_BOX,
		ROLE_LIST_BOX_OPTION,
		ROLE_TAB_BAR,
		ROLE_TAB,
		ROLE_TAB_PANEL,
		ROLE_MENU_BAR,
		ROLE_MENU,
		ROLE_MENU_ITEM,
		ROLE_MENU_ITEM_CHECK_BOX,
		ROLE_MENU_ITEM_RADIO,
		ROLE_IMAGE,
		ROLE_WINDOW,
		ROLE_TITLE_BAR,
		ROLE_DIALOG,
		ROLE_TOOLTIP,
	};

	enum AccessibilityPopupType {
		POPUP_MENU,
		POPUP_LIST,
		POPUP_TREE,
		POPUP_DIALOG,
	};

	// Indices passed one at a time, not bits.
	enum AccessibilityFlags {
		FLAG_HIDDEN,
		FLAG_MULTISELECTABLE,
		FLAG_REQUIRED,
		FLAG_VISITED,
		FLAG_BUSY,
		FLAG_MODAL,
		FLAG_TOUCH_PASSTHROUGH,
		FLAG_READONLY,
		FLAG_DISABLED,
		FLAG_CLIPS_CHILDREN,
	};

	enum AccessibilityAction {
		ACTION_CLICK,
		ACTION_FOCUS,
		ACTION_BLUR,
		ACTION_COLLAPSE,
		ACTION_EXPAND,
		ACTION_DECREMENT,
		ACTION_INCREMENT,
		ACTION_HIDE_TOOLTIP,
		ACTION_SHOW_TOOLTIP,
		ACTION_SET_TEXT_SELECTION,
		ACTION_REPLACE_SELECTED_TEXT,
		ACTION_SCROLL_BACKWARD,
		ACTION_SCROLL_DOWN,
		ACTION_SCROLL_FORWARD,
		ACTION_SCROLL_LEFT,
		ACTION_SCROLL_RIGHT,
		ACTION_SCROLL_UP,
		ACTION_SCROLL_INTO_VIEW,
		ACTION_SCROLL_TO_POINT,
		ACTION_SET_SCROLL_OFFSET,
		ACTION_SET_VALUE,
		ACTION_SHOW_CONTEXT_MENU,
		ACTION_CUSTOM,
	};

	enum AccessibilityLiveMode {
		LIVE_OFF,
		LIVE_POLITE,
		LIVE_ASSERTIVE,
	};

	enum AccessibilityScrollUnit {
		SCROLL_UNIT_ITEM,
		SCROLL_UNIT_PAGE,
	};

	enum AccessibilityScrollHint {
		SCROLL_HINT_TOP_LEFT,
		SCROLL_HINT_BOTTOM_RIGHT,
		SCROLL_HINT_TOP_EDGE,
		SCROLL_HINT_BOTTOM_EDGE,
		SCROLL_HINT_LEFT_EDGE,
		SCROLL_HINT_RIGHT_EDGE,
	};

	// Who creates the server; start-up passes CONTEXT_ENGINE (2).
	enum Context {
		CONTEXT_EDITOR,
		CONTEXT_PROJECTMAN,
		CONTEXT_ENGINE,
	};

	// The answer of screen_get_refresh_rate when the rate cannot be told.
	static constexpr float REFRESH_RATE_FALLBACK = -1.0f;

	typedef DisplayServer *(*CreateFunction)(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	typedef Vector<String> (*GetRenderingDriversFunction)();

	static constexpr int MAX_SERVERS = 64;

private:
	static DisplayServer *singleton;

	struct DisplayServerCreate {
		const char *name = nullptr;
		CreateFunction create_function = nullptr;
		GetRenderingDriversFunction get_rendering_drivers_function = nullptr;
	};
	static DisplayServerCreate server_create_functions[MAX_SERVERS];
	static int server_create_count;

	static bool early_clear_color_override_enabled;
	static Color early_clear_color_override;

	// Custom menu roots of the name-based global menu operations, in
	// insertion order; the menus themselves belong to the native menu.
	mutable HashMap<String, RID> menu_root_ids;
	// Ids only: an output never stays alive through this list, and one whose
	// object has been freed is dropped at the next look.
	mutable LocalVector<ObjectID> additional_outputs;
	Callable utterance_callback[TTS_UTTERANCE_MAX];

	RID _get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const;
	void _prune_additional_outputs() const;

protected:
	// Set and freed by a server that supports a screen reader; read here.
	AccessibilityDriver *accessibility_driver = nullptr;

	static int accessibility_mode;

	static void _bind_methods();
	static void _bind_compatibility_methods();

	Error _file_dialog_show_compat(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback);
	Error _file_dialog_with_options_show_compat(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback);
	RID _accessibility_create_sub_text_edit_elements_compat(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos);

	// The image of a custom cursor: the texture's image or the image itself,
	// decompressed into a copy when compressed. Null, after a report, when
	// the hotspot lies outside the image, the image is larger than 256 by 256
	// or it cannot be decompressed.
	static Ref<Image> _get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot);

public:
	static DisplayServer *get_singleton() { return singleton; }

#define DS_PURE_ABSTRACT(...) = 0
#define DS_PURE_HAND(...)
#define DS_PURE_NOTHING(...)
#define DS_PURE_RET(...)
#define DS_PURE_WARN(...)
#define DS_PURE_WARN_RET(...)
#define DS_PURE_FAIL(...)
#define DS_PURE_FAIL_RET(...)
#define DS_PURE_ACC(...)
#define DS_PURE_GMENU(...)
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const OP_INVOKE(DS_PURE_, m_base);
#include "servers/display/display_server_ops.inc"
#undef DS_OP
#undef DS_PURE_ABSTRACT
#undef DS_PURE_ACC
#undef DS_PURE_FAIL
#undef DS_PURE_FAIL_RET
#undef DS_PURE_GMENU
#undef DS_PURE_HAND
#undef DS_PURE_NOTHING
#undef DS_PURE_RET
#undef DS_PURE_WARN
#undef DS_PURE_WARN_RET

	/* additional outputs */

	void register_additional_output(Object *p_output);
	void unregister_additional_output(Object *p_output);
	bool has_additional_outputs() const;

	/* early clear colour */

	static void set_early_clear_color_override(bool p_enabled, Color p_color);
	static bool get_early_clear_color(Color &r_color);

	/* accessibility mode: 0 automatic, 1 always active, 2 disabled */

	static void accessibility_set_mode(int p_mode) { accessibility_mode = p_mode; }
	static int accessibility_get_mode() { return accessibility_mode; }

	/* registry of create functions; "headless" is always the last entry */

	static void register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers);
	static int get_create_function_count();
	static const char *get_create_function_name(int p_index);
	static Vector<String> get_create_function_rendering_drivers(int p_index);
	static DisplayServer *create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);

	DisplayServer();
	~DisplayServer();
};

VARIANT_ENUM_CAST(DisplayServer::Feature)
VARIANT_ENUM_CAST(DisplayServer::MouseMode)
VARIANT_ENUM_CAST(DisplayServer::ScreenOrientation)
VARIANT_ENUM_CAST(DisplayServer::VirtualKeyboardType)
VARIANT_ENUM_CAST(DisplayServer::CursorShape)
VARIANT_ENUM_CAST(DisplayServer::FileDialogMode)
VARIANT_ENUM_CAST(DisplayServer::WindowMode)
VARIANT_ENUM_CAST(DisplayServer::WindowFlags)
VARIANT_ENUM_CAST(DisplayServer::WindowEvent)
VARIANT_ENUM_CAST(DisplayServer::WindowResizeEdge)
VARIANT_ENUM_CAST(DisplayServer::VSyncMode)
VARIANT_ENUM_CAST(DisplayServer::HandleType)
VARIANT_ENUM_CAST(DisplayServer::TTSUtteranceEvent)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityRole)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityPopupType)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityFlags)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityAction)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityLiveMode)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityScrollUnit)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityScrollHint)
