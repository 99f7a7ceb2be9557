#pragma once

// The process-wide cache through which scripts find each other while they
// are read, parsed, analyzed and compiled, and its parser references: the
// parse tree of one script file together with how far its analysis has gone.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class OVScript;
class OVScriptParser;
class OVScriptAnalyzer;

class OVScriptParserRef : public RefCounted {
	OVCLASS(OVScriptParserRef, RefCounted);

public:
	enum Status {
		EMPTY,
		PARSED,
		INHERITANCE_RESOLVED,
		INTERFACE_RESOLVED,
		FULLY_RESOLVED,
	};

private:
	OVScriptParser *parser = nullptr; // Owned; null until first use.
	OVScriptAnalyzer *analyzer = nullptr; // Owned; null until the first analyzer step.
	Status status = EMPTY;
	Error last_error = OK;
	String path;
	uint32_t source_hash = 0;
	bool clearing = false;
	bool abandoned = false;

	friend class OVScriptCache;

public:
	Status get_status() const { return status; }
	String get_path() const { return path; }
	uint32_t get_source_hash() const { return source_hash; }

	// Processes the file up to the wanted status; a failed step's error is
	// returned by every later call.
	Error raise_status(Status p_new_status);
	OVScriptParser *get_parser(); // Created on first call.
	OVScriptAnalyzer *get_analyzer(); // Created on first call, over the parser.
	void clear(); // Drops the parse.

	OVScriptParserRef() {}
	~OVScriptParserRef();
};

class OVScriptCache {
	friend class OVScriptParserRef;

	HashMap<String, OVScriptParserRef *> parser_refs;
	HashMap<String, Vector<ObjectID>> abandoned_parser_refs;
	HashMap<String, Ref<OVScript>> outline_scripts;
	HashMap<String, Ref<OVScript>> compiled_scripts;
	HashMap<String, Ref<OVScript>> static_scripts;
	HashMap<String, HashSet<String>> dependencies;
	HashMap<String, HashSet<String>> dependents;
	bool cleared = false;

	static OVScriptCache *singleton;

	// Starts a request for a script: records that the owner asked for the
	// path; false (with an error) when there is no cache.
	static bool begin_script_request(const String &p_path, const String &p_owner, Error &r_error);

public:
	static Ref<OVScriptParserRef> get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner = String());
	static bool has_parser(const String &p_path);
	static void remove_parser(const String &p_path);
	static void rename_script(const String &p_from, const String &p_to);
	static Ref<OVScript> get_outline_script(const String &p_path, Error &r_error, const String &p_owner = String());
	static Ref<OVScript> get_compiled_script(const String &p_path, Error &r_error, const String &p_owner = String(), bool p_update_from_disk = false);
	static Ref<OVScript> find_cached_script(const String &p_path);
	static Error complete_dependencies(const String &p_owner);
	static void add_static_script(const Ref<OVScript> &p_script);
	static String get_source_code(const String &p_path);
	static Vector<uint8_t> get_binary_tokens(const String &p_path);
	static void clear();

	// Enters a script that reloads into the outline table, unless the path
	// already has a script.
	static void register_outline_script(const String &p_path, const Ref<OVScript> &p_script);
	// The hash of a binary token buffer, as parses record it.
	static uint32_t hash_token_buffer(const Vector<uint8_t> &p_buffer);

	static OVScriptCache *get_singleton() { return singleton; }

	OVScriptCache();
	~OVScriptCache();
};
