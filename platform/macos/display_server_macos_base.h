#pragma once

// The window-independent part of the macOS display server: the clipboard,
// the keyboard layouts and key translation through the current layout, dark
// mode and the system colours, the theme-change callback, the character
// palette and the front of text to speech.

#include "core/os/mutex.h"
#include "servers/display/display_server.h"

#include <memory>

class TTS_MacOS;

class DisplayServerMacOSBase : public DisplayServer {
	OVCLASS(DisplayServerMacOSBase, DisplayServer);

public:
	struct KeyboardLayoutEntry {
		String name;
		String language;
	};

protected:
	std::shared_ptr<TTS_MacOS> tts;
	Vector<KeyboardLayoutEntry> kbd_layouts;
	int current_layout_index = 0;
	bool layouts_dirty = true;
	Callable theme_change_callback;

	void refresh_keyboard_layouts();
	void ensure_tts();
	static void on_selected_input_source_changed();

public:
	// Recursive: callbacks may call back into the server.
	mutable Mutex display_server_lock;

	bool tts_is_speaking() const override;
	bool tts_is_paused() const override;
	TypedArray<Dictionary> tts_get_voices() const override;
	void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.0f, float p_rate = 1.0f, int64_t p_utterance_id = 0, bool p_interrupt = false) override;
	void tts_pause() override;
	void tts_resume() override;
	void tts_stop() override;

	bool is_dark_mode_supported() const override;
	bool is_dark_mode() const override;
	Color get_accent_color() const override;
	Color get_base_color() const override;
	void set_system_theme_change_callback(const Callable &p_callable) override;
	// Called by the application delegate when the system theme or the accent
	// colour changed.
	void emit_system_theme_changed();

	void clipboard_set(const String &p_text) override;
	String clipboard_get() const override;
	Ref<Image> clipboard_get_image() const override;
	bool clipboard_has() const override;
	bool clipboard_has_image() const override;

	int keyboard_get_layout_count() const override;
	int keyboard_get_current_layout() const override;
	void keyboard_set_current_layout(int p_index) override;
	String keyboard_get_layout_language(int p_index) const override;
	String keyboard_get_layout_name(int p_index) const override;
	Key keyboard_get_keycode_from_physical(Key p_keycode) const override;
	Key keyboard_get_label_from_physical(Key p_keycode) const override;
	void show_emoji_and_symbol_picker() const override;

	// Test side: whether the layout list must be rebuilt.
	bool _are_layouts_dirty() const { return layouts_dirty; }

	DisplayServerMacOSBase();
	~DisplayServerMacOSBase();
};
