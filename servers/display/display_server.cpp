#include "servers/display/display_server.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "servers/display/accessibility_driver.h"
#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "servers/rendering/rendering_server.h"

DisplayServer *DisplayServer::singleton = nullptr;

DisplayServer::DisplayServerCreate DisplayServer::server_create_functions[DisplayServer::MAX_SERVERS] = {
	{ "headless", &DisplayServerHeadless::create_func, &DisplayServerHeadless::get_rendering_drivers_func },
};
int DisplayServer::server_create_count = 1;

bool DisplayServer::early_clear_color_override_enabled = false;
Color DisplayServer::early_clear_color_override = Color(0, 0, 0, 0);

int DisplayServer::accessibility_mode = 0;

/* the operations with a fixed answer, expanded from the table */

// Reports of the expanded operations. The bodies are expanded where the table
// lists them, so the report takes its place here: every report names this
// source file and the operation's own name.
static void _report(const char *p_function, const char *p_error, const char *p_message, ErrorHandlerType p_type) {
	_err_print_error(p_function, __FILE__, __LINE__, p_error, p_message, false, p_type);
}

#define DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) \
	auto DisplayServer::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret
#define DS_DEF_ABSTRACT(...)
#define DS_DEF_HAND(...)
#define DS_DEF_NOTHING(m_ret, m_name, m_const, m_params) \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) {}
#define DS_DEF_RET(m_ret, m_name, m_const, m_params, m_value) \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) { return m_value; }
#define DS_DEF_WARN(m_ret, m_name, m_const, m_params, m_text) \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) { _report(FUNCTION_STR, m_text, "", ERROR_TYPE_WARNING); }
#define DS_DEF_WARN_RET(m_ret, m_name, m_const, m_params, m_text, m_value) \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) {                   \
		_report(FUNCTION_STR, m_text, "", ERROR_TYPE_WARNING);             \
		return m_value;                                                    \
	}
#define DS_DEF_FAIL(m_ret, m_name, m_const, m_params, m_text) \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) { _report(FUNCTION_STR, "Method/function failed.", m_text, ERROR_TYPE_ERROR); }
#define DS_DEF_FAIL_RET(m_ret, m_name, m_const, m_params, m_value, m_text)                                          \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) {                                                            \
		_report(FUNCTION_STR, "Method/function failed. Returning: " _STR(m_value), m_text, ERROR_TYPE_ERROR);      \
		return m_value;                                                                                             \
	}
// Without a driver the answer is the result type's empty value, in silence.
#define DS_DEF_ACC(m_ret, m_name, m_const, m_params)                     \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) {                 \
		if (accessibility_driver == nullptr) {                           \
			return m_ret();                                              \
		}                                                                \
		return accessibility_driver->m_name(OP_ARG_NAMES(m_params));     \
	}
// The menu root (the first argument) resolved to the native menu's id.
#define DS_DEF_GMENU(m_ret, m_name, m_const, m_params, m_native, m_neutral)                                   \
	DS_DEF_SIGNATURE(m_ret, m_name, m_const, m_params) {                                                      \
		NativeMenu *nmenu = NativeMenu::get_singleton();                                                      \
		if (nmenu == nullptr) {                                                                               \
			_report(FUNCTION_STR, "Parameter \"nmenu\" is null.", "", ERROR_TYPE_ERROR);                       \
			return m_neutral;                                                                                 \
		}                                                                                                     \
		return nmenu->m_native(_get_rid_from_name(nmenu, OP_FIRST_ARG_NAME(m_params)) OP_REST_ARG_NAMES(m_params)); \
	}
#define DS_OP(m_ret, m_name, m_const, m_params, m_base, m_headless, m_bind) OP_INVOKE(DS_DEF_, m_base, m_ret, m_name, m_const, m_params)
#include "servers/display/display_server_ops.inc"
#undef DS_OP

/* global menus by menu root name */

