#pragma once

// The scripts' view of the engine (the "Engine" singleton).

#include "core/object/object.h"
#include "core/object/script_backtrace.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class MainLoop;
class ScriptLanguage;

namespace CoreBind {

// The scripts' view of the engine configuration and counters, the registry of
// named singletons, the script languages and the build facts. Each call
// forwards to the engine's Engine object (the main loop comes from the OS,
// the languages from the script server).
class Engine : public Object {
	OVCLASS(Engine, Object);

	static Engine *singleton;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton();

	void set_physics_ticks_per_second(int p_ips);
	int get_physics_ticks_per_second() const;
	void set_max_physics_steps_per_frame(int p_max_physics_steps);
	int get_max_physics_steps_per_frame() const;
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const;
	void set_max_fps(int p_fps);
	int get_max_fps() const;

	void set_time_scale(double p_scale);
	double get_time_scale();

	// The full 64-bit count, like the other frame counters.
	uint64_t get_frames_drawn();
	double get_frames_per_second() const;
	uint64_t get_physics_frames() const;
	uint64_t get_process_frames() const;

	::MainLoop *get_main_loop() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	bool is_in_physics_frame() const;

	bool has_singleton(const StringName &p_name) const;
	// Bound as "get_singleton".
	Object *get_singleton_object(const StringName &p_name) const;
	// Only names that are free and valid identifiers; the singleton is marked
	// user-created, so that scripts may remove it again.
	void register_singleton(const StringName &p_name, Object *p_object);
	// Only singletons that scripts registered.
	void unregister_singleton(const StringName &p_name);
	Vector<String> get_singleton_list() const;

	Error register_script_language(ScriptLanguage *p_language);
	Error unregister_script_language(const ScriptLanguage *p_language);
	int get_script_language_count();
	ScriptLanguage *get_script_language(int p_index) const;
	TypedArray<ScriptBacktrace> capture_script_backtraces(bool p_include_variables = false) const;

	bool is_editor_hint() const;
	bool is_embedded_in_editor() const;
	String get_write_movie_path() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	Engine();
	~Engine();
};

} // namespace CoreBind
