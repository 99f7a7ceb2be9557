#include "core/core_constants.h"

#include "core/error/error_macros.h"
#include "core/input/input_enums.h"
#include "core/input/input_event.h"
#include "core/object/binder_common.h"
#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/os/keyboard.h"

#include <iterator>

namespace {

// Constructed before any start-up code runs and destroyed at exit in the
// reverse order: the enumerations first, then the name map, then the rows.
Vector<GlobalConstant> _global_constants;
HashMap<StringName, int> _global_constants_map;
HashMap<StringName, Vector<GlobalConstant>> _global_enums;

struct ConstantRow {
	const char *name;
	int64_t value;
};

// A constant whose name is its enumerator's (SIDE_LEFT, OK, OP_ADD, ...).
#define PLAIN(m_name) { #m_name, (int64_t)(m_name) }
// A constant of a scoped enumeration: the prefix plus the enumerator's name.
#define SCOPED(m_prefix, m_enum, m_name) { m_prefix #m_name, (int64_t)m_enum::m_name }
#define KEY(m_name) SCOPED("KEY_", Key, m_name)
#define MOUSE_BUTTON(m_name) SCOPED("MOUSE_BUTTON_", MouseButton, m_name)
#define JOY_BUTTON(m_name) SCOPED("JOY_BUTTON_", JoyButton, m_name)
#define JOY_AXIS(m_name) SCOPED("JOY_AXIS_", JoyAxis, m_name)
#define TYPE(m_name) SCOPED("TYPE_", Variant, m_name)
#define OPERATOR(m_name) { #m_name, (int64_t)Variant::m_name }

const ConstantRow side_rows[] = {
	PLAIN(SIDE_LEFT),
	PLAIN(SIDE_TOP),
	PLAIN(SIDE_RIGHT),
	PLAIN(SIDE_BOTTOM),
};

const ConstantRow corner_rows[] = {
	PLAIN(CORNER_TOP_LEFT),
	PLAIN(CORNER_TOP_RIGHT),
	PLAIN(CORNER_BOTTOM_RIGHT),
	PLAIN(CORNER_BOTTOM_LEFT),
};

const ConstantRow orientation_rows[] = {
	PLAIN(VERTICAL),
	PLAIN(HORIZONTAL),
};

const ConstantRow clock_direction_rows[] = {
	PLAIN(CLOCKWISE),
	PLAIN(COUNTERCLOCKWISE),
};

const ConstantRow horizontal_alignment_rows[] = {
	PLAIN(HORIZONTAL_ALIGNMENT_LEFT),
	PLAIN(HORIZONTAL_ALIGNMENT_CENTER),
	PLAIN(HORIZONTAL_ALIGNMENT_RIGHT),
	PLAIN(HORIZONTAL_ALIGNMENT_FILL),
};

const ConstantRow vertical_alignment_rows[] = {
	PLAIN(VERTICAL_ALIGNMENT_TOP),
	PLAIN(VERTICAL_ALIGNMENT_CENTER),
	PLAIN(VERTICAL_ALIGNMENT_BOTTOM),
	PLAIN(VERTICAL_ALIGNMENT_FILL),
};

const ConstantRow inline_alignment_rows[] = {
	PLAIN(INLINE_ALIGNMENT_TOP_TO),
	PLAIN(INLINE_ALIGNMENT_CENTER_TO),
	PLAIN(INLINE_ALIGNMENT_BASELINE_TO),
	PLAIN(INLINE_ALIGNMENT_BOTTOM_TO),
	PLAIN(INLINE_ALIGNMENT_TO_TOP),
	PLAIN(INLINE_ALIGNMENT_TO_CENTER),
	PLAIN(INLINE_ALIGNMENT_TO_BASELINE),
	PLAIN(INLINE_ALIGNMENT_TO_BOTTOM),
	PLAIN(INLINE_ALIGNMENT_TOP),
	PLAIN(INLINE_ALIGNMENT_CENTER),
	PLAIN(INLINE_ALIGNMENT_BOTTOM),
	PLAIN(INLINE_ALIGNMENT_IMAGE_MASK),
	PLAIN(INLINE_ALIGNMENT_TEXT_MASK),
};

const ConstantRow euler_order_rows[] = {
	PLAIN(EULER_ORDER_XYZ),
	PLAIN(EULER_ORDER_XZY),
	PLAIN(EULER_ORDER_YXZ),
	PLAIN(EULER_ORDER_YZX),
	PLAIN(EULER_ORDER_ZXY),
	PLAIN(EULER_ORDER_ZYX),
};

const ConstantRow key_rows[] = {
	KEY(NONE),
	KEY(SPECIAL),
	KEY(ESCAPE),
	KEY(TAB),
	KEY(BACKTAB),
	KEY(BACKSPACE),
	KEY(ENTER),
	KEY(KP_ENTER),
	KEY(INSERT),
	{ "KEY_DELETE", (int64_t)Key::KEY_DELETE },
	KEY(PAUSE),
	KEY(PRINT),
	KEY(SYSREQ),
	KEY(CLEAR),
	KEY(HOME),
	KEY(END),
	KEY(LEFT),
	KEY(UP),
	KEY(RIGHT),
	KEY(DOWN),
	KEY(PAGEUP),
	KEY(PAGEDOWN),
	KEY(SHIFT),
	KEY(CTRL),
	KEY(META),
	KEY(ALT),
	KEY(CAPSLOCK),
	KEY(NUMLOCK),
	KEY(SCROLLLOCK),
	KEY(F1),
	KEY(F2),
	KEY(F3),
	KEY(F4),
	KEY(F5),
	KEY(F6),
	KEY(F7),
	KEY(F8),
	KEY(F9),
	KEY(F10),
	KEY(F11),
	KEY(F12),
	KEY(F13),
	KEY(F14),
	KEY(F15),
	KEY(F16),
	KEY(F17),
	KEY(F18),
	KEY(F19),
	KEY(F20),
	KEY(F21),
	KEY(F22),
	KEY(F23),
	KEY(F24),
	KEY(F25),
	KEY(F26),
	KEY(F27),
	KEY(F28),
	KEY(F29),
	KEY(F30),
	KEY(F31),
	KEY(F32),
	KEY(F33),
	KEY(F34),
	KEY(F35),
	KEY(KP_MULTIPLY),
	KEY(KP_DIVIDE),
	KEY(KP_SUBTRACT),
	KEY(KP_PERIOD),
	KEY(KP_ADD),
	KEY(KP_0),
	KEY(KP_1),
	KEY(KP_2),
	KEY(KP_3),
	KEY(KP_4),
	KEY(KP_5),
	KEY(KP_6),
	KEY(KP_7),
	KEY(KP_8),
	KEY(KP_9),
	KEY(MENU),
	KEY(HYPER),
	KEY(HELP),
	KEY(BACK),
	KEY(FORWARD),
	KEY(STOP),
	KEY(REFRESH),
	KEY(VOLUMEDOWN),
	KEY(VOLUMEMUTE),
	KEY(VOLUMEUP),
	KEY(MEDIAPLAY),
	KEY(MEDIASTOP),
	KEY(MEDIAPREVIOUS),
	KEY(MEDIANEXT),
	KEY(MEDIARECORD),
	KEY(HOMEPAGE),
	KEY(FAVORITES),
	KEY(SEARCH),
	KEY(STANDBY),
	KEY(OPENURL),
	KEY(LAUNCHMAIL),
	KEY(LAUNCHMEDIA),
	KEY(LAUNCH0),
	KEY(LAUNCH1),
	KEY(LAUNCH2),
	KEY(LAUNCH3),
	KEY(LAUNCH4),
	KEY(LAUNCH5),
	KEY(LAUNCH6),
	KEY(LAUNCH7),
	KEY(LAUNCH8),
	KEY(LAUNCH9),
	KEY(LAUNCHA),
	KEY(LAUNCHB),
	KEY(LAUNCHC),
	KEY(LAUNCHD),
	KEY(LAUNCHE),
	KEY(LAUNCHF),
	KEY(GLOBE),
	KEY(KEYBOARD),
	KEY(JIS_EISU),
	KEY(JIS_KANA),
	KEY(UNKNOWN),
	KEY(SPACE),
	KEY(EXCLAM),
	KEY(QUOTEDBL),
	KEY(NUMBERSIGN),
	KEY(DOLLAR),
	KEY(PERCENT),
	KEY(AMPERSAND),
	KEY(APOSTROPHE),
	KEY(PARENLEFT),
	KEY(PARENRIGHT),
	KEY(ASTERISK),
	KEY(PLUS),
	KEY(COMMA),
	KEY(MINUS),
	KEY(PERIOD),
	KEY(SLASH),
	{ "KEY_0", (int64_t)Key::KEY_0 },
	{ "KEY_1", (int64_t)Key::KEY_1 },
	{ "KEY_2", (int64_t)Key::KEY_2 },
	{ "KEY_3", (int64_t)Key::KEY_3 },
	{ "KEY_4", (int64_t)Key::KEY_4 },
	{ "KEY_5", (int64_t)Key::KEY_5 },
	{ "KEY_6", (int64_t)Key::KEY_6 },
	{ "KEY_7", (int64_t)Key::KEY_7 },
	{ "KEY_8", (int64_t)Key::KEY_8 },
	{ "KEY_9", (int64_t)Key::KEY_9 },
	KEY(COLON),
	KEY(SEMICOLON),
	KEY(LESS),
	KEY(EQUAL),
	KEY(GREATER),
	KEY(QUESTION),
	KEY(AT),
	KEY(A),
	KEY(B),
	KEY(C),
	KEY(D),
	KEY(E),
	KEY(F),
	KEY(G),
	KEY(H),
	KEY(I),
	KEY(J),
	KEY(K),
	KEY(L),
	KEY(M),
	KEY(N),
	KEY(O),
	KEY(P),
	KEY(Q),
	KEY(R),
	KEY(S),
	KEY(T),
	KEY(U),
	KEY(V),
	KEY(W),
	KEY(X),
	KEY(Y),
	KEY(Z),
	KEY(BRACKETLEFT),
	KEY(BACKSLASH),
	KEY(BRACKETRIGHT),
	KEY(ASCIICIRCUM),
	KEY(UNDERSCORE),
	KEY(QUOTELEFT),
	KEY(BRACELEFT),
	KEY(BAR),
	KEY(BRACERIGHT),
	KEY(ASCIITILDE),
	KEY(YEN),
	KEY(SECTION),
};

const ConstantRow key_modifier_mask_rows[] = {
	SCOPED("KEY_", KeyModifierMask, CODE_MASK),
	SCOPED("KEY_", KeyModifierMask, MODIFIER_MASK),
	SCOPED("KEY_MASK_", KeyModifierMask, CMD_OR_CTRL),
	SCOPED("KEY_MASK_", KeyModifierMask, SHIFT),
	SCOPED("KEY_MASK_", KeyModifierMask, ALT),
	SCOPED("KEY_MASK_", KeyModifierMask, META),
	SCOPED("KEY_MASK_", KeyModifierMask, CTRL),
	SCOPED("KEY_MASK_", KeyModifierMask, KPAD),
	SCOPED("KEY_MASK_", KeyModifierMask, GROUP_SWITCH),
};

const ConstantRow key_location_rows[] = {
	SCOPED("KEY_LOCATION_", KeyLocation, UNSPECIFIED),
	SCOPED("KEY_LOCATION_", KeyLocation, LEFT),
	SCOPED("KEY_LOCATION_", KeyLocation, RIGHT),
};

const ConstantRow mouse_button_rows[] = {
	MOUSE_BUTTON(NONE),
	MOUSE_BUTTON(LEFT),
	MOUSE_BUTTON(RIGHT),
	MOUSE_BUTTON(MIDDLE),
	MOUSE_BUTTON(WHEEL_UP),
	MOUSE_BUTTON(WHEEL_DOWN),
	MOUSE_BUTTON(WHEEL_LEFT),
	MOUSE_BUTTON(WHEEL_RIGHT),
	MOUSE_BUTTON(XBUTTON1),
	MOUSE_BUTTON(XBUTTON2),
};

const ConstantRow mouse_button_mask_rows[] = {
	SCOPED("MOUSE_BUTTON_MASK_", MouseButtonMask, LEFT),
	SCOPED("MOUSE_BUTTON_MASK_", MouseButtonMask, RIGHT),
	SCOPED("MOUSE_BUTTON_MASK_", MouseButtonMask, MIDDLE),
	SCOPED("MOUSE_BUTTON_MASK_", MouseButtonMask, MB_XBUTTON1),
	SCOPED("MOUSE_BUTTON_MASK_", MouseButtonMask, MB_XBUTTON2),
};

const ConstantRow joy_button_rows[] = {
	JOY_BUTTON(INVALID),
	JOY_BUTTON(A),
	JOY_BUTTON(B),
	JOY_BUTTON(X),
	JOY_BUTTON(Y),
	JOY_BUTTON(BACK),
	JOY_BUTTON(GUIDE),
	JOY_BUTTON(START),
	JOY_BUTTON(LEFT_STICK),
	JOY_BUTTON(RIGHT_STICK),
	JOY_BUTTON(LEFT_SHOULDER),
	JOY_BUTTON(RIGHT_SHOULDER),
	JOY_BUTTON(DPAD_UP),
	JOY_BUTTON(DPAD_DOWN),
	JOY_BUTTON(DPAD_LEFT),
	JOY_BUTTON(DPAD_RIGHT),
	JOY_BUTTON(MISC1),
	JOY_BUTTON(PADDLE1),
	JOY_BUTTON(PADDLE2),
	JOY_BUTTON(PADDLE3),
	JOY_BUTTON(PADDLE4),
	JOY_BUTTON(TOUCHPAD),
	JOY_BUTTON(SDL_MAX),
	JOY_BUTTON(MAX),
};

const ConstantRow joy_axis_rows[] = {
	JOY_AXIS(INVALID),
	JOY_AXIS(LEFT_X),
	JOY_AXIS(LEFT_Y),
	JOY_AXIS(RIGHT_X),
	JOY_AXIS(RIGHT_Y),
	JOY_AXIS(TRIGGER_LEFT),
	JOY_AXIS(TRIGGER_RIGHT),
	JOY_AXIS(SDL_MAX),
	JOY_AXIS(MAX),
};

const ConstantRow midi_message_rows[] = {
	PLAIN(MIDI_MESSAGE_NONE),
	PLAIN(MIDI_MESSAGE_NOTE_OFF),
	PLAIN(MIDI_MESSAGE_NOTE_ON),
	PLAIN(MIDI_MESSAGE_AFTERTOUCH),
	PLAIN(MIDI_MESSAGE_CONTROL_CHANGE),
	PLAIN(MIDI_MESSAGE_PROGRAM_CHANGE),
	PLAIN(MIDI_MESSAGE_CHANNEL_PRESSURE),
	PLAIN(MIDI_MESSAGE_PITCH_BEND),
	PLAIN(MIDI_MESSAGE_SYSTEM_EXCLUSIVE),
	PLAIN(MIDI_MESSAGE_QUARTER_FRAME),
	PLAIN(MIDI_MESSAGE_SONG_POSITION_POINTER),
	PLAIN(MIDI_MESSAGE_SONG_SELECT),
	PLAIN(MIDI_MESSAGE_TUNE_REQUEST),
	PLAIN(MIDI_MESSAGE_TIMING_CLOCK),
	PLAIN(MIDI_MESSAGE_START),
	PLAIN(MIDI_MESSAGE_CONTINUE),
	PLAIN(MIDI_MESSAGE_STOP),
	PLAIN(MIDI_MESSAGE_ACTIVE_SENSING),
	PLAIN(MIDI_MESSAGE_SYSTEM_RESET),
};

const ConstantRow error_rows[] = {
	PLAIN(OK),
	PLAIN(FAILED),
	PLAIN(ERR_UNAVAILABLE),
	PLAIN(ERR_UNCONFIGURED),
	PLAIN(ERR_UNAUTHORIZED),
	PLAIN(ERR_PARAMETER_RANGE_ERROR),
	PLAIN(ERR_OUT_OF_MEMORY),
	PLAIN(ERR_FILE_NOT_FOUND),
	PLAIN(ERR_FILE_BAD_DRIVE),
	PLAIN(ERR_FILE_BAD_PATH),
	PLAIN(ERR_FILE_NO_PERMISSION),
	PLAIN(ERR_FILE_ALREADY_IN_USE),
	PLAIN(ERR_FILE_CANT_OPEN),
	PLAIN(ERR_FILE_CANT_WRITE),
	PLAIN(ERR_FILE_CANT_READ),
	PLAIN(ERR_FILE_UNRECOGNIZED),
	PLAIN(ERR_FILE_CORRUPT),
	PLAIN(ERR_FILE_MISSING_DEPENDENCIES),
	PLAIN(ERR_FILE_EOF),
	PLAIN(ERR_CANT_OPEN),
	PLAIN(ERR_CANT_CREATE),
	PLAIN(ERR_QUERY_FAILED),
	PLAIN(ERR_ALREADY_IN_USE),
	PLAIN(ERR_LOCKED),
	PLAIN(ERR_TIMEOUT),
	PLAIN(ERR_CANT_CONNECT),
	PLAIN(ERR_CANT_RESOLVE),
	PLAIN(ERR_CONNECTION_ERROR),
	PLAIN(ERR_CANT_ACQUIRE_RESOURCE),
	PLAIN(ERR_CANT_FORK),
	PLAIN(ERR_INVALID_DATA),
	PLAIN(ERR_INVALID_PARAMETER),
	PLAIN(ERR_ALREADY_EXISTS),
	PLAIN(ERR_DOES_NOT_EXIST),
	PLAIN(ERR_DATABASE_CANT_READ),
	PLAIN(ERR_DATABASE_CANT_WRITE),
	PLAIN(ERR_COMPILATION_FAILED),
	PLAIN(ERR_METHOD_NOT_FOUND),
	PLAIN(ERR_LINK_FAILED),
	PLAIN(ERR_SCRIPT_FAILED),
	PLAIN(ERR_CYCLIC_LINK),
	PLAIN(ERR_INVALID_DECLARATION),
	PLAIN(ERR_DUPLICATE_SYMBOL),
	PLAIN(ERR_PARSE_ERROR),
	PLAIN(ERR_BUSY),
	PLAIN(ERR_SKIP),
	PLAIN(ERR_HELP),
	PLAIN(ERR_BUG),
	PLAIN(ERR_PRINTER_ON_FIRE),
};

const ConstantRow property_hint_rows[] = {
	PLAIN(PROPERTY_HINT_NONE),
	PLAIN(PROPERTY_HINT_RANGE),
	PLAIN(PROPERTY_HINT_ENUM),
	PLAIN(PROPERTY_HINT_ENUM_SUGGESTION),
	PLAIN(PROPERTY_HINT_EXP_EASING),
	PLAIN(PROPERTY_HINT_LINK),
	PLAIN(PROPERTY_HINT_FLAGS),
	PLAIN(PROPERTY_HINT_LAYERS_2D_RENDER),
	PLAIN(PROPERTY_HINT_LAYERS_2D_PHYSICS),
	PLAIN(PROPERTY_HINT_LAYERS_2D_NAVIGATION),
	PLAIN(PROPERTY_HINT_LAYERS_3D_RENDER),
	PLAIN(PROPERTY_HINT_LAYERS_3D_PHYSICS),
	PLAIN(PROPERTY_HINT_LAYERS_3D_NAVIGATION),
	PLAIN(PROPERTY_HINT_LAYERS_AVOIDANCE),
	PLAIN(PROPERTY_HINT_FILE),
	PLAIN(PROPERTY_HINT_DIR),
	PLAIN(PROPERTY_HINT_GLOBAL_FILE),
	PLAIN(PROPERTY_HINT_GLOBAL_DIR),
	PLAIN(PROPERTY_HINT_RESOURCE_TYPE),
	PLAIN(PROPERTY_HINT_MULTILINE_TEXT),
	PLAIN(PROPERTY_HINT_EXPRESSION),
	PLAIN(PROPERTY_HINT_PLACEHOLDER_TEXT),
	PLAIN(PROPERTY_HINT_COLOR_NO_ALPHA),
	PLAIN(PROPERTY_HINT_OBJECT_ID),
	PLAIN(PROPERTY_HINT_TYPE_STRING),
	PLAIN(PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE),
	PLAIN(PROPERTY_HINT_OBJECT_TOO_BIG),
	PLAIN(PROPERTY_HINT_NODE_PATH_VALID_TYPES),
	PLAIN(PROPERTY_HINT_SAVE_FILE),
	PLAIN(PROPERTY_HINT_GLOBAL_SAVE_FILE),
	PLAIN(PROPERTY_HINT_INT_IS_OBJECTID),
	PLAIN(PROPERTY_HINT_INT_IS_POINTER),
	PLAIN(PROPERTY_HINT_ARRAY_TYPE),
	PLAIN(PROPERTY_HINT_DICTIONARY_TYPE),
	PLAIN(PROPERTY_HINT_LOCALE_ID),
	PLAIN(PROPERTY_HINT_LOCALIZABLE_STRING),
	PLAIN(PROPERTY_HINT_NODE_TYPE),
	PLAIN(PROPERTY_HINT_HIDE_QUATERNION_EDIT),
	PLAIN(PROPERTY_HINT_PASSWORD),
	PLAIN(PROPERTY_HINT_TOOL_BUTTON),
	PLAIN(PROPERTY_HINT_ONESHOT),
	PLAIN(PROPERTY_HINT_GROUP_ENABLE),
	PLAIN(PROPERTY_HINT_INPUT_NAME),
	PLAIN(PROPERTY_HINT_FILE_PATH),
	PLAIN(PROPERTY_HINT_MAX),
};

const ConstantRow property_usage_rows[] = {
	PLAIN(PROPERTY_USAGE_NONE),
	PLAIN(PROPERTY_USAGE_STORAGE),
	PLAIN(PROPERTY_USAGE_EDITOR),
	PLAIN(PROPERTY_USAGE_INTERNAL),
	PLAIN(PROPERTY_USAGE_CHECKABLE),
	PLAIN(PROPERTY_USAGE_CHECKED),
	PLAIN(PROPERTY_USAGE_GROUP),
	PLAIN(PROPERTY_USAGE_CATEGORY),
	PLAIN(PROPERTY_USAGE_SUBGROUP),
	PLAIN(PROPERTY_USAGE_CLASS_IS_BITFIELD),
	PLAIN(PROPERTY_USAGE_NO_INSTANCE_STATE),
	PLAIN(PROPERTY_USAGE_RESTART_IF_CHANGED),
	PLAIN(PROPERTY_USAGE_SCRIPT_VARIABLE),
	PLAIN(PROPERTY_USAGE_STORE_IF_NULL),
	PLAIN(PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED),
	PLAIN(PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE),
	PLAIN(PROPERTY_USAGE_CLASS_IS_ENUM),
	PLAIN(PROPERTY_USAGE_NIL_IS_VARIANT),
	PLAIN(PROPERTY_USAGE_ARRAY),
	PLAIN(PROPERTY_USAGE_ALWAYS_DUPLICATE),
	PLAIN(PROPERTY_USAGE_NEVER_DUPLICATE),
	PLAIN(PROPERTY_USAGE_HIGH_END_GFX),
	PLAIN(PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT),
	PLAIN(PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT),
	PLAIN(PROPERTY_USAGE_KEYING_INCREMENTS),
	PLAIN(PROPERTY_USAGE_DEFERRED_SET_RESOURCE),
	PLAIN(PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT),
	PLAIN(PROPERTY_USAGE_EDITOR_BASIC_SETTING),
	PLAIN(PROPERTY_USAGE_READ_ONLY),
	PLAIN(PROPERTY_USAGE_SECRET),
	PLAIN(PROPERTY_USAGE_DEFAULT),
	PLAIN(PROPERTY_USAGE_NO_EDITOR),
};

const ConstantRow method_flag_rows[] = {
	PLAIN(METHOD_FLAG_NORMAL),
	PLAIN(METHOD_FLAG_EDITOR),
	PLAIN(METHOD_FLAG_CONST),
	PLAIN(METHOD_FLAG_VIRTUAL),
	PLAIN(METHOD_FLAG_VARARG),
	PLAIN(METHOD_FLAG_STATIC),
	PLAIN(METHOD_FLAG_OBJECT_CORE),
	PLAIN(METHOD_FLAG_VIRTUAL_REQUIRED),
	PLAIN(METHOD_FLAGS_DEFAULT),
};

const ConstantRow variant_type_rows[] = {
	TYPE(NIL),
	TYPE(BOOL),
	TYPE(INT),
	TYPE(FLOAT),
	TYPE(STRING),
	TYPE(VECTOR2),
	TYPE(VECTOR2I),
	TYPE(RECT2),
	TYPE(RECT2I),
	TYPE(VECTOR3),
	TYPE(VECTOR3I),
	TYPE(TRANSFORM2D),
	TYPE(VECTOR4),
	TYPE(VECTOR4I),
	TYPE(PLANE),
	TYPE(QUATERNION),
	TYPE(AABB),
	TYPE(BASIS),
	TYPE(TRANSFORM3D),
	TYPE(PROJECTION),
	TYPE(COLOR),
	TYPE(STRING_NAME),
	TYPE(NODE_PATH),
	TYPE(RID),
	TYPE(OBJECT),
	TYPE(CALLABLE),
	TYPE(SIGNAL),
	TYPE(DICTIONARY),
	TYPE(ARRAY),
	TYPE(PACKED_BYTE_ARRAY),
	TYPE(PACKED_INT32_ARRAY),
	TYPE(PACKED_INT64_ARRAY),
	TYPE(PACKED_FLOAT32_ARRAY),
	TYPE(PACKED_FLOAT64_ARRAY),
	TYPE(PACKED_STRING_ARRAY),
	TYPE(PACKED_VECTOR2_ARRAY),
	TYPE(PACKED_VECTOR3_ARRAY),
	TYPE(PACKED_COLOR_ARRAY),
	TYPE(PACKED_VECTOR4_ARRAY),
	{ "TYPE_MAX", (int64_t)Variant::VARIANT_MAX },
};

const ConstantRow variant_operator_rows[] = {
	OPERATOR(OP_EQUAL),
	OPERATOR(OP_NOT_EQUAL),
	OPERATOR(OP_LESS),
	OPERATOR(OP_LESS_EQUAL),
	OPERATOR(OP_GREATER),
	OPERATOR(OP_GREATER_EQUAL),
	OPERATOR(OP_ADD),
	OPERATOR(OP_SUBTRACT),
	OPERATOR(OP_MULTIPLY),
	OPERATOR(OP_DIVIDE),
	OPERATOR(OP_NEGATE),
	OPERATOR(OP_POSITIVE),
	OPERATOR(OP_MODULE),
	OPERATOR(OP_POWER),
	OPERATOR(OP_SHIFT_LEFT),
	OPERATOR(OP_SHIFT_RIGHT),
	OPERATOR(OP_BIT_AND),
	OPERATOR(OP_BIT_OR),
	OPERATOR(OP_BIT_XOR),
	OPERATOR(OP_BIT_NEGATE),
	OPERATOR(OP_AND),
	OPERATOR(OP_OR),
	OPERATOR(OP_XOR),
	OPERATOR(OP_NOT),
	OPERATOR(OP_IN),
	OPERATOR(OP_MAX),
};

#undef PLAIN
#undef SCOPED
#undef KEY
#undef MOUSE_BUTTON
#undef JOY_BUTTON
#undef JOY_AXIS
#undef TYPE
#undef OPERATOR

void add_constant(const StringName &p_enum_name, const char *p_name, int64_t p_value) {
	const GlobalConstant row = { p_enum_name, p_name, p_value };
	_global_constants.push_back(row);
	// A repeated name would point at its later row; the table has none.
	_global_constants_map[StringName(p_name)] = _global_constants.size() - 1;
	_global_enums[p_enum_name].push_back(row);
}

// The rows of the enumeration E, under the class name of its type description
// ("Variant::Operator" is stored as "Variant.Operator").
template <typename E, size_t N>
void add_enum(const ConstantRow (&p_rows)[N]) {
	const StringName enum_name = GetTypeInfo<E>::get_class_info().class_name;
	for (const ConstantRow &row : p_rows) {
		add_constant(enum_name, row.name, row.value);
	}
}

} // namespace