RID DisplayServer::_get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const {
	if (p_menu_root == "_main") {
		return p_nmenu->get_system_menu(NativeMenu::MAIN_MENU_ID);
	} else if (p_menu_root == "_apple") {
		return p_nmenu->get_system_menu(NativeMenu::APPLICATION_MENU_ID);
	} else if (p_menu_root == "_dock") {
		return p_nmenu->get_system_menu(NativeMenu::DOCK_MENU_ID);
	} else if (p_menu_root == "_help") {
		return p_nmenu->get_system_menu(NativeMenu::HELP_MENU_ID);
	} else if (p_menu_root == "_window") {
		return p_nmenu->get_system_menu(NativeMenu::WINDOW_MENU_ID);
	}
	if (const RID *rid = menu_root_ids.getptr(p_menu_root)) {
		return *rid;
	}
	// A custom root gets its menu on first use, also when the native menu
	// answers the null id.
	const RID rid = p_nmenu->create_menu();
	menu_root_ids[p_menu_root] = rid;
	return rid;
}

void DisplayServer::global_menu_set_popup_callbacks(const String &p_menu_root, const Callable &p_open_callback, const Callable &p_close_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	nmenu->set_popup_open_callback(_get_rid_from_name(nmenu, p_menu_root), p_open_callback);
	nmenu->set_popup_close_callback(_get_rid_from_name(nmenu, p_menu_root), p_close_callback);
}

int DisplayServer::global_menu_add_submenu_item(const String &p_menu_root, const String &p_label, const String &p_submenu, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID menu = _get_rid_from_name(nmenu, p_menu_root);
	const RID submenu = _get_rid_from_name(nmenu, p_submenu);
	return nmenu->add_submenu_item(menu, p_label, submenu, Variant(), p_index);
}

String DisplayServer::global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, String());
	const RID submenu = nmenu->get_item_submenu(_get_rid_from_name(nmenu, p_menu_root), p_idx);
	if (nmenu->is_system_menu(submenu)) {
		return String();
	}
	for (const KeyValue<String, RID> &E : menu_root_ids) {
		if (E.value == submenu) {
			return E.key;
		}
	}
	return String();
}

void DisplayServer::global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID menu = _get_rid_from_name(nmenu, p_menu_root);
	const RID submenu = _get_rid_from_name(nmenu, p_submenu);
	nmenu->set_item_submenu(menu, p_idx, submenu);
}

void DisplayServer::global_menu_clear(const String &p_menu_root) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->clear(rid);
	// System menus lose their items only; a custom root is forgotten so
	// that its next use makes a fresh menu.
	if (!nmenu->is_system_menu(rid)) {
		nmenu->free_menu(rid);
		menu_root_ids.erase(p_menu_root);
	}
}

Dictionary DisplayServer::global_menu_get_system_menu_roots() const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Dictionary());
	Dictionary out;
	if (nmenu->has_system_menu(NativeMenu::DOCK_MENU_ID)) {
		out["_dock"] = "@Dock";
	}
	if (nmenu->has_system_menu(NativeMenu::APPLICATION_MENU_ID)) {
		out["_apple"] = "@Apple";
	}
	if (nmenu->has_system_menu(NativeMenu::WINDOW_MENU_ID)) {
		out["_window"] = "Window";
	}
	if (nmenu->has_system_menu(NativeMenu::HELP_MENU_ID)) {
		out["_help"] = "Help";
	}
	return out;
}

/* text to speech */

Vector<String> DisplayServer::tts_get_voices_for_language(const String &p_language) const {
	Vector<String> ids;
	const TypedArray<Dictionary> voices = tts_get_voices();
	for (int64_t i = 0; i < voices.size(); i++) {
		const Dictionary voice = voices[i];
		if (voice.has("id") && voice.has("language") && String(voice["language"]).begins_with(p_language)) {
			ids.push_back(voice["id"]);
		}
	}
	return ids;
}

