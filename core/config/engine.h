#pragma once

// The engine-wide run configuration and counters: physics tick rate and step
// limit, frame-rate cap, time scale, the frame fields that the main loop
// writes, a few start-up switches, and the registry of named singletons that
// scripts reach by name. It also answers fixed questions about the build.
//
// The frame fields and the settings that scripts may change are atomics: the
// main loop writes them on the main thread while other threads read them. The
// singleton registry has a lock of its own.

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/safe_refcount.h"

class Object;
class Array;
class Dictionary;
template <typename T>
class TypedArray;

class Engine {
public:
	// One registered singleton. Callers set the flags before registering.
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		StringName class_name;
		bool user_created = false;
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName());
	};

private:
	static Engine *singleton;

	uint32_t frame_delay_msec = 0;
	SafeNumeric<int32_t> physics_ticks_per_second{ 60 };
	SafeNumeric<double> physics_jitter_fix{ 0.5 };
	SafeNumeric<int32_t> max_fps{ 0 };
	SafeNumeric<int32_t> audio_output_latency{ 0 };
	SafeNumeric<double> time_scale{ 1.0 };
	SafeNumeric<int32_t> max_physics_steps_per_frame{ 8 };
	bool generate_spirv_debug_info = false;
	bool use_validation_layers = false;
	// Scales the tick rate, the step limit and the time scale in effect
	// (1.0: the game's own speed); the freeze flag stops game time.
	SafeNumeric<double> speed_factor{ 1.0 };
	SafeFlag freeze_time_scale{ false };
	// Set when the servers were synchronised this frame; counted with the frame.
	SafeFlag server_syncs_pending{ false };
	SafeNumeric<uint64_t> server_syncs{ 0 };
	int32_t gpu_index = -1;

	// Guards singletons and singleton_ptrs: scripts on any thread look
	// singletons up and register their own.
	Mutex singleton_mutex;
	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;
	// Scripts may free the objects that they registered: those are looked up
	// by id, never followed as raw pointers.
	HashMap<StringName, ObjectID> user_created_ids;

	bool embedded_in_editor = false;
	bool print_header = true;
	String write_movie_path;

public:
	// Written by the main loop on the main thread; read from any thread.
	SafeNumeric<uint64_t> frames_drawn{ 0 };
	SafeNumeric<uint64_t> frame_ticks{ 0 };
	SafeNumeric<double> process_step{ 0 };
	SafeNumeric<double> frames_per_second{ 1.0 };
	SafeNumeric<uint64_t> physics_frames{ 0 };
	SafeNumeric<double> physics_interpolation_fraction{ 0.0 };
	SafeNumeric<uint64_t> process_frames{ 0 };
	SafeFlag in_physics_frame{ false };

private:
	// The start-up sets the switches that have no setter.
	friend class Main;

public:
	static Engine *get_singleton();

	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;
	virtual int get_effective_physics_ticks_per_second() const;

	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;
	virtual int get_effective_max_physics_steps_per_frame() const;

	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;

	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;

	virtual double get_frames_per_second() const;

	void set_time_scale(double p_scale);
	double get_time_scale() const;
	double get_effective_time_scale() const;

	void set_speed_factor(double p_speed_factor);
	double get_speed_factor() const;
	void set_freeze_time_scale(bool p_frozen);
	bool is_time_scale_frozen() const;

	// The names other parts of the engine use for the values in effect.
	int get_physics_ticks_in_effect() const { return get_effective_physics_ticks_per_second(); }
	int get_max_physics_steps_in_effect() const { return get_effective_max_physics_steps_per_frame(); }
	double get_time_scale_in_effect() const { return get_effective_time_scale(); }

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;

	void note_frame_drawn();
	// The servers were synchronised; the next drawn frame counts one sync.
	void note_server_sync();
	uint64_t get_server_syncs() const;
	uint64_t get_frames_drawn() const;

	void set_frame_delay_msec(uint32_t p_msec);
	uint32_t get_frame_delay_msec() const;

	void set_write_movie_path(const String &p_path);
	String get_write_movie_path() const;

	void set_embedded_in_editor(bool p_enabled);
	bool is_embedded_in_editor() const;

	// There are no editing tools in this program.
	bool is_editor_hint() const { return false; }

	int32_t get_gpu_index() const;
	bool is_generating_spirv_debug_info() const;
	bool is_validation_layers_enabled() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// Print only while header lines are enabled.
	void print_header_line(const String &p_string) const;
	void print_header_line_rich(const String &p_string) const;

	// Build facts.
	String get_architecture_name() const;
	Dictionary get_version_info() const;
	// The version dictionary of the given build inputs; get_version_info
	// passes this build's. An empty hash reads "unknown".
	static Dictionary make_version_info(int p_major, int p_minor, int p_patch, const char *p_status, const char *p_build, const char *p_hash, int64_t p_timestamp);
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;

	// Singleton registry.
	void add_singleton(const Singleton &p_singleton);
	bool has_singleton(const StringName &p_name) const;
	// A user-created singleton whose object was freed gives null, reported.
	Object *get_singleton_object(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	// Appends copies of the records, in registration order.
	void get_singletons(List<Singleton> *p_singletons);

	Engine();
	virtual ~Engine();
};