void CoreConstants::register_global_constants() {
	add_enum<Side>(side_rows);
	add_enum<Corner>(corner_rows);
	add_enum<Orientation>(orientation_rows);
	add_enum<ClockDirection>(clock_direction_rows);
	add_enum<HorizontalAlignment>(horizontal_alignment_rows);
	add_enum<VerticalAlignment>(vertical_alignment_rows);
	add_enum<InlineAlignment>(inline_alignment_rows);
	add_enum<EulerOrder>(euler_order_rows);
	add_enum<Key>(key_rows);
	add_enum<KeyModifierMask>(key_modifier_mask_rows);
	add_enum<KeyLocation>(key_location_rows);
	add_enum<MouseButton>(mouse_button_rows);
	add_enum<MouseButtonMask>(mouse_button_mask_rows);
	add_enum<JoyButton>(joy_button_rows);
	add_enum<JoyAxis>(joy_axis_rows);
	add_enum<MIDIMessage>(midi_message_rows);
	add_enum<Error>(error_rows);
	add_enum<PropertyHint>(property_hint_rows);
	add_enum<PropertyUsageFlags>(property_usage_rows);
	add_enum<MethodFlags>(method_flag_rows);
	add_enum<Variant::Type>(variant_type_rows);
	add_enum<Variant::Operator>(variant_operator_rows);
}