// The event is checked as an unsigned value, so that a negative one fails too.
#define DS_FAIL_EVENT_INDEX(m_event)                                                                                 \
	if ((uint32_t)(m_event) >= (uint32_t)TTS_UTTERANCE_MAX) [[unlikely]] {                                           \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(uint32_t)(m_event), TTS_UTTERANCE_MAX, \
				"p_event", "DisplayServer::TTS_UTTERANCE_MAX");                                                     \
		return;                                                                                                      \
	} else                                                                                                           \
		((void)0)

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
	DS_FAIL_EVENT_INDEX(p_event);
	utterance_callback[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) {
	DS_FAIL_EVENT_INDEX(p_event);
	const Callable &callback = utterance_callback[p_event];
	if (!callback.is_valid()) {
		return;
	}
	// Always later, from the message queue: a speech engine's notification
	// never runs script code inside it.
	if (p_event == TTS_UTTERANCE_BOUNDARY) {
		callback.call_deferred(p_pos, p_id);
	} else {
		callback.call_deferred(p_id);
	}
}

/* screens */

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
	if (get_screen_count() < 1) {
		return -1;
	}
	int best_area = 0;
	int best_screen = -1;
	for (int i = 0; i < get_screen_count(); i++) {
		const Rect2i screen_rect(screen_get_position(i), screen_get_size(i));
		const Rect2i overlap = screen_rect.intersection(Rect2i(p_rect));
		const Rect2 overlap_f = Rect2(overlap);
		const int area = (int)(overlap_f.size.x * overlap_f.size.y);
		if (area > best_area) {
			best_area = area;
			best_screen = i;
		}
	}
	return best_screen;
}

float DisplayServer::screen_get_max_scale() const {
	float scale = 1.0f;
	for (int i = 0; i < get_screen_count(); i++) {
		scale = MAX(scale, screen_get_scale(i));
	}
	return scale;
}

bool DisplayServer::is_touchscreen_available() const {
	return Input::get_singleton() && Input::get_singleton()->is_emulating_touch_from_mouse();
}

/* custom cursors */

Ref<Image> DisplayServer::_get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
	Ref<Image> image;
	ERR_FAIL_COND_V_MSG(p_hotspot.x < 0 || p_hotspot.y < 0, image, "Hotspot outside cursor image.");

	Ref<Texture2D> texture = p_cursor;
	if (texture.is_valid()) {
		image = texture->get_image();
	} else {
		image = p_cursor;
	}
	ERR_FAIL_COND_V(image.is_null(), image);

	const struct {
		float width;
		float height;
	} image_size = { (float)image->get_width(), (float)image->get_height() };
	// An image that fails the checks below is refused: the caller gets no
	// image it cannot use.
	const Ref<Image> source = image;
	image.unref();
	ERR_FAIL_COND_V_MSG(p_hotspot.x > image_size.width || p_hotspot.y > image_size.height, image, "Hotspot outside cursor image.");
	ERR_FAIL_COND_V_MSG(image_size.width > 256 || image_size.height > 256, image, "Cursor image too big. Max supported size is 256x256.");

	if (!source->is_compressed()) {
		return source;
	}
	// Decompress a copy: the resource's own image stays as it is.
	Ref<Image> copy = source->duplicate(true);
	const Error err = copy->decompress();
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock.");
	return copy;
}

/* additional outputs */

void DisplayServer::_prune_additional_outputs() const {
	// An output freed without unregistering must not keep frames drawing.
	for (uint32_t i = 0; i < additional_outputs.size();) {
		if (ObjectDB::get_instance(additional_outputs[i]) == nullptr) {
			additional_outputs.remove_at(i);
		} else {
			i++;
		}
	}
}

void DisplayServer::register_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	_prune_additional_outputs();
	const ObjectID id = p_output->get_instance_id();
	for (const ObjectID &E : additional_outputs) {
		if (E == id) {
			return;
		}
	}
	additional_outputs.push_back(id);
}