void CoreConstants::unregister_global_constants() {
	_global_constants.clear();
	_global_constants_map.clear();
	_global_enums.clear();
}

int CoreConstants::get_global_constant_count() {
	return _global_constants.size();
}

StringName CoreConstants::get_global_constant_enum(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, _global_constants.size(), StringName());
	return _global_constants[p_idx].enum_name;
}

const char *CoreConstants::get_global_constant_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, _global_constants.size(), "");
	return _global_constants[p_idx].name;
}

int64_t CoreConstants::get_global_constant_value(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, _global_constants.size(), 0);
	return _global_constants[p_idx].value;
}

bool CoreConstants::is_global_constant(const StringName &p_name) {
	return _global_constants_map.has(p_name);
}

int CoreConstants::get_global_constant_index(const StringName &p_name) {
	ERR_FAIL_COND_V_MSG(!_global_constants_map.has(p_name), -1, "Trying to get index of non-existing constant.");
	return _global_constants_map[p_name];
}

bool CoreConstants::is_global_enum(const StringName &p_enum) {
	return _global_enums.has(p_enum);
}

void CoreConstants::get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values) {
	ERR_FAIL_NULL_MSG(p_values, "Trying to get enum values with null map.");
	ERR_FAIL_COND_MSG(!_global_enums.has(p_enum), "Trying to get values of non-existing enum.");
	for (const GlobalConstant &row : _global_enums[p_enum]) {
		(*p_values)[StringName(row.name)] = row.value;
	}
}