void DisplayServer::unregister_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	_prune_additional_outputs();
	const ObjectID id = p_output->get_instance_id();
	for (uint32_t i = 0; i < additional_outputs.size(); i++) {
		if (additional_outputs[i] == id) {
			additional_outputs.remove_at(i);
			return;
		}
	}
}

bool DisplayServer::has_additional_outputs() const {
	_prune_additional_outputs();
	return !additional_outputs.is_empty();
}

/* early clear colour */

void DisplayServer::set_early_clear_color_override(bool p_enabled, Color p_color) {
	early_clear_color_override_enabled = p_enabled;
	early_clear_color_override = p_color;
}

bool DisplayServer::get_early_clear_color(Color &r_color) {
	if (early_clear_color_override_enabled) {
		r_color = early_clear_color_override;
		return true;
	}
	RenderingServer *rendering = RenderingServer::get_singleton();
	if (rendering == nullptr) {
		return false;
	}
	r_color = rendering->get_default_clear_color();
	return true;
}

/* registry of create functions */

void DisplayServer::register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers) {
	ERR_FAIL_COND(server_create_count == MAX_SERVERS);
	// The last entry ("headless") moves up one place and the new entry
	// takes its place.
	server_create_functions[server_create_count] = server_create_functions[server_create_count - 1];
	server_create_functions[server_create_count - 1].name = p_name;
	server_create_functions[server_create_count - 1].create_function = p_function;
	server_create_functions[server_create_count - 1].get_rendering_drivers_function = p_get_drivers;
	server_create_count++;
}

int DisplayServer::get_create_function_count() {
	return server_create_count;
}

const char *DisplayServer::get_create_function_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].name;
}

Vector<String> DisplayServer::get_create_function_rendering_drivers(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, Vector<String>());
	return server_create_functions[p_index].get_rendering_drivers_function();
}

DisplayServer *DisplayServer::create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].create_function(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error);
}

/* input hooks: Input reaches the mouse and the cursors only through these */

static void _input_set_mouse_mode(Input::MouseMode p_mode) {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->mouse_set_mode((DisplayServer::MouseMode)p_mode);
	}
}

static Input::MouseMode _input_get_mouse_mode() {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds ? (Input::MouseMode)ds->mouse_get_mode() : Input::MOUSE_MODE_VISIBLE;
}

static void _input_warp_mouse(const Vector2 &p_position) {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		// Each component truncated toward zero.
		ds->warp_mouse(Vector2i((int32_t)p_position.x, (int32_t)p_position.y));
	}
}

static Input::CursorShape _input_get_current_cursor_shape() {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds ? (Input::CursorShape)ds->cursor_get_shape() : Input::CURSOR_ARROW;
}

static void _input_set_custom_mouse_cursor(const Ref<Resource> &p_cursor, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->cursor_set_custom_image(p_cursor, (DisplayServer::CursorShape)p_shape, p_hotspot);
	}
}

static_assert((int)Input::MOUSE_MODE_MAX == (int)DisplayServer::MOUSE_MODE_MAX);
static_assert((int)Input::CURSOR_MAX == (int)DisplayServer::CURSOR_MAX);

/* life */

DisplayServer::DisplayServer() {
	singleton = this;
	Input::set_mouse_mode_hook = _input_set_mouse_mode;
	Input::get_mouse_mode_hook = _input_get_mouse_mode;
	Input::warp_mouse_hook = _input_warp_mouse;
	Input::get_current_cursor_shape_hook = _input_get_current_cursor_shape;
	Input::set_custom_mouse_cursor_hook = _input_set_custom_mouse_cursor;
}

DisplayServer::~DisplayServer() {
	// The hooks stay installed; with no server they answer neutrally.
	if (singleton == this) {
		singleton = nullptr;
	}
}
